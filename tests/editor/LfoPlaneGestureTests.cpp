// The LFO motion plane played with the mouse: where a press lands in speed,
// depth, offset and phase, which parameters each kind of press moves, and
// that every drag is one balanced host gesture per parameter and one step.
#include "support/LfoPageFixture.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

namespace jorv::qnt::test
{
namespace
{
class LfoPlaneGestureTest : public LfoPageTest
{
protected:
    // The point of the plot at a speed/phase value x and a depth/offset value
    // y (both in 0..127 units): the plot is inset 8 px left and right and 5 px
    // top and bottom, and 127 units span 0.47 of its height above its centre.
    static juce::Point<float> pointAt(const Panel::LfoMotionPlane& plane, float x, float y)
    {
        const float plotW = (float) plane.getWidth() - 16.0f, plotH = (float) plane.getHeight() - 10.0f;
        return { 8.0f + x / 127.0f * plotW, 0.5f * plotH + 5.0f - y / 127.0f * 0.47f * plotH };
    }

    static void pressPlane(Panel& p, juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        p.motionPlane.mouseDown(eventOn(p.motionPlane, at, mods.withFlags(juce::ModifierKeys::leftButtonModifier)));
    }
    static void releasePlane(Panel& p, juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        p.motionPlane.mouseUp(eventOn(p.motionPlane, at, mods));
    }
    static void clickPlane(Panel& p, juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        pressPlane(p, at, mods);
        releasePlane(p, at, mods);
    }
};
} // namespace

TEST_F(LfoPlaneGestureTest, APressSetsSpeedAcrossAndDepthUpWithADeadZoneAtTheCentre)
{
    auto& p = showLfo(1);
    ASSERT_GT(p.motionPlane.getHeight(), 100);
    struct Case
    {
        float x, y;
        float speed, depth;
    };
    const Case cases[] {
        // The dead zone reaches 5 units either side of the centre line (just
        // inside: 4.99, as a pixel position rounds either way of exactly 5).
        { 63.5f, 0.0f, 63.5f, 0.0f },  { 40.0f, 4.99f, 40.0f, 0.0f },    { 40.0f, -4.99f, 40.0f, 0.0f },
        { 40.0f, 5.02f, 40.0f, 5.02f },
        { 40.0f, 6.0f, 40.0f, 6.0f },  { 10.0f, -6.0f, 10.0f, -6.0f },   { 0.0f, 90.0f, 0.0f, 90.0f },
        { 127.0f, 30.0f, 127.0f, 30.0f }, { -20.0f, 300.0f, 0.0f, 127.0f }, { 200.0f, -300.0f, 127.0f, -127.0f },
    };
    for (const auto& c : cases)
    {
        set("lfo1Depth", 50.0f);
        settleHistory();
        const auto entriesBefore = historySize();
        ParameterGestureWatch watch(processor);
        clickPlane(p, pointAt(p.motionPlane, c.x, c.y));
        EXPECT_NEAR(plainValue("lfo1Speed"), c.speed, 0.011) << c.x << ", " << c.y;
        EXPECT_NEAR(plainValue("lfo1Depth"), c.depth, 0.011) << c.x << ", " << c.y;
        EXPECT_EQ(watch.begun["lfo1Speed"], 1);
        EXPECT_EQ(watch.begun["lfo1Depth"], 1);
        EXPECT_TRUE(watch.allClosed());
        EXPECT_EQ(watch.begun.count("lfo1Offset"), 0u);
        EXPECT_EQ(historySize(), entriesBefore + 1);
        EXPECT_EQ(lastStepName(), "Edit LFO motion plane");
    }
}

TEST_F(LfoPlaneGestureTest, TheHandleZoneMovesOffsetAloneAndShiftMovesOffsetAndPhase)
{
    auto& p = showLfo(2);
    set("lfo2Speed", 20.0f);
    set("lfo2Depth", 33.0f);
    const float plotW = (float) p.motionPlane.getWidth() - 16.0f;
    const auto onOffsetLine = pointAt(p.motionPlane, 0.0f, 0.0f).withX(8.0f + plotW - 12.0f).translated(0.0f, 6.0f);

    // On the offset line near the right edge, then dragged up to 40 units: OFFSET alone.
    {
        settleHistory();
        const auto entriesBefore = historySize();
        ParameterGestureWatch watch(processor);
        pressPlane(p, onOffsetLine);
        const auto up = pointAt(p.motionPlane, 60.0f, 40.0f);
        p.motionPlane.mouseDrag(eventOn(p.motionPlane, up, leftButton));
        releasePlane(p, up);
        EXPECT_NEAR(plainValue("lfo2Offset"), 40.0f, 0.011);
        EXPECT_FLOAT_EQ(plainValue("lfo2Speed"), 20.0f);
        EXPECT_FLOAT_EQ(plainValue("lfo2Depth"), 33.0f);
        EXPECT_EQ(watch.begun["lfo2Offset"], 1);
        EXPECT_EQ(watch.begun.count("lfo2Speed") + watch.begun.count("lfo2Depth"), 0u);
        EXPECT_TRUE(watch.allClosed());
        EXPECT_EQ(historySize(), entriesBefore + 1);
        EXPECT_EQ(readout(), "LFO 2 OFFSET 40.00 / BIAS");
    }

    // Shift anywhere, the handle zone too: OFFSET by height, PHASE across; the dead zone holds.
    const std::pair<juce::Point<float>, std::pair<float, float>> shiftPresses[] {
        { pointAt(p.motionPlane, 31.75f, -20.0f), { -20.0f, 31.75f } },
        { pointAt(p.motionPlane, 127.0f, 4.0f), { 0.0f, 127.0f } },
    };
    for (const auto& [at, expected] : shiftPresses)
    {
        ParameterGestureWatch watch(processor);
        clickPlane(p, at, shift);
        EXPECT_NEAR(plainValue("lfo2Offset"), expected.first, 0.011);
        EXPECT_NEAR(plainValue("lfo2Phase"), expected.second, 0.011);
        EXPECT_FLOAT_EQ(plainValue("lfo2Speed"), 20.0f);
        EXPECT_EQ(watch.begun["lfo2Phase"], 1);
        EXPECT_TRUE(watch.allClosed());
        EXPECT_EQ(lastStepName(), "Edit LFO motion plane");
        EXPECT_TRUE(readout().startsWith("LFO 2 OFS ")) << readout();
    }
}

TEST_F(LfoPlaneGestureTest, ADoubleClickOffTheCentreLineIsThreeGesturesAndTwoSteps)
{
    auto& p = showLfo(3);
    set("lfo3Depth", 0.0f);
    settleHistory();
    const auto entriesBefore = historySize();
    ParameterGestureWatch watch(processor);
    const auto at = pointAt(p.motionPlane, 40.0f, 50.0f);
    clickPlane(p, at);
    EXPECT_NEAR(plainValue("lfo3Depth"), 50.0f, 0.011);
    clickPlane(p, at);
    p.motionPlane.mouseDoubleClick(eventOn(p.motionPlane, at, {}, 2));
    EXPECT_NEAR(plainValue("lfo3Speed"), 40.0f, 0.011);
    EXPECT_FLOAT_EQ(plainValue("lfo3Depth"), 0.0f);
    for (const auto* id : { "lfo3Speed", "lfo3Depth" })
    {
        EXPECT_EQ(watch.begun[id], 3) << id;
        EXPECT_EQ(watch.ended[id], 3) << id;
    }
    EXPECT_EQ(historySize(), entriesBefore + 2) << "the unchanged second press adds none";
    EXPECT_EQ(lastStepName(), "Edit LFO motion plane");
    EXPECT_FALSE(p.planeGestureActive);
}

TEST_F(LfoPlaneGestureTest, ARightClickOpensTheMultiplierMenuAndEditsNothing)
{
    auto& p = showLfo(1);
    set("lfo1Depth", 12.0f);
    settleHistory();
    const auto entriesBefore = historySize();
    int menus = 0;
    p.motionPlane.onPopupMenu = [&menus](juce::Point<int>) { ++menus; };
    ParameterGestureWatch watch(processor);
    const auto at = pointAt(p.motionPlane, 90.0f, 90.0f);
    p.motionPlane.mouseDown(eventOn(p.motionPlane, at, rightButton));
    p.motionPlane.mouseUp(eventOn(p.motionPlane, at, {}));
    p.motionPlane.mouseDoubleClick(eventOn(p.motionPlane, at, rightButton, 2));
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(watch.begun.empty());
    EXPECT_TRUE(watch.written.empty());
    EXPECT_EQ(historySize(), entriesBefore);
    EXPECT_FALSE(p.planeGestureActive);
}

TEST_F(LfoPlaneGestureTest, CtrlDragPrimesSpeedAndDepthAndCtrlShiftClearsWithoutEditing)
{
    auto& p = showLfo(4);
    auto& recorder = processor.getMotionRecorder();
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);
    // Shift picks offset and phase before the press is asked to clear, so
    // that is what Ctrl+Shift clears on the plane.
    JorvQNTStateTestAccess::putMotionLane(processor, 0, "lfo4Phase", { { 0.0f, 10.0f }, { 0.5f, 90.0f } });
    ParameterGestureWatch watch(processor);
    clickPlane(p, pointAt(p.motionPlane, 30.0f, 30.0f), command.withFlags(juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE(watch.begun.empty()) << "a clearing press edits nothing";
    EXPECT_FALSE(recorder.hasMotionForParameter("lfo4Phase"));
    EXPECT_EQ(readout(), "MOTION CLEARED / LFO 4 OFFSET+PHASE");
    clickPlane(p, pointAt(p.motionPlane, 30.0f, 30.0f), command.withFlags(juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(readout(), "MOTION CLEAR EMPTY / LFO 4 OFFSET+PHASE");

    ASSERT_FALSE(recorder.isMotionRecordArmed());
    clickPlane(p, pointAt(p.motionPlane, 30.0f, 30.0f), command);
    EXPECT_TRUE(recorder.isMotionRecordArmed());
    EXPECT_NEAR(plainValue("lfo4Depth"), 30.0f, 0.011) << "the primed press goes on and edits";
}
} // namespace jorv::qnt::test
