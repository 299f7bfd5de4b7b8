/*
 * Plays motion lanes through the processor and checks their offsets, the merged parameter values,
 * the motion clock and the allocations on the audio thread. Lanes are edited as copies and take
 * effect when setMotionLane publishes them to the runtime lanes; a modulation block then lists the
 * playing lanes, whose offsets follow from the stored clock or the host beat. A block goes stale
 * for a lane published after it, so tests that expect new points take a new block. The last tests
 * compare with offsetAtPhase, a reference worked out in double.
 */
#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Access = JorvQNTStateTestAccess;

namespace
{
// Passed as the beat, NaN means there is no host position, and synced lanes then run on the motion
// clock.
constexpr double noBeat = std::numeric_limits<double>::quiet_NaN();

struct EvaluationCase
{
    const char* name;
    std::vector<std::pair<float, float>> points; // phase, value
    double clockSeconds;
    float expected;
};

class MotionLaneEvaluation : public ::testing::TestWithParam<EvaluationCase>
{
};
} // namespace

TEST_P(MotionLaneEvaluation, InterpolatesAcrossTheLoop)
{
    const auto& c = GetParam();
    JorvQNTAudioProcessor processor;
    // This edits a copy; the runtime lane is unchanged until setMotionLane publishes it.
    auto lane = Access::motionEditLanes(processor)[3];
    lane.parameterId = "depth";
    lane.target = jorv::qnt::motionTargetForParameterId("depth");
    lane.loopSeconds = 1.0f;
    lane.hasMotion = true;
    // A point is time, beats, value. In a loop of one second the time is also the phase.
    for (const auto& [t, v] : c.points)
        lane.points.push_back({ t, 0.0f, v });
    processor.getMotionRecorder().setMotionLane(3, lane);

    // A one-second loop: the clock in seconds is the phase.
    const auto played = Access::playedMotionOffset(processor, 3, c.clockSeconds);
    // An empty optional means the lane does not play, so that is ruled out before the value is
    // read.
    ASSERT_TRUE(played.has_value()) << c.name;
    EXPECT_NEAR(*played, c.expected, 1.0e-4f) << c.name;
}

// A clock of -0.75 wraps to 0.25, halfway along the rise from 0 to 8, so 4. A point at 1.7 lies
// beyond the loop and is held at its last phase, where 6 is found. Of two points sharing 0.5, the
// first one's value is what phase 0.5 gives.
INSTANTIATE_TEST_SUITE_P(
    Points, MotionLaneEvaluation,
    ::testing::Values(EvaluationCase { "middle of a segment", { { 0.25f, 10.0f }, { 0.75f, -10.0f } }, 0.5f, 0.0f },
                      EvaluationCase { "wrap before the first point", { { 0.25f, 10.0f }, { 0.75f, -10.0f } }, 0.0f, 0.0f },
                      EvaluationCase { "wrap after the last point", { { 0.25f, 10.0f }, { 0.75f, -10.0f } }, 0.9f, -4.0f },
                      EvaluationCase { "on a point", { { 0.25f, 10.0f }, { 0.75f, -10.0f } }, 0.25f, 10.0f },
                      EvaluationCase { "one point anywhere", { { 0.4f, 7.5f } }, 0.95f, 7.5f },
                      EvaluationCase { "unsorted points are sorted", { { 0.75f, -10.0f }, { 0.25f, 10.0f } }, 0.5f, 0.0f },
                      EvaluationCase { "two points at one phase", { { 0.5f, 1.0f }, { 0.5f, 3.0f }, { 0.9f, 3.0f } }, 0.5f, 1.0f },
                      EvaluationCase { "past the loop end lands on its last instant", { { 0.5f, 2.0f }, { 1.7f, 6.0f } }, 0.999999f, 6.0f },
                      EvaluationCase { "a clock of whole loops before zero is the loop start", { { 0.0f, 0.0f }, { 0.5f, 8.0f } }, -3.0, 0.0f },
                      EvaluationCase { "a clock before zero wraps into the loop", { { 0.0f, 0.0f }, { 0.5f, 8.0f } }, -0.75, 4.0f },
                      EvaluationCase { "a clock past the loop wraps", { { 0.25f, 10.0f }, { 0.75f, -10.0f } }, 7.5, 0.0f }),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in these names, so a name becomes
        // on_a_point, and names must still differ after that. The cast keeps isalnum defined for
        // negative char values.
        auto name = std::string(info.param.name);
        for (auto& ch : name)
            if (! std::isalnum((unsigned char) ch))
                ch = '_';
        return name;
    });

