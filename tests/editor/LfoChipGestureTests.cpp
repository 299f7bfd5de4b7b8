// The LFO page's value chips played with the mouse: drags, Shift-click to
// zero, the right-click reset, typed entry and the Ctrl gestures of motion
// capture, each checked for its value, its host gestures, its history step
// and its readout.
#include "support/LfoPageFixture.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

namespace jorv::qnt::test
{
namespace
{
// Plays synthetic mouse events into the panel's chip handlers and then reads the outcome from the
// processor, the history and the editor's readout. A test first selects an LFO, because the panel
// it gets back edits that LFO's parameters, and takes its history count or gesture watch after the
// set-up that must not be counted. Whole gestures go through helper functions; where the state
// between press and release matters, press, drag and release are sent one by one.
class LfoChipGestureTest : public LfoPageTest
{
};

const juce::ModifierKeys none;
// JUCE maps this modifier to Ctrl on Windows and Linux and to Command on macOS, so the motion
// gestures follow the platform's own key.
const juce::ModifierKeys commandKey(juce::ModifierKeys::commandModifier);
} // namespace

TEST_F(LfoChipGestureTest, ChipGesturesWriteOneGestureAndNameTheirStep)
{
    struct Case
    {
        const char* name;
        int lfo;
        const char* id;
        // Written before the action, so a case does not depend on what the one above it left
        // behind.
        float before;
        // Takes the panel as an argument because the table is built before the loop selects the
        // LFO.
        std::function<void(Panel&)> act;
        float after;
        int gestures;         // begun and ended on the chip's parameter
        const char* stepName; // nullptr: no new history step
        const char* readout;
    };
    using P = Panel;
    // Distances turn into values at range / 180 per pixel: 127 / 180 for SLEW, 254 / 180 for DEPTH
    // and OFFSET. Dragging OFFSET 400 px down asks for about 564 below 10, so it ends on the lower
    // bound. Shift divides the move by four and also lifts the latch at zero: 3 px of DEPTH is
    // 4.23 / 4 = 1.06 and is kept. Shift-click centres OFFSET but leaves SPEED as it is.
    const Case cases[] {
        // 90 px of the 180 px that cover 0..127.
        { "SLEW 90 px up", 1, "lfo1Slew", 0.0f, [](P& p) { dragChip(p, P::slewChip, 90.0f, none); }, 63.5f, 1,
          "Edit LFO slew", "LFO 1 SLEW 63.50 / EDGE SMOOTHING" },
        // A quarter of the rate: 15.875 to the 0.01 step, halves away from zero.
        { "SLEW 90 px up with Shift", 1, "lfo1Slew", 0.0f, [](P& p) { dragChip(p, P::slewChip, 90.0f, shift); }, 15.88f, 1,
          "Edit LFO slew", "LFO 1 SLEW 15.88 / EDGE SMOOTHING" },
        // 3 px of 254 per 180 px is 4.23: inside the latch at zero.
        { "DEPTH 3 px stays at 0", 1, "lfo1Depth", 0.0f, [](P& p) { dragChip(p, P::depthChip, 3.0f, none); }, 0.0f, 0,
          nullptr, "LFO 1 DEPTH 0.00 / AMOUNT" },
        // 4 px: 5.644 on the 0.01 grid from -127.
        { "DEPTH 4 px", 1, "lfo1Depth", 0.0f, [](P& p) { dragChip(p, P::depthChip, 4.0f, none); }, 5.64f, 1,
          "Edit LFO depth", "LFO 1 DEPTH 5.64 / AMOUNT" },
        { "DEPTH 3 px with Shift keeps its small value", 4, "lfo4Depth", 0.0f,
          [](P& p) { dragChip(p, P::depthChip, 3.0f, shift); }, 1.06f, 1, "Edit LFO depth", "LFO 4 DEPTH 1.06 / AMOUNT" },
        { "OFFSET dragged far down stops at -127", 2, "lfo2Offset", 10.0f,
          [](P& p) { dragChip(p, P::offsetChip, -400.0f, none); }, -127.0f, 1, "Edit LFO offset",
          "LFO 2 OFFSET -127.00 / BIAS" },
        { "right-click SPEED of LFO 3", 3, "lfo3Speed", 20.0f, [](P& p) { rightClickChip(p, P::speedChip); }, 64.0f, 1,
          "Reset LFO speed", "LFO 3 SPEED 64.00 / X1" },
        { "again: nothing to reset", 3, "lfo3Speed", 64.0f, [](P& p) { rightClickChip(p, P::speedChip); }, 64.0f, 0, nullptr,
          "LFO 3 SPEED 64.00 / X1" },
        { "right-click PHASE of LFO 6", 6, "lfo6Phase", 90.0f, [](P& p) { rightClickChip(p, P::phaseChip); }, 0.0f, 1,
          "Reset LFO phase", "LFO 6 PHASE 0% / CYCLE START" },
        { "Shift-click OFFSET", 1, "lfo1Offset", 40.0f, [](P& p) { clickChip(p, P::offsetChip, shift); }, 0.0f, 1,
          "Center LFO offset", "LFO 1 OFFSET 0.00 / BIAS" },
        { "Shift-click SPEED", 1, "lfo1Speed", 20.0f, [](P& p) { clickChip(p, P::speedChip, shift); }, 20.0f, 0, nullptr,
          "LFO 1 SPEED 20.00 / X1" },
        { "a click without a move", 5, "lfo5Interlace", 30.0f, [](P& p) { clickChip(p, P::interlaceChip, none); }, 30.0f, 0,
          nullptr, "LFO 5 INTERLACE 30.00 / ALTERNATE GATE" },
    };
    for (const auto& c : cases)
    {
        auto& p = showLfo(c.lfo);
        set(c.id, c.before);
        // Settling comes after the starting value is written and before the count, so that this
        // write is not taken for the gesture's own step.
        settleHistory();
        const auto entriesBefore = historySize();
        // Created after the starting value is set, so it counts the action's gestures alone.
        ParameterGestureWatch watch(processor);
        c.act(p);
        EXPECT_NEAR(plainValue(c.id), c.after, 1.0e-4) << c.name;
        EXPECT_EQ(watch.begun[c.id], c.gestures) << c.name;
        EXPECT_EQ(watch.ended[c.id], c.gestures) << c.name;
        // Equal counts are not enough for a host: a gesture left open would keep its automation in
        // touch.
        EXPECT_TRUE(watch.allClosed()) << c.name;
        // A named step adds exactly one entry; a case without a name must add none, even where the
        // click changed the readout.
        EXPECT_EQ(historySize(), entriesBefore + (c.stepName != nullptr ? 1u : 0u)) << c.name;
        if (c.stepName != nullptr)
            EXPECT_EQ(lastStepName(), c.stepName) << c.name;
        EXPECT_EQ(readout(), c.readout) << c.name;
        // The text outlives the release, but it is no longer pinned, so later messages may replace
        // it.
        EXPECT_FALSE(editor->readoutMessageSticky) << c.name;
        EXPECT_EQ(p.draggedChip, -1) << c.name;
    }
}

// Sends the events by hand because a finished drag would hide what holds only while the button is
// down: the pinned readout and the index of the dragged chip.
TEST_F(LfoChipGestureTest, TheReadoutStaysWhileTheChipIsHeldAndTheDragLeadsFromThePress)
{
    auto& p = showLfo(2);
    auto& chip = p.chips[Panel::slewChip];
    // The press and drag events carry the left button, as real ones do; the release is sent
    // without it.
    const auto held = none.withFlags(juce::ModifierKeys::leftButtonModifier);
    p.mouseDown(eventOn(chip, { 10.0f, 20.0f }, held));
    EXPECT_TRUE(editor->readoutMessageSticky);
    EXPECT_EQ(p.draggedChip, Panel::slewChip);
    // From y 20 to y -70 is 90 px up, and 90 x 127 / 180 = 63.5. Leaving the chip's bounds does
    // not end the drag.
    p.mouseDrag(eventOn(chip, { 10.0f, -70.0f }, held));
    EXPECT_NEAR(plainValue("lfo2Slew"), 63.5f, 1.0e-4);
    // Shift pressed mid-drag rescales the whole move from the press.
    p.mouseDrag(eventOn(chip, { 10.0f, -70.0f }, held.withFlags(juce::ModifierKeys::shiftModifier)));
    // The pointer has not moved since the last event, so a drag that added up single moves would
    // stay at 63.5. Measured from the press, the 90 px now count a quarter: 15.875, rounded to
    // 15.88.
    EXPECT_NEAR(plainValue("lfo2Slew"), 15.88f, 1.0e-4);
    EXPECT_TRUE(editor->readoutMessageSticky);
    p.mouseUp(eventOn(chip, { 10.0f, -70.0f }, none));
    EXPECT_FALSE(editor->readoutMessageSticky);
    EXPECT_EQ(lastStepName(), "Edit LFO slew");
}

// Runs the same click twice, without and then with a recorded lane, since the readout tells the
// two apart.
TEST_F(LfoChipGestureTest, CtrlShiftClickClearsMotionAndStartsNoDrag)
{
    auto& p = showLfo(2);
    const auto clearKeys = commandKey.withFlags(juce::ModifierKeys::shiftModifier);
    const auto entriesBefore = historySize();
    press(p, p.chips[Panel::depthChip], { 10.0f, 10.0f }, clearKeys);
    EXPECT_EQ(readout(), "MOTION CLEAR EMPTY / LFO 2 DEPTH -/+");
    // The press was used up by the clearing, so a following move must find no drag to continue.
    EXPECT_FALSE(p.chipDragActive);
    EXPECT_EQ(p.draggedChip, -1);

    // Two points are enough to make the lane count as motion for this parameter.
    JorvQNTStateTestAccess::putMotionLane(processor, 0, "lfo2Depth", { { 0.0f, 10.0f }, { 0.5f, 90.0f } });
    press(p, p.chips[Panel::depthChip], { 10.0f, 10.0f }, clearKeys);
    EXPECT_EQ(readout(), "MOTION CLEARED / LFO 2 DEPTH -/+");
    EXPECT_FALSE(processor.getMotionRecorder().hasMotionForParameter("lfo2Depth"));
    // Neither the empty nor the real clearing is an undo step.
    EXPECT_EQ(historySize(), entriesBefore);
}

TEST_F(LfoChipGestureTest, CtrlClickArmsPrimesAndTheDragIsRecorded)
{
    auto& p = showLfo(1);
    auto& recorder = processor.getMotionRecorder();
    ASSERT_FALSE(recorder.isMotionRecordArmed());
    // Read before the drag, so that arming shows as a higher number.
    const int generation = recorder.getMotionGeneration();
    dragChip(p, Panel::depthChip, 60.0f, commandKey);
    EXPECT_TRUE(recorder.isMotionRecordArmed());
    EXPECT_GT(recorder.getMotionGeneration(), generation);
    EXPECT_GT(editor->seenMotionGeneration, generation) << "the editor's indicators followed the arming";
    bool laneFound = false;
    // Accepts a lane that is still recording as well as one that already holds motion, because the
    // test does not depend on when the take is closed.
    for (const auto& lane : JorvQNTStateTestAccess::motionEditLanes(processor))
        laneFound = laneFound || (lane.parameterId == "lfo1Depth" && (lane.hasMotion || lane.recording));
    EXPECT_TRUE(laneFound) << "the drag is recorded as a lane";
    EXPECT_NEAR(plainValue("lfo1Depth"), 84.67f, 1.0e-4) << "it also edited: 60 px of 254 per 180 px";
}

TEST_F(LfoChipGestureTest, ATypedPercentOnPhaseIsOneHostGestureAndNoNamedStep)
{
    auto& p = showLfo(1);
    settleHistory();
    const auto entriesBefore = historySize();
    auto& chip = p.chips[Panel::phaseChip];
    p.mouseDoubleClick(eventOn(chip, { 10.0f, 10.0f }, none, 2));
    // Asserted because JUCE returns a null text editor while the label is not being edited.
    ASSERT_TRUE(chip.isBeingEdited());
    EXPECT_EQ(chip.getCurrentTextEditor()->getText(), "0%");
    EXPECT_EQ(chip.getCurrentTextEditor()->getHighlightedText(), "0%") << "all of it selected";

    // Started once the field is open, so only committing the text is counted.
    ParameterGestureWatch watch(processor);
    chip.getCurrentTextEditor()->setText("50%", false);
    // False keeps the typed text; 50% of 127 gives 63.5.
    chip.hideEditor(false);
    EXPECT_NEAR(plainValue("lfo1Phase"), 63.5f, 1.0e-4);
    EXPECT_EQ(watch.begun["lfo1Phase"], 1);
    EXPECT_EQ(watch.ended["lfo1Phase"], 1);
    EXPECT_EQ(historySize(), entriesBefore) << "no named step of its own";
}

TEST_F(LfoChipGestureTest, ADoubleClickClosesTheGestureItsSecondPressOpened)
{
    auto& p = showLfo(3);
    auto& chip = p.chips[Panel::offsetChip];
    ParameterGestureWatch watch(processor);
    const auto held = none.withFlags(juce::ModifierKeys::leftButtonModifier);
    p.mouseDown(eventOn(chip, { 10.0f, 10.0f }, held));
    p.mouseDrag(eventOn(chip, { 10.0f, -30.0f }, held));
    // The move has opened a host gesture, and no release follows, so the double click itself has
    // to close it.
    ASSERT_TRUE(p.chipGestureOpen);
    p.mouseDoubleClick(eventOn(chip, { 10.0f, -30.0f }, none, 2));
    EXPECT_TRUE(watch.allClosed());
    EXPECT_EQ(watch.begun["lfo3Offset"], 1);
    EXPECT_FALSE(p.chipDragActive);
    EXPECT_TRUE(chip.isBeingEdited());
    // True discards the text, so closing the field at the end writes no value.
    chip.hideEditor(true);
}
} // namespace jorv::qnt::test
