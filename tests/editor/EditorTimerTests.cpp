// The editor's 33 ms tick, called directly on a hand-stepped clock: when the
// history flush and identity recheck may run, UNDO and REDO, presets loaded
// by program change, the tap selection and the width-lane rejoin.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "editor/style/FaceCodes.h"
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/ProgramBank.h"
#include "support/EditorFixture.h"
#include "support/EditorHistoryTestAccess.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

using History = JorvQNTEditorHistoryTestAccess;

using namespace jorv::qnt::test;

namespace
{
// Processes one block of silence, which is how these tests let the editor's tick notice that audio
// has run.
void runOneBlock(JorvQNTAudioProcessor& processor)
{
    // The buffer must be cleared because its samples are not initialised on construction. Its 64
    // samples match the block size given to prepareToPlay.
    juce::AudioBuffer<float> buffer(4, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
}
} // namespace

// Each round makes a history change and an identity recheck due, then sets up one condition that
// must hold both back. The round with none is the control: it shows that the same preparation does
// let both run.
TEST_F(EditorTest, HistoryFlushAndIdentityRecheckWaitUntilTheEditorIsSettled)
{
    enum Unsettled
    {
        none,
        audioRecent,
        leftHeld,
        rightHeld,
        middleHeld,
        editorSlide,
        hostSlide,
        applyingPreset
    };
    // A patch the host program slide glides towards.
    JorvQNTAudioProcessor other;
    // A mix of 80 differs from the values the loop writes, 20 to 27, so the host slide has a real
    // distance to travel.
    setPlainParameter(other, "mix", 80.0f);
    const auto slideTarget = chunkOf(other, false, false);

    for (const auto condition : { none, audioRecent, leftHeld, rightHeld, middleHeld, editorSlide, hostSlide, applyingPreset })
    {
        processor.prepareToPlay(48000.0, 64);
        // The name is remembered twice, before and after the editor opens. The open editor can
        // then show "Remembered" only if the recheck has run.
        processor.getPresetLibrary().rememberEditorPresetIdentity({}, {}, "Before");
        auto& e = openEditor();
        // Counted after opening and compared by difference, because the processor and its history
        // are kept from one round to the next.
        const auto entriesBefore = History::entries(processor).size();
        processor.getPresetLibrary().rememberEditorPresetIdentity({}, {}, "Remembered");
        // The condition's number is added to the mix, giving 20 for none and 26 for hostSlide. The
        // value thus changes in every round, and the flush has something to commit.
        e.setParameterValue("mix", 20.0f + (float) condition);
        processor.getEditorHistory().noteEditorHistoryStateChanged("Edit mix");
        e.identityRecheckPending = true;
        // Due immediately, so if the recheck does not run, the tested condition is the reason and
        // not its own delay.
        e.identityRecheckDueMs = nowMs;

        runOneBlock(processor);
        tickAt(nowMs + 10.0); // sees the block
        // The tick above has seen the block at 10 ms. Another 1400 ms without audio lets the quiet
        // time run out, except in the audioRecent round, which plays a new block just before the
        // last tick.
        nowMs += 1400.0;
        heldModifiers = {};
        switch (condition)
        {
            case audioRecent: runOneBlock(processor); break;
            case leftHeld: heldModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); break;
            case rightHeld: heldModifiers = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier); break;
            case middleHeld: heldModifiers = juce::ModifierKeys(juce::ModifierKeys::middleButtonModifier); break;
            // A length of 100000 ms keeps the slide running at the tick below. A short one could
            // finish there and let the editor settle.
            case editorSlide: e.presetSlideTargets.push_back({ "mix", 0.0f, 0.0f, false }); e.presetSlideLengthMs = 100000; e.presetSlideStartMs = nowMs; break;
            case hostSlide:
                // The duration must be set before the state is applied, since it decides whether
                // the change glides. The assertions make sure that a slide is really under way.
                processor.getProgramBank().setPresetSlideDurationMs(100000);
                ASSERT_TRUE(processor.getProgramBank().applyHostProgramState(slideTarget));
                ASSERT_TRUE(processor.getProgramBank().isHostProgramSlideRunning());
                break;
            case applyingPreset: e.applyingPresetState = true; break;
            case none: break;
        }
        // The clock does not move here, so the condition is tested at the moment it was set up.
        tickAt(nowMs);

