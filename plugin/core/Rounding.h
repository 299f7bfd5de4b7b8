#pragma once

#include <algorithm>
#include <cmath>

// Rounding rules shared by every reader of discrete settings and tempo rows.
namespace jorv::qnt
{
// Nearest whole number, a half going to the even neighbour (std::nearbyint in
// the default rounding mode). Non-finite input gives 0.
inline double nearestEven(double value) noexcept
{
    if (! std::isfinite(value))
        return 0.0;
    return std::nearbyint(value);
}

// A discrete setting travelling as a float: nearest whole number (halves to
// even), clamped to lo..hi; a non-finite value gives fallback. Rounded inline
// (no libm call; this runs several times per LFO per sample): the clamped
// value is far below 2^52, so adding and taking away 2^52 rounds its size to
// a whole number by the default rounding mode, halves to even, exactly as
// nearestEven does, and the sign goes back on after.
inline int discreteIndex(float value, int lo, int hi, int fallback = 0) noexcept
{
    if (! std::isfinite(value))
        return fallback;
    const double clamped = std::clamp(static_cast<double>(value), static_cast<double>(lo), static_cast<double>(hi));
    constexpr double twoPow52 = 4503599627370496.0;
    return static_cast<int>(std::copysign((std::fabs(clamped) + twoPow52) - twoPow52, clamped));
}

// Clamp to lo..hi with a non-finite value giving fallback.
inline float clampFinite(float value, float lo, float hi, float fallback) noexcept
{
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}
} // namespace jorv::qnt
