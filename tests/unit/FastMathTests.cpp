/*
 * Holds the fast math functions against the standard library. Sine and tanh are swept over dense
 * grids and their worst error is compared with one millionth, while zeros, infinities and NaN have
 * results of their own. The four-lane versions must equal the scalar ones exactly, so that code
 * may move between them without changing its output.
 */
#include "plugin/engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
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
        // The reference takes the phase after rounding to float, so the rounding of the input is
        // not counted as an error of the sine.
        const float phase = static_cast<float>(i) * 0.00001f + 0.0000037f;
        const double exact = std::sin(twoPi * static_cast<double>(phase));
        worst = std::max(worst, std::fabs(static_cast<double>(fastmath::sinCycles(phase)) - exact));
    }
    EXPECT_LT(worst, 1e-6);
}

TEST(FastMath, SineSpecialValues)
{
    EXPECT_EQ(fastmath::sinCycles(0.0f), 0.0f);
    // Whole cycles must give exactly zero, which std::sin of a rounded multiple of pi does not.
    EXPECT_EQ(fastmath::sinCycles(3.0f), 0.0f);
    EXPECT_NEAR(fastmath::sinCycles(0.25f), 1.0f, 2e-7);
    EXPECT_NEAR(fastmath::sinCycles(-0.25f), -1.0f, 2e-7);
    EXPECT_NEAR(fastmath::sinCycles(0.75f), -1.0f, 2e-7);
    // Non-finite phases give silence instead of a NaN that would spread through later sums.
    EXPECT_EQ(fastmath::sinCycles(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(fastmath::sinCycles(std::numeric_limits<float>::infinity()), 0.0f);
}

TEST(FastMath, TanhStaysWithinOneMillionth)
{
    double worst = 0.0;
    for (int i = -2000000; i <= 2000000; ++i)
    {
        // The sweep covers -12 to 12, where tanh is already within 1e-10 of 1; the loop below
        // samples the flat part beyond.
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
    // -1e-30 must go down to -1, where mere truncation would give 0. -8388607.5 lies just inside
    // 2^23, where floats still hold halves.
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
            // ASSERT stops at the first mismatch, sparing up to 160000 reports.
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
    // Compared exactly, so adding the lanes in another order could round differently and fail.
    EXPECT_EQ(fastmath::sumOfLanes(v), 6.2f);
}

TEST(FastMath, SelectIsExact)
{
    EXPECT_EQ(fastmath::select(true, 0.1f, 0.2f), 0.1f);
    EXPECT_EQ(fastmath::select(false, 0.1f, 0.2f), 0.2f);
    // -0.0f == 0.0f holds, so only the sign bit shows that the value was picked and not blended:
    // -0.0f * 1 + 1.0f * 0 would give +0.
    EXPECT_TRUE(std::signbit(fastmath::select(true, -0.0f, 1.0f)));
}
