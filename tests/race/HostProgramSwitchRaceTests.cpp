// Program changes may arrive on the audio thread while a host thread saves
// and restores the project and the processor timer switches programs and
// glides: the audio thread only leaves a request (no lock, no allocation), and
// nothing the threads share may race.
#include "plugin/state/ProgramBank.h"
#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace jorv::qnt::test;

TEST(HostProgramSwitchRace, AudioThreadRequestsWhileHostThreadSavesAndRestoresAndTheTimerGlides)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 128);
    processor.getProgramBank().setPresetSlideDurationMs(100);

    // Programs 1..4 hold patches of their own.
    for (int program = 1; program <= 4; ++program)
    {
        processor.setCurrentProgram(program);
        setPlainParameter(processor, "delay", 20.0f * (float) program);
        setPlainParameter(processor, "twelveTap", (float) (program % 2));
        for (int i = 0; i < 20; ++i)
            processor.timerCallback(); // let any slide run its course
    }
    juce::MemoryBlock project;
    processor.getStateInformation(project);

    std::atomic<bool> done { false };
    std::atomic<int> nonFinite { 0 };
    std::atomic<std::size_t> audioAllocations { 0 };
    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, 128);
        juce::MidiBuffer midi;
        for (int block = 0; ! done.load() || block < 50; ++block)
        {
            for (int i = 0; i < 128; ++i)
            {
                buffer.setSample(0, i, std::sin((float) (block * 128 + i) * 0.05f) * 0.5f);
                buffer.setSample(1, i, 0.2f);
            }
            {
                ScopedAllocationGuard guard;
                processor.setCurrentProgram(1 + block % 4);
                processor.setCurrentProgram(1 + (block / 3) % 4);
                audioAllocations += guard.allocations();
            }
            processor.processBlock(buffer, midi);
            for (int i = 0; i < 128; ++i)
                if (! std::isfinite(buffer.getSample(0, i)))
                    ++nonFinite;
            (void) processor.getCurrentProgram();
        }
    });

    std::atomic<bool> hostDone { false };
    std::atomic<int> emptyChunks { 0 };
    std::thread host([&]
    {
        for (int i = 0; i < 25; ++i)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation(saved);
            if (saved.getSize() < 100)
                ++emptyChunks;
            const auto& chunk = i % 3 == 0 ? project : saved;
            processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
            (void) processor.getProgramName(i % 128);
        }
        hostDone.store(true);
    });

    // The message thread: the processor timer takes the requests and advances the slides.
    while (! hostDone.load())
    {
        processor.timerCallback();
        dispatchPendingMessages(); // the host thread's state calls take the message thread's turn
        std::this_thread::yield();
    }
    host.join();
    done.store(true);
    audio.join();
    processor.timerCallback();

    EXPECT_EQ(audioAllocations.load(), 0u);
    EXPECT_EQ(nonFinite.load(), 0);
    EXPECT_EQ(emptyChunks.load(), 0);
    EXPECT_GE(processor.getCurrentProgram(), 0);
}
