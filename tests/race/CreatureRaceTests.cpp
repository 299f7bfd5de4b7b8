// The play view's creature against the audio thread: each display tick
// copies what the audio thread publishes (activity, modulation, tap display,
// block counter, bypassed flag) and paints from it. Under ThreadSanitizer no
// access may race, and the audio thread must not allocate meanwhile.
#include "support/EditorFixture.h"
#include "support/GuardedAudioThread.h"

#include <gtest/gtest.h>

using namespace jorv::qnt::test;

TEST_F(EditorTest, TheCreatureAnimatesWithoutRacingTheAudio)
{
    processor.prepareToPlay(48000.0, 128);
    auto& e = openEditor();
    e.setSize(1320, 920);
    e.setUiMode(Editor::playUiMode, false);
    ASSERT_NE(e.creaturePanel, nullptr);
    auto& creature = *e.creaturePanel;
    ASSERT_FALSE(creature.getLocalBounds().isEmpty());

    GuardedAudioThread audio(processor, 128, 300);
    juce::Image frame(juce::Image::ARGB, creature.getWidth(), creature.getHeight(), true);
    for (int tick = 0; tick < 200 || audio.blocks() < 300; ++tick)
    {
        // What an animated timer tick does, without waiting for the timer.
        creature.animationTime += 1.0f / 60.0f;
        creature.refreshFromProcessor();
        if (tick % 20 == 0)
        {
            juce::Graphics g(frame);
            creature.paintEntireComponent(g, true);
        }
        else
            creature.rebuildModel(creature.getLocalBounds().toFloat().reduced(1.0f));
    }
    audio.stop();

    EXPECT_EQ(audio.audioAllocations(), 0u);
    creature.refreshFromProcessor();
    EXPECT_GT(creature.levelEnergy, 0.0f); // the creature heard the audio
}
