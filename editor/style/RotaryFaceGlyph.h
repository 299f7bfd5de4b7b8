#pragma once

#include <juce_graphics/juce_graphics.h>

// The face of every knob: back disc, 270-degree track, value arc (around the
// zero tick for a bipolar knob), three ticks, pointer, centre disc and the
// centre icon. A radius that is not positive draws the pixel pictogram instead.
namespace jorv::qnt::ui
{
// The knob's sweep, in the framework's arc angles (0 at twelve o'clock, clockwise).
inline constexpr float rotarySweepStart = 1.25f * juce::MathConstants<float>::pi;
inline constexpr float rotarySweepLength = 1.5f * juce::MathConstants<float>::pi;

// The angle of a position 0..1 along the sweep.
inline float rotaryAngleFor(float position) noexcept
{
    return rotarySweepStart + rotarySweepLength * position;
}

// The point at `angle` and `distance` from `centre`.
inline juce::Point<float> rotaryPointAt(juce::Point<float> centre, float angle, float distance) noexcept
{
    return { centre.x + distance * std::sin(angle), centre.y - distance * std::cos(angle) };
}

// `value` and `zeroPosition` are positions 0..1 along the sweep (clamped);
// `faceCode` as the knob stores it.
void drawRotaryFaceGlyph(juce::Graphics& g, const juce::String& faceCode, juce::Point<float> centre, float radius,
                         float value, juce::Colour accent, float zeroPosition, bool bipolar, bool engaged, int diceFace);
} // namespace jorv::qnt::ui
