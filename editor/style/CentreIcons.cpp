/*
 * Draws the small vector icon in the middle of a rotary control, picked by a short face code. The
 * public entry point reads a clock and hands over to the timed variant, which normalises the code,
 * clamps the value, works out the animation state and packs it all into an IconCanvas. A chain of
 * tests then selects one drawing helper, which reads that canvas and places its shapes in
 * coordinates from 0 to 1. Nothing is remembered between paints: movement comes purely from the
 * time passed in. The arrow head and filter curve functions at the end work in pixels without a
 * canvas, and the helpers use them too.
 */
#include "editor/style/CentreIcons.h"
#include "plugin/core/MathBasics.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/DicePips.h"
#include "editor/style/Fonts.h"
#include "editor/style/ThemePalette.h"

#include <array>
#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Rounds down rather than towards zero, so negative input wraps as well: -0.25 gives 0.75.
float fractionalPart(float x) noexcept
{
    return x - std::floor(x);
}

juce::PathStrokeType roundStroke(float width)
{
    return juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// What every icon of one paint shares: the area, the value, the pulse and the
// drawing primitives in the area's unit coordinates.
struct IconCanvas
{
    // The first four fields are filled by position when the canvas is created, so their order
    // matters. The reference ties a canvas to the paint call that made it.
    juce::Graphics& g;
    juce::Rectangle<float> area;
    juce::Colour accent;
    juce::Colour ink;
    // The control's value, already clamped to 0..1.
    float v = 0.0f;
    // Swings between 0 and 1 while animating and stays 0 otherwise. Several helpers multiply it by
    // v so that the movement dies out at a low value.
    float pulse = 0.0f;
    // Position in the animation cycle, 0..1. Without animation it holds v instead, so a marker
    // placed by phase then shows the value.
    float phase = 0.0f;
    // Base line thickness in pixels; the k arguments below are multiples of it.
    float s = 1.05f;
    bool engaged = false;

    // Scales x by the width and y by the height separately, so shapes stretch with an area that is
    // not square. In a 40 x 20 area at (10, 10), the point (0.5, 0.5) becomes (30, 20).
    juce::Point<float> at(float x, float y) const
    {
        return { area.getX() + x * area.getWidth(), area.getY() + y * area.getHeight() };
    }

    void unitLine(float x0, float y0, float x1, float y1, juce::Colour colour, float k) const
    {
        g.setColour(colour);
        g.drawLine(juce::Line<float>(at(x0, y0), at(x1, y1)), k * s);
    }

    // The diameter is a fraction of the width alone, which keeps the ring circular in any area
    // while its centre still follows both dimensions.
    void unitRing(float x, float y, float d, juce::Colour colour, float k) const
    {
        const float diameter = d * area.getWidth();
        g.setColour(colour);
        g.drawEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(at(x, y)), k * s);
    }

    void unitDot(float x, float y, float d, juce::Colour colour) const
    {
        const float diameter = d * area.getWidth();
        g.setColour(colour);
        g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(at(x, y)));
    }

    // An arc of the ellipse inscribed in `box` (pixels).
    void arc(juce::Rectangle<float> box, float from, float to, juce::Colour colour, float k) const
    {
        juce::Path path;
        // JUCE measures these angles in radians clockwise from the top. The final true starts a
        // new sub-path, so no line is drawn towards the start of the arc.
        path.addArc(box.getX(), box.getY(), box.getWidth(), box.getHeight(), from, to, true);
        stroke(path, colour, k * s);
    }

    // An arc in a rectangle given in unit coordinates.
    void unitArc(float x, float y, float w, float h, float from, float to, juce::Colour colour, float k) const
    {
        // Builds the pixel box from two opposite corners, so the arc becomes elliptical when the
        // area is not square.
        arc({ at(x, y), at(x + w, y + h) }, from, to, colour, k);
    }

    // Here the width is in pixels, not a multiple of s; callers do that multiplication themselves.
    void stroke(const juce::Path& path, juce::Colour colour, float width) const
    {
        g.setColour(colour);
        g.strokePath(path, roundStroke(width));
    }

    // Joins the points in the order given, at the base thickness. The first one must open the
    // sub-path, hence the flag.
    void polyline(std::initializer_list<juce::Point<float>> unitPoints, juce::Colour colour, bool closed) const
    {
        juce::Path path;
        bool first = true;
        for (const auto& p : unitPoints)
        {
            const auto q = at(p.x, p.y);
            if (first)
                path.startNewSubPath(q);
            else
                path.lineTo(q);
            first = false;
        }
        if (closed)
            path.closeSubPath();
        stroke(path, colour, s);
    }

    // A zigzag across the area: o shifts the whole line vertically and a deepens the peaks, while
    // the two end points ignore a. With o = 0 and a = 0.05 the second point rises from 0.42 to
    // 0.37 and the third drops from 0.58 to 0.63.
    void noiseLine(float o, float a, juce::Colour colour, float alpha) const
    {
        polyline({ { 0.16f, 0.52f + o },
                   { 0.27f, 0.42f - a + o },
                   { 0.38f, 0.58f + a + o },
                   { 0.50f, 0.36f - a + o },
                   { 0.62f, 0.62f + a + o },
                   { 0.74f, 0.44f - a + o },
                   { 0.86f, 0.56f + o } },
                 atAlpha(colour, alpha), false);
    }

    // Takes the tip in unit coordinates and the size as a fraction of the width; angle 0 points
    // right.
    void arrowHead(float x, float y, float angle, float sizeFactor, juce::Colour colour) const
    {
        drawSmallArrowHead(g, at(x, y), angle, sizeFactor * area.getWidth(), colour);
    }

    juce::Colour inkAt(float alpha) const { return atAlpha(ink, alpha); }
};

