#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/LfoReference.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"
#include "support/WetLevelSwitching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{

// One sample of processLfos on a prepared processor, with the given block settings.
struct RouterFixture
{
    JorvQNTAudioProcessor processor;
    std::array<float, 12> coreBase {};
    std::array<float, 12> coreModulated {};
    jorv::qnt::AudioEngine::PerSideModulation perSide {};
    std::array<float, 5> utilityBase {};
    std::array<float, 5> utilityModulated {};
    std::array<LfoRuntimeValues, 6> block {};
    std::array<LfoRuntimeValues, 6> settings {};
    std::array<float, 6> xy { 64.0f, 64.0f, 0.0f, 63.5f, 0.0f, 0.0f };
    std::array<MorphCapture, 4> corners {};
    std::array<bool, 4> captured {};
    std::array<float, 6> outputs {};
    CustomTapSnapshot tapMap;
    CustomTapSnapshot working;
    std::array<KeyTrackRuntimeValues, 4> keyTracks {};
    MotionBlockLanes motionLanes;
    EnvRuntimeValues envelope;
    float envelopeOutput = 0.0f;

    RouterFixture()
    {
        processor.prepareToPlay(testSampleRate, 256);
        coreBase = { 54, 42, 38, 100, 22, 88, 112, 0, 127, 85, 0, 85 };
    }

    void run()
    {
        coreModulated = coreBase;
        utilityModulated = utilityBase;
        perSide = {};
        working = tapMap;
        processor.getAudioEngine().processLfos(coreBase, coreModulated, perSide, utilityBase, utilityModulated, block, settings, xy, corners, captured,
                              outputs, HostTiming {}, envelope, envelopeOutput, keyTracks, false, tapMap, working, {}, false,
                              std::numeric_limits<double>::quiet_NaN(), motionLanes);
    }

    // Key-track lane 1 on a page and destination, with the default range
    // 36..84 mapped onto 0..127, and a note held on channel 1.
    void holdNoteForLaneOne(int note, float page, float dest)
    {
        processor.getAudioEngine().processKeyTrackMidiMessage(juce::MidiMessage::noteOn(1, note, 0.8f));
        keyTracks[0].page = page;
        keyTracks[0].dest = dest;
    }

    // Motion lanes holding one value each, playing as a block takes them.
    void playLanes(const std::vector<std::pair<const char*, float>>& lanes)
    {
        int index = 0;
        for (const auto& [id, value] : lanes)
            JorvQNTStateTestAccess::putMotionLane(processor, index++, id, { { 0.0f, value } });
        motionLanes = JorvQNTStateTestAccess::modulationBlock(processor).motionLanes;
    }
};

// A square LFO that starts at +1 x depth / 127.
LfoRuntimeValues square(float page, float dest, float depth)
{
    LfoRuntimeValues v;
    v.page = page;
    v.dest = dest;
    v.wave = 3.0f;
    v.speed = 64.0f;
    v.depth = depth;
    return v;
}
} // namespace

TEST(LfoRouting, LfoToLfoUsesFullRangeOnTheTargetColumn)
{
    struct Case { float depth; float targetSpeed; float expected; };
    // Output +1 takes LFO 2's speed to 127; -0.5 halves its distance to 0.
    const Case cases[] { { 127.0f, 40.0f, 127.0f }, { -63.5f, 40.0f, 20.0f }, { 0.0f, 40.0f, 40.0f } };
    for (const auto& c : cases)
    {
        RouterFixture f;
        f.block[0] = square(3.0f, 5.0f, c.depth); // "LFO 2", Speed
        f.block[1] = square(1.0f, 3.0f, 0.0f);
        f.block[1].speed = c.targetSpeed;
        f.run();
        EXPECT_FLOAT_EQ(f.settings[1].speed, c.expected) << c.depth;
    }

    // Offset and Depth are bipolar: +1 takes a depth of -127 to 127.
    RouterFixture f;
    f.block[0] = square(3.0f, 9.0f, 127.0f);
    f.block[1] = square(1.0f, 3.0f, -127.0f);
    f.run();
    EXPECT_FLOAT_EQ(f.settings[1].depth, 127.0f);
}

TEST(LfoRouting, AnLfoCannotMoveItselfAndMutualModulationUsesPreviews)
{
    RouterFixture self;
    self.block[0] = square(2.0f, 5.0f, 127.0f); // its own page
    self.run();
    EXPECT_EQ(self.settings[0].speed, 64.0f);

    // LFO 1 on LFO 2's depth and LFO 2 on LFO 1's depth: each reads the
    // other's preview before either moved, so no feedback within the sample.
    RouterFixture f;
    f.block[0] = square(3.0f, 9.0f, 63.5f);
    f.block[1] = square(2.0f, 9.0f, 63.5f);
    f.run();
    EXPECT_FLOAT_EQ(f.settings[0].depth, 63.5f + 0.5f * (127.0f - 63.5f));
    EXPECT_FLOAT_EQ(f.settings[1].depth, 63.5f + 0.5f * (127.0f - 63.5f));

    // Destinations 0..4 on an LFO page do nothing.
    RouterFixture g;
    g.block[0] = square(3.0f, 2.0f, 127.0f);
    g.block[1] = square(1.0f, 3.0f, 10.0f);
    g.run();
    EXPECT_EQ(g.settings[1].trigger, 0.0f);
    EXPECT_EQ(g.settings[1].wave, 3.0f);
}

