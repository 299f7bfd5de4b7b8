// Dragging a body side of the creature plays its two blob targets: across
// for X, up for Y, 303 px for a target's range (1515 px with Shift), one
// history step and one host gesture per parameter; Ctrl+Shift clears their
// motion instead; hiding mid-drag still commits the step.
#include "support/CreaturePlayFixture.h"
#include "support/ParameterGestureCounter.h"

#include "plugin/engine/AudioEngine.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/taps/CustomTapMap.h"

namespace jorv::qnt::test
{
namespace
{
// Per pixel, of a 0..127 control: 127 x 0.0033.
constexpr float bodyPerPixel = 127.0f * 0.0033f;

// Corners far from both bodies: the left and the right panel half.
const juce::Point<float> leftBodyCorner { 3.0f, 297.0f }, rightBodyCorner { 397.0f, 297.0f };

// The panel is built in the constructor, so a test can set targets and drag at once. The test that
// opens the whole editor works on that editor's own creature panel instead.
class CreatureBodyGesture : public CreaturePlayTest
{
protected:
    CreatureBodyGesture() { makeProcessorPanel(); }

    // Targets are stored in pairs, X before Y: side 0 uses slots 0 and 1, side 1 uses slots 2 and
    // 3.
    void setTargets(int side, const char* x, const char* y)
    {
        processor.getAudioEngine().setBlobControlTargetId(2 * side, x);
        processor.getAudioEngine().setBlobControlTargetId(2 * side + 1, y);
    }

    // Presses and moves but does not release, so that the caller can look at the running gesture;
    // the caller has to release. The assertion makes sure that the press lands on the body and not
    // on a tap peak, and needs a function returning void.
    void dragBy(juce::Point<float> from, juce::Point<float> by, juce::ModifierKeys mods = leftButton)
    {
        ASSERT_EQ(panel->tapPeakAt(from), -1);
        press(from, mods);
        dragTo(from + by, mods);
    }

    // Setting targets and values leaves unrecorded changes that the next
    // step's start would record first: begin the history here.
    size_t settledHistorySize()
    {
        processor.getEditorHistory().resetEditorHistory();
        return historySize();
    }

