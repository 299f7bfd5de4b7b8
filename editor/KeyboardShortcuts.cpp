/*
 * Both keyPressed overloads feed one handler, which tests its cases in a fixed order and returns
 * true for a key it has used and false for one it leaves to others. Text entry is ruled out first,
 * then come Escape for open overlays, the arrows, the LFO clipboard, Tab, and undo or redo.
 * Modifier changes take a separate path that refreshes the title and the motion state without
 * consuming a key.
 */
#include "editor/JorvQNTEditor.h"

// The editor's keys, wherever the focus is inside it: preset stepping, the
// LFO clipboard on the LFO page, Tab between the views, undo and redo. Text
// being typed always keeps its keys. The title follows the held modifiers.

namespace
{
// Both cases of the letter are compared, since a key code may hold either. The character passed
// must be lower case: 'z' accepts z and Z, while 'Z' would match only itself.
bool keyCodeMatchesCharacter(const juce::KeyPress& key, char character)
{
    const int code = key.getKeyCode();
    return code == character || code == juce::CharacterFunctions::toUpperCase((juce::juce_wchar) character);
}

bool isTypingText(juce::Component* origin)
{
    // The walk climbs from the origin through its parents, because the focus may sit in a child of
    // the text field. A null origin skips the loop and counts as not typing.
    for (auto* c = origin; c != nullptr; c = c->getParentComponent())
    {
        if (dynamic_cast<juce::TextEditor*>(c) != nullptr)
            return true;
        // A label that merely shows text lets the shortcuts through; it blocks them only while it
        // is being edited.
        if (auto* label = dynamic_cast<juce::Label*>(c); label != nullptr && label->isBeingEdited())
            return true;
    }
    return false;
}
} // namespace

bool JorvQNTAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    return handleEditorShortcutKey(key, juce::Component::getCurrentlyFocusedComponent());
}

bool JorvQNTAudioProcessorEditor::keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent)
{
    return handleEditorShortcutKey(key, originatingComponent);
}

bool JorvQNTAudioProcessorEditor::isLfoClipboardAllowed() const
{
    if (uiMode == playUiMode || activeMode != lfoMode || presetDropdownOpen)
        return false;
    for (const auto* overlay : std::initializer_list<const juce::Component*> {
             themeColoursPanel.get(), midiControlPanel.get(), presetLibraryPanel.get(), &helpPopupOverlay,
             assignmentPopup.get() })
        if (overlay != nullptr && overlay->isVisible())
            return false;
    return true;
}

bool JorvQNTAudioProcessorEditor::handleEditorShortcutKey(const juce::KeyPress& key, juce::Component* origin)
{
    // This stays ahead of every other test, or an arrow or Tab meant for a text field would step
    // presets or switch the view.
    if (isTypingText(origin))
        return false;

    // Escape leaves an open overlay stand-in wherever the focus went since it opened.
    if (OverlayStandIn::isPlainEscape(key)
        && (closeOverlayStandIn(presetLibraryPanel.get()) || closeOverlayStandIn(midiControlPanel.get())))
        return true;

    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    const bool ctrlOrCommand = mods.isCtrlDown() || mods.isCommandDown();
    // Shift is left out on purpose of the test: Shift with an arrow still steps presets, and
    // Shift+Tab toggles the view just as Tab does.
    const bool plain = ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();

    if (plain && code == juce::KeyPress::rightKey)
    {
        selectPresetOffset(1);
        return true;
    }
    if (plain && code == juce::KeyPress::leftKey)
    {
        selectPresetOffset(-1);
        return true;
    }

    // When the clipboard is not allowed, these keys fall through the remaining tests and the
    // handler returns false, so they stay free for other components.
    if (ctrlOrCommand && ! mods.isShiftDown() && ! mods.isAltDown() && isLfoClipboardAllowed())
    {
        // The comma runs the action and then returns true, so the key counts as used whatever the
        // action did.
        if (keyCodeMatchesCharacter(key, 'c'))
            return copySelectedLfoToClipboard(), true;
        if (keyCodeMatchesCharacter(key, 'x'))
            return cutSelectedLfoToClipboard(), true;
        if (keyCodeMatchesCharacter(key, 'v'))
            return pasteLfoClipboardToSelectedLfo(), true;
        if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
            return resetSelectedLfoFromKeyboard(), true;
    }

    if (plain && code == juce::KeyPress::tabKey)
    {
        toggleViewFromKeyboard();
        return true;
    }
    if (ctrlOrCommand && keyCodeMatchesCharacter(key, 'z'))
    {
        if (mods.isShiftDown())
            performEditorRedo();
        else
            performEditorUndo();
        return true;
    }
    if (ctrlOrCommand && keyCodeMatchesCharacter(key, 'y'))
    {
        performEditorRedo();
        return true;
    }
    return false;
}

void JorvQNTAudioProcessorEditor::toggleViewFromKeyboard()
{
    juce::PopupMenu::dismissAllActiveMenus();
    closeAssignmentPopup();
    const int next = uiMode == playUiMode ? deepUiMode : playUiMode;
    setUiMode(next, true);
    // JUCE expects a component to be on screen when it grabs the focus, hence the test.
    if (isShowing())
        grabKeyboardFocus();
    showReadoutMessage(next == playUiMode ? "PERF MODE" : "ADV MODE", false);
}

void JorvQNTAudioProcessorEditor::modifierKeysChanged(const juce::ModifierKeys& mods)
{
    updateTitleColourFromModifiers(mods);
    syncMotionRecordArmingFromModifiers();
    refreshMotionIndicators();
    updateMotionRecordButton();
}