TEST(MotionLanePlayback, AForwardWalkAndAWrapGiveTheSameValuesAsAFreshSearch)
{
    JorvQNTAudioProcessor processor;
    std::initializer_list<std::pair<float, float>> points { { 0.1f, 1.0f }, { 0.3f, 5.0f }, { 0.6f, -2.0f }, { 0.8f, 4.0f } };
    Access::putMotionLane(processor, 0, "depth", points, 1.0f);
    Access::putMotionLane(processor, 1, "depth", points, 1.0f);

    // Lane 0 keeps its search position from phase to phase while lane 1 starts over. The phases
    // rise to 0.95, wrap to 0.02 and later jump back from 0.5 to 0.15. At 0.2, halfway from 1 to
    // 5, both give 3.
    for (float phase : { 0.05f, 0.2f, 0.35f, 0.7f, 0.95f, 0.02f, 0.5f, 0.15f })
    {
        const auto walked = Access::playedMotionOffset(processor, 0, phase);
        processor.getMotionRecorder().publishMotionLaneToRuntime(1); // resets lane 1's cursor
        const auto fresh = Access::playedMotionOffset(processor, 1, phase);
        ASSERT_TRUE(walked.has_value() && fresh.has_value()) << phase;
        EXPECT_FLOAT_EQ(*walked, *fresh) << phase;
    }
}

TEST(MotionLanePlayback, PublishingWithoutPlayableMotionEmptiesTheLaneAndCountsAGeneration)
{
    struct Case
    {
        const char* name;
        bool hasMotion;
        const char* parameterId;
        bool withPoints;
    };
    for (const auto& c : { Case { "no motion", false, "depth", true }, Case { "no points", true, "depth", false },
                           Case { "invalid target", true, "lfo1Page", true } })
    {
        JorvQNTAudioProcessor processor;
        auto& runtime = Access::motionRuntimeLanes(processor)[5];
        // A playable lane comes first; without it the inactive state checked below would hold
        // though no publication had emptied anything.
        Access::putMotionLane(processor, 5, "mix", { { 0.5f, 3.0f } });
        const auto before = runtime.generation.load();

        // The copy still has the mix lane's point, so a case differs from a playable lane in one
        // respect.
        auto lane = Access::motionEditLanes(processor)[5];
        lane.hasMotion = c.hasMotion;
        lane.parameterId = c.parameterId;
        lane.target = jorv::qnt::motionTargetForParameterId(c.parameterId);
        if (! c.withPoints)
            lane.points.clear();
        processor.getMotionRecorder().setMotionLane(5, lane);

        EXPECT_FALSE(runtime.active.load()) << c.name;
        EXPECT_EQ(runtime.count.load(), 0) << c.name;
        EXPECT_EQ(runtime.targetKind.load(), 0) << c.name;
        // One publication adds two, so the generation is even between publications, and a block
        // that took the lane earlier sees a different number.
        EXPECT_EQ(runtime.generation.load(), before + 2) << c.name << ": one publication";
        EXPECT_EQ(runtime.generation.load() % 2, 0u) << c.name;
        EXPECT_FALSE(Access::playedMotionOffset(processor, 5, 1.0).has_value()) << c.name << ": the lane does not play";
    }
}