// LFO 1 on a column of LFO 2 through one whole cycle of LFO 1, sample by
// sample against the reference oscillators: LFO 1's preview moves the column
// by full range (lower bound 0 for Speed and Phase, -127 for Offset and
// Depth), and LFO 2 runs on the moved settings, its rate gliding after a
// moving Speed.
TEST(LfoRouting, LfoToLfoOverOneCycleFollowsTheReference)
{
    struct Case
    {
        const char* name;
        ReferenceLfoSettings source;
        int column;
        ReferenceLfoSettings target;
    };
    const Case cases[] {
        { "TRI on Speed", { 0, 127.0f, 4, 0.0f, 127.0f, 0.0f }, lfoSpeed, { 0, 64.0f, 4, 0.0f, 100.0f, 0.0f } },
        { "inverted SIN on Depth", { 1, 127.0f, 4, 0.0f, -63.5f, 0.0f }, lfoDepth, { 1, 90.0f, 4, 0.0f, 40.0f, 0.0f } },
        { "TRI at 2x from a quarter on Offset", { 0, 100.0f, 6, 0.0f, 127.0f, 31.75f }, lfoOffset, { 0, 80.0f, 4, -20.0f, 127.0f, 0.0f } },
        { "offset SIN on Phase", { 1, 120.0f, 4, 30.0f, 90.0f, 0.0f }, lfoPhase, { 1, 110.0f, 4, 0.0f, 127.0f, 10.0f } },
        // The previews of SQR and SAW leave out the de-click stage their
        // outputs pass through.
        { "SQR on a SAW's Depth", { 3, 127.0f, 4, 0.0f, 127.0f, 0.0f }, lfoDepth, { 2, 127.0f, 5, 0.0f, 20.0f, 0.0f } },
        { "RMP on an EXP's Speed", { 5, 127.0f, 4, -40.0f, 127.0f, 0.0f }, lfoSpeed, { 4, 70.0f, 4, 10.0f, 127.0f, 0.0f } },
    };
    const auto runtimeValues = [](const ReferenceLfoSettings& r, float page, float dest) {
        LfoRuntimeValues v;
        v.page = page;
        v.dest = dest;
        v.wave = static_cast<float>(r.wave);
        v.multiplier = static_cast<float>(r.multiplier);
        v.speed = r.speed;
        v.offset = r.offset;
        v.depth = r.depth;
        v.phase = r.phase;
        return v;
    };
    for (const auto& c : cases)
    {
        RouterFixture f;
        f.block[0] = runtimeValues(c.source, 3.0f, static_cast<float>(c.column)); // on "LFO 2"
        f.block[1] = runtimeValues(c.target, 1.0f, 3.0f);                         // on MIX
        const float lowerBound = c.column == lfoSpeed || c.column == lfoPhase ? 0.0f : -127.0f;

        ReferenceLfo source { testSampleRate }, target { testSampleRate };
        const int cycle = static_cast<int>(std::ceil(testSampleRate / referenceFreeRateHz(c.source.speed, c.source.multiplier)));
        for (int n = 0; n <= cycle; ++n)
        {
            auto moved = c.target;
            const float preview = source.value(c.source);
            float& movedColumn = c.column == lfoSpeed ? moved.speed : c.column == lfoDepth ? moved.depth
                               : c.column == lfoOffset ? moved.offset : moved.phase;
            movedColumn = referenceBoundedFullRange(movedColumn, preview, lowerBound);
            const float sourceOut = source.step(c.source);
            const float targetOut = target.step(moved);

            f.run();
            const bool agrees = std::fabs(f.settings[1].column(c.column) - movedColumn) <= 2.0e-4f
                             && std::fabs(f.outputs[0] - sourceOut) <= 1.0e-4f && std::fabs(f.outputs[1] - targetOut) <= 1.0e-4f;
            EXPECT_TRUE(agrees) << c.name << " at sample " << n << ": column " << f.settings[1].column(c.column) << " against "
                                << movedColumn << ", LFO 1 " << f.outputs[0] << " against " << sourceOut << ", LFO 2 "
                                << f.outputs[1] << " against " << targetOut;
            if (! agrees)
                break;
        }
    }
}

// An envelope slot on MIX (base 100): the amount, in 64ths of full range
// at full envelope, is shaped above 0.78 of its range so that 127 becomes
// 196.85.
TEST(LfoRouting, EnvelopeSlotsShapeTheirAmountAboveTheKnee)
{
    const auto shaped = [](float a) {
        const float x = std::fabs(a) / 127.0f;
        if (x <= 0.78f)
            return a;
        const float p = (x - 0.78f) / 0.22f;
        return std::copysign(std::fabs(a) * (1.0f + 0.55f * p * p), a);
    };
    EXPECT_FLOAT_EQ(shaped(127.0f), 196.85f);

    struct Case
    {
        float amount, envelope;
    };
    for (const auto& c : { Case { 64.0f, 1.0f }, Case { 99.0f, 0.5f }, Case { 100.5f, 0.5f }, Case { 110.0f, 0.4f }, Case { 127.0f, 0.3f },
                           Case { 127.0f, 0.33f }, Case { -120.0f, 0.25f }, Case { -64.0f, 0.5f } })
    {
        RouterFixture f;
        f.envelope.destinations[0] = 4.0f; // MIX
        f.envelope.amounts[0] = c.amount;
        f.envelopeOutput = c.envelope;
        f.run();
        const float m = std::clamp(shaped(c.amount) * c.envelope / 64.0f, -1.0f, 1.0f);
        const float expected = m >= 0.0f ? 100.0f + m * 27.0f : 100.0f + m * 100.0f;
        EXPECT_NEAR(f.coreModulated[3], expected, 1.0e-3f) << c.amount << " at " << c.envelope;
    }
}

