// The editor's keys wherever the focus is, and its own mouse handling:
// right-clicks that open a control's modulation assignment, and the
// double-click that picks one side of a filter pair.
#include <gtest/gtest.h>

#include "plugin/state/EditorHistory.h"
#include "support/EditorFixture.h"
#include "support/SyntheticMouse.h"

using namespace jorv::qnt::test;

namespace
{
// Only the modifiers that the support headers do not bring are defined here; shift, ctrl and the
// mouse buttons come from there.
const juce::ModifierKeys none, alt(juce::ModifierKeys::altModifier);

// The text character is left at 0, so a shortcut has to be recognised by key code and modifiers
// alone.
juce::KeyPress key(int code, juce::ModifierKeys mods = {}) { return juce::KeyPress(code, mods, 0); }

// Lets the tables write chords such as ctrl | shift; the raw flags are merged, so both modifiers
// count as held.
juce::ModifierKeys operator|(juce::ModifierKeys a, juce::ModifierKeys b)
{
    return juce::ModifierKeys(a.getRawFlags() | b.getRawFlags());
}

// One recorded history step that moves "depth" from its value to `value`.
void editDepth(JorvQNTAudioProcessor& processor, Editor& e, float value)
{
    // Prepare comes before the write and commit after it, so that the step spans the change from
    // the old depth to the new one.
    processor.getEditorHistory().prepareEditorHistoryAction();
    e.setParameterValue("depth", value);
    processor.getEditorHistory().commitEditorHistoryAction("Edit depth");
}
} // namespace

TEST_F(EditorTest, TabSwitchesTheViewAndOtherTabChordsPass)
{
    auto& e = openEditor();
    struct Case
    {
        juce::ModifierKeys mods;
        bool consumed;
        int modeAfter;
        const char* readout;
    };
    // The rows run in order on one editor, and each starts from the view the last one left. Tab
    // goes to the deep view and Shift-Tab back to play; the Ctrl and Alt rows must then leave both
    // the view and the readout as they were.
    const Case cases[] = {
        { none, true, Editor::deepUiMode, "ADV MODE" },  { shift, true, Editor::playUiMode, "PERF MODE" },
        { ctrl, false, Editor::playUiMode, "PERF MODE" }, { alt, false, Editor::playUiMode, "PERF MODE" },
    };
    for (const auto& c : cases)
    {
        // nullptr stands for no focused component, so no text field can claim the key.
        EXPECT_EQ(e.handleEditorShortcutKey(key(juce::KeyPress::tabKey, c.mods), nullptr), c.consumed)
            << c.mods.getRawFlags();
        EXPECT_EQ(e.uiMode, c.modeAfter) << c.mods.getRawFlags();
        EXPECT_EQ(e.readoutMessage, c.readout) << c.mods.getRawFlags();
    }
    // The last view switched to must have reached the preferences. The match includes the spacing
    // and the trailing comma, so it also depends on how the text is laid out and on another entry
    // following this one.
    EXPECT_TRUE(preferencesText().contains("\"uiMode\": \"play\","));
}

