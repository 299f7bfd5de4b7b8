/*
 * Tests how parameter changes become motion lanes and how those lanes play back. The fixture
 * drives a real processor through a clock the tests step by hand: a test arms the recorder, moves
 * controls at chosen times, then disarms, which closes the loops and puts the controls back.
 * Results are read from the edit lanes, which hold points as offsets from a baseline, and from the
 * runtime lanes and the engine's motion clock. The later tests add a second thread, to hold the
 * audio callback or the state lock at a known point while changes are made.
 */
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Access = JorvQNTStateTestAccess;

namespace
{
// A processor whose millisecond clock the test steps, with a host tempo and
// no musical position unless a test gives one.
struct RecorderFixture
{
    JorvQNTAudioProcessor processor;
    // Shared with the clock callback, which keeps its own copy of the pointer. A write through now
    // is therefore what the processor reads next, and the value outlives this member while the
    // processor is being destroyed.
    std::shared_ptr<double> now = std::make_shared<double>(1000.0);

    RecorderFixture()
    {
        processor.setMillisecondClock([clock = now] { return *clock; });
        Access::setLastBlockTempo(processor, 120.0, 0.0, false);
    }

    // Times in the tests count from a base of 1000 ms, so at(40.0) makes the processor read 1040.
    void at(double milliseconds) { *now = 1000.0 + milliseconds; }

    void change(const char* id, float value, double milliseconds)
    {
        // The clock moves first because a change is recorded with the time read when it is made.
        at(milliseconds);
        setPlainParameter(processor, id, value);
    }

    const jorv::qnt::MotionEditLane& lane(int index) { return Access::motionEditLanes(processor)[(size_t) index]; }

    // A lane counts only while it holds motion or is recording, so an id left behind in an emptied
    // lane is not found. The result is -1 when there is none, and lane() does no range check, so
    // test the index before using it where a lane may be absent.
    int laneOf(const char* id)
    {
        for (int i = 0; i < 32; ++i)
            if (lane(i).parameterId == id && (lane(i).hasMotion || lane(i).recording))
                return i;
        return -1;
    }
};
} // namespace

TEST(MotionRecorder, ArmingTakesEveryBaselineOnceAndDisarmingIdleDoesNothing)
{
    RecorderFixture f;
    // Expectations compare against this starting value rather than a fixed number, so only the
    // change in generation matters.
    const int generation = f.processor.getMotionRecorder().getMotionGeneration();
    f.processor.getMotionRecorder().setMotionRecordArmed(false);
    EXPECT_EQ(f.processor.getMotionRecorder().getMotionGeneration(), generation) << "disarming while not armed";

    f.processor.getMotionRecorder().setMotionRecordArmed(true);
    EXPECT_EQ(f.processor.getMotionRecorder().getArmBaselines().size(), 78u);
    EXPECT_EQ(f.processor.getMotionRecorder().getMotionGeneration(), generation + 1);
    f.processor.getMotionRecorder().setMotionRecordArmed(true);
    EXPECT_EQ(f.processor.getMotionRecorder().getMotionGeneration(), generation + 1) << "arming twice";

    f.processor.getMotionRecorder().setMotionRecordArmed(false);
    EXPECT_EQ(f.processor.getMotionRecorder().getArmBaselines().size(), 0u);
    EXPECT_FALSE(f.processor.getMotionRecorder().isMotionRecordArmed());
}