        const bool settled = condition == none;
        // A settled editor adds exactly one entry. In the other rounds the change must stay
        // uncommitted and the recheck pending, so that neither is lost.
        EXPECT_EQ(History::entries(processor).size(), entriesBefore + (settled ? 1u : 0u)) << condition;
        EXPECT_EQ(e.presetLabel == "Remembered", settled) << condition;
        EXPECT_EQ(e.identityRecheckPending, ! settled) << condition;

        // Slides and held buttons are cleared before closing, because the processor and the
        // fixture's modifiers carry over and would hold back the next round too.
        e.presetSlideTargets.clear();
        processor.getProgramBank().cancelHostProgramSlide();
        processor.getProgramBank().setPresetSlideDurationMs(0);
        heldModifiers = {};
        closeEditor();
    }
}

// Without any processed block there is no quiet time to wait for, and only the debounce counts.
// The first tick comes 100 ms after the change, too early; the second comes at 300 ms, past the
// 220 ms limit.
TEST_F(EditorTest, AnEditorOnAProcessorThatNeverPlayedIsSettledAtOnce)
{
    auto& e = openEditor();
    e.setParameterValue("mix", 33.0f);
    processor.getEditorHistory().noteEditorHistoryStateChanged({});
    tickAt(nowMs + 100.0);
    EXPECT_EQ(History::entries(processor).size(), 1u); // debounced: 220 ms after the change
    tickAt(nowMs + 200.0);
    EXPECT_EQ(History::entries(processor).size(), 2u);
}

TEST_F(EditorTest, UndoAndRedoFollowTheHistory)
{
    // Each step moves the history the way the editor does; the buttons must
    // follow where it then stands.
    auto& history = processor.getEditorHistory();
    // Returns the edit as a function to be run later. The mix is captured by value, since a
    // reference to this parameter would dangle once the outer call has returned.
    auto edit = [&](float mix) { return [&, mix] { setPlainParameter(processor, "mix", mix); history.noteEditorHistoryStateChanged("Edit mix"); }; };
    // Passing true commits without waiting for the debounce, so the steps need no clock movement
    // of their own.
    auto commit = [&] { history.flushPendingEditorHistory(true); };
    struct Case
    {
        const char* step;
        std::function<void()> act;
        size_t entries;
        int index;
        bool pending, undo, redo;
    };
    // The steps share one history, so their order matters. Two commits give entries 0 to 2; an
    // undo moves to index 1, where mix is 10. A pending edit to 30 disables redo but removes no
    // entry yet. Setting mix back to 10 makes the commit find no difference, so all three entries
    // stay and redo returns.
    const Case cases[] {
        { "opened", [] {}, 1, 0, false, false, false },
        { "edit noted", edit(10.0f), 1, 0, true, true, false },
        { "committed twice", [&] { commit(); edit(20.0f)(); commit(); }, 3, 2, false, true, false },
        { "one undo", [&] { history.undoEditorHistory(); }, 3, 1, false, true, true },
        { "edit noted in the middle", edit(30.0f), 3, 1, true, true, false },
        { "edit taken back before the flush", [&] { edit(10.0f)(); commit(); }, 3, 1, false, true, true },
        { "second undo", [&] { history.undoEditorHistory(); }, 3, 0, false, false, true },
        { "edit noted at the start", edit(40.0f), 3, 0, true, true, false },
    };
    auto& e = openEditor();
    for (const auto& c : cases)
    {
        c.act();
        // The history is asserted before the buttons, so a failure shows whether the history or
        // the button update went wrong.
        ASSERT_EQ(History::entries(processor).size(), c.entries) << c.step;
        ASSERT_EQ(History::index(processor), c.index) << c.step;
        ASSERT_EQ(History::changePending(processor), c.pending) << c.step;
        e.applyingPresetState = true; // keeps the tick from flushing the pending change
        tickAt(nowMs + 33.0);
        EXPECT_EQ(e.undoButton.isEnabled(), c.undo) << c.step;
        EXPECT_EQ(e.redoButton.isEnabled(), c.redo) << c.step;
    }
}

