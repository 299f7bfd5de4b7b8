/*
 * Builds TapDisplayInputs by hand, passes them to buildTapDisplaySnapshot and checks the delays,
 * rates and per-slot rows that come back. Most tests start from restingInputs, change a few fields
 * and compare with a worked number or with the independent reference in TapDisplayReference.h. The
 * twelve slots are two runs of six, left then right, so t % 6 is the place within a side and t / 6
 * is the side. The last two tests drive a real processor instead, so that parameters, tap map and
 * side store are read through its own accessors.
 */
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/engine/TapTables.h"
#include "plugin/taps/CustomTapRules.h"
#include "plugin/taps/TapDisplaySnapshot.h"
#include "support/EngineTestSupport.h"
#include "support/TapDisplayReference.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace
{
using namespace jorv::qnt;
using namespace jorv::qnt::test;


// The default patch with no side overrides and no valid display block.
TapDisplayInputs restingInputs()
{
    // Tests copy this and change fields, so a value altered here moves the expected numbers in
    // several of them, such as 8.9495 ms and the 54 seen on an unchanged side.
    TapDisplayInputs in;
    in.map = defaultCustomTapMap();
    in.delay = 54.0f;
    in.depth = 42.0f;
    in.speed = 38.0f;
    in.syncMode = 0.0f;
    in.twelveTap = 0.0f;
    in.crossFeedback = 0.0f;
    in.drift = 0.0f;
    in.driftWild = 0.0f;
    in.gainCompensation = 1.0f;
    in.tempoBpm = 120.0;
    // Entries 0 to 2 repeat delay, depth and speed from above, and entry 4 is the width. The
    // movement and sweep tests, which need the sides to follow a new setting, write both the plain
    // field and its entry here.
    for (std::size_t c = 0; c < 5; ++c)
        in.mainSide.sharedValues[c] = std::array<float, 5> { 54.0f, 42.0f, 38.0f, 22.0f, 88.0f }[c];
    return in;
}

void expectRowsInRange(const TapDisplaySnapshot& s)
{
    // A comparison with NaN is false, so this test rejects NaN as well as values outside 0.22 to
    // 78 ms.
    auto inDelayRange = [](float ms) { return ms >= 0.22f && ms <= 78.0f; };
    for (const auto& row : s.taps)
    {
        EXPECT_TRUE(inDelayRange(row.delayMs)) << row.delayMs;
        EXPECT_TRUE(inDelayRange(row.minDelayMs)) << row.minDelayMs;
        EXPECT_TRUE(inDelayRange(row.maxDelayMs)) << row.maxDelayMs;
        EXPECT_TRUE(inDelayRange(row.baseDelayMs)) << row.baseDelayMs;
        EXPECT_TRUE(inDelayRange(row.builtInDelayMs) && inDelayRange(row.customDelayMs));
        for (float trail : row.trailDelayMs)
            EXPECT_TRUE(inDelayRange(trail)) << trail;
        EXPECT_TRUE(row.modulation >= -2.65f && row.modulation <= 2.65f) << row.modulation;
        // Checked apart from the limits, since two values can both be in range and still be
        // swapped.
        EXPECT_LE(row.minDelayMs, row.maxDelayMs);
    }
}

//==============================================================================
TEST(TapDisplay, RestingDefaultPatchWithoutAValidBlock)
{
    const auto s = buildTapDisplaySnapshot(restingInputs());

    // 54 / 127 is 0.4252, which raised to 1.72 is about 0.2297; times 36 plus 0.68 gives about
    // 8.95 ms. The line below pins the same result as a plain number, without repeating the
    // formula.
    EXPECT_NEAR(s.delayMs, 0.68f + 36.0f * std::pow(54.0f / 127.0f, 1.72f), 1.0e-5f);
    EXPECT_NEAR(s.delayMs, 8.9495f, 1.0e-4f);
    EXPECT_NEAR(s.depthMs, 1.4142f, 1.0e-4f);
    EXPECT_NEAR(s.speedHz, 0.19663f, 1.0e-5f);
    // Exact equality holds because no side override is set: both sides must come out of the same
    // conversion as the shared value.
    EXPECT_EQ(s.delayMsLeft, s.delayMs);
    EXPECT_EQ(s.depthMsRight, s.depthMs);
    EXPECT_EQ(s.speedHzRight, s.speedHz);
    EXPECT_FALSE(s.active);
    EXPECT_EQ(s.gainCompensation, 1.0f);

    // Both sides use the same six ratios but separate polarity tables. Slot 8, for example, takes
    // tapRatios[2] and rightTapPolarity[2].
    for (int t = 0; t < 12; ++t)
    {
        SCOPED_TRACE(t);
        const auto j = (size_t) (t % 6);
        const auto& row = s.taps[(size_t) t];
        EXPECT_EQ(row.positionRatio, tapRatios[j]);
        EXPECT_EQ(row.polarity, t < 6 ? leftTapPolarity[j] : rightTapPolarity[j]);
        // With the twelve-tap switch at 0 the last three slots of each side are extra taps with no
        // weight. They still get a position and a delay, so the rows are checked in full.
        EXPECT_EQ(row.builtInWeight, j < 3 ? 1.0f : 0.0f);
        EXPECT_EQ(row.extraTap, j >= 3);
        EXPECT_EQ(row.builtInTap.position, tapRatios[j]);
        EXPECT_NEAR(row.builtInDelayMs, tapRatios[j] * s.delayMs, 1.0e-5f);
    }
    expectRowsInRange(s);
}

TEST(TapDisplay, SyncedDelayAndSpeedFollowTheTempoGrids)
{
    struct Case
    {
        float delay, speed;
        double tempo;
        // Expected results after limiting, so they can differ from the length of the chosen note.
        float delayMs, speedHz;
    };
    // At 120 BPM a whole note lasts 2000 ms. A dotted 1/256 is 2000 / 256 * 1.5 = 11.71875 ms,
    // which fits the range and is kept, while 62.5 ms is held at 36.68. For speed, 1/2T lasts
    // 666.7 ms, giving 1.5 Hz, and 2/1 lasts 4000 ms, giving 0.25 Hz; 96 Hz is held at 80.
    const Case cases[] {
        { 127.0f, 127.0f, 120.0, 36.68f, 80.0f },       // 1/32 is 62.5 ms; 1/128T is 96 Hz
        { 127.0f, 0.0f, 120.0, 36.68f, 0.0f },          // speed 0 stops the motion
        { 0.0f, 64.0f, 120.0, 0.68f, 1.5f },           // 1/4096 is below the range; row 16 is 1/2T
        { 80.0f, 32.0f, notANumber, 11.71875f, 0.25f },        // 1/256D and 2/1; a tempo not finite counts as 120
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.delay);
        auto in = restingInputs();
        in.syncMode = 1.0f;
        in.delay = c.delay;
        in.speed = c.speed;
        in.tempoBpm = c.tempo;
        const auto s = buildTapDisplaySnapshot(in);
        EXPECT_NEAR(s.delayMs, c.delayMs, 1.0e-4f);
        EXPECT_NEAR(s.speedHz, c.speedHz, 1.0e-3f);
    }
}

