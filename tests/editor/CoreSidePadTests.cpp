// The side pad on its own: its zones with and without the drag hysteresis,
// drag values, lane snapping, linked edits that rejoin the sides, Shift-drags
// that carry the split along, and the order of the gestures it reports.
#include <gtest/gtest.h>

#include "editor/JorvQNTEditor.h"
#include "support/PadMouse.h"

#include <string>
#include <vector>

using namespace jorv::qnt::test;
using Pad = JorvQNTEditorTypes::CoreSidePad;

namespace
{
// A 108 x 108 pad: the zone area runs from x 4 over 100 px, the value track
// from y 104 (0) up to y 4 (127).
constexpr float padSize = 108.0f;

// Records every callback as one line, in order.
struct PadLog
{
    // The callbacks capture this, so a log must stay where it was built, and no mouse call may
    // reach the pad once its log is gone. The tests declare the pad first and the log right after
    // it, and finish their presses before either goes out of scope.
    explicit PadLog(Pad& pad)
    {
        pad.setBounds(0, 0, (int) padSize, (int) padSize);
        pad.onGestureStart = [this](int scope) { lines.push_back("start " + std::to_string(scope)); };
        // The value itself is kept out of the line: the tests compare the order of calls as exact
        // strings and check the number separately, with a tolerance.
        pad.onValueChange = [this](int scope, float value, bool shift)
        {
            lines.push_back("value " + std::to_string(scope) + (shift ? " shift" : ""));
            lastValue = value;
        };
        pad.onGestureEnd = [this](int scope) { lines.push_back("end " + std::to_string(scope)); };
        pad.onPopupMenu = [this](int scope, juce::Component&) { lines.push_back("popup " + std::to_string(scope)); };
    }
    std::vector<std::string> lines;
    // Below the 0..127 range, so a value that was never sent cannot pass for a real one.
    float lastValue = -1.0f;
};

// These call the pad's mouse handlers directly, without a message loop, so their effects can be
// checked on the next line. Each event carries its own modifiers: a Shift or Command gesture has
// to pass them to press, drag and release alike.
void press(Pad& pad, juce::Point<float> p, juce::ModifierKeys mods = leftButton) { pad.mouseDown(eventOn(pad, p, mods)); }
void drag(Pad& pad, juce::Point<float> p, juce::ModifierKeys mods = leftButton) { pad.mouseDrag(eventOn(pad, p, mods)); }
void release(Pad& pad, juce::Point<float> p, juce::ModifierKeys mods = leftButton) { pad.mouseUp(eventOn(pad, p, mods)); }
} // namespace

// Scope 0 is the linked middle, 1 the left side and 2 the right side. Both borders belong to the
// middle: 0.35 and 0.65 still give 0, and 0.34 and 0.66 are the first cases outside it.
TEST(CoreSidePad, PlainZonesSplitAtThirtyFiveAndSixtyFivePercent)
{
    Pad pad;
    pad.setBounds(0, 0, (int) padSize, (int) padSize);
    const std::pair<float, int> cases[] { { 0.0f, 1 }, { 0.34f, 1 }, { 0.35f, 0 }, { 0.5f, 0 }, { 0.65f, 0 },
                                          { 0.66f, 2 }, { 1.0f, 2 } };
    for (const auto& [fraction, zone] : cases)
        EXPECT_EQ(pad.scopeForPosition(xAt(fraction)), zone) << fraction;
    EXPECT_EQ(pad.scopeForPosition(-50.0f), 1) << "left of the pad clamps into the left zone";

    // With 4 px kept free at either end, a width of 8 leaves a zone area of 0 px, so there is no
    // fraction to work out and the pad falls back to the linked scope.
    Pad narrow;
    narrow.setBounds(0, 0, 8, 40);
    EXPECT_EQ(narrow.scopeForPosition(1.0f), 0) << "a pad without a zone area is always linked";
}

