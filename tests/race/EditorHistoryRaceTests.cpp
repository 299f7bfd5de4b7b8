// The editor records, undoes and redoes steps on the message thread while the
// audio thread runs blocks: whole-state restores, single-parameter gestures
// and the snap request they leave must not race with the block, and the
// blocks that follow them allocate nothing. A host restoring from its own
// thread meanwhile leaves the history to the message thread.
#include "plugin/state/EditorHistory.h"
#include "plugin/state/StateStore.h"
#include "support/GuardedAudioThread.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace jorv::qnt::test;

TEST(EditorHistoryRace, UndoAndRedoWhileAudioPlays)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 128);
    processor.getEditorHistory().resetEditorHistory();
    juce::MemoryBlock initial;
    processor.getStateStore().copyCurrentStateToBlock(initial, false, true);

    GuardedAudioThread audio(processor, 128, 200);
    for (int round = 0; round < 6; ++round)
    {
        // A one-parameter step and a whole-state step.
        processor.getEditorHistory().prepareEditorHistoryAction();
        processor.setParameterPlainValue("depth", 10.0f + 15.0f * (float) round, true);
        processor.getEditorHistory().commitEditorHistoryAction("Edit depth");

        processor.getEditorHistory().prepareEditorHistoryAction();
        processor.setParameterPlainValue("delay", 5.0f + 12.0f * (float) round, false);
        processor.setParameterPlainValue("twelveTap", (float) (round % 2), false);
        processor.getAudioEngine().setManualTempoBpm(90.0 + (double) round);
        processor.getEditorHistory().commitEditorHistoryAction("Randomise patch");

        for (int step = 0; step < 3; ++step)
            processor.getEditorHistory().undoEditorHistory();
        for (int step = 0; step < 2; ++step)
            processor.getEditorHistory().redoEditorHistory();
    }
    while (processor.getEditorHistory().undoEditorHistory())
    {
    }
    audio.stop();

    EXPECT_GT(audio.blocks(), 0);
    EXPECT_EQ(audio.audioAllocations(), 0u);
    EXPECT_FALSE(processor.getEditorHistory().canUndoEditorHistory());
    EXPECT_TRUE(processor.getEditorHistory().canRedoEditorHistory());
    juce::MemoryBlock undone;
    processor.getStateStore().copyCurrentStateToBlock(undone, false, true);
    EXPECT_EQ(undone, initial);
}

// The host restores its project from a thread of its own while the editor
// records, undoes and redoes on the message thread: the restore leaves its
// request for the history without touching it, and once the host is done,
// undoing everything ends at the restored patch.
TEST(EditorHistoryRace, HostRestoresWhileTheEditorRecords)
{
    JorvQNTAudioProcessor processor;
    processor.setParameterPlainValue("delay", 80.0f, false);
    juce::MemoryBlock project;
    processor.getStateInformation(project);
    processor.getEditorHistory().resetEditorHistory();

    std::atomic<bool> hostFinished { false };
    std::thread host([&]
    {
        for (int i = 0; i < 12; ++i)
            processor.setStateInformation(project.getData(), (int) project.getSize());
        hostFinished.store(true);
    });

    for (int round = 0; ! hostFinished.load() || round < 6; ++round)
    {
        processor.getEditorHistory().prepareEditorHistoryAction();
        processor.setParameterPlainValue("delay", 10.0f + (float) (round % 7), false);
        processor.getEditorHistory().commitEditorHistoryAction("Edit delay");
        processor.getEditorHistory().noteEditorHistoryStateChanged({});
        (void) processor.getEditorHistory().canUndoEditorHistory();
        (void) processor.getEditorHistory().canRedoEditorHistory();
        if (round % 3 == 2)
            processor.getEditorHistory().undoEditorHistory();
        dispatchPendingMessages(); // the host's restores take the message thread's turn
    }
    host.join();

    while (processor.getEditorHistory().undoEditorHistory())
    {
    }
    EXPECT_FLOAT_EQ(processor.getValueTreeState().getRawParameterValue("delay")->load(), 80.0f);
}
