/*
 * Paints from state the panel already holds (peak positions, grab and release fades, hovered and
 * sculpted indices, body outlines) and changes none of it, so that state must be up to date before
 * a paint. drawTapPeaks first decides whether the side has anything to show, then takes each peak
 * through emphasis, colours, alphas and geometry, and lays its shapes down from the streak up to
 * the spike. drawTapFocusMarker is a separate pass for a single tap and shares the same contrast,
 * accent and filter colour steps.
 */
#include "editor/creature/CreatureColours.h"
#include "editor/creature/CreatureGradients.h"
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreaturePlayPanel.h"
#include "editor/creature/CreatureTapPaint.h"

// The tap peaks of one body side: glowing leaf-shaped spikes that sway, swell
// when touched and take the tint of the side's filters, all clipped to the
// body; and the marker under the sculpted or hovered tap. The peaks take the
// other side's blob colour, so they stand out of the body they sit on.

namespace jorv::qnt::ui::creature
{
namespace
{
// The unit vector from `from` towards `to`, the distance taken as at least 1.
juce::Point<float> towards(juce::Point<float> from, juce::Point<float> to) noexcept
{
    // Coinciding points give a zero vector instead of a division by zero. Points closer than 1
    // give a vector shorter than unit length, so the shapes built on it shrink along with it.
    const auto d = to - from;
    return d / std::max(1.0f, d.getDistanceFromOrigin());
}

juce::Colour peakBlob(int side) { return rawColour(side == 0 ? ColourSlot::rightBlob : ColourSlot::leftBlob); }

// Guards every use of a hover or sculpt index as an array index; a negative index means no tap.
bool isTapIndex(int index) noexcept { return index >= 0 && index < CreaturePlayPanel::numTaps; }
} // namespace
} // namespace jorv::qnt::ui::creature

