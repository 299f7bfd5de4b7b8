#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one reading of "a popup click" for the whole editor. The framework turns
// Command into Ctrl on this platform, so a Ctrl-click is an ordinary click
// here and only the right button opens a popup.
namespace jorv::qnt::ui
{
inline bool isPopupClick(juce::ModifierKeys modifiers) noexcept
{
    return modifiers.isPopupMenu();
}

inline bool isPopupClick(const juce::MouseEvent& event) noexcept
{
    return isPopupClick(event.mods);
}
} // namespace jorv::qnt::ui