// A drag has to pass a zone border by roughly 0.07 of the area before the scope changes, in either
// direction. From the middle, 0.29 still counts as linked although a plain lookup would say left,
// and 0.28 switches. From the left, 0.42 holds and 0.43 lets go. This keeps the scope from
// flickering when the pointer rests on a border.
TEST(CoreSidePad, DraggingKeepsTheZoneUntilThePointerIsWellInsideTheNextOne)
{
    struct Case
    {
        float pressAt, dragTo;
        int scopeAfter;
    };
    // The last case of the second row goes from the left zone straight to the right one: the
    // hysteresis delays a change but does not force a stop in the middle.
    const Case cases[] {
        { 0.5f, 0.29f, 0 }, { 0.5f, 0.28f, 1 }, { 0.5f, 0.71f, 0 }, { 0.5f, 0.72f, 2 },
        { 0.1f, 0.42f, 1 }, { 0.1f, 0.43f, 0 }, { 0.1f, 0.9f, 2 },
        { 0.9f, 0.58f, 2 }, { 0.9f, 0.57f, 0 },
    };
    for (const auto& c : cases)
    {
        // A new pad per case, because the result depends on the scope the drag starts from and an
        // earlier case would leave its own behind.
        Pad pad;
        PadLog log(pad);
        press(pad, { xAt(c.pressAt), 50.0f });
        drag(pad, { xAt(c.dragTo), 50.0f });
        EXPECT_EQ(pad.scope, c.scopeAfter) << c.pressAt << " -> " << c.dragTo;
        release(pad, { xAt(c.dragTo), 50.0f });
    }
}

TEST(CoreSidePad, ASideDragGivesThatSideItsOwnValueFromTheHeight)
{
    Pad pad;
    PadLog log(pad);
    // The order is linked, left, right, then whether left and right are active. Both sides start
    // inactive here, so the drag itself has to switch the left one on.
    pad.setValues(40.0f, 40.0f, 40.0f, false, false);
    press(pad, { xAt(0.1f), yFor(100.0f) });
    drag(pad, { xAt(0.1f), yFor(20.0f) });
    EXPECT_NEAR(pad.leftValue, 20.0f, 0.01f);
    EXPECT_TRUE(pad.leftActive);
    EXPECT_FLOAT_EQ(pad.linkedValue, 40.0f);
    EXPECT_FALSE(pad.rightActive);
    drag(pad, { xAt(0.1f), -30.0f });
    EXPECT_FLOAT_EQ(pad.leftValue, 127.0f) << "above the track is the top";
    release(pad, { xAt(0.1f), -30.0f });
    // Three values for one press and two drags: the press already sends one right after the start,
    // and the release sends none.
    EXPECT_EQ(log.lines, (std::vector<std::string> { "start 1", "value 1", "value 1", "value 1", "end 1" }));
}

// In lane mode a side value close to 0, 63.5 or 127 lands exactly on it. 58.05 is 5.45 away from
// the centre and snaps, 57 is 6.5 away and stays; at the bottom 5 becomes 0 while 6 is kept.
TEST(CoreSidePad, LaneSideValuesSnapToTheEndsAndTheCentre)
{
    const std::pair<float, float> cases[] { { 60.0f, 63.5f }, { 58.05f, 63.5f }, { 57.0f, 57.0f }, { 123.0f, 127.0f },
                                            { 5.0f, 0.0f }, { 6.0f, 6.0f } };
    for (const auto& [dragged, stored] : cases)
    {
        Pad pad;
        PadLog log(pad);
        pad.laneMode = true;
        press(pad, { xAt(0.95f), yFor(dragged) });
        EXPECT_NEAR(pad.rightValue, stored, 0.01f) << dragged;
        release(pad, { xAt(0.95f), yFor(dragged) });
    }
}

