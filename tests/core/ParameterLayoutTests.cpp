// The 194 host parameters: order, IDs, names, ranges, defaults, choice lists,
// switch texts, host-value snapping, and the fixed ID tables and tempo grids.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/core/ParameterLayout.h"
#include "plugin/core/TempoGrids.h"
#include "support/ExpectedParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{
using namespace jorv::qnt;
using jorv::qnt::test::ExpectedParameter;
using jorv::qnt::test::ParameterKind;

// Google Test builds a new fixture for each test, so each one starts with its own processor
// holding untouched values. Host values written by one test can't leak into the tests that expect
// defaults.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    JorvQNTAudioProcessor processor;

    // Finds a parameter by its position in the host's list. An index past the end makes the JUCE
    // array return null, and the cast passes null on, so a bad index and a parameter of the wrong
    // type both end in the exception below.
    juce::RangedAudioParameter& parameterAt(int hostIndex)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(processor.getParameters()[hostIndex]);
        // Throwing instead of returning null lets callers use the reference unchecked. Google Test
        // turns the exception into a failure of the running test that shows this message.
        if (parameter == nullptr)
            throw std::runtime_error("no ranged parameter at host index " + std::to_string(hostIndex));
        return *parameter;
    }

    // Finds the same parameters by ID through the value tree state, for tests that write host
    // values or typed text and don't care about the position.
    juce::RangedAudioParameter& parameter(const char* id)
    {
        auto* parameter = processor.getValueTreeState().getParameter(id);
        if (parameter == nullptr)
            throw std::runtime_error(std::string("no parameter ") + id);
        return *parameter;
    }

    // Reads the value in its own units, such as 63.5 for a host value of 0.5 on a 0..127 range.
    // The ID must exist, because the pointer is used without a check.
    float plainValue(const char* id) { return processor.getValueTreeState().getRawParameterValue(id)->load(); }
};

std::string describe(const ExpectedParameter& row) { return std::to_string(row.hostIndex) + " " + row.id; }

TEST_F(ParameterLayoutTest, HoldsEveryParameterInHostOrderWithItsIdNameAndRange)
{
    const auto& table = test::expectedParameters();
    // These two are assertions, not expectations: a wrong size ends the test here, before the loop
    // uses the table's rows as host indices.
    ASSERT_EQ(table.size(), 194u);
    ASSERT_EQ(processor.getParameters().size(), 194);

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        // Guards the test's own data. A row out of place would otherwise be compared with the
        // wrong parameter and look like a mistake in the plugin.
        ASSERT_EQ(row.hostIndex, (int) i) << "the expected table itself is out of order";
        SCOPED_TRACE(describe(row));

        auto& p = parameterAt(row.hostIndex);
        EXPECT_EQ(p.getParameterID(), row.id);
        // The argument is the longest name the caller accepts. A limit of 1000 leaves the names
        // uncut, so the whole text is compared.
        EXPECT_EQ(p.getName(1000), row.name);
        // JUCE uses the version hint to order parameters in Audio Units, so a changed hint can
        // move parameters in hosts that address them by position.
        EXPECT_EQ(p.getVersionHint(), 1);
        EXPECT_EQ(p.getLabel(), "");
        EXPECT_EQ(p.getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE(p.isAutomatable());
        EXPECT_FALSE(p.isMetaParameter());
        EXPECT_FALSE(p.isOrientationInverted());

        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, row.range.min);
        EXPECT_FLOAT_EQ(range.end, row.range.max);
        EXPECT_FLOAT_EQ(range.interval, row.range.step);
        // A skew of 1 makes the range linear. A host value is then simply (plain - min) / (max -
        // min), which the worked values in the snapping test rely on.
        EXPECT_FLOAT_EQ(range.skew, 1.0f);
        EXPECT_FALSE(range.symmetricSkew);
        // JUCE reports the default on the 0..1 host scale, so the row's plain default has to be
        // normalised first. A default of 54 on 0..127 becomes about 0.4252.
        EXPECT_NEAR(p.getDefaultValue(), row.normalisedDefault(), 1.0e-6f);

        // Ranges alone don't prove the parameter's class, and the class decides how JUCE turns
        // values into text and back. Each kind is therefore also checked by a cast.
        switch (row.kind)
        {
            case ParameterKind::floating:
                EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(&p), nullptr);
                break;

            case ParameterKind::choice:
                // The list is read only after the cast has succeeded. A wrong class is recorded as
                // a failure and the loop goes on to the remaining rows.
                if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(&p))
                    EXPECT_EQ(choice->choices, *row.choices);
                else
                    ADD_FAILURE() << "not a choice parameter";
                break;

            case ParameterKind::toggle:
                EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(&p), nullptr);
                // The on-text is never cut to the host's maximum length.
                EXPECT_EQ(p.getText(1.0f, 2), row.onText);
                // "Off" has three letters and the limit passed is two, so this also shows that the
                // off-text ignores the limit.
                EXPECT_EQ(p.getText(0.0f, 2), "Off");
                break;
        }
    }
}

