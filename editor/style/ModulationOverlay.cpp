/*
 * Paints a ghost over a control that shows how far modulation moves its value away from the base
 * value. drawPixelModulationForComponent drops changes too small to see and controls outside the
 * clip, then reduces the rest to a Change: a strength, two positions and a colour. It hands that
 * to one of four painters, for width sliders, rotary knobs, other sliders, and components that are
 * no slider, which are drawn as three-column pads. Opacity and line thickness grow with the
 * strength, and no state is kept between calls.
 */
#include "editor/style/ModulationOverlay.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/Fonts.h"
#include "editor/style/RotaryFaceGlyph.h"
#include "editor/style/SliderGeometry.h"
#include "editor/style/ThemePalette.h"

#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
// A "+" or "-" in a 10 x 10 box whose top-left corner is `corner`, rounded to whole pixels.
void drawSign(juce::Graphics& g, bool plus, juce::Point<float> corner, int alphaByte)
{
    g.setColour(atAlphaByte(cream, alphaByte));
    g.setFont(uiFont(8.0f, true));
    g.drawText(plus ? "+" : "-", juce::Rectangle<int>(juce::roundToInt(corner.x), juce::roundToInt(corner.y), 10, 10),
               juce::Justification::centred, false);
}

// The change in the form the painters share. `strength` runs from 0.01 to 1, while `pb` and `pm`
// are the base and modulated values as fractions of the range, clamped to 0 to 1.
struct Change
{
    float strength, pb, pm;
    juce::Colour colour;
};

