// The DELAY, DEPTH, SPEED and FEEDBACK pads driven by mouse events in the
// editor: what a side, linked or Shift drag writes into the processor's
// per-side controls, one named edit-history step per gesture, host change
// gestures in pairs, and the Command press that arms motion recording.
#include <gtest/gtest.h>

#include "plugin/state/EditorHistory.h"
#include "support/DecimalCommaLocale.h"
#include "support/EditorGestureFixture.h"
#include "support/PadMouse.h"

using namespace jorv::qnt::test;

namespace
{
// The fixture for the side pads. Each test starts from the editor that open() returns, with pads
// of a known size and a history with nothing pending, so it can compare history sizes and work out
// pad positions in numbers.
class EditorSidePad : public EditorGestureTest
{
protected:
    Editor& open()
    {
        auto& e = openEditor();
        // The four pads get the same bounds because the tests reckon in pixels: the Shift drags
        // below count on 127 units of value spanning 100 pixels of height.
        for (auto* pad : { &e.delayPad, &e.depthPad, &e.speedPad, &e.feedbackPad })
            pad->setBounds(0, 0, 108, 108);
        // An edit still waiting here could be filed during the test and raise the count that the
        // one-step checks compare.
        processor.getEditorHistory().flushPendingEditorHistory(true);
        return e;
    }
};
} // namespace

TEST_F(EditorSidePad, EachPadGestureIsOneStepNamedAfterItsControl)
{
    auto& e = open();
    // Each row gives a pad, its index in the snapshot's per-side arrays, the step name and the
    // left side's parameter id. The index is also the first argument of
    // setMainSideControlValueForScope.
    const std::tuple<JorvQNTEditorTypes::CoreSidePad*, int, const char*, const char*> cases[] {
        { &e.delayPad, 0, "Edit delay side", "delayLeft" },
        { &e.depthPad, 1, "Edit depth side", "depthLeft" },
        { &e.speedPad, 2, "Edit speed side", "speedLeft" },
        { &e.feedbackPad, 3, "Edit feedback side", "feedbackLeft" },
    };
    for (const auto& [pad, control, stepName, leftId] : cases)
    {
        // Taken inside the loop because the cases share one processor and each leaves a step
        // behind.
        const auto before = historySize();
        ParameterGestureWatch gestures(processor);
        PadMouse d { *pad };
        // x 0.1 falls in the left column. The press and the moves pass through 20, 30 and 40, yet
        // a single step must come out, holding the last value.
        d.press({ xAt(0.1f), yFor(20.0f) });
        d.drag({ xAt(0.1f), yFor(30.0f) });
        d.drag({ xAt(0.1f), yFor(40.0f) });
        d.release({ xAt(0.1f), yFor(40.0f) });

        EXPECT_EQ(historySize(), before + 1) << stepName;
        EXPECT_EQ(lastStepName(), stepName);
        // The number of begins is left open here; allClosed() is what holds begins and ends to
        // pairs.
        EXPECT_GE(gestures.begun[leftId], 1) << stepName;
        EXPECT_TRUE(gestures.allClosed()) << stepName;
        EXPECT_TRUE(e.gestureParameters.empty());
        EXPECT_FALSE(e.coreGestureActive);

        const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
        EXPECT_NEAR(s.leftValues[(size_t) control], 40.0f, 0.01f) << stepName;
        EXPECT_TRUE(s.leftActive[(size_t) control]) << stepName;
        EXPECT_FALSE(s.rightActive[(size_t) control]) << stepName;
    }
}

TEST_F(EditorSidePad, ALinkedDragWritesTheSharedValueAndRejoinsTheSides)
{
    auto& e = open();
    // The second argument is the scope: 0 shared, 1 left, 2 right. With both sides set, the
    // refreshed pad reports scope 1 although the right side was written last.
    processor.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 20.0f, false);
    processor.getMainSideControlStore().setMainSideControlValueForScope(0, 2, 100.0f, false);
    e.refreshMainSidePadsFromProcessor();
    ASSERT_EQ(e.delayPad.scope, 1);

    PadMouse d { e.delayPad };
    // A plain drag in the middle column sets the shared value itself, so 70 replaces the sides'
    // own 20 and 100 and both sides go inactive.
    d.press({ xAt(0.5f), yFor(60.0f) });
    d.drag({ xAt(0.5f), yFor(70.0f) });
    d.release({ xAt(0.5f), yFor(70.0f) });

    const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_NEAR(plainValue("delay"), 70.0f, 0.01f);
    EXPECT_FALSE(s.leftActive[0]);
    EXPECT_FALSE(s.rightActive[0]);
    EXPECT_EQ(lastStepName(), "Edit delay side");
    EXPECT_EQ(e.delayPad.scope, 0) << "the refresh after the gesture shows the pad linked";
}