// Checks the values the processor holds after construction. This is separate from the declared
// default in the layout test: a constructor that changed a value afterwards would pass there and
// fail here.
TEST_F(ParameterLayoutTest, FreshProcessorHoldsEveryDefault)
{
    for (const auto& row : test::expectedParameters())
    {
        SCOPED_TRACE(describe(row));
        // The tolerance is far below the 0.01 and 0.001 steps used by the continuous parameters,
        // so a default that is one step off still fails.
        EXPECT_NEAR(plainValue(row.id), row.defaultValue, 1.0e-4f);
    }
}

// Relies on the fixture's untouched processor: the current value is still the default, so its text
// can be compared with the one the expected row works out for its family.
TEST_F(ParameterLayoutTest, DefaultValueTextsFollowEachParametersFamily)
{
    for (const auto& row : test::expectedParameters())
    {
        SCOPED_TRACE(describe(row));
        EXPECT_EQ(parameterAt(row.hostIndex).getCurrentValueAsText(), row.expectedDefaultText());
    }
}

// Sorts the parameters into families by class and range, without using the expected table. A
// parameter given the wrong range moves from one count to another even if its ID and name are
// right.
TEST_F(ParameterLayoutTest, CountsOfEachKindOfParameter)
{
    std::map<std::string, int> counts;
    for (auto* raw : processor.getParameters())
    {
        // The cast result is used unchecked, so every parameter in the host list has to be a
        // ranged one.
        auto& p = *dynamic_cast<juce::RangedAudioParameter*>(raw);
        const auto& r = p.getNormalisableRange();
        // Choices and switches must be sorted out by class first, since they have numeric ranges
        // too and would otherwise fall through to a range test. Among the rest, "mono" and "note"
        // share 0..127 and differ only in their step. Whatever matches no test is counted as
        // "randomiser".
        if (dynamic_cast<juce::AudioParameterChoice*>(&p) != nullptr)
            ++counts["choice"];
        else if (dynamic_cast<juce::AudioParameterBool*>(&p) != nullptr)
            ++counts["switch"];
        else if (r.start == 0.0f && r.end == 127.0f && r.interval == 0.01f)
            ++counts["mono"];
        else if (r.start == -127.0f && r.end == 127.0f)
            ++counts["bipolar"];
        else if (r.start == 0.0f && r.end == 127.0f && r.interval == 1.0f)
            ++counts["note"];
        else if (r.start == -48.0f && r.end == 48.0f)
            ++counts["transpose"];
        else
            ++counts["randomiser"];
    }

    // The counts add up to the full list: 70 + 16 + 8 + 4 + 4 + 61 + 31 = 194.
    const std::map<std::string, int> expected { { "mono", 70 }, { "bipolar", 16 }, { "note", 8 }, { "transpose", 4 },
                                                { "randomiser", 4 }, { "choice", 61 }, { "switch", 31 } };
    // Comparing whole maps also catches a family that is missing or one that was not expected, not
    // just a wrong number.
    EXPECT_EQ(counts, expected);
}

