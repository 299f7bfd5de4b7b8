/*
 * Draws vector icons for buttons, picked by number in drawButtonGlyph and by label text in
 * drawLabelIcon. Numbered glyphs are laid out in fractions of a centred square, while label icons
 * spread over the button's width and height inside fixed margins. An unknown number draws nothing;
 * an unknown text returns false, which tells the caller that no icon was drawn.
 */
#include "editor/style/ButtonGlyphs.h"

#include "editor/style/DicePips.h"

#include <array>
#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
void fillDot(juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(centre));
}

void strokeRounded(juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The glyph square of a button, as the glyphs address it.
struct GlyphSquare
{
    float x0, y0, s;
    // Maps fractions of the square to pixels: (0, 0) is its top left corner, (1, 1) its bottom
    // right.
    juce::Point<float> at(float a, float b) const noexcept { return { x0 + a * s, y0 + b * s }; }
};

void drawCurvedArrow(juce::Graphics& g, const GlyphSquare& q, float mirror, float t)
{
    // mirror 0 draws the arrow back to the left, 1 its mirror image.
    const auto x = [mirror](float a) { return mirror > 0.5f ? 1.0f - a : a; };
    juce::Path curve;
    // Starts at the lower right, bends over the top and ends at the arrow's tip on the left.
    // Mirrored, 0.7 becomes 0.3 and the tip moves to 0.77.
    curve.startNewSubPath(q.at(x(0.7f), 0.72f));
    curve.cubicTo(q.at(x(0.7f), 0.16f), q.at(x(0.23f), 0.2f), q.at(x(0.23f), 0.5f));
    const auto tip = q.at(x(0.23f), 0.5f);
    // Both barbs start anew at the tip, so one stroke call draws them together with the curve.
    curve.startNewSubPath(tip);
    curve.lineTo(q.at(x(0.42f), 0.34f));
    curve.startNewSubPath(tip);
    curve.lineTo(q.at(x(0.42f), 0.66f));
    strokeRounded(g, curve, t);
}
} // namespace

void drawButtonGlyph(juce::Graphics& g, int kind, float W, float H, bool pressed, bool visualAccess, int diceFace,
                     juce::Colour colour)
{
    if (kind < 1 || kind > 8)
        return;

    const float s = std::min(W - 14.0f, H - 10.0f);
    // With W 40 and H 30, s is min(26, 20) = 20 and the square starts at (10, 5), one pixel lower
    // while pressed.
    const GlyphSquare q { 0.5f + (W - 1.0f - s) / 2.0f, 0.5f + (H - 1.0f - s) / 2.0f + (pressed ? 1.0f : 0.0f), s };
    const auto centre = q.at(0.5f, 0.5f);
    const float t = visualAccess ? 1.85f : 1.55f;
    g.setColour(colour);

    switch (kind)
    {
        case 1:
        case 2:
        {
            const float tipX = kind == 1 ? 0.36f : 0.64f, endX = kind == 1 ? 0.66f : 0.34f;
            juce::Path chevron;
            chevron.startNewSubPath(q.at(endX, 0.24f));
            chevron.lineTo(q.at(tipX, 0.5f));
            chevron.lineTo(q.at(endX, 0.76f));
            strokeRounded(g, chevron, t);
            break;
        }
        case 3:
        case 4:
            drawCurvedArrow(g, q, kind == 4 ? 1.0f : 0.0f, t);
            break;
        case 5:
        {
            // The spokes run from r to R and leave the middle free for the dot: with s 20, R is
            // 7.6, r about 3.5 and the dot's radius 1.5.
            const float R = 0.38f * s, r = 0.46f * R;
            for (int k = 0; k < 8; ++k)
            {
                const float angle = juce::MathConstants<float>::pi * 0.25f * static_cast<float>(k);
                // Angle 0 points straight up because y grows downwards. Even k gives the upright
                // and level spokes, which get the full thickness.
                const juce::Point<float> direction(std::sin(angle), -std::cos(angle));
                g.drawLine(juce::Line<float>(centre + direction * r, centre + direction * R), k % 2 == 0 ? t : 0.78f * t);
            }
            fillDot(g, centre, 0.15f * s);
            break;
        }
        case 6:
        {
            const juce::Rectangle<float> body(q.at(0.12f, 0.08f).x, q.at(0.12f, 0.08f).y, 0.76f * s, 0.84f * s);
            g.drawRoundedRectangle(body, 2.0f, t);
            const float bx = body.getX(), by = body.getY(), bw = body.getWidth(), bh = body.getHeight();
            // Measured from the body, so both inner shapes follow its size: the filled one hangs
            // from the top edge, the outlined one ends on the bottom edge (0.58 + 0.42 = 1).
            g.fillRect(juce::Rectangle<float>(bx + 0.18f * bw, by, 0.52f * bw, 0.36f * bh));
            g.drawRoundedRectangle(bx + 0.2f * bw, by + 0.58f * bh, 0.6f * bw, 0.42f * bh, 1.5f, 0.78f * t);
            break;
        }
        case 7:
        {
            // The max keeps a tiny button from giving the die a negative size.
            const float m = 0.12f * s, side = std::max(s - 2.0f * m, 0.0f);
            const juce::Rectangle<float> die(q.x0 + m, q.y0 + m + 0.5f, side, side);
            g.drawRoundedRectangle(die, 3.0f, t);
            drawDicePips(g, die, diceFace, std::max(0.13f * side, 2.0f));
            break;
        }
        case 8:
            for (const float a : { 0.22f, 0.5f, 0.78f })
                fillDot(g, q.at(a, 0.5f), std::max(0.13f * s, 2.0f));
            break;
        default:
            break;
    }
}

