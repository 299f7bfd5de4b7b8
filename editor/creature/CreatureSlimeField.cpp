/*
 * Moves a small simulation forward for both sides, which drawSlimeField then turns into colours
 * and positions. For each side it reads the controls, finds the pull of the lit taps, eases the
 * mood and lean, and measures what changed since the last step. The outline's shape and its
 * lagging copy then drive twist, squeeze, pulse, drift and ripple. Order matters: later stages use
 * values updated earlier in the same step, and each remembered value is overwritten only after its
 * change has been measured. The ready flags mark which memories may be compared, so a first step
 * sets a baseline instead of a jolt.
 */
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreaturePlayPanel.h"

// Steps each side's slime field by dt seconds from the refreshed inputs and
// the last geometry. Every smoothing fraction is held to 0..1, so the idle
// catch-up step of 0.25 s cannot overshoot; nothing is allocated.

namespace jorv::qnt::ui::creature
{
namespace
{
// One hundred turns. Wrapping keeps the float small enough to take fine steps, and the drawing's
// factors 0.93, 1.21 and 0.34 still make whole turns of it: 93, 121 and 34.
constexpr float masterPhaseWrap = 200.0f * pi;

float zeroUnlessFinite(float v) noexcept { return std::isfinite(v) ? v : 0.0f; }

// What one step of one side reads of the panel, every value clamped as read.
struct SlimeInputs
{
    // The eight control values in the order of the side's core values, except that mix is kept
    // only in its curved form.
    float delay, depth, speed, mixCurve, feedback, width, lowPass, highPass;
    float spread, skew;
    juce::Point<float> centre;
    // Body size in pixels, held to at least 1 because it is divided by below.
    float w, h, minSide;
    bool outlineValid;
};

// An axis has no direction: the turn between two axis angles, within -pi/2..pi/2.
float axisTurn(float orientation, float previous) noexcept
{
    float d = std::fmod(orientation - previous, twoPi);
    if (d > pi)
        d -= twoPi;
    else if (d < -pi)
        d += twoPi;
    // Opposite directions are the same axis, so half a turn is dropped. An axis going from 1.5 to
    // -1.5 gives -3.0, which becomes about 0.14: a small turn, not a violent one.
    if (d > pi / 2.0f)
        d -= pi;
    else if (d < -pi / 2.0f)
        d += pi;
    return d;
}
} // namespace
} // namespace jorv::qnt::ui::creature

void CreaturePlayPanel::initialiseSlimeFields()
{
    using namespace jorv::qnt::ui::creature;
    for (size_t s = 0; s < slimeFields.size(); ++s)
    {
        auto& field = slimeFields[s];
        field = SlimeField {};
        // A fixed hash per side gives each its own start phase, the same on every run.
        field.masterPhase = twoPi * hash01(50021u + 1499u * (std::uint32_t) s);
        field.damping = 0.92f;
    }
    slimeFieldsInitialised = true;
}