void CreaturePlayPanel::drawTapPeaks(juce::Graphics& g, int side, const jorv::qnt::ui::creature::PeakSideLook& look) const
{
    using namespace jorv::qnt::ui::creature;
    using jorv::qnt::ui::ColourSlot;

    const bool sideEmph = hoverBodySide == side || gestureBodySide == side;
    // The range check comes first, so an index of -1 never reaches tapPeaks.
    const auto onSide = [this, side](int index) { return isTapIndex(index) && tapPeaks[(size_t) index].side == side; };
    // Cheap test before any clipping or path work: a side with no hover, gesture, focus, filter
    // tint or running fade is left alone. The loop stops at the first peak with a visible fade,
    // using the same 0.006 threshold as peakEmphasis.
    bool shown = sideEmph || onSide(hoverTapIndex) || onSide(sculptTapIndex) || look.filter.filterStrength > 0.018f;
    for (size_t t = 0; t < tapPeaks.size() && ! shown; ++t)
        shown = tapPeaks[t].present && tapPeaks[t].side == side
                && (tapGrabGlow[t] > 0.006f || tapGrabHalo[t] > 0.006f || tapReleasePulse[t] > 0.006f);
    if (! shown)
        return;

    const auto s = static_cast<size_t>(side == 0 ? 0 : 1);
    const auto& outline = bodyOutlines[s];
    const auto& B = look.body;
    const float A = look.opacity;
    const float FB = look.feedback;
    const bool va = look.visualAccess;
    const auto text = displayColour(ColourSlot::text);
    const auto linkedBright = rawColour(ColourSlot::linkedBlob).brighter(0.08f);
    const auto blob = peakBlob(side);

    // Saved only after the early return above, so each save meets the restore at the end; inside
    // the loop use continue, not return, or the clip would leak into later drawing.
    g.saveState();
    g.reduceClipRegion(outline);

    // Feedback light starts above 0.46 and is scaled by the body opacity; a feedback of 0.73 is
    // halfway up the ramp.
    const float inv = smoothStep((FB - 0.46f) / 0.54f) * A;
    const float bow = 0.035f + 0.035f * FB;
    // Shared by all peaks in the loop, so each path must be cleared before it is built again.
    juce::Path spike, halo, stroke;

    for (const auto& peak : tapPeaks)
    {
        // Muted taps get no peak at all, though drawTapFocusMarker still marks them.
        if (! peak.present || peak.side != side || peak.muted)
            continue;
        // The clamp keeps the lookups into the fade and polarity arrays in range.
        const int ti = std::clamp(peak.tapIndex, 0, numTaps - 1);
        const auto t = (size_t) ti;
        PeakTouch touch;
        touch.weight = peak.weight;
        touch.level = peak.level;
        touch.position = peak.position;
        touch.grabGlow = tapGrabGlow[t];
        touch.grabHalo = tapGrabHalo[t];
        touch.releasePulse = tapReleasePulse[t];
        touch.inverted = tapPolarities[t] < 0.0f;
        touch.focused = ti == sculptTapIndex || ti == hoverTapIndex;
        touch.sideEmphasis = sideEmph;
        touch.feedbackLight = inv;
        touch.filterStrength = look.filter.filterStrength;
        touch.visualAccess = va;
        // The emphasis has to come first: size, base colour, contrast boost and accent below all
        // depend on it, and the alphas need the boost as well.
        const auto e = peakEmphasis(touch);
        if (e.skipped)
            continue;

        // Raised tip, resting point and body centre; the geometry below is interpolated between
        // these three.
        const auto Pp = peak.peakPoint, Pr = peak.restPoint, Pc = peak.bodyCentre;
        const float len = Pp.getDistanceFrom(Pr);
        const float size = peak.radius * e.sizeScale;
        const auto base = blob.brighter(0.04f + 0.08f * e.lift + 0.18f * e.invQ);
        const float vis = tapGrabVisibilityBoost(base, B, e.grab, va);
        const auto alphas = peakAlphas(e, A, peak.weight, vis);
        const float aP = alphas.peak;
        const auto accent = tapGrabAccentColour(base, B, e.grab, va);
        // Body and linked-blob colour are mixed in lightly, then mixA pulls the result back to the
        // accent, by 0.46 at least and 0.9 at most.
        const auto c3 = accent.interpolatedWith(B, 0.03f + 0.02f * e.sp).interpolatedWith(linkedBright, 0.01f * (1.0f - e.sp)).interpolatedWith(accent, e.mixA);
        const auto fillC = applyTapFilterPaint(c3.brighter(0.12f + 0.18f * e.emph + 0.08f * e.invQ).interpolatedWith(text, 0.018f + 0.03f * e.emph + 0.018f * e.invQ),
                                               side, look.filter, e.pk, 0.34f, 0.24f + 0.18f * e.e2);
        const auto strokeC = applyTapFilterPaint(c3, side, look.filter, e.pk, 0.48f, 0.18f + 0.16f * e.e2);
        // The anchor slides from the rest point towards the tip as the halo grows; gB stops at
        // 0.88, so it never quite arrives.
        const auto pt = Pr + (Pp - Pr) * e.gB;
        const auto d = towards(pt, Pc);
        // d points inwards to the body centre and m is d turned by a quarter, so every offset
        // below reads as so much along the spike and so much across it.
        const juce::Point<float> m { -d.y, d.x };
        // Moves the spike's centre over part of the way left to the tip. On a hovered side with so
        // 1, e2 0.38 and no halo that is 0.78 + 0.06 = 84% of it.
        const auto q1 = pt + (Pp - pt) * std::clamp(0.22f * e.Hw + 0.78f * e.so + 0.16f * e.e2, 0.0f, 0.94f);
        // A release tugs the spike back towards the body centre, by at most 9.5% of the distance,
        // and the tug fades with R.
        const auto q = q1 + (Pc - q1) * ((1.0f - 0.42f * e.gB) * (0.05f + 0.045f * e.grab) * e.R);
        const auto cB = accent.interpolatedWith(strokeC, 0.1f + 0.06f * e.e2).interpolatedWith(B, e.so > 0.0f ? 0.035f : 0.08f);
        // The tap index and the side shift the phase, so that neighbouring peaks do not sway in
        // step.
        const float ph = (0.62f + 0.18f * e.sp) * (look.phase + 1.67f * (float) side) + 0.73f * (float) ti + 0.56f * e.gB + 0.34f * e.R;
        // H is the spike's extent along d and W the one along m. Only W grows with the contrast
        // boost, where vis - 1 is never negative because the boost starts at 1.
        const float H = size * (1.2f + 0.34f * e.e2 + 0.24f * e.gB + 0.24f * e.so + 0.16f * e.tf + 0.18f * e.R);
        const float W = size * (0.96f + 0.3f * e.e2 + 0.16f * e.gB + 0.12f * e.tint + 0.42f * e.so + 0.24f * e.tf + 0.34f * e.R + 0.12f * (vis - 1.0f));
        const float sway = size * (0.09f + 0.08f * e.gB) * std::sin(0.83f * ph);

        // 1: filter streak, from inside the body out to the peak.
        if (e.tint > 0.012f)
        {
            // The streak starts 34% to 62% of the way from the body centre to the anchor, further
            // out for later tap positions and stronger tints.
            const float f = juce::jlimit(0.34f, 0.62f, 0.42f + 0.1f * e.sp + 0.08f * e.tint);
            const auto a = Pc + (pt - Pc) * f;
            stroke.clear();
            stroke.startNewSubPath(a);
            // The control point lies beyond 58% of the streak, pushed outwards by bow, which grows
            // with feedback from 3.5% to 7% of the centre distance.
            stroke.quadraticTo(a + (pt - a) * 0.58f + (pt - Pc) * bow, pt);
            g.setColour(withAlphaFraction(fillC, aP * (0.08f + 0.18f * e.tint)));
            g.strokePath(stroke, buttStroke(juce::jlimit(1.2f, 4.2f, size * (0.07f + 0.14f * e.tint))));
        }

        // 2: glow line from the rest point to the raised tip.
        if (e.gB > 0.04f && len > 2.0f)
        {
            stroke.clear();
            stroke.startNewSubPath(Pr);
            // The midpoint is shifted slightly towards the body centre, so the line bends inwards
            // unless the three points are in line.
            stroke.quadraticTo(Pr + (Pp - Pr) * 0.5f + (Pc - Pr) * 0.055f, Pp);
            g.setColour(withAlphaFraction(fillC, aP * (0.2f + 0.08f * e.tint)));
            g.strokePath(stroke, buttStroke(juce::jlimit(2.0f, 5.2f, (0.28f + 0.52f * e.gB) * (0.018f * len + 0.16f * size))));
        }

        // 3: light band across the spike.
        {
            const float aS = alphas.band;
            // The gradient runs diagonally, along d and m at once, and is strongest just past its
            // middle. Its ends are transparent, so filling the whole outline tints only a strip
            // around the spike.
            auto band = linear(q - d * ((1.55f + 0.34f * e.e2 + 0.18f * e.R) * size)
                                   - m * ((1.58f + 0.3f * e.sp + 0.5f * e.so + 0.18f * e.tf + 0.28f * e.R + 0.16f * (vis - 1.0f)) * size),
                               q + d * ((1.85f + 0.6f * e.gB + 0.16f * e.R) * size)
                                   + m * ((1.74f + 0.32f * e.tint + 0.52f * e.so + 0.18f * e.tf + 0.3f * e.R + 0.16f * (vis - 1.0f)) * size));
            band.addColour(0.0, cB.withAlpha((juce::uint8) 0));
            band.addColour(0.34, withAlphaFraction(cB, 0.36f * aS));
            band.addColour(0.52, withAlphaFraction(cB, aS));
            band.addColour(0.72, withAlphaFraction(cB.interpolatedWith(B.darker(0.12f), 0.18f), 0.34f * aS));
            band.addColour(1.0, cB.withAlpha((juce::uint8) 0));
            g.setGradientFill(band);
            g.fillPath(outline);
        }

        // 4: the leaf-shaped spike around q, and its glow.
        const auto S1 = q - d * (0.62f * H) - m * ((0.32f + 0.12f * e.sp) * W);
        // S1 is the outer end and E1 the end nearer the body centre. Sway moves E1 and c1 in
        // opposite directions along d, so the leaf flexes instead of sliding.
        const auto E1 = q + d * ((0.58f + 0.16f * e.gB) * H) - m * ((0.28f + 0.1f * e.tint) * W) - d * (0.18f * sway);
        const auto c1 = q - d * (0.18f * H) + m * ((0.72f + 0.1f * std::sin(ph)) * W) + d * (0.26f * sway);
        const auto c2 = q + d * ((0.42f + 0.1f * e.gB) * H) + m * ((0.36f + 0.12f * std::cos(0.71f * ph)) * W);
        const auto S2 = q - d * (0.24f * H) - m * ((0.64f + 0.1f * std::sin(0.52f * ph)) * W);
        // Lies 54% of the way from S2 to S1 and a little further out on the same flank, which
        // rounds the return curve before it closes.
        const auto back = S2 + (S1 - S2) * 0.54f - m * (0.12f * W);
        spike.clear();
        spike.startNewSubPath(S1);
        spike.cubicTo(c1, c2, E1);
        // S2 and back are control points for the return curve, so the outline bends towards them
        // without passing through.
        spike.cubicTo(S2, back, S1);
        spike.closeSubPath();
        {
            const auto cR = cB.interpolatedWith(B, 0.28f + 0.1f * e.R);
            const float aG = alphas.glow;
            const float Rg = std::max(H, W) * (2.1f + 0.3f * e.so + 0.18f * e.tf + 0.44f * e.R + 0.22f * (vis - 1.0f));
            // The glow's centre sits slightly outwards of q and drifts sideways at a slower rate
            // than the sway.
            const auto Gc = q - d * (Rg * (0.1f + 0.035f * e.R)) + m * (0.055f * Rg * std::sin(0.41f * ph));
            auto glow = radial(Gc, Gc + juce::Point<float>(Rg, 0.82f * Rg));
            glow.addColour(0.0, withAlphaFraction(cR, 0.8f * aG));
            glow.addColour(0.22, withAlphaFraction(cR.interpolatedWith(accent, 0.18f), aG));
            glow.addColour(0.48, withAlphaFraction(cR.interpolatedWith(B, 0.36f), 0.42f * aG));
            glow.addColour(0.78, withAlphaFraction(cR.interpolatedWith(B, 0.68f), 0.08f * aG));
            glow.addColour(1.0, cR.withAlpha((juce::uint8) 0));
            g.setGradientFill(glow);
            g.fillPath(outline);
        }

        // 5: halo, the spike's points pushed out from q.
        const float aF = alphas.halo;
        {
            const float k = 1.16f + 0.07f * e.so + 0.045f * e.tf + 0.22f * e.R + 0.12f * (vis - 1.0f);
            // Scales a point away from q. With k at its least, 1.16, the factor 1.46 puts the
            // outer end at 1.69 times its distance from q. The factors differ a little per point,
            // so the halo is not an exact enlargement of the spike.
            const auto out = [q, k](juce::Point<float> p, float f) { return q + (p - q) * (f * k); };
            const auto start = out(S1, 1.46f);
            halo.clear();
            halo.startNewSubPath(start);
            halo.cubicTo(out(c1, 1.5f), out(c2, 1.42f), out(E1, 1.48f));
            // Ends on the very point the path started from, so closing it adds no visible edge.
            halo.cubicTo(out(S2, 1.44f), out(back, 1.46f), start);
            halo.closeSubPath();
            const auto cH = cB.interpolatedWith(B, 0.54f + 0.1f * e.R);
            auto fill = linear(q - d * ((1.16f + 0.1f * e.R) * H) - m * ((0.82f + 0.14f * e.R) * W),
                               q + d * ((1.18f + 0.1f * e.R) * H) + m * ((0.86f + 0.16f * e.R) * W));
            fill.addColour(0.0, cH.withAlpha((juce::uint8) 0));
            fill.addColour(0.2, withAlphaFraction(cH, aF * (0.03f + 0.01f * e.R)));
            fill.addColour(0.5, withAlphaFraction(cH, aF * (0.15f + 0.025f * e.R)));
            fill.addColour(0.8, withAlphaFraction(cH, aF * (0.022f + 0.008f * e.R)));
            fill.addColour(1.0, cH.withAlpha((juce::uint8) 0));
            g.setGradientFill(fill);
            g.fillPath(halo);
        }

        // 6: the spike itself.
        {
            // The spike shares the halo's alpha aF, so both fade together; its higher stops keep
            // it the brighter of the two.
            auto fill = linear(q - d * (0.82f * H) - m * (0.5f * W), q + d * (0.86f * H) + m * (0.52f * W));
            fill.addColour(0.0, cB.withAlpha((juce::uint8) 0));
            fill.addColour(0.3, withAlphaFraction(cB, aF * (0.07f + 0.012f * e.R)));
            fill.addColour(0.52, withAlphaFraction(cB.interpolatedWith(B, e.so > 0.0f ? 0.18f : 0.24f), 0.23f * aF));
            fill.addColour(0.76, withAlphaFraction(cB.interpolatedWith(B.darker(0.1f), 0.46f), 0.05f * aF));
            fill.addColour(1.0, cB.withAlpha((juce::uint8) 0));
            g.setGradientFill(fill);
            g.fillPath(spike);
        }
    }
    g.restoreState();
}