// Writes the face code itself as text, shrinking the font until it fits 92 % of the width. Text
// with a slash starts at a smaller size.
void drawMultiplierLabel(const IconCanvas& c, const juce::String& face)
{
    float height = face.contains("/") ? 13.2f : 16.2f;
    auto font = uiFont(height, true);
    const auto box = juce::Rectangle<float>(0.92f * c.area.getWidth(), 0.62f * c.area.getHeight())
                         .withCentre(c.area.getCentre())
                         .toNearestInt();
    // The font goes down in steps of 0.4. The floor is tested after the new font is set, so a
    // label starting at 16.2 can end at 8.6. Without that floor, text too wide for the box would
    // keep the loop running.
    while (std::ceil(textWidth(font, face)) > static_cast<float>(box.getWidth()))
    {
        height -= 0.4f;
        font = uiFont(height, true);
        if (height <= 8.8f)
            break;
    }
    c.g.setFont(font);
    c.g.setColour(atAlpha(cream.interpolatedWith(c.accent, 0.16f), 0.92f));
    c.g.drawText(face, box, juce::Justification::centred, false);
}

// Level of a wave at a phase given in cycles. EXP and RMP stay within 0..1, the others swing
// around zero. A name matching none of the tests gets the triangle at the end.
float waveValue(const juce::String& wave, float phase) noexcept
{
    const float p = fractionalPart(phase);
    if (wave == "SIN")
        return std::sin(twoPi * p);
    if (wave == "SAW")
        return 2.0f * p - 1.0f;
    if (wave == "SQR")
        return p < 0.5f ? 1.0f : -1.0f;
    // Rises quickly and then flattens: halfway through the cycle it has already reached about
    // 0.79.
    if (wave == "EXP")
        return 1.0f - std::pow(1.0f - p, 2.25f);
    if (wave == "RMP")
        return p;
    if (wave == "RND")
    {
        // A fixed table instead of random numbers, so the icon looks the same at each paint. Phase
        // 0.5 picks index 3, which is 0.82; the clamp keeps the index valid if p rounds up to 1.
        static constexpr std::array<float, 6> steps { -0.70f, 0.34f, -0.18f, 0.82f, 0.06f, -0.52f };
        return steps[static_cast<size_t>(juce::jlimit(0, 5, static_cast<int>(std::floor(6.0f * p))))];
    }
    // Triangle in three pieces: up to 1 at a quarter, down through 0 at a half to -1 at three
    // quarters, then back to 0.
    if (p < 0.25f)
        return 4.0f * p;
    if (p < 0.75f)
        return 2.0f - 4.0f * p;
    return 4.0f * p - 4.0f;
}

