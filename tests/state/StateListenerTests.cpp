// The processor's state-tree listeners, its parameter listener and the
// parameter writer: each model is reloaded only after changes its own writer
// did not make, the root settings follow the tree, and the watched subtrees
// follow additions and removals. A reload shows in the model: a model left
// behind its tree (a guarded write) catches up only when a reload runs.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/state/StateStore.h"
#include "support/MotionTrace.h"
#include "support/StateTestSupport.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/StateTreeFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace ids = jorv::qnt::stateid;
using jorv::qnt::ScopedGuardFlag;

namespace
{
// What the state store itself offers of its listeners: the writers' guards
// and the watched subtrees.
struct StoreAccess
{
    using Processor = JorvQNTAudioProcessor;
    // The accessors return references to the live flags, so a ScopedGuardFlag built on one is seen
    // by the listeners at once. The three writer guards are plain bools and share one signature,
    // which lets GuardedModel keep them as function pointers; the motion flag is atomic and does
    // not fit that type.
    static bool& writingCustomTapState(Processor& p) { return p.getStateStore().getGuards().writingCustomTapState; }
    static bool& writingMainSideState(Processor& p) { return p.getStateStore().getGuards().writingMainSideState; }
    static bool& writingMorphState(Processor& p) { return p.getStateStore().getGuards().writingMorphState; }
    static std::atomic<bool>& motionSuppressRecording(Processor& p) { return p.getStateStore().getGuards().motionSuppressRecording; }
    // The list comes back by reference, so a test can fetch it once and still see later additions
    // and removals through the same name.
    static const jorv::qnt::WatchedValueTrees& watched(Processor& p) { return p.getStateStore().getWatchedStateTrees(); }
};

using ComponentAccess = JorvQNTStateTestAccess;
using jorv::qnt::test::MotionTrace;

// Builds a detached subtree whose children carry nothing but an index from 0 upwards. Other
// properties are absent, so a model that loads it falls back to its defaults, and a later write of
// a level or a corner value adds a new property.
juce::ValueTree makeSubtree(const juce::Identifier& type, const juce::Identifier& childType, int children)
{
    juce::ValueTree subtree(type);
    for (int i = 0; i < children; ++i)
    {
        juce::ValueTree child(childType);
        child.setProperty(ids::indexProperty, i, nullptr);
        subtree.appendChild(child, nullptr);
    }
    return subtree;
}

// Corner `corner`'s first value (the delay) as the morph model holds it.
float cornerDelayOf(JorvQNTAudioProcessor& p, int corner)
{
    // The corner values are read under the state lock, the lock this code also takes when it
    // writes model data directly. The slot is picked by plain indexing, so the caller must pass a
    // corner that exists.
    const juce::ScopedLock lock(p.getStateStore().getStateLock());
    return p.getMorphCorners().morphCornerValues[(size_t) corner][0];
}

// Fixture with a fresh processor for each test. The tests edit the tree through root and then read
// the models, so a difference between the two tells whether a reload ran.
class StateListenerTest : public ::testing::Test
{
protected:
    JorvQNTAudioProcessor processor;
    // Must stay declared after processor, because members are initialised in order of declaration.
    // The handle shares its data with the live state, so edits here reach the listeners. After
    // replaceState it still refers to the old tree and no longer drives the processor.
    juce::ValueTree root = processor.getValueTreeState().state;

    MotionTrace motion() { return MotionTrace::of(processor.getMotionRecorder()); }
    jorv::qnt::StateStore::MirroredRootSettings settings() const { return processor.getStateStore().getMirroredRootSettings(); }

    // The tap map and morph subtrees a saved patch holds, in place of any the
    // processor made itself.
    void addModelSubtrees(int taps = 3, int corners = 4)
    {
        // Both subtrees go in with no guard set, so the listeners treat them as foreign edits and
        // load them. A test has to call this before it notes what a model holds or leaves a model
        // behind its tree.
        replaceSubtree(root, makeSubtree(ids::customTapStateType, ids::customTapType, taps));
        replaceSubtree(root, makeSubtree(ids::morphStateType, ids::morphCornerType, corners));
    }
    static void replaceSubtree(juce::ValueTree parent, const juce::ValueTree& subtree)
    {
        // When the parent has no subtree of this type the lookup gives an invalid tree, and
        // removing that does nothing, so the same call serves for adding and for replacing.
        // Passing the parent by value copies the handle, not the data.
        parent.removeChild(parent.getChildWithName(subtree.getType()), nullptr);
        parent.appendChild(subtree, nullptr);
    }
    // Looks the map up afresh on each call, so it stays right after a subtree was replaced. With
    // two maps in the root it gives the first.
    juce::ValueTree tapMap() const { return root.getChildWithName(ids::customTapStateType); }
    juce::ValueTree morph() const { return root.getChildWithName(ids::morphStateType); }

    // What the models hold now, read from the models, not the tree.
    float tapLevel(int tap) { return processor.getCustomTapMap().getCustomTapSnapshot().taps[(size_t) tap].level; }
    float cornerDelay(int corner) { return cornerDelayOf(processor, corner); }
    // The left delay's virtual value: the store reads it from the tree alone
    // (its plain value follows the parameter).
    float storedDelayLeft() { return processor.getMainSideControlStore().getStoredControl(0).leftVirtual; }
    jorv::qnt::AudioEngine::MidiControlLane midiLane(int lane) { return processor.getAudioEngine().getMidiControlLane(lane); }

