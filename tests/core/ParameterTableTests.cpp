// The parameter table checked row by row against the independent expected
// table and the fixed lists of ramps, motion targets, morph slots and random
// locks; and the fallbacks every reader takes from it.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/ParameterLayout.h"
#include "plugin/core/ParameterTable.h"
#include "plugin/engine/ParameterSmoothing.h"
#include "plugin/modulation/MotionTargets.h"
#include "plugin/taps/PatchRandomiserFrame.h"
#include "support/ExpectedParameters.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

namespace
{
using namespace jorv::qnt;

// Returns a reference into the table for an ID that must exist. The lookup reports an unknown ID
// as -1, which would become a huge index once cast to size_t, so it is turned into an exception
// first.
const ParameterRow& tableRow(const std::string& id)
{
    const int row = parameterRow(id);
    if (row < 0)
        throw std::runtime_error("no table row " + id);
    return parameterTable[(size_t) row];
}

// Checks the table itself, without building a processor. The layout test checks the finished
// parameters against the same expected rows, so together they show whether a difference lies in
// the table or in what is built from it.
TEST(ParameterTable, EveryRowMatchesTheExpectedParameterInHostOrder)
{
    const auto& expected = test::expectedParameters();
    // Has to stop the test, since the loop uses one index for both tables.
    ASSERT_EQ(parameterTable.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& want = expected[i];
        const auto& row = parameterTable[i];
        SCOPED_TRACE(std::to_string(i) + " " + want.id);

        EXPECT_STREQ(row.id, want.id);
        EXPECT_STREQ(row.name, want.name);
        // The table and the expected rows use two separate enums, compared by number. Their
        // enumerators must therefore stay in the same order.
        EXPECT_EQ((int) row.kind, (int) want.kind) << "kind";
        EXPECT_FLOAT_EQ(row.min, want.range.min);
        EXPECT_FLOAT_EQ(row.max, want.range.max);
        EXPECT_FLOAT_EQ(row.step, want.range.step);
        // This default is in plain units, unlike the one JUCE reports, so no normalising is
        // needed.
        EXPECT_FLOAT_EQ(row.defaultValue, want.defaultValue);

        // Each kind fills different columns of a row. The expected choice list is dereferenced
        // only in the choice case, where it is needed.
        switch (want.kind)
        {
            case test::ParameterKind::choice:
                // The row stores which list it uses, not the texts. The texts are built from that
                // and compared in full.
                EXPECT_EQ(makeChoiceTexts(row.choices), *want.choices);
                EXPECT_EQ(row.text, ValueText::choice);
                break;
            case test::ParameterKind::toggle:
                EXPECT_STREQ(row.onText, want.onText);
                EXPECT_EQ(row.text, ValueText::toggle);
                break;
            case test::ParameterKind::floating:
                // A floating row must leave the columns of the other kinds empty: no list and no
                // on-text.
                EXPECT_EQ(row.choices, ChoiceList::none);
                EXPECT_EQ(row.onText, nullptr);
                break;
        }
    }
}

TEST(ParameterTable, IdsAreUniqueAndFoundByExactName)
{
    std::map<std::string, int> rows;
    // Inserting an ID that is already there changes nothing and reports false, so a duplicate
    // fails at its second row and is named.
    for (size_t i = 0; i < parameterTable.size(); ++i)
        EXPECT_TRUE(rows.emplace(parameterTable[i].id, (int) i).second) << "listed twice: " << parameterTable[i].id;

    // The lookup must return the very row the ID stands in. Other code uses the result directly as
    // an index into the table.
    for (const auto& [id, row] : rows)
        EXPECT_EQ(parameterRow(id), row) << id;

    // Near misses test the exactness of the match: wrong case, a trailing blank, an LFO or lane
    // number past the last one, and the empty text. Each must give -1, not the closest row.
    for (const char* nearMiss : { "", "Delay", "delay ", "lfo7Speed", "keyTrack5Low", "customTapSpread" })
        EXPECT_EQ(parameterRow(nearMiss), -1) << nearMiss;
}

// No parameter reads a different value when missing than its default.
TEST(ParameterTable, EveryFallbackIsTheDefault)
{
    // Compared exactly, with no tolerance, because both numbers are stored in the same row. A
    // difference would mean that an unreadable parameter changes the sound away from its default.
    for (const auto& row : parameterTable)
        EXPECT_EQ(row.fallback, row.defaultValue) << row.id;
}

//==============================================================================
// The 39 ramps in their fixed order: what each follows, its fallback, its time.

struct ExpectedRamp
{
    // The ramp's fixed place in the engine's arrays. The rows below are listed in this order, but
    // the test looks each one up by this number.
    int index;
    const char* id; // null: the dry audition gate
    // Holds -1 for the side ramps, which marks that they have no fixed fallback. The test doesn't
    // compare it for them.
    float fallback;
    // True for the slower of the two ramp times, false for the short one.
    bool longRamp;
};

// clang-format off
const ExpectedRamp expectedRamps[] {
    {  0, "delay", 54.0f, false },        {  1, "depth", 42.0f, false },          {  2, "speed", 38.0f, false },
    {  3, "mix", 100.0f, false },         {  4, "feedback", 22.0f, false },       {  5, "feedbackTame", 0.0f, true },
    {  6, "feedbackSuperTame", 0.0f, true }, { 7, "width", 88.0f, false },        {  8, "lowpass", 112.0f, false },
    {  9, "highpass", 0.0f, false },      { 10, "inputFilter", 127.0f, false },   { 11, "inputHighpass", 0.0f, false },
    { 12, "input", 85.0f, false },        { 13, "outputGain", 85.0f, false },     { 14, "twelveTap", 0.0f, true },
    { 15, "crossFeedback", 0.0f, true },  { 16, "crossFeedbackWild", 0.0f, true }, { 17, "drift", 0.0f, true },
    { 18, "driftWild", 0.0f, true },      { 19, "gainCompensation", 1.0f, true }, { 20, "monoMode", 0.0f, true },
    { 21, "outputGrit", 0.0f, true },     { 22, nullptr, 1.0f, true },
    { 23, "morphX", 63.5f, false },       { 24, "morphY", 63.5f, false },         { 25, "morphDepth", 127.0f, false },
    { 26, "morphPerlinRate", 63.5f, false }, { 27, "morphPerlinDepth", 0.0f, false }, { 28, "morphPerlinRoughness", 0.0f, false },
    { 29, "delayLeft", -1.0f, false },    { 30, "depthLeft", -1.0f, false },      { 31, "speedLeft", -1.0f, false },
    { 32, "feedbackLeft", -1.0f, false }, { 33, "laneLeft", -1.0f, false },
    { 34, "delayRight", -1.0f, false },   { 35, "depthRight", -1.0f, false },     { 36, "speedRight", -1.0f, false },
    { 37, "feedbackRight", -1.0f, false }, { 38, "laneRight", -1.0f, false },
};
// clang-format on

TEST(ParameterTable, RampsFollowTheirRowsInTheFixedOrder)
{
    // The expected list runs from 0 to 38, so the engine must have exactly 39 ramps. A mismatch
    // ends the test before the arrays are indexed.
    ASSERT_EQ((int) std::size(expectedRamps), (int) ramp::count);
    for (const auto& want : expectedRamps)
    {
        SCOPED_TRACE("ramp " + std::to_string(want.index));
        const auto index = (size_t) want.index;
        // The gate follows no parameter, so it must have a null ID and row -1. Code that walks the
        // ramps has to test for this before it looks up a row.
        if (want.id == nullptr)
        {
            EXPECT_EQ(ramp::rampParameterIds[index], nullptr);
            EXPECT_EQ(ramp::rampRows[index], -1);
        }
        else
        {
            EXPECT_STREQ(ramp::rampParameterIds[index], want.id);
            EXPECT_EQ(ramp::rampRows[index], parameterRow(want.id));
            // The ramp time is held both in the table row and in the engine's own answer below.
            // Both are checked, so that they can't drift apart.
            EXPECT_EQ(tableRow(want.id).rampTime, want.longRamp ? longRamp : shortRamp);
        }
        EXPECT_EQ(ramp::usesLongRamp(want.index), want.longRamp);
        // Side ramps fall back to the stored side value instead.
        if (want.index < ramp::firstLeftSide)
        {
            // The gate is included here too: its fallback is 1, although it has no parameter to
            // read.
            EXPECT_FLOAT_EQ(ramp::parameterFallbacks[index], want.fallback);
        }
    }

    // The loop above goes from ramps to rows and would miss a row that asks for a ramp nobody
    // runs. Counting from the table's side closes that gap: 39 ramps less the gate leaves 38 rows.
    int rampedRows = 0;
    for (const auto& row : parameterTable)
        rampedRows += row.rampTime != noRamp ? 1 : 0;
    EXPECT_EQ(rampedRows, 38) << "a row has a ramp the engine does not run";
}

//==============================================================================
// Motion: the 72 host parameters a lane can move; the ID mapping keeps its own
// order (the state stores targets by it), so the two are checked against each other.

std::set<std::string> expectedMotionIds()
{
    // Twenty-six single controls, then 6 * 6 for the LFOs and 5 * 2 for the sides, which makes the
    // 72 checked by the test.
    std::set<std::string> ids { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass",
                                "inputFilter", "input", "inputHighpass", "outputGain",
                                "morphX", "morphY", "morphDepth", "morphPerlinRate", "morphPerlinDepth", "morphPerlinRoughness",
                                "envAmount", "envAmount2", "envAmount3", "envAmount4",
                                "envThreshold", "envAttack", "envHold", "envRelease" };
    // Six of the eleven LFO columns. Page, Dest, Trig, Wave and Mult are left out and so must not
    // be recordable.
    for (int lfo = 1; lfo <= 6; ++lfo)
        for (const char* column : { "Speed", "Interlace", "Offset", "Slew", "Depth", "Phase" })
            ids.insert("lfo" + std::to_string(lfo) + column);
    // The fifth pair is laneLeft and laneRight, the side values that belong to width, so the name
    // here is "lane" and not "width".
    for (const char* control : { "delay", "depth", "speed", "feedback", "lane" })
        for (const char* side : { "Left", "Right" })
            ids.insert(std::string(control) + side);
    return ids;
}

TEST(ParameterTable, MotionRecordableRowsAreTheMotionTargets)
{
    const auto expected = expectedMotionIds();
    // A set swallows duplicates, so an ID listed twice by mistake would show up here as a size
    // below 72.
    ASSERT_EQ(expected.size(), 72u);
    for (const auto& row : parameterTable)
    {
        SCOPED_TRACE(row.id);
        // Works in both directions: a listed row must be recordable, and a row that is not listed
        // must not be.
        EXPECT_EQ(row.motionRecordable, expected.count(row.id) == 1);
        EXPECT_EQ(isMotionTargetSupported(row.id), row.motionRecordable);
        if (row.motionRecordable)
        {
            // A round trip from ID to target and back. It is made only for supported rows, and it
            // would catch two IDs that share one target, since at least one of them would come
            // back as the other.
            EXPECT_STREQ(motionTargetParameterId(motionTargetForParameterId(row.id)), row.id);
        }
    }
}

//==============================================================================
// Morph capture slots: the core controls 0..11, the filter mode and four
// switches 12..16, eleven slots per LFO from 17 (Page, Dest, Trig, Wave, Mult,
// Speed, Interlace, Offset, Slew, Depth, Phase).

std::map<std::string, int> expectedMorphSlots()
{
    // Built by counting up, so a slot number follows from the place in the lists below. Inserting
    // a name in the middle would shift all the slots after it.
    std::map<std::string, int> slots;
    int slot = 0;
    for (const char* id : { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass", "inputFilter", "input",
                            "inputHighpass", "outputGain", "inputFilterMode", "twelveTap", "crossFeedback", "drift",
                            "gainCompensation" })
        slots[id] = slot++;
    // Continues at 17, after the seventeen single controls. The slot is 17 + 11 * (lfo - 1) +
    // column: lfo3Speed is 17 + 22 + 5 = 44, and the last one, lfo6Phase, is 82.
    for (int lfo = 1; lfo <= 6; ++lfo)
        for (const char* column : { "Page", "Dest", "Trig", "Wave", "Mult", "Speed", "Interlace", "Offset", "Slew", "Depth", "Phase" })
            slots["lfo" + std::to_string(lfo) + column] = slot++;
    return slots;
}

TEST(ParameterTable, MorphSlotsFollowTheCaptureLayout)
{
    const auto expected = expectedMorphSlots();
    ASSERT_EQ(expected.size(), 83u);
    for (const auto& row : parameterTable)
    {
        const auto found = expected.find(row.id);
        // Rows outside the capture must say so with noMorphSlot. Slot 0 is a real slot, the delay,
        // so it can't stand for "none".
        EXPECT_EQ(row.morphSlot, found != expected.end() ? found->second : noMorphSlot) << row.id;
    }
}

// A capture of a patch whose captured parameters all read non-finite holds
// each parameter's default.
TEST(ParameterTable, MorphCaptureOfUnreadableValuesHoldsTheDefaults)
{
    JorvQNTAudioProcessor processor;
    auto& state = processor.getValueTreeState();
    // Writes straight into the stored value. Going through the parameter would pass the number
    // through its range first, and the capture should meet a real NaN.
    for (const auto& [id, slot] : expectedMorphSlots())
        state.getRawParameterValue(id)->store(std::numeric_limits<float>::quiet_NaN());

    const auto capture = processor.getMorphCorners().makeCurrentMorphCapture();
    // In slot order, so the final 1 is the gain compensation, the one switch in this group that is
    // on by default.
    const std::array<float, 17> coreAndUtility { 54, 42, 38, 100, 22, 88, 112, 0, 127, 85, 0, 85, 0, 0, 0, 0, 1 };
    for (size_t slot = 0; slot < coreAndUtility.size(); ++slot)
        EXPECT_FLOAT_EQ(capture[slot], coreAndUtility[slot]) << "slot " << slot;

    // The LFOs differ from each other only in their default speed, so this column has its own list
    // and the other ten share one row.
    const std::array<float, 6> lfoSpeeds { 16, 32, 64, 8, 24, 48 };
    const std::array<float, 11> lfoColumnsBeforeSpeed { 0, 0, 0, 0, 4, -1, 0, 0, 0, 0, 0 }; // Mult 1x; -1: the speed
    for (size_t lfo = 0; lfo < 6; ++lfo)
        for (size_t column = 0; column < 11; ++column)
        {
            // Column 5 is the speed. The -1 in the shared row only holds its place and is replaced
            // here before the comparison.
            const float want = column == 5 ? lfoSpeeds[lfo] : lfoColumnsBeforeSpeed[column];
            // For LFO 3 this is capture[17 + 22 + 5], slot 44, which must hold 64.
            EXPECT_FLOAT_EQ(capture[17 + 11 * lfo + column], want) << "LFO " << lfo + 1 << " column " << column;
        }
}

//==============================================================================
// Random locks: 0..11 the core controls (0, 1, 2 and 4 also the side values
// and enable switches of delay, depth, speed and feedback), 12 the LFOs, 13 the
// envelope follower, 21 the XY morph, 22 the utility switches and grit.

std::map<std::string, int> expectedRandomLocks()
{
    // Several parameters may share one lock, unlike the morph slots, where each has its own
    // number. IDs that are not entered here are expected to have no lock.
    std::map<std::string, int> locks;
    int core = 0;
    for (const char* id : { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass", "inputFilter", "input",
                            "inputHighpass", "outputGain" })
        locks[id] = core++;
    // Each side value takes the lock of its core control, so locking one control also holds its
    // two sides. Feedback is 4 and not 3 because mix comes before it in the core order.
    const std::pair<const char*, int> sideControls[] { { "delay", 0 }, { "depth", 1 }, { "speed", 2 }, { "feedback", 4 } };
    for (const auto& [control, lock] : sideControls)
        for (const char* suffix : { "Left", "Right", "LeftEnabled", "RightEnabled" })
            locks[std::string(control) + suffix] = lock;
    // All eleven columns of all six LFOs share one lock, so they are held or randomised together.
    // The Sync and PlayReset switches are not entered and must have no lock.
    for (int lfo = 1; lfo <= 6; ++lfo)
        for (const char* column : { "Page", "Dest", "Trig", "Wave", "Mult", "Speed", "Interlace", "Offset", "Slew", "Depth", "Phase" })
            locks["lfo" + std::to_string(lfo) + column] = 12;
    // The sensitivity is not in this group, although the engine reads it together with the other
    // envelope settings.
    for (const char* id : { "envSource", "envDest", "envDest2", "envDest3", "envDest4", "envAmount", "envAmount2", "envAmount3",
                            "envAmount4", "envAttack", "envRelease", "envThreshold", "envTrigger", "envHold", "envTriggerLfo1",
                            "envTriggerLfo2", "envTriggerLfo3", "envTriggerLfo4", "envTriggerLfo5", "envTriggerLfo6" })
        locks[id] = 13;
    for (const char* id : { "morphX", "morphY", "morphDepth", "morphPerlinRate", "morphPerlinDepth", "morphPerlinRoughness", "morphActive" })
        locks[id] = 21;
    // Of the two tame switches only feedbackSuperTame is in the group. feedbackTame is not
    // entered, so its row must have no lock.
    for (const char* id : { "syncMode", "twelveTap", "crossFeedback", "crossFeedbackWild", "drift", "driftWild", "gainCompensation",
                            "feedbackSuperTame", "outputGrit" })
        locks[id] = 22;
    return locks;
}

TEST(ParameterTable, RandomLocksGuardTheirGroups)
{
    const auto expected = expectedRandomLocks();
    for (const auto& row : parameterTable)
    {
        const auto found = expected.find(row.id);
        // The lock is compared as a number, and -1 stands for no lock, since 0 is the lock of the
        // delay.
        EXPECT_EQ((int) row.randomLock, found != expected.end() ? found->second : -1) << row.id;
    }

    // The randomiser's group locks are the table's.
    EXPECT_EQ((int) lockLfos, 12);
    EXPECT_EQ((int) lockEnvelope, 13);
    EXPECT_EQ((int) lockXyMorph, 21);
    EXPECT_EQ((int) lockSwitches, 22);
}

//==============================================================================
// Readers that find a parameter non-finite read its default.

class UnreadableParameters : public ::testing::Test
{
protected:
    JorvQNTAudioProcessor processor;