TEST_F(EditorSidePad, UndoTakesBackTheWholeGesture)
{
    auto& e = open();
    // Read while the right side is still inactive. Undo has to restore both this number and the
    // inactive flag.
    const float before = processor.getMainSideControlStore().getMainSideControlSnapshot().rightValues[2];
    PadMouse d { e.speedPad };
    d.press({ xAt(0.9f), yFor(100.0f) });
    d.drag({ xAt(0.9f), yFor(110.0f) });
    d.release({ xAt(0.9f), yFor(110.0f) });
    // Without this check, a drag that wrote nothing would also pass the checks after the undo.
    ASSERT_TRUE(processor.getMainSideControlStore().getMainSideControlSnapshot().rightActive[2]);

    e.performEditorUndo();
    const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_FALSE(s.rightActive[2]);
    EXPECT_NEAR(s.rightValues[2], before, 0.01f);
}

TEST_F(EditorSidePad, AShiftDragOnASplitPadKeepsTheOffsets)
{
    auto& e = open();
    // Shared 40 and left 30 put the left side 10 below. Moving the shared value up by 10 must give
    // 50 and 40, with the right side still inactive.
    processor.getMainSideControlStore().setMainSideControlValueForScope(1, 0, 40.0f, false);
    processor.getMainSideControlStore().setMainSideControlValueForScope(1, 1, 30.0f, false);
    e.refreshMainSidePadsFromProcessor();

    ParameterGestureWatch gestures(processor);
    PadMouse d { e.depthPad };
    const juce::Point<float> start { xAt(0.5f), 60.0f };
    d.press(start, shiftLeft);
    // 10 units of 127 over 100 pixels is about 7.9 pixels, and up is negative y. Only the distance
    // counts, so the shared value goes from 40 to 50 wherever the press landed.
    d.drag(start.translated(0.0f, -100.0f * 10.0f / 127.0f), shiftLeft);
    // The baseline belongs to one gesture: valid here, and cleared again by the release below.
    EXPECT_TRUE(e.shiftDragBaselines[1].valid);
    d.release(start.translated(0.0f, -100.0f * 10.0f / 127.0f), shiftLeft);

    const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_NEAR(s.sharedValues[1], 50.0f, 0.01f);
    EXPECT_NEAR(s.leftValues[1], 40.0f, 0.01f);
    EXPECT_TRUE(s.leftActive[1]);
    EXPECT_FALSE(s.rightActive[1]);
    EXPECT_FALSE(e.shiftDragBaselines[1].valid);
    EXPECT_GE(gestures.begun["depth"], 1);
    EXPECT_GE(gestures.begun["depthLeft"], 1) << "an active side gets its gesture too";
    EXPECT_TRUE(gestures.allClosed());
    EXPECT_EQ(lastStepName(), "Edit depth side");
}

TEST_F(EditorSidePad, AShiftMovePastTheTopKeepsTheVirtualSide)
{
    auto& e = open();
    // Shared 60 and right 120 put the right side 60 above. A move up by 40 takes it to 160, kept
    // as the virtual value while the ordinary one stops at 127. Coming back by 40 from 127 would
    // end at 87; the virtual value is what brings it back to 120.
    processor.getMainSideControlStore().setMainSideControlValueForScope(3, 0, 60.0f, false);
    processor.getMainSideControlStore().setMainSideControlValueForScope(3, 2, 120.0f, false);
    e.refreshMainSidePadsFromProcessor();

    PadMouse d { e.feedbackPad };
    const juce::Point<float> start { xAt(0.5f), 60.0f };
    d.press(start, shiftLeft);
    d.drag(start.translated(0.0f, -100.0f * 40.0f / 127.0f), shiftLeft);
    auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_NEAR(s.rightVirtualValues[3], 160.0f, 0.01f);
    EXPECT_FLOAT_EQ(s.rightValues[3], 127.0f);
    d.drag(start, shiftLeft);
    d.release(start, shiftLeft);
    s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_NEAR(s.rightValues[3], 120.0f, 0.01f) << "moving back restores the offset";
}

TEST_F(EditorSidePad, ACommandPressArmsMotionRecordingAndStillDrags)
{
    auto& e = open();
    ASSERT_FALSE(processor.getMotionRecorder().isMotionRecordArmed());
    PadMouse d { e.delayPad };
    d.press({ xAt(0.5f), yFor(30.0f) }, commandLeft);
    // The pointer crosses into the left column, but the zone was chosen at the press, so the
    // shared value takes the 90.
    d.drag({ xAt(0.05f), yFor(90.0f) }, commandLeft);
    d.release({ xAt(0.05f), yFor(90.0f) }, commandLeft);
    EXPECT_TRUE(processor.getMotionRecorder().isMotionRecordArmed());
    EXPECT_NEAR(plainValue("delay"), 90.0f, 0.01f) << "the zone stays linked during a Command drag";
    EXPECT_EQ(lastStepName(), "Edit delay side");
}

