/*
 * Builds the complete tap display state from one TapDisplayInputs. While the engine's block is
 * valid, its modulated values are preferred; otherwise parameters and separately read phases stand
 * in. The order matters: the map comes first, then shared values, side values and times, then
 * switches and phases, because the rows are computed from all of these. One motion formula then
 * gives each tap's present delay, its extremes over a modulation cycle and its trail.
 */
#include "plugin/taps/TapDisplaySnapshot.h"
#include "plugin/core/MathBasics.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/engine/TapTables.h"
#include "plugin/taps/CustomTapRules.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
namespace
{
constexpr float shortestDelayMs = 0.22f, longestDelayMs = 78.0f;

float clampDelayMs(float ms) noexcept { return clampFinite(ms, shortestDelayMs, longestDelayMs, shortestDelayMs); }


// Delay, depth and speed as times and rates; the same formulas serve the
// shared values and each side.
struct Timing
{
    bool synced = false;
    double tempo = 120.0;

    float delayMs(float delay) const noexcept
    {
        return synced ? mapping::syncedDelayTimeMs(delay, tempo) : mapping::delayTimeMs(delay);
    }
    // Takes the delay as a control value, not in milliseconds, and does not depend on sync or
    // tempo.
    float depthMs(float depth, float delay) const noexcept { return mapping::modulationDepthMs(depth, delay); }
    float rateHz(float speed) const noexcept
    {
        // One test turns NaN, infinity, zero and negative speeds into a rate of 0, which also
        // stops the modulation phase from moving along the trail.
        if (! (std::isfinite(speed) && speed > 0.0f))
            return 0.0f;
        return synced ? mapping::syncedTapMotionRateHz(speed, tempo) : mapping::freeTapMotionRateHz(speed);
    }
};

// The speed control value is kept beside the rate because the wobble amount scales with speed /
// 127, not with Hz.
struct SideTiming
{
    float delayMs, depthMs, rateHz, speed;
};

// ratio multiplies the side's delay, base is the delay in ms before the phase modulation and not
// yet clamped, now is the clamped result, and modulation is the unitless factor applied to the
// depth.
struct TapMotion
{
    float ratio, base, now, modulation;
};

// Holds references only, so the map, the header and the side timings must outlive it. evaluate
// reads drift and driftWild from the header, which must therefore be final before the first call.
class TapMotionModel
{
public:
    TapMotionModel(const CustomTapSnapshot& working, const TapDisplaySnapshot& header, const SideTiming (&sides)[2]) noexcept
        : map(working), display(header), sideTimings(sides)
    {
    }

