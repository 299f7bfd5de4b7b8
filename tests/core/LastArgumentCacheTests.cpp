#include "plugin/core/LastArgumentCache.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

using namespace jorv::qnt;

namespace
{
using jorv::qnt::test::bitsOf;

float fromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof(x));
    return x;
}
} // namespace

// A cached result must always be the function's own result for that very
// argument: arguments that compare equal but differ in their bits (+0 and -0)
// must not share one, and a NaN must find its result again.
TEST(LastArgumentCache, ReturnsTheFunctionsResultForEveryArgumentInTurn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float otherNan = fromBits(bitsOf(nan) | 1u);
    const float arguments[] { 0.0f, -0.0f, -0.0f, 0.0f, nan, nan, otherNan, nan, 1.0f, 1.0f, 1.0000001f,
                              std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0.5f, 0.5f };

    LastArgumentCache<std::uint32_t> cache;
    for (const float x : arguments)
        EXPECT_EQ(cache.get(x, [](float y) { return bitsOf(y); }), bitsOf(x)) << x;

    // After a clear the function runs again, as its other inputs may have changed.
    cache.clear();
    EXPECT_EQ(cache.get(0.5f, [](float) { return 7u; }), 7u);
}
