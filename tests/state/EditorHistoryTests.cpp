// The editor's undo and redo history as the processor keeps it: the debounce
// of unnamed changes, actions, the baseline and the 64-step cap, which steps
// count as one parameter's, how undo and redo restore, and how committing an
// action changes the remembered preset identity. The clock is stepped by hand.
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/ProgramBank.h"
#include "support/EditorHistoryTestAccess.h"
#include "support/EngineTestSupport.h"
#include "support/HostGestureProbe.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

namespace
{
using namespace jorv::qnt::test;
namespace ids = jorv::qnt::stateid;
namespace statetree = jorv::qnt::statetree;
using History = JorvQNTEditorHistoryTestAccess;
using Processor = JorvQNTAudioProcessor;

// Fixture around a whole processor whose history takes its time from a plain number, so a test
// lets the quiet time pass by adding to it instead of sleeping. A bare set tells the history
// nothing: the test either reports the change itself or wraps it in an action, whose commit finds
// the change by comparing states.
class EditorHistorySteps : public ::testing::Test
{
protected:
    // Milliseconds. Declared before the processor, so it is destroyed after it and the clock below
    // never reads a dead value.
    double now = 5000.0;
    Processor processor;

    // The clock reads the member at each call, so a later change of now is seen at once.
    void SetUp() override { processor.setMillisecondClock([this] { return now; }); }

    const auto& entries() const { return History::entries(processor); }
    int index() const { return History::index(processor); }
    // Needs at least one entry, since back() on an empty container is undefined; a reset or a
    // first flush provides it.
    const History::Entry& last() const { return entries().back(); }

    void set(const char* id, float plain) { processor.setParameterPlainValue(id, plain, false); }

    // One editor action: prepare, change, commit.
    void action(const juce::String& name, const std::function<void()>& change)
    {
        // Prepare first records whatever was still pending, so the step made by the commit holds
        // just what change did.
        processor.getEditorHistory().prepareEditorHistoryAction();
        change();
        processor.getEditorHistory().commitEditorHistoryAction(name);
    }

    // A change the value-tree state would report, then the quiet time passes.
    bool noteAndSettle()
    {
        // 220 ms is the shortest wait after which an unforced flush records. The result tells
        // whether a step was added that can be undone, so it is false for a first baseline entry
        // as well as when nothing was recorded.
        processor.getEditorHistory().noteEditorHistoryStateChanged({});
        now += 220.0;
        return processor.getEditorHistory().flushPendingEditorHistory(false);
    }
};

// The chunk with one parameter's stored value replaced by text.
juce::MemoryBlock withStoredValue(const juce::MemoryBlock& chunk, const char* id, const juce::String& value)
{
    // Works on the stored text and not on a live parameter, so it can hold values that lie between
    // two steps of the parameter, such as 0.7400005.
    auto tree = rawTreeOf(chunk);
    statetree::findParameterStateNode(tree, id).setProperty(ids::parameterValueStateProperty, value, nullptr);
    return chunkOfTree(tree);
}
} // namespace