// A publication plays a lane over 0.02..60 seconds, and a synced one over
// 0.001..1024 beats; an unsynced one has no beat length.
TEST(MotionLanePlayback, PublishingKeepsTheLoopLengthsInTheirRanges)
{
    struct Case
    {
        bool synced;
        float seconds, beats;
        float playedSeconds, playedBeats;
    };
    // Lengths are clamped, not rejected: 100 s and 2000 beats play as 60 s and 1024 beats, while
    // the unsynced lane's 4 beats are published as 0.
    for (const auto& c : { Case { true, 2.0f, 0.0005f, 2.0f, 0.001f }, Case { true, 2.0f, 0.005f, 2.0f, 0.005f },
                           Case { true, 100.0f, 2000.0f, 60.0f, 1024.0f }, Case { false, 0.01f, 4.0f, 0.02f, 0.0f },
                           Case { true, 30.0f, 700.0f, 30.0f, 700.0f } })
    {
        JorvQNTAudioProcessor processor;
        Access::putMotionLane(processor, 3, "mix", { { 0.25f, 3.0f }, { 0.75f, -3.0f } });
        auto lane = Access::motionEditLanes(processor)[3];
        lane.syncRecorded = c.synced;
        lane.loopSeconds = c.seconds;
        lane.loopBeats = c.beats;
        for (auto& point : lane.points)
            point.beats = 0.0f;
        processor.getMotionRecorder().setMotionLane(3, lane);

        const auto& runtime = Access::motionRuntimeLanes(processor)[3];
        EXPECT_FLOAT_EQ(runtime.loopSeconds.load(), c.playedSeconds) << c.seconds << " s, " << c.beats << " beats";
        EXPECT_FLOAT_EQ(runtime.loopBeats.load(), c.playedBeats) << c.seconds << " s, " << c.beats << " beats";
        EXPECT_EQ(runtime.syncRecorded.load(), c.synced);
    }
}

TEST(MotionLanePlayback, LoopPhaseFollowsTheClockOrTheHostBeats)
{
    JorvQNTAudioProcessor processor;
    Access::putMotionLane(processor, 0, "depth", { { 0.5f, 3.0f } }, 2.0f);
    auto lane = Access::motionEditLanes(processor)[1];
    lane.parameterId = "mix";
    lane.target = jorv::qnt::motionTargetForParameterId("mix");
    lane.hasMotion = true;
    lane.syncRecorded = true;
    // 1.5 s and 4 beats put the phase in different places, which shows what the lane follows: at 5
    // s and beat 10 it is 1/3 by the clock and 0.25 by the beats.
    lane.loopSeconds = 1.5f;
    lane.loopBeats = 4.0f;
    lane.syncOffsetBeats = 1.0f;
    lane.points.push_back({ 0.0f, 1.0f, 1.0f });
    processor.getMotionRecorder().setMotionLane(1, lane);

    processor.getAudioEngine().motionClockSeconds.store(5.0);
    EXPECT_NEAR(processor.getAudioEngine().motionLoopPhase(0, noBeat), 0.5f, 1.0e-6f) << "5 s in a 2 s loop";
    EXPECT_NEAR(processor.getAudioEngine().motionLoopPhase(1, 10.0), 0.25f, 1.0e-6f) << "(10 - 1) mod 4 = 1 beat";
    EXPECT_NEAR(processor.getAudioEngine().motionLoopPhase(1, -2.0), 0.25f, 1.0e-6f) << "(-2 - 1) mod 4 wraps to 1 beat";
    EXPECT_NEAR(processor.getAudioEngine().motionLoopPhase(1, noBeat), 1.0f / 3.0f, 1.0e-5f) << "no host position: the clock, 5 s in 1.5 s";
    // Half of this is 0.99999999995, which would round to 1 as a float; the phase must stay below
    // the loop's end.
    processor.getAudioEngine().motionClockSeconds.store(1.9999999999);
    EXPECT_LE(processor.getAudioEngine().motionLoopPhase(0, noBeat), 0.999999f);
}

