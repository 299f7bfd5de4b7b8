#include "plugin/modulation/MorphBlend.h"

#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/Rounding.h"
#include "plugin/engine/FastMath.h"
#include "plugin/modulation/LfoColumnRanges.h"

#include <cmath>
#include <cstring>

namespace jorv::qnt
{
void writeTapMapSlots(const CustomTapSnapshot& map, MorphCapture& capture) noexcept
{
    capture[morphslot::tapMapActive] = map.active ? 1.0f : 0.0f;
    capture[morphslot::spread] = map.spread;
    capture[morphslot::skew] = map.skew;
    capture[morphslot::alternatePolarity] = map.alternatePolarity;
    capture[morphslot::jitter] = map.jitter;
    capture[morphslot::spreadLeftOffset] = map.spreadLeftOffset;
    capture[morphslot::spreadRightOffset] = map.spreadRightOffset;
    capture[morphslot::skewLeftOffset] = map.skewLeftOffset;
    capture[morphslot::skewRightOffset] = map.skewRightOffset;
    for (int k = 0; k < numCustomTaps; ++k)
    {
        const auto& tap = map.taps[(size_t) k];
        capture[(size_t) (morphslot::firstTap + 4 * k)] = tap.position;
        capture[(size_t) (morphslot::firstTap + 4 * k + 1)] = tap.level;
        capture[(size_t) (morphslot::firstTap + 4 * k + 2)] = tap.phase;
        capture[(size_t) (morphslot::firstTap + 4 * k + 3)] = tap.polarity;
        capture[(size_t) (morphslot::firstMovementShape + k)] = static_cast<float>(tap.movementShape);
        capture[(size_t) (morphslot::firstMuted + k)] = tap.muted ? 1.0f : 0.0f;
    }
}

namespace
{
float padCoordinate(float value, float depth) noexcept
{
    const float v = std::isfinite(value) ? std::clamp(value / 127.0f, 0.0f, 1.0f) : 0.0f;
    return std::clamp((2.0f * v - 1.0f) * depth * 0.5f + 0.5f, 0.0f, 1.0f);
}

// The range each slot's blend is clamped to before its control takes it:
// lo..hi, a blend that is not finite giving fallback. The switches, the tap
// phases, polarities and movement shapes take the blend unclamped (their own
// rules follow in blendTapMap), and the discrete LFO columns are not blended:
// the entries of those slots are never read.
struct SlotRanges
{
    MorphCapture lo {}, hi {}, fallback {};
};

constexpr SlotRanges makeSlotRanges() noexcept
{
    SlotRanges ranges {};
    const auto set = [&ranges](int slot, float lo, float hi, float fallback) {
        ranges.lo[(size_t) slot] = lo;
        ranges.hi[(size_t) slot] = hi;
        ranges.fallback[(size_t) slot] = fallback;
    };
    for (int i = 0; i < 12; ++i)
        set(i, 0.0f, 127.0f, 0.0f);
    for (int i = 0; i < 5; ++i)
        set(morphslot::firstUtility + i, 0.0f, i == 0 ? 2.0f : 1.0f, 0.0f);
    for (int n = 0; n < 6; ++n)
        for (int c = lfoSpeed; c <= lfoPhase; ++c)
            set(morphslot::firstLfo + 11 * n + c, modulatedLfoColumnLow(c), 127.0f, 0.0f);
    for (const int slot : { morphslot::spread, morphslot::skew, morphslot::spreadLeftOffset, morphslot::spreadRightOffset,
                            morphslot::skewLeftOffset, morphslot::skewRightOffset })
        set(slot, -1.0f, 1.0f, 0.0f);
    set(morphslot::alternatePolarity, 0.0f, 1.0f, 0.0f);
    set(morphslot::jitter, 0.0f, 1.0f, 0.0f);
    for (int k = 0; k < numCustomTaps; ++k)
    {
        set(morphslot::firstTap + 4 * k, 0.05f, 2.35f, 1.0f);
        set(morphslot::firstTap + 4 * k + 1, 0.0f, 1.0f, 0.0f);
    }
    return ranges;
}

constexpr SlotRanges slotRanges = makeSlotRanges();

// Every slot's blend, and that blend clamped to the slot's range.
struct SlotBlends
{
    MorphCapture blended, clamped;
};

// The blend of the four slots from `slot` on: corner 0's value plus each later
// corner's weighted difference from it (sources[k]: corner k's capture, or the
// current values for an uncaptured corner), so that corners that agree give
// exactly their value and their tap-map targets hold still (the tap map glide
// then skips those taps: callgrind, "full": -11 % instructions); a finite sum is
// cross-faded from the current value by t, from the sum's side so that full
// depth gives the sum itself, and clamped to the slot's range. Each lane sees
// the same operations in the same order as the blend of its slot alone (the
// clamp is std::clamp's for bounds in order), so every slot gets the same bits.
[[gnu::always_inline]] inline void blendSlots(size_t slot, const std::array<const float*, numMorphCorners>& sources,
                                              const std::array<float, numMorphCorners>& weights, float t,
                                              const MorphCapture& currents, SlotBlends& out) noexcept
{
    using fastmath::load;
    using V = fastmath::Float4;
    const V first = load<V>(sources[0] + slot);
    V sum = first;
    for (size_t k = 1; k < numMorphCorners; ++k)
        sum += weights[k] * (load<V>(sources[k] + slot) - first);
    const V current = load<V>(currents.data() + slot);
    const V faded = sum + (1.0f - t) * (current - sum);
    const V blend = fastmath::isFinite(sum) ? faded : current;
    const V clamped = fastmath::clamp(blend, load<V>(slotRanges.lo.data() + slot), load<V>(slotRanges.hi.data() + slot));
    const V chosen = fastmath::isFinite(blend) ? clamped : load<V>(slotRanges.fallback.data() + slot);
    std::memcpy(out.blended.data() + slot, &blend, sizeof(V));
    std::memcpy(out.clamped.data() + slot, &chosen, sizeof(V));
}

// Every slot's blend (blendSlots), four slots at a time (callgrind, "full":
// the blend at 40M instructions of the run against 141M slot by slot).
void blendEverySlot(const std::array<const float*, numMorphCorners>& sources, const std::array<float, numMorphCorners>& weights, float t,
                    const MorphCapture& currents, SlotBlends& out) noexcept
{
    static_assert(morphCaptureSize % 4 == 0);
    for (size_t slot = 0; slot < currents.size(); slot += 4)
        blendSlots(slot, sources, weights, t, currents, out);
}

// Every slot's current value: the sample's core, utility and LFO values and
// the block's tap map (switches as 0 or 1). The discrete LFO columns are not
// blended; their slots hold 0.
void gatherCurrentValues(const MorphBlendTargets& targets, MorphCapture& currents) noexcept
{
    std::copy(targets.coreBase.begin(), targets.coreBase.end(), currents.begin());
    std::copy(targets.utilityBase.begin(), targets.utilityBase.end(), currents.begin() + morphslot::firstUtility);
    for (int n = 0; n < 6; ++n)
        for (int c = 0; c < 11; ++c)
            currents[(size_t) (morphslot::firstLfo + 11 * n + c)] = c >= lfoSpeed ? targets.lfoSettings[(size_t) n].column(c) : 0.0f;

    writeTapMapSlots(targets.blockTapMap, currents);
}

void blendTapMap(const SlotBlends& b, const CustomTapSnapshot& current, CustomTapSnapshot& working) noexcept
{
    working.active = b.blended[morphslot::tapMapActive] >= 0.5f;
    working.spread = b.clamped[morphslot::spread];
    working.skew = b.clamped[morphslot::skew];
    working.alternatePolarity = b.clamped[morphslot::alternatePolarity];
    working.jitter = b.clamped[morphslot::jitter];
    working.spreadLeftOffset = b.clamped[morphslot::spreadLeftOffset];
    working.spreadRightOffset = b.clamped[morphslot::spreadRightOffset];
    working.skewLeftOffset = b.clamped[morphslot::skewLeftOffset];
    working.skewRightOffset = b.clamped[morphslot::skewRightOffset];
    jorv::qnt::updateCustomTapEffectiveValues(working);

    for (int k = 0; k < numCustomTaps; ++k)
    {
        auto& tap = working.taps[(size_t) k];
        tap = current.taps[(size_t) k];
        tap.position = b.clamped[(size_t) (morphslot::firstTap + 4 * k)];
        tap.level = b.clamped[(size_t) (morphslot::firstTap + 4 * k + 1)];
        const float phase = b.blended[(size_t) (morphslot::firstTap + 4 * k + 2)];
        tap.phase = std::isfinite(phase) ? phase - std::floor(phase) : 0.0f;
        if (tap.phase >= 1.0f)
            tap.phase = 0.0f;
        const float polarity = b.blended[(size_t) (morphslot::firstTap + 4 * k + 3)];
        tap.polarity = std::isfinite(polarity) && std::fabs(polarity) > 0.0001f ? std::clamp(polarity, -1.0f, 1.0f) : 1.0f;
        tap.movementShape = discreteIndex(b.blended[(size_t) (morphslot::firstMovementShape + k)], 0, 2);
        tap.muted = b.blended[(size_t) (morphslot::firstMuted + k)] >= 0.5f;
    }
}

// Every target takes its slot's blend, clamped or rounded to what its control takes.
void writeTargets(const SlotBlends& b, MorphBlendTargets& targets) noexcept
{
    std::copy(b.clamped.begin(), b.clamped.begin() + 12, targets.coreModulated.begin());
    std::copy(b.clamped.begin() + morphslot::firstUtility, b.clamped.begin() + morphslot::firstUtility + 5, targets.utilityModulated.begin());
    for (int n = 0; n < 6; ++n)
        for (int c = lfoSpeed; c <= lfoPhase; ++c)
            targets.lfoSettings[(size_t) n].column(c) = b.clamped[(size_t) (morphslot::firstLfo + 11 * n + c)];
    blendTapMap(b, targets.blockTapMap, targets.workingTapMap);
}

// The blend at the pad position, by the cross-fade amount t. Out of line:
// inlined, it made the LFO router that calls it too big to be inlined into
// the modulation merge, and every modulated sample paid for that call, morph
// or not (callgrind, "motion": about 35M of the run).
[[gnu::noinline]] void blendCorners(const std::array<MorphCapture, numMorphCorners>& captures, const std::array<bool, numMorphCorners>& captured,
                                    const std::array<float, 6>& xy, float t, MorphBlendTargets& targets) noexcept
{
    const auto weights = morphCornerWeights(padCoordinate(xy[0], t), padCoordinate(xy[1], t));
    MorphCapture currents;
    gatherCurrentValues(targets, currents);
    std::array<const float*, numMorphCorners> sources {};
    for (size_t k = 0; k < numMorphCorners; ++k)
        sources[k] = captured[k] ? captures[k].data() : currents.data();

    SlotBlends blends;
    blendEverySlot(sources, weights, t, currents, blends);
    writeTargets(blends, targets);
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
