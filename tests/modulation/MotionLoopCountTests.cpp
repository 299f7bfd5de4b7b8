/*
 * Checks fractionOfLoop against x - floor(x). The caller passes in a variable that holds the whole
 * loops of the position before, so one call can affect the next; the tests therefore run sequences
 * through one variable, first chosen jumps, then a long steady clock.
 */
#include "plugin/modulation/MotionLoopCount.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// A lane's phase keeps the whole loops of its last sample and asks the floor
// only when it leaves them; the fraction must be x - floor(x) bit for bit
// (signed zeros included) whatever came before.
using namespace jorv::qnt;

namespace
{
using jorv::qnt::test::bitsOf;
using jorv::qnt::test::notANumber;
using jorv::qnt::test::infinity;
using jorv::qnt::test::smallestSubnormalDouble;
} // namespace

TEST(MotionLoopCount, GivesTheFloorsFractionBitForBitAfterAnyHistory)
{
    struct Sequence
    {
        const char* name;
        std::vector<double> values;
    };
    // A fraction can come out as 1: the smallest negative subnormal less its floor of -1 rounds to
    // 1.0, and the function must return that too. Adding the smallest subnormal to 1.0 leaves
    // exactly 1.0.
    const std::vector<Sequence> sequences {
        { "creeping over whole numbers", { 0.0, 0.3, 0.7, 0.9999999999, 1.0, 1.0000000001, 1.5, 2.0, 2.25 } },
        { "signed zeros after a positive loop", { 0.5, -0.0, 0.0, -0.0, 0.25, 0.0 } },
        { "negatives and their whole numbers", { -0.5, -0.25, -1.0, -1.5, -0.0, -2.0, -1.9999999 } },
        { "jumps back and forth", { 3.7, 0.2, 3.2, 3.9, -7.5, 3.1 } },
        { "subnormals", { 0.5, smallestSubnormalDouble, -smallestSubnormalDouble, smallestSubnormalDouble, 1.0 + smallestSubnormalDouble, -smallestSubnormalDouble } },
        { "at and beyond two to the 52 and 53", { 4503599627370495.5, 4503599627370496.0, 4503599627370497.0, 9007199254740992.0,
                                                  9007199254740994.0, 9007199254740996.0, 1.0e300, -1.0e300, 0.5 } },
        { "non-finite in between", { 0.5, notANumber, 0.75, infinity, 0.8, -infinity, 1.5, notANumber, -0.0 } },
        { "just below and above a whole loop", { std::nextafter(1.0, 0.0), 1.0, std::nextafter(1.0, 2.0), std::nextafter(2.0, 1.0), 2.0 } },
    };
    for (const auto& sequence : sequences)
    {
        // Fresh for a sequence, then carried through it, so the state left by a NaN or an infinity
        // meets the value after it.
        double loops = 0.0;
        for (size_t k = 0; k < sequence.values.size(); ++k)
        {
            const double x = sequence.values[k];
            const double expected = x - std::floor(x);
            const double actual = fractionOfLoop(x, loops);
            // NaN has many bit patterns, so being NaN is enough here.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(actual)) << sequence.name << " step " << k;
            else
                EXPECT_EQ(bitsOf(actual), bitsOf(expected)) << sequence.name << " step " << k << ": " << x;
        }
    }
}

TEST(MotionLoopCount, MatchesTheFloorOverALongWalkOfAClock)
{
    // The motion clock steps by 1/48000 s; loops of 0.7 s to 4.6 s.
    for (const double loopSeconds : { 0.7, 1.825, 4.6, 0.02 })
    {
        double loops = 0.0, clock = 0.0;
        // 400000 steps are about 8.3 s: under two loops of 4.6 s, but more than 400 loops of 0.02
        // s.
        for (int n = 0; n < 400000; ++n, clock += 1.0 / 48000.0)
        {
            const double x = clock * (1.0 / loopSeconds);
            ASSERT_EQ(bitsOf(fractionOfLoop(x, loops)), bitsOf(x - std::floor(x))) << loopSeconds << " s, sample " << n;
        }
    }
}
