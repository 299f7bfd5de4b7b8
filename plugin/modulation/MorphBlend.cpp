#include "plugin/modulation/MorphBlend.h"

#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/Rounding.h"
#include "plugin/engine/FastMath.h"
#include "plugin/modulation/LfoColumnRanges.h"

#include <cmath>

namespace jorv::qnt
{
namespace
{
float padCoordinate(float value, float depth) noexcept
{
    const float v = std::isfinite(value) ? std::clamp(value / 127.0f, 0.0f, 1.0f) : 0.0f;
    return std::clamp((2.0f * v - 1.0f) * depth * 0.5f + 0.5f, 0.0f, 1.0f);
}

// The blend's sum over the captured corners before the first uncaptured one
// (`corners` of them), for every slot: the sum starts at 0 and adds weight x
// value corner by corner, as the blend of one slot does, so each slot gets
// the bits its own blend reaches after those corners. These corners do not
// depend on the sample's current values, so all slots are summed in one pass
// of vector arithmetic (callgrind, "full": the corner loop per slot cost
// about 2,700 instructions a sample, 769M of the run).
template <size_t corners>
[[gnu::always_inline]] inline void sumCornersOfEverySlot(const std::array<MorphCapture, numMorphCorners>& captures,
                                                         const std::array<float, numMorphCorners>& weights, MorphCapture& sums) noexcept
{
    for (size_t slot = 0; slot < sums.size(); ++slot)
    {
        float sum = 0.0f;
        for (size_t k = 0; k < corners; ++k)
            sum += weights[k] * captures[k][slot];
        sums[slot] = sum;
    }
}

// The pass built for the baseline processor and for one with AVX2, where it
// takes eight slots at a time. Each slot sees the same multiplies and adds in
// the same order in both, so they give the same bits (callgrind, "full": the
// pass from about 740 to 280 instructions a sample, 131M of the run).
template <size_t corners>
void sumLeadingCornersBaseline(const std::array<MorphCapture, numMorphCorners>& captures, const std::array<float, numMorphCorners>& weights,
                               MorphCapture& sums) noexcept
{
    sumCornersOfEverySlot<corners>(captures, weights, sums);
}

template <size_t corners>
JORV_WIDE_TARGET void sumLeadingCornersWide(const std::array<MorphCapture, numMorphCorners>& captures,
                                            const std::array<float, numMorphCorners>& weights, MorphCapture& sums) noexcept
{
    sumCornersOfEverySlot<corners>(captures, weights, sums);
}

const bool wideSums = fastmath::hasAvx2();

template <size_t corners>
void sumLeadingCorners(const std::array<MorphCapture, numMorphCorners>& captures, const std::array<float, numMorphCorners>& weights,
                       MorphCapture& sums) noexcept
{
    if (wideSums)
        sumLeadingCornersWide<corners>(captures, weights, sums);
    else
        sumLeadingCornersBaseline<corners>(captures, weights, sums);
}

// The corners' blend of every slot as far as the first uncaptured corner,
// whose index it returns (numMorphCorners when all are captured).
size_t sumLeadingCorners(const std::array<MorphCapture, numMorphCorners>& captures, const std::array<bool, numMorphCorners>& captured,
                         const std::array<float, numMorphCorners>& weights, MorphCapture& sums) noexcept
{
    size_t firstOpen = 0;
    while (firstOpen < numMorphCorners && captured[firstOpen])
        ++firstOpen;
    switch (firstOpen)
    {
        case 0: sumLeadingCorners<0>(captures, weights, sums); break;
        case 1: sumLeadingCorners<1>(captures, weights, sums); break;
        case 2: sumLeadingCorners<2>(captures, weights, sums); break;
        case 3: sumLeadingCorners<3>(captures, weights, sums); break;
        default: sumLeadingCorners<4>(captures, weights, sums); break;
    }
    return firstOpen;
}

// Blends one slot from the current value c: an uncaptured corner contributes
// c. The blend goes on from the slot's leading sum; with allCaptured there is
// no corner left to add, and the blends of the whole patch are compiled
// without the per-slot test for one (callgrind, "full": 2 instructions a slot,
// about 77M of the run).
template <bool allCaptured>
class SlotBlender
{
public:
    SlotBlender(const std::array<MorphCapture, numMorphCorners>& capturesToUse, const std::array<bool, numMorphCorners>& capturedFlags,
                const std::array<float, numMorphCorners>& cornerWeights, const MorphCapture& sums, size_t firstUncaptured,
                float amount) noexcept
        : captures(capturesToUse), captured(capturedFlags), weights(cornerWeights), leadingSums(sums), firstOpen(firstUncaptured), t(amount)
    {
    }