// A display name can't identify a parameter here, since six LFOs use the same ones. Code and saved
// state have to go by ID.
TEST_F(ParameterLayoutTest, DisplayNamesSharedBySixLfosHaveDistinctIds)
{
    std::map<juce::String, std::set<juce::String>> idsByName;
    for (auto* raw : processor.getParameters())
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*>(raw);
        // A set drops repeated IDs, so its size counts distinct IDs and two parameters with the
        // same ID would leave it too small.
        idsByName[p.getName(1000)].insert(p.getParameterID());
    }

    // Looking up a name that no parameter has adds an empty set, so a missing name shows up as
    // size 0 instead of a crash.
    for (const char* name : { "Page", "DESTINATION", "TRIGGER", "WAVE", "MULTIPLIER", "INTERLACE", "DEPTH -/+", "OFFSET" })
        EXPECT_EQ(idsByName[name].size(), 6u) << name;

    // The core speed control carries the same name as the six LFO speeds.
    EXPECT_EQ(idsByName["SPEED"], (std::set<juce::String> { "speed", "lfo1Speed", "lfo2Speed", "lfo3Speed", "lfo4Speed",
                                                             "lfo5Speed", "lfo6Speed" }));
}

TEST(ParameterChoiceLists, BuildersMakeTheExactLists)
{
    EXPECT_EQ(makeLfoPageChoices(), test::lfoPages);
    EXPECT_EQ(makeKeyTrackPageChoices(), test::keyTrackPages);
    EXPECT_EQ(makeChorusDestinationChoices(), test::chorusDestinations);
    EXPECT_EQ(makeMidiChannelFilterChoices(), test::midiChannels);
    EXPECT_EQ(randomScopeChoices(), test::randomScopes);

    const auto env = makeEnvDestinationChoices();
    EXPECT_EQ(env, test::envDestinations);
    // Must stop the test on failure, because the checks below index up to entry 70.
    ASSERT_EQ(env.size(), 71);
    // Worked entries: the slot value is one more than the core index for core targets.
    EXPECT_EQ(env[0], "Off");
    EXPECT_EQ(env[1], "DELAY");
    EXPECT_EQ(env[12], "OUTPUT");
    // Each LFO takes six entries from 19 on, speed first and phase last. LFO n therefore starts at
    // 19 + 6 * (n - 1): 25 for LFO 2, and LFO 6 ends at 49 + 5 = 54.
    EXPECT_EQ(env[19], "L1 SPEED");
    EXPECT_EQ(env[24], "L1 PHASE");
    EXPECT_EQ(env[25], "L2 SPEED");
    EXPECT_EQ(env[54], "L6 PHASE");
    EXPECT_EQ(env[55], "SPREAD");
    EXPECT_EQ(env[70], "R CROSS");

    // The key track page list leaves out these two pages, so a key track page index can't be
    // assumed to mean the same page in another list.
    EXPECT_FALSE(test::keyTrackPages.contains("XY"));
    EXPECT_FALSE(test::keyTrackPages.contains("ENV"));

    // One shared list, built once.
    EXPECT_EQ(&randomScopeChoices(), &randomScopeChoices());
}

//==============================================================================
// A host value is clamped to 0..1 and snapped to the step before it becomes the plain value.
struct SnapCase
{
    const char* id;
    // What the host sends. Values outside 0..1 are allowed here on purpose, to test the clamping.
    float normalised;
    float expectedPlain;
};

