#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// The editor asks for makeup matches and resets and reads the meters, the
// activity record and the held flag while the audio thread runs the chorus.
TEST(ChorusHandOver, MakeupRequestsAndPublishedRecordsRaceFree)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "mix", 127.0f);
    setPlainParameter(processor, "twelveTap", 1.0f);
    processor.getCustomTapMap().getOrCreateCustomTapMapState().setProperty("active", true, nullptr);
    processor.prepareToPlay(48000.0, 256);

    std::atomic<bool> done { false };
    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; ! done.load() || block < 300; ++block)
        {
            for (int i = 0; i < 256; ++i)
            {
                const float x = 0.4f * static_cast<float>(((block * 256 + i) % 97) - 48) / 48.0f;
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, -x);
            }
            processor.processBlock(buffer, midi);
        }
    });

    long long sink = 0;
    const auto readAll = [&]
    {
        const auto input = processor.getAudioEngine().getInputLevelMeter();
        const auto output = processor.getAudioEngine().getOutputLevelMeter();
        const auto activity = processor.getAudioEngine().getAudioActivity();
        sink += (input.leftClipped ? 1 : 0) + (output.rightClipped ? 1 : 0) + (activity.valid ? 1 : 0)
              + (processor.getAudioEngine().isMakeupHeld() ? 1 : 0) + static_cast<long long>(activity.outputRms * 10.0f);
    };
    // Keeps asking and reading until the audio thread has run its blocks.
    for (int i = 0; i < 3000 || processor.getAudioEngine().getAudioBlockCounter() < 300; ++i)
    {
        if (i % 7 == 0)
            processor.getAudioEngine().requestMakeupMatch();
        if (i % 11 == 0)
            processor.getAudioEngine().requestMakeupReset();
        if (i % 13 == 0)
            processor.getValueTreeState().state.setProperty("midiControlMode", i % 2, nullptr);
        readAll();
    }
    done.store(true);
    audio.join();
    // On a loaded machine every read of the race may come before the first
    // block (the reader descheduled while the blocks run): one more after it.
    readAll();

    EXPECT_GE(processor.getAudioEngine().getAudioBlockCounter(), 300);
    EXPECT_GT(sink, 0); // the reads saw the audio thread's values
    EXPECT_TRUE(processor.getAudioEngine().getAudioActivity().valid);
}
