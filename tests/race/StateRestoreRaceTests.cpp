// A host may save and restore the whole patch from a thread of its own while
// the audio thread runs blocks and the editor reads what they publish: no
// field they share may race, and every saved chunk is a whole patch.
#include "support/EngineTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace jorv::qnt::test;

TEST(StateRestoreRace, HostThreadSavesAndRestoresWhileAudioRuns)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 256);

    juce::MemoryBlock patchA, patchB;
    setPlainParameter(processor, "delay", 20.0f);
    setPlainParameter(processor, "feedback", 100.0f);
    processor.getStateInformation(patchA);
    setPlainParameter(processor, "delay", 90.0f);
    setPlainParameter(processor, "twelveTap", 1.0f);
    processor.getStateInformation(patchB);

    std::atomic<bool> done { false };
    std::atomic<int> nonFinite { 0 };
    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; ! done.load() || block < 50; ++block)
        {
            for (int i = 0; i < 256; ++i)
            {
                buffer.setSample(0, i, std::sin((float) (block * 256 + i) * 0.05f) * 0.5f);
                buffer.setSample(1, i, 0.2f);
            }
            processor.processBlock(buffer, midi);
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite(buffer.getSample(0, i)) || ! std::isfinite(buffer.getSample(1, i)))
                    ++nonFinite;
        }
    });

    std::atomic<int> emptyChunks { 0 };
    std::atomic<bool> hostDone { false };
    std::thread host([&]
    {
        for (int i = 0; i < 40; ++i)
        {
            const auto& patch = i % 2 == 0 ? patchA : patchB;
            processor.setStateInformation(patch.getData(), (int) patch.getSize());
            juce::MemoryBlock saved;
            processor.getStateInformation(saved);
            if (saved.getSize() < 100)
                ++emptyChunks;
        }
        hostDone.store(true);
    });

    // The editor's reads of what the audio thread and the restore publish,
    // and its knob moves, which reach the processor's parameter listener.
    float sink = 0.0f;
    for (int i = 0; ! hostDone.load(); ++i)
    {
        setPlainParameter(processor, "depth", (float) (i % 128));
        sink += processor.getAudioEngine().getInputLevelMeter().left + processor.getAudioEngine().getOutputLevelMeter().right + processor.getAudioEngine().getAudioActivity().wetRms;
        sink += (float) processor.getAudioEngine().getWetFlushRequest() + (float) processor.getAudioEngine().getManualTempoBpm();
        dispatchPendingMessages(); // the host thread's state calls take the message thread's turn
        std::this_thread::yield();
    }
    host.join();
    done.store(true);
    audio.join();

    EXPECT_EQ(nonFinite.load(), 0);
    EXPECT_EQ(emptyChunks.load(), 0);
    EXPECT_TRUE(std::isfinite(sink));
}
