#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of a modulation page's combos. Message thread only.
namespace jorv::qnt::ui
{
// The caption, upper-cased, is shown while nothing is selected and is the
// tooltip; the colours follow the theme's surface, panel edge, text and accent.
void configurePageCombo(juce::ComboBox& combo, const juce::String& caption);
} // namespace jorv::qnt::ui
