// The WIDTH pad driven by mouse events in the editor: lane drags, plain width
// drags that rejoin the lanes (and the glide of the displayed lanes), Shift
// drags that scale the lanes with the width, the Shift-click hint and the
// double-click rejoin; one named edit-history step per gesture and host change
// gestures in pairs.
#include <gtest/gtest.h>

#include "editor/LaneReadoutText.h"
#include "editor/WidthLaneScaling.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"
#include "support/EditorGestureFixture.h"
#include "support/PadMouse.h"
#include "support/StateTestSupport.h"

#include <cmath>

using namespace jorv::qnt::test;

namespace
{
float pixelsFor(float valueDelta) { return valueDelta * 100.0f / 127.0f; }

class EditorWidthPad : public EditorGestureTest
{
protected:
    // The history is flushed before the editor is handed over, so anything pending from opening
    // cannot end up in the step that a test counts or names.
    Editor& open()
    {
        auto& e = openEditor();
        e.widthPad.setBounds(0, 0, 108, 108);
        processor.getEditorHistory().flushPendingEditorHistory(true);
        return e;
    }

    // Width 88 with both lanes overridden at 20, shown on the pad.
    void splitLanesAt20(Editor& e)
    {
        processor.setParameterPlainValue("width", 88.0f, false);
        processor.getMainSideControlStore().setMainSideControlValueForScope(4, 1, 20.0f, false);
        processor.getMainSideControlStore().setMainSideControlValueForScope(4, 2, 20.0f, false);
        // The overrides were written straight to the store, so the pads have to be reloaded before
        // a gesture starts from what they show.
        e.refreshMainSidePadsFromProcessor();
        // The set-up is its own history step, before the gesture under test.
        processor.getEditorHistory().noteEditorHistoryStateChanged({});
        processor.getEditorHistory().flushPendingEditorHistory(true);
    }
};
} // namespace

TEST(WidthLaneScaling, LanesShrinkToTheCentreAndMirrorAtTheLimit)
{
    struct Case
    {
        // w1 is the new width, w0 the width at the start and lane the lane value at the start. The
        // lane moves toward its mirror image, 127 - lane, by the share of the available travel
        // that the width has used.
        float w1, w0, lane, expected;
    };
    // From 88 there are 39 units of travel up. Going to 107.5 uses 19.5 of them, so t = 0.5 and
    // the lane is 20 + 0.5 * (107 - 20) = 63.5. Downward the travel is 88, so 44 is again half and
    // takes a lane at 100 to 63.5. Starting at 127 leaves no travel to divide by, and the lane has
    // to come back unchanged.
    const Case cases[] {
        { 88.0f, 88.0f, 20.0f, 20.0f },     // no move
        { 107.5f, 88.0f, 20.0f, 63.5f },    // half the travel up: centred
        { 127.0f, 88.0f, 20.0f, 107.0f },   // all the way up: mirrored
        { 44.0f, 88.0f, 100.0f, 63.5f },    // half the travel down
        { 0.0f, 88.0f, 100.0f, 27.0f },     // all the way down
        { 127.0f, 127.0f, 10.0f, 10.0f },   // no travel left
        { NAN, 60.0f, 30.0f, 30.0f },       // a lost width stays where it was
        { 127.0f, 63.5f, NAN, 63.5f },      // a lost lane counts as centred
        { 500.0f, 63.5f, 0.0f, 127.0f },    // widths clamp before they scale
    };
    // EXPECT_NEAR fails when the result is NaN, so the two NAN rows also prove that a lost input
    // does not leak into the lane.
    for (const auto& c : cases)
        EXPECT_NEAR(jorv::qnt::ui::laneScaledWithWidth(c.w1, c.w0, c.lane), c.expected, 0.001f)
            << c.w1 << " from " << c.w0 << " lane " << c.lane;
}