TEST(MotionRecorder, DisarmClosesTheLoopFreeOrQuantised)
{
    struct Case
    {
        const char* name;
        bool syncMode;
        int quantise;
        double heldMs;
        float loopSeconds;
    };
    for (const auto& c : { Case { "1.3 s is 2.6 half-second units: 3", true, 2, 1300.0, 1.5f },
                           Case { "0.1 s rounds to no unit and is raised to one", true, 2, 100.0, 0.5f },
                           Case { "quarter beats at 120 BPM", true, 0, 1010.0, 1.0f },
                           Case { "free: 5 ms is raised to 20 ms", false, 2, 5.0, 0.02f },
                           Case { "free: 75 s is limited to 60 s", false, 2, 75000.0, 60.0f },
                           Case { "free: as held", false, 2, 1234.0, 1.234f } })
    {
        RecorderFixture f;
        setPlainParameter(f.processor, "syncMode", c.syncMode ? 1.0f : 0.0f);
        Access::motionRecordQuantize(f.processor) = c.quantise;
        f.processor.getMotionRecorder().setMotionRecordArmed(true);
        f.change("mix", 90.0f, 0.0);
        // Halfway through the hold. Even the shortest case puts this change at 2.5 ms, beyond the
        // two milliseconds within which a point would replace the one before it.
        f.change("mix", 70.0f, c.heldMs * 0.5);
        f.at(c.heldMs);
        f.processor.getMotionRecorder().setMotionRecordArmed(false);

        const int index = f.laneOf("mix");
        ASSERT_GE(index, 0) << c.name;
        EXPECT_NEAR(f.lane(index).loopSeconds, c.loopSeconds, 1.0e-4f) << c.name;
        EXPECT_FALSE(f.lane(index).syncRecorded) << c.name << ": no musical position";
        EXPECT_FLOAT_EQ(f.lane(index).loopBeats, 0.0f) << c.name;
    }
}

// With a musical position the length comes from host beats: 13.7 - 10.5 is 3.2 beats, which closes
// to 3, and 3 beats at 120 BPM last 1.5 s. The stepped clock agrees with the host, since 1600 ms
// is also 3.2 beats.
TEST(MotionRecorder, ABeatSyncedLaneClosesToWholeUnitsWithItsOffset)
{
    RecorderFixture f;
    setPlainParameter(f.processor, "syncMode", 1.0f);
    Access::motionRecordQuantize(f.processor) = 2;
    // Set before the first change, because the lane takes its starting beat from the position
    // current at that moment.
    Access::setLastBlockTempo(f.processor, 120.0, 10.5, true);
    f.processor.getMotionRecorder().setMotionRecordArmed(true);
    f.change("depth", 60.0f, 0.0);
    // Host position and clock have to move together by hand. From 10.5 to 12.0 is 1.5 beats, the
    // same span as the 750 ms given to the next change.
    Access::setLastBlockTempo(f.processor, 120.0, 12.0, true);
    f.change("depth", 70.0f, 750.0);
    Access::setLastBlockTempo(f.processor, 120.0, 13.7, true);
    f.at(1600.0);
    f.processor.getMotionRecorder().setMotionRecordArmed(false);

    const auto& lane = f.lane(f.laneOf("depth"));
    EXPECT_TRUE(lane.syncRecorded);
    EXPECT_FLOAT_EQ(lane.loopBeats, 3.0f) << "3.2 units, nearest 3";
    EXPECT_FLOAT_EQ(lane.loopSeconds, 1.5f);
    EXPECT_FLOAT_EQ(lane.syncOffsetBeats, 1.5f) << "10.5 modulo 3";
    ASSERT_EQ(lane.points.size(), 2u);
    EXPECT_FLOAT_EQ(lane.points[1].beats, 1.5f) << "host beats since the start";
    // The runtime lane keeps its own atomic copy of the flag, so closing the loop has to update
    // both lanes.
    EXPECT_TRUE(Access::motionRuntimeLanes(f.processor)[(size_t) f.laneOf("depth")].syncRecorded.load());
}

TEST(MotionRecorder, PointsCloserThanTwoMillisecondsReplaceAndAStillGestureLeavesNothing)
{
    RecorderFixture f;
    f.processor.getMotionRecorder().setMotionRecordArmed(true);
    f.change("speed", 50.0f, 0.0);
    // Only 1 ms after the first point, so it overwrites that point's value instead of adding a
    // second one.
    f.change("speed", 55.0f, 1.0);
    const auto& lane = f.lane(f.laneOf("speed"));
    ASSERT_EQ(lane.points.size(), 1u);
    EXPECT_FLOAT_EQ(lane.points[0].value, 55.0f - 38.0f) << "the offset from the baseline 38";
    EXPECT_TRUE(lane.recording);
    EXPECT_EQ(f.processor.getMotionRecorder().getRecordingLaneCount(), 1);
    EXPECT_TRUE(f.processor.getMotionRecorder().isMotionRecording());

    // Touching without moving: only the baseline value itself, twice.
    f.change("feedback", 22.0f, 100.0);
    f.change("width", 88.0f, 200.0);
    f.at(300.0);
    f.processor.getMotionRecorder().setMotionRecordArmed(false);
    // One point is enough to keep a lane if it lies away from the baseline: speed holds an offset
    // of 17. Feedback and width hold only zero offsets and are dropped at disarm.
    EXPECT_GE(f.laneOf("speed"), 0);
    EXPECT_LT(f.laneOf("feedback"), 0);
    EXPECT_LT(f.laneOf("width"), 0);
    EXPECT_EQ(f.processor.getMotionRecorder().getActiveLaneCount(), 1);
}