// Key-track lanes on the chorus page whose targets are not core values: a
// side's lane starts from the neutral lane of the width (88 gives 19.5) and
// takes the lane's output as an offset; a tap-map global is offered as
// 0..127 and taken back from it, also when no note moves it.
TEST(LfoRouting, KeyTrackLanesOnSideLanesAndTapGlobals)
{
    struct Case
    {
        const char* name;
        float dest;
        int note; // -1 none
        float spreadBefore;
        float leftLane, rightLane, spreadAfter;
    };
    const Case cases[] {
        { "L CROSS at note 60", 26.0f, 60, 0.0f, 63.5f - 19.5f, 0.0f, 0.0f },
        { "R CROSS at note 48", 27.0f, 48, 0.0f, 0.0f, 31.75f - 19.5f, 0.0f },
        { "SPREAD at note 60", 12.0f, 60, 0.5f, 0.0f, 0.0f, 0.0f },
        { "SPREAD at note 84", 12.0f, 84, -0.3f, 0.0f, 0.0f, 1.0f },
        { "SPREAD without a note", 12.0f, -1, 0.5f, 0.0f, 0.0f, 0.5f },
        { "SPREAD without a note, from the bottom", 12.0f, -1, -1.0f, 0.0f, 0.0f, -1.0f },
    };
    for (const auto& c : cases)
    {
        RouterFixture f;
        f.tapMap.spread = c.spreadBefore;
        if (c.note >= 0)
            f.holdNoteForLaneOne(c.note, 1.0f, c.dest);
        f.keyTracks[0].page = 1.0f;
        f.keyTracks[0].dest = c.dest;
        f.run();
        EXPECT_NEAR(f.perSide[0][4], c.leftLane, 1.0e-4f) << c.name;
        EXPECT_NEAR(f.perSide[1][4], c.rightLane, 1.0e-4f) << c.name;
        EXPECT_NEAR(f.working.spread, c.spreadAfter, 1.0e-6f) << c.name;
        EXPECT_EQ(f.working.active, c.dest == 12.0f) << c.name;
    }
}

TEST(LfoRouting, ChorusDestinations)
{
    // MIX at +1 reaches 127; LFOs add up in order: LFO 2 moves what LFO 1 moved.
    RouterFixture mix;
    mix.block[0] = square(1.0f, 3.0f, 63.5f);
    mix.block[1] = square(1.0f, 3.0f, -127.0f);
    mix.run();
    EXPECT_FLOAT_EQ(mix.outputs[0], 0.5f);
    EXPECT_FLOAT_EQ(mix.outputs[1], -1.0f);
    EXPECT_FLOAT_EQ(mix.coreModulated[3], 0.0f);

    RouterFixture spread;
    spread.block[0] = square(1.0f, 12.0f, 63.5f);
    spread.run();
    EXPECT_TRUE(spread.working.active);
    EXPECT_FLOAT_EQ(spread.working.spread, 0.5f);
    EXPECT_FLOAT_EQ(spread.working.effectiveSpreadLeft, 0.5f);

    // "L CROSS" with width 127 and no override starts from lane 0: +1 gives +127.
    RouterFixture lane;
    lane.coreBase[5] = 127.0f;
    lane.block[0] = square(1.0f, 26.0f, 127.0f);
    lane.run();
    EXPECT_FLOAT_EQ(lane.perSide[0][4], 127.0f);
    EXPECT_EQ(lane.perSide[1][4], 0.0f);

    // "Delay R" adds an offset on the right side only.
    RouterFixture delayRight;
    delayRight.block[0] = square(1.0f, 19.0f, -63.5f);
    delayRight.run();
    EXPECT_FLOAT_EQ(delayRight.perSide[1][0], -27.0f);
    EXPECT_EQ(delayRight.coreModulated[0], 54.0f);

    // XY page: full range on the pad value.
    RouterFixture xy;
    xy.block[0] = square(8.0f, 1.0f, 127.0f);
    xy.run();
    EXPECT_FLOAT_EQ(xy.xy[1], 127.0f);

    // Off or depth 0: the LFO does not run and its state stays frozen.
    RouterFixture off;
    off.block[0] = square(0.0f, 3.0f, 127.0f);
    off.block[1] = square(1.0f, 3.0f, 0.0f);
    off.run();
    EXPECT_EQ(off.outputs[0], 0.0f);
    EXPECT_EQ(off.coreModulated[3], 100.0f);
}

