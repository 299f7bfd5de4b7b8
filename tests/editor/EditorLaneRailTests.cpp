// The width-lane rail driven by mouse events: each half drags its own lane
// for the whole press, as one named history step inside one host gesture.
#include <gtest/gtest.h>

// The editor first: the panel headers reach it through the style headers and
// need its whole panel set declared before their own classes.
#include "editor/JorvQNTEditor.h"
#include "editor/panels/MidiControlPanel.h"
#include "plugin/state/EditorHistory.h"
#include "support/EditorGestureFixture.h"
#include "support/PadMouse.h"

using namespace jorv::qnt::test;

namespace
{
// The rail is 40 x 108: halves at x 20, values up 104..4 as on a pad (yFor).
class EditorLaneRail : public EditorGestureTest
{
protected:
    Editor& open()
    {
        auto& e = openEditor();
        e.laneRail.setBounds(0, 0, 40, 108);
        processor.getEditorHistory().flushPendingEditorHistory(true);
        return e;
    }
};
} // namespace

TEST_F(EditorLaneRail, EachHalfDragsItsLaneAsOneNamedStep)
{
    // The press picks the lane; the drag crosses into the other half.
    const std::tuple<float, float, const char*, const char*, const char*> cases[] {
        { 10.0f, 30.0f, "Edit lane L", "laneLeft", "laneRight" },
        { 30.0f, 10.0f, "Edit lane R", "laneRight", "laneLeft" },
    };
    for (const auto& [pressX, dragX, stepName, laneId, otherId] : cases)
    {
        auto& e = open();
        const auto before = historySize();
        const float otherBefore = plainValue(otherId);
        ParameterGestureWatch gestures(processor);
        auto& rail = e.laneRail;
        rail.mouseDown(eventOn(rail, { pressX, yFor(30.0f) }, leftButton));
        EXPECT_TRUE(rail.dragRunning);
        rail.mouseDrag(eventOn(rail, { dragX, yFor(45.0f) }, leftButton));
        rail.mouseDrag(eventOn(rail, { dragX, yFor(50.0f) }, leftButton));
        rail.mouseUp(eventOn(rail, { dragX, yFor(50.0f) }, leftButton));

        EXPECT_FALSE(rail.dragRunning);
        EXPECT_EQ(historySize(), before + 1) << stepName;
        EXPECT_EQ(lastStepName(), stepName);
        EXPECT_NEAR(plainValue(laneId), 50.0f, 0.02f) << stepName;
        EXPECT_NEAR(plainValue(otherId), otherBefore, 0.0001f) << stepName;
        EXPECT_EQ(gestures.begun[laneId], 1) << stepName;
        EXPECT_EQ(gestures.begun.count(otherId), 0u) << stepName;
        EXPECT_TRUE(gestures.allClosed()) << stepName;
        EXPECT_FALSE(e.coreGestureActive);
        const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
        EXPECT_TRUE(pressX < 20.0f ? s.leftActive[4] : s.rightActive[4]) << stepName;
    }
}

TEST_F(EditorLaneRail, TheRefreshDoesNotFightARunningDrag)
{
    auto& e = open();
    auto& rail = e.laneRail;
    rail.mouseDown(eventOn(rail, { 10.0f, yFor(100.0f) }, leftButton));
    processor.getMainSideControlStore().setMainSideControlValueForScope(4, 1, 5.0f, false);
    e.refreshLaneRailFromProcessor();
    EXPECT_NEAR(rail.leftLane, 100.0f, 0.02f);
    rail.mouseUp(eventOn(rail, { 10.0f, yFor(100.0f) }, leftButton));
    EXPECT_NEAR(rail.leftLane, 5.0f, 0.02f) << "after the drag the rail catches up";
}

