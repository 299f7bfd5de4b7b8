#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace jorv::qnt::ui
{
// `colour` with its alpha replaced by `fraction` of 255, rounded to the
// nearest byte; fractions outside 0..1 (and NaN) are limited first, so a
// formula that overshoots draws fully opaque or not at all.
inline juce::Colour atAlpha(juce::Colour colour, float fraction) noexcept
{
    const float limited = fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    return colour.withAlpha(static_cast<juce::uint8>(juce::roundToInt(limited * 255.0f)));
}

// The same with the alpha byte given directly.
inline juce::Colour atAlphaByte(juce::Colour colour, int alphaByte) noexcept
{
    return colour.withAlpha(static_cast<juce::uint8>(juce::jlimit(0, 255, alphaByte)));
}
} // namespace jorv::qnt::ui
