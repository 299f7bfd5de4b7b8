#pragma once

#include <juce_graphics/juce_graphics.h>

// The frame around a control the user is touching, that is highlighted or
// that holds recorded motion: an outer ring in the display text colour and an
// inner ring in the control's own colour, strong or weak.
namespace jorv::qnt::ui
{
void drawParameterInteractionFrame(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, bool strong);
} // namespace jorv::qnt::ui
