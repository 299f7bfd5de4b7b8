#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// The message thread runs recipes, resets, randomisations and on/off switches
// and polls the tap display, while the audio thread snapshots the map in every
// block. The audio thread allocates nothing in any of those blocks.
TEST(TapMapOperationsRace, RecipesResetsAndRandomisingWhileAudioRuns)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "mix", 127.0f);
    setPlainParameter(processor, "twelveTap", 1.0f);
    processor.prepareToPlay(48000.0, 128);

    constexpr int minimumBlocks = 200;
    std::atomic<bool> done { false };
    std::atomic<std::size_t> audioAllocations { 0 };
    std::atomic<int> blocksRun { 0 };

    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, 128);
        juce::MidiBuffer midi;
        for (int block = 0; ! done.load() || block < minimumBlocks; ++block)
        {
            for (int i = 0; i < 128; ++i)
            {
                const float x = 0.3f * static_cast<float>(((block * 128 + i) % 61) - 30) / 30.0f;
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, 0.5f * x);
            }
            const ScopedAllocationGuard guard;
            processor.processBlock(buffer, midi);
            audioAllocations += guard.allocations();
            ++blocksRun;
        }
    });

    juce::Random random(2024);
    float sink = 0.0f;
    for (int i = 0; i < 120 || blocksRun.load() < minimumBlocks; ++i)
    {
        switch (i % 5)
        {
            case 0: processor.generateCustomTapRecipe(static_cast<CustomTapRecipe>(i % numCustomTapRecipes), true, &random); break;
            case 1: processor.randomiseCustomTapMap(true, &random, i % 2 == 0); break;
            case 2: processor.resetCustomTapMap(true); break;
            case 3: processor.setCustomTapMapActive(i % 3 != 0); break;
            default: processor.generateCustomTapRecipe(MutateCurrent, false, nullptr); break;
        }
        const auto display = processor.getTapDisplaySnapshot();
        sink += display.taps[static_cast<std::size_t>(i % 12)].delayMs + display.modulationPhase;
    }
    done.store(true);
    audio.join();

    EXPECT_EQ(audioAllocations.load(), 0u);
    EXPECT_GE(blocksRun.load(), minimumBlocks);
    EXPECT_GT(sink, 0.0f);
}
