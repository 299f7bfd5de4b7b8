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
        const float phase = static_cast<float>(i) * 0.00001f + 0.0000037f;
        const double exact = std::sin(twoPi * static_cast<double>(phase));
        worst = std::max(worst, std::fabs(static_cast<double>(fastmath::sinCycles(phase)) - exact));
    }
    EXPECT_LT(worst, 1e-6);
}

TEST(FastMath, SineSpecialValues)
{
    EXPECT_EQ(fastmath::sinCycles(0.0f), 0.0f);
    EXPECT_EQ(fastmath::sinCycles(3.0f), 0.0f);
    EXPECT_NEAR(fastmath::sinCycles(0.25f), 1.0f, 2e-7);
    EXPECT_NEAR(fastmath::sinCycles(-0.25f), -1.0f, 2e-7);
    EXPECT_NEAR(fastmath::sinCycles(0.75f), -1.0f, 2e-7);
    EXPECT_EQ(fastmath::sinCycles(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(fastmath::sinCycles(std::numeric_limits<float>::infinity()), 0.0f);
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
