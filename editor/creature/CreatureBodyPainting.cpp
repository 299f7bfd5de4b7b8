/*
 * Paints a body from back to front out of state that is already settled: the side's core values,
 * its expression, outline, bounds and centre. drawCreature first condenses these into a few shared
 * factors, mainly the opacity A, the body colour B, the low and high light Lo and Hi, and the
 * surface strength S. Each layer then weights those factors its own way, so changing one of them
 * shifts many layers together. Layers up to the inner rims are clipped to the outline; the outline
 * stroke, tap peaks, marker and letter come after the clip is lifted. toneColour supplies the tint
 * for both sides.
 */
#include "editor/creature/CreatureColours.h"
#include "editor/creature/CreatureGradients.h"
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreaturePlayPanel.h"
#include "editor/creature/CreatureTapPaint.h"
#include "editor/style/Fonts.h"

// One body side: the translucent body with its glows and rims, hued by the
// theme's blob colour of the side and shaded by the shared filters. The slime
// field, the tap peaks and the focus marker are drawn by their own code at
// their places in the layer order below.

using namespace jorv::qnt::ui::creature;
using jorv::qnt::ui::ColourSlot;

// Reads coreValues and not the per-side arrays, so both bodies share saturation and brightness and
// differ in hue alone.
juce::Colour CreaturePlayPanel::toneColour(int side, float alpha) const
{
    const float hue = rawColour(side == 0 ? ColourSlot::leftBlob : ColourSlot::rightBlob).getHue();
    const float c0 = unitOfPlain(coreValues[6]), c1 = unitOfPlain(coreValues[7]);
    const float c2 = unitOfPlain(coreValues[8]), c3 = unitOfPlain(coreValues[10]);
    // With inputs from 0 to 1 saturation stays within 0.60 to 0.80, and brightness below within
    // 0.44 to 0.92. The clamps therefore act only if the weights are changed.
    const float saturation = std::clamp(0.68f + 0.12f * c2 - 0.05f * c1 - 0.03f * c3, 0.42f, 0.86f);
    const float brightness = std::clamp(0.56f + 0.24f * c0 + 0.12f * c2 - 0.08f * c1 - 0.04f * c3, 0.42f, 0.96f);
    return juce::Colour(hue, saturation, brightness, alphaByte(alpha));
}

