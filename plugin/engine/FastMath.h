#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__GNUC__) && defined(__x86_64__)
    #include <immintrin.h>
#endif

// Per-voice sine and per-sample tanh dominate the engine's cost, so these run
// on short polynomials instead of the library calls (whose rounding helpers
// also save and restore the floating-point environment on every call). Both stay within 1e-6 of
// the exact functions (the tests check the bound over the whole useful range)
// and both map 0 to exactly 0, so digital silence stays digital silence.
//
// The hottest loops are built twice: for the baseline processor and for one
// with AVX2 (JORV_WIDE_FMA_TARGET: and fused multiply-add, where the rounding
// need not match any other path). The engine picks one when it is prepared
// (hasAvx2 / hasAvx2Fma). What these loops call is forced inline, so that it
// is built for the same processor.
//
// The voices have a third build, for processors with AVX-512
// (JORV_WIDEST_FMA_TARGET, hasAvx512): the same loop in sixteen lanes,
// written with the same expressions as the AVX2 build, so it rounds alike.
//
// The compiler never fuses a multiply and an add on its own: the project
// builds with -ffp-contract=off. Where it fused them itself, what it fused
// followed from how each copy of a loop was inlined and optimised, which
// link-time optimisation changes; the builds of a loop then rounded
// differently from one another. The builds with fused multiply-add fuse
// exactly where the code says so (mulAdd<fused>), in every copy alike.
//
// JORVQNT_AVX512 (a CMake option, on by default) leaves the AVX-512 build out
// when off: hasAvx512 then reports false and no such code is compiled.
#if defined(__clang__) && defined(__x86_64__)
    #define JORV_WIDE_TARGET __attribute__((target("avx2")))
    #define JORV_WIDE_FMA_TARGET __attribute__((target("avx2,fma"), noinline))
    #define JORV_WIDEST_FMA_TARGET __attribute__((target("avx512f,avx512vl,avx512dq,avx2,fma"), noinline))
#elif defined(__GNUC__) && defined(__x86_64__)
    #define JORV_WIDE_TARGET __attribute__((target("avx2")))
    #define JORV_WIDE_FMA_TARGET __attribute__((target("avx2,fma"), noinline, noclone))
    #define JORV_WIDEST_FMA_TARGET __attribute__((target("avx512f,avx512vl,avx512dq,avx2,fma"), noinline, noclone))
#else
    #define JORV_WIDE_TARGET
    #define JORV_WIDE_FMA_TARGET
    #define JORV_WIDEST_FMA_TARGET
#endif

#ifndef JORVQNT_AVX512
    #define JORVQNT_AVX512 1
#endif

// Around forced-inline helpers that take or return eight- or sixteen-lane
// vectors: GCC warns that passing such a vector changes with AVX, which only
// matters to a call, and these are inlined wherever they are used.
#if defined(__GNUC__) && ! defined(__clang__)
    #define JORV_BEGIN_WIDE_VECTOR_HELPERS _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wpsabi\"")
    #define JORV_END_WIDE_VECTOR_HELPERS _Pragma("GCC diagnostic pop")
#else
    #define JORV_BEGIN_WIDE_VECTOR_HELPERS
    #define JORV_END_WIDE_VECTOR_HELPERS
#endif

JORV_BEGIN_WIDE_VECTOR_HELPERS