    // Returned by value and read anew on every call, so a call after a drag sees the new state.
    // The arrays are indexed by control: 1 is depth, 2 speed and 3 feedback.
    MainSideControlSnapshot mainSide() const { return processor.getMainSideControlStore().getMainSideControlSnapshot(); }
};

// Sets no targets on purpose: without any choice, the left side plays depth on X and speed on Y.
// Upward movement raises the Y value although screen y falls.
TEST_F(CreatureBodyGesture, TheDefaultAxesSweepTheirControlsAcrossAndUp)
{
    struct Case
    {
        const char* what;
        juce::Point<float> by;
        bool fine;
        float depth, speed;
    };
    // One pixel is 0.4191 units. 100 px across take depth from 42 to 83.91, 50 px up take speed
    // from 38 to 58.96. With Shift 100 px count as 20, giving 50.38. 200 px would subtract 83.82
    // from either value, so both stop at 0.
    const Case cases[] {
        { "across", { 100.0f, 0.0f }, false, 42.0f + 100.0f * bodyPerPixel, 38.0f },
        { "up", { 0.0f, -50.0f }, false, 42.0f, 38.0f + 50.0f * bodyPerPixel },
        { "down and left, clamped", { -200.0f, 200.0f }, false, 0.0f, 0.0f },
        { "across with Shift", { 100.0f, 0.0f }, true, 42.0f + 20.0f * bodyPerPixel, 38.0f },
        { "303 px: the whole range", { 303.0f, 0.0f }, false, 127.0f, 38.0f },
    };
    for (const auto& c : cases)
    {
        // Both values are set again for each case, since the drag before has left its result in
        // the store.
        processor.getMainSideControlStore().setMainSideControlValueForScope(1, 0, 42.0f, false);
        processor.getMainSideControlStore().setMainSideControlValueForScope(2, 0, 38.0f, false);
        const auto mods = c.fine ? leftButton.withFlags(juce::ModifierKeys::shiftModifier) : leftButton;
        dragBy(leftBodyCorner, c.by, mods);
        // All checks come before the release, while the gesture still runs and its sticky readout
        // is the latest one.
        EXPECT_TRUE(panel->bodyGestureActive) << c.what;
        EXPECT_NEAR(mainSide().sharedValues[1], c.depth, 0.02f) << c.what;
        EXPECT_NEAR(mainSide().sharedValues[2], c.speed, 0.02f) << c.what;
        EXPECT_TRUE(calls.readouts.back().text.startsWith("L+R X DEPTH ")) << calls.readouts.back().text;
        EXPECT_TRUE(calls.readouts.back().text.contains("  Y SPEED ")) << calls.readouts.back().text;
        EXPECT_TRUE(calls.readouts.back().sticky);
        release(leftBodyCorner + c.by);
    }
}

// With the same target on both axes the two movements add up: 30 px right and 20 px up count as 50
// px and take mix from 100 to 120.96. Written one after the other from the same start, the axes
// would overwrite each other.
TEST_F(CreatureBodyGesture, OneTargetOnBothAxesTakesTheSumAndTargetsClampByKind)
{
    setTargets(0, "mix", "mix");
    processor.getEditorConnection().setParameterPlainValue("mix", 100.0f, false);
    dragBy(leftBodyCorner, { 30.0f, -20.0f });
    EXPECT_NEAR(plainValue("mix"), 100.0f + 50.0f * bodyPerPixel, 0.02f);
    // Previews use the numbering of the core controls, where 3 is mix. In the mainSide arrays
    // index 3 is feedback, so the two must not be mixed up.
    EXPECT_EQ(calls.readouts.back().previews[0].coreIndex, 3);
    EXPECT_FLOAT_EQ(calls.readouts.back().previews[0].strength, 0.3f);
    // A shared target gets one preview; the second slot stays empty.
    EXPECT_EQ(calls.readouts.back().previews[1].coreIndex, -1);
    release(leftBodyCorner);

    setTargets(1, "feedbackRight", "customTapSkewLeft");
    // Both distances exceed the 303 px of a full range, so each target ends at its limit whatever
    // value it started from.
    dragBy(rightBodyCorner, { -400.0f, -1000.0f });
    EXPECT_FLOAT_EQ(mainSide().rightValues[3], 0.0f);
    EXPECT_FLOAT_EQ(processor.getCustomTapMap().getCustomTapSnapshot().skew, 1.0f) << "the linked skew, -1..1";
    EXPECT_TRUE(processor.getCustomTapMap().getCustomTapSnapshot().active);
    // The step is already open and named while the button is down; it enters the history when the
    // gesture ends.
    EXPECT_EQ(processor.getEditorConnection().getPendingEditDescription(), "Sculpt blob controls");
    // Still the same press: the pointer swings to the opposite side, and both targets have to come
    // off one limit and reach the other.
    dragTo(rightBodyCorner + juce::Point<float>(400.0f, 1000.0f));
    EXPECT_FLOAT_EQ(mainSide().rightValues[3], 127.0f);
    EXPECT_FLOAT_EQ(processor.getCustomTapMap().getCustomTapSnapshot().skew, -1.0f);
    EXPECT_TRUE(calls.readouts.back().text.startsWith("L+R X FEEDBACK R ")) << calls.readouts.back().text;
    EXPECT_TRUE(calls.readouts.back().text.endsWith("  Y SKEW -1.00")) << calls.readouts.back().text;
    release(rightBodyCorner);
}

// The axis with the longer travel comes first, with strength 0.3 and the focus; the other follows
// with 0.18. The mask has the bits of both, 8 and 2, whatever their order.
TEST_F(CreatureBodyGesture, PreviewsNameTheDominantAxisFirst)
{
    setTargets(0, "mix", "depth");
    struct Case
    {
        juce::Point<float> by;
        int first, second;
    };
    for (const auto& c : { Case { { 30.0f, -10.0f }, 3, 1 }, Case { { 10.0f, -30.0f }, 1, 3 } })
    {
        // Mix has to start at 60 in both rounds, as the first drag leaves it at 72.57 and
        // fromValue would follow.
        processor.getEditorConnection().setParameterPlainValue("mix", 60.0f, false);
        dragBy(leftBodyCorner, c.by);
        // A reference into the latest recorded readout: use it before the next mouse call, which
        // may record another.
        const auto& previews = calls.readouts.back().previews;
        EXPECT_EQ(previews[0].coreIndex, c.first);
        EXPECT_FLOAT_EQ(previews[0].strength, 0.3f);
        EXPECT_EQ(previews[1].coreIndex, c.second);
        EXPECT_FLOAT_EQ(previews[1].strength, 0.18f);
        EXPECT_TRUE(previews[0].explicitValues && previews[1].explicitValues);
        EXPECT_EQ(calls.focuses.back(), c.first);
        EXPECT_EQ(calls.masks.back(), (1 << 3) | (1 << 1));
        // Mix is always on X but changes its slot with the dominant axis. Its delta depends on the
        // horizontal travel alone: 12.57 for 30 px, 4.19 for 10 px.
        const auto& mixPreview = previews[c.first == 3 ? 0 : 1];
        EXPECT_FLOAT_EQ(mixPreview.fromValue, 60.0f);
        EXPECT_NEAR(mixPreview.toValue, 60.0f + c.by.x * bodyPerPixel, 0.02f);
        EXPECT_NEAR(mixPreview.delta, c.by.x * bodyPerPixel, 0.001f);
        release(leftBodyCorner);
    }
}

TEST_F(CreatureBodyGesture, APlainParameterTargetIsOneHostGestureAndOneHistoryStep)
{
    setTargets(1, "mix", "none");
    // The counter has to be in place before the press, or it would miss the begin.
    ParameterGestureCounter counter(processor.getValueTreeState(), { "mix" });
    const auto before = settledHistorySize();
    dragBy(rightBodyCorner, { -20.0f, 0.0f });
    // Seven more moves, from -25 to -55 px, on top of the one in dragBy. However many moves there
    // are, they must share one begin, and the end must wait for the release.
    for (int step = 1; step < 8; ++step)
        dragTo(rightBodyCorner + juce::Point<float>(-20.0f - 5.0f * (float) step, 0.0f));
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 0);
    release(rightBodyCorner);
    EXPECT_EQ(counter.ends, 1);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastStepName(), "Sculpt blob controls");
}