TEST_F(EditorHistorySteps, ABurstOfChangesBecomesOneEntryOnceQuiet)
{
    // The reset leaves one entry, the state undo can go back to, so the sizes below count from
    // one.
    processor.getEditorHistory().resetEditorHistory();
    for (int step = 0; step <= 10; ++step)
    {
        // Eleven changes land at 5000, 5100 and so on up to 6000. Each one starts the quiet time
        // again, so the flush beside it sees 0 ms of quiet, and the wait that counts runs from
        // 6000.
        now = 5000.0 + 100.0 * step;
        set("depth", 10.0f + (float) step);
        processor.getEditorHistory().noteEditorHistoryStateChanged({});
        EXPECT_FALSE(processor.getEditorHistory().flushPendingEditorHistory(false)) << step;
    }
    ASSERT_EQ(entries().size(), 1u);

    // 219 ms after the last change is one short; at 220, tried next, the flush records, so the
    // limit itself is already enough.
    now = 6000.0 + 219.0;
    EXPECT_FALSE(processor.getEditorHistory().flushPendingEditorHistory(false));
    EXPECT_EQ(entries().size(), 1u);

    now = 6000.0 + 220.0;
    EXPECT_TRUE(processor.getEditorHistory().flushPendingEditorHistory(false));
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(index(), 1);
    EXPECT_EQ(last().actionName, "State change");
    // The burst ends at 10 + 10 = 20. The entry holds the state found at the flush, not the one at
    // the first change.
    EXPECT_EQ(treeValue(rawTreeOf(last().state), "depth"), 20.0f);

    // Nothing new is pending: later flushes record nothing.
    now += 1000.0;
    EXPECT_FALSE(processor.getEditorHistory().flushPendingEditorHistory(false));
    // Forcing a flush skips the quiet time, but it still needs a pending change.
    EXPECT_FALSE(processor.getEditorHistory().flushPendingEditorHistory(true));
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(EditorHistorySteps, TheFirstFlushRecordsABaselineAndTheEditorOpeningAnInitialState)
{
    set("depth", 12.0f);
    // With no entry yet, there is no earlier state to undo to. The flush stores the current one as
    // the starting point and returns false although the list grew from nothing to one entry.
    EXPECT_FALSE(noteAndSettle());
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(index(), 0);
    EXPECT_EQ(last().actionName, "State change");
    EXPECT_EQ(last().kind, 0);
    EXPECT_FALSE(processor.getEditorHistory().canUndoEditorHistory());

    // A named change keeps its name; an empty name later does not erase it.
    set("depth", 14.0f);
    processor.getEditorHistory().noteEditorHistoryStateChanged("Drag pad");
    processor.getEditorHistory().noteEditorHistoryStateChanged({});
    now += 300.0;
    EXPECT_TRUE(processor.getEditorHistory().flushPendingEditorHistory(false));
    EXPECT_EQ(last().actionName, "Drag pad");

    set("mix", 40.0f);
    // The reset throws away the earlier entries and takes the live state, mix at 40 included, as
    // its single entry. It also empties the value tree's undo manager, so no undo can reach behind
    // it.
    processor.getEditorHistory().resetEditorHistory();
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(index(), 0);
    EXPECT_EQ(entries()[0].actionName, "Initial state");
    EXPECT_EQ(entries()[0].state, chunkOf(processor));
    EXPECT_FALSE(processor.getUndoManager().canUndo());
    EXPECT_FALSE(processor.getEditorHistory().canUndoEditorHistory());
    EXPECT_FALSE(processor.getEditorHistory().canRedoEditorHistory());
}

TEST_F(EditorHistorySteps, AnOpenActionHoldsItsChangesForItsCommit)
{
    processor.getEditorHistory().resetEditorHistory();
    processor.getEditorHistory().prepareEditorHistoryAction();
    EXPECT_TRUE(History::actionOpen(processor));
    set("delay", 70.0f);
    processor.getEditorHistory().noteEditorHistoryStateChanged({});
    set("mix", 20.0f);
    processor.getEditorHistory().noteEditorHistoryStateChanged({});
    // Far beyond the 220 ms limit: while an action is open, age alone does not make a flush
    // record. Otherwise a slow drag would be split into several steps.
    now += 5000.0;
    EXPECT_FALSE(processor.getEditorHistory().flushPendingEditorHistory(false));
    EXPECT_EQ(entries().size(), 1u);

    // The commit stores the state as it is now, so both moves become one step and are undone
    // together.
    processor.getEditorHistory().commitEditorHistoryAction("Edit tap spread");
    EXPECT_FALSE(History::actionOpen(processor));
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(last().actionName, "Edit tap spread");
    EXPECT_EQ(treeValue(rawTreeOf(last().state), "delay"), 70.0f);
    EXPECT_EQ(treeValue(rawTreeOf(last().state), "mix"), 20.0f);

    // An action that changed nothing records nothing; an unnamed one is "State change".
    action("Edit delay", [] {});
    EXPECT_EQ(entries().size(), 2u);
    action("", [this] { set("delay", 71.0f); });
    EXPECT_EQ(last().actionName, "State change");
}

TEST_F(EditorHistorySteps, PrepareRecordsAnEarlierMoveOnItsOwn)
{
    processor.getEditorHistory().resetEditorHistory();
    set("depth", 30.0f);
    processor.getEditorHistory().noteEditorHistoryStateChanged({});

    // No time has passed since the depth move, yet prepare records it at once. If it stayed
    // pending, it would fall into the action's step and be undone along with the delay.
    processor.getEditorHistory().prepareEditorHistoryAction();
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(last().actionName, "State change");
    EXPECT_EQ(last().parameterId, "depth");

    set("delay", 50.0f);
    processor.getEditorHistory().commitEditorHistoryAction("Edit delay");
    ASSERT_EQ(entries().size(), 3u);
    EXPECT_EQ(last().actionName, "Edit delay");
    // The commit compares with the entry prepare has just made, so delay is the one difference.
    // Compared with the reset's entry, depth would differ too and the step could not name a single
    // parameter.
    EXPECT_EQ(last().parameterId, "delay");

    // The pending name names the earlier move.
    set("mix", 10.0f);
    processor.getEditorHistory().noteEditorHistoryStateChanged("Drag creature");
    processor.getEditorHistory().prepareEditorHistoryAction();
    EXPECT_EQ(last().actionName, "Drag creature");
    // The name is used up by its entry; left behind, it would label the next unnamed change.
    EXPECT_TRUE(History::pendingName(processor).isEmpty());
    processor.getEditorHistory().commitEditorHistoryAction("Nothing");
    // The baseline, depth, delay and mix; the commit found no change after prepare and added
    // nothing.
    EXPECT_EQ(entries().size(), 4u);
}

TEST_F(EditorHistorySteps, ANewStepDropsTheRedoBranch)
{
    processor.getEditorHistory().resetEditorHistory();
    for (int step = 1; step <= 3; ++step)
        action("Step " + juce::String(step), [this, step] { set("delay", 10.0f * (float) step); });
    ASSERT_EQ(entries().size(), 4u);

    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    // Undo moves the index from 3 to 1 and leaves the entries in place, which is what makes a redo
    // possible.
    EXPECT_EQ(index(), 1);
    EXPECT_TRUE(processor.getEditorHistory().canRedoEditorHistory());

    // The commit cuts off what lies after index 1, Step 2 and Step 3, and then appends. The
    // initial state, Step 1 and Branch remain, with no redo left.
    action("Branch", [this] { set("mix", 5.0f); });
    ASSERT_EQ(entries().size(), 3u);
    EXPECT_EQ(index(), 2);
    EXPECT_EQ(entries()[1].actionName, "Step 1");
    EXPECT_EQ(last().actionName, "Branch");
    EXPECT_FALSE(processor.getEditorHistory().canRedoEditorHistory());
    EXPECT_FALSE(processor.getEditorHistory().redoEditorHistory());
}

TEST_F(EditorHistorySteps, KeepsTheLatestSixtyFourSteps)
{
    processor.getEditorHistory().resetEditorHistory();
    for (int step = 1; step <= 64; ++step)
        action("Step " + juce::String(step), [this, step] { set("delay", (float) step); });

    // The initial state and 64 steps make 65 entries, one over the cap. The oldest is dropped from
    // the front, so Step 1 moves to position 0 and the index stays on the last entry, 63.
    ASSERT_EQ(entries().size(), 64u);
    EXPECT_EQ(index(), 63);
    EXPECT_EQ(entries()[0].actionName, "Step 1");
    EXPECT_EQ(last().actionName, "Step 64");

    // After undoing to the oldest, the rest can be walked again.
    int undone = 0;
    while (processor.getEditorHistory().undoEditorHistory())
        ++undone;
    // 64 entries have 63 moves between them. The walk ends at Step 1 with delay at 1, because the
    // initial state is no longer there to return to.
    EXPECT_EQ(undone, 63);
    EXPECT_EQ(plainValue(processor, "delay"), 1.0f);
}

TEST_F(EditorHistorySteps, OneParameterStepsAreRecognisedByTheirSizeAndWhatElseChanged)
{
    const auto before = chunkOf(processor);
    // The stored texts below are written as distances from 0.74, so a different default would make
    // the cases test something other than their names say.
    ASSERT_EQ(treeValue(rawTreeOf(before), "rndAmount"), 0.74f);

    struct Case
    {
        const char* name;
        std::function<juce::MemoryBlock()> after;
        // 1 is a step that moves one parameter, 0 a step that restores the whole state.
        int kind;
    };
    const Case cases[] {
        { "one parameter by one step", [&] { return withStoredValue(before, "rndAmount", "0.741"); }, 1 },
        // Loading puts a value back on its parameter's step: what is left is
        // no parameter change, and the differing bytes make a whole-state entry.
        { "one parameter by 5e-7", [&] { return withStoredValue(before, "rndAmount", "0.7400005"); }, 0 },
        { "one parameter by 2e-6", [&] { return withStoredValue(before, "rndAmount", "0.740002"); }, 0 },
        { "one parameter by a step", [&] { return withStoredValue(before, "depth", "65.0"); }, 1 },
        { "two parameters", [&] { return withStoredValue(withStoredValue(before, "depth", "65.0"), "delay", "3.0"); }, 0 },
        { "a parameter and a root property",
          [&]
          {
              // The tempo sits on the root, outside the parameters. An undo that moved depth alone
              // would leave it at 99, so the step has to be a whole-state one.
              auto tree = rawTreeOf(withStoredValue(before, "depth", "65.0"));
              tree.setProperty(ids::manualTempoBpmProperty, "99.0", nullptr);
              return chunkOfTree(tree);
          },
          0 },
        { "a parameter and the tap map",
          [&]
          {
              // A second processor builds this state through its own setters. It differs from the
              // first in just these two values, and the processor under test stays as it was when
              // before was taken.
              Processor other;
              other.setParameterPlainValue("depth", 65.0f, false);
              other.getCustomTapMap().setCustomTapSpread(0.3f);
              return chunkOf(other);
          },
          0 },
        { "an unreadable state", [] { return chunkOfText("<Parameters"); }, 0 },
    };
    for (const auto& c : cases)
    {
        // Building an entry does not add it to the history, so each case is compared with the same
        // earlier state.
        const auto entry = processor.getEditorHistory().makeEditorHistoryEntry(c.after(), "Edit", &before);
        EXPECT_EQ(entry.kind, c.kind) << c.name;
        // The id says which parameter an undo has to move, so a whole-state step leaves it empty.
        EXPECT_EQ(entry.parameterId.isNotEmpty(), c.kind == 1) << c.name;
    }

    const auto moved = processor.getEditorHistory().makeEditorHistoryEntry(withStoredValue(before, "depth", "127.0"), "Edit depth", &before);
    auto* depth = processor.getValueTreeState().getParameter("depth");
    EXPECT_EQ(moved.parameterId, "depth");
    // Position 0 holds the value before the step, for undo, and position 1 the value after it, for
    // redo. 127 is the top of the range and becomes 1.
    EXPECT_FLOAT_EQ(moved.normalisedValues[0], depth->convertTo0to1(treeValue(rawTreeOf(before), "depth")));
    EXPECT_FLOAT_EQ(moved.normalisedValues[1], 1.0f);
    // Without an earlier state there is nothing to compare, so the entry counts as a whole state.
    EXPECT_EQ(processor.getEditorHistory().makeEditorHistoryEntry(before, "x", nullptr).kind, 0);
}

TEST_F(EditorHistorySteps, UndoOfOneParameterMovesItAloneInOneGesture)
{
    // The test never creates this file; what is remembered and compared is its path.
    const juce::File presetA("/tmp/presets/A.jorvqntpreset");
    processor.getPresetLibrary().rememberEditorPresetIdentity(presetA, {}, "A");
    set("delay", 40.0f);
    set("depth", 64.0f);
    processor.getEditorHistory().resetEditorHistory();
    const auto initial = chunkOf(processor);

    action("Edit depth", [this] { processor.setParameterPlainValue("depth", 100.0f, true); });
    ASSERT_EQ(last().kind, 1);
    EXPECT_EQ(processor.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot().presetLabel, "Edited");

    auto* depth = processor.getValueTreeState().getParameter("depth");
    // Attached after the edit, so the log starts with what the undo does.
    HostView host;
    depth->addListener(&host);
    const int restoresBefore = processor.getEditorHistory().getEditorHistoryRestoreCount();
    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    // The parameter belongs to the fixture's processor and outlives host, so the listener has to
    // be removed before host goes out of scope.
    depth->removeListener(&host);

    // One gesture with a single value inside it. The log writes values in hundredths, so 6400/100
    // is 64.
    const std::vector<std::string> expected { "begin", "value 6400/100", "end" };
    EXPECT_EQ(host.events, expected);
    EXPECT_EQ(plainValue(processor, "depth"), 64.0f);
    EXPECT_EQ(plainValue(processor, "delay"), 40.0f);
    // Comparing the whole chunk shows that nothing besides depth had to be put back.
    EXPECT_EQ(chunkOf(processor), initial);
    EXPECT_TRUE(processor.getEditorHistory().wasLastEditorHistoryRestoreParameterOnly());
    EXPECT_EQ(processor.getEditorHistory().getEditorHistoryRestoreCount(), restoresBefore + 1);
    // A change left in the value tree's undo manager would be a second way to undo, beside the
    // history.
    EXPECT_FALSE(processor.getUndoManager().canUndo());
    EXPECT_EQ(index(), 0);

    // Each entry carries the preset identity of its moment. The undo arrives at the first entry
    // and brings back its file and label, in place of the Edited that the commit had set.
    const auto identity = processor.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot();
    EXPECT_EQ(identity.presetFile, presetA);
    EXPECT_EQ(identity.presetLabel, "A");

    // Redo moves it forward again, with the step's identity.
    depth->addListener(&host);
    // Without this the three events of the undo would stand before those of the redo.
    host.events.clear();
    EXPECT_TRUE(processor.getEditorHistory().redoEditorHistory());
    depth->removeListener(&host);
    const std::vector<std::string> forward { "begin", "value 10000/100", "end" };
    EXPECT_EQ(host.events, forward);
    EXPECT_EQ(plainValue(processor, "depth"), 100.0f);
    EXPECT_EQ(processor.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot().presetLabel, "Edited");
    EXPECT_EQ(processor.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot().editedFromFile, presetA);
}

TEST_F(EditorHistorySteps, UndoAfterAnUnnotedChangeRestoresTheWholeState)
{
    set("depth", 64.0f);
    processor.getEditorHistory().resetEditorHistory();
    action("Edit depth", [this] { set("depth", 100.0f); });
    ASSERT_EQ(last().kind, 1);

    set("delay", 90.0f); // never reported
    auto* depth = processor.getValueTreeState().getParameter("depth");
    HostView host;
    depth->addListener(&host);
    // The step itself moved just depth, but the live state no longer matches the entry it leaves,
    // because delay has moved too. Moving depth back alone would keep delay at 90, so the undo
    // restores the whole earlier state instead.
    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    depth->removeListener(&host);

    EXPECT_FALSE(processor.getEditorHistory().wasLastEditorHistoryRestoreParameterOnly());
    // A whole-state restore opens no gesture on the parameter, unlike the one-parameter undo.
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "begin"), 0);
    EXPECT_EQ(plainValue(processor, "depth"), 64.0f);
    // The delay move was never noted, so the undo had no pending change to record first and the
    // value is gone.
    EXPECT_NE(plainValue(processor, "delay"), 90.0f);
    EXPECT_EQ(chunkOf(processor), entries()[0].state);
    // After a whole-state restore, the smoothed values are asked to jump to the restored ones
    // instead of gliding there.
    EXPECT_TRUE(JorvQNTStateTestAccess::takeSnapRequest(processor));
}

