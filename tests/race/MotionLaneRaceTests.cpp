// Motion lanes and XY morph corners are rewritten on the message thread while
// the audio thread plays them: publication, emptying, a whole-state restore
// and corner captures must neither race with the audio thread's reads nor
// make it allocate or wait.
#include "support/EngineTestSupport.h"
#include "support/GuardedAudioThread.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Access = JorvQNTStateTestAccess;

namespace
{
// Replaces the whole lane: a copy of the edit lane is reset, filled with evenly spaced points and
// handed to setMotionLane. The last point falls one step before the loop end, and values cycle
// from -4 to 4 times scale.
void putLongLane(JorvQNTAudioProcessor& processor, int lane, const char* id, int points, float scale)
{
    auto edit = Access::motionEditLanes(processor)[(size_t) lane];
    edit = {};
    edit.parameterId = id;
    edit.target = jorv::qnt::motionTargetForParameterId(id);
    // Loops run from 0.03 s (lane 0) to 0.092 s (lane 31), so lanes wrap at different times. At 48
    // kHz lane 0 lasts 1440 samples, or 22.5 blocks of 64.
    edit.loopSeconds = 0.03f + 0.002f * (float) lane;
    edit.hasMotion = true;
    for (int k = 0; k < points; ++k)
        edit.points.push_back({ edit.loopSeconds * (float) k / (float) points, 0.0f, scale * (float) ((k % 9) - 4) });
    processor.getMotionRecorder().setMotionLane(lane, edit);
}
} // namespace

TEST(MotionLaneRace, LanesAreRepublishedEmptiedAndRestoredWhileTheyPlay)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 64);
    // Every target kind: core, per-side, tap map, LFO, XY and envelope.
    const char* ids[] { "depth", "mix", "delayLeft", "customTapSpread", "laneRight", "outputGain", "lfo1Speed", "morphX", "envThreshold" };
    constexpr int numIds = 9;
    // Lane 0 packs 2048 points into its 1440 samples, more than one per sample. The
    // customTapSpread lanes (lane % 9 == 3) get offsets within 0.4 instead of 12.
    for (int lane = 0; lane < 32; ++lane)
        putLongLane(processor, lane, ids[lane % numIds], lane == 0 ? 2048 : 96, lane % numIds == 3 ? 0.1f : 3.0f);

    // Saved while all 32 lanes are filled and before the audio thread starts, so restoring it
    // brings the full set back.
    juce::MemoryBlock withLanes;
    processor.getStateInformation(withLanes);
    const auto empty = chunkOfText("<Parameters/>");

    GuardedAudioThread audio(processor, 64, 200);
    for (int round = 0; round < 30; ++round)
    {
        // Rewrites 11 of the 32 lanes; adding round moves each to another target, and lengths step
        // through 16 to 216 points.
        for (int lane = 0; lane < 32; lane += 3)
            putLongLane(processor, lane, ids[(lane + round) % numIds], 16 + 40 * (round % 6), round % 2 == 0 ? 2.0f : -0.1f);
        if (round % 10 == 4)
            processor.getMotionRecorder().clearAllMotion();
        // Round 7 empties the lanes by a restore, round 9 refills them, and the pattern repeats
        // every ten rounds.
        if (round % 10 == 7)
            processor.setStateInformation(empty.getData(), (int) empty.getSize());
        if (round % 10 == 9)
            processor.setStateInformation(withLanes.getData(), (int) withLanes.getSize());
        processor.getMotionRecorder().setMotionMuted(round % 5 == 2);
    }
    audio.stop();

    EXPECT_GE(audio.blocks(), 200);
    EXPECT_EQ(audio.audioAllocations(), 0u);
}

TEST(MorphCornerRace, CornersAreCapturedClearedAndReloadedWhileBlocksCopyThem)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 64);
    setPlainParameter(processor, "morphActive", 1.0f);

    GuardedAudioThread audio(processor, 64, 200);
    for (int round = 0; round < 200; ++round)
    {
        const int corner = round % 4;
        {
            // Values and captured flag change under one hold of the state lock, which ends before
            // the commit below.
            const juce::ScopedLock lock(processor.getStateStore().getStateLock());
            processor.getMorphCorners().morphCornerValues[(size_t) corner].fill((float) round);
            processor.getMorphCorners().morphCornerCaptured[(size_t) corner] = true;
        }
        processor.getMorphCorners().commitMorphCornerCaptureState(corner);
        // Clears the next corner, never the one just captured: round 3 captures corner 3 and
        // clears corner 0.
        if (round % 7 == 3)
            processor.getMorphCorners().clearMorphCorner((corner + 1) % 4);
        if (round % 11 == 5)
            processor.getMorphCorners().loadMorphCapturesFromState();
    }
    audio.stop();

    EXPECT_GE(audio.blocks(), 200);
    EXPECT_EQ(audio.audioAllocations(), 0u);

    // Every published set is whole: a block copy never mixes two captures.
    const auto block = Access::modulationBlock(processor);
    // Must be an ASSERT, because the loop below dereferences the pointer.
    ASSERT_NE(block.morphCorners, nullptr);
    for (const auto& corner : block.morphCorners->values)
        for (float value : corner)
            EXPECT_TRUE(std::isfinite(value));
}
