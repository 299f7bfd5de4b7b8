#pragma once

#include <juce_graphics/juce_graphics.h>

// The XY page's pad as numbers: where the square lies for a page size, how a
// point maps to X/Y (0..127, Y growing upwards) and back, and one step of the
// follower that draws the effective point. Pure functions, any thread.
namespace jorv::qnt::ui::morphpad
{
// The pad square for a page of `width` x `height` pixels: right-aligned in the
// span left of the rotary block, never smaller than 150 px.
juce::Rectangle<int> padBounds(int width, int height) noexcept;

// The square grown by 6 px on every side: a press there still edits.
bool inHitZone(juce::Rectangle<int> pad, juce::Point<float> point) noexcept;

// A pixel point as X/Y, each clamped to 0..127.
juce::Point<float> valueAt(juce::Rectangle<int> pad, juce::Point<float> point) noexcept;

// A value pair as a pixel point; each value is taken as value / 127 clamped
// to 0..1, a non-finite value as the middle.
juce::Point<float> pixelFor(juce::Rectangle<int> pad, juce::Point<float> value) noexcept;

// The corner positions by processor index: 0 (0, 0), 1 (127, 0), 2 (0, 127), 3 (127, 127).
juce::Point<float> cornerPosition(int corner) noexcept;

// The follower: the drawn point chases the effective target, first carried by
// the target's own move (at most 9 per step), then closing part of the gap.
struct Follower
{
    juce::Point<float> displayed { 63.5f, 63.5f };
    juce::Point<float> lastTarget;
    bool hasDisplayed = false;
    bool hasLastTarget = false;

    // One update toward `target`. `snap` puts the point on the target at once
    // (a pad gesture is open); `quick` follows faster (a Perlin knob is held
    // or was just released).
    void update(juce::Point<float> target, bool snap, bool quick) noexcept;

    // Forgets where it was: the next update lands on its target.
    void reset() noexcept
    {
        hasDisplayed = false;
        hasLastTarget = false;
    }
};
} // namespace jorv::qnt::ui::morphpad