void drawKnob(juce::Graphics& g, const juce::Slider& knob, float base, float modulated, const Change& c, bool visualAccess)
{
    const auto face = rotaryFaceGeometryFor(knob.getBounds().toFloat(), knob);
    // Everything scales from this radius. A face radius of 26 gives an arc radius of 21, a pointer
    // from about 10 to 23 and a sign centred at about 26, just outside the face.
    const float arcRadius = 0.42f * (2.0f * face.radius - 2.0f);
    const float phiB = rotaryAngleFor(c.pb), phiM = rotaryAngleFor(c.pm);

    juce::Path arc;
    arc.addCentredArc(face.centre.x, face.centre.y, arcRadius, arcRadius, 0.0f, std::min(phiB, phiM), std::max(phiB, phiM), true);
    g.setColour(atAlpha(c.colour, 0.14f + 0.30f * c.strength));
    g.strokePath(arc, juce::PathStrokeType(4.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour(atAlpha(c.colour, 0.44f + 0.38f * c.strength));
    g.drawLine(juce::Line<float>(rotaryPointAt(face.centre, phiM, 0.48f * arcRadius), rotaryPointAt(face.centre, phiM, 1.1f * arcRadius)),
               1.5f + 0.9f * c.strength);

    // The sign compares the raw values, not the clamped positions, so it still tells the direction
    // when both positions sit at the same end.
    if (visualAccess)
        drawSign(g, modulated >= base, rotaryPointAt(face.centre, phiM, 1.24f * arcRadius) - juce::Point<float>(5.0f, 5.0f), 0xC2);
}

void drawLinear(juce::Graphics& g, const juce::Slider& slider, const Change& c)
{
    auto area = slider.getBounds().toFloat();
    // The text box's share is estimated from the slider's bounds: 42% of the width up to 58
    // pixels, or 38% of the height up to 24. A slider 100 wide gives up 42, one 200 wide gives up
    // 58.
    const float l = std::min({ 0.42f * area.getWidth(), 58.0f, area.getWidth() });
    const float k = std::min({ 0.38f * area.getHeight(), 24.0f, area.getHeight() });
    switch (slider.getTextBoxPosition())
    {
        case juce::Slider::TextBoxLeft: area.removeFromLeft(l); break;
        case juce::Slider::TextBoxRight: area.removeFromRight(l); break;
        case juce::Slider::TextBoxAbove: area.removeFromTop(k); break;
        case juce::Slider::TextBoxBelow: area.removeFromBottom(k); break;
        case juce::Slider::NoTextBox: break;
    }

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float a = 0.32f * h;
    juce::Rectangle<float> bar(x + 8.0f, y + a, std::max(w - 16.0f, 0.0f), std::max(h - 2.0f * a, 0.0f));
    // The bar normally takes the middle 36% of the height, 7.2 pixels of 20. At a height of 10
    // that would be 3.6, so a centred bar of 4 pixels replaces it.
    if (bar.getHeight() < 4.0f)
        bar = { x + 6.0f, y + (h - 4.0f) / 2.0f, w - 12.0f, 4.0f };

    const float xb = bar.getX() + bar.getWidth() * c.pb;
    const float xm = bar.getX() + bar.getWidth() * c.pm;
    g.setColour(atAlpha(c.colour, 0.15f + 0.28f * c.strength));
    // The minimum of 2 pixels keeps the fill visible when both positions nearly coincide or are
    // clamped to the same end.
    g.fillRoundedRectangle({ std::min(xb, xm), bar.getY(), std::max(std::abs(xm - xb), 2.0f), bar.getHeight() }, 2.0f);
    g.setColour(atAlpha(c.colour, 0.5f + 0.34f * c.strength));
    g.drawLine(xm, bar.getY() - 4.0f, xm, bar.getBottom() + 4.0f, 1.5f + 0.8f * c.strength);
}

// Both apertures are centred in the same well, so the change shows as two bands, one at each side.
// Narrowing is painted in coral throughout; widening mixes its outline from `given`, the caller's
// colour.
void drawWidthAperture(juce::Graphics& g, const juce::Slider& slider, const Change& c, juce::Colour given, bool visualAccess)
{
    const auto bounds = slider.getBounds().toFloat();
    const auto ab = widthApertureGeometryFor(bounds, slider, c.pb).aperture;
    const auto am = widthApertureGeometryFor(bounds, slider, c.pm).aperture;
    if (ab.isEmpty() || am.isEmpty())
        return;

    // The slider's enabled state scales the opacity of bands, outline and edges, but not that of
    // the sign.
    const float E = enabledAlphaScale(slider);
    const float A = (0.11f + 0.24f * c.strength) * E;
    const float B = (0.44f + 0.36f * c.strength) * E;
    const bool widening = am.getWidth() >= ab.getWidth();
    const float top = std::min(ab.getY(), am.getY()) + 2.0f;
    const float height = std::max(std::max(ab.getBottom(), am.getBottom()) - std::min(ab.getY(), am.getY()) - 4.0f, 0.0f);

    const auto band = [&](float from, float to, juce::Colour colour) {
        const float left = std::min(from, to), width = std::abs(to - from);
        if (width < 1.0f || height <= 0.0f)
            return;
        g.setColour(atAlpha(colour, A));
        g.fillRoundedRectangle({ left, top, width, height }, 3.0f);
    };
    band(ab.getX(), am.getX(), widening ? lfoBlue.interpolatedWith(surface, 0.26f) : coral);
    band(ab.getRight(), am.getRight(), widening ? yellow.interpolatedWith(surface, 0.28f) : coral);

    g.setColour(atAlpha(widening ? given.interpolatedWith(green, 0.35f) : coral, B));
    g.drawRoundedRectangle(am.reduced(0.5f), 4.0f, 1.2f + 0.7f * c.strength);

    const float edge = 1.5f + 0.8f * c.strength;
    g.setColour(atAlpha(widening ? lfoBlue : coral, B));
    g.drawLine(am.getX(), am.getY() + 5.0f, am.getX(), am.getBottom() - 5.0f, edge);
    g.setColour(atAlpha(widening ? yellow : coral, B));
    g.drawLine(am.getRight(), am.getY() + 5.0f, am.getRight(), am.getBottom() - 5.0f, edge);

    if (visualAccess)
        drawSign(g, widening, { am.getCentreX() - 5.0f, am.getY() - 11.0f }, 0xD1);
}

// A pad 124 wide has columns 34 wide at a pitch of 39, each with an inner width of 28, so the
// fills are 20 wide. A segment of 0 to 2 picks one column; other values draw all three and put the
// sign in the middle one.
void drawSidePad(juce::Graphics& g, const juce::Component& pad, float base, float modulated, float minimum,
                 float maximum, const Change& c, bool visualAccess, int segment)
{
    const auto b = pad.getBounds().toFloat();
    const float H1 = b.getHeight() - 8.0f, W1 = b.getWidth() - 12.0f;
    const float m = (W1 - 10.0f) / 3.0f;
    const float H2 = H1 - 6.0f, M = m - 6.0f;
    if (H1 <= 0.0f || W1 <= 0.0f || m <= 0.0f || H2 <= 0.0f || M <= 0.0f)
        return;

    float yb, ym;
    if (minimum < 0.0f && maximum > 0.0f)
    {
        // When the range spans zero, zero stays at mid-height and both directions share the scale
        // of the larger limit. With -12 to 24, a value of 24 rises by 0.46 of the height and -12
        // falls by 0.23.
        const float A = std::max(std::abs(minimum), std::abs(maximum));
        const float centre = b.getY() + 7.0f + H2 / 2.0f;
        yb = centre - 0.46f * H2 * base / A;
        ym = centre - 0.46f * H2 * modulated / A;
    }
    else
    {
        const float floorLine = b.getY() + 7.0f + H2;
        yb = floorLine - H2 * c.pb;
        ym = floorLine - H2 * c.pm;
    }
    const float barTop = std::min(yb, ym);
    const float barHeight = std::max(std::abs(yb - ym), 2.0f);

    for (int k = 0; k < 3; ++k)
    {
        if (segment >= 0 && segment <= 2 && k != segment)
            continue;
        const float X = b.getX() + 9.0f + static_cast<float>(k) * (m + 5.0f);
        if (M > 8.0f) // narrower columns keep only their line
        {
            g.setColour(atAlpha(c.colour, 0.12f + 0.24f * c.strength));
            g.fillRoundedRectangle({ X + 4.0f, barTop, M - 8.0f, barHeight }, 2.0f);
        }
        g.setColour(atAlpha(c.colour, 0.48f + 0.34f * c.strength));
        g.drawLine(X + 4.0f, ym, X + M - 4.0f, ym, 1.4f + 0.8f * c.strength);

        const bool signColumn = (segment >= 0 && segment <= 2) ? k == segment : k == 1;
        if (visualAccess && signColumn)
            drawSign(g, modulated >= base, { X + M / 2.0f - 5.0f, ym - 11.0f }, 0xC2);
    }
}
} // namespace

// Fills the rectangles from the outside in and returns early once one is empty, so callers have to
// test the aperture. Bounds of 126 x 60 with a text box of 16 give a housing of 118 x 40 and a
// well of 110 x 32. The aperture is then 33.3 wide at t = 0, 71.7 at 0.5 and 110 at 1.
WidthApertureGeometry widthApertureGeometryFor(juce::Rectangle<float> bounds, const juce::Slider& slider, float t)
{
    WidthApertureGeometry geometry;
    const float T = static_cast<float>(sliderTextBoxHeight(slider));
    const juce::Rectangle<float> housing(bounds.getX() + 4.0f, bounds.getY() + 2.0f, std::max(bounds.getWidth() - 8.0f, 0.0f),
                                         std::max(bounds.getHeight() - T - 4.0f, 0.0f));
    if (housing.isEmpty())
        return geometry;
    geometry.housing = housing;

    const juce::Rectangle<float> well(housing.getX() + 4.0f, housing.getY() + 4.0f, std::max(housing.getWidth() - 8.0f, 0.0f),
                                      std::max(housing.getHeight() - 8.0f, 0.0f));
    if (well.isEmpty())
        return geometry;
    geometry.well = well;

    const float q = std::max((well.getWidth() - 10.0f) / 3.0f, 1.0f);
    // jlimit would let NaN through, so NaN is taken as the narrowest position.
    const float position = std::isnan(t) ? 0.0f : juce::jlimit(0.0f, 1.0f, t);
    float width = std::max(q + (well.getWidth() - q) * position, q);
    // The upper limit is held at 1 or more so that it cannot fall below the lower one; the next
    // line then fits the aperture into a well narrower than 1 pixel.
    width = juce::jlimit(1.0f, std::max(well.getWidth(), 1.0f), width);
    width = std::min(width, well.getWidth());
    geometry.aperture = { well.getCentreX() - width / 2.0f, well.getY(), width, well.getHeight() };
    return geometry;
}

bool modulationGhostShows(float baseValue, float modulatedValue, float rangeMinimum, float rangeMaximum) noexcept
{
    const float R = rangeMaximum - rangeMinimum;
    // Written as a negated comparison so that a NaN range fails as well as a zero or reversed one.
    if (! (R > 0.0f) || ! std::isfinite(baseValue) || ! std::isfinite(modulatedValue) || ! std::isfinite(R))
        return false;
    // The threshold works out at 0.22% of the range. Over 0 to 100, a change of 0.2 stays hidden
    // and one of 0.3 shows.
    return std::min(std::abs(modulatedValue - baseValue) / std::max(0.22f * R, 0.0001f), 1.0f) >= 0.01f;
}

// Component bounds are relative to the parent, so `g` must have its origin at the component's
// parent, not at the component itself.
void drawPixelModulationForComponent(juce::Graphics& g, const juce::Component& component, float baseValue,
                                     float modulatedValue, float rangeMinimum, float rangeMaximum, juce::Colour colour,
                                     bool visualAccess, int segment)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0
        || ! modulationGhostShows(baseValue, modulatedValue, rangeMinimum, rangeMaximum))
        return;
    // A repaint elsewhere (a page's pad, a label) leaves this control's overlay
    // alone: building its paths against that clip is most of such a paint's cost.
    if (! g.clipRegionIntersects(component.getBounds().expanded(24)))
        return;

    const float R = rangeMaximum - rangeMinimum;
    Change change;
    // Full strength is reached at 22% of the range. Over 0 to 10, a move from 4 to 5.1 gives
    // strength 0.5 and positions 0.4 and 0.51. The division is defined because
    // modulationGhostShows has already turned away ranges that are not positive and finite.
    change.strength = std::min(std::abs(modulatedValue - baseValue) / std::max(0.22f * R, 0.0001f), 1.0f);
    change.pb = juce::jlimit(0.0f, 1.0f, (baseValue - rangeMinimum) / R);
    change.pm = juce::jlimit(0.0f, 1.0f, (modulatedValue - rangeMinimum) / R);
    change.colour = modulatedValue < baseValue ? coral : colour;

    if (const auto* slider = dynamic_cast<const juce::Slider*>(&component))
    {
        // The width test comes first, so a slider that meets both tests gets the aperture and not
        // the knob arc.
        if (isWidthSlider(*slider))
            drawWidthAperture(g, *slider, change, colour, visualAccess);
        else if (isRotarySlider(*slider))
            drawKnob(g, *slider, baseValue, modulatedValue, change, visualAccess);
        else
            drawLinear(g, *slider, change);
        return;
    }
    drawSidePad(g, component, baseValue, modulatedValue, rangeMinimum, rangeMaximum, change, visualAccess, segment);
}
} // namespace jorv::qnt::ui