TEST(LaneReadoutText, NamesWhereTheLaneSitsBetweenHomeCentreAndTheOtherSide)
{
    struct Case
    {
        int side;
        float value;
        const char* text;
    };
    // By hand: home within 3, centre within 3 of 63.5, the other side from
    // 124, else toward the centre below 63.5 and past it above.
    const Case cases[] {
        { 0, 62.0f, "L 62.0 / L -> CENTRE" },       { 0, 60.0f, "L 60.0 / L HOME -> CENTRE" },
        { 0, 3.0f, "L 3.0 / L HOME" },              { 0, 124.0f, "L 124.0 / L -> R" },
        { 0, 90.0f, "L 90.0 / L CENTRE -> R" },     { 0, NAN, "L 0.0 / L HOME" },
        { 0, 30.0f, "L 30.0 / L HOME -> CENTRE" },  { 0, 20.0f, "L 20.0 / L HOME -> CENTRE" },
        { 0, 66.5f, "L 66.5 / L -> CENTRE" },       { 0, 66.6f, "L 66.6 / L CENTRE -> R" },
        { 0, 3.1f, "L 3.1 / L HOME -> CENTRE" },    { 0, 200.0f, "L 127.0 / L -> R" },
        { 0, -8.0f, "L 0.0 / L HOME" },             { 1, 124.0f, "R 124.0 / R -> L" },
        { 1, 90.0f, "R 90.0 / R CENTRE -> L" },     { 1, 2.0f, "R 2.0 / R HOME" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(jorv::qnt::ui::laneReadoutText(c.side, c.value), c.text) << c.side << " " << c.value;
        EXPECT_EQ(jorv::qnt::ui::laneReadoutText(c.side, c.value, true), c.text) << "the flag changes nothing";
    }
}

TEST_F(EditorWidthPad, ALaneDragIsOneStepNamedAfterItsLane)
{
    auto& e = open();
    // The pad is split by x: near the left edge a press takes the left lane, near the right edge
    // the right one. The second field is the store's scope number, 1 for left and 2 for right.
    const std::tuple<float, int, const char*, const char*> cases[] {
        { 0.1f, 1, "Edit lane L", "laneLeft" },
        { 0.9f, 2, "Edit lane R", "laneRight" },
    };
    for (const auto& [x, side, stepName, laneId] : cases)
    {
        // Read again for each case, since the drag in the first case has already added a step by
        // the time the second one starts.
        const auto before = historySize();
        ParameterGestureWatch gestures(processor);
        PadMouse m { e.widthPad };
        m.press({ xAt(x), yFor(30.0f) });
        // Two moves inside one press must still give a single history step, so a step per mouse
        // move would fail the count below.
        m.drag({ xAt(x), yFor(35.0f) });
        m.drag({ xAt(x), yFor(40.0f) });
        m.release({ xAt(x), yFor(40.0f) });

        EXPECT_EQ(historySize(), before + 1) << stepName;
        EXPECT_EQ(lastStepName(), stepName);
        EXPECT_GE(gestures.begun[laneId], 1) << stepName;
        EXPECT_EQ(gestures.begun.count("width"), 0u) << stepName;
        EXPECT_TRUE(gestures.allClosed()) << stepName;
        EXPECT_FALSE(e.coreGestureActive);
        EXPECT_TRUE(e.gestureParameters.empty());

        const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
        // The lane's value lives in two places, the override in the store and the host parameter.
        // Both are checked, together with the flag that marks the override as in force.
        EXPECT_NEAR(side == 1 ? s.leftValues[4] : s.rightValues[4], 40.0f, 0.01f) << stepName;
        EXPECT_TRUE(side == 1 ? s.leftActive[4] : s.rightActive[4]) << stepName;
        EXPECT_NEAR(plainValue(laneId), 40.0f, 0.01f) << stepName;
    }
}

TEST_F(EditorWidthPad, APlainWidthDragRejoinsTheLanesAndTheDisplayGlides)
{
    auto& e = open();
    splitLanesAt20(e);

    ParameterGestureWatch gestures(processor);
    PadMouse m { e.widthPad };
    // A plain drag sets the width to the pointer's height, not to an offset from where it was: the
    // width starts at 88, the press lands at 95 and the release at 100 leaves exactly 100.
    m.press({ xAt(0.5f), yFor(95.0f) });
    m.drag({ xAt(0.5f), yFor(100.0f) });
    m.release({ xAt(0.5f), yFor(100.0f) });

    EXPECT_EQ(lastStepName(), "Edit width");
    EXPECT_NEAR(plainValue("width"), 100.0f, 0.01f);
    const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_FALSE(s.leftActive[4] || s.rightActive[4]);
    // Dropping an override also puts its parameter back to the centre, 63.5. That differs from the
    // lane position the pad displays, which follows the width and is what glides below.
    EXPECT_NEAR(plainValue("laneLeft"), 63.5f, 0.01f);
    EXPECT_NEAR(plainValue("laneRight"), 63.5f, 0.01f);
    EXPECT_GE(gestures.begun["width"], 1);
    EXPECT_GE(gestures.begun["laneLeft"], 1) << "an active lane is part of the gesture";
    EXPECT_TRUE(gestures.allClosed());

    // The displayed lanes left 20 toward t(100) = 13.5 and settle there.
    ASSERT_TRUE(e.laneRejoinGlide.active);
    EXPECT_TRUE(e.laneRejoinGlide.leftOn && e.laneRejoinGlide.rightOn);
    // Strictly between the two ends: the display has already left 20 when the drag is over, but it
    // has not jumped to its target.
    EXPECT_LT(e.laneRejoinGlide.left, 20.0f);
    EXPECT_GT(e.laneRejoinGlide.left, 13.5f);
    EXPECT_NEAR(e.widthPad.leftValue, e.laneRejoinGlide.left, 0.001f) << "the pad shows the glide";
    // The cap stops the loop if the glide never settles. Even the full gap of 6.5 is down to about
    // 0.14 after seven ticks, so 40 leaves plenty of room.
    for (int tick = 0; tick < 40 && e.laneRejoinGlide.active; ++tick)
        e.advanceLaneRejoin();
    EXPECT_FALSE(e.laneRejoinGlide.active);
}

// The lanes are never split here, so there is no override to drop and no old position for the
// display to glide from.
TEST_F(EditorWidthPad, APlainWidthDragWithoutSplitLanesStartsNoGlide)
{
    auto& e = open();
    PadMouse m { e.widthPad };
    m.press({ xAt(0.5f), yFor(50.0f) });
    m.drag({ xAt(0.5f), yFor(60.0f) });
    m.release({ xAt(0.5f), yFor(60.0f) });
    EXPECT_NEAR(plainValue("width"), 60.0f, 0.01f);
    EXPECT_FALSE(e.laneRejoinGlide.active);
    EXPECT_EQ(lastStepName(), "Edit width");
}

TEST_F(EditorWidthPad, AShiftDragScalesBothLanesWithTheWidth)
{
    struct Case
    {
        float widthDelta, expectedWidth, expectedLanes;
    };
    // The set-up width of 88 leaves 39 units up to 127. The first case uses half of them and
    // brings lanes at 20 to the centre, the second uses them all and mirrors the lanes to 107.
    const Case cases[] { { 19.5f, 107.5f, 63.5f }, { 39.0f, 127.0f, 107.0f } };
    for (const auto& c : cases)
    {
        auto& e = open();
        // Puts width and lanes back to 88 and 20 for each case, because the drag before it left
        // them scaled.
        splitLanesAt20(e);
        const auto before = historySize();
        ParameterGestureWatch gestures(processor);
        PadMouse m { e.widthPad };
        // The height is a plain pixel position, because a Shift drag is relative: the expected
        // widths are 88 plus the distance moved, wherever the press lands. Even the longer drag of
        // 30.7 px ends inside the pad.
        const juce::Point<float> start { xAt(0.5f), 60.0f };
        m.press(start, shiftLeft);
        EXPECT_FALSE(e.widthShiftScaling) << "a Shift press alone is not yet a drag";
        m.drag(start.translated(0.0f, -pixelsFor(c.widthDelta)), shiftLeft);
        EXPECT_TRUE(e.widthShiftScaling);
        // While the drag runs the store publishes the gesture as active, and the release must
        // clear that again.
        EXPECT_TRUE(processor.getMainSideControlStore().readWidthLaneEditorGestureSnapshot().active);
        m.release(start.translated(0.0f, -pixelsFor(c.widthDelta)), shiftLeft);

        EXPECT_FALSE(e.widthShiftScaling);
        EXPECT_FALSE(processor.getMainSideControlStore().readWidthLaneEditorGestureSnapshot().active);
        EXPECT_EQ(historySize(), before + 1);
        EXPECT_EQ(lastStepName(), "Scale lanes with width");
        EXPECT_NEAR(plainValue("width"), c.expectedWidth, 0.02f);
        const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
        // Over the full travel a lane covers 87 units while the width covers 39, so a width error
        // of 0.02 grows to about 0.045 in the lane.
        EXPECT_NEAR(s.leftValues[4], c.expectedLanes, 0.05f) << c.widthDelta;
        EXPECT_NEAR(s.rightValues[4], c.expectedLanes, 0.05f) << c.widthDelta;
        // Needed beside the values: in the first case 63.5 is also what a rejoined lane's
        // parameter reads, and only the active flags tell scaled lanes from rejoined ones.
        EXPECT_TRUE(s.leftActive[4] && s.rightActive[4]);
        for (const char* id : { "width", "laneLeft", "laneRight" })
            EXPECT_GE(gestures.begun[id], 1) << id;
        EXPECT_TRUE(gestures.allClosed());
    }
}

TEST_F(EditorWidthPad, AShiftClickInPlaceOnlyShowsTheHint)
{
    auto& e = open();
    splitLanesAt20(e);
    const auto before = historySize();
    ParameterGestureWatch gestures(processor);
    PadMouse m { e.widthPad };
    m.press({ xAt(0.5f), 60.0f }, shiftLeft);
    // One pixel of drift, worth about 1.3 units of value, still counts as a click and must not
    // start scaling.
    m.drag({ xAt(0.5f), 61.0f }, shiftLeft);
    m.release({ xAt(0.5f), 61.0f }, shiftLeft);

    EXPECT_EQ(e.readoutMessage, "WIDTH SHIFT-CLICK OFF / SHIFT-DRAG SCALES LANES");
    EXPECT_EQ(historySize(), before);
    // The host must see neither a value nor a gesture, not even an empty begin and end pair.
    EXPECT_TRUE(gestures.written.empty());
    EXPECT_TRUE(gestures.begun.empty());
    EXPECT_FALSE(e.widthShiftScaling);
    EXPECT_NEAR(processor.getMainSideControlStore().getMainSideControlSnapshot().leftValues[4], 20.0f, 0.01f);
}

TEST_F(EditorWidthPad, DoubleClickOnALaneRejoinsOnlyThatLane)
{
    auto& e = open();
    const std::tuple<float, const char*, const char*, bool> cases[] {
        { 0.1f, "L rejoin width", "laneLeft", true },
        { 0.9f, "R rejoin width", "laneRight", false },
    };
    for (const auto& [x, stepName, laneId, left] : cases)
    {
        // Both lanes have to be split again for each case. The first case drops the left override,
        // and the second expects the left lane to be still active at the end.
        splitLanesAt20(e);
        const auto before = historySize();
        ParameterGestureWatch gestures(processor);
        PadMouse { e.widthPad }.doubleClick({ xAt(x), 50.0f });

        EXPECT_EQ(historySize(), before + 1) << stepName;
        EXPECT_EQ(lastStepName(), stepName);
        const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
        EXPECT_FALSE(left ? s.leftActive[4] : s.rightActive[4]) << stepName;
        EXPECT_TRUE(left ? s.rightActive[4] : s.leftActive[4]) << "the other lane stays";
        EXPECT_NEAR(plainValue(laneId), 63.5f, 0.01f) << stepName;
        EXPECT_NEAR(left ? s.rightValues[4] : s.leftValues[4], 20.0f, 0.01f) << stepName;
        // Exactly one begin, although a double-click is made of more than one press: the lane must
        // not be opened once per click.
        EXPECT_EQ(gestures.begun[laneId], 1) << stepName;
        EXPECT_TRUE(gestures.allClosed()) << stepName;
    }
}

TEST_F(EditorWidthPad, DoubleClickOnTheWidthRejoinsBothLanesAsAWidthEdit)
{
    auto& e = open();
    splitLanesAt20(e);
    ParameterGestureWatch gestures(processor);
    PadMouse { e.widthPad }.doubleClick({ xAt(0.5f), 50.0f });

    EXPECT_EQ(lastStepName(), "Edit width");
    const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_FALSE(s.leftActive[4] || s.rightActive[4]);
    // The width ends where it was, at 88, although a plain drag would take it to the pointer's
    // height. Only the lanes change.
    EXPECT_NEAR(plainValue("width"), 88.0f, 0.01f);
    EXPECT_TRUE(gestures.allClosed());
}

TEST_F(EditorWidthPad, UndoTakesBackALaneDrag)
{
    auto& e = open();
    PadMouse m { e.widthPad };
    m.press({ xAt(0.9f), yFor(90.0f) });
    m.drag({ xAt(0.9f), yFor(100.0f) });
    m.release({ xAt(0.9f), yFor(100.0f) });
    // Without this the last check would also pass if the drag had never activated the lane.
    ASSERT_TRUE(processor.getMainSideControlStore().getMainSideControlSnapshot().rightActive[4]);

    e.performEditorUndo();
    EXPECT_FALSE(processor.getMainSideControlStore().getMainSideControlSnapshot().rightActive[4]);
}

TEST_F(EditorWidthPad, CommandPressArmsMotionRecordingAndStillDrags)
{
    auto& e = open();
    // Makes sure that the armed state seen after the drag comes from the Command press.
    ASSERT_FALSE(processor.getMotionRecorder().isMotionRecordArmed());
    PadMouse m { e.widthPad };
    m.press({ xAt(0.1f), yFor(30.0f) }, commandLeft);
    m.drag({ xAt(0.1f), yFor(40.0f) }, commandLeft);
    m.release({ xAt(0.1f), yFor(40.0f) }, commandLeft);
    // Arming outlasts the release of the button, so the test has to disarm the recorder itself at
    // the end.
    EXPECT_TRUE(processor.getMotionRecorder().isMotionRecordArmed());
    EXPECT_EQ(lastStepName(), "Edit lane L");
    processor.getMotionRecorder().setMotionRecordArmed(false);
}

TEST_F(EditorWidthPad, HoverShowsTheZoneUnderThePointer)
{
    auto& e = open();
    // The middle of the pad belongs to the width and reads out both lanes, while the right edge
    // reads out the right lane alone.
    e.widthPad.mouseMove(eventOn(e.widthPad, { xAt(0.5f), 50.0f }, juce::ModifierKeys()));
    EXPECT_TRUE(e.readoutMessage.startsWith("WIDTH L+R")) << e.readoutMessage;
    e.widthPad.mouseMove(eventOn(e.widthPad, { xAt(0.9f), 50.0f }, juce::ModifierKeys()));
    EXPECT_TRUE(e.readoutMessage.startsWith("R ") && e.readoutMessage.contains(" / R ")) << e.readoutMessage;
}

// Loading a patch and automating the width both change the width without an edit made in the
// editor, and must leave the overrides alone. Typing into the caption is such an edit and drops
// them.
TEST_F(EditorWidthPad, OnlyTheEditorsOwnWidthEditsRejoinTheLanes)
{
    // A patch whose lanes are both overridden at 20.
    processor.setParameterPlainValue("width", 88.0f, false);
    processor.getMainSideControlStore().setMainSideControlValueForScope(4, 1, 20.0f, false);
    processor.getMainSideControlStore().setMainSideControlValueForScope(4, 2, 20.0f, false);
    juce::MemoryBlock patch;
    processor.getStateInformation(patch);
    // The overrides are cleared once the state is captured, so lanes found at 20 later can only
    // have come from loading the patch.
    processor.getMainSideControlStore().clearMainSideControlOverrides(4, false);

    auto& e = open();
    const auto lanesHeldAt20 = [this](const char* when)
    {
        const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
        EXPECT_TRUE(s.leftActive[4] && s.rightActive[4]) << when;
        EXPECT_NEAR(s.leftValues[4], 20.0f, 0.01f) << when;
        EXPECT_NEAR(s.rightValues[4], 20.0f, 0.01f) << when;
    };
    // Runs the editor's periodic update, so that a rejoin wrongly triggered by a tick would show
    // up in the lane checks.
    const auto tick = [&](int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            tickAt(nowMs + 33.0);
    };

    processor.setStateInformation(patch.getData(), (int) patch.getSize());
    tick(10);
    lanesHeldAt20("after the patch loaded");

    auto* width = processor.getValueTreeState().getParameter("width");
    for (const float automated : { 60.0f, 100.0f, 12.0f })
    {
        // setValueNotifyingHost expects a normalised value from 0 to 1, hence the conversion from
        // plain width units.
        width->setValueNotifyingHost(width->convertTo0to1(automated));
        tick(2);
        // Shows that the editor has taken in the new width. Otherwise the lanes might have stayed
        // only because it never noticed the change.
        EXPECT_NEAR((float) e.widthSlider.getValue(), automated, 0.01f) << "the slider follows";
        lanesHeldAt20("after width automation");
    }

    // Closes off whatever the loading and automation left pending, so the typed width is counted
    // as exactly one step.
    processor.getEditorHistory().noteEditorHistoryStateChanged({});
    processor.getEditorHistory().flushPendingEditorHistory(true);
    const auto before = historySize();
    // With the synchronous notification the caption's listeners have run by the time setText
    // returns, so the results can be read at once.
    e.widthCaption.setText("100", juce::sendNotificationSync);
    const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_FALSE(s.leftActive[4] || s.rightActive[4]) << "a typed width rejoins both lanes";
    EXPECT_NEAR(plainValue("width"), 100.0f, 0.01f);
    EXPECT_NEAR(plainValue("laneLeft"), 63.5f, 0.01f);
    // The width and both lanes change together, yet undo must see one step.
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastStepName(), "Edit width");
}

