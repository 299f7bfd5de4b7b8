/*
 * Paints one side from the state that updateSlimeFields leaves behind. Control values and field
 * values are first clamped and blended into a few strengths, which set the film's colours, opacity
 * and gradient axis. A single point is then followed round the body outline, and its offset from
 * the centre shifts the bands, so they move together while each keeps its own angle. Film and
 * bands fill the same outline path, and their alphas scale with one film alpha.
 */
#include "editor/creature/CreatureColours.h"
#include "editor/creature/CreatureGradients.h"
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreaturePlayPanel.h"

// One side's slime: a film over the whole body and, inside it, two or three
// soft bands of light that sway with the side's slime field. Only its three
// ring samples touch the 128-point rings; nothing is stored.

void CreaturePlayPanel::drawSlimeField(juce::Graphics& g, int side, juce::Rectangle<float> sideBounds, juce::Point<float> bodyCentre,
                                       juce::Colour bodyColour, float opacity, float textGlaze, float linkedGlaze, float swayPhase)
{
    using namespace jorv::qnt::ui::creature;
    using jorv::qnt::ui::ColourSlot;
    // Painting may come before the first update step, and the fields need their start phase and
    // damping by then.
    if (! slimeFieldsInitialised)
        initialiseSlimeFields();

    const auto s = static_cast<size_t>(side == 0 ? 0 : 1);
    const auto& f = slimeFields[s];
    const auto& V = s == 0 ? leftCoreValues : rightCoreValues;
    const auto& X = expressions[s];
    const auto& outline = bodyOutlines[s];
    const auto c = bodyCentre;
    const float sigma = side == 0 ? -1.0f : 1.0f;
    // Held to at least one pixel so that a collapsed body still gives usable lengths.
    const float W = std::max(1.0f, sideBounds.getWidth()), H = std::max(1.0f, sideBounds.getHeight());
    const float minSide = std::max(1.0f, std::min(W, H));
    const bool va = visualAccessibilityMode;

    // 1: inputs.
    const float depth = unitOfPlain(V[1]), speed = unitOfPlain(V[2]), mix = unitOfPlain(V[3]), feedback = unitOfPlain(V[4]);
    // Lifts low mixes: 0.25 becomes about 0.37, while 0 and 1 stay put. The field update applies
    // the same curve.
    const float mixCurve = std::pow(mix, 0.72f);
    const float energyC = clampUnit(0.16f * X.energyLevel + f.energy);
    const float stickC = clampUnit(0.22f * X.resonance + f.stickiness + 0.06f * feedback * mixCurve);
    const float dampC = clampUnit(f.damping);
    // The pull is in fractions of the body's width and height; a length of about 0.69 already
    // counts as full.
    const float pullMag = clampUnit(1.45f * f.pull.getDistanceFromOrigin());
    const juce::Point<float> pullPoint { c.x + W * f.pull.x, c.y + H * f.pull.y };
    const float sq = clampSigned(f.squeeze);
    // Splits the signed squeeze into two one-sided amounts, at most one of them above zero: -0.3
    // gives 0.3 in and 0 out.
    const float squeezeIn = std::max(0.0f, -sq), squeezeOut = std::max(0.0f, sq), sqAbs = std::abs(sq);
    const float twistC = clampSigned(f.twist), twistAbs = std::abs(twistC);
    const float pulseC = clampUnit(f.pulse), excC = clampUnit(f.excitation), agitC = clampUnit(f.agitation);
    const float stir = clampUnit(0.08f + 0.32f * speed + 0.18f * depth + 0.16f * stickC + 0.18f * pullMag + 0.22f * f.agitation
                                 + 0.15f * twistAbs + 0.1f * sqAbs + 0.055f * pulseC);
    const float bodyLevel = clampUnit(0.34f + 0.46f * mixCurve + 0.1f * energyC);
    // At full body level this is 0.40 of the opacity, or 0.28 in visual accessibility mode. Film
    // and bands are both scaled by it, so that mode dims them together.
    const float filmAlpha = (0.16f + 0.24f * bodyLevel) * opacity * (va ? 0.7f : 1.0f);

    // 2: film colours.
    const auto text = displayColour(ColourSlot::text);
    const auto linked = rawColour(ColourSlot::linkedBlob);
    const auto light = bodyColour.interpolatedWith(linked, 0.16f + 0.08f * linkedGlaze).interpolatedWith(text, 0.1f + 0.05f * textGlaze);
    // The deep tone takes 6 to 9 percent of the other side's colour, more with feedback.
    const auto deep = bodyColour.darker(0.22f + 0.08f * dampC).interpolatedWith(toneColour(1 - (int) s, 0.92f), 0.06f + 0.03f * feedback);

    // 3: the film, over the whole body.
    {
        // Lean and twist shift both ends sideways by the same distance, so the gradient slides
        // across the body without tilting; squeeze changes only how far it reaches up or down.
        auto film = linear(c - juce::Point<float>(W * (0.28f + 0.04f * sigma * f.lean + 0.025f * twistC), H * (0.4f + 0.025f * squeezeOut)),
                           c + juce::Point<float>(W * (0.3f - 0.04f * sigma * f.lean - 0.025f * twistC), H * (0.46f - 0.02f * squeezeIn)));
        film.addColour(0.0, withAlphaFraction(light, (0.38f + 0.035f * squeezeIn) * filmAlpha));
        film.addColour(0.42, withAlphaFraction(light.interpolatedWith(deep, 0.34f), (0.2f + 0.07f * linkedGlaze + 0.018f * excC) * filmAlpha));
        film.addColour(0.72, withAlphaFraction(deep, (0.18f + 0.06f * stickC + 0.028f * pulseC) * filmAlpha));
        film.addColour(1.0, withAlphaFraction(deep, (0.32f + 0.055f * squeezeOut) * filmAlpha));
        g.setGradientFill(film);
        g.fillPath(outline);
    }
    // Must pair with the restoreState at the end, or the clip would stay on for whatever is drawn
    // next.
    g.saveState();
    g.reduceClipRegion(outline);

    // 4: where the bands sit: a point swinging round the body on the live
    // outline, drawn a little towards the lagging trail and the lit peaks.
    const float glowC = clampUnit(f.ripple + 0.24f * agitC);
    const float bob = clampUnit(0.14f + 0.46f * stir + 0.24f * glowC + 0.12f * pulseC + 0.1f * twistAbs);
    // The sides turn at different rates and so drift out of step. The master phase wraps after 100
    // turns, which these factors make 93 and 121 whole turns, so the wrap leaves this angle where
    // it was.
    const float theta0 = (s == 0 ? 0.93f : 1.21f) * f.masterPhase + sigma * (0.77f + 0.19f * swayPhase) + 0.41f * f.lean;
    const float ringR = 0.52f + 0.1f * std::sin(0.61f * theta0);
    const float alpha = theta0 + 0.24f * twistC + twistC * (0.05f + 0.13f * ringR + 0.06f * glowC);
    // Without a valid outline ring, an ellipse fitted to the bounds stands in for it.
    const auto P0 = bodyOutlinePointsValid[s] ? sampleRing(bodyOutlinePoints[s], alpha)
                                              : juce::Point<float>(c.x + 0.5f * W * std::cos(alpha), c.y + 0.42f * H * std::sin(alpha));
    // With no trail yet this equals P0, so the mix below adds nothing.
    const auto T = f.trailReady ? sampleRing(f.trail, alpha) : P0;
    const float trailMix = std::min(0.34f, clampUnit(0.9f * ringR) * (0.045f + 0.26f * glowC));
    const auto D = P0 + (T - P0) * trailMix - c;
    // Direction at right angles to D. Dividing by at least 1 keeps it finite when the point sits
    // on the centre.
    const auto N = juce::Point<float>(-D.y, D.x) / std::max(1.0f, D.getDistanceFromOrigin());
    // How far out along D the point lies, as a fraction: about half way, nearer when squeezed out,
    // further when squeezed in, with a small slow wobble.
    const float radF = std::clamp(ringR - (0.02f + 0.026f * ringR) * squeezeOut + (0.01f + 0.018f * ringR) * squeezeIn
                                      + (0.008f + 0.007f * stir + 0.008f * glowC + 0.006f * agitC + 0.004f * twistAbs)
                                            * std::sin(0.34f * f.masterPhase + theta0),
                                  0.04f, 0.9f);
    const float tangF = std::clamp(0.004f + 0.012f * ringR + 0.014f * glowC, 0.0f, 0.028f);
    const float driftK = std::clamp(glowC * (0.035f + 0.08f * excC), 0.0f, 0.11f);
    auto Q = c + D * radF + N * (tangF * twistC * minSide) + juce::Point<float>(W * f.drift.x, H * f.drift.y) * driftK;
    // Moves at most 11 percent of the way to the pull point, and that only with full pull and
    // stickiness.
    if (pullMag > 0.001f)
        Q += (pullPoint - Q) * std::min(0.18f, pullMag * (0.05f + 0.06f * stickC));
    const auto delta = Q - c;
    // Sampled at the angle before twist is added, unlike the two position samples.
    const float heatE = f.trailReady ? sampleRing(f.trailEnergy, theta0) : 0.0f;
    const float heat = clampUnit(0.22f * pulseC + 0.55f * heatE + 0.28f * sqAbs);

    // 5: the bands, fanned out across the body.
    const int n = va ? 2 : 3;
    for (int i = 0; i < n; ++i)
    {
        // There are two or three bands, so the divisor isn't zero; t runs 0, 1 or 0, 0.5, 1.
        const float t = (float) i / (float) (n - 1);
        const float phi = (0.38f + 0.19f * t) * theta0 + 1.37f * (float) i;
        const float psi = phi + (0.44f + 0.22f * t) * twistC + 0.25f * sigma * f.lean;
        const float r = (0.92f + 0.18f * t) * minSide;
        const float rx = (0.72f + 0.05f * squeezeOut) * r, ry = (0.74f + 0.05f * squeezeIn) * r;
        const float lateral = (0.05f * std::sin(phi) + 0.04f * sigma * t) * minSide;
        const float wob = 0.045f * minSide * std::cos(0.83f * phi);
        const float follow = 0.08f + 0.04f * t;
        const juce::Point<float> axis { std::cos(psi), std::sin(psi) };
        // The gradient's ends lie on opposite sides of the centre along the band's axis. With a
        // short side of 100 and no squeeze, the first band starts about 66 px out and ends about
        // 68 px out, beyond the half width of 50. Both ends take 8 to 12 percent of the shared
        // offset.
        const auto G = c - axis * rx + juce::Point<float>(-axis.y, axis.x) * lateral + delta * follow;
        const auto E = c + axis * ry + juce::Point<float>(axis.y, -axis.x) * wob + delta * follow;

        const auto band = light.interpolatedWith(deep, 0.26f + 0.18f * t + 0.12f * heat);
        // Very faint by design of the sums: with a film alpha of 0.4 the first band reaches at
        // most about 0.013, before the stop factors below.
        const float bandAlpha = std::clamp(0.01f + 0.013f * bob + 0.008f * heat + (i == 0 ? 0.002f : 0.0f), 0.0f, 0.048f) * filmAlpha;
        auto stripe = linear(G, E);
        // Both ends fade to zero alpha in the band's own colour. Filling the whole outline
        // therefore shows only the soft middle, with no edge where the gradient stops.
        stripe.addColour(0.0, band.withAlpha((juce::uint8) 0));
        stripe.addColour(0.26, withAlphaFraction(band, (0.34f + 0.12f * squeezeIn) * bandAlpha));
        stripe.addColour(0.48, withAlphaFraction(band.interpolatedWith(deep, 0.18f), (0.72f + 0.12f * pulseC) * bandAlpha));
        stripe.addColour(0.67, withAlphaFraction(band.interpolatedWith(deep, 0.3f), (0.42f + 0.14f * squeezeOut) * bandAlpha));
        stripe.addColour(1.0, band.withAlpha((juce::uint8) 0));
        g.setGradientFill(stripe);
        g.fillPath(outline);
    }
    g.restoreState();
}
