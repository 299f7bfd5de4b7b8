#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace jorv::qnt::test
{
// The CMP switch writes the held flag itself (a Shift-click shows the hold at
// once) while the audio thread takes the requests and writes the same flag.
// Afterwards a release wins: the next block leaves nothing held.
TEST(MakeupSwitchHandOver, SwitchWritesAndTheAudioThreadsHoldRaceFree)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "mix", 127.0f);
    setPlainParameter(processor, "gainCompensation", 1.0f);
    processor.prepareToPlay(48000.0, 128);
    auto& connection = processor.getEditorConnection();

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, 128);
        juce::MidiBuffer midi;
        for (int block = 0; ! done.load() || block < 200; ++block)
        {
            for (int i = 0; i < 128; ++i)
            {
                const float x = 0.3f * static_cast<float>(((block * 128 + i) % 61) - 30) / 30.0f;
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
            }
            processor.processBlock(buffer, midi);
            blocks.store(block + 1);
        }
    });

    int heldSeen = 0;
    for (int i = 0; i < 2000 || blocks.load() < 200; ++i)
    {
        if (i % 5 == 0)
            connection.requestMakeupMatch();
        if (i % 9 == 0)
            connection.requestMakeupRelease();
        heldSeen += connection.isMakeupMatchHeld() ? 1 : 0;
    }
    connection.requestMakeupRelease();
    done.store(true);
    audio.join();

    EXPECT_GT(heldSeen, 0);
    juce::AudioBuffer<float> buffer(2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_FALSE(connection.isMakeupMatchHeld());
    EXPECT_FALSE(processor.getAudioEngine().isMakeupMatchRequested());
}
} // namespace jorv::qnt::test
