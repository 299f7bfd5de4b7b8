// RND, INIT and the LFO clipboard on the message thread while the audio
// thread publishes meters, activity and the modulation display: the clears
// they ask for must not race the publications, a cleared reading is never
// half old, and the audio thread must not allocate.
#include "support/EditorFixture.h"
#include "support/EngineTestSupport.h"
#include "support/GuardedAudioThread.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace jorv::qnt::test
{
TEST_F(EditorTest, LfoActionsClearTheDisplaysWithoutRacingTheAudioThread)
{
    processor.prepareToPlay(48000.0, 128);
    setPlainParameter(processor, "lfo1Page", 1.0f);
    setPlainParameter(processor, "lfo1Depth", 90.0f);
    auto& e = openEditor();
    e.setSize(1100, 720);
    e.setUiMode(Editor::deepUiMode, false);
    e.setActiveMode(Editor::lfoMode, false);
    e.setSelectedLfoIndex(1, false);
    auto& page = *e.lfoPanels[1];
    auto& engine = processor.getAudioEngine();

    GuardedAudioThread audio(processor, 128, 200);
    for (int i = 0; i < 120 || audio.blocks() < 200; ++i)
    {
        switch (i % 4)
        {
            case 0: page.randomiseLfo(); break;
            case 1: page.resetLfoToBlank(); break;
            case 2: e.cutSelectedLfoToClipboard(); break;
            default: e.pasteLfoClipboardToSelectedLfo(); break;
        }
        const auto activity = engine.getAudioActivity();
        const auto meter = engine.getInputLevelMeter();
        const auto snapshot = engine.readModulationDisplayBlock();
        if (! activity.valid)
        {
            ASSERT_EQ(activity.inputRms, 0.0f);
            ASSERT_EQ(activity.outputRms, 0.0f);
        }
        if (! snapshot.valid)
        {
            ASSERT_EQ(snapshot.lfoOutputs[0], 0.0f);
        }
        ASSERT_GE(meter.left, 0.0f);
        if (i % 4 == 0)
            e.timerCallback();
    }
    audio.stop();
    EXPECT_EQ(audio.audioAllocations(), 0u);

    // Whether the loop above read a clear before the audio thread published
    // again is up to the scheduler; with no audio thread, each action's clear
    // holds until the next block is published.
    const std::array<std::function<void()>, 4> actions { [&] { page.randomiseLfo(); }, [&] { page.resetLfoToBlank(); },
                                                         [&] { e.cutSelectedLfoToClipboard(); },
                                                         [&] { e.pasteLfoClipboardToSelectedLfo(); } };
    for (size_t action = 0; action < actions.size(); ++action)
    {
        processConstant(processor, 128, 0.3f, -0.3f);
        ASSERT_TRUE(engine.getAudioActivity().valid) << "action " << action;
        actions[action]();
        const auto activity = engine.getAudioActivity();
        EXPECT_FALSE(activity.valid) << "action " << action;
        EXPECT_EQ(activity.inputRms, 0.0f) << "action " << action;
        EXPECT_FALSE(engine.readModulationDisplayBlock().valid) << "action " << action;
    }
}
} // namespace jorv::qnt::test
