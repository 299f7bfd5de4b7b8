// The editor object: what the host gets from createEditor (also when the
// editor cannot be built), the size limits and the initial size, and the edit
// history an editor finds, keeps and leaves behind.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/EditorHistoryTestAccess.h"
#include "plugin/state/StateStore.h"

#include <stdexcept>

using History = JorvQNTEditorHistoryTestAccess;

using namespace jorv::qnt::test;

// Swaps the factory for one that throws, so the failure comes from inside createEditor. No
// exception may reach the host, which gets a null editor instead.
TEST_F(EditorTest, CreateEditorGivesTheHostNoEditorWhenTheEditorThrows)
{
    processor.editorFactory = [](JorvQNTAudioProcessor&) -> juce::AudioProcessorEditor* {
        throw std::runtime_error("no window for you");
    };
    juce::AudioProcessorEditor* made = nullptr;
    // The assignment sits inside the macro, so one call yields both the check for an exception and
    // the pointer tested next.
    EXPECT_NO_THROW(made = processor.createEditor());
    EXPECT_EQ(made, nullptr);

    // An int is not a std::exception, so a handler for that type alone would let this one through.
    processor.editorFactory = [](JorvQNTAudioProcessor&) -> juce::AudioProcessorEditor* { throw 42; };
    EXPECT_NO_THROW(made = processor.createEditor());
    EXPECT_EQ(made, nullptr);

    // The processor still plays after the failed editor.
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(4, 64);
    // A new AudioBuffer does not initialise its samples, so they are set to silence before
    // processing.
    buffer.clear();
    juce::MidiBuffer midi;
    EXPECT_NO_THROW(processor.processBlock(buffer, midi));
}

TEST_F(EditorTest, CreateEditorMakesTheEditorWithinItsLimits)
{
    // The caller owns what createEditor returns, and the unique_ptr deletes it even if an ASSERT
    // leaves the test early.
    std::unique_ptr<juce::AudioProcessorEditor> made(processor.createEditor());
    // Stops the test if the type is wrong, which is what makes the static_cast at the end valid.
    ASSERT_NE(dynamic_cast<Editor*>(made.get()), nullptr);
    auto* constrainer = made->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 1100);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1320);
    EXPECT_EQ(constrainer->getMinimumHeight(), 720);
    EXPECT_EQ(constrainer->getMaximumHeight(), 920);
    EXPECT_TRUE(made->isResizable());
    // Only a range is checked, because the opening size depends on the display of the machine
    // running the test.
    EXPECT_GE(made->getWidth(), 1100);
    EXPECT_LE(made->getWidth(), 1320);
    EXPECT_GE(made->getHeight(), 720);
    EXPECT_LE(made->getHeight(), 920);
    EXPECT_TRUE(static_cast<Editor*>(made.get())->isTimerRunning());
}

// The envelope follower keeps its readings exact at every sample only while
// an editor can show them.
TEST_F(EditorTest, TheProcessorKnowsWhileAnEditorShowsItsModulation)
{
    // Read before, during and after an editor's life, so both a flag set too early and one left
    // standing after closing are caught.
    EXPECT_FALSE(processor.getAudioEngine().isEditorShowingModulation());
    openEditor();
    EXPECT_TRUE(processor.getAudioEngine().isEditorShowingModulation());
    closeEditor();
    EXPECT_FALSE(processor.getAudioEngine().isEditorShowingModulation());
}

// The rows with a usable area agree with the width less 160 held within 1100..1320 and the height
// less 140 held within 720..920: 1440 x 900 gives 1280 x 760, and 1200 x 800 falls to the minimum.
// The function takes the area as an argument, so no real display is involved.
TEST(EditorInitialSize, FollowsThePrimaryDisplaysUserArea)
{
    struct Case
    {
        double width, height;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] {
        { 1440, 900, 1280, 760 },  { 1200, 800, 1100, 720 },  { 2560, 1440, 1320, 920 },
        { 1260, 860, 1100, 720 },  { 1259, 859, 1100, 720 },  { 1480, 1060, 1320, 920 },
        { 1259.6, 859.6, 1100, 720 }, // rounded to 1260 x 860 before the comparison
        { 0, 900, 1320, 920 },     { 1440, -1, 1320, 920 },   // no usable area
    };
    for (const auto& c : cases)
    {
        const auto size = Editor::initialSizeForUserArea(juce::Rectangle<double>(0, 0, c.width, c.height));
        EXPECT_EQ(size, juce::Point<int>(c.expectedWidth, c.expectedHeight)) << c.width << " x " << c.height;
    }
    // No display at all counts like an area without size: the largest window.
    EXPECT_EQ(Editor::initialSizeForUserArea(std::nullopt), juce::Point<int>(1320, 920));
}