bool drawLabelIcon(juce::Graphics& g, const juce::String& text, float W, float H, juce::Colour colour)
{
    // The margins are 7.5 pixels at the sides and 5.5 at top and bottom; a button smaller than
    // them gives a zero size, not a negative one.
    const float iw = std::max(W - 15.0f, 0.0f), ih = std::max(H - 11.0f, 0.0f);
    const float left = 7.5f, right = iw + 7.5f;
    const float cx = 7.5f + iw / 2.0f, cy = 5.5f + ih / 2.0f;
    const float yt = 5.5f + 0.32f * ih, yb = 5.5f + 0.68f * ih;
    constexpr float thin = 1.15f;

    const auto line = [&g](float x1, float y1, float x2, float y2, float thickness) {
        g.drawLine(x1, y1, x2, y2, thickness);
    };
    const auto funnel = [&] {
        line(left, yt, cx, cy, thin);
        line(left, yb, cx, cy, thin);
        line(cx, cy, right, cy, thin);
    };

    g.setColour(colour);
    if (text == "12T")
    {
        // Here x is a dot's left edge, not its centre; dividing by 5.4 starts the sixth dot at
        // about 0.93 of the width.
        for (const float rowY : { 5.5f + 0.22f * ih, 5.5f + 0.72f * ih })
            for (int k = 0; k < 6; ++k)
                g.fillEllipse(8.5f + static_cast<float>(k) * iw / 5.4f, rowY, 2.2f, 2.2f);
    }
    else if (text == "XFB")
    {
        // The ends lie two pixels inside the top and bottom margins, so the lines cross at (cx,
        // cy), where the dot goes.
        line(left, ih + 3.5f, right, 7.5f, thin);
        line(left, 7.5f, right, ih + 3.5f, thin);
        fillDot(g, { cx, cy }, 4.0f);
    }
    else if (text == "DRIFT")
    {
        juce::Path wave;
        for (int k = 0; k <= 10; ++k)
        {
            // At 0.27 pi a step, k = 10 reaches 2.7 pi, so the wave shows about 1.35 periods.
            const juce::Point<float> p(7.5f + 0.1f * static_cast<float>(k) * iw,
                                       cy + 0.28f * ih * std::sin(0.27f * juce::MathConstants<float>::pi * static_cast<float>(k)));
            if (k == 0)
                wave.startNewSubPath(p);
            else
                wave.lineTo(p);
        }
        g.strokePath(wave, juce::PathStrokeType(thin, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else if (text == "COMP")
    {
        // The two lines close in to a gap of two pixels around cy at the right edge.
        line(left, 7.5f, right, cy - 1.0f, thin);
        line(left, ih + 3.5f, right, cy + 1.0f, thin);
        line(iw + 3.5f, cy - 5.0f, iw + 3.5f, cy + 5.0f, thin);
    }
    else if (text == "INFO")
    {
        const float D = 0.82f * std::min(iw, ih);
        g.drawEllipse(juce::Rectangle<float>(D, D).withCentre({ cx, cy }), thin);
        fillDot(g, { cx, cy - 0.2f * D }, 2.8f);
        line(cx, cy - 0.02f * D, cx, cy + 0.28f * D, 1.35f);
    }
    else if (text == "MANUAL")
    {
        const float bx = 7.5f + 0.17f * iw, by = 5.5f + 0.16f * ih, bw = 0.66f * iw, bh = 0.68f * ih;
        g.drawRoundedRectangle(bx, by, bw, bh, 2.0f, 1.1f);
        const float mx = bx + bw / 2.0f;
        line(mx, by + 2.0f, mx, by + bh - 2.0f, 1.0f);
        line(bx + 4.0f, by + 0.34f * bh, mx - 4.0f, by + 0.34f * bh, 0.9f);
        line(mx + 4.0f, by + 0.48f * bh, bx + bw - 4.0f, by + 0.48f * bh, 0.9f);
    }
    else if (text == "VIDEO")
    {
        const float bx = 7.5f + 0.14f * iw, by = 5.5f + 0.2f * ih, bw = 0.72f * iw, bh = 0.6f * ih;
        g.drawRoundedRectangle(bx, by, bw, bh, 2.5f, 1.1f);
        juce::Path play;
        // The centroid lies at about 0.49 of the frame's width, so the triangle looks centred
        // although its corners aren't.
        play.addTriangle(bx + 0.42f * bw, by + 0.3f * bh, bx + 0.42f * bw, by + 0.7f * bh, bx + 0.64f * bw, by + 0.5f * bh);
        g.fillPath(play);
    }
    else if (text == "ST")
    {
        line(left, yt, right, yt, thin);
        line(left, yb, right, yb, thin);
    }
    else if (text == "MONO")
    {
        funnel();
    }
    else if (text == "L-M" || text == "R-M")
    {
        funnel();
        // Taking off 1.4, half the diameter, centres the dot on the line it marks: the upper one
        // for L-M, the lower one for R-M.
        g.fillEllipse(7.5f, (text == "L-M" ? yt : yb) - 1.4f, 2.8f, 2.8f);
    }
    else
    {
        return false;
    }
    return true;
}
} // namespace jorv::qnt::ui