TEST_F(ParameterLayoutTest, HostValuesAreClampedAndSnappedToTheStep)
{
    // Plain values come from min + host value * (max - min), then the step. For example 1 + 0.5 *
    // 9998 = 5000 for the seed, -48 + 0.25 * 96 = -24 for the transpose and -127 + 0.75 * 254 =
    // 63.5 for the LFO offset.
    const SnapCase cases[] {
        { "delay", 0.5f, 63.5f },                 // mono
        { "delay", 0.123456f, 15.68f },           // 15.6789... to the nearest 0.01
        { "delay", 1.5f, 127.0f },                // clamped above
        { "delay", -0.25f, 0.0f },                // clamped below
        { "envAmount", 0.5f, 0.0f },              // bipolar centre
        { "lfo3Depth", 0.5f, 0.0f },
        { "lfo1Offset", 0.75f, 63.5f },
        { "keyTrack1Transpose", 0.5f, 0.0f },     // transpose centre
        { "keyTrack2Transpose", 0.25f, -24.0f },
        { "keyTrack1Low", 0.5f, 64.0f },          // 63.5 snapped to the nearer whole note
        { "keyTrack4High", 0.3f, 38.0f },         // 38.1
        { "rndSeed", 0.5f, 5000.0f },
        { "rndSeed", 0.0f, 1.0f },
        { "rndSeed", 1.0f, 9999.0f },
        { "rndAmount", 0.12345f, 0.123f },
        { "lfo1Wave", 0.5f, 3.0f },               // choice: index / (n - 1)
        { "lfo2Mult", 1.0f, 11.0f },
        { "monoMode", 0.4f, 1.0f },
        { "syncMode", 0.7f, 1.0f },
        { "syncMode", 0.3f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.normalised));
        // Goes through the same call an editor or host wrapper uses. Several cases reuse one
        // parameter, which is fine because each write replaces the last.
        parameter(c.id).setValueNotifyingHost(c.normalised);
        EXPECT_NEAR(plainValue(c.id), c.expectedPlain, 1.0e-4f);
    }
}

TEST_F(ParameterLayoutTest, TypedSeedSnapsToAWholeNumber)
{
    auto& seed = parameter("rndSeed");
    // Typed text is first turned into a host value and then set like any other, so 12.7 ends as
    // 13. Only the stored result is checked, not which of the two stages rounds it.
    seed.setValueNotifyingHost(seed.getValueForText("12.7"));
    EXPECT_FLOAT_EQ(plainValue("rndSeed"), 13.0f);
}

//==============================================================================
TEST_F(ParameterLayoutTest, SwitchTypedTextRules)
{
    struct TextCase
    {
        const char* text;
        bool on;
    };
    // Only the whole words on, yes, true and 1 switch on, in any case and with blanks around them.
    // Everything else means off, including the empty text, the number 2 and the near miss "yess".
    const TextCase cases[] {
        { "on", true }, { "On", true }, { "yes", true }, { "  YES ", true }, { "true", true }, { "TRUE", true },
        { "1", true }, { " 1 ", true },
        { "no", false }, { "off", false }, { "OFF", false }, { "2", false }, { "", false }, { "0", false },
        { "false", false }, { "yess", false }, { "Auto", false },
    };

    // Repeats the rules on several switches, since the parsing must not depend on which switch it
    // is. The results are compared exactly: a switch gives 1 or 0 and nothing between.
    for (const char* id : { "syncMode", "gainCompensation", "delayLeftEnabled", "envTriggerLfo6" })
        for (const auto& c : cases)
            EXPECT_EQ(parameter(id).getValueForText(c.text), c.on ? 1.0f : 0.0f) << id << " typed \"" << c.text << "\"";
}

//==============================================================================
TEST(LfoMultiplier, AmountForIndexRoundsHalvesToEvenAndClamps)
{
    // The index is rounded, with halves going to the even neighbour, and held within 0..11. So 2.5
    // gives index 2 and 0.5, 3.5 gives index 4 and 1.0, and 11.5 rounds to 12 and is held at 11,
    // giving 64.
    const std::pair<float, float> cases[] {
        { 0.0f, 0.125f }, { 1.0f, 0.25f }, { 2.0f, 0.5f }, { 3.0f, 0.75f }, { 4.0f, 1.0f }, { 5.0f, 1.5f },
        { 6.0f, 2.0f }, { 7.0f, 4.0f }, { 8.0f, 8.0f }, { 9.0f, 16.0f }, { 10.0f, 32.0f }, { 11.0f, 64.0f },
        { -3.0f, 0.125f }, { 0.49f, 0.125f }, { 0.5f, 0.125f },   // below 0.5, and a half going to the even 0
        { 1.5f, 0.5f }, { 2.5f, 0.5f }, { 3.5f, 1.0f }, { 4.4f, 1.0f },
        { 10.5f, 32.0f }, { 10.51f, 64.0f }, { 11.5f, 64.0f }, { 500.0f, 64.0f },
    };

    for (const auto& [index, amount] : cases)
        EXPECT_FLOAT_EQ(lfoMultiplierAmountForIndex(index), amount) << "index " << index;
}