// In lane mode the linked height sets a width, not a value for both sides: the top sends the left
// lane to 0, the bottom brings the lanes together at 63.5. Lanes that were split before the press
// approach the target in steps of 42 % instead of jumping.
TEST(CoreSidePad, ALaneLinkedDragPullsTheLanesTowardsTheWidthTarget)
{
    Pad unsplit;
    PadLog log(unsplit);
    unsplit.laneMode = true;
    press(unsplit, { xAt(0.5f), yFor(127.0f) });
    EXPECT_NEAR(unsplit.leftValue, 0.0f, 0.01f);
    drag(unsplit, { xAt(0.5f), yFor(0.0f) });
    EXPECT_NEAR(unsplit.rightValue, 63.5f, 0.01f) << "no fade running: the lanes jump to the target";
    release(unsplit, { xAt(0.5f), yFor(0.0f) });

    Pad split;
    PadLog splitLog(split);
    split.laneMode = true;
    split.setValues(0.0f, 100.0f, 63.5f, true, false);
    press(split, { xAt(0.5f), yFor(0.0f) }); // target 63.5
    // One step from 100 towards 63.5 covers 0.42 of the 36.5 between them, which gives 84.67. The
    // side already counts as inactive although the fade still has some way to go.
    EXPECT_NEAR(split.leftValue, 100.0f + (63.5f - 100.0f) * 0.42f, 0.01f);
    EXPECT_FALSE(split.leftActive);
    EXPECT_TRUE(split.isRejoinFadeRunning());
    release(split, { xAt(0.5f), yFor(0.0f) });
}

// The scope at the press decides how the gesture ends. The press sets the linked value to 70; the
// pointer then wanders into the left zone at height 30, but the release puts both sides back to 70
// and inactive.
TEST(CoreSidePad, ALinkedDragThatEndsOnASideStillEndsLinked)
{
    Pad pad;
    PadLog log(pad);
    pad.linkedEditRejoins = true;
    pad.setValues(50.0f, 20.0f, 90.0f, true, true);
    press(pad, { xAt(0.5f), yFor(70.0f) });
    EXPECT_FALSE(pad.leftActive) << "editing the linked value rejoins the sides";
    EXPECT_NEAR(pad.rightValue, 70.0f, 0.01f);
    drag(pad, { xAt(0.05f), yFor(30.0f) });
    EXPECT_EQ(pad.scope, 1);
    release(pad, { xAt(0.05f), yFor(30.0f) });
    EXPECT_FALSE(pad.leftActive);
    EXPECT_FALSE(pad.rightActive);
    EXPECT_NEAR(pad.leftValue, 70.0f, 0.01f);
    EXPECT_NEAR(pad.rightValue, 70.0f, 0.01f);
}

TEST(CoreSidePad, AShiftDragMovesTheSplitAndKeepsOffsetsBeyondTheTop)
{
    Pad pad;
    PadLog log(pad);
    pad.linkedEditRejoins = true;
    pad.shiftDragEnabled = true;
    pad.setValues(40.0f, 30.0f, 110.0f, true, true);
    // The virtual values are the side positions before clamping to 0..127. The Shift-drag moves
    // these, so they must match the drawn sides when it starts.
    pad.setVirtualSideValues(30.0f, 110.0f);

    // Height 60 stands for about 55.9 on the track, away from the linked 40, so a jump to the
    // pointer would show up in the checks below.
    const juce::Point<float> start { xAt(0.5f), 60.0f };
    press(pad, start, shiftLeft);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "start 0" })) << "a Shift press does not move before a drag";
    // 30 units are 23.6 px on a track of 100 px for 127 units. Linked goes from 40 to 70, left
    // from 30 to 60 and the virtual right from 110 to 140, which is drawn as 127.
    drag(pad, start.translated(0.0f, -100.0f * 30.0f / 127.0f), shiftLeft);
    EXPECT_NEAR(pad.linkedValue, 70.0f, 0.01f) << "linked moves with the pointer, not to it";
    EXPECT_NEAR(pad.leftValue, 60.0f, 0.01f);
    EXPECT_NEAR(pad.rightVirtualValue, 140.0f, 0.01f);
    EXPECT_FLOAT_EQ(pad.rightValue, 127.0f);
    EXPECT_TRUE(pad.leftActive && pad.rightActive);

    drag(pad, start, shiftLeft);
    // Had the drag kept the clamped 127 alone, moving back by 30 would end at 97 instead of 110.
    EXPECT_NEAR(pad.rightValue, 110.0f, 0.01f) << "moving back restores the offset";
    release(pad, start, shiftLeft);
    EXPECT_TRUE(pad.rightActive) << "a Shift-drag does not rejoin";
    EXPECT_EQ(log.lines.back(), "end 0");
    EXPECT_EQ(log.lines[1], "value 0 shift");
}