TEST_F(EditorWidthPad, ThePlainDragsGlideSettlesWithinTheRejoinDistance)
{
    auto& e = open();
    splitLanesAt20(e);
    PadMouse m { e.widthPad };
    m.press({ xAt(0.5f), yFor(88.0f) });
    m.drag({ xAt(0.5f), yFor(100.0f) });
    m.release({ xAt(0.5f), yFor(100.0f) });

    // t(100) = (1 - 100 / 127) * 63.5 = 13.5; each tick covers 42 % of what is left.
    const float target = 13.5f;
    // Starts from wherever the drag left the glide, so the test does not depend on how far it had
    // already moved.
    float expected = e.laneRejoinGlide.left;
    int ticks = 0;
    while (e.laneRejoinGlide.leftOn && ticks < 40)
    {
        e.advanceLaneRejoin();
        expected += (target - expected) * 0.42f;
        // On the tick that settles the lane its glide is switched off, and the value is no longer
        // compared with the curve.
        if (e.laneRejoinGlide.leftOn)
            EXPECT_NEAR(e.laneRejoinGlide.left, expected, 1e-3f) << ticks;
        ++ticks;
    }
    // Both lanes start at 20 and head for the same target, so when the left one settles the whole
    // glide is over.
    EXPECT_FALSE(e.laneRejoinGlide.active);
    EXPECT_LE(std::abs(expected - target), 0.24f) << "the glide stops once within 0.24";
    // Undoes the last tick: dividing the remaining gap by 0.58 gives the gap before it. A final
    // gap of 0.2 was about 0.34 one tick earlier, which is rightly still moving. A final gap of
    // 0.13 would have been 0.22, so the glide should have stopped sooner.
    EXPECT_GT(std::abs((target - (target - expected) / 0.58f) - target), 0.24f) << "and not a step earlier";
}

