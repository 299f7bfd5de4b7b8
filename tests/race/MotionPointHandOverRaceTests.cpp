// Another thread holds the state lock again and again (as a host's save or
// restore does once it goes ahead without the message thread's turn) while
// the message thread records a gesture: the changes that meet the held lock
// wait in the recorder's queue and must all land, in order, without a race
// between the threads, and the audio thread plays on without allocating.
#include "support/EngineTestSupport.h"
#include "support/GuardedAudioThread.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

TEST(MotionPointHandOverRace, ChangesMetByAHeldStateLockAllLandInOrder)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 64);
    auto now = std::make_shared<std::atomic<double>>(1000.0);
    processor.setMillisecondClock([now] { return now->load(); });

    GuardedAudioThread audio(processor, 64, 50);
    std::atomic<bool> stop { false };
    std::atomic<int> holds { 0 };
    // Besides its short holds, the host thread holds the lock for as long as
    // the test asks, so that some changes surely meet it.
    std::atomic<bool> holdRequested { false }, holding { false };
    std::thread host([&] {
        while (! stop.load())
        {
            if (holdRequested.load())
            {
                const juce::ScopedLock lock(processor.getStateStore().getStateLock());
                holding.store(true);
                while (holdRequested.load())
                    std::this_thread::yield();
                holding.store(false);
                continue;
            }
            {
                const juce::ScopedLock lock(processor.getStateStore().getStateLock());
                holds.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });

    processor.getMotionRecorder().setMotionRecordArmed(true);
    while (holds.load() < 1)
        std::this_thread::yield();
    constexpr int changes = 1500;
    std::size_t mostWaiting = 0;
    for (int i = 0; i < changes; ++i)
    {
        const bool heldWindowStarts = i % 100 == 50, heldWindowEnds = i % 100 == 59;
        if (heldWindowStarts)
        {
            holdRequested.store(true);
            while (! holding.load())
                std::this_thread::yield();
        }
        now->store(1000.0 + 3.0 * i);
        setPlainParameter(processor, "mix", (float) (i % 2 == 0 ? 20 + i % 80 : 100 - i % 60));
        mostWaiting = std::max(mostWaiting, processor.getMotionRecorder().pendingMotionPointCount());
        if (heldWindowEnds)
        {
            holdRequested.store(false);
            while (holding.load())
                std::this_thread::yield();
        }
        if (holding.load())
            continue;
        // The timer's part; the queue is kept from filling up.
        processor.timerCallback();
        while (processor.getMotionRecorder().pendingMotionPointCount() > 256)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            processor.timerCallback();
        }
    }
    while (holds.load() < 5)
        std::this_thread::yield();
    stop.store(true);
    host.join();
    processor.timerCallback();
    audio.stop();

    EXPECT_EQ(processor.getMotionRecorder().pendingMotionPointCount(), 0u);
    EXPECT_GE(mostWaiting, 10u) << "the changes of a held window wait";
    EXPECT_EQ(audio.audioAllocations(), 0u);

    // Every change is a point of the mix lane (baseline 100), at its own time, in order.
    const juce::ScopedLock lock(processor.getStateStore().getStateLock());
    const jorv::qnt::MotionEditLane* mix = nullptr;
    for (const auto& lane : JorvQNTStateTestAccess::motionEditLanes(processor))
        if (lane.recording && lane.parameterId == "mix")
            mix = &lane;
    ASSERT_NE(mix, nullptr);
    ASSERT_EQ(mix->points.size(), (size_t) changes);
    for (int i = 0; i < changes; ++i)
    {
        const auto& point = mix->points[(size_t) i];
        ASSERT_NEAR(point.seconds, 0.003f * (float) i, 1.0e-4f) << "point " << i;
        ASSERT_NEAR(point.value, (float) (i % 2 == 0 ? 20 + i % 80 : 100 - i % 60) - 100.0f, 1.0e-3f) << "point " << i;
    }
}
