// The XY pad as numbers: the square for a page size, the point-to-value
// mapping with its hit zone, and the follower's steps, each against values
// worked by hand from the layout and follower rules.
#include <gtest/gtest.h>

#include "editor/panels/MorphPadGeometry.h"

namespace jorv::qnt::test
{
namespace
{
namespace morphpad = ui::morphpad;
} // namespace

TEST(MorphPadGeometry, TheSquareForAPageSize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> pad;
        const char* why;
    };
    const Case cases[] {
        { 1000, 520, { 67, 68, 370, 370 }, "column 476, gutters 53 and 53, span 370, room 418" },
        { 1000, 300, { 239, 68, 198, 198 }, "room 198 under the span 370: right-aligned, x = 53 + 370 + 14 - 198" },
        { 1320, 920, { 67, 68, 616, 616 }, "sideW 560, column 722, span 616, room 818" },
        { 400, 200, { 67, 68, 150, 150 }, "span 70: never below 150, never left of 53 + 14" },
        { 100, 100, { 67, 46, 150, 150 }, "body 42: compact (top 12); narrower than the minimum, left-aligned" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(morphpad::padBounds(c.w, c.h), c.pad) << c.w << " x " << c.h << ": " << c.why;
}

TEST(MorphPadGeometry, CompactPagesTakeTheirColumnFromTheWholeWidth)
{
    // 900 x 90: contentH 66, headerH 34, body 32 (not above 44): compact.
    // contentW 872 >= 821: column 872 - 560 = 312; gutters 53, 53; span 206; room 32 - 22 = 10;
    // size 150; padX max(53 + 206 + 14 - 150, 67) = 123; padY 34 + 12 = 46.
    EXPECT_EQ(morphpad::padBounds(900, 90), juce::Rectangle<int>(123, 46, 150, 150));
    // 800 x 90: contentW 772 < 821: column 772; span 772 - 106 = 666; size 150; padX 53 + 666 + 14 - 150 = 583.
    EXPECT_EQ(morphpad::padBounds(800, 90), juce::Rectangle<int>(583, 46, 150, 150));
}

TEST(MorphPadGeometry, PointsMapToValuesWithYUpAndAHitZoneSixPixelsWide)
{
    const juce::Rectangle<int> pad { 67, 68, 370, 370 };
    struct Case
    {
        juce::Point<float> at;
        bool hits;
        juce::Point<float> value;
    };
    const Case cases[] {
        { { 67.0f, 438.0f }, true, { 0.0f, 0.0f } },
        { { 437.0f, 68.0f }, true, { 127.0f, 127.0f } },
        { { 252.0f, 253.0f }, true, { 63.5f, 63.5f } },
        { { 61.0f, 62.0f }, true, { 0.0f, 127.0f } },        // 6 px left and above: inside, clamped
        { { 60.9f, 200.0f }, false, { 0.0f, 81.69189f } },   // farther left: outside
        { { 442.9f, 443.9f }, true, { 127.0f, 0.0f } },     // under 6 px right and below
        { { 443.0f, 200.0f }, false, { 127.0f, 81.69189f } }, // 6 px right: outside (exclusive)
        { { 159.5f, 68.0f }, true, { 31.75f, 127.0f } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(morphpad::inHitZone(pad, c.at), c.hits) << c.at.x << ", " << c.at.y;
        const auto v = morphpad::valueAt(pad, c.at);
        EXPECT_NEAR(v.x, c.value.x, 1.0e-3f) << c.at.x;
        EXPECT_NEAR(v.y, c.value.y, 1.0e-3f) << c.at.y;
    }

    // Back to pixels: 0..127 across the square, the middle for a non-finite value.
    EXPECT_EQ(morphpad::pixelFor(pad, { 0.0f, 0.0f }), juce::Point<float>(67.0f, 438.0f));
    EXPECT_EQ(morphpad::pixelFor(pad, { 127.0f, 127.0f }), juce::Point<float>(437.0f, 68.0f));
    EXPECT_EQ(morphpad::pixelFor(pad, { 200.0f, -5.0f }), juce::Point<float>(437.0f, 438.0f));
    EXPECT_EQ(morphpad::pixelFor(pad, { NAN, INFINITY }), juce::Point<float>(252.0f, 253.0f));
}

TEST(MorphPadGeometry, CornersSitAtTheirPadPositions)
{
    const std::array<juce::Point<float>, 4> expected { { { 0.0f, 0.0f }, { 127.0f, 0.0f }, { 0.0f, 127.0f }, { 127.0f, 127.0f } } };
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(morphpad::cornerPosition(c), expected[(size_t) c]) << c;
}

TEST(MorphPadGeometry, TheFollowerChasesAJumpAtMostItsCapsPerStep)
{
    struct Case
    {
        bool quick;
        float afterOneStep;
        const char* why;
    };
    const Case cases[] {
        // 9 for the target's own move, then 118 left: 118 x 0.56 = 66 capped to 16.
        { false, 25.0f, "9 + 16" },
        // 118 x 0.64 = 75.5 capped to 18.
        { true, 27.0f, "9 + 18" },
    };
    for (const auto& c : cases)
    {
        morphpad::Follower f;
        f.update({ 0.0f, 0.0f }, false, c.quick);
        EXPECT_EQ(f.displayed, juce::Point<float>(0.0f, 0.0f)) << "the first update lands on its target";
        f.update({ 127.0f, 0.0f }, false, c.quick);
        EXPECT_NEAR(f.displayed.x, c.afterOneStep, 1.0e-4f) << c.why;
        EXPECT_FLOAT_EQ(f.displayed.y, 0.0f);
    }
}

TEST(MorphPadGeometry, TheFollowerClosesNearGapsByAFactorAndSnapsWhenClose)
{
    morphpad::Follower f;
    f.update({ 10.0f, 10.0f }, false, false);
    // The target stays put (no carry); 4 away: 4 x 0.78 = 3.12 of it, under the cap of 22.
    f.displayed = { 6.0f, 10.0f };
    f.update({ 10.0f, 10.0f }, false, false);
    EXPECT_NEAR(f.displayed.x, 6.0f + 3.12f, 1.0e-4f);
    // Quick: 0.88 left, x 0.82.
    f.update({ 10.0f, 10.0f }, false, true);
    EXPECT_NEAR(f.displayed.x, 9.12f + 0.88f * 0.82f, 1.0e-4f);
    // Within 0.025 it lands on the target.
    f.displayed = { 9.98f, 10.0f };
    f.update({ 10.0f, 10.0f }, false, false);
    EXPECT_EQ(f.displayed, juce::Point<float>(10.0f, 10.0f));

    // A snap (an open pad gesture) and a reset both land at once; non-finite targets are the middle.
    f.update({ 120.0f, 3.0f }, true, false);
    EXPECT_EQ(f.displayed, juce::Point<float>(120.0f, 3.0f));
    f.reset();
    f.update({ NAN, 500.0f }, false, false);
    EXPECT_EQ(f.displayed, juce::Point<float>(63.5f, 127.0f));
}
} // namespace jorv::qnt::test