TEST(LfoRouting, EnvelopeDestinationsFromAnEnvLfo)
{
    RouterFixture f;
    EnvRuntimeValues env;
    env.amounts[1] = 10.0f;
    env.threshold = 40.0f;
    f.processor.getAudioEngine().routeLfoToEnv(square(9.0f, 1.0f, 127.0f), 1.0f, env);
    EXPECT_FLOAT_EQ(env.amounts[1], 127.0f);
    f.processor.getAudioEngine().routeLfoToEnv(square(9.0f, 4.0f, 127.0f), -0.5f, env);
    EXPECT_FLOAT_EQ(env.threshold, 20.0f);
    f.processor.getAudioEngine().routeLfoToEnv(square(1.0f, 4.0f, 127.0f), -0.5f, env); // not the ENV page
    EXPECT_FLOAT_EQ(env.threshold, 20.0f);
}

TEST(LfoRouting, MotionLanesMoveLfoSettingsBeforeAnyLfoRuns)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> lanes;
        int lfo;
        int column;
        float base;
        float expected;
    };
    const Case cases[] {
        { "speed up", { { "lfo2Speed", 30.0f } }, 1, lfoSpeed, 40.0f, 70.0f },
        { "speed stops at the top", { { "lfo2Speed", 100.0f } }, 1, lfoSpeed, 40.0f, 127.0f },
        { "offset stops at the bottom", { { "lfo3Offset", -200.0f } }, 2, lfoOffset, 0.0f, -127.0f },
        { "two lanes on one depth add", { { "lfo1Depth", 20.0f }, { "lfo1Depth", -50.0f } }, 0, lfoDepth, 10.0f, -20.0f },
        { "each lane is clamped at once", { { "lfo6Slew", 120.0f }, { "lfo6Slew", -20.0f } }, 5, lfoSlew, 50.0f, 107.0f },
        { "phase", { { "lfo4Phase", 12.5f } }, 3, lfoPhase, 0.0f, 12.5f },
        { "interlace", { { "lfo5Interlace", 9.0f } }, 4, lfoInterlace, 1.0f, 10.0f },
    };
    for (const auto& c : cases)
    {
        RouterFixture f;
        f.block[(size_t) c.lfo].column(c.column) = c.base;
        f.playLanes(c.lanes);
        f.run();
        EXPECT_FLOAT_EQ(f.settings[(size_t) c.lfo].column(c.column), c.expected) << c.name;
        const auto other = (size_t) (c.lfo + 1) % 6;
        EXPECT_EQ(f.settings[other].column(c.column), f.block[other].column(c.column)) << c.name << ": another LFO";
    }
}

TEST(LfoRouting, ALaneOnAStillLfosDepthMakesItRunInThatSample)
{
    // A square on MIX with depth 0 does nothing; a lane taking its depth to
    // 63.5 makes it run at +0.5: mix 100 moves half way to 127.
    RouterFixture f;
    f.block[0] = square(1.0f, 3.0f, 0.0f);
    f.playLanes({ { "lfo1Depth", 63.5f } });
    f.run();
    EXPECT_FLOAT_EQ(f.outputs[0], 0.5f);
    EXPECT_FLOAT_EQ(f.coreModulated[3], 113.5f);

    // Muted, the lane plays nothing and the LFO stays still.
    RouterFixture muted;
    muted.block[0] = square(1.0f, 3.0f, 0.0f);
    muted.playLanes({ { "lfo1Depth", 63.5f } });
    muted.processor.getMotionRecorder().setMotionMuted(true);
    muted.motionLanes = JorvQNTStateTestAccess::modulationBlock(muted.processor).motionLanes;
    muted.run();
    EXPECT_EQ(muted.outputs[0], 0.0f);
    EXPECT_EQ(muted.coreModulated[3], 100.0f);
}

TEST(LfoRouting, MotionLanesMoveTheXyPointBeforeTheMorphBlends)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> lanes;
        std::array<float, 3> xy;   // X, Y, depth after the lanes
        float mix;                 // the morph's mix with only corner 1 (right, bottom) captured at mix 0
    };
    const Case cases[] {
        { "no lane: the pad at the left plays the current patch", {}, { 0.0f, 0.0f, 127.0f }, 100.0f },
        { "X to the right plays corner 1", { { "morphX", 127.0f } }, { 127.0f, 0.0f, 127.0f }, 0.0f },
        { "X half way blends half of it", { { "morphX", 63.5f } }, { 63.5f, 0.0f, 127.0f }, 50.0f },
        { "Y clamps at 0", { { "morphY", -40.0f } }, { 0.0f, 0.0f, 127.0f }, 100.0f },
        { "lanes on X add up and clamp at 127", { { "morphX", 100.0f }, { "morphX", 100.0f } }, { 127.0f, 0.0f, 127.0f }, 0.0f },
        { "depth taken to 0 stops the morph", { { "morphX", 127.0f }, { "morphDepth", -127.0f } }, { 127.0f, 0.0f, 0.0f }, 100.0f },
    };
    for (const auto& c : cases)
    {
        RouterFixture f;
        f.xy = { 0.0f, 0.0f, 127.0f, 63.5f, 0.0f, 0.0f };
        for (size_t i = 0; i < 12; ++i)
            f.corners[1][i] = f.coreBase[i];
        f.corners[1][3] = 0.0f;
        f.captured[1] = true;
        f.playLanes(c.lanes);
        f.run();
        EXPECT_FLOAT_EQ(f.xy[0], c.xy[0]) << c.name;
        EXPECT_FLOAT_EQ(f.xy[1], c.xy[1]) << c.name;
        EXPECT_FLOAT_EQ(f.xy[2], c.xy[2]) << c.name;
        EXPECT_FLOAT_EQ(f.coreModulated[3], c.mix) << c.name;
    }
}