// Draws one cycle of the wave named after the dot. In plain mode the value scales and flips the
// curve, in offset mode it shifts it, and in interlace mode the curve keeps full height while the
// value controls bars laid over it.
void drawWaveIcon(const IconCanvas& c, const juce::String& face, LfoWaveGlyphMode mode)
{
    const int dot = face.indexOfChar('.');
    // "LFO.SIN" yields SIN. Without a dot, or with a name waveValue does not know, the triangle is
    // drawn.
    auto wave = dot < 0 ? juce::String("TRI") : face.substring(dot + 1).trim().toUpperCase();
    const bool unipolar = wave == "EXP" || wave == "RMP";
    const bool stepped = wave == "SQR" || wave == "RND";

    const auto& area = c.area;
    const juce::Rectangle<float> inner(area.getX() + 0.13f * area.getWidth(), area.getY() + 0.22f * area.getHeight(),
                                       0.74f * area.getWidth(), 0.56f * area.getHeight());
    if (inner.isEmpty())
        return;
    const float mid = inner.getY() + inner.getHeight() / 2.0f;
    const float H = inner.getHeight();
    const float v = c.v;
    // Maps the value to -1..1 with the middle at 0: v = 0.25 gives -0.5.
    const float b = 2.0f * v - 1.0f;
    const bool plain = mode == LfoWaveGlyphMode::plain;
    const bool offset = mode == LfoWaveGlyphMode::offset;
    // In plain mode A * S equals b, sign and size kept apart. At v = 0.25 that is -1 * 0.5, an
    // upside-down wave at half height; at v = 0.5 the wave is flat.
    const float A = (plain && b < 0.0f) ? -1.0f : 1.0f;
    const float S = plain ? std::abs(b) : 1.0f;

    // The vertical position of a wave level, shared by the curve and its jump marks.
    const auto levelY = [&](float level) {
        // The shifted level is clipped, so the curve flattens at the edge instead of leaving its
        // range: level 0.8 with b = 0.5 gives 1.3 and is drawn at 1.
        if (offset)
            return mid - 0.34f * H * juce::jlimit(-1.0f, 1.0f, level + b);
        // Subtracted because y grows downwards. A full level reaches 38 % of the height away from
        // the middle line.
        return mid - 0.38f * H * A * S * level;
    };
    const auto curveY = [&](float p) {
        float w = waveValue(wave, p);
        if (unipolar)
            w = juce::jlimit(0.0f, 1.0f, w);
        return levelY(w);
    };
    const auto xAt = [&](float p) { return inner.getX() + p * inner.getWidth(); };

    c.g.setColour(atAlpha(cream, 0.12f));
    c.g.drawLine(inner.getX(), mid, inner.getRight(), mid, 0.46f * c.s);

    // Marks the shifted zero level, green above the middle and coral below. Close to the centre it
    // would lie on top of the middle line, so it is left out.
    if (offset && std::abs(b) > 0.015f)
    {
        const float y = mid - 0.34f * H * juce::jlimit(-1.0f, 1.0f, b);
        c.g.setColour(atAlpha(b >= 0.0f ? green : coral, 0.18f + 0.22f * std::abs(b)));
        c.g.drawLine(inner.getX(), y, inner.getRight(), y, 0.38f * c.s);
    }

    // 48 is divisible by 6, so each RND step covers eight segments, and sample 24 falls on the SQR
    // jump at half a cycle.
    const int n = stepped ? 48 : 80;
    juce::Path curve;
    // The last sample has p = 1, which waveValue wraps to 0. SAW, EXP and RMP therefore end with a
    // drop back to their starting level.
    for (int i = 0; i <= n; ++i)
    {
        const float p = static_cast<float>(i) / static_cast<float>(n);
        const juce::Point<float> point(xAt(p), curveY(p));
        if (i == 0)
            curve.startNewSubPath(point);
        else
            curve.lineTo(point);
    }
    // The interlace curve is paler and thinner because the bars are drawn over it.
    float curveAlpha = 0.78f;
    if (mode == LfoWaveGlyphMode::interlace)
        curveAlpha = 0.62f;
    else if (plain && S <= 0.012f)
        curveAlpha = 0.86f; // the flat line at the middle value is drawn stronger
    c.stroke(curve, c.inkAt(curveAlpha), mode == LfoWaveGlyphMode::interlace ? 0.76f * c.s : 0.94f * c.s);

    if (stepped)
    {
        // -0.52 is the level of the last RND step. Since the marks go through levelY, they shrink,
        // flip and shift together with the curve.
        const float low = wave == "SQR" ? -1.0f : -0.52f;
        c.g.setColour(atAlpha(c.accent, mode == LfoWaveGlyphMode::interlace ? 0.24f : 0.18f));
        for (float p : { 0.5f, 1.0f })
            c.g.drawLine(xAt(p), levelY(1.0f), xAt(p), levelY(low), 0.42f * c.s);
    }

    if (mode == LfoWaveGlyphMode::interlace && v > 0.01f)
    {
        // From 2 bars at a low value up to 14 at full value; v = 0.5 gives 8.
        const int bars = juce::roundToInt(12.0f * v) + 2;
        const float barWidth = (0.25f + 0.46f * v) * c.s;
        for (int i = 0; i < bars; ++i)
        {
            // While engaged, each bar sways by up to 0.022 of a cycle. The term with i delays each
            // bar against its neighbour, so they move as a ripple and not as a block.
            const float jitter = c.engaged ? 0.022f * std::sin(twoPi * (0.071f * static_cast<float>(i) + c.phase)) : 0.0f;
            // Dividing by bars + 1 leaves room at the right for the shift and the sway: with 14
            // bars the last one rests at 0.96.
            const float p = fractionalPart((static_cast<float>(i) + 0.5f) / static_cast<float>(bars + 1) + 0.06f + jitter);
            const float x = xAt(p);
            // The colours run coral, cream, accent, coral, accent, cream and then repeat, because
            // the test for every third bar comes before the test for odd ones.
            const auto barColour = i % 3 == 0 ? coral : (i % 2 == 1 ? cream : c.accent);
            c.g.setColour(atAlpha(barColour, 0.14f + 0.34f * v));
            c.g.drawLine(x, curveY(p), x, mid, barWidth);

            // Detail builds up with the value: first a short tick at the foot of each bar, then,
            // above 0.68, a dot on every second one.
            if (v > 0.36f)
            {
                const float half = (0.01f + 0.01f * v) * inner.getWidth();
                c.g.setColour(atAlpha(cream, 0.12f + 0.22f * v));
                c.g.drawLine(x - half, mid, x + half, mid, 0.72f * barWidth);
            }
            if (v > 0.68f && i % 2 == 0)
            {
                const float d = (0.032f + 0.018f * v) * area.getWidth();
                c.g.setColour(atAlpha(c.accent, 0.1f + 0.2f * v));
                c.g.fillEllipse(juce::Rectangle<float>(d, d).withCentre({ x, mid }));
            }
        }
    }

    // A faint frame shows that an offset is set. The limit of 0.04 in v equals 0.08 in b, so small
    // deviations from the centre show no frame.
    if (offset && std::abs(v - 0.5f) > 0.04f)
    {
        c.g.setColour(atAlpha(c.accent, 0.1f + 0.18f * std::abs(b)));
        c.g.drawRoundedRectangle(inner.expanded(2.0f, 1.0f), 3.0f, 0.34f * c.s);
    }
}

