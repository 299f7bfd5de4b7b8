// Opening and closing the editor many times, as a host does when the user
// shows and hides the plug-in window, with the timer running and messages
// delivered in between. Built and run under AddressSanitizer by the test
// command: every open and close must free what it took.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/MessagePump.h"
#include "support/EditorHistoryTestAccess.h"

using History = JorvQNTEditorHistoryTestAccess;

using namespace jorv::qnt::test;

TEST_F(EditorTest, OpeningAndClosingAHundredTimesKeepsTheProcessorWhole)
{
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(4, 64);
    juce::MidiBuffer midi;

    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> made(processor.createEditor());
        ASSERT_NE(made, nullptr) << i;
        auto* e = dynamic_cast<Editor*>(made.get());
        ASSERT_NE(e, nullptr) << i;

        // A few ticks' worth of work on both surfaces, an edit and a readout.
        e->setUiMode(i % 2 == 0 ? Editor::deepUiMode : Editor::playUiMode, false);
        e->setActiveMode(i % 6, false);
        e->showReadoutMessage("open " + juce::String(i), i % 3 == 0);
        processor.getEditorHistory().prepareEditorHistoryAction();
        e->setParameterValue("depth", (float) (i % 127));
        processor.getEditorHistory().commitEditorHistoryAction("Edit depth");
        buffer.clear();
        processor.processBlock(buffer, midi);
        e->timerCallback();
        if (i % 10 == 0)
            pumpMessagesFor(40); // lets the timers and the asynchronous messages run
        made.reset();
    }
    pumpMessagesFor(20);

    EXPECT_LE(History::entries(processor).size(), 64u);
    EXPECT_GE(History::entries(processor).size(), 2u);
    EXPECT_FALSE(History::actionOpen(processor));
}