void CreaturePlayPanel::drawCreature(juce::Graphics& g, int side)
{
    // Any side other than 0 is drawn as the right one, which keeps the index inside the
    // two-element arrays.
    const auto s = static_cast<size_t>(side == 0 ? 0 : 1);
    const auto& V = s == 0 ? leftCoreValues : rightCoreValues;
    const auto& X = expressions[s];
    const auto& outline = bodyOutlines[s];
    const auto bounds = bodyBounds[s];
    const auto C = bodyCentres[s];
    const bool va = visualAccessibilityMode;

    const auto text = displayColour(ColourSlot::text);
    const auto ink = displayColour(ColourSlot::inkDetail);
    const auto linked = rawColour(ColourSlot::linkedBlob);

    // D is core value 1 here, whereas buildCreatureExpressionState uses D for value 0 and Dp for
    // value 1. Take care when moving a formula between the two.
    const float D = unitOfPlain(V[1]), SPD = unitOfPlain(V[2]), MIX = unitOfPlain(V[3]), FB = unitOfPlain(V[4]);
    const float LP = unitOfPlain(V[6]), HP = unitOfPlain(V[7]), IF = unitOfPlain(V[8]), IHP = unitOfPlain(V[10]);
    // The exponent below 1 lifts low and middle settings: 0.5 becomes about 0.61, while 0 and 1
    // stay put.
    const float Mc = std::pow(MIX, 0.72f);
    // Visual accessibility mode damps the sound-driven light to a little over half. The outline
    // and the letter are strengthened in that mode instead.
    const float kA = va ? 0.58f : 1.0f, kB = va ? 0.56f : 1.0f;
    const float act = kA * X.glow;
    const float spark = kB * X.sparkle;
    const float lowG = clampUnit(X.lowGlow), highG = clampUnit(X.highGlow);
    const float kick = clampUnit(0.65f * X.transient + X.energyLevel);
    // lowG already includes the band level from the expression, so the band is counted again at
    // 0.35 and moves Lo more strongly than the tilt does. Hi works the same way.
    const float Lo = clampUnit(0.35f * lowBandLevel + lowG);
    const float Hi = clampUnit(0.35f * highBandLevel + highG);
    // Never below 0.26, so the body stays visible with MIX at 0. At MIX 0.5 without activity it is
    // 0.26 + 0.7 * 0.61, about 0.69.
    const float A = clampUnit(0.26f + 0.7f * Mc + 0.065f * act);
    const float phase = (0.13f + 0.1f * SPD + 0.035f * D) * animationTime;
    // Mirrors offsets so that they point outwards, to the left on the left body and to the right
    // on the right one.
    const float dirX = s == 0 ? -1.0f : 1.0f;
    const float bw = bounds.getWidth(), bh = bounds.getHeight();
    // Floored at 1 so that sizes and stroke widths below stay positive even when the bounds are
    // empty.
    const float w = std::max(1.0f, bw), h = std::max(1.0f, bh);
    const float minDim = std::max(1.0f, std::min(w, h));
    const float S = clampUnit(0.18f * D + 0.55f * Mc + 0.18f * kick + 0.09f * HP + 0.08f * X.fullness);

    // B carries its own alpha, but withAlphaFraction replaces it. In the fill only the centre stop
    // keeps it.
    const auto B = toneColour(side, 0.18f + 0.74f * Mc).interpolatedWith(text, 0.045f * highG).interpolatedWith(linked, 0.05f * lowG + 0.04f * act);

    // 1: body fill.
    {
        // The bright centre sits up and to the left on both bodies. It is deliberately free of
        // dirX, so the two look lit from one direction.
        auto fill = radial(C + juce::Point<float>(-0.24f * bw, -0.42f * bh), C + juce::Point<float>(0.32f * bw, 0.42f * bh));
        fill.addColour(0.0, B.brighter(0.32f + 0.24f * LP + 0.055f * kick + 0.035f * act));
        fill.addColour(0.55, withAlphaFraction(B.interpolatedWith(linked, 0.34f * IF + 0.055f * lowG), 0.12f + 0.66f * A));
        fill.addColour(1.0, withAlphaFraction(B.darker(0.44f + 0.16f * HP + 0.08f * IHP + 0.035f * X.tension), 0.1f + 0.62f * A));
        g.setGradientFill(fill);
        g.fillPath(outline);
    }

    // 2: everything up to the rims stays inside the body.
    g.saveState();
    // From here until restoreState nothing can spill over the edge, so the ellipses below may be
    // larger than the body. Every saveState needs its restoreState, or the clip would also cut the
    // letter.
    g.reduceClipRegion(outline);

    // 3: activity glow.
    if (act > 0.02f)
    {
        // Throb widens the glow from 0.44 to 0.6 of the body width, and fullness raises its height
        // from 0.34 to 0.46.
        const float ew = w * (0.44f + 0.16f * X.throb), eh = h * (0.34f + 0.12f * X.fullness);
        const juce::Point<float> ec { C.x + dirX * w * (0.03f + 0.02f * X.gazeX), C.y - h * (0.02f + 0.018f * X.gazeY) };
        const auto G = linked.interpolatedWith(toneColour(side, 0.92f), 0.34f).interpolatedWith(text, 0.1f + 0.08f * spark);
        auto glowFill = radial(ec + juce::Point<float>(-0.24f * ew, -0.16f * eh), ec + juce::Point<float>(ew / 2.0f, eh / 2.0f));
        glowFill.addColour(0.0, withAlphaFraction(G, A * (0.018f + 0.06f * act)));
        glowFill.addColour(0.42, withAlphaFraction(G.brighter(0.08f), A * (0.01f + 0.04f * spark)));
        // Ends at alpha 0 so that the ellipse shows no edge of its own.
        glowFill.addColour(1.0, G.withAlpha((juce::uint8) 0));
        g.setGradientFill(glowFill);
        g.fillEllipse(ec.x - ew / 2.0f, ec.y - eh / 2.0f, ew, eh);
    }

    // 4: belly.
    {
        const float ew = w * (0.66f + 0.1f * Mc), eh = h * (0.42f + 0.1f * LP);
        const juce::Point<float> ec { C.x + 0.035f * dirX * w, C.y + 0.22f * h };
        // The gradient's radius is half the ellipse's height. Where the ellipse is wider than it
        // is high, its flanks keep the last colour.
        auto belly = radial({ ec.x, ec.y - eh / 2.0f }, { ec.x, ec.y + eh / 2.0f });
        belly.addColour(0.0, withAlphaFraction(B.interpolatedWith(linked, 0.24f), A * (0.02f + 0.055f * Lo)));
        belly.addColour(0.46, withAlphaFraction(B.darker(0.1f).interpolatedWith(linked, 0.12f + 0.08f * LP), A * (0.018f + 0.045f * Lo)));
        belly.addColour(1.0, withAlphaFraction(ink.interpolatedWith(B.darker(0.28f), 0.2f), A * (0.018f + 0.07f * Lo)));
        g.setGradientFill(belly);
        g.fillEllipse(ec.x - ew / 2.0f, ec.y - eh / 2.0f, ew, eh);
    }

    // 5: slime field.
    drawSlimeField(g, side, bounds, C, B, A, Hi, Lo, phase + 1.67f * (float) s);

    // 6: sheen.
    {
        // dirX slants the sheen differently on each side: the start lies 0.34 w left of centre on
        // the left body and 0.5 w on the right, the end 0.5 w and 0.38 w to the right.
        auto sheen = linear(C - juce::Point<float>(w * (0.42f + 0.08f * dirX), 0.5f * h), C + juce::Point<float>(w * (0.44f - 0.06f * dirX), 0.46f * h));
        sheen.addColour(0.0, withAlphaFraction(B.brighter(0.16f), A * (0.01f + 0.014f * Hi + 0.01f * X.transient)));
        sheen.addColour(0.52, withAlphaFraction(B.brighter(0.1f), A * (0.006f + 0.01f * S)));
        sheen.addColour(1.0, withAlphaFraction(B.darker(0.12f), A * (0.004f + 0.01f * Lo)));
        g.setGradientFill(sheen);
        g.fillPath(outline);
    }

    // 7: lower shade; its offset is not mirrored.
    {
        const float ew = std::max(0.0f, 1.36f * bw), eh = std::max(0.0f, 1.16f * bh);
        const juce::Point<float> ec { C.x + (s == 0 ? 0.16f : 0.1f) * bw, C.y + 0.3f * bh };
        // The darkest point lies 0.16 eh below the ellipse's centre and the shade reaches alpha 0
        // exactly at its top, 0.66 eh away. At the bottom, 0.34 eh away, about half the strength
        // is left.
        auto shade = radial({ ec.x, ec.y + 0.16f * eh }, { ec.x, ec.y - eh / 2.0f });
        shade.addColour(0.0, withAlphaFraction(ink, A * (0.05f + 0.04f * HP + 0.028f * lowG)));
        shade.addColour(1.0, ink.withAlpha((juce::uint8) 0));
        g.setGradientFill(shade);
        g.fillEllipse(ec.x - ew / 2.0f, ec.y - eh / 2.0f, ew, eh);
    }

    // 8: inner rims.
    {
        auto wide = linear(C - juce::Point<float>(0.34f * w, 0.52f * h), C + juce::Point<float>(0.42f * w, 0.48f * h));
        wide.addColour(0.0, withAlphaFraction(text, A * (0.02f + 0.05f * HP + 0.012f * kick + 0.04f * X.transient)));
        wide.addColour(0.44, withAlphaFraction(B.brighter(0.1f), A * (0.018f + 0.016f * S)));
        wide.addColour(1.0, withAlphaFraction(ink, A * (0.018f + 0.02f * FB + 0.02f * Lo)));
        g.setGradientFill(wide);
        // The stroke is centred on the outline and the clip removes its outer half. With minDim
        // 100 and S 0.5 it is 2.5 px wide, of which 1.25 px shows. The inner max keeps the upper
        // limit above the lower one on tiny bodies, as jlimit requires.
        g.strokePath(outline, roundStroke(juce::jlimit(1.0f, std::max(1.2f, 0.055f * minDim), (0.02f + 0.01f * S) * minDim)));

        auto fine = linear(C - juce::Point<float>(0.44f * w, 0.34f * h), C + juce::Point<float>(0.46f * w, 0.38f * h));
        fine.addColour(0.0, withAlphaFraction(linked.interpolatedWith(text, 0.2f), A * (0.03f + 0.035f * kick + 0.02f * HP + 0.022f * Hi)));
        fine.addColour(0.3, withAlphaFraction(text, A * (0.018f + 0.024f * S + 0.038f * X.transient)));
        fine.addColour(0.72, withAlphaFraction(B.brighter(0.18f), A * (0.014f + 0.01f * D)));
        // The last stop takes the other body's hue, so each rim picks up a little of its
        // neighbour.
        fine.addColour(1.0, withAlphaFraction(toneColour(1 - (int) s, 0.88f).interpolatedWith(ink, 0.16f), A * (0.012f + 0.024f * Lo)));
        g.setGradientFill(fine);
        g.strokePath(outline, roundStroke(juce::jlimit(0.75f, std::max(1.0f, 0.028f * minDim), (0.008f + 0.006f * kick + 0.004f * S) * minDim)));
    }

    // 9: the body clip ends.
    g.restoreState();

    // 10: outline.
    g.setColour(withAlphaFraction(text, A * (0.14f * LP + (va ? 0.16f : 0.08f))));
    // Drawn after the clip is lifted, so its full width shows: 1.1 to 2.5 px as MIX rises, or 1.8
    // to 3.2 px in visual accessibility mode.
    g.strokePath(outline, roundStroke(1.4f * MIX + (va ? 1.8f : 1.1f)));

    // 11, 12: the side's tap peaks, then the marker of the sculpted or hovered tap.
    PeakSideLook look;
    // The peaks receive the body's own tint, opacity and phase, so they fade and move with it.
    look.body = B;
    look.opacity = A;
    look.mixCurve = Mc;
    look.feedback = FB;
    look.phase = phase;
    look.visualAccess = va;
    look.filter = makeTapFilterPaintState(LP, HP, FB, Mc);
    drawTapPeaks(g, side, look);
    // Comes after the peaks so that no peak can cover the marker.
    drawTapFocusMarker(g, side, look);

    // 13: the side letter, centred under the body.
    const auto letterColour = rawColour(s == 0 ? ColourSlot::leftBlob : ColourSlot::rightBlob).interpolatedWith(text, 0.34f);
    g.setColour(withAlphaFraction(letterColour, A * (va ? 0.72f : 0.3f)));
    g.setFont(jorv::qnt::ui::uiFont(11.0f, true));
    // The box starts 4 px below the bounds, outside the outline, and so depends on the body clip
    // having been lifted.
    g.drawText(s == 0 ? "L" : "R", juce::Rectangle<float>(C.x - 14.0f, bounds.getBottom() + 4.0f, 28.0f, 18.0f),
               juce::Justification::centred, false);
}
