#pragma once

#include <algorithm>
#include <cmath>

// Full-range modulation: a modulation m in -1..1 moves a value toward the end
// of its range in its direction by the fraction |m| of the distance, so +1
// reaches the top and -1 the bottom from any base. The modulation arrives as
// an amount in 64ths (an LFO passes its output x 64).
namespace jorv::qnt
{
// Bounded form, range lo..127; a non-finite base counts as lo.
inline float applyBoundedFullRangeModulation(float base, float amount, float lo) noexcept
{
    const float b = std::isfinite(base) ? std::clamp(base, lo, 127.0f) : lo;
    const float scaled = amount / 64.0f;
    if (! std::isfinite(scaled) || std::fabs(scaled) <= 0.000001f)
        return b;
    const float m = std::clamp(scaled, -1.0f, 1.0f);
    return std::clamp(b + m * (m >= 0.0f ? 127.0f - b : b - lo), lo, 127.0f);
}

// Unipolar values 0..127.
inline float applyFullRangeModulation(float base, float amount) noexcept
{
    return applyBoundedFullRangeModulation(base, amount, 0.0f);
}

// Bipolar values -127..127.
inline float applyBipolarFullRangeModulation(float base, float amount) noexcept
{
    return applyBoundedFullRangeModulation(base, amount, -127.0f);
}
} // namespace jorv::qnt