namespace jorv::qnt::fastmath
{
// a * b + c for a float or a vector of 4, 8 or 16 floats: rounded once where
// fused (only in code built for processors with fused multiply-add, see
// JORV_WIDE_FMA_TARGET; sixteen lanes only in the AVX-512 build), else rounded
// after the product and after the sum. Write a * b - c as mulAdd(a, b, -c)
// and c - a * b as mulAdd(-a, b, c): negation is exact.
template <bool fused, typename T>
[[gnu::always_inline]] inline T mulAdd(T a, T b, T c) noexcept
{
    if constexpr (! fused)
        return a * b + c;
    else if constexpr (sizeof(T) == sizeof(float))
        return __builtin_fmaf(a, b, c);
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
    else if constexpr (sizeof(T) == 16)
        return __builtin_ia32_vfmaddps(a, b, c);
    else if constexpr (sizeof(T) == 32)
        return __builtin_ia32_vfmaddps256(a, b, c);
    else
        return __builtin_ia32_vfmaddps512_mask(a, b, c, static_cast<short>(-1), _MM_FROUND_CUR_DIRECTION);
#else
    else
    {
        T r;
        for (int k = 0; k < static_cast<int>(sizeof(T) / sizeof(float)); ++k)
            r[k] = __builtin_fmaf(a[k], b[k], c[k]);
        return r;
    }
#endif
}

// Whether this processor (and its operating system) runs the AVX2 builds.
inline bool hasAvx2() noexcept
{
#if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

inline bool hasAvx2Fma() noexcept
{
#if defined(__GNUC__) && defined(__x86_64__)
    return hasAvx2() && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

// Whether this processor (and its operating system) runs the AVX-512 build.
inline bool hasAvx512() noexcept
{
#if defined(__GNUC__) && defined(__x86_64__) && JORVQNT_AVX512
    return hasAvx2Fma() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
#else
    return false;
#endif
}

// floor(x) without the library call, for |x| < 2^31. Written without
// branches so loops over voices vectorise.
[[gnu::always_inline]] inline float floorBounded(float x) noexcept
{
    const float t = static_cast<float>(static_cast<std::int32_t>(x));
    return t - (t > x ? 1.0f : 0.0f); // a select, not a branch

}

// floor(x) for any float. Values of magnitude 2^23 and above are already whole
// numbers and come back unchanged, as do NaN and infinities.
[[gnu::always_inline]] inline float floor(float x) noexcept
{
    if (! (std::fabs(x) < 8388608.0f))
        return x;
    return floorBounded(x);
}

// sin(2 pi r) for |r| <= 0.25, for a float or a vector of floats: the Taylor
// series of sin(a) to a^11 for |a| <= pi/2, truncation error below 6e-8.
template <bool fused = false, typename T>
[[gnu::always_inline]] inline T sinOfQuarterCycle(T r) noexcept
{
    const auto k = [](float c) __attribute__((always_inline)) { return T {} + c; };
    const T a = r * 6.28318530717958647692f;
    const T a2 = a * a;
    T p = mulAdd<fused>(a2, k(-2.5052108385441720e-8f), k(2.7557319223985893e-6f)); // -1/11!, 1/9!
    p = mulAdd<fused>(p, a2, k(-1.9841269841269841e-4f));                          // -1/7!
    p = mulAdd<fused>(p, a2, k(8.3333333333333333e-3f));                           //  1/5!
    p = mulAdd<fused>(p, a2, k(-1.6666666666666667e-1f));                          // -1/3!
    return mulAdd<fused>(a * a2, p, a);
}

// sin(2 pi x) for a phase in cycles with |x| < 2^23. The phase is reduced in
// cycles first (exact in float), so large phases lose no accuracy to a rounded
// 2 pi x.
[[gnu::always_inline]] inline float sinCyclesBounded(float x) noexcept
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

// Eight lanes: two sets of four samples side by side (two voices, or one voice
// of both engines), or one voice over eight samples.
using Float8 = float __attribute__((vector_size(32)));
using Int8 = std::int32_t __attribute__((vector_size(32)));

// Sixteen lanes: four sets of four samples (two voices of both engines), or
// two sets of eight, for the AVX-512 build of the voices.
using Float16 = float __attribute__((vector_size(64)));
using Int16 = std::int32_t __attribute__((vector_size(64)));

// The lane mask type of a float vector; the helpers below that take any
// vector accept only these.
template <typename V>
struct LaneMaskOf;
template <>
struct LaneMaskOf<Float4>
{
    using type = Int4;
};
template <>
struct LaneMaskOf<Float8>
{
    using type = Int8;
};
template <>
struct LaneMaskOf<Float16>
{
    using type = Int16;
};
template <typename V>
using LaneMask = typename LaneMaskOf<V>::type;

// a in lanes 0..3, b in lanes 4..7; and the four lanes from lane 4h on.
[[gnu::always_inline]] inline Float8 join(Float4 a, Float4 b) noexcept { return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7); }
[[gnu::always_inline]] inline Int8 join(Int4 a, Int4 b) noexcept { return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7); }
[[gnu::always_inline]] inline Float4 half(Float8 x, int h) noexcept
{
    return h == 0 ? __builtin_shufflevector(x, x, 0, 1, 2, 3) : __builtin_shufflevector(x, x, 4, 5, 6, 7);
}
[[gnu::always_inline]] inline Int4 half(Int8 x, int h) noexcept
{
    return h == 0 ? __builtin_shufflevector(x, x, 0, 1, 2, 3) : __builtin_shufflevector(x, x, 4, 5, 6, 7);
}

// The same for sixteen lanes: a in lanes 0..7, b in 8..15; the eight lanes
// from lane 8h on.
[[gnu::always_inline]] inline Float16 join(Float8 a, Float8 b) noexcept
{
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
[[gnu::always_inline]] inline Int16 join(Int8 a, Int8 b) noexcept
{
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
[[gnu::always_inline]] inline Float8 half(Float16 x, int h) noexcept
{
    return h == 0 ? __builtin_shufflevector(x, x, 0, 1, 2, 3, 4, 5, 6, 7) : __builtin_shufflevector(x, x, 8, 9, 10, 11, 12, 13, 14, 15);
}
[[gnu::always_inline]] inline Int8 half(Int16 x, int h) noexcept
{
    return h == 0 ? __builtin_shufflevector(x, x, 0, 1, 2, 3, 4, 5, 6, 7) : __builtin_shufflevector(x, x, 8, 9, 10, 11, 12, 13, 14, 15);
}

// A vector made of parts of S's width (S: Float4 or Float8, or their masks),
// a voice's lanes side by side: part n (lanes n x width on), and such a vector
// from its parts.
template <typename S, typename V>
[[gnu::always_inline]] inline S part(V x, int n) noexcept
{
    if constexpr (sizeof(V) == sizeof(S))
        return x;
    else if constexpr (sizeof(V) == 2 * sizeof(S))
        return half(x, n);
    else
        return half(half(x, n / 2), n % 2);
}

template <typename T>
[[gnu::always_inline]] inline auto fromParts(const std::array<T, 1>& x) noexcept { return x[0]; }
template <typename T>
[[gnu::always_inline]] inline auto fromParts(const std::array<T, 2>& x) noexcept { return join(x[0], x[1]); }
template <typename T>
[[gnu::always_inline]] inline auto fromParts(const std::array<T, 4>& x) noexcept { return join(join(x[0], x[1]), join(x[2], x[3])); }

// f(n) for each part n of a vector made of one, two or four parts, n as a constant.
template <int parts, typename F>
[[gnu::always_inline]] inline void forEachPart(F&& f) noexcept
{
    f(std::integral_constant<int, 0> {});
    if constexpr (parts >= 2)
        f(std::integral_constant<int, 1> {});
    if constexpr (parts == 4)
    {
        f(std::integral_constant<int, 2> {});
        f(std::integral_constant<int, 3> {});
    }
}

// Two vectors of S side by side.
template <typename S>
using Twice = decltype(join(S {}, S {}));

// 0, 1, 2, ... in the lanes of a mask.
template <typename M>
[[gnu::always_inline]] inline M laneNumbers() noexcept
{
    if constexpr (sizeof(M) == sizeof(Int4))
        return M { 0, 1, 2, 3 };
    else if constexpr (sizeof(M) == sizeof(Int8))
        return M { 0, 1, 2, 3, 4, 5, 6, 7 };
    else
        return M { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
}

// Lane 0 of each part of S's width, in all lanes of its part.
template <typename S, typename M>
[[gnu::always_inline]] inline M firstOfParts(M x) noexcept
{
    if constexpr (sizeof(S) == sizeof(Float4))
    {
        if constexpr (sizeof(M) == sizeof(Int4))
            return __builtin_shufflevector(x, x, 0, 0, 0, 0);
        else if constexpr (sizeof(M) == sizeof(Int8))
            return __builtin_shufflevector(x, x, 0, 0, 0, 0, 4, 4, 4, 4);
        else
            return __builtin_shufflevector(x, x, 0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    }
    else if constexpr (sizeof(M) == sizeof(Int8))
        return __builtin_shufflevector(x, x, 0, 0, 0, 0, 0, 0, 0, 0);
    else
        return __builtin_shufflevector(x, x, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8);
}

// x as a vector of V's width: itself, or two or four times side by side.
template <typename V, typename S>
[[gnu::always_inline]] inline V widen(S x) noexcept
{
    if constexpr (sizeof(V) == sizeof(S))
        return x;
    else if constexpr (sizeof(V) == 2 * sizeof(S))
        return join(x, x);
    else
        return join(join(x, x), join(x, x));
}

[[gnu::always_inline]] inline Float4 broadcast(float x) noexcept { return Float4 { x, x, x, x }; }

// Eight-lane vectors in memory, for code built for processors without
// eight-lane registers: GCC takes an eight-lane value apart lane by lane
// there, through memory, which stalls. Such code only copies them and reads
// and writes their four-lane halves.
[[gnu::always_inline]] inline Float4 halfOf(const Float8& x, int h) noexcept
{
    Float4 part;
    std::memcpy(&part, reinterpret_cast<const float*>(&x) + 4 * h, sizeof(part));
    return part;
}

[[gnu::always_inline]] inline void setHalves(Float8& x, Float4 low, Float4 high) noexcept
{
    std::memcpy(&x, &low, sizeof(low));
    std::memcpy(reinterpret_cast<float*>(&x) + 4, &high, sizeof(high));
}

[[gnu::always_inline]] inline void fill(Float8& x, float value) noexcept { setHalves(x, broadcast(value), broadcast(value)); }

// The first n lanes (1..8) of x to memory.
[[gnu::always_inline]] inline void storeLanesOf(float* p, const Float8& x, int n) noexcept
{
    if (n == 8)
        std::memcpy(p, &x, sizeof(x));
    else
        for (int k = 0; k < n; ++k)
            p[k] = x[k];
}

// The first n lanes (1..8) from memory; the lanes beyond load as 0.
[[gnu::always_inline]] inline void loadLanesInto(Float8& x, const float* p, int n) noexcept
{
    if (n == 8)
    {
        std::memcpy(&x, p, sizeof(x));
        return;
    }
    alignas(32) float lanes[8] {};
    for (int k = 0; k < n; ++k)
        lanes[k] = p[k];
    std::memcpy(&x, lanes, sizeof(x));
}

// A constant in every lane, stored sixteen lanes wide: vectors of four,
// eight and sixteen lanes all read it from memory as it is (see opaque).
struct LaneConstant
{
    Float16 lanes;

    template <typename V>
    [[gnu::always_inline]] V as() const noexcept
    {
        V v;
        std::memcpy(&v, &lanes, sizeof(v));
        return v;
    }
};

constexpr LaneConstant laneConstant(float c) noexcept { return { Float16 { c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c } }; }

// A vector from memory, unaligned (four lanes unless V says otherwise).
template <typename V = Float4>
[[gnu::always_inline]] inline V load(const float* p) noexcept
{
    V x;
    std::memcpy(&x, p, sizeof(x));
    return x;
}

// Part q of the result: S's width of lanes from from[q] + offset.
template <typename S, size_t parts, size_t... q>
[[gnu::always_inline]] inline auto loadParts(const std::array<const float*, parts>& from, int offset, std::index_sequence<q...>) noexcept
{
    return fromParts(std::array<S, parts> { load<S>(from[q] + offset)... });
}
template <typename S, size_t parts>
[[gnu::always_inline]] inline auto loadParts(const std::array<const float*, parts>& from, int offset) noexcept
{
    return loadParts<S>(from, offset, std::make_index_sequence<parts> {});
}

// The first n lanes from or to memory (n from 1 to V's width); the lanes
// beyond load as 0.
template <typename V = Float4>
[[gnu::always_inline]] inline V loadLanes(const float* p, int n) noexcept
{
    V x {};
    if (n == static_cast<int>(sizeof(V) / sizeof(float)))
        std::memcpy(&x, p, sizeof(x));
    else
        for (int k = 0; k < n; ++k)
            x[k] = p[k];
    return x;
}

[[gnu::always_inline]] inline void storeLanes(float* p, Float4 x, int n) noexcept
{
    if (n == 4)
        std::memcpy(p, &x, sizeof(x));
    else
        for (int k = 0; k < n; ++k)
            p[k] = x[k];
}

// Four vectors as rows of a 4 x 4 matrix, turned into its columns: lane j of
// column k is lane k of row j.
[[gnu::always_inline]] inline std::array<Float4, 4> transpose(Float4 r0, Float4 r1, Float4 r2, Float4 r3) noexcept
{
    const Float4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5), t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const Float4 t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7), t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    return { __builtin_shufflevector(t0, t1, 0, 1, 4, 5), __builtin_shufflevector(t0, t1, 2, 3, 6, 7), __builtin_shufflevector(t2, t3, 0, 1, 4, 5),
             __builtin_shufflevector(t2, t3, 2, 3, 6, 7) };
}

template <typename V, typename M = LaneMask<V>>
[[gnu::always_inline]] inline V abs(V x) noexcept
{
    return __builtin_bit_cast(V, __builtin_bit_cast(M, x) & static_cast<std::int32_t>(0x7fffffff));
}

// std::clamp for a float or, lane by lane, a vector of floats.
template <typename T>
[[gnu::always_inline]] inline T clamp(T x, float lo, float hi) noexcept
{
    x = x < lo ? T {} + lo : x;
    return x > hi ? T {} + hi : x;
}

// clamp for each lane, bit for bit as above (a NaN lane passes through: the
// SSE min and max return their second operand when either is NaN).
[[gnu::always_inline]] inline Float4 clamp(Float4 x, float lo, float hi) noexcept
{
#if defined(__SSE__)
    return __builtin_ia32_minps(broadcast(hi), __builtin_ia32_maxps(broadcast(lo), x));
#else
    x = x < lo ? broadcast(lo) : x;
    return x > hi ? broadcast(hi) : x;
#endif
}

// clamp for each lane with the bounds as vectors (see opaque), bit for bit
// as the Float4 form below.
template <typename V, typename M = LaneMask<V>>
[[gnu::always_inline]] inline V clamp(V x, V lo, V hi) noexcept
{
    x = x < lo ? lo : x;
    return x > hi ? hi : x;
}

#if defined(__SSE__)
[[gnu::always_inline]] inline Float4 clamp(Float4 x, Float4 lo, Float4 hi) noexcept
{
    return __builtin_ia32_minps(hi, __builtin_ia32_maxps(lo, x));
}
#endif

// x, read through a pointer the optimiser cannot follow. GCC builds a vector
// constant with four equal lanes from a 4-byte constant and a shuffle, and in
// a loop short of registers it does so again at every pass; a table of
// vectors read through this is one memory operand instead. The empty asm has
// no side effects, so a loop takes the table's address once.
template <typename T>
[[gnu::always_inline]] inline const T& opaque(const T& x) noexcept
{
    const T* p = &x;
    asm("" : "+r"(p));
    return *p;
}

// True when every lane of a vector compare is true.
[[gnu::always_inline]] inline bool allLanes(Int4 mask) noexcept
{
#if defined(__SSE__)
    return __builtin_ia32_movmskps(__builtin_bit_cast(Float4, mask)) == 15;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}

// The same for eight and sixteen lanes.
[[gnu::always_inline]] inline bool allLanes(Int8 mask) noexcept { return allLanes(half(mask, 0) & half(mask, 1)); }
[[gnu::always_inline]] inline bool allLanes(Int16 mask) noexcept { return allLanes(half(mask, 0) & half(mask, 1)); }

// floorBounded for each lane (|x| < 2^31).
template <typename V, typename M = LaneMask<V>>
[[gnu::always_inline]] inline V floorBounded(V x) noexcept
{
    const V t = __builtin_convertvector(__builtin_convertvector(x, M), V);
    return t + __builtin_convertvector(t > x, V); // a true lane compares as -1
}

// sinCyclesBounded for each lane (|x| < 2^23), bit for bit the scalar result
// (unless fused).
template <bool fused = false, typename V, typename M = LaneMask<V>>
[[gnu::always_inline]] inline V sinCyclesBounded(V x) noexcept
{
    const M signBit = M {} + static_cast<std::int32_t>(0x80000000u);
    const M halfCycle = __builtin_bit_cast(M, V {} + 0.5f);
    const V r = x - floorBounded(x + 0.5f);
    const M bits = __builtin_bit_cast(M, r);
    const V folded = __builtin_bit_cast(V, (bits & signBit) | halfCycle) - r;
    const M outside = __builtin_bit_cast(V, bits & ~signBit) > 0.25f;
    const M chosen = (outside & __builtin_bit_cast(M, folded)) | (~outside & bits);
    return sinOfQuarterCycle<fused>(__builtin_bit_cast(V, chosen));
}

// c ? a : b without a branch, bit for bit. For selections that follow the
// audio (a follower rising or falling), where a branch would be mispredicted
// half the time.
[[gnu::always_inline]] inline float select(bool c, float a, float b) noexcept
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

// e^f for |f| <= ln2 / 2, for a float or a vector of floats: its Taylor
// series to f^6, truncation below 2e-7 of the result.
template <typename T>
[[gnu::always_inline]] inline T expOfReduced(T f) noexcept
{
    T p = T {} + 1.3888888888888889e-3f; // 1/6!
    p = p * f + 8.3333333333333333e-3f;  // 1/5!
    p = p * f + 4.1666666666666667e-2f;  // 1/4!
    p = p * f + 1.6666666666666667e-1f;  // 1/3!
    p = p * f + 0.5f;
    p = p * f + 1.0f;
    return p * f + 1.0f;
}

// e^x for x in about -87..88, relative error below 2e-7 (Taylor series of 2^f
// for |f| <= 0.5 after splitting off the power of two).
[[gnu::always_inline]] inline float expBounded(float x) noexcept
{
    const float t = x * 1.44269504088896341f; // log2(e)
    const float n = floor(t + 0.5f);
    const float p = expOfReduced((t - n) * 0.69314718055994531f); // |f| <= ln2 / 2
    const auto exponent = static_cast<std::int32_t>(n) + 127;
    const std::uint32_t bits = static_cast<std::uint32_t>(exponent) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof(scale));
    return p * scale;
}

// tanh(x). Small arguments take the odd series (no cancellation), the rest
// 1 - 2 / (e^2|x| + 1); beyond |x| = 9 the result is +-1 within float precision.
[[gnu::always_inline]] inline float tanh(float x) noexcept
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

//==============================================================================
// Lane-wise forms of the helpers above for the output path, which runs left
// and right as two lanes of one vector. Each lane gives the scalar function's
// result bit for bit.
using Double2 = double __attribute__((vector_size(16)));

// Lanes 0 and 1 widened to double.
[[gnu::always_inline]] inline Double2 lowPairToDouble(Float4 x) noexcept
{
#if defined(__SSE2__)
    return __builtin_ia32_cvtps2pd(x);
#else
    return __builtin_convertvector(__builtin_shufflevector(x, x, 0, 1), Double2);
#endif
}

// {c, c, 0, 0}: a constant for vectors whose lanes 2 and 3 do not matter. GCC
// stores a constant with four equal lanes 4 bytes wide and widens it with a
// shuffle at every use; one with unequal lanes loads as a single operand.
constexpr Float4 pairConstant(float c) noexcept { return Float4 { c, c, 0.0f, 0.0f }; }

// mask ? a : b for each lane; mask lanes are all ones or all zeros (a vector compare).
// (The mask's type follows from V, so that a scalar condition never lands here.)
template <typename V>
[[gnu::always_inline]] inline V select(LaneMask<V> mask, V a, V b) noexcept
{
    using M = LaneMask<V>;
    return __builtin_bit_cast(V, (mask & __builtin_bit_cast(M, a)) | (~mask & __builtin_bit_cast(M, b)));
}

// x where mask, else 0 (one AND rather than a select).
template <typename V>
[[gnu::always_inline]] inline V keep(LaneMask<V> mask, V x) noexcept
{
    return __builtin_bit_cast(V, mask & __builtin_bit_cast(LaneMask<V>, x));
}

// clampFinite (with a fallback of 0) for each lane, bit for bit: a lane that
// is infinite or NaN gives 0.
[[gnu::always_inline]] inline Float4 clampFiniteOrZero(Float4 x, float lo, float hi) noexcept
{
    return keep(abs(x) <= 3.40282347e+38f, clamp(x, lo, hi));
}

// std::max(a, b) for each lane, NaN included: b only where a < b.
template <typename V>
[[gnu::always_inline]] inline V maxOf(V a, V b) noexcept
{
    return select(a < b, b, a);
}
#if defined(__SSE__)
[[gnu::always_inline]] inline Float4 maxOf(Float4 a, Float4 b) noexcept
{
    return __builtin_ia32_maxps(b, a); // b > a ? b : a, exactly std::max's rule
}
#endif

// std::min(a, b) for each lane, NaN included: b only where b < a.
template <typename V>
[[gnu::always_inline]] inline V minOf(V a, V b) noexcept
{
    return select(b < a, b, a);
}
#if defined(__SSE__)
[[gnu::always_inline]] inline Float4 minOf(Float4 a, Float4 b) noexcept
{
    return __builtin_ia32_minps(b, a); // b < a ? b : a, exactly std::min's rule
}
#endif

// Lanes that hold neither an infinity nor a NaN (and the scalar form, so
// code written for both reads the same).
template <typename V, typename M = LaneMask<V>>
[[gnu::always_inline]] inline M isFinite(V x) noexcept { return abs(x) < __builtin_huge_valf(); }
[[gnu::always_inline]] inline bool isFinite(float x) noexcept { return std::isfinite(x); }

// std::sqrt for each lane (correctly rounded, like the scalar call).
[[gnu::always_inline]] inline Float4 sqrt(Float4 x) noexcept
{
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(x);
#else
    return Float4 { std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3]) };
#endif
}
[[gnu::always_inline]] inline Float8 sqrt(Float8 x) noexcept { return join(sqrt(half(x, 0)), sqrt(half(x, 1))); }