TEST(MotionLanePlayback, CoreLanesAddClampAndKeepHighpassUnderLowpass)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "depth", 120.0f);
    setPlainParameter(processor, "lowpass", 60.0f);
    setPlainParameter(processor, "highpass", 50.0f);
    setPlainParameter(processor, "mix", 40.0f);
    // A single point gives a constant offset, so the expected sums do not depend on the clock.
    Access::putMotionLane(processor, 0, "depth", { { 0.0f, 30.0f } });
    Access::putMotionLane(processor, 1, "highpass", { { 0.0f, 40.0f } });
    Access::putMotionLane(processor, 2, "mix", { { 0.0f, 5.0f } });
    Access::putMotionLane(processor, 3, "mix", { { 0.0f, -12.5f } });

    const auto frame = Access::mergedSample(processor);
    EXPECT_FLOAT_EQ(frame.coreModulated[1], 127.0f) << "120 + 30 clamps";
    // 50 + 40 would be 90, above the lowpass value of 60.
    EXPECT_FLOAT_EQ(frame.coreModulated[7], 60.0f) << "the highpass lane is held at the lowpass";
    EXPECT_FLOAT_EQ(frame.coreModulated[3], 32.5f) << "two lanes on one target add up";
    EXPECT_FLOAT_EQ(frame.coreModulated[0], frame.coreBase[0]) << "an untouched value";

    processor.getMotionRecorder().setMotionMuted(true);
    EXPECT_FLOAT_EQ(Access::mergedSample(processor).coreModulated[1], 120.0f) << "muted lanes play nothing";
}

TEST(MotionLanePlayback, TapMapLanesSwitchTheWorkingMapOnAndClampItsGlobals)
{
    JorvQNTAudioProcessor processor;
    // 0.8 + 0.5 would be 1.3, so the spread of 1 expected below shows the clamp.
    processor.getCustomTapMap().setCustomTapSpread(0.8f);
    Access::putMotionLane(processor, 0, "customTapSpread", { { 0.0f, 0.5f } });
    Access::putMotionLane(processor, 1, "customTapSkewLeft", { { 0.0f, -0.25f } });
    // The map starts inactive, so the active flag in the frame comes from the lanes.
    ASSERT_FALSE(processor.getCustomTapMap().getCustomTapSnapshot().active);

    const auto frame = Access::mergedSample(processor);
    ASSERT_TRUE(frame.workingTapMapTaken);
    EXPECT_TRUE(frame.workingTapMap.active);
    EXPECT_FLOAT_EQ(frame.workingTapMap.spread, 1.0f);
    EXPECT_FLOAT_EQ(frame.workingTapMap.skewLeftOffset, -0.25f);
    EXPECT_FLOAT_EQ(frame.workingTapMap.effectiveSkewLeft, -0.25f) << "per-side values recomputed";
    EXPECT_FALSE(processor.getCustomTapMap().getCustomTapSnapshot().active) << "the model itself is not touched";
}

// A lane republished after the block took it plays nothing in that block.
TEST(MotionLanePlayback, ALaneRepublishedAfterTheBlockTookItPlaysNothingInThatBlock)
{
    JorvQNTAudioProcessor processor;
    Access::putMotionLane(processor, 0, "delayLeft", { { 0.0f, 4.0f } });
    Access::putMotionLane(processor, 1, "delayLeft", { { 0.0f, 1.5f } });

    auto block = Access::modulationBlock(processor);
    ASSERT_TRUE(block.motionPlaybackActive);
    // Order matters: the block is taken first and keeps both lanes listed, so the count stays 2,
    // and lane 0 gives neither its old 4 nor its new 100.
    Access::putMotionLane(processor, 0, "delayLeft", { { 0.0f, 100.0f } });
    MotionLaneOffsets offsets;
    ASSERT_EQ(processor.getAudioEngine().motionLaneOffsetsOfKind(block.motionLanes, noBeat, perSideMotionKind, offsets), 2);
    EXPECT_FLOAT_EQ(offsets[0].offset, 0.0f) << "republished";
    EXPECT_FLOAT_EQ(offsets[1].offset, 1.5f);
}