void drawMicrophone(const IconCanvas& c)
{
    const auto& area = c.area;
    const float v = c.v;
    const float w = area.getWidth(), h = area.getHeight();
    auto capsule = juce::Rectangle<float>(0.34f * w, 0.48f * h).withCentre(area.getCentre());
    // The capsule sits above the centre and rises a little more with the value. The pulse is
    // scaled by v, so at zero it does not bob.
    capsule = capsule.translated(0.0f, -(0.08f * h + (0.01f + 0.018f * c.pulse) * h * v));
    c.g.setColour(c.inkAt(0.72f));
    c.g.drawRoundedRectangle(capsule, capsule.getWidth() / 2.0f, c.s);

    const float barWidth = std::max(0.54f * c.s, 1.0f);
    c.g.setColour(atAlpha(c.accent, 0.16f + 0.3f * v));
    // Left edges of the three level bars as fractions of the capsule width. The gains make the
    // bars climb at different rates: at v = 0.5 without pulse they take about 28, 30 and 33 % of
    // the capsule height.
    const std::array<float, 3> lefts { 0.32f, 0.50f, 0.68f };
    const std::array<float, 3> gains { 0.70f, 0.88f, 1.06f };
    for (size_t k = 0; k < 3; ++k)
    {
        const float barHeight =
            (0.18f + 0.28f * juce::jlimit(0.0f, 1.0f, gains[k] * v + 0.14f * c.pulse * v)) * capsule.getHeight();
        const juce::Rectangle<float> bar(capsule.getX() + lefts[k] * capsule.getWidth(),
                                         capsule.getCentreY() - barHeight / 2.0f, barWidth, barHeight);
        c.g.fillRoundedRectangle(bar, barWidth / 2.0f);
    }
    c.unitLine(0.5f, 0.58f, 0.5f, 0.76f, c.inkAt(0.72f), 1.0f);
    c.unitLine(0.36f, 0.76f, 0.64f, 0.76f, c.inkAt(0.72f), 1.0f);
    // Sweeps down the right-hand side, from about 22 to 158 degrees clockwise from the top.
    c.unitArc(0.24f, 0.24f, 0.52f, 0.44f, 0.377f, 2.7646f, atAlpha(c.accent, 0.2f + 0.28f * v), 0.78f + 0.24f * v);
}

// A closed speaker outline with sound arcs that grow stronger and thicker with the value.
void drawSpeaker(const IconCanvas& c)
{
    const float v = c.v;
    c.polyline({ { 0.22f, 0.44f }, { 0.34f, 0.44f }, { 0.5f, 0.30f }, { 0.5f, 0.70f }, { 0.34f, 0.56f }, { 0.22f, 0.56f } },
               c.inkAt(0.72f), true);
    c.unitArc(0.40f, 0.31f, 0.28f, 0.38f, -0.78f, 0.78f, atAlpha(c.accent, 0.2f + 0.34f * v), 0.72f + 0.24f * v);
    c.unitArc(0.46f, 0.24f, 0.40f, 0.52f, -0.82f, 0.82f, atAlpha(c.accent, 0.14f + 0.28f * v + 0.06f * v * c.pulse),
              0.64f + 0.22f * v);
    // The third arc's opacity counts from the same 0.68 at which it appears, so it fades in rather
    // than popping up at full strength.
    if (v > 0.68f)
        c.unitArc(0.52f, 0.18f, 0.52f, 0.64f, -0.84f, 0.84f, atAlpha(c.accent, 0.05f * c.pulse + 0.7f * (v - 0.68f)), 0.54f);
}

void drawStereoSpread(const IconCanvas& c)
{
    const float v = c.v;
    c.unitLine(0.5f, 0.28f, 0.5f, 0.72f, atAlpha(cream, 0.28f + 0.16f * v), 0.75f);
    // Reach of each arrow from the centre: 0.18 at zero and 0.30 at full value, plus a small
    // pulse. Both sides use it, which keeps the icon symmetrical.
    const float e = 0.18f + 0.12f * v + 0.018f * v * c.pulse;
    const auto left = atAlpha(lfoBlue, 0.48f + 0.32f * v);
    const auto right = atAlpha(yellow, 0.48f + 0.32f * v);
    c.unitLine(0.47f, 0.5f, 0.5f - e, 0.5f, left, 1.0f);
    c.unitLine(0.53f, 0.5f, 0.5f + e, 0.5f, right, 1.0f);
    const float head = 0.075f + 0.03f * v;
    c.arrowHead(0.5f - e, 0.5f, pi, head, atAlpha(lfoBlue, 0.54f + 0.28f * v));
    c.arrowHead(0.5f + e, 0.5f, 0.0f, head, atAlpha(yellow, 0.54f + 0.28f * v));
    // Near the wide end, a faint bar is added just beyond each arrow tip, its opacity counted from
    // the threshold.
    if (v > 0.62f)
    {
        const float alpha = 0.045f * c.pulse + 0.42f * (v - 0.62f);
        c.unitLine(0.5f - e - 0.03f, 0.39f, 0.5f - e - 0.03f, 0.61f, atAlpha(lfoBlue, alpha), 0.48f);
        c.unitLine(0.5f + e + 0.03f, 0.39f, 0.5f + e + 0.03f, 0.61f, atAlpha(yellow, alpha), 0.48f);
    }
}

