#include "plugin/core/PhysicalMappings.h"
#include "plugin/engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace jorv::qnt;

namespace
{
constexpr double twoPi = 6.283185307179586476925;
}

TEST(FastMath, SineStaysWithinOneMillionthOverManyCycles)
{
    double worst = 0.0;
    // Phases from -8 to +8 cycles on a grid that is not commensurate with the folding points.
    for (int i = -800000; i <= 800000; ++i)
    {
        const float phase = static_cast<float>(i) * 0.00001f + 0.0000037f;
        const double exact = std::sin(twoPi * static_cast<double>(phase));
        worst = std::max(worst, std::fabs(static_cast<double>(fastmath::sinCyclesBounded(phase)) - exact));
    }
    EXPECT_LT(worst, 1e-6);
}

TEST(FastMath, SineSpecialValues)
{
    EXPECT_EQ(fastmath::sinCyclesBounded(0.0f), 0.0f);
    EXPECT_EQ(fastmath::sinCyclesBounded(3.0f), 0.0f);
    EXPECT_NEAR(fastmath::sinCyclesBounded(0.25f), 1.0f, 2e-7);
    EXPECT_NEAR(fastmath::sinCyclesBounded(-0.25f), -1.0f, 2e-7);
    EXPECT_NEAR(fastmath::sinCyclesBounded(0.75f), -1.0f, 2e-7);
}

TEST(FastMath, TanhStaysWithinOneMillionth)
{
    double worst = 0.0;
    for (int i = -2000000; i <= 2000000; ++i)
    {
        const float x = static_cast<float>(i) * 0.000006f + 0.00000011f;
        const double exact = std::tanh(static_cast<double>(x));
        worst = std::max(worst, std::fabs(static_cast<double>(fastmath::tanh(x)) - exact));
    }
    EXPECT_LT(worst, 1e-6);

    for (const float x : { 15.0f, -15.0f, 80.0f, -1000.0f })
        EXPECT_NEAR(fastmath::tanh(x), std::tanh(x), 1e-6) << x;
}