TEST(MotionRecorder, TheTwoThousandFortyNinthPointDropsTheSecond)
{
    RecorderFixture f;
    f.processor.getMotionRecorder().setMotionRecordArmed(true);
    // Steps of 3 ms keep neighbouring points from merging, so every change asks for a place of its
    // own. The last one, i = 2048, falls at 6.144 s.
    for (int i = 0; i < 2049; ++i)
        f.change("mix", (float) (i % 100), 3.0 * i);
    const auto& points = f.lane(f.laneOf("mix")).points;
    // A full lane makes room by removing index 1, here the point at 3 ms, so the one at 6 ms moves
    // up. Index 0 must survive because the other times are measured from it.
    ASSERT_EQ(points.size(), 2048u);
    EXPECT_FLOAT_EQ(points[0].seconds, 0.0f) << "the gesture's start stays";
    EXPECT_FLOAT_EQ(points[1].seconds, 0.006f) << "the old second point is gone";
    EXPECT_FLOAT_EQ(points.back().seconds, 6.144f);
}

TEST(MotionRecorder, AThirtyThirdControlTakesALaneFromTwentyFourOnOrIsDropped)
{
    RecorderFixture f;
    const auto& ids = coreParameterIds;
    int lane = 0;
    std::vector<const char*> used;
    // Fills all 32 lanes with one control each, leaving none free. The lane test in the inner
    // condition also stops later rows from adding more, and used[i] names the control in lane i.
    for (const auto& row : lfoParameterIds)
        for (int column = lfoSpeed; column <= lfoPhase && lane < 32; ++column, ++lane)
        {
            Access::putMotionLane(f.processor, lane, row[(size_t) column], { { 0.0f, 1.0f }, { 0.5f, 2.0f } });
            used.push_back(row[(size_t) column]);
        }
    f.processor.getMotionRecorder().setMotionRecordArmed(true);
    f.change(ids[0], 70.0f, 0.0);
    // With no free lane, the new control takes the first one in the range 24 to 31 that is not
    // recording. Lanes 0 to 23 are never given up this way.
    EXPECT_EQ(f.laneOf(ids[0]), 24);
    EXPECT_EQ(f.lane(24).parameterId, "delay") << used[24] << "'s motion is lost";

    // Make lanes 25..31 record too: the next new control finds no lane.
    for (int i = 1; i <= 7; ++i)
        f.change(used[(size_t) (24 + i)], 50.0f, 10.0 * i);
    // Lane 24 records delay and 25 to 31 record their own controls, so nothing in that range may
    // be taken. The change is dropped, and the count stays at those 8 lanes.
    f.change(ids[1], 100.0f, 100.0);
    EXPECT_LT(f.laneOf("depth"), 0);
    EXPECT_EQ(f.processor.getMotionRecorder().getRecordingLaneCount(), 8);
}