void drawFilterFace(const IconCanvas& c, const juce::String& face)
{
    // drawFilterModeIcon insets its own margins, so the area is enlarged first to keep the curve
    // from becoming too small here.
    const auto grown = c.area.expanded(0.08f * c.area.getWidth(), 0.10f * c.area.getHeight());
    // Low pass is the fallback: an IFLT code ending in neither HP nor BP gets it as well.
    auto mode = FilterIconMode::lowPass;
    if (face.endsWith("HP"))
        mode = FilterIconMode::highPass;
    else if (face.endsWith("BP"))
        mode = FilterIconMode::bandPass;
    drawFilterModeIcon(c.g, grown, mode, c.accent);
}

void drawLoop(const IconCanvas& c)
{
    const auto ink = c.inkAt(0.72f);
    // Almost a full circle, from about 17 to 313 degrees clockwise from the top, which leaves the
    // gap of the loop at the upper left.
    c.unitArc(0.18f, 0.18f, 0.64f, 0.64f, 0.3f, 5.4631853f, ink, 1.0f);
    c.arrowHead(0.76f, 0.33f, -0.1f, 0.1f, ink);
    c.unitLine(0.28f, 0.62f, 0.60f, 0.62f, atAlpha(c.accent, 0.42f), 0.82f);
}

void drawClock(const IconCanvas& c)
{
    const auto ink = c.inkAt(0.72f);
    c.unitRing(0.5f, 0.5f, 0.58f, ink, 0.85f);
    c.unitLine(0.5f, 0.5f, 0.5f, 0.30f, ink, 0.85f);
    c.unitLine(0.5f, 0.5f, 0.66f, 0.58f, atAlpha(c.accent, 0.42f), 0.85f);
}

void drawOrbit(const IconCanvas& c)
{
    const float v = c.v;
    c.unitRing(0.5f, 0.54f, 0.48f, c.inkAt(0.72f), 0.7f);
    c.unitRing(0.5f, 0.54f, 0.22f, atAlpha(c.accent, 0.42f), 0.55f);
    // Without animation phase equals v, so the dot's place on the ring shows the value: v = 0.25
    // puts it at the bottom, because y grows downwards.
    const float a = twoPi * c.phase;
    const float g = 0.34f + 0.18f * v;
    const float step = 0.16f + 0.1f * v;
    // The radius 0.24 is half the outer ring's 0.48 diameter, so in a square area the dots sit on
    // that ring.
    const auto orbitPoint = [](float angle) { return juce::Point<float>(0.5f + 0.24f * std::cos(angle), 0.54f + 0.24f * std::sin(angle)); };
    const auto trail = lfoBlue.interpolatedWith(cream, 0.10f);
    // The trail runs from the farthest and faintest dot to the nearest and strongest. At v = 1 the
    // opacities are 0.26, 0.52 and 0.78, and the head is capped at 0.86.
    for (int k = 1; k <= 3; ++k)
    {
        const auto p = orbitPoint(a - static_cast<float>(4 - k) * g);
        c.unitDot(p.x, p.y, 0.05f, atAlpha(trail, static_cast<float>(k) * step));
    }
    const auto head = orbitPoint(a);
    c.unitDot(head.x, head.y, 0.072f, atAlpha(lfoBlue.interpolatedWith(cream, 0.42f), std::min(4.0f * step, 0.86f)));
    // A quarter turn added to the angle gives the tangent, so the arrow points in the direction of
    // travel.
    c.arrowHead(head.x, head.y, a + pi / 2.0f, 0.075f, atAlpha(cream.interpolatedWith(lfoBlue, 0.35f), 0.72f));
}

void drawSpeed(const IconCanvas& c, bool animating)
{
    const float v = c.v;
    c.unitRing(0.42f, 0.55f, 0.44f, c.inkAt(0.72f), 0.75f);
    const auto accent = atAlpha(c.accent, 0.42f);
    c.unitLine(0.56f, 0.36f, 0.70f + 0.12f * v, 0.36f, accent, 1.0f);
    c.arrowHead(0.70f + 0.12f * v, 0.36f, 0.0f, 0.09f, accent);
    // Sine for x and minus cosine for y start the dot at the top and move it clockwise.
    if (animating)
        c.unitDot(0.42f + 0.16f * std::sin(twoPi * c.phase), 0.55f - 0.16f * std::cos(twoPi * c.phase), 0.065f,
                  atAlpha(cream.interpolatedWith(c.accent, 0.30f), 0.3f + 0.36f * c.pulse));
}

void drawDepth(const IconCanvas& c)
{
    const auto ink = c.inkAt(0.72f);
    c.unitLine(0.5f, 0.24f, 0.5f, 0.76f, ink, 1.0f);
    c.arrowHead(0.5f, 0.24f, -pi / 2.0f, 0.09f, ink);
    c.arrowHead(0.5f, 0.76f, pi / 2.0f, 0.09f, ink);
    c.g.setColour(atAlpha(c.accent, 0.42f));
    c.g.drawEllipse(juce::Rectangle<float>(0.54f * c.area.getWidth(), 0.30f * c.area.getHeight()).withCentre(c.area.getCentre()),
                    0.78f * c.s);
}

