#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where modulation has taken a parameter, drawn over the control that shows
// its base value: an arc on a knob, a bar segment on a slider, the change of
// the stereo-width aperture, or level bars on a side pad. Drawn by the
// control's parent after its children, in the parent's coordinates.
namespace jorv::qnt::ui
{
// Whether a move from `baseValue` to `modulatedValue` is drawn at all: the
// range is not empty, both are finite and the change reaches 1 % of 0.22 of
// the range.
bool modulationGhostShows(float baseValue, float modulatedValue, float rangeMinimum, float rangeMaximum) noexcept;

// `segment` 0, 1 or 2 draws one column of a side pad; -1 draws all three.
// Nothing is drawn for a control without size or a move that does not show.
void drawPixelModulationForComponent(juce::Graphics& g, const juce::Component& component, float baseValue,
                                     float modulatedValue, float rangeMinimum, float rangeMaximum, juce::Colour colour,
                                     bool visualAccess, int segment);

struct WidthApertureGeometry
{
    juce::Rectangle<float> housing, well, aperture;
};

// The stereo-width slider's housing, the well inside it and the aperture for a
// normalised width `t` (0..1): at least a third of (well width - 10) wide,
// the whole well at 1. Empty rectangles where they cannot be formed.
WidthApertureGeometry widthApertureGeometryFor(juce::Rectangle<float> bounds, const juce::Slider& slider, float t);

} // namespace jorv::qnt::ui