TEST_F(EditorWidthPad, RightClicksAssignWidthOrALane)
{
    const std::pair<int, int> cases[] { { 1, 26 }, { 0, 5 }, { 2, 27 } };
    // Asks only for the mapping, which needs no open editor. Scope 0 is the width as a whole, 1
    // the left lane and 2 the right lane.
    for (const auto& [scope, destination] : cases)
        EXPECT_EQ(Editor::chorusDestinationForMainSideScope(4, scope), destination) << scope;
}

TEST_F(EditorWidthPad, ClosingTheEditorMidShiftDragEndsTheLaneGestureAndTheHostGestures)
{
    auto& e = open();
    splitLanesAt20(e);
    ParameterGestureWatch gestures(processor);
    PadMouse m { e.widthPad };
    const juce::Point<float> start { xAt(0.5f), 60.0f };
    m.press(start, shiftLeft);
    m.drag(start.translated(0.0f, -pixelsFor(19.5f)), shiftLeft);
    ASSERT_TRUE(processor.getMainSideControlStore().readWidthLaneEditorGestureSnapshot().active);

    // The mouse button is never released, so closing has to end the gesture by itself. From here
    // on only the processor is read, since the pad went with the editor.
    closeEditor();
    EXPECT_FALSE(processor.getMainSideControlStore().readWidthLaneEditorGestureSnapshot().active);
    for (const char* id : { "width", "laneLeft", "laneRight" })
        EXPECT_GE(gestures.begun[id], 1) << id;
    EXPECT_TRUE(gestures.allClosed());
    const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    // 19.5 units up from 88 is half the travel, which takes both lanes from 20 to 63.5. Closing
    // neither rolls this back nor finishes the move.
    EXPECT_NEAR(s.leftValues[4], 63.5f, 0.05f) << "the lanes stay where the drag left them";
}

