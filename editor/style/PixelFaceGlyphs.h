#pragma once

#include <juce_graphics/juce_graphics.h>

// The pictogram a knob too small for its ring shows instead: a 17 x 13 grid of
// one-pixel cells centred on the knob, chosen by the knob's face code and
// animated by its value. Every face is a fixed recipe of cells and cell lines.
// Message thread, inside paint calls; allocates nothing.
namespace jorv::qnt::ui
{
inline constexpr int pixelGlyphColumns = 17;
inline constexpr int pixelGlyphRows = 13;

// Top-left corner of cell (0, 0) for a pictogram centred on `centre`; each cell
// is one pixel square.
juce::Point<float> pixelGlyphOrigin(juce::Point<float> centre) noexcept;

// Draws the pictogram of `faceCode` (as stored: not trimmed, not case-folded)
// for `value` (clamped to 0..1). A face code no recipe knows draws one accent
// cell in the middle.
void drawPixelFaceGlyph(juce::Graphics& g, const juce::String& faceCode, juce::Point<float> centre, float value,
                        juce::Colour accent);
} // namespace jorv::qnt::ui
