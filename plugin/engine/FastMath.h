#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Per-voice sine and per-sample tanh dominate the engine's cost, so these run
// on short polynomials instead of the library calls. Both stay within 1e-6 of
// the exact functions (the tests check the bound over the whole useful range)
// and both map 0 to exactly 0, so digital silence stays digital silence.
namespace jorv::qnt::fastmath
{
// sin(2 pi x) for a phase in cycles. The phase is reduced in cycles first
// (exact in float), so large phases lose no accuracy to a rounded 2 pi x.
inline float sinCycles(float x) noexcept
{
    if (! std::isfinite(x))
        return 0.0f;

    // r in -0.5..0.5, then folded onto -0.25..0.25 by sin(pi - a) = sin(a).
    float r = x - std::nearbyint(x);
    const float half = std::copysign(0.5f, r);
    if (std::fabs(r) > 0.25f)
        r = half - r;

    // Taylor series of sin(a) to a^11 for |a| <= pi/2: truncation error below 6e-8.
    const float a = r * 6.28318530717958647692f;
    const float a2 = a * a;
    float p = -2.5052108385441720e-8f;         // -1/11!
    p = p * a2 + 2.7557319223985893e-6f;       //  1/9!
    p = p * a2 - 1.9841269841269841e-4f;       // -1/7!
    p = p * a2 + 8.3333333333333333e-3f;       //  1/5!
    p = p * a2 - 1.6666666666666667e-1f;       // -1/3!
    return a + a * a2 * p;
}

// e^x for x in about -87..88, relative error below 2e-7 (Taylor series of 2^f
// for |f| <= 0.5 after splitting off the power of two).
inline float expBounded(float x) noexcept
{
    const float t = x * 1.44269504088896341f; // log2(e)
    const float n = std::nearbyint(t);
    const float f = (t - n) * 0.69314718055994531f; // |f| <= ln2 / 2
    float p = 1.3888888888888889e-3f;               // 1/6!
    p = p * f + 8.3333333333333333e-3f;             // 1/5!
    p = p * f + 4.1666666666666667e-2f;             // 1/4!
    p = p * f + 1.6666666666666667e-1f;             // 1/3!
    p = p * f + 0.5f;
    p = p * f + 1.0f;
    p = p * f + 1.0f;
    const auto exponent = static_cast<std::int32_t>(n) + 127;
    const std::uint32_t bits = static_cast<std::uint32_t>(exponent) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof(scale));
    return p * scale;
}

// tanh(x). Small arguments take the odd series (no cancellation), the rest
// 1 - 2 / (e^2|x| + 1); beyond |x| = 9 the result is +-1 within float precision.
inline float tanh(float x) noexcept
{
    const float ax = std::fabs(x);
    if (ax < 0.0625f)
    {
        // x - x^3/3 + 2x^5/15 - 17x^7/315: truncation below 2e-11 here.
        const float x2 = x * x;
        return x + x * x2 * (-0.33333333333333333f + x2 * (0.13333333333333333f - x2 * 0.053968253968253968f));
    }
    if (! (ax < 9.0f))
        return std::isnan(x) ? 0.0f : std::copysign(1.0f, x);
    const float e = expBounded(2.0f * ax);
    return std::copysign(1.0f - 2.0f / (e + 1.0f), x);
}
} // namespace jorv::qnt::fastmath