void drawInterlaceFace(const IconCanvas& c)
{
    c.unitLine(0.22f, 0.36f, 0.78f, 0.64f, atAlpha(lfoBlue, 0.7f), 1.0f);
    c.unitLine(0.22f, 0.64f, 0.78f, 0.36f, atAlpha(yellow, 0.7f), 1.0f);
    c.unitRing(0.32f, 0.5f, 0.1f, c.inkAt(0.72f), 0.7f);
    c.unitRing(0.68f, 0.5f, 0.1f, c.inkAt(0.72f), 0.7f);
    // The dot travels from the centre of the left ring to that of the right one, weaving up and
    // down once, then starts again at the left.
    if (c.engaged)
        c.unitDot(0.32f + 0.36f * c.phase, 0.5f + 0.1f * std::sin(twoPi * c.phase), 0.055f,
                  atAlpha(cream, 0.24f + 0.3f * c.pulse));
}

void drawOffsetStep(const IconCanvas& c)
{
    const float v = c.v;
    c.unitLine(0.22f, 0.62f, 0.54f, 0.62f, c.inkAt(0.72f), 1.0f);
    c.unitLine(0.46f, 0.38f, 0.78f, 0.38f, atAlpha(c.accent, 0.42f), 1.0f);
    c.unitLine(0.54f, 0.62f, 0.46f, 0.38f, atAlpha(cream, 0.42f), 0.7f);
    // The dot follows the value, not the phase, and changes from the lower to the upper step at
    // the middle: v = 0.25 gives x = 0.37 on the lower one. Being engaged only makes it pulse.
    const float x = 0.24f + 0.52f * v;
    c.unitDot(x, x < 0.5f ? 0.62f : 0.38f, 0.06f,
              atAlpha(cream.interpolatedWith(c.accent, 0.28f), c.engaged ? 0.48f + 0.28f * c.pulse : 0.58f));
}

// The envelope stages: the stage's path, and while engaged a dot running along
// the segment the value moves.
void drawEnvelopeStage(const IconCanvas& c, const juce::String& face)
{
    const float v = c.v;
    juce::Path path;
    // End points of the dot's run, kept in unit coordinates, whereas the path is already in
    // pixels. Each branch must set both.
    juce::Point<float> from, to;
    if (face == "ATK")
    {
        // A higher value moves the top of the rise to the right, so the attack looks slower: the
        // peak is at x = 0.34 for v = 0 and 0.64 for v = 1.
        path.startNewSubPath(c.at(0.22f, 0.72f));
        path.cubicTo(c.at(0.22f + 0.1f * v, 0.70f), c.at(0.28f + 0.3f * v, 0.31f), c.at(0.34f + 0.3f * v, 0.28f));
        path.lineTo(c.at(0.80f, 0.28f));
        from = { 0.22f, 0.72f };
        to = { 0.34f + 0.3f * v, 0.28f };
    }
    else if (face == "HLD")
    {
        path.startNewSubPath(c.at(0.20f, 0.72f));
        path.lineTo(c.at(0.34f, 0.30f));
        path.lineTo(c.at(0.42f + 0.36f * v, 0.30f));
        path.lineTo(c.at(0.82f, 0.72f));
        from = { 0.34f, 0.30f };
        to = { 0.42f + 0.36f * v, 0.30f };
    }
    else
    {
        // Reached by REL, the remaining code the caller lets through. The fall ends further right
        // as the value grows.
        path.startNewSubPath(c.at(0.20f, 0.28f));
        path.lineTo(c.at(0.38f, 0.28f));
        path.cubicTo(c.at(0.48f, 0.34f), c.at(0.40f + 0.34f * v, 0.68f), c.at(0.48f + 0.34f * v, 0.72f));
        from = { 0.38f, 0.28f };
        to = { 0.48f + 0.34f * v, 0.72f };
    }
    c.stroke(path, c.inkAt(0.72f), c.s);
    if (c.engaged)
    {
        // Moves in a straight line between the two points, so beside the curved ATK and REL
        // strokes it follows the chord.
        const auto dot = from + (to - from) * c.phase;
        c.unitDot(dot.x, dot.y, 0.062f, atAlpha(cream, 0.26f + 0.34f * c.pulse));
    }
}

void drawThreshold(const IconCanvas& c)
{
    const float v = c.v;
    const auto accent = atAlpha(c.accent, 0.42f);
    // The threshold line climbs with the value, from 0.72 down to 0.28 in y, past the fixed signal
    // line at 0.60.
    c.unitLine(0.20f, 0.72f - 0.44f * v, 0.80f, 0.72f - 0.44f * v, accent, 0.86f);
    c.unitLine(0.36f, 0.30f, 0.36f, 0.74f, accent, 0.72f);
    c.polyline({ { 0.20f, 0.60f }, { 0.80f, 0.60f } }, c.inkAt(0.72f), false);
    if (c.engaged)
        c.unitDot(0.36f, 0.30f + 0.44f * c.phase, 0.055f, atAlpha(cream, 0.2f + 0.28f * c.pulse));
}

