/*
 * Turns the tap-map part of a corner's flat float array into a typed tap map, repairing each value
 * on the way so that no NaN or out-of-range number is passed on. It starts from the current map
 * and overwrites what the corner holds, first the map-wide values, then tap by tap.
 */
#include "editor/panels/MorphCornerReload.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
// Must run before std::clamp, which returns NaN unchanged.
float finiteOr(float value, float fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}

// Subtracting the floor wraps in both directions: 1.25 gives 0.25 and -0.25 gives 0.75.
float reloadedPhase(float value) noexcept
{
    if (! std::isfinite(value))
        return 0.0f;
    const float wrapped = value - std::floor(value);
    return wrapped >= 1.0f ? 0.0f : wrapped; // a tiny negative value rounds up to 1: the next cycle's start
}

float reloadedPolarity(float value) noexcept
{
    if (! std::isfinite(value))
        return 1.0f;
    return std::clamp(std::abs(value) < 0.0001f ? 1.0f : value, -1.0f, 1.0f);
}

// The clamp comes before the cast because converting a float too large for the integer type is
// undefined. 1.5 gives 2, and so does 7.
std::int32_t reloadedShape(float value) noexcept
{
    return std::isfinite(value) ? (std::int32_t) std::clamp(std::round(value), 0.0f, 2.0f) : 0;
}
} // namespace

CustomTapSnapshot customTapMapFromMorphCapture(const MorphCapture& v, const CustomTapSnapshot& current) noexcept
{
    const auto slot = [&v](int index) { return v[(size_t) index]; };
    const auto bipolar = [&slot](int index) { return std::clamp(finiteOr(slot(index), 0.0f), -1.0f, 1.0f); };
    const auto unipolar = [&slot](int index) { return std::clamp(finiteOr(slot(index), 0.0f), 0.0f, 1.0f); };

    CustomTapSnapshot map = current;
    map.active = finiteOr(slot(morphslot::tapMapActive), 0.0f) >= 0.5f;
    map.spread = bipolar(morphslot::spread);
    map.skew = bipolar(morphslot::skew);
    map.alternatePolarity = unipolar(morphslot::alternatePolarity);
    map.jitter = unipolar(morphslot::jitter);
    map.spreadLeftOffset = bipolar(morphslot::spreadLeftOffset);
    map.spreadRightOffset = bipolar(morphslot::spreadRightOffset);
    map.skewLeftOffset = bipolar(morphslot::skewLeftOffset);
    map.skewRightOffset = bipolar(morphslot::skewRightOffset);

    for (int t = 0; t < numCustomTaps; ++t)
    {
        // Four slots per tap, in the order position, level, phase, polarity: tap 2 reads firstTap
        // + 8 to firstTap + 11. Shape and mute lie in runs of their own, one slot per tap.
        const int first = morphslot::firstTap + 4 * t;
        auto& tap = map.taps[(size_t) t];
        tap.position = std::isfinite(slot(first)) ? std::clamp(slot(first), 0.05f, 2.35f) : 1.0f;
        tap.level = std::isfinite(slot(first + 1)) ? std::clamp(slot(first + 1), 0.0f, 1.0f) : 0.0f;
        tap.phase = reloadedPhase(slot(first + 2));
        tap.polarity = reloadedPolarity(slot(first + 3));
        tap.movementShape = reloadedShape(slot(morphslot::firstMovementShape + t));
        tap.muted = finiteOr(slot(morphslot::firstMuted + t), 0.0f) >= 0.5f;
        // The side is not read from the corner; it follows from the index, with the first
        // numCustomTapsPerSide taps on side 0.
        tap.side = t >= numCustomTapsPerSide ? 1 : 0;
    }
    return map;
}
} // namespace jorv::qnt::ui