// A recording that starts on a lane holding motion discards that motion: the
// lanes left with motion are what plays, so the count, the playback flag and
// the clock follow them at once, not only when the recording closes.
TEST(MotionRecorder, RecordingOverALaneWithMotionCountsOnlyTheLanesStillHoldingIt)
{
    using Setup = std::function<void(RecorderFixture&)>;
    struct Case
    {
        const char* name;
        Setup setup;
        const char* recorded;
        int lanesWithMotion;
    };
    // Goes through arming and disarming rather than writing a lane directly, so the motion that is
    // later discarded was left by a real recording.
    const Setup recordMixOnce = [](RecorderFixture& f) {
        f.processor.getMotionRecorder().setMotionRecordArmed(true);
        f.change("mix", 60.0f, 0.0);
        f.change("mix", 80.0f, 300.0);
        f.at(600.0);
        f.processor.getMotionRecorder().setMotionRecordArmed(false);
    };
    // Leaves no lane free, so recording a further control has to take lane 24 and the lanes with
    // motion fall from 32 to 31.
    const Setup thirtyTwoLanes = [](RecorderFixture& f) {
        int lane = 0;
        for (const auto& row : lfoParameterIds)
            for (int column = lfoSpeed; column <= lfoPhase && lane < 32; ++column, ++lane)
                Access::putMotionLane(f.processor, lane, row[(size_t) column], { { 0.0f, 1.0f }, { 0.5f, 2.0f } });
    };
    // The lane is built in a second processor and carried over as saved state, so the one under
    // test has motion it never recorded itself.
    const Setup restoredMixLane = [](RecorderFixture& f) {
        JorvQNTAudioProcessor source;
        Access::putMotionLane(source, 3, "mix", { { 0.0f, 5.0f }, { 0.5f, -5.0f } });
        const auto chunk = hostStateOf(source);
        f.processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
    };
    // Each case gives a starting set of lanes, the control then recorded, and how many lanes
    // should still hold motion while that recording is open.
    const Case cases[] = {
        { "its own lane, recorded earlier and the only one", recordMixOnce, "mix", 0 },
        { "its own lane, restored from a saved state", restoredMixLane, "mix", 0 },
        { "its own lane beside another lane",
          [](RecorderFixture& f) {
              Access::putMotionLane(f.processor, 0, "mix", { { 0.0f, 5.0f } });
              Access::putMotionLane(f.processor, 1, "depth", { { 0.0f, 5.0f } });
          },
          "mix", 1 },
        { "lane 24 taken from another control by a 33rd", thirtyTwoLanes, "delay", 31 },
        { "a lane cleared before recording again",
          [](RecorderFixture& f) {
              Access::putMotionLane(f.processor, 0, "mix", { { 0.0f, 5.0f } });
              f.processor.getMotionRecorder().clearMotionForParameter("mix");
          },
          "mix", 0 },
    };
    for (const auto& c : cases)
    {
        RecorderFixture f;
        f.processor.prepareToPlay(48000.0, 480);
        c.setup(f);
        auto& recorder = f.processor.getMotionRecorder();
        recorder.setMotionRecordArmed(true);
        // Placed at 2000 ms so that time does not run backwards after a setup that has already
        // stepped the clock to 600 ms. The recording stays open for all the checks that follow.
        f.change(c.recorded, 30.0f, 2000.0);
        ASSERT_EQ(recorder.getRecordingLaneCount(), 1) << c.name;

        int holding = 0;
        // Counted from the lanes themselves, so the recorder's own count and playback flag are
        // checked against the data they should follow.
        for (const auto& lane : recorder.getMotionEditLanes())
            holding += lane.hasMotion ? 1 : 0;
        EXPECT_EQ(holding, c.lanesWithMotion) << c.name;
        EXPECT_EQ(recorder.getActiveLaneCount(), c.lanesWithMotion) << c.name;
        EXPECT_EQ(recorder.hasPlayingLanes(), c.lanesWithMotion > 0) << c.name;

        // The clock runs only while a lane plays: 480 samples at 48 kHz.
        const double before = f.processor.getAudioEngine().motionClockSeconds.load();
        processSilence(f.processor, 480);
        const double expectedStep = c.lanesWithMotion > 0 ? 0.01 : 0.0;
        EXPECT_NEAR(f.processor.getAudioEngine().motionClockSeconds.load() - before, expectedStep, 1.0e-9) << c.name;
    }
}

// Muted motion is discarded rather than recorded over: the first change removes both old lanes and
// lifts the mute. Depth then gets lane 0, which shows that the lanes were really freed.
TEST(MotionRecorder, RecordingWhileMutedStartsOver)
{
    RecorderFixture f;
    Access::putMotionLane(f.processor, 0, "mix", { { 0.0f, 5.0f } });
    Access::putMotionLane(f.processor, 1, "delay", { { 0.0f, 5.0f } });
    f.processor.getMotionRecorder().setMotionMuted(true);
    ASSERT_TRUE(f.processor.getMotionRecorder().isMotionPlaybackMuted());

    f.processor.getMotionRecorder().setMotionRecordArmed(true);
    f.change("depth", 50.0f, 0.0);
    EXPECT_FALSE(f.processor.getMotionRecorder().isMotionPlaybackMuted());
    EXPECT_EQ(f.laneOf("mix"), -1);
    EXPECT_EQ(f.laneOf("delay"), -1);
    EXPECT_EQ(f.laneOf("depth"), 0);
    // Lane 1 is not reused by depth, so its runtime side must have been switched off explicitly or
    // the old motion would still be marked active.
    EXPECT_FALSE(Access::motionRuntimeLanes(f.processor)[1].active.load());
}