void CreaturePlayPanel::drawTapFocusMarker(juce::Graphics& g, int side, const jorv::qnt::ui::creature::PeakSideLook& look) const
{
    using namespace jorv::qnt::ui::creature;
    using jorv::qnt::ui::ColourSlot;
    // Sculpting wins over hovering, so the marker stays on the sculpted tap while the pointer
    // passes over others.
    const int focus = sculptTapIndex >= 0 ? sculptTapIndex : hoverTapIndex;
    if (! isTapIndex(focus))
        return;
    const auto& peak = tapPeaks[(size_t) focus];
    if (! peak.present || peak.side != side)
        return;

    const bool sculpting = sculptTapIndex == focus;
    const bool va = look.visualAccess;
    const auto& B = look.body;
    const float sizeK = sculpting ? (va ? 1.96f : 1.58f) : 1.18f;
    const float grabM = sculpting ? 0.92f : 0.54f;
    const auto base = peakBlob(side).brighter(sculpting ? 0.16f : 0.08f);
    const float vis = tapGrabVisibilityBoost(base, B, grabM, va);
    const float aM = focusMarkerAlpha(vis, sculpting, va, look.opacity, peak.muted);
    // A muted tap takes a neutral colour and skips accent and filter tint; focusMarkerAlpha also
    // cuts its alpha to 0.55 of the normal value.
    const auto mC = peak.muted ? displayColour(ColourSlot::mutedText)
                               : applyTapFilterPaint(tapGrabAccentColour(base, B, grabM, va), side, look.filter,
                                                     clampUnit(0.34f + 0.38f * peak.weight + 0.28f * peak.level), 0.42f, sculpting ? 0.56f : 0.38f);

    const float r = peak.radius * sizeK;
    const auto Pr = peak.restPoint;
    // The marker is anchored at the rest point, not at the raised tip, so it does not follow the
    // peak as that lifts.
    const auto d = towards(Pr, peak.bodyCentre);
    const juce::Point<float> m { -d.y, d.x };
    auto marker = linear(Pr - d * (1.24f * r) - m * (1.18f * r), Pr + d * (1.72f * r) + m * (1.34f * r));
    // Transparent ends again confine the fill to a band through the rest point, even though the
    // whole outline is filled.
    marker.addColour(0.0, mC.withAlpha((juce::uint8) 0));
    marker.addColour(0.34, withAlphaFraction(mC, (sculpting ? 0.34f : 0.26f) * aM));
    marker.addColour(0.54, withAlphaFraction(mC.interpolatedWith(B, 0.24f), (sculpting ? 0.7f : 0.48f) * aM));
    marker.addColour(0.76, withAlphaFraction(mC, (sculpting ? 0.22f : 0.14f) * aM));
    marker.addColour(1.0, mC.withAlpha((juce::uint8) 0));

    const auto& outline = bodyOutlines[(size_t) (side == 0 ? 0 : 1)];
    g.saveState();
    g.reduceClipRegion(outline);
    g.setGradientFill(marker);
    g.fillPath(outline);
    if (va)
    {
        // With visual access a ring marks the tap's plain radius, without sizeK. Its alpha is
        // fixed (0xd1 is about 0.82, 0x94 about 0.58), so it stays readable when the marker is
        // faint.
        g.setColour(displayColour(ColourSlot::text).withAlpha((juce::uint8) (sculpting ? 0xd1 : 0x94)));
        g.drawEllipse(Pr.x - peak.radius, Pr.y - peak.radius, 2.0f * peak.radius, 2.0f * peak.radius, sculpting ? 1.8f : 1.2f);
    }
    g.restoreState();
}