    float operator()(int slot, float current) const noexcept
    {
        float blend = leadingSums[(size_t) slot];
        if constexpr (! allCaptured)
            for (size_t k = firstOpen; k < numMorphCorners; ++k)
                blend += weights[k] * (captured[k] ? captures[k][(size_t) slot] : current);
        return std::isfinite(blend) ? current + t * (blend - current) : current;
    }

private:
    const std::array<MorphCapture, numMorphCorners>& captures;
    const std::array<bool, numMorphCorners>& captured;
    const std::array<float, numMorphCorners>& weights;
    const MorphCapture& leadingSums; // every slot's sum over the corners before firstOpen
    const size_t firstOpen;
    const float t;
};

float clampOr(float v, float lo, float hi, float fallback) noexcept
{
    return clampFinite(v, lo, hi, fallback);
}

template <typename Blender>
void blendTapMap(const Blender& blend, const CustomTapSnapshot& current, CustomTapSnapshot& working) noexcept
{
    working.active = blend(morphslot::tapMapActive, current.active ? 1.0f : 0.0f) >= 0.5f;
    working.spread = clampOr(blend(morphslot::spread, current.spread), -1.0f, 1.0f, 0.0f);
    working.skew = clampOr(blend(morphslot::skew, current.skew), -1.0f, 1.0f, 0.0f);
    working.alternatePolarity = clampOr(blend(morphslot::alternatePolarity, current.alternatePolarity), 0.0f, 1.0f, 0.0f);
    working.jitter = clampOr(blend(morphslot::jitter, current.jitter), 0.0f, 1.0f, 0.0f);
    working.spreadLeftOffset = clampOr(blend(morphslot::spreadLeftOffset, current.spreadLeftOffset), -1.0f, 1.0f, 0.0f);
    working.spreadRightOffset = clampOr(blend(morphslot::spreadRightOffset, current.spreadRightOffset), -1.0f, 1.0f, 0.0f);
    working.skewLeftOffset = clampOr(blend(morphslot::skewLeftOffset, current.skewLeftOffset), -1.0f, 1.0f, 0.0f);
    working.skewRightOffset = clampOr(blend(morphslot::skewRightOffset, current.skewRightOffset), -1.0f, 1.0f, 0.0f);
    JorvQNTAudioProcessor::updateCustomTapEffectiveValues(working);

    for (int k = 0; k < numCustomTaps; ++k)
    {
        const auto& from = current.taps[(size_t) k];
        auto& tap = working.taps[(size_t) k];
        tap = from;
        tap.position = clampOr(blend(morphslot::firstTap + 4 * k, from.position), 0.05f, 2.35f, 1.0f);
        tap.level = clampOr(blend(morphslot::firstTap + 4 * k + 1, from.level), 0.0f, 1.0f, 0.0f);
        const float phase = blend(morphslot::firstTap + 4 * k + 2, from.phase);
        tap.phase = std::isfinite(phase) ? phase - std::floor(phase) : 0.0f;
        if (tap.phase >= 1.0f)
            tap.phase = 0.0f;
        const float polarity = blend(morphslot::firstTap + 4 * k + 3, from.polarity);
        tap.polarity = std::isfinite(polarity) && std::fabs(polarity) > 0.0001f ? std::clamp(polarity, -1.0f, 1.0f) : 1.0f;
        tap.movementShape = discreteIndex(blend(morphslot::firstMovementShape + k, static_cast<float>(from.movementShape)), 0, 2);
        tap.muted = blend(morphslot::firstMuted + k, from.muted ? 1.0f : 0.0f) >= 0.5f;
    }
}

// Every target's blend, each clamped or rounded to what its control takes.
template <typename Blender>
void blendTargets(const Blender& blend, MorphBlendTargets& targets) noexcept
{
    for (int i = 0; i < 12; ++i)
        targets.coreModulated[(size_t) i] = clampOr(blend(i, targets.coreBase[(size_t) i]), 0.0f, 127.0f, 0.0f);
    for (int i = 0; i < 5; ++i)
        targets.utilityModulated[(size_t) i] = clampOr(blend(morphslot::firstUtility + i, targets.utilityBase[(size_t) i]), 0.0f,
                                                       i == 0 ? 2.0f : 1.0f, 0.0f);

    for (int n = 0; n < 6; ++n)
    {
        auto& settings = targets.lfoSettings[(size_t) n];
        for (int c = lfoSpeed; c <= lfoPhase; ++c)
        {
            settings.column(c) = blend(morphslot::firstLfo + 11 * n + c, settings.column(c));
            sanitiseLfoColumn(settings, c);
        }
    }

    blendTapMap(blend, targets.blockTapMap, targets.workingTapMap);
}

// The blend at the pad position, by the cross-fade amount t. Out of line:
// inlined, its two builds of the targets' blends made the LFO router that
// calls it too big to be inlined into the modulation merge, and every
// modulated sample paid for that call, morph or not (callgrind, "motion":
// about 35M of the run).
[[gnu::noinline]] void blendCorners(const std::array<MorphCapture, numMorphCorners>& captures, const std::array<bool, numMorphCorners>& captured,
                                    const std::array<float, 6>& xy, float t, MorphBlendTargets& targets) noexcept
{
    const auto weights = morphCornerWeights(padCoordinate(xy[0], t), padCoordinate(xy[1], t));
    MorphCapture leadingSums;
    const size_t firstOpen = sumLeadingCorners(captures, captured, weights, leadingSums);
    if (firstOpen == numMorphCorners)
        blendTargets(SlotBlender<true>(captures, captured, weights, leadingSums, firstOpen, t), targets);
    else
        blendTargets(SlotBlender<false>(captures, captured, weights, leadingSums, firstOpen, t), targets);
}
} // namespace

std::array<float, numMorphCorners> morphCornerWeights(float x, float y) noexcept
{
    return { (1.0f - x) * (1.0f - y), x * (1.0f - y), (1.0f - x) * y, x * y };
}

bool applyMorphBlend(const std::array<MorphCapture, numMorphCorners>& captures, const std::array<bool, numMorphCorners>& captured,
                     const std::array<float, 6>& xy, MorphBlendTargets targets) noexcept
{
    const bool anyCaptured = captured[0] || captured[1] || captured[2] || captured[3];
    const float depth = xy[2];
    if (! anyCaptured || ! std::isfinite(depth) || depth < 0.0f)
        return false;
    const float t = std::min(1.0f, depth / 127.0f);
    if (t <= 0.00001f)
        return false;

    blendCorners(captures, captured, xy, t, targets);
    return true;
}
} // namespace jorv::qnt