TEST(LfoRouting, KeyTrackLanesOnLfoPagesMoveAColumnBeforeTheLfosRun)
{
    struct Case
    {
        const char* name;
        int note;
        float page;
        float dest;
        int lfo;
        int column;
        float expected;
    };
    // Note 60 lies half way through 36..84: 63.5.
    const Case cases[] {
        { "speed of LFO 2", 60, 3.0f, 0.0f, 1, lfoSpeed, 63.5f },
        { "depth of LFO 6", 60, 7.0f, 4.0f, 5, lfoDepth, 63.5f },
        { "offset of LFO 1 at the top note", 84, 2.0f, 2.0f, 0, lfoOffset, 127.0f },
        { "phase", 36, 4.0f, 5.0f, 2, lfoPhase, 0.0f },
        { "a destination past Phase counts as Phase", 60, 4.0f, 9.0f, 2, lfoPhase, 63.5f },
    };
    for (const auto& c : cases)
    {
        RouterFixture f;
        f.block[(size_t) c.lfo].column(c.column) = 20.0f;
        f.holdNoteForLaneOne(c.note, c.page, c.dest);
        f.run();
        EXPECT_FLOAT_EQ(f.settings[(size_t) c.lfo].column(c.column), c.expected) << c.name;
    }

    // Without a held note the lane never wrote its target: the LFO keeps its own value.
    RouterFixture idle;
    idle.block[1].speed = 20.0f;
    idle.keyTracks[0].page = 3.0f;
    idle.run();
    EXPECT_EQ(idle.settings[1].speed, 20.0f);

}

// A lane's page rounds like every discrete setting (halves to even, a
// non-finite page is 0): a page that rounds to Chorus moves MIX at once with
// a held note; one that rounds to 0 leaves it.
TEST(LfoRouting, AKeyTrackLaneOnTheChorusPageByRoundingMovesItsValue)
{
    struct Case
    {
        float page;
        bool moves;
    };
    const float aboveHalf = std::nextafter(0.5f, 1.0f);
    const Case cases[] {
        { 0.0f, false },       { -0.0f, false },     { 0.5f, false },      { -0.5f, false },  { 1.0e-45f, false },
        { aboveHalf, true },   { 1.0f, true },       { 1.5f - 1.0e-7f, true },
        { std::numeric_limits<float>::infinity(), false }, { std::numeric_limits<float>::quiet_NaN(), false },
    };
    for (const auto& c : cases)
    {
        RouterFixture f;
        f.holdNoteForLaneOne(84, c.page, 3.0f); // MIX, to 127
        f.run();
        EXPECT_EQ(f.coreModulated[3], c.moves ? 127.0f : f.coreBase[3]) << "page " << c.page;
    }
}

