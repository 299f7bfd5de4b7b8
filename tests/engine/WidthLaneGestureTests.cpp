// The editor's width-lane drag: the published record, its steps and its end,
// and the ways a drag the editor cannot finish still ends.
#include "plugin/state/StateStore.h"
#include "support/EngineTestSupport.h"
#include "support/PatchRandomiserFixture.h"
#include "support/MotionTrace.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
namespace ids = jorv::qnt::stateid;
using Processor = JorvQNTAudioProcessor;

namespace
{

// Reads from the root of the state tree, so a test can compare what was written there with what
// the control store reports. A property that is absent comes back as a void var, which converts to
// false or 0.
juce::var rootProperty(Processor& p, const juce::Identifier& id) { return p.getValueTreeState().state.getProperty(id); }

TEST(WidthLaneGesture, DragStepClampsWhatItPublishes)
{
    struct Case
    {
        float width, left, right;
        float expectedWidth, expectedLeft, expectedRight;
    };
    // A non-finite input takes a fallback, a finite one is clamped to 0 to 127. NaN as width gives
    // 88 and NaN as a lane gives 63.5. Infinity as the right lane also gives 63.5 and not 127, so
    // it is not treated as a very large number. 200 clamps to 127, while -4 and -5 clamp to 0.
    const Case cases[] {
        { notANumber, 10.0f, 20.0f, 88.0f, 10.0f, 20.0f },
        { 100.0f, notANumber, 200.0f, 100.0f, 63.5f, 127.0f },
        { -4.0f, -5.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 63.5f },
    };
    for (const auto& c : cases)
    {
        // A new processor for each row keeps the values of one drag from passing as the fallback
        // of the next.
        Processor p;
        p.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor(c.width, c.left, c.right);
        const auto g = p.getMainSideControlStore().readWidthLaneEditorGestureSnapshot();
        EXPECT_TRUE(g.active);
        EXPECT_FLOAT_EQ(g.width, c.expectedWidth);
        EXPECT_FLOAT_EQ(g.laneLeft, c.expectedLeft);
        EXPECT_FLOAT_EQ(g.laneRight, c.expectedRight);
        // The same step also moves the host parameters, and they receive the clamped values, not
        // the raw input.
        EXPECT_FLOAT_EQ(plainValueOf(p, "width"), c.expectedWidth);
        EXPECT_FLOAT_EQ(plainValueOf(p, "laneLeft"), c.expectedLeft);
    }
}

TEST(WidthLaneGesture, SnapshotAndOverridesFollowTheDrag)
{
    Processor p;
    p.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor(127.0f, 5.0f, 40.0f);

    // The host moves width and lanes meanwhile: the drag still wins.
    setPlainParameter(p, "width", 10.0f);
    setPlainParameter(p, "laneLeft", 100.0f);
    auto s = p.getMainSideControlStore().getMainSideControlSnapshot();
    // Index 4 is the width control in the snapshot's arrays. The parameters stand at 10 and 100 by
    // now, so reading 127 and 5 shows that the snapshot prefers the drag.
    EXPECT_FLOAT_EQ(s.sharedValues[4], 127.0f);
    EXPECT_FLOAT_EQ(s.leftValues[4], 5.0f);
    EXPECT_FLOAT_EQ(s.rightEffectiveValues[4], 40.0f);
    EXPECT_TRUE(s.leftActive[4] && s.rightActive[4]);
    // Bits 4 and 9 together report both lanes of control 4 as overridden: 16 + 512 = 528.
    EXPECT_EQ(p.getMainSideControlStore().readSideOverrides(), (1u << 4) | (1u << 9));

    p.prepareToPlay(48000.0, 64);
    processSilence(p, 64);
    // The ramp's target is compared instead of its current value, which may still be on its way
    // after one block of 64 samples.
    EXPECT_FLOAT_EQ(p.getAudioEngine().getEngineState().ramps[ramp::width].target, 127.0f);
    EXPECT_FLOAT_EQ(p.getAudioEngine().getEngineState().ramps[ramp::laneLeft].target, 5.0f);

    // After the end the parameters count again.
    p.getMainSideControlStore().endWidthLaneChoreographyGestureFromEditor();
    // The engine takes up new targets while processing, so a block has to run after the end. The
    // targets then are 10 and 100, which the host set during the drag.
    processSilence(p, 64);
    EXPECT_FLOAT_EQ(p.getAudioEngine().getEngineState().ramps[ramp::width].target, 10.0f);
    EXPECT_FLOAT_EQ(p.getAudioEngine().getEngineState().ramps[ramp::laneLeft].target, 100.0f);
}

TEST(WidthLaneGesture, EndFilesTheDraggedLanesWithUndo)
{
    Processor p;
    // The transaction is opened before the first step, so that the undo below has one step to take
    // back.
    p.getUndoManager().beginNewTransaction("Drag");
    p.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor(90.0f, 12.0f, 30.0f);
    p.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor(95.0f, 14.0f, 33.0f);
    p.getMainSideControlStore().endWidthLaneChoreographyGestureFromEditor();

    // Ending the drag clears the active flag but leaves the last values in the record. A reader
    // therefore has to look at the flag before it uses the numbers.
    const auto g = p.getMainSideControlStore().readWidthLaneEditorGestureSnapshot();
    EXPECT_FALSE(g.active);
    EXPECT_FLOAT_EQ(g.width, 95.0f);
    EXPECT_FLOAT_EQ(g.laneLeft, 14.0f);

    // The last step is the one filed: 14 and 33, not the 12 and 30 of the step before.
    const auto stored = p.getMainSideControlStore().getStoredControl(4);
    EXPECT_TRUE(stored.leftActive && stored.rightActive);
    EXPECT_FLOAT_EQ(stored.left, 14.0f);
    EXPECT_FLOAT_EQ(stored.rightVirtual, 33.0f);
    EXPECT_TRUE((bool) rootProperty(p, ids::mainSideWidthLeftActiveProperty));
    EXPECT_DOUBLE_EQ((double) rootProperty(p, ids::mainSideWidthRightValueProperty), 33.0);
    EXPECT_DOUBLE_EQ((double) rootProperty(p, ids::mainSideWidthLeftVirtualValueProperty), 14.0);
    EXPECT_EQ((int) rootProperty(p, ids::mainSideWidthScopeProperty), 0);

    // The lanes stay overridden after the drag.
    EXPECT_EQ(p.getMainSideControlStore().readSideOverrides(), (1u << 4) | (1u << 9));
    const auto s = p.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_FLOAT_EQ(s.leftEffectiveValues[4], 14.0f);

    // The tree writes joined the open transaction.
    ASSERT_TRUE(p.getUndoManager().undo());
    EXPECT_FALSE((bool) rootProperty(p, ids::mainSideWidthLeftActiveProperty));
}

TEST(WidthLaneGesture, ReaderGivesUpAfterFourOddVersions)
{
    WidthLaneGestureRecord record;
    // An odd version marks a write in progress. Nobody completes this one, so a reader that waited
    // for an even version would hang here; read() has to return the fields as they stand.
    record.version = 7; // a writer stopped halfway
    record.width = 50.0f;
    record.laneLeft = 1.0f;
    record.laneRight = 2.0f;
    record.active = true;
    const auto g = record.read();
    EXPECT_TRUE(g.active);
    EXPECT_FLOAT_EQ(g.width, 50.0f);
    EXPECT_FLOAT_EQ(g.laneRight, 2.0f);
}

TEST(WidthLaneGesture, APublicationLeavesTheVersionEvenAndStepsOverAnOddOne)
{
    struct Case
    {
        std::uint32_t before, after;
    };
    // A normal publication adds two, passing through an odd version while it writes: 0 gives 2 and
    // 6 gives 8. From 7, adding two would end on the odd 9, so the version has to go on to 10.
    for (const auto c : { Case { 0, 2 }, Case { 6, 8 }, Case { 7, 10 } })
    {
        WidthLaneGestureRecord record;
        record.version = c.before;
        record.publish(true, 60.0f, 3.0f, 4.0f);
        EXPECT_EQ(record.version.load(), c.after) << c.before;
        const auto g = record.read();
        EXPECT_TRUE(g.active);
        EXPECT_FLOAT_EQ(g.laneLeft, 3.0f);
    }
}

TEST(WidthLaneGesture, WholeStateRestoreEndsARunningDrag)
{
    Processor source;
    setPlainParameter(source, "width", 40.0f);
    // The chunk comes from another processor, so it holds no drag, and its width of 40 is easy to
    // tell from the dragged 127.
    const auto chunk = chunkOf(source);

    Processor p;
    p.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor(127.0f, 0.0f, 0.0f);
    p.setStateInformation(chunk.getData(), (int) chunk.getSize());
    EXPECT_FALSE(p.getMainSideControlStore().readWidthLaneEditorGestureSnapshot().active);

    const auto s = p.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_FLOAT_EQ(s.sharedValues[4], 40.0f);
    EXPECT_FALSE(s.leftActive[4] || s.rightActive[4]);
    EXPECT_EQ(p.getMainSideControlStore().readSideOverrides(), 0u);

    // Automation reaches the width again.
    p.prepareToPlay(48000.0, 64);
    setPlainParameter(p, "width", 70.0f);
    processSilence(p, 64);
    EXPECT_FLOAT_EQ(p.getAudioEngine().getEngineState().ramps[ramp::width].target, 70.0f);
}

TEST(WidthLaneGesture, ClosingEditorEndsADragAndOnlyThen)
{
    Processor p;
    {
        // The inner scope decides the order: the drag starts while the editor exists, and the
        // editor's destructor at the closing brace has to end it.
        std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
        p.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor(100.0f, 8.0f, 9.0f);
    }
    EXPECT_FALSE(p.getMainSideControlStore().readWidthLaneEditorGestureSnapshot().active);
    EXPECT_TRUE(p.getMainSideControlStore().getStoredControl(4).leftActive);
    EXPECT_FLOAT_EQ(p.getMainSideControlStore().getStoredControl(4).left, 8.0f);

    // Without a drag, closing writes nothing.
    p.getMainSideControlStore().clearMainSideControlOverrides(4, false);
    // Taken after the override is cleared, so the text comparison below sees only what opening and
    // closing the editor writes.
    const auto before = p.getValueTreeState().state.toXmlString();
    p.getUndoManager().beginNewTransaction("Close");
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
    }
    EXPECT_EQ(p.getValueTreeState().state.toXmlString(), before);
    EXPECT_EQ(p.getUndoManager().getNumActionsInCurrentTransaction(), 0);
}