void CreaturePlayPanel::updateSlimeFields(float dt)
{
    using namespace jorv::qnt::ui::creature;
    if (! slimeFieldsInitialised)
        initialiseSlimeFields();
    // A dt that isn't finite becomes 0, and a negative one too; both leave the state untouched
    // through the return below.
    dt = std::clamp(zeroUnlessFinite(dt), 0.0f, 0.25f);
    if (! (dt > 0.0f))
        return;

    const float actLevel = clampUnit(levelEnergy), actKick = clampUnit(transientKick);
    const float actBalance = clampSigned(outputBalance);
    const float actLow = clampUnit(lowBandLevel), actHigh = clampUnit(highBandLevel);
    // Shared by both sides; the balance tilts it towards one of them further down.
    const float energyIn = clampUnit(actLevel + 0.58f * actKick);

    for (size_t s = 0; s < slimeFields.size(); ++s)
    {
        auto& f = slimeFields[s];
        const float sigma = s == 0 ? -1.0f : 1.0f;
        const auto& V = s == 0 ? leftCoreValues : rightCoreValues;
        SlimeInputs in {};
        in.delay = unitOfPlain(V[0]);
        in.depth = unitOfPlain(V[1]);
        in.speed = unitOfPlain(V[2]);
        in.mixCurve = std::pow(std::max(0.0f, unitOfPlain(V[3])), 0.72f);
        in.feedback = unitOfPlain(V[4]);
        in.width = unitOfPlain(V[5]);
        in.lowPass = unitOfPlain(V[6]);
        in.highPass = unitOfPlain(V[7]);
        // Checked for finiteness before clamping, as one bad value would stay in the smoothed
        // state from then on.
        in.spread = clampSigned(zeroUnlessFinite(s == 0 ? tapSnapshot.effectiveSpreadLeft : tapSnapshot.effectiveSpreadRight));
        in.skew = clampSigned(zeroUnlessFinite(s == 0 ? tapSnapshot.effectiveSkewLeft : tapSnapshot.effectiveSkewRight));
        in.centre = bodyCentres[s];
        in.w = std::max(1.0f, bodyBounds[s].getWidth());
        in.h = std::max(1.0f, bodyBounds[s].getHeight());
        in.minSide = std::max(1.0f, std::min(in.w, in.h));
        in.outlineValid = bodyOutlinePointsValid[s];

        // Tap pull: towards the side's peaks, each as lit as it is touched.
        juce::Point<float> sum;
        float total = 0.0f;
        for (const auto& peak : tapPeaks)
        {
            if (! peak.present || peak.side != (int) s || peak.tapIndex < 0)
                continue;
            const auto t = (size_t) std::min(peak.tapIndex, numTaps - 1);
            // Nothing touched, hovered or fading means zero focus, so idle taps exert no pull.
            // Hover alone gives 0.18.
            const float focus = clampUnit(0.42f * tapGrabGlow[t] + tapGrabHalo[t] + 0.58f * tapReleasePulse[t]
                                          + (peak.tapIndex == hoverTapIndex ? 0.18f : 0.0f));
            // With mix at 0, a hovered tap at position 1 and level 1 weighs 0.8 * 0.18 = 0.144, or
            // about 0.029 when muted. Positions above 1 count as 1.
            const float weight = (0.28f + 0.52f * clampUnit(peak.position) + 0.2f * in.mixCurve * in.feedback) * focus * peak.level
                                 * (peak.muted ? 0.2f : 1.0f);
            // Written as a negation so that a weight that is not a number is skipped as well.
            if (! (weight > 0.001f))
                continue;
            const juce::Point<float> d { clampSigned((peak.peakPoint.x - in.centre.x) / in.w), clampSigned((peak.peakPoint.y - in.centre.y) / in.h) };
            sum += d * weight;
            total += weight;
        }
        // The weighted mean of the directions; with no lit taps the sum is zero and the pull
        // returns to the centre.
        const auto target = total > 0.0001f ? sum / total : sum;
        // Rates are per second: quick towards a lit tap, from 6 up to 11, and slower on the way
        // back, from 2.15 to 4.25.
        const float pullRate = total > 0.001f ? 6.0f + 3.8f * in.mixCurve * in.feedback + 1.2f * in.speed : 2.15f + 2.1f * in.delay;
        f.pull += (target - f.pull) * clampUnit(pullRate * dt);

        // Mood.
        const float stickinessT = clampUnit(in.mixCurve * in.feedback * (0.62f + 0.22f * in.depth + 0.16f * in.delay));
        // Positive balance feeds side 1 and starves side 0: at full balance they get 1.22 and 0.78
        // of the input energy. Stickiness is a product, so it needs both mix and feedback.
        const float energyT = std::clamp(1.0f + 0.22f * sigma * actBalance, 0.7f, 1.28f) * energyIn;
        const float dampingT = clampUnit(0.88f + 0.1f * in.delay + 0.05f * in.mixCurve - 0.22f * in.speed - 0.05f * actKick);
        f.stickiness += (stickinessT - f.stickiness) * clampUnit((2.5f + 2.2f * stickinessT) * dt);
        f.energy += (energyT - f.energy) * clampUnit((4.4f + 3.4f * actKick) * dt);
        f.damping += (dampingT - f.damping) * std::min(1.0f, 1.7f * dt);

        // Lean.
        const float leanT = clampSigned(sigma * (0.24f * actBalance + 0.1f * (in.width - 0.5f)) + 0.055f * in.spread + 0.07f * sigma * in.skew
                                        + 0.18f * (actLow - actHigh) + 0.1f * (in.lowPass - in.highPass));
        // Balance leans the two sides in opposite directions, while the difference between low and
        // high bands leans both the same way. The slow rate of 1.4 per second smooths out single
        // hits.
        f.lean += (leanT - f.lean) * std::min(1.0f, 1.4f * dt);

        // Change memory: any control that moved since the last step jolts the slime.
        const bool ready = f.historyReady;
        // Taken before the last values are overwritten below, and used again for twist and
        // excitation.
        const float dSpread = in.spread - f.lastSpread, dSkew = in.skew - f.lastSkew;
        if (ready)
        {
            const float change = 0.42f * std::abs(in.delay - f.lastDelay) + 0.62f * std::abs(in.depth - f.lastDepth)
                                 + 1.05f * std::abs(in.speed - f.lastSpeed) + 0.52f * std::abs(in.feedback - f.lastFeedback)
                                 + 0.34f * std::abs(in.width - f.lastWidth) + 0.48f * std::abs(dSpread) + 0.58f * std::abs(dSkew);
            // Moving speed from 0.4 to 0.5 gives a change of 0.105 and a kick of 4.3 * 0.105,
            // about 0.45. Lit taps and transients push as well, without any control moving.
            const float kick = clampUnit((3.0f + 2.6f * in.speed) * change + 0.14f * total + 0.1f * actKick);
            // Rises at once and fades exponentially. With damping 0.92 and speed 0 it halves in
            // about 0.39 s.
            f.agitation = std::max(kick, f.agitation * std::exp(-(0.55f + 1.35f * f.damping + 0.55f * in.speed) * dt));
        }
        f.lastDelay = in.delay;
        f.lastDepth = in.depth;
        f.lastSpeed = in.speed;
        f.lastFeedback = in.feedback;
        f.lastWidth = in.width;
        // Set even on the first step, whose change was skipped because there was nothing to
        // compare with.
        f.historyReady = true;
        f.lastSpread = in.spread;
        f.lastSkew = in.skew;

        // Without an outline there is no shape to measure, so the motion dies away smoothly.
        // Clearing both flags makes the next valid outline a new baseline, not a jump from an old
        // one.
        if (! in.outlineValid)
        {
            f.trailReady = false;
            f.orientationReady = false;
            f.drift += (juce::Point<float>() - f.drift) * std::min(1.0f, 3.0f * dt);
            f.ripple *= std::exp(-2.0f * dt);
            f.pulse *= std::exp(-1.5f * dt);
            f.squeeze *= std::exp(-2.2f * dt);
            f.twist *= std::exp(-1.8f * dt);
            f.excitation *= std::exp(-1.7f * dt);
        }
        else
        {
            const auto& points = bodyOutlinePoints[s];

            // Outline shape: its enclosed area and the angle of its principal axis.
            float cross = 0.0f, sxx = 0.0f, sxy = 0.0f, syy = 0.0f;
            // The modulo joins the last point to the first, closing the ring for the area sum. The
            // squared sums are taken about the body centre and give the axis.
            for (size_t i = 0; i < points.size(); ++i)
            {
                const auto& p = points[i];
                const auto& q = points[(i + 1) % points.size()];
                cross += p.x * q.y - p.y * q.x;
                const auto d = p - in.centre;
                sxx += d.x * d.x;
                sxy += d.x * d.y;
                syy += d.y * d.y;
            }
            // Divided by the bounding box, so resizing the panel doesn't read as a squeeze; a
            // plain ellipse gives about 0.785. The absolute value makes the ring's direction
            // irrelevant.
            const float area = 0.5f * std::abs(cross) / std::max(1.0f, in.w * in.h);
            // Half the atan2 keeps the angle within -pi/2..pi/2, which is why axisTurn has to
            // handle the jump between those ends.
            const float orientation = 0.5f * std::atan2(2.0f * sxy, sxx - syy);

            if (! f.orientationReady)
            {
                f.lastArea = area;
                f.lastOrientation = orientation;
                f.squeeze = 0.0f;
                f.twist = 0.0f;
                // Pulse and excitation start from the current settings, whereas squeeze and twist
                // need a previous shape and start at 0.
                f.pulse = f.excitation = clampUnit(0.38f * stickinessT + 0.18f * std::abs(in.spread) + 0.22f * std::abs(in.skew));
                f.orientationReady = true;
            }
            else
            {
                const float dAng = axisTurn(orientation, f.lastOrientation);
                const float dSp = ready ? dSpread : 0.0f, dSk = ready ? dSkew : 0.0f;
                // The drift here is still the previous step's, as the trail section updates it
                // later.
                const float twistT = 0.18f * f.drift.x + (5.5f + 4.0f * in.speed) * dAng + 0.85f * dSk + 0.42f * sigma * dSp;
                // A leaky sum, not an approach to a target: the old twist decays while the new
                // push is added, so it returns to 0 once the pushes stop.
                f.twist = clampSigned(f.twist * std::exp(-(0.8f + 1.15f * f.damping + 0.45f * in.speed) * dt)
                                      + clampSigned(twistT) * clampUnit((5.2f + 2.5f * in.speed) * dt));
                const float excite = 1.25f * std::abs(dSp) + 1.45f * std::abs(dSk) + 0.22f * std::abs(in.spread) + 0.26f * std::abs(in.skew);
                f.excitation += (clampUnit(excite) - f.excitation) * std::min(1.0f, (3.0f + 1.2f * in.speed) * dt);
                // Area change per second, positive while the outline shrinks. From 0.785 to 0.775
                // in 1/60 s is 0.6 per second, or 0.15 with no stickiness. The floor on dt keeps a
                // tiny step from blowing it up.
                const float squeezeT = (0.25f + 0.2f * stickinessT) * (f.lastArea - area) / std::max(dt, 0.001f);
                const float pulseT = clampUnit(0.58f * stickinessT + 0.34f * excite + 0.28f * std::min(1.0f, std::abs(squeezeT)) + 0.07f * in.speed);
                // Rises faster than it falls, so a jolt shows quickly and lingers.
                const float pulseRate = pulseT > f.pulse ? 4.6f + 2.0f * stickinessT : 1.25f + 0.9f * f.damping;
                f.pulse += (pulseT - f.pulse) * clampUnit(pulseRate * dt);
                f.squeeze += (clampSigned(squeezeT) - f.squeeze) * clampUnit((4.2f + 3.0f * stickinessT + 1.4f * in.speed) * dt);
                f.lastArea = area;
                f.lastOrientation = orientation;
            }

            // Trail: a copy of the outline that follows it late and remembers how far it lagged.
            if (! f.trailReady)
            {
                // Starting on the outline itself means zero lag, and so no false ripple on the
                // first step.
                f.trail = points;
                f.drift = {};
                f.ripple = 0.0f;
                f.trailEnergy.fill(0.0f);
                f.trailReady = true;
            }
            else
            {
                // The limits keep the trail moving by at least 1.5 percent of the gap, yet stop it
                // catching up in one step. With damping 0.92, all else 0 and dt 1/60, it closes
                // about 2.2 percent.
                const float follow = std::clamp((1.1f - 0.34f * f.damping)
                                                    * (1.65f + 1.7f * in.speed + 1.1f * f.energy + 0.8f * total + 1.2f * f.agitation) * dt,
                                                0.015f, 0.34f);
                const float decay = std::exp(-(2.15f + 1.2f * f.damping) * dt);
                const float gain = 0.45f + 0.18f * total + 0.1f * f.energy;
                juce::Point<float> sumD;
                float sumDist = 0.0f, maxDist = 0.0f;
                for (size_t i = 0; i < points.size(); ++i)
                {
                    // The lag is measured before the trail point moves, so the energy and sums
                    // record the full gap. It is divided by the short side to be independent of
                    // panel size.
                    const auto d = points[i] - f.trail[i];
                    const float dist = std::hypot(d.x, d.y) / in.minSide;
                    sumD += d;
                    sumDist += dist;
                    maxDist = std::max(maxDist, dist);
                    f.trail[i] += d * follow;
                    f.trailEnergy[i] = f.trailEnergy[i] * decay + dist * gain;
                }
                const float n = (float) points.size();
                // Drift follows the mean lag, so points lagging in opposite directions cancel out
                // and only a shift of the whole body remains.
                f.drift += (sumD / (n * in.minSide) - f.drift) * clampUnit((4.0f + 2.2f * in.speed + 1.4f * total) * dt);
                // Combines the worst point with the average: a lag of 1 percent of the short side
                // everywhere gives 0.065 + 0.18 = 0.245 before the other terms.
                const float rippleT = clampUnit(6.5f * maxDist + 18.0f * sumDist / n + 0.2f * total + 0.06f * actKick + 0.28f * f.agitation
                                                + 0.22f * std::abs(f.squeeze) + 0.16f * std::abs(f.twist) + 0.12f * f.pulse);
                const float rippleRate = rippleT > f.ripple ? 6.0f + 2.0f * total : 1.2f + 0.9f * f.damping;
                f.ripple += (rippleT - f.ripple) * clampUnit(rippleRate * dt);
            }
        }

        // Master phase: faster the busier the side.
        const float rate = std::max(0.02f, 0.036f + 0.32f * in.speed + 0.08f * in.depth + 0.08f * f.stickiness + 0.052f * f.energy
                                               + 0.13f * f.agitation + 0.065f * std::abs(f.twist) + 0.045f * std::abs(f.squeeze)
                                               + 0.035f * f.pulse - 0.022f * f.damping);
        // The rate is in turns per second. At rest with damping 0.92 it would be about 0.016, so
        // the floor of 0.02 applies and a full turn takes 50 s; the slime doesn't stand still.
        f.masterPhase += twoPi * rate * dt;
        if (f.masterPhase > masterPhaseWrap)
            f.masterPhase = std::fmod(f.masterPhase, masterPhaseWrap);
    }
}
