// Dragging a tap peak of the creature sculpts that custom tap: circling round
// its body side moves its position (the left side the other way), sideways
// motion adds to it, Shift is finer, and each drag is one history step.
#include "support/CreaturePlayFixture.h"

#include "plugin/taps/CustomTapMap.h"

#include <cmath>

namespace jorv::qnt::test
{
namespace
{
constexpr float sculptPi = 3.14159265358979f;
// Positions per radian of turn: half a turn (pi) is 1.52 pi / 4.523894 = 1.05557.
constexpr float sculptPerRadian = 1.52f / 4.523894f;
// A 400 px panel: a sideways drag of max(0.34 x 400, 80) = 136 px adds 0.42.
constexpr float sculptSidewaysSpan = 136.0f;

class CreatureSculpt : public CreaturePlayTest
{
protected:
    CreatureSculpt()
    {
        hearThreeTapsASide();
        makeFakePanel();
        rebuild();
    }

    juce::Point<float> peakOf(int tap) const { return panel->tapPeaks[(size_t) tap].peakPoint; }
    juce::Point<float> centreOf(int tap) const { return panel->bodyCentres[(size_t) panel->tapPeaks[(size_t) tap].side]; }
    float positionOf(int tap) const { return processor.getCustomTapMap().getCustomTapSnapshot().taps[(size_t) tap].position; }

    // The peak point of `tap` turned round its side's centre by `radians` (clockwise on screen).
    juce::Point<float> turned(int tap, float radians) const
    {
        const auto c = centreOf(tap), a = peakOf(tap) - c;
        return c + juce::Point<float>(a.x * std::cos(radians) - a.y * std::sin(radians), a.x * std::sin(radians) + a.y * std::cos(radians));
    }