    // Changes no state, so the caller can replay a tap at any pair of phases. The delay is side
    // delay times ratio, nudged by drift, plus depth times modulation. With a 20 ms delay, ratio
    // 1.5, depth 2 ms, modulation 1 and no drift, base is 30 ms and now is 32 ms.
    TapMotion evaluate(int t, float phase, float driftPhase) const noexcept
    {
        const auto j = static_cast<std::size_t>(t % numCustomTapsPerSide);
        const int s = taprule::sideOfTap(t);
        const auto& tap = map.taps[static_cast<std::size_t>(t)];
        const auto& side = sideTimings[s];
        const float slot = static_cast<float>(j);

        // An inactive map falls back to the built-in phases and a sine, whatever the stored taps
        // say.
        const float tapPhase = map.active ? tap.phase : (s == 0 ? leftTapPhases[j] : rightTapPhases[j]);
        const int shape = map.active ? taprule::shape(tap.movementShape) : 0;

        const float jitterWave = std::sin(twoPi * (0.173f * slot + (0.071f * slot + 0.29f) * driftPhase + (s == 0 ? 0.23f : 0.63f)));
        const float speedShare = clampFinite(side.speed / 127.0f, 0.0f, 1.0f, 0.0f);
        const float p = taprule::phase(taprule::phase(tapPhase + phase));

        float wave = 0.0f;
        // The three shapes are sine, triangle and a rounded square. The quarter-cycle shift lines
        // the triangle up with the sine: p = 0 gives 0, 0.25 gives 1 and 0.75 gives -1. Dividing
        // by tanh(4) brings the square's peaks back to exactly 1 and -1.
        if (shape == 0)
            wave = std::sin(twoPi * p);
        else if (shape == 1)
            wave = std::isfinite(p + 0.25f) ? 1.0f - 4.0f * std::abs(taprule::phase(p + 0.25f) - 0.5f) : -1.0f;
        else
            wave = std::tanh(4.0f * std::sin(twoPi * p)) / std::tanh(4.0f);

        float ratio = tapRatios[j];
        if (map.active)
        {
            const float spread = s == 0 ? map.effectiveSpreadLeft : map.effectiveSpreadRight;
            const float skew = s == 0 ? map.effectiveSkewLeft : map.effectiveSkewRight;
            // Spread stretches positions around 1, so a tap at 1 is not moved by it, while skew
            // shifts all taps equally. Position 1.5 with spread 0.5 gives 1 + 0.5 * 1.36 = 1.68,
            // and skew 0.1 raises that to 1.722. Jitter adds at most 0.035 either way when
            // map.jitter is 1.
            ratio = taprule::position(1.0f + (tap.position - 1.0f) * (1.0f + 0.72f * spread) + 0.42f * skew
                                      + 0.035f * map.jitter * jitterWave);
        }

        const float wobble = std::sin(twoPi * (2.713f * phase + (s == 0 ? 0.11f : 0.37f)));
        const float driftWave = std::sin(twoPi * (0.113f * slot + (0.19f * slot + 0.73f) * driftPhase + (s == 0 ? 0.07f : 0.41f)));
        // With drift and driftWild both at 1 this swings up to 2.35 either way, which moves the
        // base delay by about 4.2 percent.
        const float driftTerm = display.drift * (1.0f + 1.35f * display.driftWild) * driftWave;
        // Wobble grows with slot and speed, from 0.11 in slot 0 to 0.66 in slot 5 at full speed,
        // so the sum can exceed 1 and the final delay needs its clamp.
        const float modulation = wave + 0.11f * (slot + 1.0f) * speedShare * wobble + 0.42f * driftTerm;
        const float base = side.delayMs * ratio * (1.0f + 0.018f * driftTerm);
        return { ratio, base, clampDelayMs(side.depthMs * modulation + base), modulation };
    }

private:
    const CustomTapSnapshot& map;
    const TapDisplaySnapshot& display;
    const SideTiming (&sideTimings)[2];
};

// Leaves out alternatePolarity and jitter, which the caller takes from the map as set.
void copyMapHeader(const CustomTapSnapshot& working, TapDisplaySnapshot& out) noexcept
{
    out.active = working.active;
    out.spread = working.spread;
    out.skew = working.skew;
    out.spreadLeftOffset = working.spreadLeftOffset;
    out.spreadRightOffset = working.spreadRightOffset;
    out.skewLeftOffset = working.skewLeftOffset;
    out.skewRightOffset = working.skewRightOffset;
    out.effectiveSpreadLeft = working.effectiveSpreadLeft;
    out.effectiveSpreadRight = working.effectiveSpreadRight;
    out.effectiveSkewLeft = working.effectiveSkewLeft;
    out.effectiveSkewRight = working.effectiveSkewRight;
    out.spreadScope = working.spreadScope;
    out.skewScope = working.skewScope;
}

// The map as the audio thread last played it, spread and skew modulation included.
CustomTapSnapshot workingMap(const TapDisplayInputs& in) noexcept
{
    auto working = in.map;
    if (in.block.valid)
    {
        // The block holds absolute values: shared spread and skew, then left and right spread,
        // then left and right skew. The map stores sides as offsets, hence the subtractions: a
        // shared spread of 0.2 and a left spread of 0.5 give an offset of 0.3.
        const auto& live = in.block.tapGlobalsEffective;
        working.active = in.block.tapMapActive;
        working.spread = taprule::global(live[0]);
        working.skew = taprule::global(live[1]);
        working.spreadLeftOffset = taprule::global(live[2] - live[0]);
        working.spreadRightOffset = taprule::global(live[3] - live[0]);
        working.skewLeftOffset = taprule::global(live[4] - live[1]);
        working.skewRightOffset = taprule::global(live[5] - live[1]);
    }
    // Has to run after the fields above are replaced, or the effective values read by evaluate
    // would not match them.
    updateCustomTapEffectiveValues(working);
    return working;
}

// A side's heard value: what is set for it plus the shared modulation, or the
// block's own side value when the block was built from the same setting.
float heardSideValue(float setValue, float offset, float heard, bool valid, float blockBase, float blockModulated) noexcept
{
    const float sum = setValue + offset;
    float value = std::isfinite(sum) ? std::clamp(sum, 0.0f, 127.0f) : finiteOr(heard, 0.0f);
    // The block's value counts only if it was built from the present setting. After a control
    // moves, an older block no longer matches, and the sum is shown instead. For a setting of 60
    // with shared modulation of 5, that is 65.
    if (valid && std::abs(blockBase - setValue) <= 0.001f && std::isfinite(blockModulated))
        value = std::clamp(blockModulated, 0.0f, 127.0f);
    return value;
}
} // namespace

