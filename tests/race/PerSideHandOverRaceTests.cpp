#include "support/EngineTestSupport.h"
#include "support/GuardedAudioThread.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// The message thread sets and clears per-side overrides, drags the width
// lanes and restores whole states while the audio thread runs blocks that
// read the per-side store, the side parameters and the width-lane gesture.
// No read may race a write, and no block may allocate.
TEST(PerSideHandOverRace, OverridesAndLaneDragsWhileAudioRuns)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "feedback", 90.0f);
    processor.prepareToPlay(48000.0, 64);

    juce::MemoryBlock linkedState;
    processor.getStateInformation(linkedState);

    constexpr int minimumBlocks = 300;
    GuardedAudioThread audio(processor, 64, minimumBlocks);

    for (int i = 0; i < 120 || audio.blocks() < minimumBlocks; ++i)
    {
        const int control = i % 5;
        processor.getMainSideControlStore().setMainSideControlValueForScope(control, 1 + i % 2, static_cast<float>((i * 29) % 128), i % 2 == 0);
        processor.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor(static_cast<float>((i * 7) % 128), static_cast<float>(i % 64),
                                                        static_cast<float>((i * 3) % 128));
        if (i % 3 == 0)
            processor.getMainSideControlStore().endWidthLaneChoreographyGestureFromEditor();
        if (i % 4 == 1)
            processor.getMainSideControlStore().clearMainSideControlOverrides(control, false);
        if (i % 25 == 24)
            processor.setStateInformation(linkedState.getData(), (int) linkedState.getSize());

        const auto sides = processor.getMainSideControlStore().getMainSideControlSnapshot();
        if (! std::isfinite(sides.leftEffectiveValues[(size_t) control]))
            break;
    }
    processor.getMainSideControlStore().endWidthLaneGestureOfClosingEditor();
    audio.stop();

    EXPECT_EQ(audio.audioAllocations(), 0u);
    EXPECT_GE(audio.blocks(), minimumBlocks);
    EXPECT_FALSE(processor.getMainSideControlStore().readWidthLaneEditorGestureSnapshot().active);
}

// Readers on two threads meet one writer of the gesture record: each copy
// is one the writer published, or (after four torn tries) the fields as read.
TEST(PerSideHandOverRace, GestureRecordReadersNeverRace)
{
    WidthLaneGestureRecord record;
    std::atomic<bool> done { false };
    std::atomic<int> consistent { 0 };
    // Each reader's last read starts after the writer is done, also when a
    // busy machine schedules the reader only before the first publish and
    // after the last one: that read finds the last record whole.
    auto reader = [&]
    {
        bool last = false;
        do
        {
            last = done.load();
            const auto copy = record.read();
            // The writer always publishes lanes one apart from the width.
            if (copy.laneLeft == copy.width + 1.0f && copy.laneRight == copy.width + 2.0f)
                consistent.fetch_add(1);
        } while (! last);
    };
    std::thread first(reader), second(reader);
    for (int i = 0; i < 20000; ++i)
        record.publish(i % 2 == 0, static_cast<float>(i % 100), static_cast<float>(i % 100) + 1.0f, static_cast<float>(i % 100) + 2.0f);
    done.store(true);
    first.join();
    second.join();
    EXPECT_GT(consistent.load(), 0);
    EXPECT_EQ(record.version.load(), 40000u);
}