TEST(MotionRecorder, MuteNeedsALaneAndClearingTheLastLaneUnmutes)
{
    RecorderFixture f;
    f.processor.getMotionRecorder().setMotionMuted(true);
    EXPECT_FALSE(f.processor.getMotionRecorder().isMotionPlaybackMuted()) << "no lane at all";

    Access::putMotionLane(f.processor, 0, "mix", { { 0.0f, 5.0f } });
    Access::putMotionLane(f.processor, 1, "depth", { { 0.0f, 5.0f } });
    f.processor.getMotionRecorder().setMotionMuted(true);
    EXPECT_TRUE(f.processor.getMotionRecorder().isMotionPlaybackMuted());
    EXPECT_TRUE(f.processor.getMotionRecorder().getMotionLanePresentation("mix").muted);

    // Clearing returns true only when there was motion to remove. Speed has none, and the call
    // leaves the other lanes and the mute as they were.
    EXPECT_FALSE(f.processor.getMotionRecorder().clearMotionForParameter("speed"));
    EXPECT_TRUE(f.processor.getMotionRecorder().clearMotionForParameter("mix"));
    EXPECT_FALSE(f.processor.getMotionRecorder().hasMotionForParameter("mix"));
    EXPECT_TRUE(f.processor.getMotionRecorder().isMotionPlaybackMuted()) << "a lane is left";
    EXPECT_TRUE(f.processor.getMotionRecorder().clearMotionForParameter("depth"));
    EXPECT_FALSE(f.processor.getMotionRecorder().isMotionPlaybackMuted());
    EXPECT_EQ(f.processor.getMotionRecorder().getActiveLaneCount(), 0);
    EXPECT_FALSE(Access::motionRuntimeLanes(f.processor)[1].active.load());
}

// Covers controls whose values are kept in different places: a plain parameter, a side override,
// the tap map's spread and a morph position. Each needs its own way back to the value it had when
// armed.
TEST(MotionRecorder, DisarmPutsEveryRecordedControlBackToItsBaseline)
{
    RecorderFixture f;
    setPlainParameter(f.processor, "lfo2Depth", -20.0f);
    f.processor.getCustomTapMap().setCustomTapSpread(0.1f);
    f.processor.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 80.0f, false); // left delay overrides at 80
    f.processor.getMotionRecorder().setMotionRecordArmed(true);

    f.change("lfo2Depth", 30.0f, 0.0);
    f.change("delayLeft", 100.0f, 10.0);
    f.at(20.0);
    // The spread is set through the tap map and not by parameter id, so change() cannot be used
    // and the clock is stepped separately first. The recorded offset is -0.6 - 0.1 = -0.7.
    f.processor.getCustomTapMap().setCustomTapSpread(-0.6f);
    f.change("morphX", 10.0f, 30.0);
    f.at(500.0);
    f.processor.getMotionRecorder().setMotionRecordArmed(false);

    EXPECT_FLOAT_EQ(plainValue(f.processor, "lfo2Depth"), -20.0f);
    EXPECT_NEAR(plainValue(f.processor, "delayLeft"), 80.0f, 0.01f);
    EXPECT_FLOAT_EQ(plainValue(f.processor, "delayLeftEnabled"), 1.0f) << "the side's switch is written back";
    EXPECT_NEAR(f.processor.getCustomTapMap().getCustomTapSnapshot().spread, 0.1f, 1.0e-6f);
    EXPECT_FALSE(f.processor.getCustomTapMap().getCustomTapSnapshot().active) << "the map's switch as it was";

    for (const char* id : { "lfo2Depth", "delayLeft", "customTapSpread", "morphX" })
    {
        const auto presentation = f.processor.getMotionRecorder().getMotionLanePresentation(id);
        EXPECT_TRUE(presentation.supported && presentation.active && ! presentation.recording) << id;
    }
    EXPECT_FLOAT_EQ(f.lane(f.laneOf("lfo2Depth")).points[0].value, 50.0f) << "30 - (-20)";
    EXPECT_FLOAT_EQ(f.lane(f.laneOf("customTapSpread")).points[0].value, -0.7f);
    EXPECT_FALSE(f.processor.getMotionRecorder().getMotionLanePresentation("lfo1Page").supported);

    // The recorded state is written: the lanes are in the tree.
    const auto motion = f.processor.getValueTreeState().state.getChildWithName("MotionCapture");
    // One child for each recorded control: lfo2Depth, delayLeft, customTapSpread and morphX.
    EXPECT_EQ(motion.getNumChildren(), 4);
}

