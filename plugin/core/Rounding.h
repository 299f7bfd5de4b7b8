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

// discreteIndex for bounds beyond 2^22, out of line: the same steps in
// double, where adding and taking away 2^52 rounds the clamped value's size to
// a whole number, halves to even, and the sign goes back on after.
int discreteIndexWide(float value, int lo, int hi) noexcept;

// A discrete setting travelling as a float: nearest whole number (halves to
// even), clamped to lo..hi; a non-finite value gives fallback. Rounded inline
// (no libm call; this runs several times per LFO per sample). Bounds within
// 2^22 (every setting) are exact floats, so the clamp in float gives the same
// value as in double, and adding and taking away 1.5 x 2^23 rounds any value
// of that size to a whole number by the default rounding mode, halves to even,
// exactly as nearestEven does (the sum stays within 2^23..2^24, where floats
// are the whole numbers). The float path is a handful of instructions; the
// double one lives apart in Rounding.cpp (callgrind, the benchmark's
// "modulated": 2896M instructions with the double path alone, 2822M with
// both paths here, 2818M with the double one apart).
inline int discreteIndex(float value, int lo, int hi, int fallback = 0) noexcept
{
    if (! std::isfinite(value))
        return fallback;
    constexpr int floatBound = 1 << 22;
    if (lo < -floatBound || hi > floatBound)
        return discreteIndexWide(value, lo, hi);
    constexpr float roundingShift = 12582912.0f; // 1.5 x 2^23
    const float clamped = std::clamp(value, static_cast<float>(lo), static_cast<float>(hi));
    return static_cast<int>((clamped + roundingShift) - roundingShift);
}

// Clamp to lo..hi with a non-finite value giving fallback.
inline float clampFinite(float value, float lo, float hi, float fallback) noexcept
{
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}
} // namespace jorv::qnt