// Uses a processor of its own and opens no editor, so the empty history must answer both questions
// without an entry to look at.
TEST(EditorHistoryBeforeAnyEditor, HasNothingToUndoOrRedo)
{
    // The history gets its first entry when an editor opens.
    JorvQNTAudioProcessor processor;
    const auto& history = processor.getEditorHistory();
    EXPECT_TRUE(history.getEntries().empty());
    EXPECT_FALSE(history.canUndoEditorHistory());
    EXPECT_FALSE(history.canRedoEditorHistory());
}

TEST_F(EditorTest, APresetLoadedByProgramChangeShowsInTheHeader)
{
    // The first preset program changes reach after INIT.
    const auto file = processor.getPresetLibrary().userPresetDirectoryForProgramChanges().getChildFile("Warm Pad.jorvqntpreset");
    // The folder may not exist yet, and the preset must be saved before its program is requested,
    // or index 1 would have nothing to load.
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(processor.getPresetLibrary().savePresetFile(file));

    auto& e = openEditor();
    // Stale values are planted so that the checks cannot pass on what the header already showed.
    e.presetLabel = "Something";
    e.presetFile = folder.child("Something.jorvqntpreset");

    processor.getProgramBank().requestMidiPresetIndex(0);
    // Two timers take part in this order: the processor's callback handles the requested program,
    // then the editor's tick brings the result into the header.
    processor.timerCallback();
    tickAt(nowMs + 33.0);
    EXPECT_EQ(e.presetLabel, "INIT");
    // INIT has no file behind it, so the old path must be cleared and not left beside the new
    // label.
    EXPECT_EQ(e.presetFile, juce::File());
    EXPECT_EQ(e.presetBoxButton.labelText, "INIT");

    processor.getProgramBank().requestMidiPresetIndex(1);
    processor.timerCallback();
    tickAt(nowMs + 33.0);
    EXPECT_EQ(e.presetLabel, "Warm Pad");
    EXPECT_EQ(e.presetFile, file);
    EXPECT_EQ(e.editedFromFile, file);
    // The load already settled the preset's identity, so no later recheck may be left to replace
    // it.
    EXPECT_FALSE(e.identityRecheckPending);
}

TEST_F(EditorTest, TheSelectedTapStaysOnATapInUse)
{
    struct Case
    {
        int selected;
        bool twelve;
        int expected;
    };
    // With twelve off, 4 and 5 fall back to 2, and 10 and 11 to 8, while 1 and 7 stay. With twelve
    // on, 4 and 11 stay. Numbers outside the range go to the nearest end: 15 becomes 11 and -3
    // becomes 0.
    const Case cases[] { { 4, false, 2 }, { 5, false, 2 }, { 10, false, 8 }, { 11, false, 8 }, { 1, false, 1 },
                         { 7, false, 7 }, { 4, true, 4 },  { 11, true, 11 }, { 15, true, 11 }, { -3, false, 0 } };
    auto& e = openEditor();
    e.setUiMode(Editor::deepUiMode, false);
    e.setActiveMode(Editor::tapsMode, false);
    for (const auto& c : cases)
    {
        e.setParameterValue("twelveTap", c.twelve ? 1.0f : 0.0f);
        // The fields are written directly, without selectTap, so that the tick alone has to
        // correct the selection in both views.
        e.tapPanel->selectedTap = c.selected;
        e.tapOverviewPanel->selectedTap = c.selected;
        tickAt(nowMs + 33.0);
        EXPECT_EQ(e.tapPanel->selectedTap, c.expected) << c.selected << (c.twelve ? " twelve" : " six");
        EXPECT_EQ(e.tapOverviewPanel->selectedTap, c.expected) << c.selected << (c.twelve ? " twelve" : " six");
        EXPECT_TRUE(e.tapPanel->holdsSnapshot);
    }
}