TEST(TapDisplay, AlternatePolarityPushesSlotsToAlternatingSigns)
{
    auto in = restingInputs();
    in.map.active = true;
    in.map.alternatePolarity = 1.0f;
    // The taps share one positive polarity, so a negative sign in the result can come from the
    // alternation alone.
    for (auto& tap : in.map.taps)
        tap.polarity = 0.5f;
    const auto s = buildTapDisplaySnapshot(in);
    for (std::size_t t = 0; t < 12; ++t)
        EXPECT_FLOAT_EQ(s.taps[t].polarity, (t % 6) % 2 == 0 ? 0.5f : -0.5f) << t;

    // With the amount at 0 the tap's own sign must survive. Slot 1 is used because it is one of
    // the slots that the full amount turned negative above.
    in.map.alternatePolarity = 0.0f;
    in.map.taps[1].polarity = -0.3f;
    EXPECT_FLOAT_EQ(buildTapDisplaySnapshot(in).taps[1].polarity, -0.3f);
}

// With no speed wobble and no drift the modulation is the shape's wave alone.
TEST(TapDisplay, MovementShapesAgreeAtTheQuarterPoints)
{
    struct Case
    {
        float phase, wave;
    };
    // The three shapes differ between these points but must meet at 0, 1 and -1, so one table of
    // cases serves them all.
    for (int shape = 0; shape < 3; ++shape)
        for (const auto& c : { Case { 0.0f, 0.0f }, Case { 0.25f, 1.0f }, Case { 0.75f, -1.0f } })
        {
            SCOPED_TRACE("shape " + std::to_string(shape) + " phase " + std::to_string(c.phase));
            auto in = restingInputs();
            // Speed is zeroed here and in the side store, since slot 0 belongs to the left side.
            // The tap's own phase is also 0, which leaves chorusLeft as the phase of the wave.
            in.speed = 0.0f;
            in.mainSide.sharedValues[2] = 0.0f;
            in.map.active = true;
            in.map.taps[0].phase = 0.0f;
            in.map.taps[0].movementShape = shape;
            in.phases.chorusLeft = c.phase;
            EXPECT_NEAR(buildTapDisplaySnapshot(in).taps[0].modulation, c.wave, 1.0e-5f);
        }
}