// The per-side merge adds each side's own lanes to that side only: every
// per-side target against the same sample merged without lanes.
TEST(MotionLanePlayback, PerSideMergeAddsEachTargetsLanesToItsSide)
{
    JorvQNTAudioProcessor processor;
    // Baseline taken before a lane is published; comparing with it keeps the test independent of
    // the parameters' defaults.
    const auto still = Access::mergedSample(processor);

    struct Lane { const char* parameterId; float value; };
    const Lane lanes[] { { "delayLeft", 4.0f }, { "delayLeft", 1.5f }, { "depthRight", 2.25f }, { "speedLeft", -3.0f },
                         { "feedbackRight", 6.0f }, { "laneLeft", 5.0f }, { "laneRight", -1.0f } };
    for (size_t k = 0; k < std::size(lanes); ++k)
        Access::putMotionLane(processor, (int) k, lanes[k].parameterId, { { 0.0f, lanes[k].value } });
    const auto frame = Access::mergedSample(processor);

    // Control c, side s: its lanes' sum (controls delay, depth, speed, feedback, lane).
    const float sums[5][2] { { 5.5f, 0.0f }, { 0.0f, 2.25f }, { -3.0f, 0.0f }, { 0.0f, 6.0f }, { 5.0f, -1.0f } };
    // The first four controls land in channelCore at an index looked up by control; the fifth,
    // lane, has its own perSideLane array and is checked afterwards. A zero in sums checks that a
    // lane on one side leaves the other side unchanged.
    for (int control = 0; control < 4; ++control)
    {
        const auto core = (size_t) mainSideControlCoreIndex[(size_t) control];
        for (size_t side = 0; side < 2; ++side)
            EXPECT_FLOAT_EQ(frame.channelCore[side][core], std::clamp(still.channelCore[side][core] + sums[control][side], 0.0f, 127.0f))
                << "control " << control << " side " << side;
    }
    for (size_t side = 0; side < 2; ++side)
        EXPECT_FLOAT_EQ(frame.perSideLane[side], std::clamp(still.perSideLane[side] + sums[4][side], 0.0f, 127.0f)) << "lane side " << side;
}

TEST(MotionLanePlayback, TheClockRunsOnlyWhileLanesPlay)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 480);
    processSilence(processor, 480);
    EXPECT_DOUBLE_EQ(processor.getAudioEngine().motionClockSeconds.load(), 0.0) << "no lane";

    Access::putMotionLane(processor, 0, "depth", { { 0.0f, 1.0f } });
    // 480 samples at 48000 Hz are 0.01 s, the step the clock must make in this block.
    processSilence(processor, 480);
    EXPECT_NEAR(processor.getAudioEngine().motionClockSeconds.load(), 0.01, 1.0e-9);

    processor.getMotionRecorder().setMotionMuted(true);
    processSilence(processor, 480);
    EXPECT_NEAR(processor.getAudioEngine().motionClockSeconds.load(), 0.01, 1.0e-9) << "muted";
}

