#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing functions of the editor's live layer that more than one place uses.
namespace jorv::qnt::ui
{
// The frame around a control the user is touching, that is highlighted or
// that holds recorded motion: an outer ring in the display text colour and an
// inner ring in the control's own colour, strong or weak.
void drawParameterInteractionFrame(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, bool strong);

// How far modulation moves a filter edge along a plane's track: a band from
// the base to the modulated position and a line at the latter; drawn in the
// warning colour when the edge moves down. Nothing below 1 % of 0.22 of the range.
void drawGhostModulationForFilterCutoff(juce::Graphics& g, juce::Rectangle<float> track, float base, float mod,
                                        float rangeStart, float rangeEnd, juce::Colour colour, bool visualAccess);
} // namespace jorv::qnt::ui
