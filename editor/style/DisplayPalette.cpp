/*
 * Adjusts a user palette slot by slot until neighbouring colours differ enough in luminance. The
 * order matters: the surface is settled first, the panels are measured against the new surface,
 * and the edges and text against the new panels. Each slot starts from the user's own colour and
 * goes through withMinimumGap, which blends no further than the given limit, so a gap can stay
 * below its minimum. Slots that are not assigned here keep their input value.
 */
#include "editor/style/DisplayPalette.h"

#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
// Undoes the sRGB transfer curve, since luminance weights apply to linear light; byte 128 gives
// about 0.216, not 0.5.
float linearisedChannel(juce::uint8 channel) noexcept
{
    const float value = static_cast<float>(channel) / 255.0f;
    if (value <= 0.04045f)
        return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float relativeLuminance(juce::Colour colour) noexcept
{
    return 0.2126f * linearisedChannel(colour.getRed()) + 0.7152f * linearisedChannel(colour.getGreen())
         + 0.0722f * linearisedChannel(colour.getBlue());
}

bool sameRgb(juce::Colour a, juce::Colour b) noexcept
{
    return a.getRed() == b.getRed() && a.getGreen() == b.getGreen() && a.getBlue() == b.getBlue();
}

juce::uint8 largestChannel(juce::Colour c) noexcept
{
    return std::max({ c.getRed(), c.getGreen(), c.getBlue() });
}

juce::uint8 smallestChannel(juce::Colour c) noexcept
{
    return std::min({ c.getRed(), c.getGreen(), c.getBlue() });
}

float brightness(juce::Colour c) noexcept
{
    return static_cast<float>(largestChannel(c)) / 255.0f;
}

// Saturated and bright enough that a plain blend would leave it glaring.
bool isVivid(juce::Colour c) noexcept
{
    const auto hi = largestChannel(c);
    // Black has no saturation to compute; this also avoids dividing by zero.
    if (hi == 0)
        return false;
    const float saturation = static_cast<float>(hi - smallestChannel(c)) / static_cast<float>(hi);
    // RGB 200, 40, 40 has saturation 160/200 = 0.8 and brightness 0.78, so it counts as vivid.
    return saturation > 0.64f && brightness(c) > 0.58f;
}

// An edge stands apart from its panel. A vivid edge on a dark surface is first
// pulled most of the way to its panel, so it reads as an edge rather than a glow.
juce::Colour edgeColour(juce::Colour edge, juce::Colour newPanel, juce::Colour newSurface) noexcept
{
    // The search starts at the softened edge and may return up to 28% of the way towards a
    // stronger form of it, as far as the gap needs.
    if (isVivid(edge) && brightness(newSurface) < 0.12f)
        return withMinimumGap(edge.interpolatedWith(newPanel, 0.68f), newPanel, edge.interpolatedWith(newSurface, 0.36f),
                              0.026f, 0.28f);
    return withMinimumGap(edge, newPanel, edge.interpolatedWith(newSurface, 0.18f), 0.026f, 0.18f);
}
} // namespace

float luminanceGap(juce::Colour a, juce::Colour b) noexcept
{
    return std::abs(relativeLuminance(a) - relativeLuminance(b));
}

juce::Colour withMinimumGap(juce::Colour colour, juce::Colour reference, juce::Colour target, float minimumGap,
                            float maximumBlend) noexcept
{
    auto best = colour;
    // Below any real gap, so the unblended colour becomes the first best.
    float bestGap = -1.0f;
    for (int k = 0; k <= 12; ++k)
    {
        const float proportion = (static_cast<float>(k) * maximumBlend) / 12.0f;
        // Step 0 returns the colour itself, so one that already stands apart is not altered by
        // blend rounding. With a maximumBlend of 0.06 the steps grow by 0.005.
        const auto candidate = k == 0 ? colour : colour.interpolatedWith(target, proportion);
        const float gap = luminanceGap(candidate, reference);
        if (gap >= minimumGap)
            return candidate;
        if (gap > bestGap)
        {
            best = candidate;
            bestGap = gap;
        }
    }
    return best;
}

ThemePalette contrastSafeDisplayPalette(const ThemePalette& palette)
{
    // An RGB match returns the argument itself, including any alpha that differs from the default.
    bool isDefault = true;
    for (size_t i = 0; i < palette.colours.size(); ++i)
        isDefault = isDefault && sameRgb(palette.colours[i], defaultThemePalette.colours[i]);
    if (isDefault)
        return palette;

    // Reads the untouched argument, while `out` refers into the result; mixing them up would blend
    // a slot twice.
    const auto in = [&palette](ColourSlot slot) { return colourForSlot(palette, slot); };
    ThemePalette result = palette;
    const auto out = [&result](ColourSlot slot) -> juce::Colour& { return colourForSlot(result, slot); };

    // Mostly the text colour, so backgrounds move towards the text and the small blend limits keep
    // that shift slight.
    const auto tint = in(ColourSlot::text).interpolatedWith(in(ColourSlot::linkedBlob), 0.12f);

    out(ColourSlot::surface) = withMinimumGap(in(ColourSlot::surface), in(ColourSlot::outerBackground), tint, 0.01f, 0.06f);
    const auto newSurface = out(ColourSlot::surface);
    out(ColourSlot::editorPanel) = withMinimumGap(in(ColourSlot::editorPanel), newSurface, tint, 0.024f, 0.105f);
    out(ColourSlot::playPanel) = withMinimumGap(in(ColourSlot::playPanel), newSurface, tint, 0.024f, 0.105f);
    out(ColourSlot::inkDetail) = withMinimumGap(in(ColourSlot::inkDetail), newSurface, tint, 0.018f, 0.095f);
    out(ColourSlot::editorPanelEdge) = edgeColour(in(ColourSlot::editorPanelEdge), out(ColourSlot::editorPanel), newSurface);
    out(ColourSlot::playPanelEdge) = edgeColour(in(ColourSlot::playPanelEdge), out(ColourSlot::playPanel), newSurface);
    out(ColourSlot::text) = withMinimumGap(in(ColourSlot::text), out(ColourSlot::editorPanel),
                                           in(ColourSlot::text).brighter(0.2f), 0.18f, 0.18f);
    // Needs the finished text slot, which is its blend target.
    out(ColourSlot::mutedText) = withMinimumGap(in(ColourSlot::mutedText), out(ColourSlot::editorPanel),
                                                out(ColourSlot::text), 0.10f, 0.22f);
    return result;
}
} // namespace jorv::qnt::ui