TEST_F(EditorHistorySteps, WholeStateUndoBringsBackTheProjectSettingsAndMotionOfTheEntry)
{
    // Tempo and motion are not parameters, so this test shows that an entry's chunk carries them
    // as well.
    processor.getAudioEngine().setManualTempoBpm(100.0);
    JorvQNTStateTestAccess::putMotionLane(processor, 0, "depth", { { 0.0f, 10.0f }, { 0.5f, 90.0f } });
    processor.getEditorHistory().resetEditorHistory();
    const auto initial = chunkOf(processor);

    action("Randomise patch", [this]
    {
        processor.getAudioEngine().setManualTempoBpm(150.0);
        processor.getMotionRecorder().clearAllMotionLanes();
        set("depth", 20.0f);
        set("delay", 20.0f);
    });
    // Tempo, motion and two parameters changed in one action, so no single parameter can stand for
    // the step.
    ASSERT_EQ(last().kind, 0);
    (void) JorvQNTStateTestAccess::takeSnapRequest(processor);

    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    EXPECT_EQ(processor.getAudioEngine().getManualTempoBpm(), 100.0);
    EXPECT_TRUE(JorvQNTStateTestAccess::motionEditLanes(processor)[0].hasMotion);
    EXPECT_EQ(JorvQNTStateTestAccess::motionEditLanes(processor)[0].parameterId, "depth");
    EXPECT_EQ(chunkOf(processor), initial);
    // An earlier request was taken just before the undo, so the one found here comes from the
    // restore.
    EXPECT_TRUE(JorvQNTStateTestAccess::takeSnapRequest(processor));
    EXPECT_FALSE(processor.getUndoManager().canUndo());

    EXPECT_TRUE(processor.getEditorHistory().redoEditorHistory());
    EXPECT_EQ(processor.getAudioEngine().getManualTempoBpm(), 150.0);
    EXPECT_FALSE(JorvQNTStateTestAccess::motionEditLanes(processor)[0].hasMotion);
    EXPECT_EQ(plainValue(processor, "delay"), 20.0f);
    // The redo brings back the label that the commit derived from the action's name.
    EXPECT_EQ(processor.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot().presetLabel, "Random");
}