// While motion recording is armed, a target for one side is replaced by its linked control:
// feedbackLeft plays feedback, from 22 to 42.96, and the left side does not become active.
TEST_F(CreatureBodyGesture, ArmedMotionRecordingPlaysTheLinkedControl)
{
    setTargets(0, "feedbackLeft", "none");
    processor.getMainSideControlStore().setMainSideControlValueForScope(3, 0, 22.0f, false);
    // Armed before the press, so that the target the gesture picks is already the linked one.
    processor.getMotionRecorder().setMotionRecordArmed(true);
    dragBy(leftBodyCorner, { 50.0f, 0.0f });
    EXPECT_EQ(panel->gestureTargetIdX, "feedback");
    EXPECT_NEAR(mainSide().sharedValues[3], 22.0f + 50.0f * bodyPerPixel, 0.02f);
    EXPECT_FALSE(mainSide().leftActive[3]) << "the side keeps following";
    EXPECT_TRUE(calls.readouts.back().text.startsWith("L+R X FEEDBACK ")) << calls.readouts.back().text;
    // The check above would also accept "FEEDBACK L" followed by a value, so the side letter has
    // to be ruled out separately.
    EXPECT_FALSE(calls.readouts.back().text.startsWith("L+R X FEEDBACK L")) << calls.readouts.back().text;
    release(leftBodyCorner);
    processor.getMotionRecorder().setMotionRecordArmed(false);
}

// Two ways to leave everything alone: a long drag on a side without targets, and a press with
// targets that moves less than the drag distance.
TEST_F(CreatureBodyGesture, NoTargetsNoGestureAndAStillPressWritesNothing)
{
    setTargets(0, "none", "none");
    const auto before = settledHistorySize();
    dragBy(leftBodyCorner, { 80.0f, -80.0f });
    EXPECT_FALSE(panel->bodyGestureActive);
    release(leftBodyCorner);
    EXPECT_EQ(historySize(), before);

    setTargets(0, "depth", "speed");
    const auto depth = mainSide().sharedValues[1];
    // The press marks the side at once, but the gesture begins with enough movement; 3.9 px are
    // still too few.
    press(leftBodyCorner);
    EXPECT_EQ(panel->pressedBodySide, 0);
    dragTo(leftBodyCorner + juce::Point<float>(0.0f, -3.9f));
    EXPECT_FALSE(panel->bodyGestureActive);
    release(leftBodyCorner);
    // Compared exactly, because nothing may have been written. The history size from the first
    // half still holds: changing targets opens no step by itself.
    EXPECT_EQ(mainSide().sharedValues[1], depth);
    EXPECT_EQ(historySize(), before);
}