// Motion recording hears an overridden lane's moves; a side lane turned on by
// its first edit is overridden before its parameter moves, so that first step counts.
TEST(WidthLaneGesture, FirstLaneStepOfANewOverrideIsRecorded)
{
    Processor p;
    using jorv::qnt::test::MotionTrace;
    using Ids = std::set<juce::String>;
    p.getMotionRecorder().setMotionRecordArmed(true);
    // The trace taken here is the baseline; recordedSince() reports which parameters gained
    // recorded moves after it.
    const auto before = MotionTrace::of(p.getMotionRecorder());
    p.getMainSideControlStore().setMainSideControlValueForScope(4, 1, 20.0f, false);
    EXPECT_EQ(MotionTrace::of(p.getMotionRecorder()).recordedSince(before), Ids { "laneLeft" });

    // The lane writes of a drag step are not recorded; its width move is.
    const auto beforeDrag = MotionTrace::of(p.getMotionRecorder());
    // A second baseline was taken just before, so the laneLeft move recorded above does not count
    // towards this step.
    p.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor(70.0f, 30.0f, 31.0f);
    EXPECT_EQ(MotionTrace::of(p.getMotionRecorder()).recordedSince(beforeDrag), Ids { "width" });
    p.getMotionRecorder().setMotionRecordArmed(false);
}
} // namespace