TEST(MotionLanePlayback, ThirtyTwoPlayingLanesAllocateNothingOnTheAudioThread)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    // Twelve parameters over thirty-two lanes, so two or three lanes share a target. Loops run
    // from 0.05 s to 0.36 s.
    for (int lane = 0; lane < 32; ++lane)
    {
        std::vector<std::pair<float, float>> points;
        auto edit = Access::motionEditLanes(processor)[(size_t) lane];
        edit = {};
        edit.parameterId = coreParameterIds[(size_t) (lane % 12)];
        edit.target = jorv::qnt::motionTargetForParameterId(edit.parameterId);
        edit.loopSeconds = 0.05f + 0.01f * (float) lane;
        edit.hasMotion = true;
        for (int k = 0; k < 2048; ++k)
            edit.points.push_back({ edit.loopSeconds * (float) k / 2048.0f, 0.0f, (float) ((k % 40) - 20) });
        processor.getMotionRecorder().setMotionLane(lane, edit);
    }

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 256; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample(channel, i, 0.2f * std::sin(0.05f * (float) (block * 256 + i)));
        // Made after the buffer is filled, so its counts cover processBlock alone. The first block
        // counts too, so nothing may be allocated lazily on first use.
        const ScopedAllocationGuard guard;
        processor.processBlock(buffer, midi);
        EXPECT_EQ(guard.allocations() + guard.deallocations(), 0u) << "block " << block;
    }
    // 20 blocks of 256 samples are about 0.107 s, so this confirms that the lanes were playing
    // while the guard counted; the shortest loop has wrapped twice.
    EXPECT_GT(processor.getAudioEngine().motionClockSeconds.load(), 0.1);
}

TEST(MotionLanePlayback, CoreLanesOnLevelAndToneValuesTurnTheLevelDezipperOn)
{
    struct Case
    {
        const char* target;
        bool levelModulation;
    };
    // The global feedback counts as a level value, the per-side feedbackLeft does not.
    const Case cases[] {
        { "mix", true },       { "feedback", true }, { "lowpass", true },  { "highpass", true }, { "inputFilter", true },
        { "input", true },     { "inputHighpass", true }, { "outputGain", true }, { "delay", false }, { "depth", false },
        { "speed", false },    { "width", false },   { "feedbackLeft", false }, { "lfo1Depth", false },
    };
    for (const auto& c : cases)
    {
        JorvQNTAudioProcessor processor;
        Access::putMotionLane(processor, 0, c.target, { { 0.0f, 3.0f } });
        const auto block = Access::modulationBlock(processor);
        EXPECT_EQ(block.levelModulation, c.levelModulation) << c.target;
        EXPECT_TRUE(block.slewGuard) << c.target << ": a playing lane keeps the slew guard on";

        // A block is a snapshot, so muting shows in one taken afterwards.
        processor.getMotionRecorder().setMotionMuted(true);
        EXPECT_FALSE(Access::modulationBlock(processor).levelModulation) << c.target << " muted";
    }
}