// The engine's depth follows the recorded loop once the gesture is closed.
TEST(MotionRecorder, ARecordedDepthGesturePlaysBackInALoop)
{
    RecorderFixture f;
    auto& processor = f.processor;
    processor.prepareToPlay(48000.0, 480);
    processSilence(processor, 480);

    processor.getMotionRecorder().setMotionRecordArmed(true);
    f.change("depth", 52.0f, 0.0);   // +10 from the baseline 42
    f.change("depth", 72.0f, 500.0); // +30
    f.change("depth", 42.0f, 1000.0);
    f.at(1000.0);
    processor.getMotionRecorder().setMotionRecordArmed(false);

    EXPECT_FLOAT_EQ(plainValue(processor, "depth"), 42.0f) << "the knob is back where it was";
    ASSERT_EQ(processor.getMotionRecorder().getActiveLaneCount(), 1);
    // The probes below rely on this zero: their block counts add up to 25, 75, 125 and 145 blocks,
    // which are loop times only if playback starts at the beginning.
    EXPECT_DOUBLE_EQ(processor.getAudioEngine().motionClockSeconds.load(), 0.0);

    const auto depthAt = [&] { return Access::mergedSample(processor).channelCore[0][1]; };
    struct Probe
    {
        int blocks; // of 10 ms each, rendered before the probe
        float depth;
    };
    // Points (0, +10), (0.5, +30), (0.999999, 0) over a one-second loop.
    for (const auto& probe : { Probe { 25, 62.0f }, Probe { 50, 57.0f }, Probe { 50, 62.0f }, Probe { 20, 70.0f } })
    {
        for (int i = 0; i < probe.blocks; ++i)
            processSilence(processor, 480);
        EXPECT_NEAR(depthAt(), probe.depth, 0.05f) << "at " << processor.getAudioEngine().motionClockSeconds.load() << " s";
    }
}

namespace
{
// A play head that runs a piece of work on the audio thread, inside the
// callback, then holds the callback there until the test lets it go.
class HoldingPlayHead final : public juce::AudioPlayHead
{
public:
    std::function<void()> workInsideCallback;

    // Only the first call holds the callback. The method is const in the base class, which is why
    // the state it changes is mutable.
    juce::Optional<PositionInfo> getPosition() const override
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Once released, later queries return at once, so further blocks cannot block on a test
        // that has moved on.
        if (done)
            return {};
        // Runs with the mutex held, so the work must not call waitUntilInside() or release(),
        // which lock the same mutex.
        if (workInsideCallback)
            workInsideCallback();
        // Set after the work, so when waitUntilInside() returns, an edit made inside the callback
        // is already complete.
        inside = true;
        changed.notify_all();
        // The wait releases the mutex, which lets the test thread in, and the condition guards
        // against spurious wakeups.
        changed.wait(lock, [this] { return released; });
        done = true;
        return {};
    }

    void waitUntilInside()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return inside; });
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable bool inside = false, released = false, done = false;
};
} // namespace

