#include "plugin/core/Rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace jorv::qnt;

namespace
{
// The rounding discreteIndex is held to: clamp in double, then std::nearbyint
// in the default rounding mode, a non-finite value giving the fallback.
int referenceIndex(float value, int lo, int hi, int fallback)
{
    if (! std::isfinite(value))
        return fallback;
    const double clamped = std::clamp(static_cast<double>(value), static_cast<double>(lo), static_cast<double>(hi));
    return static_cast<int>(std::nearbyint(clamped));
}

struct IndexCase
{
    float value;
    int lo, hi, fallback;
};

TEST(DiscreteIndex, MatchesNearbyintOverHostileValues)
{
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float below = std::nextafter(0.5f, 0.0f), above = std::nextafter(0.5f, 1.0f);

    std::vector<IndexCase> cases {
        // halves go to the even neighbour, on both sides of zero
        { 0.5f, -10, 10, 7 }, { 1.5f, -10, 10, 7 }, { 2.5f, -10, 10, 7 }, { 3.5f, -10, 10, 7 },
        { -0.5f, -10, 10, 7 }, { -1.5f, -10, 10, 7 }, { -2.5f, -10, 10, 7 }, { -3.5f, -10, 10, 7 },
        // just either side of a half
        { below, -10, 10, 7 }, { above, -10, 10, 7 }, { -below, -10, 10, 7 }, { -above, -10, 10, 7 },
        { 2.4999998f, -10, 10, 7 }, { 2.5000002f, -10, 10, 7 }, { -2.4999998f, -10, 10, 7 }, { -2.5000002f, -10, 10, 7 },
        // zeros, tiny and subnormal values
        { 0.0f, -10, 10, 7 }, { -0.0f, -10, 10, 7 }, { 1.0e-38f, -10, 10, 7 }, { -1.0e-45f, -10, 10, 7 },
        { std::numeric_limits<float>::denorm_min(), -10, 10, 7 }, { -std::numeric_limits<float>::min(), -10, 10, 7 },
        // whole numbers and ordinary fractions
        { 6.0f, 0, 6, 0 }, { 5.7f, 0, 6, 0 }, { 5.3f, 0, 6, 0 }, { -5.7f, -6, 0, 0 }, { -5.3f, -6, 0, 0 },
        { 0.99999994f, 0, 6, 0 }, { -0.99999994f, -6, 6, 0 },
        // clamping at either bound, including a half beyond a bound
        { 6.5f, 0, 6, 0 }, { 100.0f, 0, 6, 0 }, { -0.5f, 0, 6, 0 }, { -3.0f, 0, 6, 0 }, { 0.5f, 1, 6, 0 },
        { 9.5f, 0, 9, 0 }, { -48.5f, -48, 48, 0 }, { 48.5f, -48, 48, 0 },
        // huge and extreme values against the int range
        { 3.0e38f, INT_MIN, INT_MAX, 0 }, { -3.0e38f, INT_MIN, INT_MAX, 0 }, { 2147483520.0f, INT_MIN, INT_MAX, 0 },
        { -2147483648.0f, INT_MIN, INT_MAX, 0 }, { 8388607.5f, INT_MIN, INT_MAX, 0 }, { -8388607.5f, INT_MIN, INT_MAX, 0 },
        { 4194303.5f, INT_MIN, INT_MAX, 0 }, { -4194304.5f, INT_MIN, INT_MAX, 0 }, { 16777217.0f, INT_MIN, INT_MAX, 0 },
        { 1.0e9f, -1000, 1000, 0 }, { -1.0e9f, -1000, 1000, 0 },
        // non-finite values take the fallback
        { nan, 0, 6, 3 }, { -nan, 0, 6, 3 }, { inf, 0, 6, 4 }, { -inf, 0, 6, -2 }, { nan, 0, 6, 0 },
        // a degenerate range
        { 2.5f, 2, 2, 0 }, { -7.0f, 3, 3, 0 },
    };
    for (int k = -400; k <= 400; ++k) // every quarter step over -100..100
        cases.push_back({ static_cast<float>(k) * 0.25f, -70, 70, 0 });

    for (const auto& c : cases)
        EXPECT_EQ(discreteIndex(c.value, c.lo, c.hi, c.fallback), referenceIndex(c.value, c.lo, c.hi, c.fallback))
            << "value " << c.value << " in " << c.lo << ".." << c.hi;
}

// Floats of every exponent and sign (bit patterns at a stride that is not a
// power of two, so every mantissa position moves), against every kind of
// bounds: the small ranges of the settings, ranges at and beyond 2^22 where
// the rounding changes from float to double, and the whole int range.
TEST(DiscreteIndex, MatchesNearbyintForFloatsOfEveryExponentAndAnyBounds)
{
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    constexpr int b = 1 << 22;
    const std::pair<int, int> bounds[] {
        { 0, 6 },   { 0, 9 },       { -1000, 1000 }, { -48, 48 },           { 0, 127 },        { -127, 127 },
        { 3, 3 },   { -b, b },      { -b - 1, b },   { -b, b + 1 },         { b - 3, b + 3 },  { -b - 3, -b + 3 },
        { 0, 1 << 23 }, { -(1 << 24), 1 << 24 }, { INT_MIN, INT_MAX }, { -2000000000, 2000000000 },
    };
    std::vector<float> values;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 40961)
    {
        float v;
        const auto word = static_cast<std::uint32_t>(bits);
        std::memcpy(&v, &word, sizeof(v));
        values.push_back(v);
    }
    for (const float edge : { 8388607.5f, 8388608.0f, 8388609.0f, 4194303.5f, 4194304.0f, 4194304.5f, 4194305.0f, 12582912.0f,
                              16777215.0f, 16777216.0f, 0.49999997f, 0.5f, 1.5f, 2.5f })
    {
        values.push_back(edge);
        values.push_back(-edge);
    }

    for (const auto& [lo, hi] : bounds)
        for (const float v : values)
            ASSERT_EQ(discreteIndex(v, lo, hi, -5), referenceIndex(v, lo, hi, -5)) << "value " << v << " in " << lo << ".." << hi;
}

TEST(DiscreteIndex, HalvesGoToTheEvenNeighbour)
{
    const struct
    {
        float value;
        int expected;
    } cases[] { { 0.5f, 0 }, { 1.5f, 2 }, { 2.5f, 2 }, { -0.5f, 0 }, { -1.5f, -2 }, { -2.5f, -2 }, { 5.5f, 6 }, { 6.5f, 6 } };
    for (const auto& c : cases)
        EXPECT_EQ(discreteIndex(c.value, -10, 10), c.expected) << c.value;
}
} // namespace