// Where a key-track lane lands against an LFO on MIX: a lane on the LFO's
// page moves it before it runs; a lane on the chorus page writes after it.
TEST(LfoRouting, KeyTrackLanesLandBeforeAndAfterTheLfosByTheirPage)
{
    struct Case
    {
        const char* name;
        int lfo;
        float lfoDepth;
        int note;
        float page, dest;
        float output, mix;
    };
    const Case cases[] {
        { "a lane raising a still LFO's depth makes it run at once", 1, 0.0f, 84, 3.0f, 4.0f, 1.0f, 127.0f },
        { "a chorus-page lane on MIX overwrites what LFO 1 did", 0, 127.0f, 36, 1.0f, 3.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        RouterFixture f;
        f.block[(size_t) c.lfo] = square(1.0f, 3.0f, c.lfoDepth);
        f.holdNoteForLaneOne(c.note, c.page, c.dest);
        f.run();
        EXPECT_FLOAT_EQ(f.outputs[(size_t) c.lfo], c.output) << c.name;
        EXPECT_FLOAT_EQ(f.coreModulated[3], c.mix) << c.name;
    }
}

namespace
{
void setLfo(JorvQNTAudioProcessor& p, int lfo, std::initializer_list<std::pair<int, float>> columns)
{
    for (const auto& [column, value] : columns)
        setPlainParameter(p, lfoParameterIds[(size_t) lfo][(size_t) column], value);
}

} // namespace

TEST(LfoRendering, SquareOnMixSwitchesTheWetLevelAtItsRate)
{
    struct Case { int lfo; float speed; int multiplier; };
    const Case cases[] { { 0, 90.0f, 4 }, { 3, 70.0f, 6 } };
    for (const auto& c : cases)
    {
        JorvQNTAudioProcessor p;
        setLfo(p, c.lfo, { { lfoPage, 1.0f }, { lfoDest, 3.0f }, { lfoWave, 3.0f }, { lfoSpeed, c.speed }, { lfoMult, (float) c.multiplier }, { lfoDepth, 127.0f } });
        p.prepareToPlay(testSampleRate, 512);
        const auto env = wetLevelEnvelope(p, 400, 512);
        const double hz = 0.035 * std::pow(320.0, c.speed / 127.0) * (c.multiplier == 6 ? 2.0 : 1.0);
        EXPECT_NEAR(measureWetLevelSwitching(env, 50, testSampleRate).hz, hz, hz * 0.03) << "LFO " << c.lfo + 1;
    }
}

TEST(LfoRendering, DelayModulationIsSmoothAcrossBlockAndChunkBoundaries)
{
    const auto makeProcessor = [] {
        auto p = std::make_unique<JorvQNTAudioProcessor>();
        setPlainParameter(*p, "depth", 0.0f); // the voices' own motion off: the read position is the delay
        setLfo(*p, 0, { { lfoPage, 1.0f }, { lfoDest, 0.0f }, { lfoWave, 1.0f }, { lfoSpeed, 100.0f }, { lfoDepth, 127.0f } });
        p->prepareToPlay(testSampleRate, 512);
        return p;
    };
    auto perSample = makeProcessor();
    auto blocks = makeProcessor();
    const auto position = [](const JorvQNTAudioProcessor& p) { return p.getAudioEngine().getChorusEngine().engines.patternTapGlides[0][0].current; };

    // The reference runs one sample per block; the other in irregular blocks.
    std::vector<float> reference;
    for (int i = 0; i < 24000; ++i)
    {
        processConstant(*perSample, 1, 0.2f, 0.2f);
        reference.push_back(position(*perSample));
    }
    int done = 0;
    const int sizes[] { 37, 512, 5, 256, 1, 129, 64, 333 };
    for (int k = 0; done + 600 < 24000; ++k)
    {
        const int n = sizes[k % 8];
        processConstant(*blocks, n, 0.2f, 0.2f);
        done += n;
        ASSERT_NEAR(position(*blocks), reference[(size_t) done - 1], 1.0e-3f) << "after sample " << done;
    }

    // A 3.3 Hz sine over 73 delay steps moves the position by at most about
    // 0.015 ms per sample; the whole swing is milliseconds.
    float largestStep = 0.0f, lowest = reference[2000], highest = reference[2000];
    for (size_t i = 2001; i < reference.size(); ++i)
    {
        largestStep = std::max(largestStep, std::fabs(reference[i] - reference[i - 1]));
        lowest = std::min(lowest, reference[i]);
        highest = std::max(highest, reference[i]);
    }
    EXPECT_GT(highest - lowest, 5.0f);
    EXPECT_LT(largestStep, 0.02f);
}

// A key-track lane taken off its page lets go of its note and glide while the
// LFOs run on: its display value reads 0, and back on its page it follows its
// note at once instead of gliding on from where it stood.
TEST(LfoRendering, AKeyTrackLaneOffItsPageLetsGoWhileTheLfosRun)
{
    JorvQNTAudioProcessor p;
    setLfo(p, 0, { { lfoPage, 1.0f }, { lfoDest, 0.0f }, { lfoWave, 1.0f }, { lfoSpeed, 60.0f }, { lfoDepth, 40.0f } }); // DELAY
    setPlainParameter(p, "keyTrack1Page", 1.0f);    // Chorus
    setPlainParameter(p, "keyTrack1Dest", 3.0f);    // MIX
    setPlainParameter(p, "keyTrack1Glide", 127.0f); // one second
    p.prepareToPlay(testSampleRate, 256);
    p.getAudioEngine().processKeyTrackMidiMessage(juce::MidiMessage::noteOn(1, 36, 0.8f));
    processConstant(p, 256, 0.1f, 0.1f);
    ASSERT_EQ(p.getAudioEngine().readKeyTrackDisplay().laneValues[0], 0.0f) << "the lane's first note sets its glide at once";

    p.getAudioEngine().processKeyTrackMidiMessage(juce::MidiMessage::noteOff(1, 36));
    p.getAudioEngine().processKeyTrackMidiMessage(juce::MidiMessage::noteOn(1, 84, 0.8f));
    processConstant(p, 256, 0.1f, 0.1f);
    const float gliding = p.getAudioEngine().readKeyTrackDisplay().laneValues[0];
    ASSERT_GT(gliding, 0.0f);
    ASSERT_LT(gliding, 10.0f) << "a one-second glide towards 127";

    setPlainParameter(p, "keyTrack1Page", 0.0f);
    for (int b = 0; b < 3; ++b)
    {
        processConstant(p, 256, 0.1f, 0.1f);
        EXPECT_EQ(p.getAudioEngine().readKeyTrackDisplay().laneValues[0], 0.0f) << "block " << b << " off the page";
        EXPECT_FALSE(p.getAudioEngine().readKeyTrackDisplay().laneNoteFlags[0]);
    }

    setPlainParameter(p, "keyTrack1Page", 1.0f);
    processConstant(p, 256, 0.1f, 0.1f);
    EXPECT_EQ(p.getAudioEngine().readKeyTrackDisplay().laneValues[0], 127.0f) << "the lane starts afresh on note 84";
}

namespace
{
struct HeapCalls
{
    size_t allocations = 0;
    size_t deallocations = 0;
};

// Prepares the processor, then renders 20 blocks of a moving input with a
// note-on in each under the allocation guard.
HeapCalls renderGuardedBlocks(JorvQNTAudioProcessor& p)
{
    p.prepareToPlay(testSampleRate, 512);
    processConstant(p, 512, 0.1f, 0.1f);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 100);
    const ScopedAllocationGuard guard;
    for (int b = 0; b < 20; ++b)
    {
        for (int i = 0; i < 512; ++i)
            buffer.setSample(0, i, 0.3f * std::sin(0.05f * (float) (b * 512 + i))), buffer.setSample(1, i, 0.1f);
        p.processBlock(buffer, midi);
    }
    return { guard.allocations(), guard.deallocations() };
}
} // namespace