TEST(TapDisplay, ActiveMapRowsFollowTheCustomTaps)
{
    auto in = restingInputs();
    in.map.active = true;
    in.map.spread = 0.5f;
    in.map.taps[2].position = 1.5f;
    in.map.taps[2].muted = true;
    // Run after the edits to spread and position, so that the values derived from them match the
    // map when the snapshot is built.
    updateCustomTapEffectiveValues(in.map);
    const auto s = buildTapDisplaySnapshot(in);

    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.effectiveSpreadLeft, 0.5f);
    // Jitter is 0: ratio = 1 + (p - 1)(1 + 0.72 spread).
    EXPECT_NEAR(s.taps[2].positionRatio, 1.0f + 0.5f * 1.36f, 1.0e-5f);
    // The custom delay uses the position as set, 1.5, giving about 13.42 ms. Spread shows up in
    // positionRatio, which is 1.68 for the same tap.
    EXPECT_NEAR(s.taps[2].customDelayMs, 1.5f * s.delayMs, 1.0e-4f);
    EXPECT_TRUE(s.taps[2].muted);
    EXPECT_FALSE(s.taps[3].muted);
}

TEST(TapDisplay, SideOverridesAndTheTwelveTapSwitch)
{
    auto in = restingInputs();
    // Index 0 is delay and index 4 is width. Each override is given to one side, so the other side
    // shows whether the shared value still gets through.
    in.mainSide.leftActive[0] = true;
    in.mainSide.leftValues[0] = 100.0f;
    in.mainSide.rightActive[4] = true;
    in.mainSide.rightValues[4] = 30.0f;
    in.twelveTap = 1.0f;
    in.drift = 0.2f;
    in.driftWild = 0.7f;
    const auto s = buildTapDisplaySnapshot(in);

    EXPECT_EQ(s.delayLeft, 100.0f);
    EXPECT_EQ(s.delayRight, 54.0f);
    // (100 / 127) to the power 1.72 is about 0.663, so the left delay is about 24.54 ms against
    // the 8.95 ms of the shared setting.
    EXPECT_NEAR(s.delayMsLeft, 0.68f + 36.0f * std::pow(100.0f / 127.0f, 1.72f), 1.0e-4f);
    EXPECT_EQ(s.widthLeft, 88.0f);
    EXPECT_EQ(s.widthRight, 30.0f);
    EXPECT_EQ(s.liveWidthRight, 30.0f);
    // The display's drift is the 0.7 of driftWild here, not the smaller 0.2 set as drift.
    EXPECT_EQ(s.drift, 0.7f);
    // Turning the twelve taps on gives the extra slot 4 full weight and brings slot 0 down from 1
    // to 0.92.
    EXPECT_NEAR(s.taps[0].builtInWeight, 0.92f, 1.0e-6f);
    EXPECT_EQ(s.taps[4].builtInWeight, 1.0f);
}