TEST_F(EditorHistorySteps, UndoAtTheStartAndRedoAtTheEndChangeNothing)
{
    processor.getEditorHistory().resetEditorHistory();
    // With a single entry, index 0 is both the first and the last, so there is no move in either
    // direction.
    EXPECT_FALSE(processor.getEditorHistory().undoEditorHistory());
    EXPECT_FALSE(processor.getEditorHistory().redoEditorHistory());

    action("Edit delay", [this] { set("delay", 80.0f); });
    const auto state = chunkOf(processor);
    const int restores = processor.getEditorHistory().getEditorHistoryRestoreCount();
    EXPECT_FALSE(processor.getEditorHistory().redoEditorHistory());
    EXPECT_EQ(chunkOf(processor), state);
    EXPECT_EQ(index(), 1);

    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    EXPECT_FALSE(processor.getEditorHistory().undoEditorHistory());
    EXPECT_EQ(index(), 0);
    // One undo went through. The refused redo and the refused second undo are not counted.
    EXPECT_EQ(processor.getEditorHistory().getEditorHistoryRestoreCount(), restores + 1);
}

TEST_F(EditorHistorySteps, RestoresCreateNoEntries)
{
    processor.getEditorHistory().resetEditorHistory();
    action("Edit delay", [this] { set("delay", 80.0f); });
    // Two parameters make this a whole-state step, while the one before it moves just delay, so
    // the undos below go through both kinds of restore.
    action("Edit mix", [this] { set("mix", 30.0f); set("depth", 30.0f); });
    ASSERT_EQ(entries().size(), 3u);

    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    // The change messages of the restore reach the history afterwards.
    EXPECT_FALSE(noteAndSettle());
    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    EXPECT_FALSE(noteAndSettle());
    EXPECT_EQ(entries().size(), 3u);
    EXPECT_EQ(index(), 0);
    // An entry made from the restore's own messages would have cut off the redo branch, so being
    // able to redo shows that none was made.
    EXPECT_TRUE(processor.getEditorHistory().canRedoEditorHistory());
    EXPECT_TRUE(processor.getEditorHistory().redoEditorHistory());
    EXPECT_TRUE(processor.getEditorHistory().redoEditorHistory());
    EXPECT_EQ(plainValue(processor, "mix"), 30.0f);
    EXPECT_EQ(entries().size(), 3u);

    // A change noted while a restore runs is not kept.
    struct Noter : juce::AudioProcessorParameter::Listener
    {
        Processor& p;
        explicit Noter(Processor& processor) : p(processor) {}
        // Runs inside the undo, on the call that changes the parameter. The history is restoring
        // at that moment, so it drops both the note and its name.
        void parameterValueChanged(int, float) override { p.getEditorHistory().noteEditorHistoryStateChanged("During restore"); }
        void parameterGestureChanged(int, bool) override {}
    } noter(processor);
    auto* delay = processor.getValueTreeState().getParameter("delay");
    delay->addListener(&noter);
    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    // Takes delay back from 80, which is sure to call the listener.
    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    // noter is local to this test and the parameter is not, so it must be detached before the test
    // returns.
    delay->removeListener(&noter);
    EXPECT_FALSE(History::changePending(processor));
    EXPECT_TRUE(History::pendingName(processor).isEmpty());
}

