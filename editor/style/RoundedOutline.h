#pragma once

#include <juce_graphics/juce_graphics.h>

// The outline of a rounded rectangle, stroked once per shape: the editor draws
// the same plates and button borders on every paint, and stroking their paths
// again each time is most of what an outline costs before its pixels are set.
namespace jorv::qnt::ui
{
// Sets exactly the pixels g.drawRoundedRectangle(area, corner, thickness) sets.
void drawRoundedOutline(juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness);
} // namespace jorv::qnt::ui