namespace
{
// Phases and values are in double so that the reference is not rounded as the float lane is;
// publishLane narrows them.
struct PlayedLane
{
    const char* parameterId;
    float loopSeconds;
    std::vector<std::pair<double, double>> points; // phase, value; ascending
};

// A lane's offset at a loop phase as the points say, in double: the line
// through the points around the phase; before the first point and after the
// last one, the line from the last point to the first one a loop later.
double offsetAtPhase(const std::vector<std::pair<double, double>>& points, double phase)
{
    // Divides by the gap between the phases without a floor, so the points need distinct phases.
    // For depth at 0.05 the line runs from (-0.2, 4) to (0.1, 1): 4 - 3 * 0.25 / 0.3 = 1.5.
    const auto along = [phase](std::pair<double, double> a, std::pair<double, double> b) {
        return a.second + (b.second - a.second) * (phase - a.first) / (b.first - a.first);
    };
    const auto first = points.front(), last = points.back();
    if (phase < first.first)
        return along({ last.first - 1.0, last.second }, first);
    // The first segment whose end is not before the phase wins, so a phase on a point belongs to
    // the segment ending there.
    for (size_t k = 0; k + 1 < points.size(); ++k)
        if (phase <= points[k + 1].first)
            return along(points[k], points[k + 1]);
    return along(last, { first.first + 1.0, first.second });
}

void publishLane(JorvQNTAudioProcessor& processor, int index, const PlayedLane& played)
{
    MotionEditLane lane;
    lane.parameterId = played.parameterId;
    lane.target = motionTargetForParameterId(played.parameterId);
    lane.loopSeconds = played.loopSeconds;
    lane.hasMotion = true;
    // An edited lane keeps its points in seconds, so the phase is scaled by the loop: 0.5 in the
    // 0.7 s loop is 0.35 s.
    for (const auto& [phase, value] : played.points)
        lane.points.push_back({ (float) phase * played.loopSeconds, 0.0f, (float) value });
    processor.getMotionRecorder().setMotionLane(index, std::move(lane));
}

// The offsets one block plays with the motion clock at `seconds`, by lane
// (each lane here is its kind's only one, or the core kind's in lane order).
std::vector<float> playedOffsets(JorvQNTAudioProcessor& processor, const BlockContext& block, double seconds)
{
    processor.getAudioEngine().motionClockSeconds.store(seconds);
    std::vector<float> played;
    // This order of kinds yields depth, mix, delayLeft, customTapSpread, the order of walkedLanes.
    // The tests pair the two by index, so the orders must change together.
    for (const int kind : { 1, 6, 5 })
    {
        MotionLaneOffsets offsets;
        const int n = processor.getAudioEngine().motionLaneOffsetsOfKind(block.motionLanes, noBeat, kind, offsets);
        for (int k = 0; k < n; ++k)
            played.push_back(offsets[(size_t) k].offset);
    }
    return played;
}

// Loops of 1, 0.7, 2.3 and 0.45 s wrap at different moments, so a block holds lanes at unrelated
// places in their points.
const std::vector<PlayedLane> walkedLanes {
    { "depth", 1.0f, { { 0.1, 1.0 }, { 0.3, 5.0 }, { 0.6, -2.0 }, { 0.8, 4.0 } } },
    { "mix", 0.7f, { { 0.0, -3.0 }, { 0.5, 3.0 } } },
    { "delayLeft", 2.3f, { { 0.2, 6.0 }, { 0.25, -6.0 }, { 0.9, 0.5 } } },
    { "customTapSpread", 0.45f, { { 0.4, 0.3 }, { 0.7, -0.2 } } },
};
} // namespace

// One block plays its lanes control point after control point (3 kHz) over
// several loops, the clock then jumps back into an earlier loop and runs on:
// each point gives the offset the points say, whichever segment and loop the
// lane played at the point before.
TEST(MotionLanePlayback, PointAfterPointOneBlockFollowsThePointsAcrossSegmentsAndLoops)
{
    JorvQNTAudioProcessor processor;
    for (size_t lane = 0; lane < walkedLanes.size(); ++lane)
        publishLane(processor, (int) lane, walkedLanes[lane]);
    const auto block = Access::modulationBlock(processor);

    const auto checkAt = [&](double seconds) {
        const auto played = playedOffsets(processor, block, seconds);
        ASSERT_EQ(played.size(), walkedLanes.size());
        for (size_t lane = 0; lane < walkedLanes.size(); ++lane)
        {
            const double loops = seconds / (double) walkedLanes[lane].loopSeconds;
            const double expected = offsetAtPhase(walkedLanes[lane].points, loops - std::floor(loops));
            // The steepest segment, delayLeft from 6 to -6 within 0.05 of a loop, has a slope of
            // 240 per loop, which magnifies the float rounding of the phase; the tolerance leaves
            // room for that.
            ASSERT_NEAR(played[lane], expected, 2.0e-4) << walkedLanes[lane].parameterId << " at " << seconds << " s";
        }
    };
    // Five seconds cover just over two loops of the 2.3 s lane and eleven of the 0.45 s lane.
    for (int point = 0; point < 15000; ++point)
        checkAt(point / 3000.0);
    for (int point = 0; point < 3000; ++point)
        checkAt(1.2345 + point / 3000.0);
}