void drawNoise(const IconCanvas& c)
{
    const float v = c.v;
    // The main line is drawn first; the blue one above and the yellow one below gain depth and
    // opacity as the value rises.
    c.noiseLine(0.0f, 0.02f + 0.03f * v, c.ink, 0.78f);
    c.noiseLine(-0.12f, 0.01f + 0.04f * v, lfoBlue, 0.18f + 0.18f * v);
    c.noiseLine(0.13f, 0.01f + 0.05f * v, yellow, 0.16f + 0.2f * v);
    // The sine only scatters the dots. It depends on the value and the index alone, so they stay
    // put between paints at the same value.
    for (int k = 0; k < 4; ++k)
        c.unitDot(0.24f + 0.16f * static_cast<float>(k),
                  0.5f + (0.08f + 0.08f * v) * std::sin((1.7f * v + static_cast<float>(k)) * 1.83f), 0.03f + 0.018f * v,
                  atAlpha(cream, 0.16f + 0.32f * v));
    if (c.engaged)
        c.unitDot(0.18f + 0.66f * c.phase, 0.49f + (0.05f + 0.05f * v) * std::sin(twoPi * (5.0f * c.phase + v)), 0.052f,
                  atAlpha(cream, 0.24f + 0.3f * c.pulse));
}

void drawDie(const IconCanvas& c, int diceFace)
{
    // Both sides come from the width, so the die stays square in any area.
    const float side = 0.56f * c.area.getWidth();
    const auto square = juce::Rectangle<float>(side, side).withCentre(c.area.getCentre());
    c.g.setColour(c.inkAt(0.72f));
    c.g.drawRoundedRectangle(square, 0.16f * side, 0.78f * c.s);
    // A face below 1 shows five pips, and the pip size has a floor of 1.8 pixels.
    drawDicePips(c.g, square, diceFace < 1 ? 5 : diceFace, std::max(0.075f * c.area.getWidth(), 1.8f));
}

void drawAxisArrow(const IconCanvas& c, bool horizontal)
{
    const auto ink = c.inkAt(0.72f);
    if (horizontal)
    {
        c.unitLine(0.24f, 0.5f, 0.76f, 0.5f, ink, 1.0f);
        c.arrowHead(0.76f, 0.5f, 0.0f, 0.09f, ink);
    }
    else
    {
        c.unitLine(0.5f, 0.76f, 0.5f, 0.24f, ink, 1.0f);
        c.arrowHead(0.5f, 0.24f, -pi / 2.0f, 0.09f, ink);
    }
}

// The fallback for codes no other test recognises; it ignores value and animation.
void drawSquiggle(const IconCanvas& c)
{
    juce::Path path;
    path.startNewSubPath(c.at(0.18f, 0.52f));
    path.quadraticTo(c.at(0.34f, 0.30f), c.at(0.50f, 0.52f));
    path.quadraticTo(c.at(0.66f, 0.74f), c.at(0.82f, 0.52f));
    c.stroke(path, c.inkAt(0.72f), c.s);
}

// An exact, case-sensitive comparison, so the codes must be listed in upper case to match the
// normalised face.
bool isAnyOf(const juce::String& face, std::initializer_list<const char*> codes)
{
    for (const char* code : codes)
        if (face == code)
            return true;
    return false;
}
} // namespace

void drawRotaryCentreIcon(juce::Graphics& g, const juce::String& faceCode, juce::Rectangle<float> area,
                          juce::Colour accent, float value, bool engaged, int diceFace)
{
    drawRotaryCentreIconAt(g, faceCode, area, accent, value, engaged, diceFace,
                           juce::Time::getMillisecondCounterHiRes());
}