TEST_F(EditorSidePad, ARefreshOfThePadsWritesNothingBack)
{
    auto& e = open();
    processor.getMainSideControlStore().setMainSideControlValueForScope(2, 1, 77.0f, false);
    // Created after the write above, so anything it records can come only from the refresh.
    ParameterGestureWatch watch(processor);
    e.refreshMainSidePadsFromProcessor();
    EXPECT_TRUE(watch.begun.empty());
    EXPECT_TRUE(watch.written.empty());
    EXPECT_FLOAT_EQ(e.speedPad.leftValue, 77.0f);
    EXPECT_EQ(e.speedPad.scope, 1);
}

TEST_F(EditorSidePad, ADoubleClickIsAStepToo)
{
    auto& e = open();
    // Prepare and commit bracket the two writes into a step of their own, so the count taken below
    // already includes them.
    processor.getEditorHistory().prepareEditorHistoryAction();
    processor.getMainSideControlStore().setMainSideControlValueForScope(0, 0, 50.0f, false);
    processor.getMainSideControlStore().setMainSideControlValueForScope(0, 2, 90.0f, false);
    processor.getEditorHistory().commitEditorHistoryAction("Set up");
    e.refreshMainSidePadsFromProcessor();
    const auto before = historySize();
    e.delayPad.mouseDoubleClick(eventOn(e.delayPad, { xAt(0.5f), 50.0f }, leftButton, 2));
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastStepName(), "Edit delay side");
    EXPECT_FALSE(processor.getMainSideControlStore().getMainSideControlSnapshot().rightActive[0]) << "the linked double-click rejoins the sides";
}

TEST_F(EditorSidePad, TheReadoutOfASplitPadInEitherLocale)
{
    auto& e = open();
    // OPEN in the expected text needs tame switched off. One side with its own value, here the
    // left at 30, is enough for the SPLIT wording.
    processor.setParameterPlainValue("feedbackTame", 0.0f, false);
    processor.getMainSideControlStore().setMainSideControlValueForScope(3, 1, 30.0f, false);
    // Both passes expect the same text, so 63.0 must keep its point where the process locale
    // writes a comma.
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        e.showMainSidePadReadout(3, 0, 63.0f, false);
        EXPECT_EQ(e.readoutMessage, "SPLIT / FEEDBACK L+R / FEEDBACK 63.0 / OPEN / RECIRCULATES TAPS; HIGH VALUES CAN "
                                    "RING / L+R REUNIFIES SIDES");
        // Index 4 is the width control. No side of it was set here, so the text is the linked one
        // without SPLIT.
        e.showMainSidePadReadout(4, 0, 88.0f, false);
        EXPECT_EQ(e.readoutMessage,
                  "WIDTH L+R 88.0 / LINKED STEREO SPREAD / NORMAL DRAG: REJOIN L/R / SHIFT-DRAG: SCALE L/R");
    }
}

TEST_F(EditorSidePad, TheFeedbackReadoutSaysTamedForTameOrSuperTame)
{
    struct Case
    {
        float tame, superTame;
        const char* word;
    };
    // The full truth table: either flag alone gives TAMED, and only both off gives OPEN.
    const Case cases[] { { 0.0f, 0.0f, " / OPEN / " }, { 1.0f, 0.0f, " / TAMED / " }, { 0.0f, 1.0f, " / TAMED / " }, { 1.0f, 1.0f, " / TAMED / " } };
    auto& e = open();
    for (const auto& c : cases)
    {
        processor.setParameterPlainValue("feedbackTame", c.tame, false);
        processor.setParameterPlainValue("feedbackSuperTame", c.superTame, false);
        e.showMainSidePadReadout(3, 0, 63.0f, false);
        EXPECT_TRUE(e.readoutMessage.contains(c.word)) << c.tame << " " << c.superTame << ": " << e.readoutMessage;
    }
}

TEST_F(EditorSidePad, HoverShowsTheZoneAndLeavingShortensIt)
{
    auto& e = open();
    // A fixed clock makes the hide times exact: entering sets 5000 + 900, and leaving brings that
    // forward to 5000 + 360.
    nowMs = 5000.0;
    e.delayPad.mouseEnter(eventOn(e.delayPad, { xAt(0.1f), 50.0f }, juce::ModifierKeys()));
    EXPECT_TRUE(e.readoutMessage.startsWith("DELAY L / ")) << e.readoutMessage;
    EXPECT_DOUBLE_EQ(e.readoutMessageHideAtMs, 5900.0);
    e.delayPad.mouseMove(eventOn(e.delayPad, { xAt(0.9f), 50.0f }, juce::ModifierKeys()));
    EXPECT_TRUE(e.readoutMessage.startsWith("DELAY R / ")) << e.readoutMessage;
    e.delayPad.mouseExit(eventOn(e.delayPad, { 200.0f, 50.0f }, juce::ModifierKeys()));
    EXPECT_DOUBLE_EQ(e.readoutMessageHideAtMs, 5360.0);
    EXPECT_FALSE(e.readoutMessageSticky);
}
