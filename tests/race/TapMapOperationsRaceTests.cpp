#include "support/EngineTestSupport.h"
#include "support/GuardedAudioThread.h"

#include <gtest/gtest.h>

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
    GuardedAudioThread audio(processor, 128, minimumBlocks);

    juce::Random random(2024);
    float sink = 0.0f;
    for (int i = 0; i < 120 || audio.blocks() < minimumBlocks; ++i)
    {
        switch (i % 5)
        {
            case 0: processor.getCustomTapMap().generateCustomTapRecipe(static_cast<CustomTapRecipe>(i % numCustomTapRecipes), true, &random); break;
            case 1: processor.getCustomTapMap().randomiseCustomTapMap(true, &random, i % 2 == 0); break;
            case 2: processor.getCustomTapMap().resetCustomTapMap(true); break;
            case 3: processor.getCustomTapMap().setCustomTapMapActive(i % 3 != 0); break;
            default: processor.getCustomTapMap().generateCustomTapRecipe(MutateCurrent, false, nullptr); break;
        }
        const auto display = processor.getEditorConnection().getTapDisplaySnapshot();
        sink += display.taps[static_cast<std::size_t>(i % 12)].delayMs + display.modulationPhase;
    }
    audio.stop();

    EXPECT_EQ(audio.audioAllocations(), 0u);
    EXPECT_GE(audio.blocks(), minimumBlocks);
    EXPECT_GT(sink, 0.0f);
}
