#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Small text functions many pages share.
namespace jorv::qnt::ui
{
// The largest font from `maximumSize` down in steps of 0.5 whose text width
// (rounded up) fits the width of `bounds`; the size is tested before measuring,
// so the result can end up to 0.5 below `minimumSize`. The height is not used.
juce::Font fitFontForText(const juce::String& text, juce::Rectangle<int> bounds, float maximumSize, float minimumSize,
                          bool bold);

// A caption 17 pixels above a combo box (in the combo's parent coordinates), left-aligned.
void drawComboLabel(juce::Graphics& g, const juce::ComboBox& comboBox, const juce::String& text);

// A heading 17 pixels above an area, centred.
void drawColumnLabel(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);
} // namespace jorv::qnt::ui