//==============================================================================
template <typename Table>
std::vector<std::string> asStrings(const Table& table)
{
    // Copies the IDs into strings so that tables are compared by their characters. Comparing the
    // raw pointers would only compare addresses.
    std::vector<std::string> result;
    for (const char* id : table)
        result.push_back(id == nullptr ? "<none>" : id);
    return result;
}

using Ids = std::vector<std::string>;

// Counts from 1, as the IDs do: ("lfo", "Sync", 6) gives lfo1Sync to lfo6Sync. An empty suffix
// leaves the number at the end, as in envTriggerLfo1.
Ids numbered(const char* prefix, const char* suffix, int count)
{
    Ids result;
    for (int n = 1; n <= count; ++n)
        result.push_back(std::string(prefix) + std::to_string(n) + suffix);
    return result;
}

// Position carries meaning in these tables, so the tests compare order as well as content.
// Swapping two entries would make code that indexes a table reach the wrong parameter.
TEST(ParameterIdTables, HoldTheirIdsInTheFixedOrder)
{
    EXPECT_EQ(asStrings(coreParameterIds), (Ids { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass",
                                                  "inputFilter", "input", "inputHighpass", "outputGain" }));

    for (int n = 1; n <= 6; ++n)
    {
        const auto l = "lfo" + std::to_string(n);
        // The eleven columns stand in the same order as the LFO part of a morph capture, where
        // Speed is also column 5.
        const Ids columns { l + "Page", l + "Dest", l + "Trig", l + "Wave", l + "Mult", l + "Speed",
                            l + "Interlace", l + "Offset", l + "Slew", l + "Depth", l + "Phase" };
        EXPECT_EQ(asStrings(lfoParameterIds[(size_t) n - 1]), columns);

        // A clipboard row is the LFO row with two switches added at the end, so the first eleven
        // positions agree in both tables.
        auto clipboard = columns;
        clipboard.push_back(l + "Sync");
        clipboard.push_back(l + "PlayReset");
        EXPECT_EQ(asStrings(lfoClipboardParameterIds[(size_t) n - 1]), clipboard);
    }

    EXPECT_EQ(asStrings(lfoSyncIds), numbered("lfo", "Sync", 6));
    EXPECT_EQ(asStrings(lfoPlaybackResetIds), numbered("lfo", "PlayReset", 6));
    EXPECT_EQ(asStrings(lfoPageIds), numbered("lfo", "Page", 6));
    EXPECT_EQ(asStrings(lfoDestinationIds), numbered("lfo", "Dest", 6));

    for (int n = 1; n <= 4; ++n)
    {
        const auto k = "keyTrack" + std::to_string(n);
        EXPECT_EQ(asStrings(keyTrackParameterIds[(size_t) n - 1]),
                  (Ids { k + "Page", k + "Dest", k + "Low", k + "High", k + "Min", k + "Max", k + "Glide", k + "Mode" }));
        EXPECT_EQ(asStrings(keyTrackExtendedParameterIds[(size_t) n - 1]), (Ids { k + "Channel", k + "Transpose" }));
    }

    // The first slot has no number in its ID and the others start at 2. Building these IDs from a
    // plain 1..4 count would give a wrong first name.
    EXPECT_EQ(asStrings(envAmountIds), (Ids { "envAmount", "envAmount2", "envAmount3", "envAmount4" }));
    EXPECT_EQ(asStrings(envDestinationIds), (Ids { "envDest", "envDest2", "envDest3", "envDest4" }));
    EXPECT_EQ(asStrings(envLfoTriggerIds), numbered("envTriggerLfo", "", 6));

    // This table and the four below are read side by side: one position means the same control in
    // each. In the last position width pairs with the lane values, which have no enable switch, so
    // both active tables hold null there.
    EXPECT_EQ(asStrings(mainSideControlParameterIds), (Ids { "delay", "depth", "speed", "feedback", "width" }));
    EXPECT_EQ(asStrings(mainSideLeftParameterIds), (Ids { "delayLeft", "depthLeft", "speedLeft", "feedbackLeft", "laneLeft" }));
    EXPECT_EQ(asStrings(mainSideRightParameterIds), (Ids { "delayRight", "depthRight", "speedRight", "feedbackRight", "laneRight" }));
    EXPECT_EQ(asStrings(mainSideLeftActiveParameterIds),
              (Ids { "delayLeftEnabled", "depthLeftEnabled", "speedLeftEnabled", "feedbackLeftEnabled", "<none>" }));
    EXPECT_EQ(asStrings(mainSideRightActiveParameterIds),
              (Ids { "delayRightEnabled", "depthRightEnabled", "speedRightEnabled", "feedbackRightEnabled", "<none>" }));

    EXPECT_EQ(asStrings(motionMorphParameterIds),
              (Ids { "morphX", "morphY", "morphDepth", "morphPerlinRate", "morphPerlinDepth", "morphPerlinRoughness" }));
    EXPECT_EQ(asStrings(motionEnvParameterIds), (Ids { "envAmount", "envAmount2", "envAmount3", "envAmount4", "envThreshold",
                                                      "envAttack", "envHold", "envRelease" }));
    EXPECT_EQ(asStrings(motionMainSideParameterIds), (Ids { "delayLeft", "delayRight", "depthLeft", "depthRight", "speedLeft",
                                                           "speedRight", "feedbackLeft", "feedbackRight", "laneLeft", "laneRight" }));
    EXPECT_EQ(asStrings(blobControlDefaults), (Ids { "depth", "speed", "delay", "feedback" }));

    // One speed for each LFO, in LFO order. The morph capture test expects the same six numbers as
    // defaults.
    EXPECT_EQ(std::vector<float>(lfoDefaultSpeedValues.begin(), lfoDefaultSpeedValues.end()),
              (std::vector<float> { 16.0f, 32.0f, 64.0f, 8.0f, 24.0f, 48.0f }));
    EXPECT_EQ(defaultRndOrder, 0.0f);
    EXPECT_EQ(defaultRndChaos, 0.0f);
}

