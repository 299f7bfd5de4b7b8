#pragma once

#include "editor/style/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The creature's colour vocabulary: an alpha given as a fraction, and the
// theme's slots read at every paint so a theme change shows at the next one.
namespace jorv::qnt::ui::creature
{
// round(255 f), 0 at or below 0 and 255 at or above 1.
inline juce::uint8 alphaByte(float f) noexcept
{
    if (! (f > 0.0f))
        return 0;
    if (f >= 1.0f)
        return 255;
    return (juce::uint8) std::lround(255.0f * f);
}

// Named apart from the shared atAlpha, which rounds ties to even: a file that
// takes in this namespace must not make the shared one's calls ambiguous.
inline juce::Colour withAlphaFraction(juce::Colour c, float f) noexcept { return c.withAlpha(alphaByte(f)); }

inline juce::Colour rawColour(ColourSlot slot) { return colourForSlot(currentPalette(), slot); }
inline juce::Colour displayColour(ColourSlot slot) { return colourForSlot(currentDisplayPalette(), slot); }
} // namespace jorv::qnt::ui::creature