TEST_F(EditorLaneRail, HoverAndPopupClicksWriteNothing)
{
    auto& e = open();
    auto& rail = e.laneRail;
    const auto before = historySize();
    ParameterGestureWatch gestures(processor);
    rail.mouseMove(eventOn(rail, { 30.0f, 50.0f }, juce::ModifierKeys()));
    EXPECT_TRUE(e.readoutMessage.contains("LANE R")) << e.readoutMessage;
    rail.mouseDown(eventOn(rail, { 10.0f, 50.0f }, rightButton));
    ASSERT_NE(e.assignmentPopup, nullptr);
    EXPECT_EQ(e.assignmentPopup->destination, 26) << "WIDTH L";
    e.closeAssignmentPopup();
    rail.mouseUp(eventOn(rail, { 10.0f, 50.0f }, rightButton));
    EXPECT_FALSE(rail.dragRunning);
    EXPECT_EQ(historySize(), before);
    EXPECT_TRUE(gestures.written.empty());
}

// The WIDTH pad and the SPREAD and SKEW pads open the assignment menu of the
// zone under a right-click.
TEST_F(EditorLaneRail, PadPopupClicksOpenTheMenuOfTheirZone)
{
    auto& e = open();
    const std::tuple<JorvQNTEditorTypes::CoreSidePad*, float, int> cases[] {
        { &e.widthPad, 0.1f, 26 },  { &e.widthPad, 0.5f, 5 },   { &e.widthPad, 0.9f, 27 },
        { &e.spreadPad, 0.1f, 14 }, { &e.spreadPad, 0.5f, 12 }, { &e.spreadPad, 0.9f, 15 },
        { &e.skewPad, 0.1f, 16 },   { &e.skewPad, 0.5f, 13 },   { &e.skewPad, 0.9f, 17 },
    };
    for (const auto& [pad, fraction, destination] : cases)
    {
        pad->setBounds(0, 0, 108, 108);
        pad->mouseDown(eventOn(*pad, { 4.0f + 100.0f * fraction, 50.0f }, rightButton));
        ASSERT_NE(e.assignmentPopup, nullptr) << pad->getName() << " " << fraction;
        EXPECT_EQ(e.assignmentPopup->destination, destination) << pad->getName() << " " << fraction;
        e.closeAssignmentPopup();
    }
}

// A right-click reaches a pad, then the editor listening to it (the order JUCE
// delivers a click in): one menu opens, the pad's, for the zone under the
// click, and stays open.
TEST_F(EditorLaneRail, APadRightClickHeardByTheEditorShowsOneMenu)
{
    auto& e = open();
    const std::tuple<JorvQNTEditorTypes::CoreSidePad*, float, int> cases[] {
        { &e.delayPad, 0.1f, 18 }, { &e.delayPad, 0.9f, 19 }, { &e.widthPad, 0.1f, 26 },
        { &e.spreadPad, 0.9f, 15 }, { &e.skewPad, 0.5f, 13 },
    };
    for (const auto& [pad, fraction, destination] : cases)
    {
        pad->setBounds(0, 0, 108, 108);
        const auto click = eventOn(*pad, { 4.0f + 100.0f * fraction, 50.0f }, rightButton);
        const int serial = e.assignmentPopupSerial;
        pad->mouseDown(click);
        e.mouseDown(click);
        ASSERT_NE(e.assignmentPopup, nullptr) << pad->getName() << " " << fraction;
        EXPECT_EQ(e.assignmentPopup->destination, destination) << pad->getName() << " " << fraction;
        EXPECT_EQ(e.assignmentPopupSerial, serial + 1) << "one menu, not the pad's replaced by a second";
        e.closeAssignmentPopup();
    }

    // A caption has no menu of its own: the editor opens it.
    e.delayCaption.setBounds(0, 0, 90, 18);
    const int serial = e.assignmentPopupSerial;
    e.mouseDown(eventOn(e.delayCaption, { 80.0f, 9.0f }, rightButton));
    ASSERT_NE(e.assignmentPopup, nullptr);
    EXPECT_EQ(e.assignmentPopup->destination, 19);
    EXPECT_EQ(e.assignmentPopupSerial, serial + 1);
}
