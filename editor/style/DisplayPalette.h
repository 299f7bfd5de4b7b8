#pragma once

#include "editor/style/ThemePalette.h"

// The contrast-safe display form of a palette: backgrounds, panels, edges and
// text are nudged towards a tint until they stand apart from what they are
// drawn on, whatever colours the user typed in. Accents are never changed.
namespace jorv::qnt::ui
{
// Absolute difference of the WCAG 2 relative luminances (alpha ignored).
float luminanceGap(juce::Colour a, juce::Colour b) noexcept;

// `colour`, or the first of twelve growing blends of it towards `target` (up to
// `maximumBlend`) whose luminance gap to `reference` reaches `minimumGap`; when
// none does, the candidate with the largest gap (the earliest on a tie).
juce::Colour withMinimumGap(juce::Colour colour, juce::Colour reference, juce::Colour target, float minimumGap,
                            float maximumBlend) noexcept;

// Pure: reads only its argument and the default palette. The default palette
// (compared without alpha) comes back unchanged.
ThemePalette contrastSafeDisplayPalette(const ThemePalette& palette);
} // namespace jorv::qnt::ui
