// The mapping from parameter IDs to motion targets and the rule for a valid target.
#include "plugin/core/JorvQNTProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Target = jorv::qnt::MotionTarget;

TEST(MotionTargets, ParameterIdsMapToTheirTargets)
{
    struct Case
    {
        const char* id;
        Target expected;
    };
    // Targets read as kind, primary, secondary, with -1 for an unused index. For kind 2 the
    // primary is the LFO counted from zero and the secondary its column, so lfo4Slew is 2, 3, 8.
    // For kind 6 the secondary is the side, 0 for left and 1 for right. The tap map's skew sides
    // come after both spread sides, which makes customTapSkewRight 5.
    const std::vector<Case> cases {
        { "delay", { 1, 0, -1 } },
        { "outputGain", { 1, 11, -1 } },
        { "lfo1Speed", { 2, 0, 5 } },
        { "lfo4Slew", { 2, 3, 8 } },
        { "lfo6Phase", { 2, 5, 10 } },
        { "morphX", { 3, 0, -1 } },
        { "morphPerlinRoughness", { 3, 5, -1 } },
        { "envAmount3", { 4, 2, -1 } },
        { "envRelease", { 4, 7, -1 } },
        { "customTapSpread", { 5, 0, -1 } },
        { "customTapSkew", { 5, 1, -1 } },
        { "customTapSpreadRight", { 5, 3, -1 } },
        { "customTapSkewRight", { 5, 5, -1 } },
        { "delayLeft", { 6, 0, 0 } },
        { "feedbackRight", { 6, 3, 1 } },
        { "laneLeft", { 6, 4, 0 } },
        // Not motion-capable: discrete LFO columns, switches, other case, nothing.
        { "lfo3Page", { 0, -1, -1 } },
        { "lfo2Wave", { 0, -1, -1 } },
        { "delayLeftEnabled", { 0, -1, -1 } },
        { "syncMode", { 0, -1, -1 } },
        { "Delay", { 0, -1, -1 } },
        { "", { 0, -1, -1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const auto target = jorv::qnt::motionTargetForParameterId(c.id);
        EXPECT_EQ(target.kind, c.expected.kind);
        EXPECT_EQ(target.primary, c.expected.primary);
        EXPECT_EQ(target.secondary, c.expected.secondary);
        // The support check must agree with the mapping: an ID is supported exactly when its kind
        // is not 0.
        EXPECT_EQ(jorv::qnt::isMotionTargetSupported(c.id), c.expected.kind != 0);
    }
}

TEST(MotionTargets, ValidityRuleComparesIndexesAsUnsigned)
{
    struct Case
    {
        Target target;
        bool valid;
    };
    // The rows sit on both sides of each limit: kind 1 takes primaries 0 to 11, kind 2 takes LFOs
    // 0 to 5 with columns 5 to 10, and kind 6 takes 0 to 4 with side 0 or 1. A negative index must
    // fail like one that is too large, since -1 as an unsigned 32-bit number is 4294967295. Kinds
    // outside 1 to 6 are refused whatever their indexes.
    const std::vector<Case> cases {
        { { 1, 11, -1 }, true }, { { 1, 12, -1 }, false }, { { 1, -1, -1 }, false },
        { { 2, 5, 5 }, true }, { { 2, 5, 10 }, true }, { { 2, 0, 4 }, false }, { { 2, 0, 11 }, false }, { { 2, 6, 5 }, false },
        { { 3, 5, -1 }, true }, { { 3, 6, -1 }, false },
        { { 4, 7, -1 }, true }, { { 4, 8, -1 }, false },
        { { 5, 5, -1 }, true }, { { 5, 6, -1 }, false },
        { { 6, 4, 1 }, true }, { { 6, 5, 0 }, false }, { { 6, 0, 2 }, false }, { { 6, 0, -1 }, false },
        { { 0, 0, 0 }, false }, { { 7, 0, 0 }, false }, { { -1, 0, 0 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.target.kind << "/" << c.target.primary << "/" << c.target.secondary);
        EXPECT_EQ(jorv::qnt::isMotionTargetValid(c.target), c.valid);
    }
}
// The host parameter a disarm writes a target back to: none for the tap
// map's globals (they are not parameters) and none for an invalid target.
TEST(MotionTargets, EachTargetWritesBackItsOwnParameter)
{
    struct Case
    {
        Target target;
        const char* id;
    };
    // A nullptr row expects no parameter. 5/0/-1 is a valid target that has none, while the other
    // four fail the validity rule, for instance 2/0/4 with a column below 5.
    const std::vector<Case> cases {
        { { 1, 0, -1 }, "delay" },       { { 1, 11, -1 }, "outputGain" },   { { 2, 0, 5 }, "lfo1Speed" },
        { { 2, 5, 10 }, "lfo6Phase" },   { { 3, 0, -1 }, "morphX" },        { { 3, 5, -1 }, "morphPerlinRoughness" },
        { { 4, 2, -1 }, "envAmount3" },  { { 4, 7, -1 }, "envRelease" },    { { 6, 0, 0 }, "delayLeft" },
        { { 6, 3, 1 }, "feedbackRight" }, { { 6, 4, 0 }, "laneLeft" },      { { 6, 4, 1 }, "laneRight" },
        { { 5, 0, -1 }, nullptr },       { { 1, 12, -1 }, nullptr },        { { 6, 5, 0 }, nullptr },
        { { 2, 0, 4 }, nullptr },        { { 0, 0, 0 }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.target.kind << "/" << c.target.primary << "/" << c.target.secondary);
        const char* id = jorv::qnt::motionTargetParameterId(c.target);
        if (c.id == nullptr)
            EXPECT_EQ(id, nullptr);
        else
        {
            // Stops here on a missing ID; the text is then compared by content, as equal IDs need
            // not share an address.
            ASSERT_NE(id, nullptr);
            EXPECT_STREQ(id, c.id);
        }
    }
}

// Every host parameter, every tap-map ID and strings near them: the lookup
// finds exactly the IDs of the mapping, whole and in their own case.
TEST(MotionTargets, EveryIdAndEveryNearMissMapsAsTheTablesSay)
{
    const JorvQNTAudioProcessor processor;
    // The reference list, built from the plugin's own ID tables: the position in a table is the
    // primary index, so reordering a table changes the targets expected here.
    std::vector<std::pair<juce::String, Target>> expected;
    for (size_t i = 0; i < jorv::qnt::coreParameterIds.size(); ++i)
        expected.push_back({ jorv::qnt::coreParameterIds[i], { 1, (int) i, -1 } });
    // Only the columns from speed to phase are listed. Other columns, such as Page and Wave, stay
    // out and are therefore expected to have no target.
    for (size_t lfo = 0; lfo < jorv::qnt::lfoParameterIds.size(); ++lfo)
        for (int column = jorv::qnt::lfoSpeed; column <= jorv::qnt::lfoPhase; ++column)
            expected.push_back({ jorv::qnt::lfoParameterIds[lfo][(size_t) column], { 2, (int) lfo, column } });
    for (size_t i = 0; i < jorv::qnt::motionMorphParameterIds.size(); ++i)
        expected.push_back({ jorv::qnt::motionMorphParameterIds[i], { 3, (int) i, -1 } });
    for (size_t i = 0; i < jorv::qnt::motionEnvParameterIds.size(); ++i)
        expected.push_back({ jorv::qnt::motionEnvParameterIds[i], { 4, (int) i, -1 } });
    // Written out by hand, as these are not host parameters; the order fixes the primaries 0 to 5.
    const char* tapIds[] { "customTapSpread", "customTapSkew", "customTapSpreadLeft", "customTapSpreadRight", "customTapSkewLeft", "customTapSkewRight" };
    for (size_t i = 0; i < std::size(tapIds); ++i)
        expected.push_back({ tapIds[i], { 5, (int) i, -1 } });
    // Left and right share an index, so both tables must be equally long and in the same order.
    for (size_t i = 0; i < jorv::qnt::mainSideLeftParameterIds.size(); ++i)
    {
        expected.push_back({ jorv::qnt::mainSideLeftParameterIds[i], { 6, (int) i, 0 } });
        expected.push_back({ jorv::qnt::mainSideRightParameterIds[i], { 6, (int) i, 1 } });
    }
    // 12 core, 36 LFO (6 by 6), 6 morph, 8 envelope, 6 tap-map and 10 side IDs. A new
    // motion-capable ID in one of the tables has to change this sum.
    ASSERT_EQ(expected.size(), 78u);

    // Whole-string, case-sensitive search. An ID not in the list gets a default Target, which has
    // to equal what the lookup returns for unknown IDs.
    const auto targetOf = [&expected](const juce::String& id) {
        for (const auto& [candidate, target] : expected)
            if (candidate == id)
                return target;
        return Target {};
    };

    std::vector<juce::String> ids;
    // Takes in the parameters without motion too, so the lookup is also tested on real IDs it must
    // refuse.
    for (const auto* parameter : processor.getParameters())
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameter))
            ids.push_back(withId->paramID);
    // Six strings per ID: the ID itself, then upper case, one character short, one too many, a
    // leading space, and a trailing non-ASCII letter. They catch a lookup that matches by prefix,
    // length or folded case.
    for (const auto& [id, target] : expected)
    {
        ids.push_back(id);
        ids.push_back(id.toUpperCase());
        ids.push_back(id.dropLastCharacters(1));
        ids.push_back(id + "x");
        ids.push_back(" " + id);
        ids.push_back(id + juce::String::fromUTF8("\xc3\xa9"));
    }
    ids.push_back(juce::String::fromUTF8("d\xc3\xa9lay"));

    for (const auto& id : ids)
    {
        SCOPED_TRACE(id);
        // Looked up for each string instead of assumed to be "none", so a variant that happens to
        // equal another listed ID is still judged correctly.
        const auto want = targetOf(id);
        const auto got = jorv::qnt::motionTargetForParameterId(id);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.primary, want.primary);
        EXPECT_EQ(got.secondary, want.secondary);
    }
}
} // namespace
