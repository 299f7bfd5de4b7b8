#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace jorv::qnt::ui
{
// Command+Shift with the left button and nothing else that counts (Shift,
// Ctrl, Command, left and right button): the press that clears a control's
// recorded motion. Command is Ctrl on this platform.
inline bool isMotionClearChord(juce::ModifierKeys mods) noexcept
{
    using Keys = juce::ModifierKeys;
    constexpr int counted = Keys::shiftModifier | Keys::ctrlModifier | Keys::commandModifier | Keys::leftButtonModifier
                          | Keys::rightButtonModifier;
    return (mods.getRawFlags() & counted) == (Keys::commandModifier | Keys::shiftModifier | Keys::leftButtonModifier);
}
} // namespace jorv::qnt::ui