    void setUpPeaksHitAtTheirPoints()
    {
        for (int t : { 0, 1, 2, 6, 7, 8 })
            ASSERT_EQ(panel->tapPeakAt(peakOf(t)), t) << t;
    }
};

TEST_F(CreatureSculpt, TurningRoundTheSideMovesThePositionTheLeftSideTheOtherWay)
{
    setUpPeaksHitAtTheirPoints();
    struct Case
    {
        const char* what;
        int tap;
        float radians;
        bool fine;
        float turnSign;
    };
    const Case cases[] {
        { "right, half a turn less a hair", 7, 0.999f * sculptPi, false, 1.0f },
        { "right, a quarter back", 8, -0.5f * sculptPi, false, 1.0f },
        { "left, the same half turn", 1, 0.999f * sculptPi, false, -1.0f },
        { "left, a quarter, fine", 0, 0.5f * sculptPi, true, -1.0f },
        { "right, a quarter, fine", 6, 0.5f * sculptPi, true, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto end = turned(c.tap, c.radians);
        const float sideways = (end.x - peakOf(c.tap).x) / sculptSidewaysSpan * 0.42f;
        const float expected = 1.0f + (c.turnSign * c.radians * sculptPerRadian + sideways) * (c.fine ? 0.32f : 1.0f);
        ASSERT_GT(expected, 0.05f);
        ASSERT_LT(expected, 2.35f);

        press(peakOf(c.tap));
        dragTo(end, c.fine ? leftButton.withFlags(juce::ModifierKeys::shiftModifier) : leftButton);
        EXPECT_NEAR(positionOf(c.tap), expected, 2.0e-4f) << c.what;
        release(end);
    }
    // By hand: half a turn moves 1.0556.
    EXPECT_NEAR(sculptPi * sculptPerRadian, 1.0556f, 1.0e-4f);
}

TEST_F(CreatureSculpt, ASidewaysDragAlongTheRayAdds042AndTheClampsHold)
{
    setUpPeaksHitAtTheirPoints();
    // The tap whose peak lies furthest sideways from its centre.
    int tap = 0;
    for (int t : { 0, 1, 2, 6, 7, 8 })
        if (std::abs(peakOf(t).x - centreOf(t).x) > std::abs(peakOf(tap).x - centreOf(tap).x))
            tap = t;
    const auto a = peakOf(tap), c = centreOf(tap);
    const float dir = a.x > c.x ? 1.0f : -1.0f;
    // On the ray from the centre through the peak: no turn, 136 px sideways.
    const auto end = c + (a - c) * (1.0f + sculptSidewaysSpan / std::abs(a.x - c.x));
    press(a);
    dragTo(end);
    EXPECT_NEAR(positionOf(tap), 1.0f + dir * 0.42f, 2.0e-4f);
    dragTo({ a.x + 5000.0f, a.y });
    EXPECT_FLOAT_EQ(positionOf(tap), 2.35f);
    dragTo({ a.x - 5000.0f, a.y });
    EXPECT_FLOAT_EQ(positionOf(tap), 0.05f);
    release(a);
}

TEST_F(CreatureSculpt, FourPixelsStartTheSculptAndEachDragIsOneNamedStep)
{
    setUpPeaksHitAtTheirPoints();
    const auto a = peakOf(2);
    const auto before = historySize();
    const auto startPosition = positionOf(2);
    ASSERT_FALSE(processor.getCustomTapMap().getCustomTapSnapshot().active);

    press(a);
    dragTo(a + juce::Point<float>(3.9f, 0.0f));
    EXPECT_FALSE(panel->tapSculptActive) << "3.9 px";
    EXPECT_EQ(positionOf(2), startPosition);
    dragTo(a + juce::Point<float>(4.0f, 0.0f));
    EXPECT_TRUE(panel->tapSculptActive) << "4 px";
    EXPECT_TRUE(processor.getCustomTapMap().getCustomTapSnapshot().active) << "the map goes on";
    EXPECT_EQ(processor.getEditorConnection().getPendingEditDescription(), "Sculpt tap L3");
    ASSERT_FALSE(calls.readouts.empty());
    EXPECT_TRUE(calls.readouts.back().sticky);
    EXPECT_TRUE(calls.readouts.back().text.startsWith("L3 POSITION ")) << calls.readouts.back().text;
    EXPECT_TRUE(calls.readouts.back().text.endsWith(" LEVEL 0.50 MOD PHASE 0.00")) << calls.readouts.back().text;

    for (int step = 1; step <= 10; ++step)
        dragTo(a + juce::Point<float>(4.0f + 6.0f * (float) step, 2.0f * (float) step));
    release(a + juce::Point<float>(64.0f, 20.0f));

    EXPECT_FALSE(panel->tapSculptActive);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastStepName(), "Sculpt tap");
    EXPECT_GE(panel->tapReleasePulse[2], 0.82f);
    EXPECT_GT(panel->releaseGlow, 0.0f);
}

TEST_F(CreatureSculpt, AClickWithoutMovementChangesNothingButPulsesTheTap)
{
    setUpPeaksHitAtTheirPoints();
    const auto a = peakOf(7);
    const auto before = historySize();
    const auto startPosition = positionOf(7);
    press(a);
    EXPECT_EQ(panel->pressedTapIndex, 7);
    EXPECT_EQ(panel->hoverTapIndex, 7);
    release(a);
    EXPECT_EQ(positionOf(7), startPosition);
    EXPECT_EQ(historySize(), before);
    EXPECT_GE(panel->tapReleasePulse[7], 0.42f);
    EXPECT_EQ(panel->pressedTapIndex, -1);
}

TEST_F(CreatureSculpt, ARightClickPressesNothing)
{
    setUpPeaksHitAtTheirPoints();
    press(peakOf(7), rightButton);
    EXPECT_EQ(panel->pressedTapIndex, -1);
    EXPECT_EQ(panel->pressedBodySide, -1);
}
} // namespace
} // namespace jorv::qnt::test
