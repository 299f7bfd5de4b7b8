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

// A creature's drop previewed on a control: a track along the control's top
// edge with a mark at the value now and a dot where the drop takes it, a band
// between them and a sign above the dot once the move shows.
struct DropPreviewLook
{
    juce::Rectangle<float> track;
    float xFrom = 0.0f, xTo = 0.0f;
    float intensity = 0.0f; // 0..1; the band and the sign from 0.01
    bool rising = false;    // drawn in the blobs' colours, else in the warning colour
    bool up = false;        // the sign is "+"

    bool operator==(const DropPreviewLook& other) const noexcept
    {
        return track == other.track && xFrom == other.xFrom && xTo == other.xTo && intensity == other.intensity
            && rising == other.rising && up == other.up;
    }
};

void drawDropPreview(juce::Graphics& g, const DropPreviewLook& look);
} // namespace jorv::qnt::ui
