/*
 * Works in stages, and later stages read fields set by earlier ones, so the order of the blocks
 * matters. Sound levels and tap amounts come first, then fullness, filter shape and resonance.
 * Modulation sets motion, the tap peaks add to it, and the combined moods, gaze and light are
 * mixed last. drawCreature then reads the finished state, for instance glow, sparkle and throb,
 * for its layers.
 */
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreaturePlayPanel.h"

// One body side's expression from the smoothed inputs and the tap peaks of
// the current model. Pure: it reads the panel and writes only its result.

using namespace jorv::qnt::ui::creature;

// The peaks, centres and bounds must belong to the same model, because the lean is measured from
// one against the others.
CreatureExpressionState CreaturePlayPanel::buildCreatureExpressionState(int side) const
{
    const bool right = side > 0;
    const int sideIndex = right ? 1 : 0;
    const auto& v = right ? rightCoreValues : leftCoreValues;
    // Sign of the side, used to mirror terms that point away from the middle.
    const float s = right ? 1.0f : -1.0f;
    const float D = unitOfPlain(v[0]), Dp = unitOfPlain(v[1]), Sp = unitOfPlain(v[2]), M = unitOfPlain(v[3]);
    const float F = unitOfPlain(v[4]), Wd = unitOfPlain(v[5]), LP = unitOfPlain(v[6]), HP = unitOfPlain(v[7]);
    const float IF = unitOfPlain(v[8]), In = unitOfPlain(v[9]), IHP = unitOfPlain(v[10]);
    const float W = std::pow(M, 0.72f);

    CreatureExpressionState x;

    // 1: followers.
    x.transient = clampUnit(transientKick);
    x.energyLevel = clampUnit(levelEnergy);
    x.balance = clampSigned(outputBalance);
    const float T = clampSigned(brightnessTilt);
    // The tilt feeds only one of the two glows. With T at -0.5 and a low band of 0.3 the low glow
    // is 0.3 + 0.31 = 0.61, and the high glow is just its band level.
    x.lowGlow = clampUnit(lowBandLevel + 0.62f * std::max(-T, 0.0f));
    x.highGlow = clampUnit(highBandLevel + 0.62f * std::max(T, 0.0f));

    // 2: this side's custom-tap amounts.
    const float spread = right ? tapSnapshot.effectiveSpreadRight : tapSnapshot.effectiveSpreadLeft;
    const float skew = right ? tapSnapshot.effectiveSkewRight : tapSnapshot.effectiveSkewLeft;
    // A non-finite amount counts as 0, otherwise it would run on into the body angle and gaze.
    x.tapSpread = std::isfinite(spread) ? clampSigned(spread) : 0.0f;
    x.tapSkew = std::isfinite(skew) ? clampSigned(skew) : 0.0f;
    const float absSpread = std::isfinite(spread) ? std::min(1.0f, std::abs(spread)) : 0.0f;
    const float absSkew = std::isfinite(skew) ? std::min(1.0f, std::abs(skew)) : 0.0f;

    // 3 to 5.
    x.fullness = clampUnit(0.14f * Dp + (0.46f + 0.24f * M) * W + 0.11f * x.energyLevel + 0.08f * x.lowGlow);
    // The weights add up to 1. LP enters inverted, so lowering it raises the shape.
    x.filterShape = clampUnit(0.24f * IHP + 0.38f * HP + 0.22f * IF + 0.16f * (1.0f - LP));
    // Nothing shows until F passes 0.45; the full amount needs F at 1, and W scales it down with
    // the mix.
    x.resonance = W * smoothStep((F - 0.45f) / 0.55f);

    // 6: live modulation.
    if (modulationSnapshot.valid)
    {
        x.morphX = unitOfPlain(modulationSnapshot.xyModulated[0]);
        x.morphY = unitOfPlain(modulationSnapshot.xyModulated[1]);
        float activity = 0.0f, drive = 0.0f;
        for (size_t i = 0; i < 12; ++i)
        {
            const float d = unitOfPlain(modulationSnapshot.coreModulated[i]) - unitOfPlain(modulationSnapshot.coreBase[i]);
            // Activity ignores direction: changes up to 0.006 count as still, and 0.16 or more as
            // full.
            activity += smoothStep((std::abs(d) - 0.006f) / 0.154f);
            const bool strong = i == 1 || i == 2 || i == 4;
            // Drive keeps the sign, so opposite movements cancel. Values 1, 2 and 4 count in full,
            // the rest at 0.45.
            drive += (strong ? 1.0f : 0.45f) * d;
        }
        for (const float pulse : keyTrackPulses)
            activity += 0.4f * pulse;
        // One fully moving value adds 4.2 / 12 = 0.35, so three are enough to saturate motion.
        x.motion = clampUnit(activity / 12.0f * 4.2f);
        x.motionDrive = clampSigned(drive / 12.0f * 3.2f);
    }

    // 7: this side's tap peaks.
    float weightSum = 0.0f, glowSum = 0.0f, swingSum = 0.0f, signedSwingSum = 0.0f;
    juce::Point<float> leanSum;
    const auto centre = bodyCentres[(size_t) sideIndex];
    const auto bounds = bodyBounds[(size_t) sideIndex];
    for (const auto& peak : tapPeaks)
    {
        if (! peak.present || peak.side != sideIndex)
            continue;
        // Clamped because the index goes straight into the per-tap arrays.
        const int t = std::clamp(peak.tapIndex, 0, numTaps - 1);
        const auto k = static_cast<size_t>(t);
        const float h = clampUnit(tapGrabGlow[k] + 0.7f * tapGrabHalo[k] + 0.24f * tapReleasePulse[k]);
        const float g = t == sculptTapIndex ? 0.65f : (t == hoverTapIndex ? 0.26f : 0.0f);
        const float lw = (peak.muted ? 0.2f : 1.0f) * peak.weight;
        const float a = peak.level;
        // An untouched peak at level 0.5 and weight 1 gives 0.28 + 0.27 = 0.55, and 0.11 when
        // muted. Being sculpted adds 0.65 whatever the level, so the creature leans towards the
        // tap in hand.
        const float weight = (0.28f + 0.54f * a) * lw + 0.58f * h + g;
        if (weight <= 0.0001f)
            continue;
        // Measured in body widths and heights, so the lean does not depend on panel size. The
        // floor of 1 prevents division by zero.
        const juce::Point<float> offset { (peak.peakPoint.x - centre.x) / std::max(1.0f, bounds.getWidth()),
                                          (peak.peakPoint.y - centre.y) / std::max(1.0f, bounds.getHeight()) };
        weightSum += weight;
        leanSum += offset * weight;
        glowSum += (0.16f + 0.24f * a) * lw + 0.42f * h + 0.3f * g;
        swingSum += 0.2f * lw * std::abs(tapSwings[k]);
        signedSwingSum += 0.18f * s * lw * tapSwings[k];
    }
    // A weighted mean, so many peaks do not lean further than one. With no counted peak the sum is
    // still zero and serves as the result.
    const auto lean = weightSum > 0.0001f ? leanSum / weightSum : leanSum;
    x.tapLeanX = clampSigned(lean.x);
    x.tapLeanY = clampSigned(lean.y);
    // Added on top of the modulation's share, so this has to follow the block that assigns motion.
    x.motion = clampUnit(x.motion + swingSum);
    x.motionDrive = clampSigned(x.motionDrive + signedSwingSum);
    x.tapPresence = clampUnit(weightSum / 2.35f);
    x.tapGlow = clampUnit(glowSum / 3.0f);

    // 8 to 14.
    x.arousal = clampUnit(0.12f * Dp + 0.12f * W + 0.1f * Sp + 0.11f * F + 0.07f * Wd + 0.05f * In + 0.22f * x.energyLevel
                          + 0.18f * x.transient + 0.14f * x.motion + 0.13f * x.tapPresence + 0.05f * absSpread + 0.05f * absSkew);
    x.tension = clampUnit(0.25f * x.filterShape + 0.46f * x.resonance + 0.13f * F * D * W + 0.12f * x.highGlow + 0.09f * x.tapPresence);
    // The 0.28 outweighs the other terms, whose sum lies between -0.07 and 0.086. The sign
    // therefore always matches the side.
    x.bodyAngle = s * (0.05f * D - 0.034f * Wd + 0.036f * x.tapSpread) + 0.28f * s;

    // Morph is centred on 0.5 so that its middle position is neutral. bodyAngle, the tap lean and
    // motionDrive must be final by now.
    const float gx = 0.36f * x.motionDrive + x.tapLeanX * (0.92f + 0.34f * x.tapPresence) + 0.92f * (x.morphX - 0.5f)
                     + 0.3f * s * x.balance + 0.22f * x.tapSpread + 0.2f * x.bodyAngle;
    const float gy = -0.2f * x.transient + 0.76f * (0.5f - x.morphY) + x.tapLeanY * (0.86f + 0.28f * x.tapPresence)
                     + 0.22f * (x.highGlow - x.lowGlow) + 0.12f * x.tapSkew;
    // Clamped only after summing, so strong opposite pulls can still balance out.
    x.gazeX = clampSigned(gx);
    x.gazeY = clampSigned(gy);

    // The weights here and in the two sums below add up to more than 1.5, so full light is reached
    // well before every input is at its maximum.
    x.glow = clampUnit(0.2f * x.fullness + 0.18f * x.arousal + 0.28f * x.energyLevel + 0.28f * x.transient + 0.18f * x.tapGlow
                       + 0.08f * x.tapPresence + 0.1f * x.motion + 0.06f * x.lowGlow + 0.08f * x.highGlow + 0.055f * x.filterShape
                       + 0.1f * x.resonance);
    x.sparkle = clampUnit(0.38f * x.transient + 0.3f * x.energyLevel + 0.16f * x.resonance + 0.13f * x.tapPresence + 0.18f * x.tapGlow
                          + 0.12f * x.motion + 0.08f * x.arousal + 0.1f * x.highGlow + 0.08f * x.filterShape);
    x.throb = clampUnit(0.24f * x.energyLevel + 0.2f * x.transient + 0.18f * Sp + 0.14f * Dp + 0.1f * D + 0.1f * x.fullness
                        + 0.08f * absSpread + 0.13f * x.motion + 0.12f * x.tapGlow + 0.08f * x.highGlow + 0.08f * x.resonance
                        + 0.06f * x.filterShape);
    return x;
}