// The host restores a project (delay 80) after an edit (delay 10) that the
// history holds, whether or not an editor is open: the restored patch is where
// the history starts again, so neither undo nor redo can leave it, and the
// next edit is undone back to it.
TEST_F(EditorHistorySteps, AHostRestoreStartsTheHistoryAgainFromTheRestoredPatch)
{
    // A processor of its own makes the project. Just delay is moved, so its mix keeps the default
    // that is compared at the end of each round.
    Processor saved;
    saved.setParameterPlainValue("delay", 80.0f, false);
    const auto project = hostStateOf(saved);

    struct Way
    {
        const char* name;
        std::function<void(Processor&)> restore;
        std::function<void()> afterwards; // what reaches the history before UNDO
    };
    const auto onThisThread = [&project](Processor& p) { p.setStateInformation(project.getData(), (int) project.getSize()); };
    // Each way ends in the same restored patch and differs in what reaches the history next, or in
    // the calling thread. The last one joins its thread before returning, so the checks run after
    // the restore has finished.
    const Way ways[] {
        { "nothing else", onThisThread, [] {} },
        { "the restore's change messages", onThisThread, [this] { EXPECT_FALSE(noteAndSettle()); } },
        { "the editor opens again", onThisThread, [this] { processor.getEditorHistory().openEditorHistoryForEditor(); } },
        { "from a host thread", [&onThisThread](Processor& p) { std::thread([&] { onThisThread(p); }).join(); }, [] {} },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        // The rounds share one processor, so the reset keeps the steps of an earlier way out of
        // this one.
        processor.getEditorHistory().resetEditorHistory();
        // The step keeps the state at the commit, so the passing 54 leaves no trace and delay
        // counts as 10.
        action("Edit delay", [this] { set("delay", 54.0f); set("delay", 10.0f); });
        action("Edit mix", [this] { set("mix", 20.0f); });
        ASSERT_TRUE(processor.getEditorHistory().undoEditorHistory()); // a redo branch as well
        ASSERT_EQ(plainValue(processor, "delay"), 10.0f);

        way.restore(processor);
        ASSERT_EQ(plainValue(processor, "delay"), 80.0f);
        // Checked before anything else reaches the history: the restore itself has already emptied
        // both directions.
        EXPECT_FALSE(processor.getEditorHistory().canUndoEditorHistory());
        EXPECT_FALSE(processor.getEditorHistory().canRedoEditorHistory());
        way.afterwards();

        // The result is left unchecked on purpose of the next line, which holds the rule: whatever
        // the call returns, delay must stay at 80 and not go back to 10.
        processor.getEditorHistory().undoEditorHistory();
        EXPECT_EQ(plainValue(processor, "delay"), 80.0f) << "undo";
        processor.getEditorHistory().redoEditorHistory();
        EXPECT_EQ(plainValue(processor, "delay"), 80.0f) << "redo";
        // Had the redo branch survived the restore, mix would now be 20.
        EXPECT_EQ(plainValue(processor, "mix"), plainValue(saved, "mix"));

        // This step leads from 80 to 30. One undo returns to 80, and the next is refused because
        // the restored patch is the first entry.
        action("Edit delay", [this] { set("delay", 30.0f); });
        EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
        EXPECT_EQ(plainValue(processor, "delay"), 80.0f) << "the next edit is undone back to the restored patch";
        EXPECT_FALSE(processor.getEditorHistory().undoEditorHistory());
    }
}