// Lane bits of a vector compare: bit i set when lane i is true.
[[gnu::always_inline]] inline int laneBits(Int4 mask) noexcept
{
#if defined(__SSE__)
    return __builtin_ia32_movmskps(__builtin_bit_cast(Float4, mask));
#else
    return (mask[0] & 1) | (mask[1] & 2) | (mask[2] & 4) | (mask[3] & 8);
#endif
}
[[gnu::always_inline]] inline int laneBits(Int8 mask) noexcept { return laneBits(half(mask, 0)) | laneBits(half(mask, 1)) << 4; }

// tanh for each lane whose |x| is below 9 (other lanes come back unspecified),
// bit for bit the scalar tanh, without branches: both of its ranges are
// computed and each lane takes its own. The exponential is expBounded(2|x|)
// step for step, with two shortcuts that round identically: 2|x| log2(e) as
// one product with 2 log2(e) (scaling by 2 is exact), and floor(t + 0.5) as a
// truncation (t + 0.5 is positive here). pairOnly: only lanes 0 and 1 matter
// (the others come back unspecified), which lets the constants load cheaper.
// fused: the polynomials' steps as fused multiply-adds (then not bit for bit).
template <bool pairOnly = false, typename V = Float4, bool fused = false, typename M = LaneMask<V>>
[[gnu::always_inline]] inline V tanhBounded(V x) noexcept
{
    constexpr auto k = [](float c) __attribute__((always_inline)) {
        if constexpr (pairOnly)
            return pairConstant(c);
        else
            return V {} + c;
    };
    const M signBit = M {} + static_cast<std::int32_t>(0x80000000u);
    const V ax = abs(x);

    const V x2 = x * x;
    const V inner = mulAdd<fused>(-x2, k(0.053968253968253968f), k(0.13333333333333333f));
    const V series = mulAdd<fused>(x * x2, mulAdd<fused>(x2, inner, k(-0.33333333333333333f)), x);

    const V t = ax * k(2.0f * 1.44269504088896341f);
    const M whole = __builtin_convertvector(t + k(0.5f), M);
    const V f = (t - __builtin_convertvector(whole, V)) * k(0.69314718055994531f);
    V p = k(1.3888888888888889e-3f);
    p = mulAdd<fused>(p, f, k(8.3333333333333333e-3f));
    p = mulAdd<fused>(p, f, k(4.1666666666666667e-2f));
    p = mulAdd<fused>(p, f, k(1.6666666666666667e-1f));
    p = mulAdd<fused>(p, f, k(0.5f));
    p = mulAdd<fused>(p, f, k(1.0f));
    p = mulAdd<fused>(p, f, k(1.0f));
    const V e = p * __builtin_bit_cast(V, (whole + 127) << 23);
    const V magnitude = k(1.0f) - k(2.0f) / (e + k(1.0f));
    const V withSign = __builtin_bit_cast(V, __builtin_bit_cast(M, magnitude) | (__builtin_bit_cast(M, x) & signBit));
    return select(ax < k(0.0625f), series, withSign);
}