    // Writes into the tree as the model's own writer would: the model stays
    // where it was until something else reloads it.
    static void writeGuarded(bool& guard, juce::ValueTree tree, const juce::Identifier& property, float value)
    {
        // ValueTree calls its listeners inside setProperty, so the guard has to be up before the
        // write and may drop right after it. If the tree already holds an equal value no listener
        // is called at all.
        const ScopedGuardFlag writing(guard);
        tree.setProperty(property, value, nullptr);
    }
    // Puts a value into the MIDI lane model without touching the tree, so
    // that a reload shows as the lane going back to what the tree says.
    void leaveMidiLaneBehindItsTree(int lane, int cc)
    {
        auto& engine = processor.getAudioEngine();
        // The lanes have no writer guard among the accessors above, so the gap between model and
        // tree is made from the other side: the tree keeps its value and the engine's lane is
        // overwritten directly, under the state lock.
        const juce::ScopedLock lock(processor.getStateStore().getStateLock());
        engine.midiControlLanes[(size_t) lane].cc = cc;
    }
};

//==============================================================================
TEST(ScopedGuardFlag, PutsBackThePreviousValueSoGuardsNest)
{
    // The inner guard finds true and has to put back true, then the outer one finds its way back
    // to false. A guard that simply cleared the flag on exit would end the outer writer's
    // protection early.
    bool flag = false;
    {
        const ScopedGuardFlag outer(flag);
        EXPECT_TRUE(flag);
        {
            const ScopedGuardFlag inner(flag);
            EXPECT_TRUE(flag);
        }
        EXPECT_TRUE(flag) << "the inner guard must not end the outer one";
    }
    EXPECT_FALSE(flag);

    // Starts out set, unlike the bool above, so restoring the previous value and clearing the flag
    // give different results after a single guard.
    std::atomic<bool> atomicFlag { true };
    {
        const ScopedGuardFlag guard(atomicFlag);
        EXPECT_TRUE(atomicFlag.load());
    }
    EXPECT_TRUE(atomicFlag.load()) << "a flag that was already set stays set";
}

//==============================================================================
TEST_F(StateListenerTest, RootPropertiesKeepTheMirroredSettingsInStepWithClampsAndDefaults)
{
    using Settings = jorv::qnt::StateStore::MirroredRootSettings;
    struct Case
    {
        // Held by reference, so the table may only name identifiers that outlive it, such as those
        // in ids. A temporary Identifier written into a row would be gone before the loop reads
        // it.
        const juce::Identifier& property;
        juce::var written; // void: the property is removed
        std::function<int(const Settings&)> read;
        int expected;
    };
    const auto mode = [](const Settings& s) { return s.midiControlMode; };
    const auto quantise = [](const Settings& s) { return s.motionRecordQuantize; };
    const auto channel = [](const Settings& s) { return s.midiPresetNoteChannel; };
    const auto programChange = [](const Settings& s) { return (int) s.midiProgramChangeEnabled; };
    const auto noteLoading = [](const Settings& s) { return (int) s.midiPresetNoteLoadingEnabled; };
    const auto mirror = [](const Settings& s) { return (int) s.stereoMirrorVisualSwapped; };

    // The rows pin down each range and default: mode 0 to 6 with default 0, quantise 0 to 4 with
    // default 1, note channel 0 to 16 with default 0. Fractions are cut, so 5.7 gives 5; 1.0e12 is
    // far beyond int and still ends at 6; NaN gives 0; the text "3" is read as the number 3.
    const std::vector<Case> cases {
        { ids::midiControlModeProperty, 4, mode, 4 },
        { ids::midiControlModeProperty, 9, mode, 6 },
        { ids::midiControlModeProperty, -3, mode, 0 },
        { ids::midiControlModeProperty, 5.7, mode, 5 },
        { ids::midiControlModeProperty, 1.0e12, mode, 6 },
        { ids::midiControlModeProperty, std::numeric_limits<double>::quiet_NaN(), mode, 0 },
        { ids::midiControlModeProperty, "3", mode, 3 },
        { ids::midiControlModeProperty, juce::var(), mode, 0 },
        { ids::motionRecordQuantizeProperty, 3, quantise, 3 },
        { ids::motionRecordQuantizeProperty, 7, quantise, 4 },
        { ids::motionRecordQuantizeProperty, -1, quantise, 0 },
        { ids::motionRecordQuantizeProperty, juce::var(), quantise, 1 },
        { ids::midiPresetNoteChannelProperty, 5, channel, 5 },
        { ids::midiPresetNoteChannelProperty, 20, channel, 16 },
        { ids::midiPresetNoteChannelProperty, -5, channel, 0 },
        { ids::midiPresetNoteChannelProperty, juce::var(), channel, 0 },
        { ids::midiProgramChangeEnabledProperty, false, programChange, 0 },
        { ids::midiProgramChangeEnabledProperty, juce::var(), programChange, 1 },
        { ids::midiPresetNoteLoadingEnabledProperty, true, noteLoading, 1 },
        { ids::midiPresetNoteLoadingEnabledProperty, juce::var(), noteLoading, 0 },
        { ids::stereoMirrorVisualSwappedProperty, true, mirror, 1 },
        { ids::stereoMirrorVisualSwappedProperty, juce::var(), mirror, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.property.toString() + " = " + c.written.toString());
        if (c.written.isVoid())
        {
            // A value other than the default first, so the removal shows.
            root.setProperty(c.property, 2, nullptr);
            // A removal reaches listeners as a property change too. The property then reads as
            // void, and the mirrored setting has to go to its own default, which for quantise is 1
            // and for program change is on, not simply zero.
            root.removeProperty(c.property, nullptr);
        }
        else
        {
            root.setProperty(c.property, c.written, nullptr);
        }
        EXPECT_EQ(c.read(settings()), c.expected);
    }
}

TEST_F(StateListenerTest, RandomPrecludeMaskSetsTheLocksAndTheirEnabledFlag)
{
    struct Case
    {
        const char* name;
        juce::var mask;
        juce::var enabled; // void: "randomPreclusionsEnabled" absent
        std::uint32_t expectedLocks;
        bool expectedEnabled;
    };
    // There are 23 locks, so of (1 << 25) - 1 = 0x1FFFFFF only the low 23 bits survive, giving
    // 0x7FFFFF. 3 << 23 sets just bits 23 and 24 and so leaves no lock. Without a stored flag,
    // enabled means that at least one lock is set: mask 5 is binary 101, locks 0 and 2, and
    // enabled.
    const std::vector<Case> cases {
        { "bits 0..24: 23 locks, bits 23 and 24 ignored", (1 << 25) - 1, juce::var(), 0x7FFFFFu, true },
        { "negative clears all", -5, juce::var(), 0u, false },
        { "only bits above 22 count as none", 3 << 23, juce::var(), 0u, false },
        { "locks 0 and 2, enabled follows the mask", 5, juce::var(), 5u, true },
        { "stored enabled flag wins", 5, false, 5u, false },
        { "enabled with an empty mask", 0, true, 0u, true },
        { "missing mask", juce::var(), juce::var(), 0u, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from no stored flag and mask 1. The reset matters because two rows in a
        // row use mask 5, and writing an equal value would notify nobody; it also gives the
        // missing-mask row a lock that its removal must clear.
        root.removeProperty(ids::randomPreclusionsEnabledStateProperty, nullptr);
        root.setProperty(ids::randomPreclusionMaskStateProperty, 1, nullptr);
        // The flag goes in before the mask, so both are in the tree when the last write of the
        // case arrives.
        if (! c.enabled.isVoid())
            root.setProperty(ids::randomPreclusionsEnabledStateProperty, c.enabled, nullptr);
        if (c.mask.isVoid())
            root.removeProperty(ids::randomPreclusionMaskStateProperty, nullptr);
        else
            root.setProperty(ids::randomPreclusionMaskStateProperty, c.mask, nullptr);

        const auto s = settings();
        // Shifts the expected mask down one lock at a time: for 5, lock 1 reads 5 >> 1 = 2, whose
        // low bit is 0, and lock 2 reads 5 >> 2 = 1, whose low bit is 1.
        for (int i = 0; i < 23; ++i)
            EXPECT_EQ(s.randomLocks[(size_t) i], ((c.expectedLocks >> i) & 1u) != 0) << "lock " << i;
        EXPECT_EQ(s.randomLocksEnabled, c.expectedEnabled);
    }
}

//==============================================================================
// Each model against its guard: the model's own writer (guard set) does not
// reload it; anybody else (a direct edit, an undo step) does.
struct GuardedModel
{
    const char* name;
    // A function pointer, not a reference to the flag, so the table can be built without a
    // processor and applied to whichever one a test uses.
    bool& (*guard)(JorvQNTAudioProcessor&);
    // The tree a change of this model lands on, and the property it sets.
    std::function<juce::ValueTree(juce::ValueTree root)> changedTree;
    // The value written under this name must be the one that held reads back; a mismatched pair
    // would make the tests that expect no reload pass without testing anything.
    juce::Identifier property;
    // What the model holds of that property.
    std::function<float(JorvQNTAudioProcessor&)> held;
    // Values the property takes as written, apart from each other and from the default.
    std::array<float, 4> values;
};

std::vector<GuardedModel> guardedModels()
{
    // The rows need a tree with at least two taps and three corners: they address tap child 1 and
    // corner child 2, and a missing child gives an invalid tree. The main/side row works on the
    // root itself. The floats survive the trip through a var unchanged, so the tests can compare
    // them exactly.
    return {
        { "custom tap map", &StoreAccess::writingCustomTapState,
          [](juce::ValueTree r) { return r.getChildWithName(ids::customTapStateType).getChild(1); }, ids::levelProperty,
          [](JorvQNTAudioProcessor& p) { return p.getCustomTapMap().getCustomTapSnapshot().taps[1].level; }, { 0.2f, 0.3f, 0.4f, 0.6f } },
        { "morph corners", &StoreAccess::writingMorphState,
          [](juce::ValueTree r) { return r.getChildWithName(ids::morphStateType).getChild(2); }, jorv::qnt::statetree::morphValuePropertyName(0),
          [](JorvQNTAudioProcessor& p) { return cornerDelayOf(p, 2); }, { 11.0f, 12.0f, 13.0f, 14.0f } },
        { "main/side store", &StoreAccess::writingMainSideState,
          [](juce::ValueTree r) { return r; }, ids::mainSideLeftVirtualValueProperties[0],
          [](JorvQNTAudioProcessor& p) { return p.getMainSideControlStore().getStoredControl(0).leftVirtual; }, { 11.0f, 12.0f, 13.0f, 14.0f } },
    };
}

TEST_F(StateListenerTest, OtherRootPropertiesAndParameterNodesCauseNoReload)
{
    // Has to come first: adding the subtrees reloads the models itself and would close the gaps
    // opened below.
    addModelSubtrees();
    // Every model left behind its tree: a reload would catch it up.
    std::vector<float> held;
    for (const auto& model : guardedModels())
    {
        // Notes the model's value before the tree moves on. The tree then holds values[3], for
        // instance 0.6 for the tap level, so a reload would show as a change away from the noted
        // value.
        held.push_back(model.held(processor));
        writeGuarded(model.guard(processor), model.changedTree(root), model.property, model.values[3]);
    }
    leaveMidiLaneBehindItsTree(0, 99);

    root.setProperty(ids::manualTempoBpmProperty, 90.0, nullptr);
    root.setProperty(ids::dryAuditionEnabledProperty, true, nullptr);
    root.setProperty(ids::blobControlProperties[0], "mix", nullptr);
    // The parameter is changed in two ways, through the processor and then straight in its node of
    // the tree. The second arrives as a property change of a child of the root, which must not be
    // mistaken for a change in a model's subtree.
    processor.setParameterPlainValue("lowpass", 10.0f, false);
    root.getChildWithProperty(ids::parameterIdStateProperty, "lowpass").setProperty(ids::parameterValueStateProperty, 20.0f, nullptr);

    const auto models = guardedModels();
    for (size_t i = 0; i < models.size(); ++i)
        EXPECT_EQ(models[i].held(processor), held[i]) << models[i].name << " reloaded";
    EXPECT_EQ(midiLane(0).cc, 99) << "MIDI lanes reloaded";
}

TEST_F(StateListenerTest, MidiLanePropertiesReloadTheLanes)
{
    for (int lane = 0; lane < 4; ++lane)
    {
        // Checked after each single write, so the controller number and the channel must each
        // cause a reload by themselves, for each of the four lanes.
        root.setProperty(ids::midiControlLaneCcProperties[(size_t) lane], 74, nullptr);
        EXPECT_EQ(midiLane(lane).cc, 74) << "lane " << lane;
        root.setProperty(ids::midiControlLaneChannelProperties[(size_t) lane], 3, nullptr);
        EXPECT_EQ(midiLane(lane).channel, 3) << "lane " << lane;
    }
}

TEST_F(StateListenerTest, OwnWriterDoesNotReloadButADirectEditOrAnUndoStepDoes)
{
    addModelSubtrees();
    auto& undo = processor.getUndoManager();

    for (const auto& model : guardedModels())
    {
        SCOPED_TRACE(model.name);
        auto tree = model.changedTree(root);
        ASSERT_TRUE(tree.isValid());

        // Void when the property is absent, as it is for the tap level and the corner value that
        // makeSubtree leaves out. The undo step then removes the property again and the model
        // returns to its default.
        const auto previous = tree.getProperty(model.property);
        const float heldBefore = model.held(processor);
        {
            const ScopedGuardFlag writing(model.guard(processor));
            // Starts a transaction of its own, so the undo below takes back this one write and not
            // earlier edits of the loop.
            undo.beginNewTransaction();
            tree.setProperty(model.property, model.values[0], &undo);
        }
        EXPECT_EQ(model.held(processor), heldBefore) << "own write reloaded";

        // Written without the undo manager, so it is not part of the history. For the tap level
        // the tree goes from absent to 0.2 under the guard, to 0.3 here, and by the undo straight
        // back to absent.
        tree.setProperty(model.property, model.values[1], nullptr);
        EXPECT_EQ(model.held(processor), model.values[1]) << "direct edit not reloaded";

        // The write being undone was guarded, but the guard is gone by now. The step therefore
        // counts as a foreign change and has to reload the model, or the model would keep
        // values[1] while the tree no longer holds it.
        undo.undo();
        EXPECT_EQ(tree.getProperty(model.property), previous);
        EXPECT_EQ(model.held(processor), heldBefore) << "undo step not reloaded";
    }
}

TEST_F(StateListenerTest, GuardsNestAcrossWriters)
{
    addModelSubtrees();
    for (const auto& model : guardedModels())
    {
        SCOPED_TRACE(model.name);
        auto tree = model.changedTree(root);
        auto& guard = model.guard(processor);
        // Taken before both guarded writes, so the check below covers the inner and the outer one
        // together.
        const float heldBefore = model.held(processor);
        {
            const ScopedGuardFlag outerWriter(guard);
            {
                const ScopedGuardFlag innerWriter(guard);
                tree.setProperty(model.property, model.values[0], nullptr);
            }
            tree.setProperty(model.property, model.values[1], nullptr); // still the outer writer's change
            EXPECT_EQ(model.held(processor), heldBefore);
        }
        EXPECT_FALSE(guard);
        // Proves that the listeners still work after the nested guards: with the flag back to
        // false, the third value is loaded at once.
        tree.setProperty(model.property, model.values[2], nullptr);
        EXPECT_EQ(model.held(processor), model.values[2]);
    }
}

TEST_F(StateListenerTest, ReplacingTheWholeStateReloadsEveryModelAndTheRootSettingsButNotTheLocks)
{
    // A corner the live tree programs, which the replacement does not hold.
    addModelSubtrees();
    morph().getChild(2).setProperty(jorv::qnt::statetree::morphValuePropertyName(0), 11.0f, nullptr);
    ASSERT_EQ(cornerDelay(2), 11.0f);

    // A deep copy without listeners, so the edits below stay unnoticed until replaceState, and
    // what the models show afterwards comes from that one step.
    auto replacement = root.createCopy();
    replacement.setProperty(ids::midiControlModeProperty, 9, nullptr);
    replacement.setProperty(ids::midiPresetNoteChannelProperty, 4, nullptr);
    replacement.setProperty(ids::stereoMirrorVisualSwappedProperty, true, nullptr);
    replacement.setProperty(ids::randomPreclusionMaskStateProperty, 7, nullptr);
    replacement.setProperty(ids::mainSideLeftVirtualValueProperties[0], 13.0f, nullptr);
    replacement.setProperty(ids::midiControlLaneCcProperties[0], 75, nullptr);
    replaceSubtree(replacement, makeSubtree(ids::customTapStateType, ids::customTapType, 2));
    replacement.getChildWithName(ids::customTapStateType).getChild(1).setProperty(ids::levelProperty, 0.6f, nullptr);
    // With the corner subtree gone there is nothing to load corner 2 from. The value 11 set above
    // must go all the same, or the old patch's corner would live on in the new one.
    replacement.removeChild(replacement.getChildWithName(ids::morphStateType), nullptr);

    // Makes the live state share the data of replacement, which the listeners get as a redirect,
    // not as single property changes. From here on edits have to go through replacement, since
    // root still points at the old tree.
    processor.getValueTreeState().replaceState(replacement);

    EXPECT_FLOAT_EQ(tapLevel(1), 0.6f);
    EXPECT_NE(cornerDelay(2), 11.0f) << "corners without a subtree hold the patch";
    EXPECT_EQ(storedDelayLeft(), 13.0f);
    EXPECT_EQ(midiLane(0).cc, 75);
    EXPECT_EQ(settings().midiControlMode, 6);
    EXPECT_EQ(settings().midiPresetNoteChannel, 4);
    EXPECT_TRUE(settings().stereoMirrorVisualSwapped);
    EXPECT_FALSE(settings().randomLocks[0]) << "the restore sets the locks, not the redirect";

    // The listeners moved to the new tree and its subtrees.
    EXPECT_EQ(StoreAccess::watched(processor).size(), 3);
    // Tap 0 had no level so far, so hearing this edit shows that the children of the new map are
    // watched. The list holds three trees here: the map and its two taps, with no corner set.
    replacement.getChildWithName(ids::customTapStateType).getChild(0).setProperty(ids::levelProperty, 0.5, nullptr);
    EXPECT_FLOAT_EQ(tapLevel(0), 0.5f);
    replacement.setProperty(ids::midiControlModeProperty, 2, nullptr);
    EXPECT_EQ(settings().midiControlMode, 2);
}

//==============================================================================
TEST_F(StateListenerTest, WatchesTheTapMapAndMorphSubtreesAndTheirChildrenInOrder)
{
    addModelSubtrees(3, 4);
    root.appendChild(juce::ValueTree(ids::motionStateType), nullptr);
    root.appendChild(makeSubtree(ids::customTapStateType, ids::customTapType, 5), nullptr); // a second map is ignored

    const auto& watched = StoreAccess::watched(processor);
    // Three taps and four corners make 9 entries: the map at 0, its taps at 1 to 3, the corner set
    // at 4 and its corners at 5 to 8. The second map and its five taps would raise the count to
    // 15.
    ASSERT_EQ(watched.size(), 1 + 3 + 1 + 4);
    EXPECT_EQ(watched[0], tapMap());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(watched[1 + i], tapMap().getChild(i));
    EXPECT_EQ(watched[4], morph());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(watched[5 + i], morph().getChild(i));

    // Motion data is not watched and reloads nothing.
    const float level = tapLevel(1), delay = cornerDelay(2);
    // Both models are left behind their trees first. If the motion edit below caused a reload, tap
    // 1 would jump to 0.3 and corner 2 to 11.
    writeGuarded(StoreAccess::writingCustomTapState(processor), tapMap().getChild(1), ids::levelProperty, 0.3f);
    writeGuarded(StoreAccess::writingMorphState(processor), morph().getChild(2), jorv::qnt::statetree::morphValuePropertyName(0), 11.0f);
    root.getChildWithName(ids::motionStateType).setProperty(ids::motionMutedProperty, true, nullptr);
    EXPECT_EQ(tapLevel(1), level);
    EXPECT_EQ(cornerDelay(2), delay);
}

TEST_F(StateListenerTest, RemovingAWatchedSubtreeLetsGoOfItAndItsChildrenAndUndoReattaches)
{
    addModelSubtrees(3, 4);
    auto& undo = processor.getUndoManager();
    const auto& watched = StoreAccess::watched(processor);
    // These handles keep the nodes alive after the removal, so the test can go on editing them
    // while they hang outside the state.
    auto map = tapMap();
    auto tap = map.getChild(0);
    tap.setProperty(ids::levelProperty, 0.3, nullptr);
    ASSERT_FLOAT_EQ(tapLevel(0), 0.3f);

    undo.beginNewTransaction();
    // Goes through the undo manager so that the same map, not a copy, can be put back later. The
    // listeners must drop the map together with its three taps, which leaves the corner set and
    // its four corners.
    root.removeChild(map, &undo);
    EXPECT_NE(tapLevel(0), 0.3f) << "a patch without a map holds the default taps";
    const float withoutMap = tapLevel(0);
    ASSERT_EQ(watched.size(), 1 + 4);
    EXPECT_EQ(watched[0], morph());
    EXPECT_FALSE(watched.contains(map));
    EXPECT_FALSE(watched.contains(tap));

    // Edits inside the detached subtree no longer reach the processor.
    const auto before = motion();
    // None of these edits enters the undo history, so the undo below only reattaches the map and
    // the level 0.2 stays in it. Spread is a motion value, so a leftover listener would also show
    // as a new baseline.
    map.setProperty(ids::spreadProperty, 0.3, nullptr);
    tap.setProperty(ids::levelProperty, 0.2, nullptr);
    tap.appendChild(juce::ValueTree("Extra"), nullptr);
    EXPECT_EQ(tapLevel(0), withoutMap);
    EXPECT_TRUE(motion().baselinesSince(before).empty());

    // The map returns with the level it was given while detached: 0.3 before the removal, 0.2 now.
    // Reading 0.2 shows that the model was loaded from the tree and not restored from what it held
    // earlier.
    undo.undo();
    EXPECT_EQ(watched.size(), 1 + 3 + 1 + 4);
    EXPECT_TRUE(watched.contains(map));
    EXPECT_TRUE(watched.contains(tap));
    EXPECT_FLOAT_EQ(tapLevel(0), 0.2f) << "the map put back is loaded";
    tap.setProperty(ids::levelProperty, 0.4, nullptr);
    EXPECT_FLOAT_EQ(tapLevel(0), 0.4f);
}

TEST_F(StateListenerTest, TapsAndCornersAddedOrRemovedKeepTheWatchListCurrent)
{
    addModelSubtrees(2, 2);
    const auto& watched = StoreAccess::watched(processor);
    // Two subtrees with two children each: 1 + 2 + 1 + 2 = 6.
    ASSERT_EQ(watched.size(), 6);

    // Each addition or removal reloads its model: the value written behind
    // the model's back shows after it.
    auto& tapGuard = StoreAccess::writingCustomTapState(processor);
    // The level waits in the tree, unseen by the model, until the new tap below triggers a reload
    // of the whole map, including taps that were already there.
    writeGuarded(tapGuard, tapMap().getChild(1), ids::levelProperty, 0.55f);
    juce::ValueTree newTap(ids::customTapType);
    tapMap().appendChild(newTap, nullptr);
    EXPECT_EQ(watched.size(), 7);
    EXPECT_TRUE(watched.contains(newTap));
    EXPECT_FLOAT_EQ(tapLevel(1), 0.55f);

    auto corner = morph().getChild(0);
    writeGuarded(StoreAccess::writingMorphState(processor), morph().getChild(1), jorv::qnt::statetree::morphValuePropertyName(0), 12.0f);
    // The remaining corner moves to child position 0 but keeps index 1. The model still shows 12
    // in slot 1, so corners are placed by their index property and not by their position.
    morph().removeChild(corner, nullptr);
    EXPECT_EQ(watched.size(), 6);
    EXPECT_FALSE(watched.contains(corner));
    EXPECT_EQ(cornerDelay(1), 12.0f);

    // The guard also covers a writer's own additions.
    writeGuarded(tapGuard, tapMap().getChild(1), ids::levelProperty, 0.45f);
    {
        // The guard holds back the reload but not the upkeep of the watch list: the model stays at
        // 0.55 although the tree says 0.45, while the list grows from 6 to 7. Otherwise later
        // edits of the new tap would go unheard.
        const ScopedGuardFlag writing(tapGuard);
        tapMap().appendChild(juce::ValueTree(ids::customTapType), nullptr);
    }
    EXPECT_FLOAT_EQ(tapLevel(1), 0.55f);
    EXPECT_EQ(watched.size(), 7);
}

TEST_F(StateListenerTest, RootChildrenReloadTheMainSideStore)
{
    // The value is written under the guard, so it can reach the store only through the reload that
    // the added child causes. The second half does the same for a removal, with 14 in place of 13
    // to tell the two apart.
    auto& guard = StoreAccess::writingMainSideState(processor);
    writeGuarded(guard, root, ids::mainSideLeftVirtualValueProperties[0], 13.0f);
    root.appendChild(juce::ValueTree("Anything"), nullptr);
    EXPECT_EQ(storedDelayLeft(), 13.0f);
    writeGuarded(guard, root, ids::mainSideLeftVirtualValueProperties[0], 14.0f);
    root.removeChild(root.getChildWithName("Anything"), nullptr);
    EXPECT_EQ(storedDelayLeft(), 14.0f);
}

TEST_F(StateListenerTest, ListenersAreGoneWithTheProcessor)
{
    auto processorToDestroy = std::make_unique<JorvQNTAudioProcessor>();
    // This handle keeps the tree's data alive after the processor is destroyed, which is what
    // makes it possible to edit the tree afterwards.
    auto state = processorToDestroy->getValueTreeState().state;
    StateListenerTest::replaceSubtree(state, makeSubtree(ids::customTapStateType, ids::customTapType, 2));
    auto tap = state.getChildWithName(ids::customTapStateType).getChild(0);
    processorToDestroy.reset();

    // Would call into the destroyed processor if a listener were left behind.
    tap.setProperty(ids::levelProperty, 0.5, nullptr);
    // Nothing is left to compare here; the test passes when both edits return normally. The tap
    // stands for the watched subtrees and this one for the listener on the root.
    state.setProperty(ids::midiControlModeProperty, 3, nullptr);
    SUCCEED();
}

//==============================================================================
TEST_F(StateListenerTest, TapMapGlobalsFeedMotionOnlyOutsideAudioCallbacksAndRestores)
{
    addModelSubtrees();
    struct Case
    {
        const char* name;
        const juce::Identifier& property;
        juce::var value;
        bool insideCallback, suppressed, armed, onATap;
        bool callbackOnAnotherThread;
        bool expectNoted, expectBaseline;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the rows that expect anything, an armed recorder gets a recorded change and an unarmed
    // one a new baseline, never both. 1.0e300 is finite as a double but not as a float, so it has
    // to be dropped like NaN. Rows that share a property use different values, because an equal
    // write would not reach the listeners.
    const std::vector<Case> cases {
        { "editor change, not armed", ids::spreadProperty, 0.25, false, false, false, false, false, false, true },
        { "editor change, armed", ids::skewRightOffsetProperty, -0.5, false, false, true, false, false, true, false },
        { "inside an audio callback", ids::spreadProperty, 0.5, true, false, false, false, false, false, false },
        { "inside an audio callback, armed", ids::skewProperty, 0.5, true, false, true, false, false, false, false },
        { "editor change while a callback runs on another thread, armed", ids::skewProperty, -0.25, true, false, true, false, true, true, false },
        { "while recording is suppressed", ids::spreadLeftOffsetProperty, 0.5, false, true, true, false, false, false, false },
        { "not a motion value", ids::jitterProperty, 0.5, false, false, true, false, false, false, false },
        { "not finite", ids::spreadRightOffsetProperty, nan, false, false, false, false, false, false, false },
        { "beyond float range", ids::skewLeftOffsetProperty, 1.0e300, false, false, false, false, false, false, false },
        { "same name on a tap", ids::spreadProperty, 0.5, false, false, false, true, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A default-constructed thread id belongs to no running thread, so it stands for a
        // callback that runs elsewhere. An edit on this thread must then still count as the
        // editor's.
        processor.getAudioEngine().markAudioCallback(c.insideCallback,
                                                     c.callbackOnAnotherThread ? std::thread::id {} : std::this_thread::get_id());
        // Set anew for each case, as are the callback mark and the armed state, so nothing carries
        // over from the row before.
        StoreAccess::motionSuppressRecording(processor) = c.suppressed;
        processor.getMotionRecorder().setMotionRecordArmed(c.armed);
        const auto before = motion();

        // The tap map's own writer is at work: the model is not reloaded, but
        // motion hears the change all the same.
        const float behindTheModel = 0.05f * (float) (1 + (&c - cases.data())); // a reload would take it
        // The value comes from the row's position, 0.05 for the first row up to 0.5 for the tenth,
        // so each row writes a new level. Taking the position by pointer difference works because
        // c is a reference into the vector; a copy would break it.
        writeGuarded(StoreAccess::writingCustomTapState(processor), tapMap().getChild(1), ids::levelProperty, behindTheModel);
        const float levelBefore = tapLevel(1);
        {
            const ScopedGuardFlag writing(StoreAccess::writingCustomTapState(processor));
            (c.onATap ? tapMap().getChild(0) : tapMap()).setProperty(c.property, c.value, nullptr);
        }

        const auto after = motion();
        EXPECT_EQ(! after.recordedSince(before).empty(), c.expectNoted);
        EXPECT_EQ(! after.baselinesSince(before).empty(), c.expectBaseline);
        EXPECT_EQ(tapLevel(1), levelBefore) << "the map was reloaded";
    }
}

//==============================================================================
TEST_F(StateListenerTest, ParameterChangesReachMotionOnlyOnTheMessageThreadForSupportedTargets)
{
    auto& state = processor.getValueTreeState();
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool armed;
        bool expectNoted, expectBaseline;
    };
    // The rows run in order on one processor and build on each other: the override switched on in
    // the row for the active left delay is still on when the right delay changes. Infinity and
    // syncMode are passed to parameterChanged directly, and the audio thread row joins its thread
    // before the trace is taken.
    const std::vector<Case> cases {
        { "host change, not armed", [&] { state.getParameter("mix")->setValueNotifyingHost(0.313f); }, false, false, true },
        { "host change, armed", [&] { state.getParameter("lfo2Phase")->setValueNotifyingHost(0.617f); }, true, true, false },
        { "from the host's audio thread", [&] { std::thread([&] { state.getParameter("depth")->setValueNotifyingHost(0.213f); }).join(); },
          false, false, false },
        { "not finite", [&] { processor.getStateStore().parameterChanged("delay", std::numeric_limits<float>::infinity()); }, false, false, false },
        { "not motion-capable", [&] { processor.getStateStore().parameterChanged("syncMode", 1.0f); }, true, false, false },
        { "left delay override inactive", [&] { state.getParameter("delayLeft")->setValueNotifyingHost(0.711f); }, true, false, false },
        { "left delay override active", [&] { state.getParameter("delayLeftEnabled")->setValueNotifyingHost(1.0f);
                                              state.getParameter("delayLeft")->setValueNotifyingHost(0.123f); }, true, true, false },
        { "right delay of an active left override", [&] { state.getParameter("delayRight")->setValueNotifyingHost(0.419f); }, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Armed before the first trace is taken, so whatever arming does by itself is not counted
        // as an effect of the change.
        processor.getMotionRecorder().setMotionRecordArmed(c.armed);
        const auto before = motion();
        c.change();
        const auto after = motion();
        EXPECT_EQ(! after.recordedSince(before).empty(), c.expectNoted);
        EXPECT_EQ(! after.baselinesSince(before).empty(), c.expectBaseline);
    }

    // The processor's own parameter writes during a restore record nothing.
    for (const bool armed : { false, true })
    {
        processor.getMotionRecorder().setMotionRecordArmed(armed);
        const auto before = motion();
        {
            const ScopedGuardFlag suppress(StoreAccess::motionSuppressRecording(processor));
            // Uses 80 and then 90, because a write of the value already held sends nothing and the
            // second pass would prove nothing.
            processor.setParameterPlainValue("speed", armed ? 90.0f : 80.0f, true);
        }
        const auto after = motion();
        EXPECT_TRUE(after.recordedSince(before).empty()) << armed;
        EXPECT_TRUE(after.baselinesSince(before).empty()) << armed;
    }
}

//==============================================================================
// Hears what a host hears of parameter writes.
struct HostSide : juce::AudioProcessorListener
{
    int changes = 0, gestureBegins = 0, gestureEnds = 0, lastIndex = -1;
    // Called before each case, so the counters show that case alone. An index of -1 matches no
    // parameter, so a stale index from an earlier write cannot pass the check.
    void reset() { changes = gestureBegins = gestureEnds = 0; lastIndex = -1; }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { ++changes; lastIndex = index; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++gestureEnds; }
};

TEST_F(StateListenerTest, SetParameterPlainValueWritesThroughTheHostOnlyWhenTheValueChanges)
{
    auto* delay = processor.getValueTreeState().getParameter("delay");
    const auto range = delay->getNormalisableRange();
    // Converts the normalised value that the host sees back to plain units, so the table can state
    // its expectations in the units that were written.
    const auto plainDelay = [&] { return delay->convertFrom0to1(delay->getValue()); };
    const double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        const char* id;
        double plain;
        bool withGesture;
        int expectedChanges, expectedGestures;
        float expectedDelay;
    };
    // The order matters, since each row starts from the value the last one left. 20 + 127 ×
    // 0.000005 is 20.000635, which the comparison below cannot tell from 20, so the change count
    // alone decides that row. The last three rows start at the lower end of the range and must
    // leave it there.
    const std::vector<Case> cases {
        { "the value it already holds sends nothing", "delay", 54.0, true, 0, 0, 54.0f },
        { "with a gesture", "delay", 20.0, true, 1, 1, 20.0f },
        { "same value again sends nothing", "delay", 20.0, true, 0, 0, 20.0f },
        { "within the tolerance sends nothing", "delay", 20.0 + 127.0 * 0.000005, true, 0, 0, 20.0f },
        { "without a gesture", "delay", 31.5, false, 1, 0, 31.5f },
        { "above the range clamps to its end", "delay", 1.0e6, true, 1, 1, range.end },
        { "below the range clamps to its start", "delay", -1.0e6, false, 1, 0, range.start },
        { "not finite", "delay", inf, true, 0, 0, range.start },
        { "unknown ID", "noSuchParameter", 10.0, true, 0, 0, range.start },
        { "no ID", nullptr, 10.0, true, 0, 0, range.start },
    };

    HostSide host;
    // The processor outlives this local listener, so it has to be removed before the test returns.
    // The loop uses EXPECT and not ASSERT, so a failing row does not skip the removal.
    processor.addListener(&host);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        host.reset();
        processor.setParameterPlainValue(c.id, (float) c.plain, c.withGesture);
        EXPECT_EQ(host.changes, c.expectedChanges);
        EXPECT_EQ(host.gestureBegins, c.expectedGestures);
        EXPECT_EQ(host.gestureEnds, c.expectedGestures);
        EXPECT_NEAR(plainDelay(), c.expectedDelay, 1.0e-3);
        // The index and the raw value are checked only where a write is expected to go out; in the
        // other rows the index stays at -1 after the reset.
        if (c.expectedChanges > 0)
        {
            EXPECT_EQ(host.lastIndex, delay->getParameterIndex());
            EXPECT_NEAR(processor.getValueTreeState().getRawParameterValue("delay")->load(), c.expectedDelay, 1.0e-3);
        }
    }
    processor.removeListener(&host);
}

TEST_F(StateListenerTest, SetParameterPlainValueRunsTheParameterListenerAtOnce)
{
    processor.setParameterPlainValue("feedback", 33.3f, true);
    // Taken straight after the write, with no message loop run in between, so a baseline can be
    // there only if the listener ran inside the call.
    const auto trace = motion();
    const auto* baseline = trace.baselineOf("feedback");
    // An ASSERT, because the next line dereferences the pointer, which is null when no baseline
    // was noted for the parameter.
    ASSERT_NE(baseline, nullptr);
    EXPECT_NEAR(baseline->value, 33.3f, 1.0e-3f);
}
} // namespace
