#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Per-voice sine and per-sample tanh dominate the engine's cost, so these run
// on short polynomials instead of the library calls (whose rounding helpers
// also save and restore the floating-point environment on every call). Both stay within 1e-6 of
// the exact functions (the tests check the bound over the whole useful range)
// and both map 0 to exactly 0, so digital silence stays digital silence.
namespace jorv::qnt::fastmath
{
// floor(x) without the library call, for |x| < 2^31. Written without
// branches so loops over voices vectorise.
inline float floorBounded(float x) noexcept
{
    const float t = static_cast<float>(static_cast<std::int32_t>(x));
    return t - (t > x ? 1.0f : 0.0f); // a select, not a branch

}

// floor(x) for any float. Values of magnitude 2^23 and above are already whole
// numbers and come back unchanged, as do NaN and infinities.
inline float floor(float x) noexcept
{
    if (! (std::fabs(x) < 8388608.0f))
        return x;
    return floorBounded(x);
}

// sin(2 pi r) for |r| <= 0.25, for a float or a vector of floats: the Taylor
// series of sin(a) to a^11 for |a| <= pi/2, truncation error below 6e-8.
template <typename T>
inline T sinOfQuarterCycle(T r) noexcept
{
    const T a = r * 6.28318530717958647692f;
    const T a2 = a * a;
    T p = a2 * -2.5052108385441720e-8f + 2.7557319223985893e-6f; // -1/11!, 1/9!
    p = p * a2 - 1.9841269841269841e-4f;                           // -1/7!
    p = p * a2 + 8.3333333333333333e-3f;                           //  1/5!
    p = p * a2 - 1.6666666666666667e-1f;                           // -1/3!
    return a + a * a2 * p;
}

// sin(2 pi x) for a phase in cycles with |x| < 2^23. The phase is reduced in
// cycles first (exact in float), so large phases lose no accuracy to a rounded
// 2 pi x.
inline float sinCyclesBounded(float x) noexcept
{
    // r in -0.5..0.5, then folded onto -0.25..0.25 by sin(pi - a) = sin(a).
    float r = x - floorBounded(x + 0.5f);
    const float folded = std::copysign(0.5f, r) - r;
    r = std::fabs(r) > 0.25f ? folded : r;
    return sinOfQuarterCycle(r);
}

//==============================================================================
// Four lanes at once (GCC/Clang vector extensions: SSE on x86, NEON on ARM).
// The engine runs its voices as lanes of these.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 broadcast(float x) noexcept { return Float4 { x, x, x, x }; }

inline float sumOfLanes(Float4 x) noexcept { return (x[0] + x[1]) + (x[2] + x[3]); }

inline Float4 abs(Float4 x) noexcept
{
    return __builtin_bit_cast(Float4, __builtin_bit_cast(Int4, x) & static_cast<std::int32_t>(0x7fffffff));
}

// std::clamp for a float or, lane by lane, a vector of floats.
template <typename T>
inline T clamp(T x, float lo, float hi) noexcept
{
    x = x < lo ? T {} + lo : x;
    return x > hi ? T {} + hi : x;
}

// floorBounded for each lane (|x| < 2^31).
inline Float4 floorBounded(Float4 x) noexcept
{
    const Float4 t = __builtin_convertvector(__builtin_convertvector(x, Int4), Float4);
    return t + __builtin_convertvector(t > x, Float4); // a true lane compares as -1
}

// sinCyclesBounded for each lane (|x| < 2^23), bit for bit the scalar result.
inline Float4 sinCyclesBounded(Float4 x) noexcept
{
    const Int4 signBit = Int4 {} + static_cast<std::int32_t>(0x80000000u);
    const Int4 half = __builtin_bit_cast(Int4, broadcast(0.5f));
    const Float4 r = x - floorBounded(x + 0.5f);
    const Int4 bits = __builtin_bit_cast(Int4, r);
    const Float4 folded = __builtin_bit_cast(Float4, (bits & signBit) | half) - r;
    const Int4 outside = __builtin_bit_cast(Float4, bits & ~signBit) > 0.25f;
    const Int4 chosen = (outside & __builtin_bit_cast(Int4, folded)) | (~outside & bits);
    return sinOfQuarterCycle(__builtin_bit_cast(Float4, chosen));
}

// sin(2 pi x) for any phase: non-finite phases read as 0, and from 2^23 on
// every float is a whole number of cycles.
inline float sinCycles(float x) noexcept
{
    if (! (std::fabs(x) < 8388608.0f))
        return 0.0f;
    return sinCyclesBounded(x);
}

// c ? a : b without a branch, bit for bit. For selections that follow the
// audio (a follower rising or falling), where a branch would be mispredicted
// half the time.
inline float select(bool c, float a, float b) noexcept
{
    std::uint32_t ua, ub;
    std::memcpy(&ua, &a, sizeof(ua));
    std::memcpy(&ub, &b, sizeof(ub));
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(c);
    const std::uint32_t chosen = (ua & mask) | (ub & ~mask);
    float result;
    std::memcpy(&result, &chosen, sizeof(result));
    return result;
}

// e^x for x in about -87..88, relative error below 2e-7 (Taylor series of 2^f
// for |f| <= 0.5 after splitting off the power of two).
inline float expBounded(float x) noexcept
{
    const float t = x * 1.44269504088896341f; // log2(e)
    const float n = floor(t + 0.5f);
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
