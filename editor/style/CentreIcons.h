#pragma once

#include <juce_graphics/juce_graphics.h>

// The small vector icon in the centre disc of every knob, chosen by the knob's
// face code and animated by its value and, for a few faces, by a slow pulse.
// Stateless: reads the palettes and the clock at every call.
namespace jorv::qnt::ui
{
enum class FilterIconMode
{
    lowPass = 0,
    bandPass = 1,
    highPass = 2
};

enum class LfoWaveGlyphMode
{
    plain = 0,     // faces "LFO." and "DEP."
    interlace = 1, // faces "INTL."
    offset = 2     // faces "OFS."
};

// Draws the icon of `faceCode` (trimmed and upper-cased here) inside `area`.
// `value` is the knob's normalised value; `engaged` animates every icon; a
// dice face below 1 shows five pips. An empty code or area draws nothing.
void drawRotaryCentreIcon(juce::Graphics& g, const juce::String& faceCode, juce::Rectangle<float> area,
                          juce::Colour accent, float value, bool engaged, int diceFace);

// The same at a given time of the high-resolution millisecond counter, so the
// pulse can be pinned.
void drawRotaryCentreIconAt(juce::Graphics& g, const juce::String& faceCode, juce::Rectangle<float> area,
                            juce::Colour accent, float value, bool engaged, int diceFace, double nowMs);

// An open chevron with its tip at `tip`, pointing along `angle` (0 right,
// pi/2 down), each barb `size` pixels long.
void drawSmallArrowHead(juce::Graphics& g, juce::Point<float> tip, float angle, float size, juce::Colour colour);

// A filter response curve over a baseline inside `area`.
void drawFilterModeIcon(juce::Graphics& g, juce::Rectangle<float> area, FilterIconMode mode, juce::Colour colour);
} // namespace jorv::qnt::ui
