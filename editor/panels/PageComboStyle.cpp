/*
 * Gives a combo box its caption and theme colours, leaving its items and selection alone.
 */
#include "editor/panels/PageComboStyle.h"

#include "editor/CachedPaletteColours.h"

namespace jorv::qnt::ui
{
void configurePageCombo(juce::ComboBox& combo, const juce::String& caption)
{
    constexpr bool display = true, raw = false;
    const auto upper = caption.toUpperCase();
    combo.setTextWhenNothingSelected(upper);
    // The tooltip repeats the caption because a selection hides the text set above.
    combo.setTooltip(upper);
    setPaletteColour(combo, juce::ComboBox::backgroundColourId, ColourSlot::surface, display);
    setPaletteColour(combo, juce::ComboBox::outlineColourId, ColourSlot::editorPanelEdge, display);
    setPaletteColour(combo, juce::ComboBox::textColourId, ColourSlot::text, display);
    setPaletteColour(combo, juce::ComboBox::arrowColourId, ColourSlot::linkedBlob, raw);
}
} // namespace jorv::qnt::ui