TEST_F(EditorTest, UndoAndRedoChords)
{
    auto& e = openEditor();
    const float start = plainValue("depth");
    editDepth(processor, e, 100.0f);
    struct Case
    {
        juce::KeyPress press;
        float depthAfter;
    };
    // One recorded step is undone and redone in turn, so the expected depth alternates between the
    // start value and 100. Adding, removing or moving a row changes what the rows after it must
    // expect. Both letter cases occur, since Shift may deliver either.
    const Case cases[] = {
        { key('z', ctrl), start },          { key('Z', ctrl | shift), 100.0f }, { key('z', ctrl | alt), start },
        { key('y', ctrl), 100.0f },         { key('z', ctrl), start },          { key('Y', ctrl | shift), 100.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(e.handleEditorShortcutKey(c.press, nullptr)) << c.press.getTextDescription();
        EXPECT_FLOAT_EQ(plainValue("depth"), c.depthAfter) << c.press.getTextDescription();
    }
}

TEST_F(EditorTest, CopyTakesAnLfoOnlyOnTheLfoPageWithNothingOverIt)
{
    auto& e = openEditor();
    const auto copy = key('c', ctrl);

    EXPECT_FALSE(e.handleEditorShortcutKey(copy, nullptr)); // play view
    e.setUiMode(Editor::deepUiMode, false);
    // The deep view alone is not enough: with the envelope page active the copy must still be
    // refused and the clipboard left empty.
    e.setActiveMode(Editor::envMode, false);
    EXPECT_FALSE(e.handleEditorShortcutKey(copy, nullptr));
    EXPECT_FALSE(e.lfoClipboardHasValues);

    e.setActiveMode(Editor::lfoMode, false);
    e.setSelectedLfoIndex(2, false);
    // Near misses on the right page: an added Alt, or Delete without a modifier, must not be
    // taken.
    EXPECT_FALSE(e.handleEditorShortcutKey(key('c', ctrl | alt), nullptr));
    EXPECT_FALSE(e.handleEditorShortcutKey(key(juce::KeyPress::deleteKey), nullptr));
    EXPECT_TRUE(e.handleEditorShortcutKey(copy, nullptr));
    EXPECT_TRUE(e.lfoClipboardHasValues);
    // The clipboard remembers the zero-based index of the LFO it came from.
    EXPECT_EQ(e.lfoClipboardSourceIndex, 2);

    // With the colours panel open the copy passes, undo still works.
    e.lfoClipboardHasValues = false;
    // This menu result opens the colours panel. The clipboard flag was cleared just before, so if
    // it is set afterwards, this copy must have done it.
    e.handlePresetMenuResult(5);
    EXPECT_FALSE(e.handleEditorShortcutKey(copy, nullptr));
    EXPECT_FALSE(e.lfoClipboardHasValues);
    const float start = plainValue("depth");
    editDepth(processor, e, 99.0f);
    EXPECT_TRUE(e.handleEditorShortcutKey(key('z', ctrl), nullptr));
    EXPECT_FLOAT_EQ(plainValue("depth"), start);
}

TEST_F(EditorTest, PastingAnLfoCopiesItsColumns)
{
    auto& e = openEditor();
    e.setUiMode(Editor::deepUiMode, false);
    e.setActiveMode(Editor::lfoMode, false);
    // Parameter ids count from 1 and selection indices from 0: index 0 is lfo1Depth, and index 4
    // below is lfo5Depth.
    e.setParameterValue("lfo1Depth", 77.0f);
    e.setSelectedLfoIndex(0, false);
    EXPECT_TRUE(e.handleEditorShortcutKey(key('c', ctrl), nullptr));
    e.setSelectedLfoIndex(4, false);
    EXPECT_TRUE(e.handleEditorShortcutKey(key('v', ctrl), nullptr));
    EXPECT_FLOAT_EQ(plainValue("lfo5Depth"), 77.0f);
    // Ctrl-Backspace resets the selected LFO, which is still the one just pasted into.
    EXPECT_TRUE(e.handleEditorShortcutKey(key(juce::KeyPress::backspaceKey, ctrl), nullptr));
    auto* depth = processor.getValueTreeState().getParameter("lfo5Depth");
    // JUCE gives the default as a normalised 0 to 1 value, so it is converted to the parameter's
    // own units before it is compared with the plain value.
    EXPECT_FLOAT_EQ(plainValue("lfo5Depth"), depth->convertFrom0to1(depth->getDefaultValue()));
}

TEST_F(EditorTest, ATextFieldKeepsItsKeys)
{
    auto& e = openEditor();
    e.setUiMode(Editor::deepUiMode, false);
    e.setActiveMode(Editor::lfoMode, false);
    // The field sits inside a holder and not directly in the editor. It is passed to the handler
    // as the focused component, so the test needs no real keyboard focus.
    juce::TextEditor field;
    juce::Component holder;
    holder.addChildComponent(field);
    e.addChildComponent(holder);
    for (const auto& press : { key('c', ctrl), key('z', ctrl), key(juce::KeyPress::tabKey), key(juce::KeyPress::rightKey) })
        EXPECT_FALSE(e.handleEditorShortcutKey(press, &field)) << press.getTextDescription();
    EXPECT_FALSE(e.lfoClipboardHasValues);
    // Still the deep view, so the Tab press did not switch it.
    EXPECT_EQ(e.uiMode, Editor::deepUiMode);
    // The editor outlives these local components, so the holder is taken out before they are
    // destroyed.
    e.removeChildComponent(&holder);
}

TEST_F(EditorTest, RightClicksOpenTheAssignmentOfTheClickedPart)
{
    auto& e = openEditor();
    // The layout has to give the components real widths, because the click positions are fractions
    // of them.
    e.setSize(1100, 720);
    struct Case
    {
        const char* name;
        std::function<juce::Component&(Editor&)> pick;
        float fraction; // across the component's width
        int destination;
    };
// Like a name and getter pair for buttons, but returning the base Component, so captions, planes,
// sliders and meters fit in one table.
#define PART(member) #member, [](Editor& ed) -> juce::Component& { return ed.member; }
    // Most captions split into three zones, so delayCaption gives 18, 0 and 19 at 0.1, 0.5 and
    // 0.9. The filter parts split into two halves, as inputFilterCaption shows with 10 and 8.
    const Case cases[] = {
        { PART(delayCaption), 0.1f, 18 },        { PART(delayCaption), 0.5f, 0 },        { PART(delayCaption), 0.9f, 19 },
        { PART(depthCaption), 0.1f, 20 },        { PART(speedCaption), 0.9f, 23 },       { PART(feedbackCaption), 0.5f, 4 },
        { PART(widthCaption), 0.1f, 26 },        { PART(spreadCaption), 0.5f, 12 },      { PART(skewCaption), 0.9f, 17 },
        { PART(inputFilterCaption), 0.2f, 10 },  { PART(inputFilterCaption), 0.8f, 8 },  { PART(inputFilterPlane), 0.2f, 10 },
        { PART(lowpassValueLabel), 0.2f, 7 },    { PART(lowpassValueLabel), 0.8f, 6 },   { PART(feedbackFilterPlane), 0.8f, 6 },
        { PART(mixSlider), 0.5f, 3 },            { PART(inputMeter), 0.5f, 9 },          { PART(outputMeter), 0.5f, 11 },
    };
    for (const auto& c : cases)
    {
        auto& component = c.pick(e);
        // For example, 0.9 across a caption 90 wide clicks at x 81; the height is fixed near the
        // top.
        const juce::Point<float> at(c.fraction * (float) component.getWidth(), 4.0f);
        e.mouseDown(eventOn(component, at, rightButton));
        // An ASSERT, because the next lines dereference the popup. It is not closed between rows,
        // so each right-click also has to replace the menu of the row before.
        ASSERT_NE(e.assignmentPopup, nullptr) << c.name << " " << c.fraction;
        EXPECT_EQ(e.assignmentPopup->destination, c.destination) << c.name << " " << c.fraction;
        // The menu must lie wholly inside the editor with a 6 pixel margin, even when the clicked
        // part is close to an edge.
        EXPECT_TRUE(e.getLocalBounds().reduced(6).contains(e.assignmentPopup->getBounds())) << c.name;
    }

    // A left click elsewhere closes it; a click on a label with no core index opens nothing.
    e.mouseDown(eventOn(e.titleLabel, { 3.0f, 3.0f }, leftButton));
    EXPECT_EQ(e.assignmentPopup, nullptr);
    e.mouseDown(eventOn(e.versionLabel, { 3.0f, 3.0f }, rightButton));
    EXPECT_EQ(e.assignmentPopup, nullptr);
}

TEST_F(EditorTest, HighPassDestinationsOfTheHiddenLabelAndTapKnobs)
{
    // The HP label has no bounds and ignores clicks; its rule is asked directly.
    auto& e = openEditor();
    EXPECT_EQ(e.chorusDestinationForPopupClick(&e.highpassValueLabel, { 0, 0 }), 7);
    // Each entry is a scope followed by the expected spread and skew destinations: scope 1 gives
    // 14 for spread and 16 for skew.
    const std::pair<int, std::pair<int, int>> scopes[] = { { 0, { 12, 13 } }, { 1, { 14, 16 } }, { 2, { 15, 17 } } };
    for (const auto& [scope, expected] : scopes)
    {
        e.spreadPad.scope = e.skewPad.scope = scope;
        EXPECT_EQ(e.chorusDestinationForPopupClick(&e.spreadSlider, { 0, 0 }), expected.first) << scope;
        EXPECT_EQ(e.chorusDestinationForPopupClick(&e.skewSlider, { 0, 0 }), expected.second) << scope;
    }
    // -1 is the answer for a component that has no destination.
    EXPECT_EQ(e.chorusDestinationForPopupClick(&e.titleLabel, { 0, 0 }), -1);
    // Both start as true, so the checks pass only if the call really writes false into them.
    bool clicksItself = true, clicksChildren = true;
    e.highpassValueLabel.getInterceptsMouseClicks(clicksItself, clicksChildren);
    EXPECT_FALSE(clicksItself);
    EXPECT_FALSE(clicksChildren);
}

TEST_F(EditorTest, DoubleClickingAFilterLabelHalfEditsThatSide)
{
    auto& e = openEditor();
    e.setSize(1100, 720);
    // The two filters get different values, so the label's text shows which side is being edited.
    e.setParameterValue("highpass", 30.0f);
    e.setParameterValue("lowpass", 100.0f);
    const int w = e.lowpassValueLabel.getWidth();

    // A quarter of the way across is the high-pass half, three quarters the low-pass half. The
    // last argument makes the event a second click.
    e.mouseDoubleClick(eventOn(e.lowpassValueLabel, { (float) w * 0.25f, 5.0f }, leftButton, 2));
    EXPECT_TRUE(e.feedbackFilterCaptionTargetsHighPass);
    // The expected text comes from the slider's own formatter and is then upper-cased, so a change
    // of number format does not break the test.
    EXPECT_EQ(e.lowpassValueLabel.getText(), e.highpassSlider.getTextFromValue(30.0).toUpperCase());
    // The flag marks the label text being set by code and must be down again once the call
    // returns.
    EXPECT_FALSE(e.settingFilterCaptionText);
    // Closes the text editor and discards its contents, so the next double-click starts afresh and
    // no value is written.
    e.lowpassValueLabel.hideEditor(true);

    e.mouseDoubleClick(eventOn(e.lowpassValueLabel, { (float) w * 0.75f, 5.0f }, leftButton, 2));
    EXPECT_FALSE(e.feedbackFilterCaptionTargetsHighPass);
    EXPECT_EQ(e.lowpassValueLabel.getText(), e.lowpassSlider.getTextFromValue(100.0).toUpperCase());
    e.lowpassValueLabel.hideEditor(true);

    const int cw = e.inputFilterCaption.getWidth();
    e.mouseDoubleClick(eventOn(e.inputFilterCaption, { (float) cw * 0.25f, 5.0f }, leftButton, 2));
    EXPECT_TRUE(e.inputFilterCaptionEditsHighpass);
    EXPECT_FALSE(e.updatingCoreControlLabels);
    e.inputFilterCaption.hideEditor(true);
}

#undef PART