TEST_F(EditorWidthPad, APlainWidthDragRecordsTheWidthButNotTheLanesItRejoins)
{
    auto& e = open();
    splitLanesAt20(e);
    // Armed after the set-up, so that splitting the lanes cannot be what puts motion into a lane.
    processor.getMotionRecorder().setMotionRecordArmed(true);
    PadMouse m { e.widthPad };
    m.press({ xAt(0.5f), yFor(88.0f) });
    m.drag({ xAt(0.5f), yFor(100.0f) });
    m.release({ xAt(0.5f), yFor(100.0f) });

    // A parameter counts as recorded if it holds motion or is still being recorded, so a take left
    // open would be noticed too.
    const auto recorded = [this](const char* id)
    {
        for (const auto& lane : JorvQNTStateTestAccess::motionEditLanes(processor))
            if (lane.parameterId == id && (lane.hasMotion || lane.recording))
                return true;
        return false;
    };
    EXPECT_TRUE(recorded("width"));
    EXPECT_FALSE(recorded("laneLeft"));
    EXPECT_FALSE(recorded("laneRight"));
    // The published gesture keeps its last values after it ends: the width where the drag stopped
    // and the left lane at the centre, with only the active flag cleared.
    const auto published = processor.getMainSideControlStore().readWidthLaneEditorGestureSnapshot();
    EXPECT_FALSE(published.active);
    EXPECT_NEAR(published.width, 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(published.laneLeft, 63.5f);
    processor.getMotionRecorder().setMotionRecordArmed(false);
}