// tanh for each lane, any value, bit for bit the scalar tanh (unless fused).
template <bool fused = false, typename V, typename M = LaneMask<V>>
[[gnu::always_inline]] inline V tanh(V x) noexcept
{
    const M signBit = M {} + static_cast<std::int32_t>(0x80000000u);
    const M inRange = abs(x) < 9.0f; // false for NaN too
    // Out of range: +-1, or 0 for NaN.
    const V saturated = __builtin_bit_cast(V, (x == x) & (__builtin_bit_cast(M, V {} + 1.0f) | (__builtin_bit_cast(M, x) & signBit)));
    return select(inRange, tanhBounded<false, V, fused>(select(inRange, x, V {})), saturated);
}

// 2^t for each lane, t clamped to -126..127 (so the power of two stays a
// normal float): 2^n e^((t - n) ln2) with n the nearest whole number, the
// second factor as in expBounded. Relative error below 3e-7; 0 gives exactly 1.
// (Four lanes, or eight where built for AVX2.)
template <typename V, typename M = LaneMask<V>>
[[gnu::always_inline]] inline V exp2Clamped(V t) noexcept
{
    const V bounded = clamp(t, -126.0f, 127.0f);
    const M n = __builtin_convertvector(bounded + 128.5f, M) - 128; // truncation of a positive sum
    const V p = expOfReduced((bounded - __builtin_convertvector(n, V)) * 0.69314718055994531f);
    return p * __builtin_bit_cast(V, (n + 127) << 23);
}