TEST(FastMath, TanhKeepsZeroAndSanitisesNonFinite)
{
    EXPECT_EQ(fastmath::tanh(0.0f), 0.0f);
    EXPECT_EQ(fastmath::tanh(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ(fastmath::tanh(-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_EQ(fastmath::tanh(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Small values keep their relative accuracy: no cancellation near zero.
    EXPECT_NEAR(fastmath::tanh(1e-5f) / 1e-5f, 1.0f, 1e-6);
}

TEST(FastMath, FloorTable)
{
    const float cases[] { 0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.999f, -2.001f, 1e-30f, -1e-30f, 123456.7f, -8388607.5f };
    for (const float x : cases)
    {
        EXPECT_EQ(fastmath::floor(x), std::floor(x)) << x;
        EXPECT_EQ(fastmath::floorBounded(x), std::floor(x)) << x;
    }
    // Beyond 2^23 every float is whole; non-finite values pass through.
    EXPECT_EQ(fastmath::floor(3.0e9f), 3.0e9f);
    EXPECT_EQ(fastmath::floor(-1.0e20f), -1.0e20f);
    EXPECT_TRUE(std::isnan(fastmath::floor(std::numeric_limits<float>::quiet_NaN())));
}

TEST(FastMath, FourLanesGiveTheScalarResults)
{
    for (int i = -20000; i < 20000; ++i)
    {
        const float x = static_cast<float>(i) * 0.000731f;
        const fastmath::Float4 v { x, x + 0.25f, -x, x * 3.0f };
        const auto sines = fastmath::sinCyclesBounded(v);
        const auto floors = fastmath::floorBounded(v);
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_EQ(sines[k], fastmath::sinCyclesBounded(v[k])) << v[k];
            ASSERT_EQ(floors[k], fastmath::floorBounded(v[k])) << v[k];
        }
    }
    const fastmath::Float4 v { -3.0f, 0.2f, 9.0f, -0.0f };
    const auto clamped = fastmath::clamp(v, -1.0f, 1.0f);
    EXPECT_EQ(clamped[0], -1.0f);
    EXPECT_EQ(clamped[1], 0.2f);
    EXPECT_EQ(clamped[2], 1.0f);
    EXPECT_EQ(fastmath::abs(v)[0], 3.0f);
}

// The lane forms of clampFinite (fallback 0) and of a value's fraction give
// the scalar forms' bits, for the values a control can read as.
TEST(FastMath, FiniteClampsAndFractionsOfFourLanesGiveTheScalarResults)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float values[] { 0.0f, -0.0f, 1.0f, 0.5f, -0.25f, 63.5f, 127.0f, 130.0f, -127.0f, 1.0e-40f, -1.0e-40f,
                           3.4e38f, -3.4e38f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 126.99999f, 1.0e-7f };
    const auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const float a : values)
        for (const float b : values)
        {
            const fastmath::Float4 v { a, b, -a, b * 0.5f };
            const auto unit = fastmath::clampFiniteOrZero(v, 0.0f, 1.0f);
            const auto fractions = mapping::fractions(v);
            for (int k = 0; k < 4; ++k)
            {
                ASSERT_TRUE(sameBits(unit[k], clampFinite(v[k], 0.0f, 1.0f, 0.0f))) << v[k];
                ASSERT_TRUE(sameBits(fractions[k], mapping::fraction(v[k]))) << v[k];
            }
        }
}

TEST(FastMath, SelectIsExact)
{
    EXPECT_EQ(fastmath::select(true, 0.1f, 0.2f), 0.1f);
    EXPECT_EQ(fastmath::select(false, 0.1f, 0.2f), 0.2f);
    EXPECT_TRUE(std::signbit(fastmath::select(true, -0.0f, 1.0f)));
}

// mulAdd rounds twice unless fused, and once when fused, in every lane of
// every width the builds use. a * b + c with a = b = 1 + 2^-23 and
// c = -(1 + 2^-22): the exact result is 2^-46, which the product's rounding
// (to 1 + 2^-22) loses.
//
// From here to the end of the file (see JORV_BEGIN_WIDE_VECTOR_HELPERS): GCC
// reports some of these warnings at the end of the file, where it compiles
// the templates below.
JORV_BEGIN_WIDE_VECTOR_HELPERS

namespace
{
constexpr float justAboveOne = 1.0f + 0x1.0p-23f;
constexpr float minusItsRoundedSquare = -(1.0f + 0x1.0p-22f);
constexpr float twiceRounded = 0.0f;
constexpr float onceRounded = 0x1.0p-46f;

template <bool fused, typename V>
[[gnu::always_inline]] inline V mulAddOfTheCase() noexcept
{
    const V a = V {} + justAboveOne;
    return fastmath::mulAdd<fused>(a, a, V {} + minusItsRoundedSquare);
}

template <typename V>
void expectLanes(V x, float expected, const char* what)
{
    for (int k = 0; k < static_cast<int>(sizeof(V) / sizeof(float)); ++k)
        EXPECT_EQ(x[k], expected) << what << " lane " << k;
}

// Built for the processors the fused builds run on, as the engine's are.
JORV_WIDE_FMA_TARGET void fusedFourAndEight(fastmath::Float4& four, fastmath::Float8& eight, float& one) noexcept
{
    four = mulAddOfTheCase<true, fastmath::Float4>();
    eight = mulAddOfTheCase<true, fastmath::Float8>();
    one = fastmath::mulAdd<true>(justAboveOne, justAboveOne, minusItsRoundedSquare);
}
#if JORVQNT_AVX512
JORV_WIDEST_FMA_TARGET void fusedSixteen(fastmath::Float16& sixteen) noexcept
{
    sixteen = mulAddOfTheCase<true, fastmath::Float16>();
}
#endif
} // namespace

TEST(FastMath, MulAddRoundsOnceOnlyWhereFused)
{
    ASSERT_NE(twiceRounded, onceRounded);
    expectLanes(mulAddOfTheCase<false, fastmath::Float4>(), twiceRounded, "four lanes, not fused");
    EXPECT_EQ(fastmath::mulAdd<false>(justAboveOne, justAboveOne, minusItsRoundedSquare), twiceRounded);

    if (fastmath::hasAvx2Fma())
    {
        fastmath::Float4 four {};
        fastmath::Float8 eight {};
        float one = 0.0f;
        fusedFourAndEight(four, eight, one);
        expectLanes(four, onceRounded, "four lanes, fused");
        expectLanes(eight, onceRounded, "eight lanes, fused");
        EXPECT_EQ(one, onceRounded);
    }
#if JORVQNT_AVX512
    if (fastmath::hasAvx512())
    {
        fastmath::Float16 sixteen {};
        fusedSixteen(sixteen);
        expectLanes(sixteen, onceRounded, "sixteen lanes, fused");
    }
#endif
}

// The curves of the controls: within 1e-7 (4 + |y log2 x|) of the exact power
// over bases from 2^-40 to 2^8.3 and the exponents the engine and others use;
// 1 gives exactly 1, and bases or results below the smallest normal float give 0.
TEST(FastMath, PowerOfAPositiveBaseStaysWithinItsBound)
{
    double worst = 0.0;
    for (const float y : { 1.18f, 1.24f, 1.35f, 1.72f, 1.8f, 0.3f, 0.5f, 2.35f })
        for (double log2x = -40.0; log2x <= 8.3; log2x += 0.00037)
        {
            const float x = static_cast<float>(std::exp2(log2x));
            const double exact = std::pow(static_cast<double>(x), static_cast<double>(y));
            const double bound = 1e-7 * (4.0 + std::fabs(static_cast<double>(y) * std::log2(static_cast<double>(x))));
            worst = std::max(worst, std::fabs(static_cast<double>(fastmath::powOfPositive(x, y)) - exact) / exact / bound);
        }
    EXPECT_LT(worst, 1.0);

    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case { float x, y, expected; };
    const Case cases[] {
        { 1.0f, 1.35f, 1.0f }, { 1.0f, 0.3f, 1.0f }, { 0.0f, 1.35f, 0.0f }, { -0.0f, 1.72f, 0.0f },
        { tiny, 1.18f, 0.0f }, { 1.0e-38f, 1.8f, 0.0f }, { 1.0e-30f, 5.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fastmath::powOfPositive(c.x, c.y), c.expected) << c.x << " ^ " << c.y;

    // The power of two on its own (the tap motion's curve).
    double worstExp2 = 0.0;
    for (double t = -30.0; t <= 30.0; t += 0.00071)
        worstExp2 = std::max(worstExp2, std::fabs(static_cast<double>(fastmath::exp2Clamped(static_cast<float>(t))) / std::exp2(static_cast<double>(static_cast<float>(t))) - 1.0));
    EXPECT_LT(worstExp2, 3e-7);
    EXPECT_EQ(fastmath::exp2Clamped(0.0f), 1.0f);

    // Each lane of a vector is the same call on its own.
    const fastmath::Float4 x { 0.25f, 0.7f, 1.0f, 320.0f }, y { 1.72f, 1.24f, 1.35f, 0.61f };
    const fastmath::Float4 lanes = fastmath::powOfPositive(x, y);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(lanes[k], fastmath::powOfPositive(x[k], y[k])) << k;
}
