/*
 * Draws the readout line as a rounded plate with the label's text fitted inside. Palettes are
 * looked up at each paint, so changed colours appear with the next repaint.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/MainViewControls.h"

#include "editor/panels/PlaceholderPlate.h"
#include "editor/style/ColourAlpha.h"
#include "editor/style/Fonts.h"
#include "editor/style/TextFitting.h"
#include "editor/style/ThemePalette.h"

namespace ui = jorv::qnt::ui;

void JorvQNTEditorTypes::DragReadoutLabel::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The half-pixel inset keeps the 1 px border inside the label: 100 px of width gives edges at
    // 0.5 and 99.5.
    const juce::Rectangle<float> plate { 0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f) };
    if (plate.isEmpty())
        return;

    const auto& display = ui::currentDisplayPalette();
    g.setColour(ui::atAlphaByte(ui::colourForSlot(display, ui::ColourSlot::surface), 0xdb));
    g.fillRoundedRectangle(plate, 5.0f);
    g.setColour(ui::atAlphaByte(ui::colourForSlot(ui::currentPalette(), ui::ColourSlot::linkedBlob), 0x4c));
    g.drawRoundedRectangle(plate, 5.0f, 1.0f);

    // Leaves 8 px at each side; a label 16 px wide or less shows its plate without text.
    const juce::Rectangle<int> area { 8, 1, std::max(getWidth() - 16, 0), std::max(getHeight() - 2, 0) };
    if (area.isEmpty())
        return;
    const auto text = getText();
    g.setFont(ui::fitFontForText(text, area, 12.0f, 8.5f, true));
    g.setColour(ui::colourForSlot(display, ui::ColourSlot::text));
    g.drawText(text, area, juce::Justification::centredLeft, true);
}