// Does the work for a given time, so the same arguments with the same nowMs give the same
// animation state.
void drawRotaryCentreIconAt(juce::Graphics& g, const juce::String& faceCode, juce::Rectangle<float> area,
                            juce::Colour accent, float value, bool engaged, int diceFace, double nowMs)
{
    const auto face = faceCode.trim().toUpperCase();
    if (face.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    IconCanvas c { g, area, accent, cream.interpolatedWith(accent, 0.22f) };
    // NaN would slip through the clamp, since comparisons with it are false, and would spoil every
    // coordinate, so it is turned into 0 first.
    c.v = std::isnan(value) ? 0.0f : juce::jlimit(0.0f, 1.0f, value);
    c.engaged = engaged;
    // INP, MIX and WID also move while untouched once their value is above one half; the other
    // faces need engaged.
    const bool animates = engaged || (isAnyOf(face, { "INP", "MIX", "WID" }) && c.v > 0.5f);
    if (animates)
    {
        // One cycle every 714 ms.
        const double t = nowMs * 0.0014;
        // The whole cycles are removed in double precision before the cast, because a float would
        // lose the fraction of a large millisecond count. At 1000 ms, t is 1.4, so phase is 0.4
        // and pulse about 0.79.
        c.phase = static_cast<float>(t - std::floor(t));
        c.pulse = 0.5f + 0.5f * std::sin(twoPi * c.phase);
    }
    else
    {
        c.pulse = 0.0f;
        c.phase = c.v;
    }
    // 7 % of the width with a floor: 1.4 pixels at a width of 20, and 1.05 at 15 or less.
    c.s = std::max(0.07f * area.getWidth(), 1.05f);

    // Order and conditions matter here: a lone "X" must fall through to the axis arrow, hence the
    // length test. The dotted prefixes go to the wave icon, while plain DEP, INTL and OFS have
    // their own pictures further down.
    if (face.startsWithChar('X') && face.length() >= 2)
        drawMultiplierLabel(c, face);
    else if (face.startsWith("LFO.") || face.startsWith("DEP."))
        drawWaveIcon(c, face, LfoWaveGlyphMode::plain);
    else if (face.startsWith("INTL."))
        drawWaveIcon(c, face, LfoWaveGlyphMode::interlace);
    else if (face.startsWith("OFS."))
        drawWaveIcon(c, face, LfoWaveGlyphMode::offset);
    else if (face == "INP")
        drawMicrophone(c);
    else if (face == "MIX")
        drawSpeaker(c);
    else if (face == "WID")
        drawStereoSpread(c);
    else if (face == "LP" || face == "HP" || face.startsWith("IFLT"))
        drawFilterFace(c, face);
    else if (face == "FB")
        drawLoop(c);
    else if (face == "DEL")
        drawClock(c);
    else if (face == "P.RT")
        drawOrbit(c);
    else if (face == "SPD")
        drawSpeed(c, animates);
    else if (isAnyOf(face, { "DEP", "AMT", "M.DP", "P.DP" }) || face.startsWith("AMT "))
        drawDepth(c);
    else if (face == "INTL")
        drawInterlaceFace(c);
    else if (face == "OFS")
        drawOffsetStep(c);
    else if (isAnyOf(face, { "ATK", "HLD", "REL" }))
        drawEnvelopeStage(c, face);
    else if (face == "THR")
        drawThreshold(c);
    else if (face == "P.NZ")
        drawNoise(c);
    else if (face == "SEED" || face == "R.AM")
        drawDie(c, diceFace);
    else if (face == "X" || face == "Y")
        drawAxisArrow(c, face == "X");
    else
        drawSquiggle(c);
}

void drawSmallArrowHead(juce::Graphics& g, juce::Point<float> tip, float angle, float size, juce::Colour colour)
{
    juce::Path path;
    // Each barb points backwards from the tip, 0.55 radians to either side of the reverse
    // direction. With angle 0 and size 10 the barbs end about 8.5 pixels left of the tip and 5.2
    // above and below it.
    for (float barb : { pi - 0.55f, pi + 0.55f })
    {
        path.startNewSubPath(tip);
        path.lineTo(tip + juce::Point<float>(std::cos(angle + barb), std::sin(angle + barb)) * size);
    }
    g.setColour(colour);
    // The stroke grows with the head, 2.2 pixels at size 10, but never gets thinner than 1.
    g.strokePath(path, roundStroke(std::max(0.22f * size, 1.0f)));
}

void drawFilterModeIcon(juce::Graphics& g, juce::Rectangle<float> area, FilterIconMode mode, juce::Colour colour)
{
    // The margins have pixel minimums, so an area up to 8 pixels wide or 6 high leaves nothing to
    // draw in and the function returns.
    const auto inner = area.reduced(std::max(0.12f * area.getWidth(), 4.0f), std::max(0.20f * area.getHeight(), 3.0f));
    if (inner.isEmpty())
        return;
    const auto at = [&inner](float x, float y) {
        return juce::Point<float>(inner.getX() + x * inner.getWidth(), inner.getY() + y * inner.getHeight());
    };

    g.setColour(atAlpha(cream, 0.24f));
    // The baseline shares the height 0.78 with the low ends of the curves below, so the blocked
    // part of each response rests on it. Change them together.
    const float baseline = inner.getY() + 0.78f * inner.getHeight();
    g.drawLine(inner.getX(), baseline, inner.getRight(), baseline, 1.0f);

    juce::Path curve;
    switch (mode)
    {
        case FilterIconMode::lowPass:
            curve.startNewSubPath(at(0.05f, 0.34f));
            curve.lineTo(at(0.34f, 0.34f));
            curve.quadraticTo(at(0.48f, 0.34f), at(0.64f, 0.78f));
            curve.lineTo(at(0.95f, 0.78f));
            break;
        case FilterIconMode::highPass:
            curve.startNewSubPath(at(0.05f, 0.78f));
            curve.lineTo(at(0.36f, 0.78f));
            curve.quadraticTo(at(0.52f, 0.76f), at(0.66f, 0.34f));
            curve.lineTo(at(0.95f, 0.34f));
            break;
        case FilterIconMode::bandPass:
            curve.startNewSubPath(at(0.06f, 0.78f));
            curve.lineTo(at(0.31f, 0.78f));
            // Two mirrored curves meet at the peak (0.50, 0.30); their control points near the
            // baseline make the flanks steepen towards the tip.
            curve.quadraticTo(at(0.42f, 0.76f), at(0.50f, 0.30f));
            curve.quadraticTo(at(0.58f, 0.76f), at(0.69f, 0.78f));
            curve.lineTo(at(0.94f, 0.78f));
            break;
    }
    g.setColour(atAlpha(colour, 0.92f));
    g.strokePath(curve, roundStroke(1.9f));
}
} // namespace jorv::qnt::ui
