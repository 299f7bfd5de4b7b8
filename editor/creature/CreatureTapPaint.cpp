/*
 * Turns control values, colours and touch fades into plain numbers and colours, with no state kept
 * between calls. The filter state comes first: its strength feeds both the tint in peakEmphasis
 * and the mix in applyTapFilterPaint. A peak then passes through peakEmphasis, whose grab value
 * sets the contrast boost and the accent, and peakAlphas scales the emphasis by that boost.
 */
#include "editor/creature/CreatureColours.h"
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreatureTapPaint.h"
#include "editor/style/DisplayPalette.h"

// The tap peaks' colour rules and emphasis, apart from any drawing so that
// each can be checked alone.

namespace jorv::qnt::ui::creature
{
namespace
{
// WCAG relative luminance: black's is 0, so the gap to black is the luminance.
float luminanceOf(juce::Colour c) noexcept { return luminanceGap(c, juce::Colours::black); }

float hsbSaturation(juce::Colour c) noexcept
{
    const auto hi = std::max({ c.getRed(), c.getGreen(), c.getBlue() });
    const auto lo = std::min({ c.getRed(), c.getGreen(), c.getBlue() });
    // Black is the one colour with hi at 0; it counts as unsaturated, which avoids dividing by
    // zero.
    return hi == 0 ? 0.0f : (float) (hi - lo) / (float) hi;
}

float hsbValue(juce::Colour c) noexcept { return (float) std::max({ c.getRed(), c.getGreen(), c.getBlue() }) / 255.0f; }
} // namespace

// Each ramp covers the middle of its control's travel: the low-pass one runs from 0.82 down to
// 0.18, the high-pass one from 0.18 up to 0.82. A control at 0.5 sits halfway on either.
TapFilterPaintState makeTapFilterPaintState(float lowPass, float highPass, float feedback, float mixCurve) noexcept
{
    TapFilterPaintState state;
    state.lowPassShade = smoothStep((1.0f - lowPass - 0.18f) / 0.64f);
    state.highPassShade = smoothStep((highPass - 0.18f) / 0.64f);
    // At full feedback and mix the factor is 0.76, so a closed low-pass alone gives 0.76, while
    // both filters together (1.92 * 0.76 = 1.46) need the clamp.
    state.filterStrength = clampUnit((state.lowPassShade + 0.92f * state.highPassShade) * (0.18f + 0.46f * feedback + 0.12f * mixCurve));
    return state;
}

// Three terms add to a base of 1: luminances too close, a tap darker than the body, and a pair
// both saturated and bright. At grab 1 they add up to 0.62, 0.44 and 0.30, so overlapping terms
// can reach the limit.
float tapGrabVisibilityBoost(juce::Colour tap, juce::Colour background, float grab, bool visualAccess) noexcept
{
    const float yTap = luminanceOf(tap), yBack = luminanceOf(background);
    const float dark = smoothStep((yBack - yTap - 0.035f) / 0.305f);
    const float flat = 1.0f - smoothStep((std::abs(yTap - yBack) - 0.07f) / 0.175f);
    const float saturation = 0.5f * (hsbSaturation(tap) + hsbSaturation(background));
    const float value = 0.5f * (hsbValue(tap) + hsbValue(background));
    const float vivid = smoothStep((saturation - 0.58f) / 0.3f) * smoothStep((value - 0.58f) / 0.32f);
    return juce::jlimit(1.0f, visualAccess ? 2.25f : 1.82f,
                        1.0f + flat * (0.44f + 0.18f * grab) + dark * (0.3f + 0.14f * grab) + vivid * (0.18f + 0.12f * grab)
                            + (visualAccess ? 0.24f : 0.0f));
}

juce::Colour tapGrabAccentColour(juce::Colour tap, juce::Colour background, float grab, bool visualAccess)
{
    // Equal luminances take the lighter branch. The choice is used again for the brightness below,
    // so target and final nudge push the same way.
    const bool lighterBehind = luminanceOf(background) > luminanceOf(tap);
    const auto target = lighterBehind ? tap.darker(0.64f).interpolatedWith(displayColour(ColourSlot::inkDetail), 0.18f)
                                      : tap.brighter(0.52f).interpolatedWith(displayColour(ColourSlot::text), 0.24f);
    const auto c = visualAccess ? withMinimumGap(tap, background, target, 0.245f, 0.72f)
                                : withMinimumGap(tap, background, target, 0.19f + 0.028f * grab, 0.58f);
    const float v = hsbValue(c);
    // For a grab of 0..1 the nudge is -0.035 to -0.017 when darkening and 0.05 to 0.082 when
    // lightening, before the limits apply.
    const float value = lighterBehind ? juce::jlimit(0.24f, 0.92f, v - 0.035f + 0.018f * grab) : juce::jlimit(0.52f, 1.0f, v + 0.05f + 0.032f * grab);
    const float saturation = juce::jlimit(0.48f, 0.98f, hsbSaturation(c) + 0.04f * grab);
    return juce::Colour(c.getHue(), saturation, value, c.getAlpha());
}

juce::Colour applyTapFilterPaint(juce::Colour colour, int side, const TapFilterPaintState& state, float amount, float lowWeight,
                                 float highWeight)
{
    const float e = clampUnit(amount * state.filterStrength);
    if (e <= 0.0001f)
        return colour;
    const auto blob = rawColour(side == 1 ? ColourSlot::leftBlob : ColourSlot::rightBlob);
    const auto lowC = blob.darker(0.58f + 1.05f * state.lowPassShade)
                          .interpolatedWith(displayColour(ColourSlot::inkDetail), 0.16f + 0.26f * state.lowPassShade);
    const auto highC = displayColour(ColourSlot::text).brighter(0.02f + 0.13f * state.highPassShade).interpolatedWith(blob.brighter(0.28f), 0.08f);
    // Each mix is scaled by its own shade, so a filter that is not pulled in adds nothing. The
    // high-pass goes over the low-pass result, and the caps leave at least 8% and 18% of each
    // mix's input.
    const auto c1 = colour.interpolatedWith(lowC, std::clamp(state.lowPassShade * e * (lowWeight + 0.48f), 0.0f, 0.92f));
    const auto c2 = c1.interpolatedWith(highC, std::clamp(state.highPassShade * e * (highWeight + 0.42f), 0.0f, 0.82f));
    // The mixes blend alpha too, so the input's alpha has to be put back last.
    return c2.withAlpha(colour.getAlpha());
}

// The order of assignments matters, since later values read earlier ones. With only the side
// hovered and no tint, emph and e2 are 0.38 and sizeScale is 0.36 + 0.54 * 0.38 = 0.57.
PeakEmphasis peakEmphasis(const PeakTouch& p) noexcept
{
    PeakEmphasis e {};
    e.sp = clampUnit((p.position - 0.05f) / 2.3f);
    e.invP = (0.34f + 0.42f * p.weight + 0.26f * p.level) * p.feedbackLight;
    e.tf = p.focused ? 1.0f : 0.0f;
    // A focused tap takes tf instead, so so and tf are never 1 together.
    e.so = p.sideEmphasis && ! p.focused ? 1.0f : 0.0f;
    e.pk = clampUnit((0.3f + 0.42f * p.weight + 0.28f * p.level) * (0.78f + 0.22f * e.invP));
    e.tint = p.filterStrength * e.pk;
    // The root holds a fading pulse up for longer: 0.25 still gives 0.5.
    e.R = std::sqrt(clampUnit(p.releasePulse));
    e.Gw = p.grabGlow;
    e.Hw = p.grabHalo;
    e.emph = clampUnit(std::max(p.sideEmphasis ? 0.38f : 0.0f, e.Gw) + 0.23f * e.R);
    // The 0.38 floor in emph keeps the peaks of a hovered or played side from being skipped.
    e.skipped = e.emph <= 0.006f && e.Hw <= 0.006f && p.releasePulse <= 0.006f && e.tint <= 0.01f;
    e.e2 = clampUnit(e.emph + 0.48f * e.tint);
    e.hl = clampUnit(e.Gw + 0.4f * e.Hw + 0.28f * e.R + 0.38f * e.tint);
    e.gB = std::clamp(e.Hw, 0.0f, 0.88f);
    e.invQ = e.invP * (0.18f + 0.42f * e.hl + (p.inverted ? 0.18f : 0.0f));
    e.lift = clampUnit(e.e2 + 0.58f * e.Hw + 0.3f * e.R + 0.24f * e.tint);
    e.sizeScale = (0.36f + 0.54f * e.e2 + 0.2f * e.R) * (p.visualAccess ? 1.12f : 1.0f);
    e.mixA = std::clamp(0.46f + 0.42f * e.hl + 0.16f * e.Hw + 0.16f * e.invQ, 0.0f, 0.9f);
    e.grab = clampUnit(0.54f * e.so + 0.62f * e.tf + 0.48f * e.e2 + 0.38f * e.gB + 0.34f * e.R + 0.24f * e.tint);
    return e;
}

PeakAlphas peakAlphas(const PeakEmphasis& e, float opacity, float weight, float visibility) noexcept
{
    PeakAlphas a {};
    a.peak = std::clamp(opacity * weight
                            * (0.09f + 0.43f * e.e2 + 0.15f * e.Hw + 0.095f * e.R + 0.085f * e.invQ + 0.115f * e.tint + 0.034f * e.so + 0.018f * e.tf)
                            * visibility,
                        0.0f, 0.92f);
    // Band, glow and halo are fractions of the capped peak alpha, so zero weight or opacity hides
    // them too. A peak of 0.5 with so 1, e2 0.38 and the rest 0 gives a band of 0.5 * 0.306 =
    // 0.153.
    a.band = std::clamp(a.peak * (0.14f + 0.095f * e.e2 + 0.05f * e.Hw + 0.055f * e.R + 0.06f * e.tint + 0.13f * e.so + 0.03f * e.tf), 0.0f, 0.72f);
    a.glow = std::clamp(a.peak * (0.055f + 0.06f * e.so + 0.035f * e.tf + 0.026f * e.gB + 0.044f * e.R), 0.0f, 0.3f);
    a.halo = std::clamp(a.peak * (0.17f + 0.11f * e.e2 + 0.085f * e.gB + 0.055f * e.R + 0.045f * e.tint + 0.17f * e.so + 0.06f * e.tf), 0.0f, 0.72f);
    return a;
}

float focusMarkerAlpha(float visibility, bool sculpting, bool visualAccess, float opacity, bool muted) noexcept
{
    // The boost is limited again, to 1.58, and visual access matters only while sculpting. A boost
    // of 2 then gives 1.58 * 0.22 = 0.35 at full opacity, or 0.19 when muted.
    return std::clamp(std::clamp(visibility, 1.0f, 1.58f) * (sculpting ? (visualAccess ? 0.22f : 0.12f) : 0.07f) * opacity * (muted ? 0.55f : 1.0f),
                      0.0f, 0.54f);
}
} // namespace jorv::qnt::ui::creature