// log2 x for each lane with x a normal positive float (other lanes come back
// unspecified): x split into m 2^k with m in [sqrt(1/2), sqrt(2)), then
// ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172, whose series to s^9
// leaves out less than 1e-9. 1 gives exactly 0.
template <typename V, typename M = LaneMask<V>>
[[gnu::always_inline]] inline V log2OfNormal(V x) noexcept
{
    // m from x's bits: the exponent bits above those of sqrt(1/2) go to k
    // (unsigned arithmetic, which wraps for the lanes left unspecified).
    using U = std::conditional_t<sizeof(V) == sizeof(Float4), std::uint32_t __attribute__((vector_size(16))),
                                 std::uint32_t __attribute__((vector_size(32)))>;
    const U bits = __builtin_bit_cast(U, x);
    const U offset = bits - 0x3f3504f3u; // sqrt(1/2)
    const M k = __builtin_bit_cast(M, offset) >> 23;
    const V m = __builtin_bit_cast(V, bits - (offset & 0xff800000u));
    const V s = (m - 1.0f) / (m + 1.0f);
    const V s2 = s * s;
    const V lnM = s * (2.0f + s2 * (0.66666666666666667f + s2 * (0.4f + s2 * (0.28571428571428571f + s2 * 0.22222222222222222f))));
    return __builtin_convertvector(k, V) + lnM * 1.44269504088896341f; // log2(e)
}

