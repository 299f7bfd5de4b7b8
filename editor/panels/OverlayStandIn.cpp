/*
 * Gives an overlay two ways out, a corner button and a plain Escape, which both end in one
 * optional callback. The overlay doesn't hide itself; that is up to whoever sets the callback.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/OverlayStandIn.h"

namespace
{
constexpr int closeWidth = 72, closeHeight = 24, closeInset = 10;
}

JorvQNTEditorTypes::OverlayStandIn::OverlayStandIn()
{
    closeButton.setTooltip("Close");
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible(closeButton);
    setWantsKeyboardFocus(true);
}

void JorvQNTEditorTypes::OverlayStandIn::resized()
{
    closeButton.setBounds(getWidth() - closeInset - closeWidth, closeInset, closeWidth, closeHeight);
}

bool JorvQNTEditorTypes::OverlayStandIn::isPlainEscape(const juce::KeyPress& key) noexcept
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown() && ! mods.isCommandDown();
}

bool JorvQNTEditorTypes::OverlayStandIn::keyPressed(const juce::KeyPress& key)
{
    if (! isPlainEscape(key))
        return false;
    if (onClose)
        onClose();
    // Escape counts as handled even with no callback set, so it doesn't travel on to a parent
    // component.
    return true;
}