TEST_F(EditorTest, TheLaneRejoinEasesAndStopsNearItsTarget)
{
    auto& e = openEditor();
    e.widthSlider.setValue(63.5, juce::dontSendNotification);
    // Both lanes head for the same target, here 63.5 * (1 - 0.5) = 31.75. The left one starts
    // 31.75 below it and the right one 95.25 above.
    const float target = 63.5f * (1.0f - 63.5f / 127.0f);
    e.laneRejoinGlide.active = e.laneRejoinGlide.leftOn = e.laneRejoinGlide.rightOn = true;
    e.laneRejoinGlide.left = 0.0f;
    e.laneRejoinGlide.right = 127.0f;

    // These locals repeat the glide step by step, so the editor can be compared after every tick
    // and not just at the end.
    float left = 0.0f, right = 127.0f;
    bool leftMoving = true, rightMoving = true;
    int ticks = 0;
    // The limit of 100 ends the loop if the glide never stops; the check after it then fails
    // instead of the test hanging.
    while (e.laneRejoinGlide.active && ticks < 100)
    {
        tickAt(nowMs + 33.0);
        ++ticks;
        if (leftMoving)
        {
            // Each tick covers 42 percent of the remaining distance and leaves 58 percent. The
            // left gap goes from 31.75 to 18.415 and falls below 0.24 on tick 9; the right gap
            // needs 11 ticks.
            left += (target - left) * 0.42f;
            leftMoving = std::abs(left - target) > 0.24f;
        }
        if (rightMoving)
        {
            right += (target - right) * 0.42f;
            rightMoving = std::abs(right - target) > 0.24f;
        }
        // Compared only while active, because the end of the glide resets both lanes to 0. Until
        // then a lane that has arrived keeps its last value while the other still moves.
        if (e.laneRejoinGlide.active)
        {
            EXPECT_NEAR(e.laneRejoinGlide.left, left, 1e-4f) << ticks;
            EXPECT_NEAR(e.laneRejoinGlide.right, right, 1e-4f) << ticks;
            EXPECT_EQ(e.laneRejoinGlide.leftOn, leftMoving) << ticks;
            // The pad and the rail show the animated lanes, not the processor's.
            EXPECT_FLOAT_EQ(e.widthPad.leftValue, e.laneRejoinGlide.leftOn ? left : e.widthPad.leftValue);
        }
    }
    EXPECT_FALSE(e.laneRejoinGlide.active);
    EXPECT_FALSE(leftMoving || rightMoving);
    EXPECT_EQ(e.laneRejoinGlide.left, 0.0f);
    EXPECT_EQ(e.laneRejoinGlide.right, 0.0f);
    // A jump straight to the target would end on the first tick, so this bound shows that the
    // lanes were eased.
    EXPECT_GT(ticks, 5);
}

TEST_F(EditorTest, TheMetersAndTheirFadersFollowTheKnobs)
{
    auto& e = openEditor();
    // Both knobs are set without notification, so only the tick can carry their values to the
    // meters. Using 0 and 100 also reveals a swap of the two.
    e.inputSlider.setValue(0.0, juce::dontSendNotification);
    e.outputGainSlider.setValue(100.0, juce::dontSendNotification);
    tickAt(nowMs + 33.0);
    const std::tuple<Editor::LevelMeter*, float, const char*> meters[] { { &e.inputMeter, 0.0f, "INPUT" },
                                                                         { &e.outputMeter, 100.0f, "OUTPUT" } };
    for (const auto& [meter, value, caption] : meters)
    {
        EXPECT_TRUE(meter->faderEnabled) << caption;
        EXPECT_FLOAT_EQ(meter->faderValue, value) << caption;
        EXPECT_FLOAT_EQ(meter->faderMinimum, 0.0f) << caption;
        EXPECT_FLOAT_EQ(meter->faderMaximum, 127.0f) << caption;
        EXPECT_FLOAT_EQ(meter->faderDefault, 85.0f) << caption;
        EXPECT_EQ(meter->accentColour, jorv::qnt::ui::coreAccentForLabel(caption)) << caption;
    }

    struct Case
    {
        float value;
        const char* text;
    };
    // A value of 200 reads the same as the top, 127, so the text is limited at the upper end. The
    // tiny 0.00001 must already read MUTE, so muting does not depend on an exact zero.
    for (const auto& c : { Case { 127.0f, "+12.0 dB" }, Case { 0.00001f, "MUTE" }, Case { 200.0f, "+12.0 dB" } })
        EXPECT_EQ(Editor::inputGainText(c.value), c.text) << c.value;
    EXPECT_TRUE(Editor::inputGainText(64.0f).endsWith(" dB"));
}
