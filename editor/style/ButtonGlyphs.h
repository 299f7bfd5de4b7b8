#pragma once

#include <juce_graphics/juce_graphics.h>

// The drawings of the utility button: its eight vector glyphs and the label
// pictograms behind a few texts. The caller sets nothing up; colours come in.
namespace jorv::qnt::ui
{
// Glyph `kind` 1..8 centred in a W x H button; other kinds draw nothing.
// `pressed` moves the glyph one pixel down; `diceFace` is used by kind 7.
void drawButtonGlyph(juce::Graphics& g, int kind, float width, float height, bool pressed, bool visualAccess,
                     int diceFace, juce::Colour colour);

// The pictogram for `labelText` in a W x H button; false (nothing drawn) when
// the text has none.
bool drawLabelIcon(juce::Graphics& g, const juce::String& labelText, float width, float height, juce::Colour colour);
} // namespace jorv::qnt::ui