// A lane republished while a block plays gives 0 for the rest of that block,
// though the phase stays inside the segment it played (depth: 0.3..0.6), and
// its new points in the next block; a lane published beside the block's
// lanes changes none of them.
TEST(MotionLanePlayback, ALaneRepublishedWhilePointsPlayStopsAtOnceAndTheOthersPlayOn)
{
    JorvQNTAudioProcessor processor;
    for (size_t lane = 0; lane < walkedLanes.size(); ++lane)
        publishLane(processor, (int) lane, walkedLanes[lane]);
    const auto expectedAt = [](const PlayedLane& lane, double seconds) {
        const double loops = seconds / (double) lane.loopSeconds;
        return offsetAtPhase(lane.points, loops - std::floor(loops));
    };

    auto block = Access::modulationBlock(processor);
    // Runs depth from phase 0.35 to about 0.416, inside one segment, so there is a found segment
    // to hold on to when the lane is republished.
    for (int point = 0; point < 200; ++point)
        playedOffsets(processor, block, 0.35 + point / 3000.0);

    // The block was taken before this lane was published and does not list it, so the size stays 4
    // until the next block.
    publishLane(processor, 9, { "width", 1.0f, { { 0.5, 2.0 } } });
    const PlayedLane rewritten { "depth", 1.0f, { { 0.0, 10.0 }, { 0.5, 20.0 } } };
    publishLane(processor, 0, rewritten);
    // Goes on to phase 0.483, still before the old point at 0.6; a lane that reused its segment
    // without looking at the generation would play on here.
    for (int point = 200; point < 400; ++point)
    {
        const double seconds = 0.35 + point / 3000.0;
        const auto played = playedOffsets(processor, block, seconds);
        ASSERT_EQ(played.size(), 4u);
        EXPECT_EQ(played[0], 0.0f) << "republished, at " << seconds << " s";
        for (size_t lane = 1; lane < 4; ++lane)
            ASSERT_NEAR(played[lane], expectedAt(walkedLanes[lane], seconds), 2.0e-4) << walkedLanes[lane].parameterId;
    }

    block = Access::modulationBlock(processor);
    const auto played = playedOffsets(processor, block, 0.4);
    // Kind 1 comes out in lane order: depth in lane 0, mix in lane 1, width in lane 9. At phase
    // 0.4 the new depth points give 10 + 10 * 0.8 = 18.
    ASSERT_EQ(played.size(), 5u) << "the width lane joins the core lanes";
    EXPECT_NEAR(played[0], expectedAt(rewritten, 0.4), 2.0e-4) << "the new points";
    EXPECT_NEAR(played[1], expectedAt(walkedLanes[1], 0.4), 2.0e-4);
    EXPECT_EQ(played[2], 2.0f) << "width";
}

// Finite points whose difference overflows give 0 all along their segment,
// at every point of a block as at a fresh search, and the next segment plays.
TEST(MotionLanePlayback, ASegmentWhoseRiseOverflowsPlaysZeroPointAfterPoint)
{
    JorvQNTAudioProcessor processor;
    // From 3.0e38 to -3.0e38 is -6.0e38, past the float range of about 3.4e38. The rise from
    // -3.0e38 to 5 fits.
    publishLane(processor, 0, { "depth", 1.0f, { { 0.2, 3.0e38 }, { 0.4, -3.0e38 }, { 0.6, -3.0e38 }, { 0.8, 5.0 } } });
    const auto block = Access::modulationBlock(processor);
    for (int point = 0; point < 3000; ++point)
    {
        const double phase = point / 3000.0;
        const auto played = playedOffsets(processor, block, phase);
        ASSERT_EQ(played.size(), 1u);
        if (phase > 0.2 && phase < 0.4)
        {
            ASSERT_EQ(played[0], 0.0f) << phase;
        }
        else if (phase > 0.65 && phase < 0.75)
        {
            // Halfway, at phase 0.7, the value is -1.5e38, where 1.0e33 is less than one part in
            // 100000.
            ASSERT_NEAR(played[0], -3.0e38 + (5.0 + 3.0e38) * (phase - 0.6) / 0.2, 1.0e33) << phase;
        }
    }
}