// Three presses in separate blocks, each with its own pad: a popup press, a modifier click that
// the handler consumes, and one that it declines.
TEST(CoreSidePad, PressesThatAreNotDrags)
{
    {
        Pad pad;
        PadLog log(pad);
        press(pad, { xAt(0.9f), 50.0f }, rightButton);
        drag(pad, { xAt(0.9f), 10.0f }, rightButton);
        release(pad, { xAt(0.9f), 10.0f }, rightButton);
        EXPECT_EQ(log.lines, (std::vector<std::string> { "popup 2" })) << "a right press never drags";
    }
    {
        Pad pad;
        PadLog log(pad);
        // Returning true claims the press, so the drag and release that follow must stay silent as
        // well.
        pad.onModifierClick = [](int, const juce::ModifierKeys&) { return true; };
        press(pad, { xAt(0.5f), 50.0f }, commandLeft);
        drag(pad, { xAt(0.5f), 10.0f }, commandLeft);
        release(pad, { xAt(0.5f), 10.0f }, commandLeft);
        EXPECT_TRUE(log.lines.empty()) << "a consumed press sends nothing";
        EXPECT_FALSE(pad.gestureRunning);
    }
    {
        Pad pad;
        PadLog log(pad);
        // Returning false hands the press back and an ordinary gesture starts. The drag to 0.05
        // would select the left side without Command.
        pad.onModifierClick = [](int, const juce::ModifierKeys&) { return false; };
        press(pad, { xAt(0.5f), 50.0f }, commandLeft);
        drag(pad, { xAt(0.05f), 10.0f }, commandLeft);
        EXPECT_EQ(pad.scope, 0) << "a Command drag keeps its zone";
        release(pad, { xAt(0.05f), 10.0f }, commandLeft);
        EXPECT_EQ(log.lines.front(), "start 0");
        EXPECT_EQ(log.lines.back(), "end 0");
    }
}

TEST(CoreSidePad, AWaitingShiftPressIsAClickOnReleaseOrADragAfterFourPixels)
{
    // The distance counts in whole pixels: 3.4 px is still a click, 3.6 px a drag.
    for (const float moved : { 3.0f, 3.4f, 3.6f, 4.0f })
    {
        Pad pad;
        PadLog log(pad);
        pad.laneMode = true;
        // The pad holds back its start until the press has become either a click or a drag, so a
        // click leaves the log empty.
        pad.shiftClickWaitsForDrag = true;
        int shiftClicks = 0;
        pad.onShiftClick = [&shiftClicks](int) { ++shiftClicks; };
        press(pad, { xAt(0.95f), 50.0f }, shiftLeft);
        drag(pad, { xAt(0.95f), 50.0f - moved }, shiftLeft);
        release(pad, { xAt(0.95f), 50.0f - moved }, shiftLeft);
        if (moved < 3.5f)
        {
            EXPECT_EQ(shiftClicks, 1);
            EXPECT_TRUE(log.lines.empty());
        }
        else
        {
            EXPECT_EQ(shiftClicks, 0);
            // The value line carries no shift mark: after the wait this runs as a plain side drag,
            // since shiftDragEnabled is not set here.
            EXPECT_EQ(log.lines, (std::vector<std::string> { "start 2", "value 2", "end 2" }));
        }
    }
}