// The editor's own actions that restore a whole state (INIT) are steps of the
// history: undo goes back to the patch before them.
TEST_F(EditorHistorySteps, AnActionsOwnWholeStateRestoreIsUndone)
{
    processor.getEditorHistory().resetEditorHistory();
    action("Edit delay", [this] { set("delay", 10.0f); });
    const auto& initial = processor.getStateStore().getInitialStateBlock();
    // The restore runs inside an open action. Unlike a restore by the host, it must leave the
    // history standing, so that the commit can record it as a step with the earlier patch still
    // behind it.
    action("Init preset", [this, &initial] { ASSERT_TRUE(processor.getStateStore().restoreHostState(initial.getData(), (int) initial.getSize())); });
    // 54 is the delay stored in the initial state.
    ASSERT_EQ(plainValue(processor, "delay"), 54.0f);
    EXPECT_FALSE(noteAndSettle()) << "the restore's change messages make no entry";
    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    EXPECT_EQ(plainValue(processor, "delay"), 10.0f);
}

TEST_F(EditorHistorySteps, UndoFirstRecordsAPendingChange)
{
    processor.getEditorHistory().resetEditorHistory();
    const float initialDelay = plainValue(processor, "delay");
    set("delay", 80.0f);
    processor.getEditorHistory().noteEditorHistoryStateChanged({});
    // There is still one entry, but a pending change already counts as something to undo.
    EXPECT_TRUE(processor.getEditorHistory().canUndoEditorHistory());
    EXPECT_FALSE(processor.getEditorHistory().canRedoEditorHistory());

    // The undo first turns the pending change into a second entry and then steps back from it.
    // Without that entry the 80 would be lost, and the redo below would have nowhere to go.
    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    EXPECT_EQ(entries().size(), 2u);
    EXPECT_EQ(plainValue(processor, "delay"), initialDelay);
    EXPECT_TRUE(processor.getEditorHistory().redoEditorHistory());
    EXPECT_EQ(plainValue(processor, "delay"), 80.0f);
}

TEST_F(EditorHistorySteps, UndoCancelsARunningPresetSlide)
{
    Processor target;
    target.setParameterPlainValue("delay", 100.0f, false);
    processor.getEditorHistory().resetEditorHistory();
    action("Edit mix", [this] { set("mix", 10.0f); });

    processor.getProgramBank().setPresetSlideDurationMs(1000);
    ASSERT_TRUE(processor.getProgramBank().applyHostProgramState(chunkOf(target, false, false)));
    ASSERT_TRUE(processor.getProgramBank().isHostProgramSlideRunning());
    // The note makes the slide's changes pending, so the undo has something to record before it
    // steps back.
    processor.getEditorHistory().noteEditorHistoryStateChanged({}); // as the editor hears the slide's changes

    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    // A slide left running would go on writing over the restored patch. mix still at 10 then shows
    // that the undo took back the slide's changes and not the edit before them.
    EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());
    // The slide's end was recorded as its own step and undone.
    EXPECT_EQ(plainValue(processor, "mix"), 10.0f);
    EXPECT_NE(plainValue(processor, "delay"), 100.0f);
}

TEST_F(EditorHistorySteps, CommittingAnActionChangesTheRememberedIdentity)
{
    const juce::File a("/tmp/presets/A.jorvqntpreset");
    const juce::File b("/tmp/presets/B.jorvqntpreset");
    struct Case
    {
        // The name decides what happens to the identity. One that starts with Load preset, in any
        // letter case, leaves it alone, as do Init preset, Reload preset and a blank name.
        // Randomise names are trimmed but keep their letter case, so randomise patch counts as an
        // ordinary edit, and so does reload preset.
        const char* action;
        juce::File file, editedFrom;
        const char* label;
        // An ordinary edit moves the file, if there is one, to editedFrom and clears it: a with b
        // becomes none with a. With no file, the old editedFrom stays. A randomise clears the file
        // too but does not move it, so a with b becomes none with b.
        juce::File expectedFile, expectedEditedFrom;
        // With a file remembered, an edit gives Edited. Without one, INIT in any letter case and
        // with spaces around it becomes Edited Init, labels such as Edited, random and Edited Init
        // stay as they are, and another label such as Something becomes Edited.
        const char* expectedLabel;
    };
    const Case cases[] {
        { "Edit tap spread", a, {}, "A", {}, a, "Edited" },
        { "Edit tap spread", a, b, "A", {}, a, "Edited" },
        { "Edit depth", {}, {}, "INIT", {}, {}, "Edited Init" },
        { "Edit depth", {}, {}, " init ", {}, {}, "Edited Init" },
        { "Edit depth", {}, b, "Edited", {}, b, "Edited" },
        { "Edit depth", {}, b, "random", {}, b, "random" },
        { "Edit depth", {}, {}, "Edited Init", {}, {}, "Edited Init" },
        { "Edit depth", {}, b, "Something", {}, b, "Edited" },
        { "Randomise patch", a, b, "A", {}, b, "Random" },
        { "Randomise split patch", {}, {}, "INIT", {}, {}, "Random" },
        { " Randomise patch ", a, {}, "A", {}, {}, "Random" },
        { "randomise patch", a, {}, "A", {}, a, "Edited" },
        { "Load preset", a, {}, "A", a, {}, "A" },
        { "load Preset X", a, b, "A", a, b, "A" },
        { "LOAD PRESET", {}, {}, "INIT", {}, {}, "INIT" },
        { "Init preset", a, {}, "A", a, {}, "A" },
        { "Reload preset", a, {}, "A", a, {}, "A" },
        { "reload preset", a, {}, "A", {}, a, "Edited" },
        { "   ", a, {}, "A", a, {}, "A" },
    };

    for (const auto& c : cases)
    {
        // Sets the whole identity anew, so no case depends on the result of the one before.
        processor.getPresetLibrary().rememberEditorPresetIdentity(c.file, c.editedFrom, c.label);
        processor.getEditorHistory().prepareEditorHistoryAction();
        // Nothing changed since prepare, so the identity follows from the name alone and not from
        // whether a step was recorded.
        processor.getEditorHistory().commitEditorHistoryAction(c.action);
        const auto identity = processor.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot();
        EXPECT_EQ(identity.presetFile, c.expectedFile) << c.action << " / " << c.label;
        EXPECT_EQ(identity.editedFromFile, c.expectedEditedFrom) << c.action << " / " << c.label;
        EXPECT_EQ(identity.presetLabel, c.expectedLabel) << c.action << " / " << c.label;
    }
}

