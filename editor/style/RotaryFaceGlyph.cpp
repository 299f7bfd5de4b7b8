/*
 * Paints a knob face from back to front in a fixed order: disc, track, value arc, ticks, pointer,
 * centre disc and icon. The order matters, since later layers cover parts of earlier ones. All
 * sizes derive from the radius, and all angles from the sweep helpers in the header, so value,
 * zero and end ticks share one scale.
 */
#include "editor/style/RotaryFaceGlyph.h"

#include "editor/style/CentreIcons.h"
#include "editor/style/ColourAlpha.h"
#include "editor/style/PixelFaceGlyphs.h"
#include "editor/style/ThemePalette.h"

#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
float clampedPosition(float position) noexcept
{
    // NaN compares false with both limits and would pass through jlimit into the path coordinates,
    // so it becomes 0 first.
    return std::isnan(position) ? 0.0f : juce::jlimit(0.0f, 1.0f, position);
}

void radialLine(juce::Graphics& g, juce::Point<float> centre, float angle, float from, float to, float width)
{
    g.drawLine(juce::Line<float>(rotaryPointAt(centre, angle, from), rotaryPointAt(centre, angle, to)), width);
}

void strokeArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath(arc, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void drawRotaryFaceGlyph(juce::Graphics& g, const juce::String& faceCode, juce::Point<float> centre, float radius,
                         float value, juce::Colour accent, float zeroPosition, bool bipolar, bool engaged, int diceFace)
{
    // Written as a negation so that a NaN radius also takes the pictogram branch.
    if (! (radius > 0.0f))
    {
        drawPixelFaceGlyph(g, faceCode, centre, value, accent);
        return;
    }

    // The disc leaves one pixel free on each side. A radius of 20 gives D = 38 and a track radius
    // R of about 16.
    const float D = std::max(2.0f * radius - 2.0f, 0.0f);
    const float R = 0.42f * D;
    const float x0 = centre.x - radius, y0 = centre.y - radius;
    const juce::Rectangle<float> disc(x0 + 1.0f, y0 + 1.0f, D, D);
    const float sweepEnd = rotarySweepStart + rotarySweepLength;

    g.setColour(atAlpha(surface, 0.46f));
    g.fillEllipse(disc);
    g.setColour(atAlpha(cream, 0.10f));
    g.drawEllipse(x0 + 1.5f, y0 + 1.5f, std::max(D - 1.0f, 0.0f), std::max(D - 1.0f, 0.0f), 1.0f);
    g.setColour(atAlpha(cream, 0.13f));
    strokeArc(g, centre, R, rotarySweepStart, sweepEnd, 2.1f);

    const float aV = rotaryAngleFor(clampedPosition(value));
    const float aZ = rotaryAngleFor(clampedPosition(zeroPosition));
    // A bipolar arc may lie on either side of zero, so its ends are sorted. With zero at 0.5 and a
    // value of 0.25 it runs from 292.5 to 360 degrees.
    const float arcFrom = bipolar ? std::min(aV, aZ) : rotarySweepStart;
    const float arcTo = bipolar ? std::max(aV, aZ) : aV;
    if (arcTo - arcFrom > 0.001f)
    {
        g.setColour(atAlpha(accent, 0.82f));
        strokeArc(g, centre, R, arcFrom, arcTo, 2.8f);
    }

    g.setColour(atAlpha(cream, 0.26f));
    radialLine(g, centre, rotarySweepStart, 0.9f * R, 1.08f * R, 1.1f);
    g.setColour(atAlpha(cream, bipolar ? 0.62f : 0.44f));
    radialLine(g, centre, aZ, 0.9f * R, 1.12f * R, 1.4f);
    g.setColour(atAlpha(cream, 0.26f));
    radialLine(g, centre, sweepEnd, 0.9f * R, 1.08f * R, 1.1f);

    g.setColour(atAlpha(cream.interpolatedWith(accent, 0.18f), 0.9f));
    // The pointer starts at 0.55 R, inside the centre disc drawn next, whose radius is about 0.6
    // R, so no gap shows between them. Its width follows the radius within limits: 2.4 at radius
    // 40, but 1.4 at radius 20.
    radialLine(g, centre, aV, 0.55f * R, 0.98f * R, juce::jlimit(1.4f, 2.6f, 0.06f * radius));

    const float d = 0.25f * D;
    const juce::Rectangle<float> centreDisc(centre.x - d, centre.y - d, 2.0f * d, 2.0f * d);
    g.setColour(atAlpha(surface.brighter(0.08f), 0.84f));
    g.fillEllipse(centreDisc);
    g.setColour(atAlpha(accent, 0.34f));
    g.drawEllipse(centreDisc, 1.0f);

    const auto code = faceCode.trim().toUpperCase();
    if (code.isNotEmpty())
    {
        const float side = 1.46f * d;
        drawRotaryCentreIcon(g, code, juce::Rectangle<float>(side, side).withCentre(disc.getCentre()), accent,
                             clampedPosition(value), engaged, diceFace);
    }
}
} // namespace jorv::qnt::ui
