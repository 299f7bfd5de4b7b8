// What reloading an XY corner makes of its tap-map slots, against the reload's
// rules worked by hand: clamps, the phase wrap, the polarity floor, the
// rounded movement shape, the neutral tap for a non-finite value, and the
// editing scopes kept from the map in force.
#include <gtest/gtest.h>

#include "editor/panels/MorphCornerReload.h"

#include <cmath>
#include <limits>

namespace jorv::qnt::test
{
// Each case changes one slot of an otherwise zeroed corner, so the result can come from that slot
// alone. Taps 0 and 11 are the two ends of the range, and tap 7 is a second one on side 1.
TEST(MorphCornerReload, TapSlotsFollowTheReloadRules)
{
    struct Case
    {
        const char* what;
        int slotOffset; // 0 position, 1 level, 2 phase, 3 polarity
        float stored;
        float expected;
    };
    // A polarity close to zero loses its sign: -0.00009 reloads as +1, not -1. Phase wraps where
    // the other slots clamp, so 2.5 becomes 0.5 and not 1.
    const Case cases[] {
        { "polarity 0.00005 reloads as 1", 3, 0.00005f, 1.0f },
        { "polarity -0.00009 reloads as 1", 3, -0.00009f, 1.0f },
        { "polarity -3 is clamped", 3, -3.0f, -1.0f },
        { "polarity 0.5 stays", 3, 0.5f, 0.5f },
        { "position 3.0 reloads as 2.35", 0, 3.0f, 2.35f },
        { "position 0 reloads as 0.05", 0, 0.0f, 0.05f },
        { "a non-finite position is 1", 0, std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { "phase -0.25 reloads as 0.75", 2, -0.25f, 0.75f },
        { "phase 2.5 wraps to 0.5", 2, 2.5f, 0.5f },
        { "a non-finite phase is 0", 2, std::numeric_limits<float>::infinity(), 0.0f },
        { "level 1.4 is clamped", 1, 1.4f, 1.0f },
        { "a non-finite level is 0", 1, std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { "a non-finite polarity is 1", 3, -std::numeric_limits<float>::infinity(), 1.0f },
    };
    for (const auto& c : cases)
        for (const int tap : { 0, 7, 11 })
        {
            MorphCapture corner {};
            // Each tap has four consecutive slots from 88 on: the polarity of tap 7 is at 88 + 28
            // + 3 = 119, and that of tap 11 at 135, right before the movement shapes at 136.
            corner[(size_t) (88 + 4 * tap + c.slotOffset)] = c.stored;
            const auto map = ui::customTapMapFromMorphCapture(corner, CustomTapSnapshot {});
            const auto& t = map.taps[(size_t) tap];
            // The order must match slotOffset, which picks the member to compare.
            const float values[] { t.position, t.level, t.phase, t.polarity };
            EXPECT_NEAR(values[c.slotOffset], c.expected, 1.0e-6f) << c.what << ", tap " << tap;
            EXPECT_EQ(t.side, tap >= 6 ? 1 : 0);
        }
}

TEST(MorphCornerReload, ShapesRoundHalvesAwayFromZeroAndMutesAreSwitches)
{
    // 0.5 giving 1 tells this rounding from round-half-to-even, which would give 0. 2.6 rounds to
    // 3 and is then held at 2.
    const std::pair<float, int> shapes[] { { 1.5f, 2 }, { 0.5f, 1 }, { 0.49f, 0 }, { 2.6f, 2 }, { -1.0f, 0 }, { NAN, 0 } };
    for (const auto& [stored, expected] : shapes)
    {
        MorphCapture corner {};
        // Shapes take one slot per tap from 136, mutes one per tap from 148. The mutes of taps 4
        // and 5 straddle the threshold: 0.5 itself counts as muted.
        corner[136 + 4] = stored;
        corner[148 + 4] = 0.5f;
        corner[148 + 5] = 0.49f;
        const auto map = ui::customTapMapFromMorphCapture(corner, CustomTapSnapshot {});
        EXPECT_EQ(map.taps[4].movementShape, expected) << stored;
        EXPECT_TRUE(map.taps[4].muted);
        EXPECT_FALSE(map.taps[5].muted);
    }
}

TEST(MorphCornerReload, MapWideValuesAreClampedAndScopesKept)
{
    MorphCapture corner {};
    corner[83] = 0.5f;   // on
    corner[84] = 1.7f;   // spread
    corner[85] = -0.3f;  // skew
    corner[86] = -0.2f;  // alternate polarity
    corner[87] = std::numeric_limits<float>::quiet_NaN(); // jitter
    corner[160] = -4.0f;
    corner[161] = 0.25f;
    // Infinity becomes the neutral 0, not the upper limit that a plain clamp would give.
    corner[162] = std::numeric_limits<float>::infinity();
    corner[163] = -0.75f;
    // The two scopes differ, so swapping them would show.
    CustomTapSnapshot current;
    current.spreadScope = 2;
    current.skewScope = 1;
    const auto map = ui::customTapMapFromMorphCapture(corner, current);
    EXPECT_TRUE(map.active);
    EXPECT_FLOAT_EQ(map.spread, 1.0f);
    EXPECT_FLOAT_EQ(map.skew, -0.3f);
    EXPECT_FLOAT_EQ(map.alternatePolarity, 0.0f);
    EXPECT_FLOAT_EQ(map.jitter, 0.0f);
    EXPECT_FLOAT_EQ(map.spreadLeftOffset, -1.0f);
    EXPECT_FLOAT_EQ(map.spreadRightOffset, 0.25f);
    EXPECT_FLOAT_EQ(map.skewLeftOffset, 0.0f);
    EXPECT_FLOAT_EQ(map.skewRightOffset, -0.75f);
    EXPECT_EQ(map.spreadScope, 2);
    EXPECT_EQ(map.skewScope, 1);

    corner[83] = 0.49f;
    EXPECT_FALSE(ui::customTapMapFromMorphCapture(corner, current).active);
}
} // namespace jorv::qnt::test