TEST_F(EditorHistorySteps, EntriesCarryTheIdentityOfTheirMoment)
{
    const juce::File a("/tmp/presets/A.jorvqntpreset");
    processor.getPresetLibrary().rememberEditorPresetIdentity(a, {}, "A");
    processor.getEditorHistory().resetEditorHistory();
    EXPECT_EQ(entries()[0].presetFile, a);
    EXPECT_EQ(entries()[0].presetLabel, "A");

    action("Edit delay", [this] { set("delay", 3.0f); });
    // The entry is filled after the commit has edited the identity, so it holds the edited form
    // and not preset A.
    EXPECT_EQ(last().presetFile, juce::File());
    EXPECT_EQ(last().editedFromFile, a);
    EXPECT_EQ(last().presetLabel, "Edited");

    // Two parameters make a whole-state step, the earlier action a one-parameter step, so the two
    // undos show that both kinds of restore bring the identity back.
    action("Edit delay", [this] { set("delay", 4.0f); set("mix", 4.0f); });
    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    // The first undo arrives at the entry of the first edit, which was already Edited; A belongs
    // to the entry before it.
    EXPECT_EQ(processor.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot().presetLabel, "Edited");
    EXPECT_TRUE(processor.getEditorHistory().undoEditorHistory());
    EXPECT_EQ(processor.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot().presetFile, a);
    EXPECT_EQ(processor.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot().presetLabel, "A");
}

TEST_F(EditorHistorySteps, AnEntryWhoseParameterIsGoneIsRestoredWhole)
{
    processor.getEditorHistory().resetEditorHistory();
    action("Edit depth", [this] { set("depth", 100.0f); });

    // A copy, so the changes below do not touch the history's own entry.
    auto entry = last();
    entry.parameterId = "noSuchParameter";
    // No parameter has this id. The false result tells a caller that nothing was moved and the
    // whole state is needed.
    EXPECT_FALSE(processor.getEditorHistory().restoreEditorHistoryParameterValue(entry, false));
    entry.kind = 0;
    entry.parameterId = "depth";
    // The kind decides before the id: a whole-state entry is refused even though depth exists.
    EXPECT_FALSE(processor.getEditorHistory().restoreEditorHistoryParameterValue(entry, false));

    // An empty entry restores nothing.
    const auto state = chunkOf(processor);
    processor.getEditorHistory().restoreEditorHistorySnapshot(History::Entry {});
    EXPECT_EQ(chunkOf(processor), state);
    // A flag left set would make the history drop later notes, as it does during a restore.
    EXPECT_FALSE(processor.getEditorHistory().isRestoringEditorHistory());
}

//==============================================================================
// The edit history on its own, with a stand-in for the rest of the plug-in:
// states the stand-in cannot write or parse, which the processor's own chunks
// never are, and the identity edit that must run under the identity's lock.

namespace
{
using HistoryComponent = jorv::qnt::EditorHistory;

// The live state is a block of bytes the test sets; no block parses as a
// tree, so every restore takes the host-state path.
struct StandInPlugin final : HistoryComponent::Plugin
{
    juce::MemoryBlock live;
    double now = 1000.0;
    int snapRequests = 0, slideCancels = 0, hostRestores = 0, lockedIdentityEdits = 0;
    juce::File presetFile, editedFromFile;
    juce::String presetLabel { "INIT" };