// The tap map's motion feed ignores only what the audio callback writes
// itself: a user's spread edit made while a callback runs on the audio thread
// is recorded like any other.
TEST(MotionRecorder, OnlyTheCallbacksOwnThreadKeepsTapMapEditsFromRecording)
{
    struct Case { const char* name; bool editFromCallback; bool recorded; };
    const Case cases[] { { "edit on the message thread during a callback", false, true },
                         { "edit made by the callback itself", true, false } };

    for (const auto& c : cases)
    {
        RecorderFixture f;
        f.processor.prepareToPlay(48000.0, 64);
        // Set before arming, so 0.1 is the baseline and the later edit to -0.4 is a real movement.
        f.processor.getCustomTapMap().setCustomTapSpread(0.1f);
        f.processor.getMotionRecorder().setMotionRecordArmed(true);

        HoldingPlayHead playHead;
        if (c.editFromCallback)
            playHead.workInsideCallback = [&f] { f.processor.getCustomTapMap().setCustomTapSpread(-0.4f); };
        f.processor.setPlayHead(&playHead);

        // The block runs on its own thread so that this one can act while the callback is held.
        // Both cases make the same edit during the callback and differ only in the thread that
        // makes it.
        std::thread audio([&f] { processSilence(f.processor, 64); });
        playHead.waitUntilInside();
        ASSERT_TRUE(f.processor.getAudioEngine().isInsideAudioCallback()) << c.name;
        f.at(10.0);
        if (! c.editFromCallback)
            f.processor.getCustomTapMap().setCustomTapSpread(-0.4f);
        playHead.release();
        audio.join();
        // The processor outlives playHead, which is declared after it, so the pointer is taken
        // back before playHead is destroyed. Joining first ensures that no callback is still using
        // it.
        f.processor.setPlayHead(nullptr);

        EXPECT_EQ(f.laneOf("customTapSpread") >= 0, c.recorded) << c.name;
    }
}

//==============================================================================
// Changes that meet the state lock held by another thread (a host saving or
// restoring) wait and are recorded later, with the time they were made.
namespace
{
// Holds a lock on a thread of its own until let go.
class LockHolder
{
public:
    // A separate thread is needed because a JUCE critical section can be entered again by the
    // thread that owns it: held on the test's thread, it would not stand in the way of the
    // changes.
    explicit LockHolder(juce::CriticalSection& lock)
        : thread([this, &lock] {
              const juce::ScopedLock held(lock);
              locked.signal();
              release.wait();
          })
    {
        // Returns only once the lock is really held, so a change made after construction is sure
        // to meet it.
        locked.wait();
    }
    ~LockHolder() { letGo(); }

    // May be called early and again by the destructor: the joinable check skips the second join.
    // After it returns, the lock is free.
    void letGo()
    {
        release.signal();
        if (thread.joinable())
            thread.join();
    }

private:
    // The events are declared before the thread because members are built in that order and the
    // thread uses both as soon as it starts.
    juce::WaitableEvent locked, release;
    std::thread thread;
};

// One way in which waiting changes get taken in, tried once the lock is free.
struct PendingRoute
{
    const char* name;
    std::function<void(RecorderFixture&)> take;
};
} // namespace

// Each route moves on to 500 ms before the queue is emptied, so a change stamped when taken in,
// instead of when made, would show up as a point at 0.5 s.
TEST(MotionRecorder, ChangesMetByAHeldStateLockLandInOrderWithTheirOwnTimes)
{
    const PendingRoute routes[] {
        { "the next change", [](RecorderFixture& f) { f.change("mix", 110.0f, 500.0); } },
        { "the timer", [](RecorderFixture& f) { f.at(500.0); f.processor.timerCallback(); } },
        { "disarming", [](RecorderFixture& f) { f.at(500.0); f.processor.getMotionRecorder().setMotionRecordArmed(false); } },
        { "clearing another control", [](RecorderFixture& f) { f.at(500.0); EXPECT_FALSE(f.processor.getMotionRecorder().clearMotionForParameter("mix")); } },
    };
    for (const auto& route : routes)
    {
        RecorderFixture f;
        f.processor.getMotionRecorder().setMotionRecordArmed(true);
        f.change("speed", 50.0f, 0.0); // baseline 38
        {
            // While the lock is held, nothing reaches the lanes: speed keeps its first point, and
            // the three speed changes and one depth change make the 4 that wait. The end of the
            // block releases the lock.
            LockHolder host(f.processor.getStateStore().getStateLock());
            f.change("speed", 55.0f, 10.0);
            f.change("speed", 60.0f, 20.0);
            f.change("speed", 45.0f, 30.0);
            f.change("depth", 60.0f, 40.0); // baseline 42
            EXPECT_EQ(f.lane(f.laneOf("speed")).points.size(), 1u) << route.name;
            EXPECT_LT(f.laneOf("depth"), 0) << route.name;
            EXPECT_EQ(f.processor.getMotionRecorder().pendingMotionPointCount(), 4u) << route.name;
        }
        route.take(f);
        EXPECT_EQ(f.processor.getMotionRecorder().pendingMotionPointCount(), 0u) << route.name;

        const int speed = f.laneOf("speed");
        ASSERT_GE(speed, 0) << route.name;
        const auto& points = f.lane(speed).points;
        const float seconds[] { 0.0f, 0.01f, 0.02f, 0.03f };
        // Values less the baseline 38: 50, 55, 60 and 45 become 12, 17, 22 and 7.
        const float offsets[] { 12.0f, 17.0f, 22.0f, 7.0f };
        ASSERT_EQ(points.size(), 4u) << route.name;
        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(points[k].seconds, seconds[k], 1.0e-6f) << route.name << ", point " << k;
            EXPECT_FLOAT_EQ(points[k].value, offsets[k]) << route.name << ", point " << k;
        }
        const int depth = f.laneOf("depth");
        ASSERT_GE(depth, 0) << route.name;
        EXPECT_DOUBLE_EQ(f.lane(depth).startMs, 1040.0) << route.name << ": the lane starts when the change was made";
        ASSERT_EQ(f.lane(depth).points.size(), 1u) << route.name;
        EXPECT_FLOAT_EQ(f.lane(depth).points[0].value, 18.0f) << route.name;
        // Only the first route records mix. In the others there is no such lane, and 32 serves as
        // a bound that a valid index always meets.
        EXPECT_LT(depth, f.laneOf("mix") < 0 ? 32 : f.laneOf("mix")) << route.name << ": depth took its lane before the later change";
    }
}