TEST(LfoRendering, SixLfosAndTheMorphRunWithoutAllocating)
{
    JorvQNTAudioProcessor p;
    const float destinations[] { 0.0f, 1.0f, 2.0f, 4.0f, 3.0f, 5.0f };
    for (int lfo = 0; lfo < 6; ++lfo)
        setLfo(p, lfo, { { lfoPage, 1.0f }, { lfoDest, destinations[lfo] }, { lfoWave, (float) lfo }, { lfoSpeed, 40.0f + 10.0f * (float) lfo },
                         { lfoDepth, 90.0f }, { lfoInterlace, lfo == 2 ? 60.0f : 0.0f }, { lfoSlew, lfo == 4 ? 50.0f : 0.0f } });
    setPlainParameter(p, "morphPerlinDepth", 100.0f);
    setPlainParameter(p, "morphActive", 1.0f);
    const auto heap = renderGuardedBlocks(p);
    EXPECT_EQ(heap.allocations, 0u);
    const auto snapshot = p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_TRUE(snapshot.valid);
    EXPECT_NE(snapshot.xyModulated[0], snapshot.xyBase[0]) << "Perlin motion moves the pad";
}

TEST(LfoRendering, EveryLaneKindKeyTrackPageAndEnvelopeLfoRunWithoutAllocating)
{
    JorvQNTAudioProcessor p;
    setLfo(p, 0, { { lfoPage, 1.0f }, { lfoDest, 3.0f }, { lfoWave, 1.0f }, { lfoSpeed, 60.0f }, { lfoDepth, 90.0f } });  // MIX
    setLfo(p, 1, { { lfoPage, 9.0f }, { lfoDest, 4.0f }, { lfoWave, 0.0f }, { lfoSpeed, 70.0f }, { lfoDepth, 100.0f } }); // ENV threshold
    setLfo(p, 2, { { lfoPage, 2.0f }, { lfoDest, 5.0f }, { lfoWave, 1.0f }, { lfoSpeed, 50.0f }, { lfoDepth, 60.0f } });  // LFO 1 speed
    setPlainParameter(p, "keyTrack1Page", 4.0f); // LFO 3
    setPlainParameter(p, "keyTrack1Dest", 0.0f); // its speed
    setPlainParameter(p, "keyTrack2Page", 1.0f); // Chorus
    setPlainParameter(p, "keyTrack2Dest", 0.0f); // DELAY
    setPlainParameter(p, "keyTrack2Glide", 80.0f);
    setPlainParameter(p, "envDest", 23.0f);      // LFO 1 depth
    setPlainParameter(p, "envAmount", 50.0f);
    setPlainParameter(p, "envThreshold", 0.0f);
    setPlainParameter(p, "morphActive", 1.0f);
    setPlainParameter(p, "morphPerlinDepth", 80.0f);
    // Below full depth, so that the sound under the corners (which hold LFO
    // 1's speed at its base) still carries the lane and LFO 3.
    setPlainParameter(p, "morphDepth", 100.0f);
    for (int corner = 0; corner < 4; ++corner)
    {
        auto capture = p.getMorphCorners().makeCurrentMorphCapture();
        capture[3] = 30.0f * (float) corner;
        p.getMorphCorners().morphCornerValues[(size_t) corner] = capture;
        p.getMorphCorners().morphCornerCaptured[(size_t) corner] = true;
        p.getMorphCorners().commitMorphCornerCaptureState(corner);
    }
    const char* laneTargets[] { "lfo1Speed", "lfo3Depth", "morphX", "morphY", "envThreshold", "envAmount", "mix", "customTapSpread", "delayLeft" };
    for (int lane = 0; lane < 9; ++lane)
        JorvQNTStateTestAccess::putMotionLane(p, lane, laneTargets[lane], { { 0.0f, -20.0f }, { 0.5f, 20.0f } }, 0.05f + 0.01f * (float) lane);
    const auto heap = renderGuardedBlocks(p);
    EXPECT_EQ(heap.allocations + heap.deallocations, 0u);

    const auto snapshot = p.getAudioEngine().readModulationDisplayBlock();
    ASSERT_TRUE(snapshot.valid);
    EXPECT_NE(snapshot.lfoSettingsEffective[0][lfoSpeed], snapshot.lfoSettingsBase[0][lfoSpeed]) << "lane and LFO 3 on LFO 1's speed";
    EXPECT_FLOAT_EQ(snapshot.lfoSettingsEffective[2][lfoSpeed], 63.5f) << "note 60 on LFO 3's speed";
    EXPECT_NE(snapshot.xyModulated[0], snapshot.xyBase[0]) << "the X lane and Perlin motion";
}

