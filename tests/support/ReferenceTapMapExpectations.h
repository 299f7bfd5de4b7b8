/*
 * Converts a plug-in tap snapshot into the reference map form and checks a snapshot against such a
 * map. The conversion copies values unchanged and applies no range rules, so an out-of-range value
 * stays as it is. The comparison uses only EXPECT checks, so one mismatch does not stop the rest
 * and a single run reports them all.
 */
#pragma once

#include "plugin/taps/CustomTapTypes.h"
#include "support/RecipeReference.h"

#include <gtest/gtest.h>

#include <string>

namespace jorv::qnt::test
{
// A plug-in map as the references describe one (both scopes as one).
inline recipe_reference::Map referenceMapOf(const CustomTapSnapshot& s)
{
    recipe_reference::Map m;
    m.active = s.active;
    m.spread = s.spread;
    m.skew = s.skew;
    m.spreadLeftOffset = s.spreadLeftOffset;
    m.spreadRightOffset = s.spreadRightOffset;
    m.skewLeftOffset = s.skewLeftOffset;
    m.skewRightOffset = s.skewRightOffset;
    // Only the spread scope is taken: a snapshot whose skewScope differs loses that value here and
    // would fail the skewScope check below against its own map.
    m.scope = s.spreadScope;
    m.alternatePolarity = s.alternatePolarity;
    m.jitter = s.jitter;
    // The braces fill Tap by position, so their order must match its declaration: position, level,
    // phase, polarity, shape, muted.
    for (size_t t = 0; t < m.taps.size(); ++t)
        m.taps[t] = { s.taps[t].position, s.taps[t].level, s.taps[t].phase, s.taps[t].polarity, s.taps[t].movementShape, s.taps[t].muted };
    return m;
}

// A map the plug-in made against the one a reference worked out: every global,
// both scopes and all twelve taps.
inline void expectTapMapFollowsReference(const CustomTapSnapshot& actual, const recipe_reference::Map& expected, float tolerance)
{
    EXPECT_EQ(actual.active, expected.active);
    EXPECT_NEAR(actual.spread, expected.spread, tolerance);
    EXPECT_NEAR(actual.skew, expected.skew, tolerance);
    EXPECT_NEAR(actual.spreadLeftOffset, expected.spreadLeftOffset, tolerance);
    EXPECT_NEAR(actual.spreadRightOffset, expected.spreadRightOffset, tolerance);
    EXPECT_NEAR(actual.skewLeftOffset, expected.skewLeftOffset, tolerance);
    EXPECT_NEAR(actual.skewRightOffset, expected.skewRightOffset, tolerance);
    EXPECT_EQ(actual.spreadScope, expected.scope);
    EXPECT_EQ(actual.skewScope, expected.scope);
    EXPECT_NEAR(actual.alternatePolarity, expected.alternatePolarity, tolerance);
    EXPECT_NEAR(actual.jitter, expected.jitter, tolerance);
    for (size_t t = 0; t < expected.taps.size(); ++t)
    {
        // Adds the zero-based tap index to failures in this pass, since the failing line alone
        // does not tell which tap differed.
        SCOPED_TRACE("tap " + std::to_string(t));
        const auto& got = actual.taps[t];
        const auto& want = expected.taps[t];
        EXPECT_NEAR(got.position, want.position, tolerance);
        EXPECT_NEAR(got.level, want.level, tolerance);
        EXPECT_NEAR(got.phase, want.phase, tolerance);
        EXPECT_NEAR(got.polarity, want.polarity, tolerance);
        EXPECT_EQ(got.movementShape, want.shape);
        EXPECT_EQ(got.muted, want.muted);
    }
}
} // namespace jorv::qnt::test