// A double click sends its own start and end around the default value, so a listener can treat it
// like a finished drag. In the middle it also rejoins the split left side; on the right it makes
// that side active.
TEST(CoreSidePad, DoubleClickIsOneWholeGesture)
{
    Pad pad;
    PadLog log(pad);
    pad.linkedEditRejoins = true;
    pad.hasDefault = true;
    pad.defaultValue = 54.0f;
    pad.setValues(80.0f, 10.0f, 80.0f, true, false);
    pad.mouseDoubleClick(eventOn(pad, { xAt(0.5f), 50.0f }, leftButton, 2));
    EXPECT_EQ(log.lines, (std::vector<std::string> { "start 0", "value 0", "end 0" }));
    EXPECT_FLOAT_EQ(log.lastValue, 54.0f);
    EXPECT_FLOAT_EQ(pad.leftValue, 54.0f);
    EXPECT_FALSE(pad.leftActive);

    log.lines.clear();
    pad.mouseDoubleClick(eventOn(pad, { xAt(0.95f), 50.0f }, leftButton, 2));
    EXPECT_EQ(log.lines, (std::vector<std::string> { "start 2", "value 2", "end 2" }));
    EXPECT_TRUE(pad.rightActive);
}

// Outside a drag, setValues picks the scope from the split: the side that differs from the linked
// value, or the current one if both do. During a press the scope belongs to the pointer, and only
// the values are taken over.
TEST(CoreSidePad, RefreshDerivesTheScopeExceptDuringADrag)
{
    Pad pad;
    PadLog log(pad);
    pad.setValues(40.0f, 40.0f, 90.0f, false, true);
    EXPECT_EQ(pad.scope, 2);
    pad.setValues(40.0f, 10.0f, 90.0f, true, true);
    EXPECT_EQ(pad.scope, 2) << "the current split side stays";
    pad.setValues(40.0f, 40.02f, 40.0f, true, false);
    EXPECT_EQ(pad.scope, 0) << "an active side at the linked value is no split";

    press(pad, { xAt(0.5f), 50.0f });
    // Left at 10 against linked 40 would select scope 1 if no press were running.
    pad.setValues(40.0f, 10.0f, 40.0f, true, false);
    EXPECT_EQ(pad.scope, 0);
    EXPECT_FLOAT_EQ(pad.leftValue, 10.0f) << "values are still drawn";
    release(pad, { xAt(0.5f), 50.0f });
}

// Rounding happens before clamping: 125 at step 10 is 12.5 steps, becomes 13 steps or 130, and is
// then held at 127.
TEST(CoreSidePad, ACoarseStepRoundsDragValuesHalfAwayFromZero)
{
    struct Case
    {
        float step, dragged, expected;
    };
    // Steps up to 0.0101 leave drag values continuous.
    const Case cases[] {
        { 1.0f, 63.5f, 64.0f }, { 1.0f, 63.4f, 63.0f }, { 0.5f, 63.3f, 63.5f },
        { 0.01f, 63.537f, 63.537f }, { 10.0f, 125.0f, 127.0f }, { 1.0f, 0.4f, 0.0f },
    };
    for (const auto& c : cases)
    {
        Pad pad;
        PadLog log(pad);
        pad.valueStep = c.step;
        press(pad, { xAt(0.1f), yFor(c.dragged) });
        release(pad, { xAt(0.1f), yFor(c.dragged) });
        // The tolerance has to stay below 0.003: rounding 63.537 to steps of 0.01 would give
        // 63.54, and a wider one would let that pass as continuous.
        EXPECT_NEAR(pad.leftValue, c.expected, 0.002f) << "step " << c.step << " at " << c.dragged;
    }
}
