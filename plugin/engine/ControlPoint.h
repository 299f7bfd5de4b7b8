#pragma once

#include "plugin/engine/ChorusEngine.h"
#include "plugin/taps/CustomTapRules.h"

#include <cmath>
#include <cstring>

namespace jorv::qnt
{
// What the audio stages read of the controls at one control point: the
// chorus's values (engines, output stage, dry-audition gate) and the input
// window's edges and coefficients (low-pass, high-pass).
struct ControlPoint
{
    ChorusEngine::PointValues derived;
    float inputLowHz = 20000.0f, inputHighHz = 20.0f;
    std::array<float, 2> inputCoefficients {};
};

// The tap map a fraction t of the way from map a to map b: the globals, the
// amounts and each tap's position, level and polarity linearly, its phase the
// short way round the circle; switches, scopes, shapes and mutes are a's.
// Returns a itself where there is nothing between (at t 0, or a map that
// holds still), else `between`, filled here.
inline const CustomTapSnapshot& tapMapBetween(const CustomTapSnapshot& a, const CustomTapSnapshot& b, float t,
                                              CustomTapSnapshot& between) noexcept
{
    if (t <= 0.0f || std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof a) == 0)
        return a;
    const auto lerp = [t](float x, float y) { return x + (y - x) * t; };
    between = a;
    between.spread = lerp(a.spread, b.spread);
    between.skew = lerp(a.skew, b.skew);
    between.spreadLeftOffset = lerp(a.spreadLeftOffset, b.spreadLeftOffset);
    between.spreadRightOffset = lerp(a.spreadRightOffset, b.spreadRightOffset);
    between.skewLeftOffset = lerp(a.skewLeftOffset, b.skewLeftOffset);
    between.skewRightOffset = lerp(a.skewRightOffset, b.skewRightOffset);
    between.alternatePolarity = lerp(a.alternatePolarity, b.alternatePolarity);
    between.jitter = lerp(a.jitter, b.jitter);
    if (std::memcmp(a.taps.data(), b.taps.data(), sizeof a.taps) != 0)
        for (size_t i = 0; i < between.taps.size(); ++i)
        {
            auto& tap = between.taps[i];
            const auto& y = b.taps[i];
            tap.position = lerp(tap.position, y.position);
            tap.level = lerp(tap.level, y.level);
            tap.polarity = lerp(tap.polarity, y.polarity);
            float turn = y.phase - tap.phase;
            if (std::isfinite(turn))
            {
                turn -= std::floor(turn + 0.5f);
                tap.phase = wrapCycle(tap.phase + turn * t);
            }
        }
    updateCustomTapEffectiveValues(between);
    return between;
}

} // namespace jorv::qnt