// The order test compares spelling only. This one makes sure that the listed IDs really lead to a
// parameter, so a lookup through a table doesn't come back null.
TEST_F(ParameterLayoutTest, EveryTableIdNamesAParameterAndTheCustomTapIdsDoNot)
{
    std::vector<const char*> all(coreParameterIds.begin(), coreParameterIds.end());
    // The clipboard rows contain all the plain LFO columns, so walking them covers both LFO
    // tables.
    for (const auto& row : lfoClipboardParameterIds)
        all.insert(all.end(), row.begin(), row.end());
    for (size_t k = 0; k < 4; ++k)
    {
        all.insert(all.end(), keyTrackParameterIds[k].begin(), keyTrackParameterIds[k].end());
        all.insert(all.end(), keyTrackExtendedParameterIds[k].begin(), keyTrackExtendedParameterIds[k].end());
    }
    // The pointers share one braced list, which works only while the four tables have the same
    // type and so the same length. The null entries are skipped because they name no parameter.
    for (const auto* table : { &mainSideLeftParameterIds, &mainSideRightParameterIds, &mainSideLeftActiveParameterIds,
                               &mainSideRightActiveParameterIds })
        for (const char* id : *table)
            if (id != nullptr)
                all.push_back(id);
    all.insert(all.end(), envLfoTriggerIds.begin(), envLfoTriggerIds.end());
    all.insert(all.end(), envDestinationIds.begin(), envDestinationIds.end());
    all.insert(all.end(), motionEnvParameterIds.begin(), motionEnvParameterIds.end());
    all.insert(all.end(), motionMorphParameterIds.begin(), motionMorphParameterIds.end());

    for (const char* id : all)
        EXPECT_NE(processor.getValueTreeState().getParameter(id), nullptr) << id;

    // These IDs must stay out of the host list. Turning one into a parameter would also change the
    // fixed count of 194.
    for (const char* id : customTapGlobalIds)
        EXPECT_EQ(processor.getValueTreeState().getParameter(id), nullptr) << id;
}