TEST_F(CreatureBodyGesture, HidingMidDragCommitsTheStepAndTheLaterReleaseEndsNothing)
{
    setTargets(0, "mix", "none");
    ParameterGestureCounter counter(processor.getValueTreeState(), { "mix" });
    // JUCE ignores setVisible when the state does not change, so the panel must be visible first
    // for the hiding below to have an effect.
    panel->setVisible(true);
    const auto before = settledHistorySize();
    dragBy(leftBodyCorner, { 40.0f, 0.0f });
    // Hiding has to finish the gesture itself: the host must get its end and the history its step
    // without waiting for a release.
    panel->setVisible(false);
    EXPECT_FALSE(panel->bodyGestureActive);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastStepName(), "Sculpt blob controls");
    EXPECT_EQ(counter.ends, 1);
    EXPECT_EQ(calls.masks.back(), 0) << "the hover is gone";

    // The release still arrives after the panel is hidden. It must find no gesture, or the host
    // would get a second end and the history a second step.
    release(leftBodyCorner + juce::Point<float>(40.0f, 0.0f));
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
}

// The double click arrives while the drag is still running. It closes the gesture as one step and
// keeps the played 62.57, rather than putting mix back to a default.
TEST_F(CreatureBodyGesture, ADoubleClickEndsTheGestureAndResetsNothing)
{
    setTargets(0, "mix", "none");
    processor.getEditorConnection().setParameterPlainValue("mix", 50.0f, false);
    const auto before = settledHistorySize();
    dragBy(leftBodyCorner, { 30.0f, 0.0f });
    const float played = plainValue("mix");
    EXPECT_NEAR(played, 50.0f + 30.0f * bodyPerPixel, 0.02f);
    panel->mouseDoubleClick(eventOn(*panel, leftBodyCorner + juce::Point<float>(30.0f, 0.0f), leftButton, 2));
    EXPECT_FALSE(panel->bodyGestureActive);
    EXPECT_EQ(panel->pressedBodySide, -1);
    EXPECT_EQ(historySize(), before + 1);
    // Exact on purpose: even a small rewrite of the value would count as a change.
    EXPECT_EQ(plainValue("mix"), played);
}

// Through the editor: Ctrl+Shift on a side clears its targets' motion and starts no gesture.
TEST_F(CreatureBodyGesture, ACtrlShiftPressClearsTheSidesMotionInsteadOfPlaying)
{
    auto& e = openEditor();
    auto& creature = *e.creaturePanel;
    // The editor asks for the keys held now and does not read them from the event, so both sources
    // are set alike.
    heldModifiers = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    const auto mods = leftButton.withFlags(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    // The corner follows the panel's real height here, as the editor lays the creature out itself;
    // the width check below makes sure that it has done so.
    const auto corner = juce::Point<float>(3.0f, (float) creature.getHeight() - 3.0f);
    ASSERT_GT(creature.getWidth(), 0);

    // No motion exists yet, so this press has nothing to clear. It is still consumed and reports
    // that the lanes were empty.
    creature.mouseDown(eventOn(creature, corner, mods));
    EXPECT_EQ(e.readoutMessage, "MOTION CLEAR EMPTY / PLAY BLOB");

    MotionEditLane lane;
    lane.parameterId = "depth";
    lane.target = motionTargetForParameterId("depth");
    lane.hasMotion = true;
    lane.loopSeconds = 1.0f;
    lane.points = { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.0f, 12.0f } };
    processor.getMotionRecorder().setMotionLane(0, lane);
    // Starts the history afresh after the lane has been set up, so that the count below can change
    // through the press alone.
    processor.getEditorHistory().resetEditorHistory();
    const auto before = processor.getEditorHistory().getEntries().size();
    creature.mouseDown(eventOn(creature, corner, mods));
    EXPECT_EQ(e.readoutMessage, "MOTION CLEARED / PLAY BLOB");
    // The press counts as handled and leaves no pressed side behind, while the hover stays and
    // keeps the side's controls lit.
    EXPECT_EQ(creature.pressedBodySide, -1);
    EXPECT_EQ(creature.hoverBodySide, 0);
    EXPECT_EQ(e.coreHighlightMask, (1 << 1) | (1 << 2)) << "the side's depth and speed light up";
    EXPECT_TRUE(creature.hoverReadoutText.startsWith("L+R X DEPTH "));
    // 60 px either way would be plenty for a normal drag, but without a pressed side nothing may
    // start. The clear adds no history step either.
    creature.mouseDrag(eventOn(creature, corner + juce::Point<float>(60.0f, -60.0f), mods));
    EXPECT_FALSE(creature.bodyGestureActive);
    creature.mouseUp(eventOn(creature, corner + juce::Point<float>(60.0f, -60.0f), mods));
    EXPECT_EQ(processor.getEditorHistory().getEntries().size(), before);
}

} // namespace
} // namespace jorv::qnt::test