// The published block wins while valid; a side the user has just changed
// (its base differs from the block's) shows the set value plus the modulation.
TEST(TapDisplay, AValidBlockGivesTheValuesAsHeard)
{
    auto in = restingInputs();
    auto& b = in.block;
    b.valid = true;
    // Modulated minus base is the modulation of a control: +10 for delay, and 0 for depth and
    // speed.
    b.coreBase[0] = 54.0f;
    b.coreModulated[0] = 64.0f;
    b.coreBase[1] = 42.0f;
    b.coreModulated[1] = 42.0f;
    b.coreBase[2] = 38.0f;
    b.coreModulated[2] = 38.0f;
    // This base equals the five shared values of restingInputs, so the left side counts as
    // unchanged and its modulated values are shown as they are.
    b.sideBase[0] = { 54.0f, 42.0f, 38.0f, 22.0f, 88.0f };
    b.sideModulated[0] = { 70.0f, 42.0f, 38.0f, 22.0f, 90.0f };
    b.sideBase[1] = { 20.0f, 42.0f, 38.0f, 22.0f, 0.0f };
    b.sideModulated[1] = { 21.0f, 42.0f, 38.0f, 22.0f, 0.0f };
    b.tapMapActive = true;
    // The first two entries are the common spread and skew, and the later ones are per-side
    // totals. An offset is a total minus the common value: 0.5 - 0.2 = 0.3 for left spread and
    // -0.4 - (-0.1) = -0.3 for right skew.
    b.tapGlobalsEffective = { 0.2f, -0.1f, 0.5f, 0.2f, -0.1f, -0.4f };
    // The three switches checked below come out opposite to their resting inputs, so a snapshot
    // that ignored the block would fail.
    b.utilityModulated = { 0.0f, 1.0f, 1.0f, 0.0f, 0.0f };
    b.chorusPhaseLeft = 0.4f;
    b.chorusPhaseRight = 0.9f;
    b.driftPhase = 0.3f;
    const auto s = buildTapDisplaySnapshot(in);

    EXPECT_EQ(s.delay, 64.0f);
    EXPECT_EQ(s.delayLeft, 70.0f);           // the block's own side value
    EXPECT_EQ(s.delayRight, 64.0f);          // set 54 + modulation 10; the block's base (20) is stale
    EXPECT_EQ(s.liveWidthLeft, 90.0f);
    EXPECT_TRUE(s.active);
    EXPECT_NEAR(s.spreadLeftOffset, 0.3f, 1.0e-6f);
    EXPECT_NEAR(s.skewRightOffset, -0.3f, 1.0e-6f);
    EXPECT_NEAR(s.effectiveSpreadLeft, 0.5f, 1.0e-6f);
    EXPECT_EQ(s.twelveTap, 1.0f);
    EXPECT_EQ(s.crossFeedback, 1.0f);
    EXPECT_EQ(s.gainCompensation, 0.0f);
    EXPECT_EQ(s.modulationPhase, 0.4f);
    EXPECT_EQ(s.modulationPhaseRight, 0.9f);
    EXPECT_EQ(s.driftPhase, 0.3f);
    expectRowsInRange(s);
}

// Every slot's delay now, its sweep over one cycle and its 180 ms trail, against
// the motion worked out again from its rules: the map on with spread, skew and
// jitter, the sides apart (left delay overridden), drift and drift-wild on, the
// three shapes, and phases that make the trail wrap.
TEST(TapDisplay, DelaySweepAndTrailOfEverySlot)
{
    namespace ref = jorv::qnt::test::tap_display_reference;

    auto in = restingInputs();
    in.delay = 64.0f;
    in.depth = 80.0f;
    in.speed = 70.0f;
    in.drift = 0.3f;
    in.driftWild = 0.25f;
    // The shared values must repeat the new delay, depth and speed, because the right side has no
    // override and is expected to run at 64.
    in.mainSide.sharedValues = { 64.0f, 80.0f, 70.0f, 22.0f, 88.0f };
    in.mainSide.leftActive[0] = true;
    // The effective value is filled in together with the override, since this store is written by
    // hand and nothing here derives it.
    in.mainSide.leftValues[0] = in.mainSide.leftEffectiveValues[0] = 40.0f;
    in.phases = { 0.05f, 0.81f, 0.6f };

    auto& map = in.map;
    map.active = true;
    map.spread = 0.2f;
    map.skew = -0.1f;
    map.spreadLeftOffset = 0.1f;
    map.skewRightOffset = 0.05f;
    map.jitter = 0.7f;
    std::array<ref::Tap, 12> taps {};
    for (int t = 0; t < 12; ++t)
    {
        // Position, phase and shape, in that order. Slot 11 gets position 2.05, phase 0.99 and
        // shape 2, so the slots cover short and long delays and nearly the whole cycle.
        taps[(size_t) t] = { 0.4f + 0.15f * (float) t, 0.09f * (float) t, t % 3 };
        map.taps[(size_t) t].position = taps[(size_t) t].position;
        map.taps[(size_t) t].phase = taps[(size_t) t].phase;
        map.taps[(size_t) t].movementShape = taps[(size_t) t].shape;
    }
    updateCustomTapEffectiveValues(map);

    const ref::Patch patch { 0.7f, 0.3f, 0.25f, 0.6f };
    // The reference takes finished per-side sums. Left spread is 0.2 + 0.1 = 0.3 with skew -0.1;
    // right spread stays 0.2 with skew -0.1 + 0.05 = -0.05. The last number of each side is its
    // chorus phase, as in in.phases.
    const ref::Side sides[2] { { 40.0f, 80.0f, 70.0f, 0.3f, -0.1f, 0.05f }, { 64.0f, 80.0f, 70.0f, 0.2f, -0.05f, 0.81f } };

    const auto s = buildTapDisplaySnapshot(in);
    for (int t = 0; t < 12; ++t)
    {
        SCOPED_TRACE("slot " + std::to_string(t));
        // Slot 8 asks for place 2 on side 1, but with its own tap settings taps[8], because custom
        // taps are stored for all twelve slots.
        const auto want = ref::row(t % 6, t / 6, taps[(size_t) t], sides[t / 6], patch);
        const auto& got = s.taps[(size_t) t];
        EXPECT_NEAR(got.delayMs, want.delayMs, 2.0e-4f);
        EXPECT_NEAR(got.minDelayMs, want.minDelayMs, 2.0e-4f);
        EXPECT_NEAR(got.maxDelayMs, want.maxDelayMs, 2.0e-4f);
        for (size_t k = 0; k < 7; ++k)
            EXPECT_NEAR(got.trailDelayMs[k], want.trail[k], 2.0e-4f) << "trail " << k;
    }
}