TapDisplaySnapshot buildTapDisplaySnapshot(const TapDisplayInputs& in) noexcept
{
    TapDisplaySnapshot out;
    const bool valid = in.block.valid;

    // Step 1: the map.
    const auto working = workingMap(in);
    copyMapHeader(working, out);
    out.alternatePolarity = in.map.alternatePolarity;
    out.jitter = in.map.jitter;

    // Step 2: core values as heard, tempo and sync.
    static constexpr float coreFallbacks[3] { 54.0f, 42.0f, 38.0f };
    const float parameters[3] { in.delay, in.depth, in.speed };
    float heard[3] {}, base[3] {};
    for (std::size_t c = 0; c < 3; ++c)
    {
        // Without a valid block, heard and base are equal, so the modulation offset used for the
        // sides becomes 0. A non-finite value in a valid block goes to the constant fallback, not
        // to the parameter.
        heard[c] = std::clamp(finiteOr(valid ? in.block.coreModulated[c] : parameters[c], coreFallbacks[c]), 0.0f, 127.0f);
        base[c] = std::clamp(finiteOr(valid ? in.block.coreBase[c] : parameters[c], coreFallbacks[c]), 0.0f, 127.0f);
    }
    out.delay = heard[0];
    out.depth = heard[1];
    out.speed = heard[2];

    Timing timing;
    timing.tempo = mapping::effectiveTempo(in.tempoBpm);
    // A missing parameter arrives as NaN and counts as not synced.
    timing.synced = std::isfinite(in.syncMode) && in.syncMode >= 0.5f;

    // Step 3: times.
    out.delayMs = timing.delayMs(out.delay);
    out.depthMs = timing.depthMs(out.depth, out.delay);
    out.speedHz = timing.rateHz(out.speed);

    // Step 4: per-side values.
    const auto& ms = in.mainSide;
    // Gives the value set for a side, or the shared one when that side has no active value of its
    // own. Modulation is not included.
    auto effective = [&ms](std::size_t c, int side)
    {
        return side == 0 ? (ms.leftActive[c] ? ms.leftValues[c] : ms.sharedValues[c])
                         : (ms.rightActive[c] ? ms.rightValues[c] : ms.sharedValues[c]);
    };
    float sideValues[2][3] {};
    for (int side = 0; side < 2; ++side)
        for (std::size_t c = 0; c < 3; ++c)
            sideValues[side][c] = heardSideValue(effective(c, side), heard[c] - base[c], heard[c], valid,
                                                 in.block.sideBase[(std::size_t) side][c], in.block.sideModulated[(std::size_t) side][c]);

    out.delayLeft = sideValues[0][0];
    out.depthLeft = sideValues[0][1];
    out.speedLeft = sideValues[0][2];
    out.delayRight = sideValues[1][0];
    out.depthRight = sideValues[1][1];
    out.speedRight = sideValues[1][2];

    // Index 4 is the width. These stay as set, while the live widths below follow the block under
    // the same matching rule as the core values, falling back to the set width without adding
    // shared modulation.
    out.widthLeft = effective(4, 0);
    out.widthRight = effective(4, 1);
    auto liveWidth = [&](int side, float set)
    {
        const float blockModulated = in.block.sideModulated[(std::size_t) side][4];
        if (valid && std::abs(in.block.sideBase[(std::size_t) side][4] - set) <= 0.001f && std::isfinite(blockModulated))
            return std::clamp(blockModulated, 0.0f, 127.0f);
        return set;
    };
    out.liveWidthLeft = liveWidth(0, out.widthLeft);
    out.liveWidthRight = liveWidth(1, out.widthRight);

    out.delayMsLeft = timing.delayMs(out.delayLeft);
    out.depthMsLeft = timing.depthMs(out.depthLeft, out.delayLeft);
    out.speedHzLeft = timing.rateHz(out.speedLeft);
    out.delayMsRight = timing.delayMs(out.delayRight);
    out.depthMsRight = timing.depthMs(out.depthRight, out.delayRight);
    out.speedHzRight = timing.rateHz(out.speedRight);

    // Step 5: switches and phases.
    auto switchValue = [](float value, float fallback) { return std::clamp(finiteOr(value, fallback), 0.0f, 1.0f); };
    const auto& utility = in.block.utilityModulated;
    out.twelveTap = switchValue(valid ? utility[1] : in.twelveTap, 0.0f);
    out.crossFeedback = switchValue(valid ? utility[2] : in.crossFeedback, 0.0f);
    out.drift = switchValue(valid ? utility[3] : in.drift, 0.0f);
    // Falls back to 1, unlike the other switches, so an unreadable value leaves gain compensation
    // on.
    out.gainCompensation = switchValue(valid ? utility[4] : in.gainCompensation, 1.0f);
    out.driftWild = switchValue(valid ? in.block.driftWildAmount : in.driftWild, 0.0f);
    // Wild drift also raises plain drift: 0.2 with wild at 0.6 becomes 0.6. Without this, wild
    // would have no effect at drift 0, because evaluate multiplies by drift.
    out.drift = std::max(out.drift, out.driftWild);

    out.modulationPhaseLeft = taprule::phase(valid ? in.block.chorusPhaseLeft : in.phases.chorusLeft);
    out.modulationPhaseRight = taprule::phase(valid ? in.block.chorusPhaseRight : in.phases.chorusRight);
    out.modulationPhase = out.modulationPhaseLeft;
    out.driftPhase = taprule::phase(valid ? in.block.driftPhase : in.phases.drift);

    // Steps 6 and 7: the rows.
    const SideTiming sides[2] { { out.delayMsLeft, out.depthMsLeft, out.speedHzLeft, out.speedLeft },
                                { out.delayMsRight, out.depthMsRight, out.speedHzRight, out.speedRight } };
    const TapMotionModel motion(working, out, sides);

    for (int t = 0; t < numCustomTaps; ++t)
    {
        const auto j = static_cast<std::size_t>(t % numCustomTapsPerSide);
        const int s = taprule::sideOfTap(t);
        const auto& side = sides[s];
        const float phase = s == 0 ? out.modulationPhaseLeft : out.modulationPhaseRight;
        auto& row = out.taps[static_cast<std::size_t>(t)];

        row.builtInTap = defaultCustomTap(t);
        row.customTap = working.taps[static_cast<std::size_t>(t)];
        // This and the custom delay below are resting places, free of spread, skew, jitter, drift
        // and modulation.
        row.builtInDelayMs = clampDelayMs(tapRatios[j] * side.delayMs);
        row.customDelayMs = clampDelayMs(row.customTap.position * side.delayMs);
        // As twelveTap goes from 0 to 1, slots 0 to 2 ease from 1 to 0.92 while the later slots
        // fade in from 0 to 1.
        row.builtInWeight = j < 3 ? std::clamp(1.0f - 0.08f * out.twelveTap, 0.0f, 1.0f) : std::clamp(out.twelveTap, 0.0f, 1.0f);

        const auto now = motion.evaluate(t, phase, out.driftPhase);
        row.positionRatio = taprule::position(now.ratio);
        row.baseDelayMs = clampDelayMs(now.base);
        row.delayMs = now.now;
        row.modulation = now.modulation;

        // The limits start crossed over. Swept delays are already clamped to this range, so the
        // first one sets both.
        row.minDelayMs = longestDelayMs;
        row.maxDelayMs = shortestDelayMs;
        // Samples one full modulation cycle in steps of 7.5 degrees, with drift held at its
        // present phase.
        for (int k = 0; k < 48; ++k)
        {
            const float swept = motion.evaluate(t, static_cast<float>(k) / 48.0f, out.driftPhase).now;
            row.minDelayMs = std::min(row.minDelayMs, swept);
            row.maxDelayMs = std::max(row.maxDelayMs, swept);
        }

        // 0.03 s per trail step; 0.00213 is the drift oscillator's advance in 0.03 s at 0.071 Hz.
        for (std::size_t k = 0; k < row.trailDelayMs.size(); ++k)
        {
            // Entry 0 is the present and higher entries are older. At 2 Hz, entry 5 looks back
            // 0.03 * 5 * 2 = 0.3 of a cycle.
            const float back = static_cast<float>(k);
            row.trailDelayMs[k] = motion.evaluate(t, taprule::phase(phase - 0.03f * back * side.rateHz),
                                                  taprule::phase(out.driftPhase - 0.00213f * back)).now;
        }

        if (working.active)
        {
            const float p = row.customTap.polarity;
            const float a = out.alternatePolarity;
            // Blends from the set polarity towards positive on even slots and negative on odd
            // ones, keeping the magnitude at full amount. An even slot with p = -0.8 gives 0 at a
            // = 0.5 and 0.8 at a = 1.
            row.polarity = j % 2 == 0 ? p + a * (std::abs(p) - p) : p + a * (-std::abs(p) - p);
        }
        else
            row.polarity = row.builtInTap.polarity;

        row.extraTap = j >= 3;
        // Muting is only reported here; a muted tap still gets its full delays, trail and
        // polarity.
        row.muted = row.customTap.muted;
    }
    return out;
}
} // namespace jorv::qnt
