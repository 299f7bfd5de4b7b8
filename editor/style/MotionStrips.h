#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The thin strip along a control's top edge that shows its recorded motion: a
// dim track with a cursor at the loop position, fully lit while recording, and
// a circled cross where a click clears the motion while the clear gesture is
// armed. Controls with three lanes (left, linked, right) show one short track
// per lane. Everything is read from the control's component properties.
// Message thread only; no state.
namespace jorv::qnt::ui
{
// Recording: raw warning; muted: display muted text; else raw linkedBlob
// blended 0.18 towards display text.
juce::Colour motionIndicatorColour(const juce::Component& component);

// The loop position of segment 0 (left), 1 (linked) or 2 (right; any other
// index too), falling back to the control's whole phase; 0..0.999999.
float motionIndicatorSegmentPhase(const juce::Component& component, int segment);

void drawMotionTopStrip(juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> bounds, float inset);

using MotionSegmentTracks = std::array<juce::Rectangle<float>, 3>;

// The standard left, linked and right tracks of a segmented strip over
// `bounds`: three equal tracks 7 px in from the sides with 2 px gaps, 5 px
// below the top. Callers draw with these so the clear hit test finds the
// crosses where they are drawn.
MotionSegmentTracks standardMotionSegmentTracks(juce::Rectangle<float> bounds) noexcept;

void drawSegmentedMotionTopStrip(juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> bounds,
                                 const MotionSegmentTracks& segments);

// A circled cross filling `box`; nothing for an empty box.
void drawMotionClearPreviewXInBox(juce::Graphics& g, juce::Rectangle<float> box);

// Which clear cross of the control lies under `point`: 0, 1 or 2 for a segment
// cross (standard tracks), -2 for the single cross, -1 for none.
int motionClearAffordanceSegmentAtBounds(const juce::Component& component, juce::Rectangle<float> bounds,
                                         juce::Point<float> point);
} // namespace jorv::qnt::ui