    // Copied with replaceAll: the framework's copy of an empty block hands a
    // null pointer to memcpy.
    void copyCurrentStateForHistory(juce::MemoryBlock& block) override
    {
        // An empty live state leaves the block empty, which is how a test makes the state
        // impossible to write.
        block.reset();
        if (! live.isEmpty())
            block.replaceAll(live.getData(), live.getSize());
    }
    bool makeStateTreeFromBinary(const void*, int, juce::ValueTree&) const override { return false; }
    bool restoreStateTree(juce::ValueTree, bool) override
    {
        ADD_FAILURE() << "no block parses, so no tree is restored";
        return false;
    }
    bool restoreHostState(const void* data, int sizeInBytes) override
    {
        ++hostRestores;
        // The restored bytes become the live state, so a test can tell from live which entry was
        // restored, and the next copy returns the same bytes.
        live = juce::MemoryBlock(data, (size_t) sizeInBytes);
        return true;
    }
    void requestSmoothedValuesSnap() override { ++snapRequests; }
    void getRememberedEditorPresetIdentity(juce::File& file, juce::File& editedFrom, juce::String& label) const override
    {
        file = presetFile;
        editedFrom = editedFromFile;
        label = presetLabel;
    }
    void rememberEditorPresetIdentity(const juce::File& file, const juce::File& editedFrom, const juce::String& label) override
    {
        presetFile = file;
        editedFromFile = editedFrom;
        presetLabel = label;
    }
    void editRememberedEditorPresetIdentity(const PresetIdentityEdit& edit) override
    {
        // The edit gets the three fields by reference and changes them in place. The count tells a
        // commit that came this way from one that used the separate read and write above.
        ++lockedIdentityEdits;
        edit(presetFile, editedFromFile, presetLabel);
    }
    void cancelHostProgramSlide() override { ++slideCancels; }
    double nowMs() override { return now; }
};

// Leaves out the terminating zero, so "first" gives five bytes.
juce::MemoryBlock historyBytes(const char* text) { return juce::MemoryBlock(text, std::strlen(text)); }

class EditorHistoryComponent : public ::testing::Test
{
protected:
    JorvQNTAudioProcessor processor; // lends its host parameters only
    StandInPlugin* plugin = new StandInPlugin();
    HistoryComponent history { processor.getValueTreeState(), std::unique_ptr<HistoryComponent::Plugin>(plugin) };

    void record(const char* state, const juce::String& name)
    {
        history.prepareEditorHistoryAction();
        // The bytes change between prepare and commit, so the commit sees them as this action's
        // work.
        plugin->live = historyBytes(state);
        history.commitEditorHistoryAction(name);
    }
};
} // namespace

TEST_F(EditorHistoryComponent, AStateThatCannotBeWrittenRecordsNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(HistoryComponent&)> call;
    };
    // Four ways that record an entry when the state can be written. The flush is forced, so a wait
    // that is too short cannot be the reason for an empty history.
    const Case cases[] {
        { "reset", [](HistoryComponent& h) { h.resetEditorHistory(); } },
        { "editor opening", [](HistoryComponent& h) { h.openEditorHistoryForEditor(); } },
        { "forced flush", [](HistoryComponent& h) { h.noteEditorHistoryStateChanged("Edit"); h.flushPendingEditorHistory(true); } },
        { "action", [](HistoryComponent& h) { h.prepareEditorHistoryAction(); h.commitEditorHistoryAction("Edit"); } },
    };
    for (const auto& c : cases)
    {
        plugin->live.reset();
        c.call(history);
        EXPECT_TRUE(history.getEntries().empty()) << c.what;
        // -1 stands for no entry at all; 0 would point at an entry that is not there.
        EXPECT_EQ(history.getIndex(), -1) << c.what;
        EXPECT_FALSE(history.canUndoEditorHistory()) << c.what;
        EXPECT_FALSE(history.canRedoEditorHistory()) << c.what;
    }
}

TEST_F(EditorHistoryComponent, AnEntryThatDoesNotParseIsRestoredThroughTheHostState)
{
    plugin->live = historyBytes("first");
    history.resetEditorHistory();
    record("second", "Edit a");
    record("third", "Edit b");
    ASSERT_EQ(history.getEntries().size(), 3u);
    EXPECT_EQ(history.getEntries()[2].kind, 0) << "a state that does not parse is a whole-state step";

    // From third at index 2 the two undos lead to second and first, and the redo leads back to
    // second.
    EXPECT_TRUE(history.undoEditorHistory());
    EXPECT_EQ(plugin->live, historyBytes("second"));
    EXPECT_TRUE(history.undoEditorHistory());
    EXPECT_EQ(plugin->live, historyBytes("first"));
    EXPECT_TRUE(history.redoEditorHistory());
    EXPECT_EQ(plugin->live, historyBytes("second"));

    // Two undos and one redo make three restores. Since no block parses, each takes the host-state
    // path and also asks for a jump and a slide cancel.
    EXPECT_EQ(plugin->hostRestores, 3);
    EXPECT_EQ(plugin->snapRequests, 3) << "each whole-state restore jumps the ramps";
    EXPECT_EQ(plugin->slideCancels, 3) << "each step ends a running slide first";
    EXPECT_EQ(history.getEditorHistoryRestoreCount(), 3);
    EXPECT_FALSE(history.isChangePending()) << "the restore's own change is not a new step";
}

TEST_F(EditorHistoryComponent, CommittingAnEditChangesTheIdentityUnderItsLock)
{
    plugin->live = historyBytes("first");
    history.resetEditorHistory();
    plugin->presetFile = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("A.jorvqntpreset");
    plugin->presetLabel = "A";

    // The bytes are the same as before and the name is that of a load, so neither the state nor
    // the identity changes.
    record("first", "Load preset A");
    EXPECT_EQ(plugin->lockedIdentityEdits, 0) << "the editor sets the identity of a load itself";

    // Kept now, because the next commit clears presetFile and moves its value to editedFromFile.
    const auto a = plugin->presetFile;
    record("second", "Edit tap spread");
    EXPECT_EQ(plugin->lockedIdentityEdits, 1);
    EXPECT_EQ(plugin->presetFile, juce::File());
    EXPECT_EQ(plugin->editedFromFile, a);
    EXPECT_EQ(plugin->presetLabel, "Edited");
    // The identity has to be edited before the entry is filled. In the other order the entry would
    // hold A, and a redo to this step would show an edited patch under the preset's own name.
    EXPECT_EQ(history.getEntries().back().presetLabel, "Edited") << "the entry carries the identity after the edit";
}
