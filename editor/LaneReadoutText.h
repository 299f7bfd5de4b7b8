#pragma once

#include "plugin/core/ValueTexts.h"

#include <juce_core/juce_core.h>

#include <cmath>

// What a width lane's position means in words, for the WIDTH pad's readout:
// side 0 is the left lane, any other the right; 0 is the lane's home, 63.5
// the centre, 127 the opposite side.
namespace jorv::qnt::ui
{
inline float laneTextPosition(float value)
{
    return juce::jlimit(0.0f, 127.0f, std::isfinite(value) ? value : 0.0f);
}

inline juce::String laneDestinationText(int side, float value)
{
    const float v = laneTextPosition(value);
    const juce::String own = side == 0 ? "L" : "R", other = side == 0 ? "R" : "L";
    if (v <= 3.0f)
        return own + " HOME";
    if (std::abs(v - 63.5f) <= 3.0f)
        return own + " -> CENTRE";
    if (v >= 124.0f)
        return own + " -> " + other;
    if (v < 63.5f)
        return own + " HOME -> CENTRE";
    return own + " CENTRE -> " + other;
}

// The third argument is kept for callers that pass the lane's active flag; the text does not depend on it.
inline juce::String laneReadoutText(int side, float value, bool = false)
{
    return juce::String(side == 0 ? "L " : "R ") + formatFixed(laneTextPosition(value), 1) + " / "
         + laneDestinationText(side, value);
}
} // namespace jorv::qnt::ui