//==============================================================================
struct GridRow
{
    float numerator;
    float denominator;
    // The label names a note length and the fraction gives its size. T takes two thirds, so
    // 1/1024T is 1/1536, and D takes one and a half times, so 1/2048D is 3/4096.
    const char* label;
};

template <typename Grid>
void expectGrid(const Grid& grid, const std::vector<GridRow>& expected)
{
    // Prevents reading past the end of the shorter list. It leaves only this helper: the calling
    // test carries on with its own order check.
    ASSERT_EQ(grid.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(grid[i].numerator, expected[i].numerator);
        EXPECT_EQ(grid[i].denominator, expected[i].denominator);
        // Compares the characters, since the two labels are separate string pointers.
        EXPECT_STREQ(grid[i].label, expected[i].label);
    }
}

TEST(TempoGrids, DelaySyncGridRunsFromShortestToLongest)
{
    expectGrid(delaySyncDivisionGrid, {
        { 1, 4096, "1/4096" }, { 1, 2048, "1/2048" }, { 1, 1536, "1/1024T" }, { 3, 4096, "1/2048D" },
        { 1, 1024, "1/1024" }, { 1, 768, "1/512T" }, { 3, 2048, "1/1024D" }, { 1, 512, "1/512" },
        { 1, 384, "1/256T" }, { 3, 1024, "1/512D" }, { 1, 256, "1/256" }, { 1, 192, "1/128T" },
        { 3, 512, "1/256D" }, { 1, 128, "1/128" }, { 1, 96, "1/64T" }, { 3, 256, "1/128D" },
        { 1, 64, "1/64" }, { 1, 48, "1/32T" }, { 3, 128, "1/64D" }, { 1, 32, "1/32" },
    });

    // Strictly rising, so a repeated length fails as well. Triplets and dotted lengths are sorted
    // by size, not by name: 1/1024T (about 0.00065) comes before 1/2048D (about 0.00073).
    for (size_t i = 1; i < delaySyncDivisionGrid.size(); ++i)
        EXPECT_LT(delaySyncDivisionGrid[i - 1].numerator / delaySyncDivisionGrid[i - 1].denominator,
                  delaySyncDivisionGrid[i].numerator / delaySyncDivisionGrid[i].denominator) << "row " << i;
}

TEST(TempoGrids, TempoDivisionGridRunsFromLongestToShortest)
{
    expectGrid(tempoDivisionGrid, {
        { 16, 1, "16/1" }, { 12, 1, "8/1D" }, { 8, 1, "8/1" }, { 6, 1, "4/1D" }, { 16, 3, "8/1T" },
        { 4, 1, "4/1" }, { 3, 1, "2/1D" }, { 8, 3, "4/1T" }, { 2, 1, "2/1" }, { 3, 2, "1/1D" },
        { 4, 3, "2/1T" }, { 1, 1, "1/1" }, { 3, 4, "1/2D" }, { 2, 3, "1/1T" }, { 1, 2, "1/2" },
        { 3, 8, "1/4D" }, { 1, 3, "1/2T" }, { 1, 4, "1/4" }, { 3, 16, "1/8D" }, { 1, 6, "1/4T" },
        { 1, 8, "1/8" }, { 3, 32, "1/16D" }, { 1, 12, "1/8T" }, { 1, 16, "1/16" }, { 3, 64, "1/32D" },
        { 1, 24, "1/16T" }, { 1, 32, "1/32" }, { 3, 128, "1/64D" }, { 1, 48, "1/32T" }, { 1, 64, "1/64" },
        { 1, 96, "1/64T" }, { 1, 128, "1/128" }, { 1, 192, "1/128T" },
    });

    // The opposite direction to the delay grid, so an index can't be carried from one grid to the
    // other. Here 4/1D is 6 and 8/1T is about 5.33, which puts the dotted one first.
    for (size_t i = 1; i < tempoDivisionGrid.size(); ++i)
        EXPECT_GT(tempoDivisionGrid[i - 1].numerator / tempoDivisionGrid[i - 1].denominator,
                  tempoDivisionGrid[i].numerator / tempoDivisionGrid[i].denominator) << "row " << i;
}
} // namespace