TEST_F(EditorTest, TheFirstEditorStartsTheHistoryWithTheInitialState)
{
    auto& e = openEditor();
    // An ASSERT, because the next line reads entry 0.
    ASSERT_EQ(History::entries(processor).size(), 1u);
    EXPECT_EQ(History::entries(processor)[0].actionName, "Initial state");
    EXPECT_EQ(History::index(processor), 0);
    EXPECT_FALSE(e.undoButton.isEnabled());
    EXPECT_FALSE(e.redoButton.isEnabled());

    // UNDO becomes possible once a change is noted.
    processor.getEditorHistory().noteEditorHistoryStateChanged({});
    // The timer's callback is called directly, so the buttons are refreshed without waiting for a
    // message loop.
    e.timerCallback();
    EXPECT_TRUE(e.undoButton.isEnabled());
}

// The history belongs to the processor, not to the editor, so an edit made in one window can be
// undone in the next.
TEST_F(EditorTest, UndoAfterClosingAndReopeningTheEditorRestoresTheOldValue)
{
    auto& first = openEditor();
    const float before = plainValue("depth");
    // The three calls belong together in this order: prepare opens the action before the value
    // changes, and commit then records the step under its name.
    processor.getEditorHistory().prepareEditorHistoryAction();
    first.setParameterValue("depth", 100.0f);
    processor.getEditorHistory().commitEditorHistoryAction("Edit depth");
    ASSERT_FLOAT_EQ(plainValue("depth"), 100.0f);
    closeEditor();

    auto& second = openEditor();
    // The initial state and the one edit. Opening the second editor must neither add an entry nor
    // start the history afresh, and index 1 marks the edit as current.
    ASSERT_EQ(History::entries(processor).size(), 2u);
    EXPECT_EQ(History::index(processor), 1);
    EXPECT_TRUE(second.undoButton.isEnabled());

    second.performEditorUndo();
    EXPECT_FLOAT_EQ(plainValue("depth"), before);
    // The knob has to follow the restored parameter too, although the layout gives it no area.
    EXPECT_FLOAT_EQ((float) second.depthSlider.getValue(), before);
    EXPECT_TRUE(second.redoButton.isEnabled());

    second.performEditorRedo();
    EXPECT_FLOAT_EQ(plainValue("depth"), 100.0f);
}

// Leaves two things behind for the next editor: an action that was prepared but never committed,
// and a change noted after the window closed. The first must be dropped, the second kept.
TEST_F(EditorTest, AnOpeningEditorKeepsAPendingChangeAndClosesAnActionLeftOpen)
{
    openEditor();
    // The window went away in the middle of an action, after a noted change.
    processor.getEditorHistory().prepareEditorHistoryAction();
    editor->setParameterValue("speed", 90.0f);
    closeEditor();
    processor.getEditorHistory().noteEditorHistoryStateChanged("Edit speed");

    auto& e = openEditor();
    // Still only the initial state, since the noted change is pending and not yet an entry.
    EXPECT_EQ(History::entries(processor).size(), 1u);
    EXPECT_TRUE(History::changePending(processor));
    EXPECT_FALSE(History::actionOpen(processor));

    // The left-open action blocks nothing: the next settled tick records the change.
    tickAt(nowMs + 5000.0);
    ASSERT_EQ(History::entries(processor).size(), 2u);
    // The entry carries the name given when the change was noted, although another editor recorded
    // it.
    EXPECT_EQ(History::entries(processor)[1].actionName, "Edit speed");
    EXPECT_TRUE(e.undoButton.isEnabled());
}

TEST_F(EditorTest, OpeningAndClosingChangesNeitherTheStateNorThePreferencesFile)
{
    juce::MemoryBlock before;
    // Taken before the first editor opens, so anything written by opening, ticking or closing
    // shows up as a difference.
    processor.getStateStore().copyCurrentStateToBlock(before, true, true);
    for (int i = 0; i < 3; ++i)
    {
        openEditor();
        // Lets each editor run a tick before closing, so the periodic work is covered as well.
        tickAt(nowMs + 40.0);
        closeEditor();
    }
    juce::MemoryBlock after;
    processor.getStateStore().copyCurrentStateToBlock(after, true, true);
    // MemoryBlock compares size and bytes, so even a reordered but equal state would fail.
    EXPECT_EQ(before, after);
    EXPECT_FALSE(preferencesFile().exists());
}