// Extreme and non-finite inputs: every row stays inside the display's ranges.
TEST(TapDisplay, ExtremeInputsStayInRange)
{
    const float values[] { notANumber, infinity, -infinity, -1000.0f, 0.0f, 127.0f, 1.0e9f };
    int row = 0;
    for (float x : values)
        for (bool valid : { false, true })
            for (bool active : { false, true })
            {
                // The counter goes up inside the trace, so the first combination is labelled 0
                // while row is already 1 in the lines below. There are 28 combinations.
                SCOPED_TRACE(std::to_string(row++));
                auto in = restingInputs();
                in.delay = in.depth = in.speed = x;
                // Sync is forced on in every third combination, so that odd delays and tempos also
                // go through the note grid when x itself would not select it.
                in.syncMode = (row % 3 == 0) ? 1.0f : x;
                in.twelveTap = in.drift = in.driftWild = in.crossFeedback = in.gainCompensation = x;
                in.tempoBpm = x;
                in.phases = { x, x, x };
                in.map.active = active;
                in.map.jitter = 1.0f;
                in.map.spread = in.map.skew = 1.0f;
                for (auto& tap : in.map.taps)
                {
                    // At the longest delay, 36.68 ms, this position alone would give 2.35 * 36.68
                    // = 86.2 ms, so the 78 ms limit has to act.
                    tap.position = 2.35f;
                    tap.movementShape = row % 3;
                }
                updateCustomTapEffectiveValues(in.map);
                in.mainSide.leftActive.fill(true);
                in.mainSide.leftValues.fill(x);
                in.block.valid = valid;
                in.block.coreModulated.fill(x);
                // With base -x and modulated x the modulation is 2x, which is infinite for
                // infinite x and far beyond the 0 to 127 scale for 1.0e9.
                in.block.coreBase.fill(-x);
                in.block.sideModulated[0].fill(x);
                in.block.tapGlobalsEffective.fill(x);
                in.block.utilityModulated.fill(x);
                in.block.driftWildAmount = x;
                in.block.chorusPhaseLeft = in.block.chorusPhaseRight = in.block.driftPhase = x;
                const auto s = buildTapDisplaySnapshot(in);
                expectRowsInRange(s);
                for (float v : { s.delay, s.depth, s.speed, s.delayLeft, s.delayRight, s.depthLeft, s.speedRight })
                    EXPECT_TRUE(v >= 0.0f && v <= 127.0f) << v;
                EXPECT_TRUE(s.delayMs >= 0.68f && s.delayMs <= 36.68f);
                // A stopped motion is exactly 0; a moving one may not fall below 0.0005 Hz, so
                // values in between count as failures.
                EXPECT_TRUE(s.speedHz == 0.0f || (s.speedHz >= 0.0005f && s.speedHz <= 80.0f)) << s.speedHz;
                for (float v : { s.twelveTap, s.drift, s.driftWild, s.gainCompensation, s.modulationPhase, s.driftPhase })
                    EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
            }
}

