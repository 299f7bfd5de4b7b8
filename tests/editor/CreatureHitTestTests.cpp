// What is under the pointer on the creature: tap peaks by relative distance
// (a muted one handicapped), body outlines, the panel half between them, and
// what hovering tells the editor.
#include "support/CreaturePlayFixture.h"

#include <cmath>

namespace jorv::qnt::test
{
namespace
{
void placeTapPeak(CreaturePlayPanel& panel, int tap, juce::Point<float> at, float radius, bool muted = false, bool present = true)
{
    auto& peak = panel.tapPeaks[(size_t) tap];
    peak.tapIndex = tap;
    peak.side = tap < 6 ? 0 : 1;
    peak.peakPoint = at;
    peak.radius = radius;
    peak.muted = muted;
    peak.present = present;
}

// Two overlapping ellipses: left 50..210, right 190..350, both 50..250 high.
void placeOverlappingBodies(CreaturePlayPanel& panel)
{
    const juce::Rectangle<float> left(50.0f, 50.0f, 160.0f, 200.0f), right(190.0f, 50.0f, 160.0f, 200.0f);
    panel.bodyOutlines[0].clear();
    panel.bodyOutlines[0].addEllipse(left);
    panel.bodyOutlines[1].clear();
    panel.bodyOutlines[1].addEllipse(right);
    panel.bodyBounds = { left, right };
}

using CreatureHitTest = CreaturePlayTest;

TEST_F(CreatureHitTest, TheBestPeakIsTheNearestRelativeToItsRadiusAndMutedPeaksPayAHandicap)
{
    struct Case
    {
        const char* what;
        bool firstMuted;
        float x;
        int expected;
    };
    // Peak 2 at x 100 and peak 7 at x 140, both of radius 40, on y 100.
    const Case cases[] {
        { "equal relative distance: the earlier", false, 120.0f, 2 },
        { "nearer to the later", false, 121.0f, 7 },
        { "muted, 0.25 of a radius closer: it wins", true, 115.0f, 2 },
        { "muted, only 0.15 of a radius closer: it loses", true, 117.0f, 7 },
        { "muted, as close as the other: it loses", true, 120.0f, 7 },
        { "beyond both radii", false, 190.0f, -1 },
    };
    auto& p = makeFakePanel();
    for (const auto& c : cases)
    {
        for (auto& peak : p.tapPeaks)
            peak = {};
        placeTapPeak(p, 2, { 100.0f, 100.0f }, 40.0f, c.firstMuted);
        placeTapPeak(p, 7, { 140.0f, 100.0f }, 40.0f);
        EXPECT_EQ(p.tapPeakAt({ c.x, 100.0f }), c.expected) << c.what;
    }

    // A peak not present is never hit; a radius below 1 counts as 1.
    for (auto& peak : p.tapPeaks)
        peak = {};
    placeTapPeak(p, 3, { 50.0f, 50.0f }, 30.0f, false, false);
    placeTapPeak(p, 9, { 200.0f, 200.0f }, 0.2f);
    EXPECT_EQ(p.tapPeakAt({ 50.0f, 50.0f }), -1);
    EXPECT_EQ(p.tapPeakAt({ 200.9f, 200.0f }), 9);
    EXPECT_EQ(p.tapPeakAt({ 201.1f, 200.0f }), -1);
}

TEST_F(CreatureHitTest, BodySidesByOutlineAndThePanelHalfWhereNoneIsHit)
{
    struct Case
    {
        float x, y;
        int outline, resolved;
    };
    const Case cases[] {
        { 100.0f, 150.0f, 0, 0 },  { 300.0f, 150.0f, 1, 1 },  { 195.0f, 150.0f, 0, 0 }, // inside both: the half
        { 205.0f, 150.0f, 1, 1 },  { 199.9f, 20.0f, -1, 0 }, { 200.0f, 20.0f, -1, 1 },  { 10.0f, 290.0f, -1, 0 },
        { -1.0f, 150.0f, -1, -1 }, { 400.0f, 150.0f, -1, -1 }, { 100.0f, 300.0f, -1, -1 },
    };
    auto& p = makeFakePanel();
    placeOverlappingBodies(p);
    for (const auto& c : cases)
    {
        EXPECT_EQ(p.bodySideAt({ c.x, c.y }), c.outline) << c.x << ", " << c.y;
        EXPECT_EQ(p.resolvedBodySideAt({ c.x, c.y }), c.resolved) << c.x << ", " << c.y;
    }

    p.setSize(0, 300);
    EXPECT_EQ(p.bodySideAt({ 100.0f, 150.0f }), -1) << "an empty panel finds nothing";
    EXPECT_EQ(p.resolvedBodySideAt({ 0.0f, 150.0f }), -1);
}

TEST_F(CreatureHitTest, HoveringARightBodyPeakLightsTheRightSidesTargetsAndWakesTheTimer)
{
    hearThreeTapsASide();
    auto& p = makeFakePanel();
    rebuild();
    int tap = -1;
    for (int t = 6; t < 12 && tap < 0; ++t)
        if (p.tapPeaks[(size_t) t].present && p.tapPeakAt(p.tapPeaks[(size_t) t].peakPoint) == t)
            tap = t;
    ASSERT_GE(tap, 0);
    ASSERT_FALSE(p.isTimerRunning());

    p.mouseMove(eventOn(p, p.tapPeaks[(size_t) tap].peakPoint, {}));
    EXPECT_EQ(p.hoverTapIndex, tap);
    EXPECT_EQ(p.hoverBodySide, -1);
    // The right side plays "delay" (bit 0) and "feedback" (bit 4) by default.
    ASSERT_FALSE(calls.masks.empty());
    EXPECT_EQ(calls.masks.back(), 1 | 16);
    EXPECT_EQ(calls.focuses.back(), 0);
    EXPECT_EQ(calls.readouts.back().text, "R" + juce::String(tap - 5) + " POSITION 1.000 LEVEL 0.50 MOD PHASE 0.00");
    EXPECT_FALSE(calls.readouts.back().sticky);
    EXPECT_TRUE(p.isTimerRunning());
    EXPECT_EQ(p.getTimerInterval(), 16);
    EXPECT_EQ(p.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
}

TEST_F(CreatureHitTest, BetweenTheOutlinesTheHalfSpeaksButNoSideIsHovered)
{
    auto& p = makeFakePanel();
    // Far from both bodies, in the left half: the left side's depth (bit 1) and speed (bit 2).
    p.mouseMove(eventOn(p, { 3.0f, 297.0f }, {}));
    EXPECT_EQ(p.hoverTapIndex, -1);
    EXPECT_EQ(p.hoverBodySide, -1);
    EXPECT_EQ(calls.masks.back(), 2 | 4);
    EXPECT_EQ(calls.focuses.back(), 1);
    EXPECT_TRUE(calls.readouts.back().text.startsWith("L+R X DEPTH ")) << calls.readouts.back().text;

    // Leaving clears the hover and tells the editor.
    p.mouseExit(eventOn(p, { 500.0f, 10.0f }, {}));
    EXPECT_EQ(calls.masks.back(), 0);
    EXPECT_EQ(calls.focuses.back(), -1);
    EXPECT_TRUE(calls.readouts.back().text.isEmpty());
    EXPECT_TRUE(p.hoverReadoutText.isEmpty());
}
} // namespace
} // namespace jorv::qnt::test