TEST(MotionRecorder, AFullQueueOfWaitingChangesLosesOnlyTheNewest)
{
    RecorderFixture f;
    f.processor.getMotionRecorder().setMotionRecordArmed(true);
    f.change("speed", 40.0f, 0.0);
    // Eight more than the 512 places in the queue, so the changes from i = 513 on are the ones
    // lost.
    constexpr int noted = 520;
    {
        LockHolder host(f.processor.getStateStore().getStateLock());
        for (int i = 1; i <= noted; ++i)
            f.change("speed", 40.0f + (float) (i % 50), 3.0 * i);
        EXPECT_EQ(f.processor.getMotionRecorder().pendingMotionPointCount(), 512u);
    }
    f.at(5000.0);
    f.processor.timerCallback();

    const auto& points = f.lane(f.laneOf("speed")).points;
    ASSERT_EQ(points.size(), 513u) << "the first change and the 512 that found room";
    // The last change kept is i = 512, made at 1.536 s. Its value is 40 + 12 = 52, an offset of 14
    // from the baseline 38.
    EXPECT_NEAR(points.back().seconds, 0.003f * 512.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ(points.back().value, 2.0f + (float) (512 % 50));

    // The queue takes changes again once emptied.
    {
        LockHolder host(f.processor.getStateStore().getStateLock());
        f.change("speed", 41.0f, 6000.0);
    }
    // This change finds the lock free and first takes in the one still waiting, so 41 lands before
    // 42, as offsets 3 and 4. The points reference still follows the lane, so its size includes
    // both.
    f.change("speed", 42.0f, 6010.0);
    EXPECT_FLOAT_EQ(f.lane(f.laneOf("speed")).points.back().value, 4.0f);
    EXPECT_FLOAT_EQ(f.lane(f.laneOf("speed")).points[points.size() - 2].value, 3.0f);
}

TEST(MotionRecorder, WaitingChangesOfARecordingARestoreEndedAreLetGo)
{
    RecorderFixture f;
    juce::MemoryBlock chunk;
    // Saved before arming, so that loading it later ends the recording while a change is still
    // waiting.
    f.processor.getStateInformation(chunk);

    f.processor.getMotionRecorder().setMotionRecordArmed(true);
    {
        LockHolder host(f.processor.getStateStore().getStateLock());
        f.change("speed", 55.0f, 10.0);
    }
    f.processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
    ASSERT_FALSE(f.processor.getMotionRecorder().isMotionRecordArmed());

    f.processor.getMotionRecorder().setMotionRecordArmed(true); // a new recording: the old change is not part of it
    // Gives the queue a chance to be taken in while the recorder is armed again. The old change
    // has to disappear without starting a speed lane, and the queue must end up empty.
    f.processor.timerCallback();
    EXPECT_LT(f.laneOf("speed"), 0);
    EXPECT_EQ(f.processor.getMotionRecorder().pendingMotionPointCount(), 0u);
}