// x^y for each lane with x >= 0 finite and y > 0 (a curve of a control
// value), as 2^(y log2 x). Relative error below 1e-7 (4 + |y log2 x|) (the
// tests check it); 1 gives exactly 1, and a lane whose x or result lies below
// the smallest normal float gives 0. The engine works out the curves of the
// controls (delay, depth, feedback gain, taming, compensation) with it; a
// library call in its place would move them by rounding, and every moving
// output with them.
template <typename V>
[[gnu::always_inline]] inline V powOfPositive(V x, V y) noexcept
{
    const V t = y * log2OfNormal(x);
    return keep((x >= 1.17549435e-38f) & (t > -126.0f), exp2Clamped(t));
}

// The same for one value.
[[gnu::always_inline]] inline float powOfPositive(float x, float y) noexcept { return powOfPositive(broadcast(x), broadcast(y))[0]; }

// 2^t for one value, as exp2Clamped.
[[gnu::always_inline]] inline float exp2Clamped(float t) noexcept { return exp2Clamped(broadcast(t))[0]; }

// std::round (halves away from zero) for |x| < 2^31, bit for bit, zero signs included.
[[gnu::always_inline]] inline float roundBounded(float x) noexcept
{
    const float t = static_cast<float>(static_cast<std::int32_t>(x));
    const float away = std::fabs(x - t) >= 0.5f ? 1.0f : 0.0f;
    return std::copysign(std::fabs(t) + away, x);
}
} // namespace jorv::qnt::fastmath

JORV_END_WIDE_VECTOR_HELPERS