TEST(TapDisplay, DefaultConstructedSnapshotIsNeutral)
{
    // The delays are 0 here, below the 0.22 ms that expectRowsInRange asks for, so that helper
    // does not apply to an unfilled snapshot. Ratios and polarities start at 1.
    const TapDisplaySnapshot s;
    EXPECT_FALSE(s.active);
    EXPECT_EQ(s.delayMs, 0.0f);
    for (const auto& row : s.taps)
    {
        EXPECT_EQ(row.positionRatio, 1.0f);
        EXPECT_EQ(row.polarity, 1.0f);
        EXPECT_EQ(row.builtInTap.position, 1.0f);
        EXPECT_EQ(row.customTap.polarity, 1.0f);
        EXPECT_EQ(row.delayMs, 0.0f);
        EXPECT_FALSE(row.muted);
    }
}

//==============================================================================
// Through the processor: its parameters, map and side store feed the snapshot,
// and the block stays invalid until the modulation engine publishes one.
TEST(TapDisplayProcessor, ReadsTheProcessorsCurrentState)
{
    JorvQNTAudioProcessor processor;
    // Read before prepareToPlay, so the snapshot must work from the parameter defaults alone. The
    // two numbers are those of the resting patch above.
    auto s = processor.getEditorConnection().getTapDisplaySnapshot();
    EXPECT_NEAR(s.delayMs, 8.9495f, 1.0e-4f);
    EXPECT_NEAR(s.speedHz, 0.19663f, 1.0e-5f);
    EXPECT_FALSE(processor.getAudioEngine().readModulationDisplayBlock().valid);

    processor.setParameterPlainValue("delay", 100.0f, false);
    processor.setParameterPlainValue("delayRight", 20.0f, false);
    processor.setParameterPlainValue("delayRightEnabled", 1.0f, false);
    juce::Random random(6);
    // A fixed seed gives the same map on every run. Generating a recipe also turns the map on,
    // which s.active confirms.
    processor.getCustomTapMap().generateCustomTapRecipe(jorv::qnt::FareyFractions, false, &random);

    s = processor.getEditorConnection().getTapDisplaySnapshot();
    EXPECT_EQ(s.delay, 100.0f);
    EXPECT_EQ(s.delayLeft, 100.0f);
    EXPECT_EQ(s.delayRight, 20.0f);
    EXPECT_TRUE(s.active);
    // Nothing edits the map between the two reads, so each displayed tap must equal the stored
    // one.
    const auto map = processor.getCustomTapMap().getCustomTapSnapshot();
    for (std::size_t t = 0; t < 12; ++t)
        EXPECT_TRUE(sameTap(s.taps[t].customTap, map.taps[t])) << t;

    // Processing leaves the block invalid (nothing publishes it yet) and clears stay clear.
    processor.prepareToPlay(48000.0, 256);
    processConstant(processor, 256, 0.1f, 0.1f);
    processor.getAudioEngine().clearModulationSnapshot();
    EXPECT_FALSE(processor.getAudioEngine().readModulationDisplayBlock().valid);
    expectRowsInRange(processor.getEditorConnection().getTapDisplaySnapshot());
}

TEST(MainSideControlSnapshot, OverridesWidthLanesAndDefaults)
{
    JorvQNTAudioProcessor processor;
    auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    // Stops before index 4, because the effective width is a lane value and differs from the
    // shared width.
    for (std::size_t c = 0; c < 4; ++c)
    {
        EXPECT_FALSE(s.leftActive[c] || s.rightActive[c]);
        EXPECT_EQ(s.leftEffectiveValues[c], s.sharedValues[c]);
        EXPECT_EQ(s.scopes[c], 0);
    }
    EXPECT_EQ(s.sharedValues[0], 54.0f);
    // Both width checks fit (127 - width) / 2: 88 gives 19.5, and 127, set further down, gives 0.
    EXPECT_FLOAT_EQ(s.leftEffectiveValues[4], 19.5f); // the lane of width 88

    processor.setParameterPlainValue("delayLeft", 80.0f, false);
    processor.setParameterPlainValue("delayLeftEnabled", 1.0f, false);
    processor.setParameterPlainValue("width", 127.0f, false);
    s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_TRUE(s.leftActive[0]);
    EXPECT_EQ(s.leftEffectiveValues[0], 80.0f);
    // The left override must not leak across: the right side stays at the shared 54.
    EXPECT_EQ(s.rightEffectiveValues[0], 54.0f);
    EXPECT_EQ(s.leftEffectiveValues[4], 0.0f);
}
} // namespace