TEST(ModulationSnapshot, ClearedUntilABlockIsPublishedAndAfterEveryClear)
{
    JorvQNTAudioProcessor p;
    auto s = p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_FALSE(s.valid);
    EXPECT_EQ(s.lastNoteNumber, -1);
    EXPECT_EQ(s.coreBase[0], 0.0f);

    setLfo(p, 0, { { lfoPage, 1.0f }, { lfoDest, 3.0f }, { lfoWave, 3.0f }, { lfoSpeed, 64.0f }, { lfoDepth, 127.0f } });
    p.prepareToPlay(testSampleRate, 256);
    processConstant(p, 256, 0.1f, 0.1f);
    s = p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_TRUE(s.valid);
    EXPECT_FLOAT_EQ(s.lfoOutputs[0], 1.0f);
    EXPECT_EQ(s.lfoOutputs[1], 0.0f);
    EXPECT_EQ(s.lfoPages[0], 1);
    EXPECT_EQ(s.lfoDestinations[0], 3);
    EXPECT_EQ(s.lfoSettingsBase, s.lfoSettingsEffective);
    EXPECT_EQ(s.xyModulated, s.xyBase);
    EXPECT_FLOAT_EQ(s.coreModulated[3], 127.0f);
    EXPECT_FLOAT_EQ(s.coreBase[3], 100.0f);
    EXPECT_NEAR(s.lfoDisplayPhases[0], 256.0f * 0.035f * std::pow(320.0f, 64.0f / 127.0f) / 48000.0f, 1.0e-5f);

    // A clear from this thread reads at once; the audio thread's next block publishes again.
    p.getAudioEngine().clearModulationSnapshot();
    EXPECT_FALSE(p.getAudioEngine().readModulationDisplayBlock().valid);
    EXPECT_EQ(p.getAudioEngine().readModulationDisplayBlock().lfoOutputs[0], 0.0f);
    processConstant(p, 256, 0.1f, 0.1f);
    EXPECT_TRUE(p.getAudioEngine().readModulationDisplayBlock().valid);

    // An empty block leaves it cleared.
    processConstant(p, 0, 0.0f, 0.0f);
    EXPECT_FALSE(p.getAudioEngine().readModulationDisplayBlock().valid);
}

TEST(ModulationSnapshot, RestartMarkersAndEffectiveSettings)
{
    JorvQNTAudioProcessor p;
    setLfo(p, 0, { { lfoPage, 3.0f }, { lfoDest, 5.0f }, { lfoWave, 3.0f }, { lfoSpeed, 64.0f }, { lfoDepth, 127.0f } });
    setLfo(p, 1, { { lfoPage, 1.0f }, { lfoDest, 1.0f }, { lfoTrig, 1.0f }, { lfoSpeed, 40.0f }, { lfoDepth, 127.0f } });
    p.prepareToPlay(testSampleRate, 256);
    processConstant(p, 256, 0.1f, 0.1f);
    auto s = p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_FALSE(s.lfoTriggerActive[1]) << "never triggered";
    EXPECT_FLOAT_EQ(s.lfoSettingsBase[1][lfoSpeed], 40.0f);
    EXPECT_FLOAT_EQ(s.lfoSettingsEffective[1][lfoSpeed], 127.0f);

    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    p.processBlock(buffer, midi);
    s = p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_TRUE(s.lfoTriggerActive[1]);
    EXPECT_NEAR(s.lfoRestartMarkerFades[1], (8640.0f - 255.0f) / 8640.0f, 1.0e-4f);
    processConstant(p, 8640, 0.0f, 0.0f);
    s = p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_EQ(s.lfoRestartMarkerFades[1], 0.0f);
    EXPECT_TRUE(s.lfoTriggerActive[1]) << "stays on until reset";
}

// A Hold sample shows its marker for 0.24 s: 11520 samples at 48 kHz, the
// fade falling by one of them per sample from the note-on's sample.
TEST(ModulationSnapshot, HoldSampleMarkerFadesOverAQuarterSecond)
{
    JorvQNTAudioProcessor p;
    setLfo(p, 0, { { lfoPage, 1.0f }, { lfoDest, 1.0f }, { lfoTrig, 2.0f }, { lfoWave, 0.0f }, { lfoSpeed, 64.0f }, { lfoDepth, 127.0f } });
    p.prepareToPlay(testSampleRate, 256);
    processConstant(p, 256, 0.1f, 0.1f);
    EXPECT_EQ(p.getAudioEngine().readModulationDisplayBlock().lfoSampleMarkerFades[0], 0.0f);

    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    p.processBlock(buffer, midi);
    auto s = p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_NEAR(s.lfoSampleMarkerFades[0], (11520.0f - 255.0f) / 11520.0f, 1.0e-4f);
    EXPECT_EQ(s.lfoRestartMarkerFades[0], 0.0f) << "a Hold sample is no restart";
    processConstant(p, 5760, 0.0f, 0.0f);
    EXPECT_NEAR(p.getAudioEngine().readModulationDisplayBlock().lfoSampleMarkerFades[0], (11520.0f - 6015.0f) / 11520.0f, 1.0e-4f);
    processConstant(p, 5760, 0.0f, 0.0f);
    EXPECT_EQ(p.getAudioEngine().readModulationDisplayBlock().lfoSampleMarkerFades[0], 0.0f);
}