    // Stores a NaN in place of the value, past the parameter's own range handling. It stays until
    // the next write, so the reader called afterwards is sure to meet it.
    void makeUnreadable(const char* id)
    {
        processor.getValueTreeState().getRawParameterValue(id)->store(std::numeric_limits<float>::quiet_NaN());
    }
};

TEST_F(UnreadableParameters, KeyTrackLanesReadTheirDefaults)
{
    struct Case
    {
        const char* column;
        float want;
        // A pointer to a member lets one loop check all ten fields: the case names both the
        // parameter and the field it must end up in. A reader that mixed up two columns would
        // fail.
        float KeyTrackRuntimeValues::*field;
    };
    using V = KeyTrackRuntimeValues;
    // Low 36, High 84 and Max 127 are the only defaults that are not 0. For these columns a reader
    // that simply turned NaN into 0 would fail.
    const Case cases[] { { "Page", 0.0f, &V::page },  { "Dest", 0.0f, &V::dest },   { "Low", 36.0f, &V::low },
                         { "High", 84.0f, &V::high }, { "Min", 0.0f, &V::min },     { "Max", 127.0f, &V::max },
                         { "Glide", 0.0f, &V::glide }, { "Mode", 0.0f, &V::mode }, { "Channel", 0.0f, &V::channel },
                         { "Transpose", 0.0f, &V::transpose } };

    for (int lane = 1; lane <= 4; ++lane)
        for (const auto& c : cases)
        {
            // Lanes count from 1 in the IDs and from 0 in the reader, hence the lane - 1 below.
            const auto id = "keyTrack" + std::to_string(lane) + c.column;
            SCOPED_TRACE(id);
            // A value away from the default first, so the fallback is what moves it back.
            processor.getValueTreeState().getRawParameterValue(id)->store(c.want == 0.0f ? 1.0f : c.want - 1.0f);
            // Shows that the reader really follows this parameter. Low, for example, goes from 36
            // to 35 first. Without this check, a reader that returned a constant 36 would pass.
            EXPECT_NE(processor.getAudioEngine().readKeyTrackRuntimeValues(lane - 1).*c.field, c.want);
            makeUnreadable(id.c_str());
            EXPECT_FLOAT_EQ(processor.getAudioEngine().readKeyTrackRuntimeValues(lane - 1).*c.field, c.want);
        }
}

TEST_F(UnreadableParameters, EnvelopeSettingsReadTheirDefaults)
{
    using V = EnvRuntimeValues;
    // Each case holds the ID, the default and the field. Threshold, sensitivity, attack and
    // release have defaults other than 0, so falling back to zero would be noticed.
    const std::tuple<const char*, float, float V::*> cases[] {
        { "envSource", 0.0f, &V::source },     { "envThreshold", 20.0f, &V::threshold }, { "envSensitivity", 63.5f, &V::sensitivity },
        { "envAttack", 18.0f, &V::attack },    { "envHold", 0.0f, &V::hold },             { "envRelease", 54.0f, &V::release },
    };
    for (const auto& [id, want, field] : cases)
    {
        SCOPED_TRACE(id);
        // Moves one unit away from the default, upwards when the default is 0 so as to stay inside
        // the range: 63.5 becomes 62.5 and 0 becomes 1.
        processor.getValueTreeState().getRawParameterValue(id)->store(want == 0.0f ? 1.0f : want - 1.0f);
        EXPECT_NE(processor.getAudioEngine().readEnvRuntimeValues().*field, want);
        makeUnreadable(id);
        EXPECT_FLOAT_EQ(processor.getAudioEngine().readEnvRuntimeValues().*field, want);
    }

    for (size_t slot = 0; slot < 4; ++slot)
    {
        // The first slot's IDs have no number, so slot 0 gives envDest and slot 1 gives envDest2.
        const auto suffix = slot == 0 ? std::string() : std::to_string(slot + 1);
        // Puts values other than 0 in place first. The default of both is 0, so a value kept from
        // before would differ from the expected fallback.
        processor.getValueTreeState().getRawParameterValue("envDest" + suffix)->store(3.0f);
        processor.getValueTreeState().getRawParameterValue("envAmount" + suffix)->store(50.0f);
        makeUnreadable(("envDest" + suffix).c_str());
        makeUnreadable(("envAmount" + suffix).c_str());
        // Destination 0 is "Off" in the destination list, so a slot that can't be read moves
        // nothing.
        EXPECT_FLOAT_EQ(processor.getAudioEngine().readEnvRuntimeValues().destinations[slot], 0.0f) << slot;
        EXPECT_FLOAT_EQ(processor.getAudioEngine().readEnvRuntimeValues().amounts[slot], 0.0f) << slot;
    }
}

// Settings made before any parameter is read hold the randomiser's defaults
// (reading them is tested with the randomiser).
TEST(ParameterTable, FreshRandomiserSettingsHoldTheDefaults)
{
    // No processor is involved, so these are the struct's own initial values. They have to match
    // the parameter defaults, or code using fresh settings would behave differently from code that
    // has read them.
    const RandomiserSettings fresh;
    EXPECT_EQ(fresh.profile, 1);
    EXPECT_FLOAT_EQ(fresh.amount, 0.74f);
    // The seed is a whole number here, while the parameter holds it as a float snapped to whole
    // steps in 1..9999.
    EXPECT_EQ(fresh.seed, 271);
    // Order and chaos match the constants defaultRndOrder and defaultRndChaos, which the ID table
    // test fixes at 0.
    EXPECT_FLOAT_EQ(fresh.order, 0.0f);
    EXPECT_FLOAT_EQ(fresh.chaos, 0.0f);
}
} // namespace
