// Restoring a state: what a host restore takes from the chunk and what a
// program switch keeps, the motion lanes read back from "MotionCapture", the
// flush request and cleared meters, and the faults of the first restore.
#include "plugin/state/ProgramBank.h"
#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
namespace ids = jorv::qnt::stateid;
using Access = JorvQNTStateTestAccess;
using namespace jorv::qnt::test;

// The processor's own chunk with root properties changed and an optional
// "MotionCapture" element put in place of any it had.
juce::MemoryBlock chunkWith(JorvQNTAudioProcessor& source, std::initializer_list<std::pair<const char*, juce::var>> properties,
                            juce::ValueTree motion = {})
{
    // The edits are made on the decoded tree and never pass through the source processor, so
    // values it might not hold itself, such as a tempo of 500, reach the chunk unchanged.
    auto tree = rawTreeOf(chunkOf(source));
    for (const auto& [name, value] : properties)
        tree.setProperty(name, value, nullptr);
    if (motion.isValid())
    {
        // Any existing element goes first, since a lookup by type returns the first match and
        // would find the old motion instead of the new one.
        jorv::qnt::statetree::removeChildrenOfType(tree, ids::motionStateType);
        tree.appendChild(motion, nullptr);
    }
    return chunkOfTree(tree);
}

// Points are text in the form time:value, separated by commas. The text is stored as given, so
// tests can pass malformed points or an unreadable loop length.
juce::ValueTree motionLane(const char* parameterId, const juce::var& points, const juce::var& loopSeconds = 2.0)
{
    juce::ValueTree lane(ids::motionLaneType);
    lane.setProperty("parameterId", parameterId, nullptr);
    // A void value leaves the property out altogether. That is a different case from unreadable
    // text: the reader gives 0.02 for an absent length and 1 for \"abc\".
    if (! loopSeconds.isVoid())
        lane.setProperty("loopSeconds", loopSeconds, nullptr);
    lane.setProperty("points", points, nullptr);
    return lane;
}

juce::ValueTree motionWith(std::initializer_list<juce::ValueTree> lanes, bool muted = false)
{
    juce::ValueTree motion(ids::motionStateType);
    motion.setProperty("version", 2, nullptr);
    motion.setProperty("muted", muted, nullptr);
    // A ValueTree node can have only one parent, so each lane is copied and the caller's own lane
    // stays free for use elsewhere.
    for (const auto& lane : lanes)
        motion.appendChild(lane.createCopy(), nullptr);
    return motion;
}

// Takes the path a host uses, through the binary chunk. Tests that call restoreStateTree directly
// skip the decoding, along with whatever that fills in or corrects.
void restore(JorvQNTAudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
}

//==============================================================================
TEST(StateRestore, MirrorFlagAndRandomLocksComeBackFromTheChunk)
{
    JorvQNTAudioProcessor source;
    const auto chunk = chunkWith(source, { { "stereoMirrorVisualSwapped", true }, { "randomPrecludeMask", 33554431 },
                                           { "randomPreclusionsEnabled", true } });
    JorvQNTAudioProcessor processor;
    restore(processor, chunk);

    EXPECT_TRUE(Access::stereoMirrorVisualSwapped(processor));
    // The mask has all of bits 0 to 22 set, so not one lock may be left off.
    for (bool lock : Access::randomLocks(processor))
        EXPECT_TRUE(lock);
    EXPECT_TRUE(Access::randomLocksEnabled(processor));

    // Saved again after the restore, the mask comes back as 8388607: the two bits above 22 in the
    // stored number belong to no lock and are gone.
    const auto saved = rawTreeOf(hostStateOf(processor));
    EXPECT_TRUE((bool) saved.getProperty("stereoMirrorVisualSwapped"));
    EXPECT_EQ((int) saved.getProperty("randomPrecludeMask"), 8388607);

    // An absent enabled flag means locks are in force when any is set.
    auto tree = rawTreeOf(chunkOf(source));
    // 5 is binary 101, so locks 0 and 2 are on and lock 1 between them is off, which also fixes
    // the bit order.
    tree.setProperty("randomPrecludeMask", 5, nullptr);
    tree.removeProperty("randomPreclusionsEnabled", nullptr);
    // The tree is edited again further down. Handing over a copy keeps those edits away from
    // whatever the processor has installed.
    juce::ValueTree installed = tree.createCopy();
    processor.getStateStore().restoreStateTree(installed, false);
    EXPECT_TRUE(Access::randomLocks(processor)[0]);
    EXPECT_FALSE(Access::randomLocks(processor)[1]);
    EXPECT_TRUE(Access::randomLocks(processor)[2]);
    EXPECT_TRUE(Access::randomLocksEnabled(processor));
    // The flag is still absent and the enabled state is true from the restore before, so a false
    // result shows that it is worked out afresh from the mask.
    tree.setProperty("randomPrecludeMask", 0, nullptr);
    processor.getStateStore().restoreStateTree(tree.createCopy(), false);
    EXPECT_FALSE(Access::randomLocksEnabled(processor));
}

TEST(StateRestore, HostRestoreTakesPresetLocalSettingsFromTheChunk)
{
    JorvQNTAudioProcessor source;
    // Three of these lie outside their ranges and must be limited on the way in: tempo 500 to 300,
    // mode 9 to 6, note channel 30 to 16. The others are valid and differ from their defaults.
    const auto chunk = chunkWith(source, { { "manualTempoBpm", 500.0 }, { "midiControlMode", 9 }, { "motionRecordQuantize", 3 },
                                           { "dryAuditionEnabled", true }, { "midiPresetNoteChannel", 30 },
                                           { "midiProgramChangeEnabled", false }, { "midiControlLane2Cc", 64 },
                                           { "midiControlLane2Glide", 100.0 } });
    JorvQNTAudioProcessor processor;
    restore(processor, chunk);
    // The checks read the live engine, program bank and lane values instead of the tree, as a
    // setting can be stored correctly and still not be applied.
    EXPECT_DOUBLE_EQ(processor.getAudioEngine().getManualTempoBpm(), 300.0);
    EXPECT_EQ(Access::midiControlMode(processor).load(), 6);
    EXPECT_EQ(Access::motionRecordQuantize(processor), 3);
    EXPECT_TRUE(processor.getAudioEngine().isDryAuditionEnabled());
    EXPECT_EQ(processor.getProgramBank().midiPresetNoteChannel.load(), 16);
    EXPECT_FALSE(processor.getProgramBank().midiProgramChangeEnabled);
    // Property names count lanes from 1 and the array from 0, so midiControlLane2 is element 1.
    EXPECT_EQ(Access::midiControlLanes(processor)[1].cc, 64);
    EXPECT_FLOAT_EQ(Access::midiControlLanes(processor)[1].glide, 100.0f);

    // The order helps the second entry: the engine holds 20 by then, so 120 shows that unreadable
    // text gives the default and not the current tempo. An absent tempo behaves differently and
    // keeps the current one.
    const auto tempos = { std::pair<juce::var, double> { 10.0, 20.0 }, { "nan", 120.0 } };
    for (const auto& [stored, expected] : tempos)
    {
        auto tree = rawTreeOf(chunkOf(source));
        tree.setProperty("manualTempoBpm", stored, nullptr);
        processor.getStateStore().restoreStateTree(tree, false);
        EXPECT_DOUBLE_EQ(processor.getAudioEngine().getManualTempoBpm(), expected) << stored.toString();
    }
}

TEST(StateRestore, ProgramSwitchKeepsPresetLocalSettingsAndMotion)
{
    JorvQNTAudioProcessor source;
    // Each incoming value differs from what the processor is given below, for example 150 against
    // 90 and CC 99 against 7, so a setting taken from the wrong side is visible at once.
    const auto incoming = rawTreeOf(chunkWith(source, { { "manualTempoBpm", 150.0 }, { "midiControlMode", 5 },
                                                       { "midiControlLane1Cc", 99 }, { "randomPrecludeMask", 1 } },
                                              motionWith({ motionLane("mix", "0.5:10") })));

    JorvQNTAudioProcessor processor;
    processor.getAudioEngine().setManualTempoBpm(90.0);
    // The mode is set through the live tree's property, while the check after the switch reads the
    // atomic value, so the switch has to carry it from one to the other.
    processor.getValueTreeState().state.setProperty("midiControlMode", 3, nullptr);
    Access::midiControlLanes(processor)[0].cc = 7;
    // The incoming mask of 1 would set lock 0. Using lock 4 here lets the checks tell keeping the
    // locks apart from replacing or merging them.
    Access::randomLocks(processor)[4] = true;
    Access::putMotionLane(processor, 0, "depth", { { 0.25f, 30.0f } });
    Access::putMotionLane(processor, 1, "speed", { { 0.5f, 40.0f } });

    // The second argument, true, selects the program-switch behaviour and false the host restore.
    // The incoming tree is used three times in this test, so each call gets its own copy.
    ASSERT_TRUE(processor.getStateStore().restoreStateTree(incoming.createCopy(), true));
    EXPECT_DOUBLE_EQ(processor.getAudioEngine().getManualTempoBpm(), 90.0);
    EXPECT_EQ(Access::midiControlMode(processor).load(), 3);
    EXPECT_EQ(Access::midiControlLanes(processor)[0].cc, 7);
    EXPECT_TRUE(Access::randomLocks(processor)[4]);
    EXPECT_FALSE(Access::randomLocks(processor)[0]);
    EXPECT_EQ(Access::motionEditLanes(processor)[0].parameterId, "depth");
    EXPECT_EQ(Access::motionEditLanes(processor)[1].parameterId, "speed");
    // The incoming \"mix\" lane must not be added behind the two kept lanes either.
    EXPECT_TRUE(Access::motionEditLanes(processor)[2].parameterId.isEmpty());
    EXPECT_EQ(Access::motionActiveLaneCount(processor), 2);
    // Playback ends up muted when existing lanes are carried across a switch, although the
    // incoming motion says it is not muted.
    EXPECT_TRUE(processor.getMotionRecorder().isMotionPlaybackMuted());

    // Without motion of its own the processor takes the incoming motion as stored.
    JorvQNTAudioProcessor empty;
    // Keeping motion depends on there being some: this processor has no lanes, so the same call
    // with true takes \"mix\" and its unmuted flag from the tree.
    ASSERT_TRUE(empty.getStateStore().restoreStateTree(incoming.createCopy(), true));
    EXPECT_EQ(Access::motionEditLanes(empty)[0].parameterId, "mix");
    EXPECT_FALSE(empty.getMotionRecorder().isMotionPlaybackMuted());

    // A host restore takes everything from the chunk.
    ASSERT_TRUE(processor.getStateStore().restoreStateTree(incoming.createCopy(), false));
    EXPECT_DOUBLE_EQ(processor.getAudioEngine().getManualTempoBpm(), 150.0);
    EXPECT_EQ(Access::midiControlMode(processor).load(), 5);
    EXPECT_EQ(Access::midiControlLanes(processor)[0].cc, 99);
    EXPECT_TRUE(Access::randomLocks(processor)[0]);
    EXPECT_EQ(Access::motionEditLanes(processor)[0].parameterId, "mix");
    // The kept \"speed\" lane in slot 1 must be gone as well, so the count is checked and not just
    // the first slot.
    EXPECT_EQ(Access::motionActiveLaneCount(processor), 1);
}

// Moves to a program this test never stored anything in. The second half looks at the initial
// state block, which must leave the preset-local settings out entirely; even a default stored
// there would be a value of its own.
TEST(StateRestore, EmptyProgramKeepsMidiModeAndTempo)
{
    JorvQNTAudioProcessor processor;
    processor.getValueTreeState().state.setProperty("midiControlMode", 3, nullptr);
    processor.getAudioEngine().setManualTempoBpm(90.0);
    processor.setCurrentProgram(1);
    EXPECT_EQ(Access::midiControlMode(processor).load(), 3);
    EXPECT_DOUBLE_EQ(processor.getAudioEngine().getManualTempoBpm(), 90.0);

    const auto initial = rawTreeOf(processor.getStateStore().getInitialStateBlock());
    EXPECT_FALSE(initial.hasProperty("midiControlMode"));
    EXPECT_FALSE(initial.hasProperty("manualTempoBpm"));
    EXPECT_FALSE(initial.hasProperty("midiControlLane1Cc"));
    EXPECT_FALSE(initial.hasProperty("randomPrecludeMask"));
}

TEST(StateRestore, MotionLanesAreReadWithTheirLimits)
{
    // Times run from 0 up to just under 1 and values cycle through 0 to 126, so each of the 3000
    // points is valid by itself and only the limit of 2048 can remove any.
    juce::String manyPoints;
    for (int i = 0; i < 3000; ++i)
        manyPoints << (i == 0 ? "" : ",") << juce::String(i / 3000.0) << ":" << juce::String(i % 127);

    // Only the three middle lanes are usable. The first names no parameter and the last has no
    // readable point, so delay, depth and speed land in slots 0, 1 and 2, and the checks below
    // rely on those positions.
    std::vector<juce::ValueTree> lanes {
        motionLane("notAParameter", "0.1:1"),
        motionLane("delay", manyPoints),
        motionLane("depth", " 1.5 : 7 ,nocolon,0.2:1e40, 0.3:5", "abc"),
        motionLane("speed", "0.5:1", juce::var()),
        motionLane("mix", "garbage only"),
    };
    // Built by hand and without a version property, unlike motionWith, so the reading must not
    // depend on one being present.
    juce::ValueTree motion(ids::motionStateType);
    motion.setProperty("muted", true, nullptr);
    for (const auto& lane : lanes)
        motion.appendChild(lane, nullptr);
    // With the three usable lanes ahead of them, 29 of these fit into the 32 slots and 11 are
    // dropped. They all name the same parameter, so lanes are not merged by parameter.
    for (int i = 0; i < 40; ++i)
        motion.appendChild(motionLane("width", "0.5:3"), nullptr);

    JorvQNTAudioProcessor source;
    JorvQNTAudioProcessor processor;
    restore(processor, chunkWith(source, {}, motion));

    const auto& edit = Access::motionEditLanes(processor);
    EXPECT_EQ(edit[0].parameterId, "delay") << "an unknown parameter is skipped";
    // The limit must hold both in the editable lanes and in the runtime copy, whose count is
    // checked next.
    EXPECT_EQ(edit[0].points.size(), 2048u);
    EXPECT_EQ(Access::motionRuntimeLanes(processor)[0].count.load(), 2048);

    EXPECT_EQ(edit[1].parameterId, "depth");
    // Unreadable text gives one second; an absent length gives 0.02, as the speed lane shows
    // further down.
    EXPECT_FLOAT_EQ(edit[1].loopSeconds, 1.0f) << "loopSeconds \"abc\"";
    // Of four entries, 1.5:7 and 0.3:5 remain. The spaces around the first are tolerated, and 1e40
    // is finite as a double but too large for a float.
    ASSERT_EQ(edit[1].points.size(), 2u) << "no colon and 1e40 are skipped";
    // Publication sorts a lane's points by time.
    EXPECT_FLOAT_EQ(edit[1].points[0].value, 5.0f);
    // The stored time of 1.5 is limited to just below 1, so the point stays inside the loop
    // instead of landing on its end. It came first in the text and is second after sorting.
    EXPECT_FLOAT_EQ(edit[1].points[1].seconds, 0.999999f);
    EXPECT_FLOAT_EQ(edit[1].points[1].value, 7.0f);

    EXPECT_EQ(edit[2].parameterId, "speed");
    EXPECT_FLOAT_EQ(edit[2].loopSeconds, 0.02f) << "an absent loopSeconds";

    EXPECT_EQ(edit[3].parameterId, "width") << "a lane without points gives its slot to the next";
    EXPECT_EQ(Access::motionActiveLaneCount(processor), 32) << "a 33rd lane is ignored";
    EXPECT_TRUE(processor.getMotionRecorder().isMotionPlaybackMuted());
    // Every slot is in use at this point, so the flag is expected on all of them without
    // exception.
    for (const auto& lane : edit)
        EXPECT_TRUE(lane.hasMotion);

    // The lanes go out again with the next save.
    const auto saved = rawTreeOf(hostStateOf(processor)).getChildWithName(ids::motionStateType);
    EXPECT_EQ(saved.getNumChildren(), 32);
}

// The beat fields of a lane: read only when it was recorded against the beat,
// each a number or 0 when it is none, then held to its range.
TEST(StateRestore, SyncRecordedLanesReadTheirBeatsWithinTheirRanges)
{
    // The inputs are vars so that a row can hold a number, unreadable text, or a void value, which
    // means the property is left out.
    struct Case
    {
        const char* name;
        juce::var syncRecorded, loopBeats, syncOffsetBeats;
        float expectedLoopBeats, expectedOffsetBeats;
    };
    // Text that is no number counts as 0 and is then limited, which gives 0.001 for the loop and 0
    // for the offset. Without the sync flag the limits are not applied at all, so the loop stays
    // at 0, below the 0.001 minimum.
    const Case cases[] {
        { "within range", true, 8.0, 3.5, 8.0f, 3.5f },
        { "above range", true, 2000.0, 2000.0, 1024.0f, 1024.0f },
        { "below range", true, 0.0, -5.0, 0.001f, 0.0f },
        { "not numbers", true, "abc", "x", 0.001f, 0.0f },
        { "absent", true, juce::var(), juce::var(), 0.001f, 0.0f },
        { "not sync-recorded", false, 8.0, 3.5, 0.0f, 0.0f },
        { "sync flag absent", juce::var(), 8.0, 3.5, 0.0f, 0.0f },
    };
    juce::ValueTree motion(ids::motionStateType);
    // All rows go into one motion element. Each lane has one valid point and so takes a slot,
    // which is why slot i later belongs to row i.
    for (const auto& c : cases)
    {
        auto lane = motionLane("depth", "0.5:10", 2.0);
        // Void values are skipped, so that absent really means no property. The first pair spells
        // out its type because the list's type cannot be deduced from bare braces.
        for (const auto& [name, value] : { std::pair<const char*, juce::var> { "syncRecorded", c.syncRecorded },
                                           { "loopBeats", c.loopBeats }, { "syncOffsetBeats", c.syncOffsetBeats } })
            if (! value.isVoid())
                lane.setProperty(name, value, nullptr);
        motion.appendChild(lane, nullptr);
    }

    JorvQNTAudioProcessor source;
    JorvQNTAudioProcessor processor;
    restore(processor, chunkWith(source, {}, motion));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const auto& lane = Access::motionEditLanes(processor)[i];
        EXPECT_FLOAT_EQ(lane.loopBeats, cases[i].expectedLoopBeats);
        EXPECT_FLOAT_EQ(lane.syncOffsetBeats, cases[i].expectedOffsetBeats);
        ASSERT_EQ(lane.points.size(), 1u);
        // The point's time of 0.5 is a fraction of the loop, so its beat is half the limited loop
        // length: 4 for 8 beats, 512 for a loop cut to 1024, and 0 for a lane that is not
        // sync-recorded.
        EXPECT_FLOAT_EQ(lane.points[0].beats, 0.5f * cases[i].expectedLoopBeats);
    }
}

// A host restore of a state without the preset-local settings gives each its
// default, whatever the processor held, except the manual tempo, which stays:
// through a chunk (whose loading fills some in first) and as a tree as it is.
TEST(StateRestore, AbsentPresetLocalSettingsTakeTheirDefaults)
{
    JorvQNTAudioProcessor source;
    auto tree = rawTreeOf(chunkOf(source));
    // Removing the properties after saving is needed because the source's own chunk may contain
    // them, and then nothing would be absent.
    for (const char* name : { "manualTempoBpm", "dryAuditionEnabled", "motionRecordQuantize", "midiControlMode", "midiProgramChangeEnabled",
                              "midiPresetNoteLoadingEnabled", "midiPresetNoteChannel", "stereoMirrorVisualSwapped", "randomPrecludeMask",
                              "randomPreclusionsEnabled" })
        tree.removeProperty(name, nullptr);

    // The two ways arrive at the defaults by different routes, so the tree way shows that the
    // restore copes with missing settings without help from the loading step. An ASSERT inside a
    // lambda leaves only the lambda.
    const std::pair<const char*, std::function<void(JorvQNTAudioProcessor&)>> ways[] {
        { "host chunk", [&tree](JorvQNTAudioProcessor& p) { restore(p, chunkOfTree(tree)); } },
        { "tree", [&tree](JorvQNTAudioProcessor& p) { ASSERT_TRUE(p.getStateStore().restoreStateTree(tree.createCopy(), false)); } },
    };
    for (const auto& [name, restoreNow] : ways)
    {
        SCOPED_TRACE(name);
        JorvQNTAudioProcessor processor;
        // Each setting is moved off its default first; otherwise a restore that ignored it would
        // pass unnoticed.
        processor.getAudioEngine().setManualTempoBpm(90.0);
        processor.getAudioEngine().setDryAuditionEnabled(true);
        Access::motionRecordQuantize(processor) = 3;
        Access::midiControlMode(processor).store(4);
        processor.getProgramBank().midiProgramChangeEnabled = false;
        processor.getProgramBank().midiPresetNoteLoadingEnabled.store(true);
        processor.getProgramBank().midiPresetNoteChannel.store(5);
        Access::stereoMirrorVisualSwapped(processor) = true;
        Access::randomLocks(processor)[2] = true;
        Access::randomLocksEnabled(processor) = true;

        restoreNow(processor);
        // The one exception: a tempo that is missing keeps the 90 already in the engine, whereas
        // one stored as unreadable text becomes 120.
        EXPECT_DOUBLE_EQ(processor.getAudioEngine().getManualTempoBpm(), 90.0);
        EXPECT_FALSE(processor.getAudioEngine().isDryAuditionEnabled());
        EXPECT_EQ(Access::motionRecordQuantize(processor), 1);
        EXPECT_EQ(Access::midiControlMode(processor).load(), 0);
        EXPECT_TRUE(processor.getProgramBank().midiProgramChangeEnabled);
        EXPECT_FALSE(processor.getProgramBank().midiPresetNoteLoadingEnabled.load());
        EXPECT_EQ(processor.getProgramBank().midiPresetNoteChannel.load(), 0);
        EXPECT_FALSE(Access::stereoMirrorVisualSwapped(processor));
        // The lock set above must be cleared and not just disabled, so both the lock and the
        // enabled flag are checked.
        EXPECT_FALSE(Access::randomLocks(processor)[2]);
        EXPECT_FALSE(Access::randomLocksEnabled(processor));
    }
}

TEST(StateRestore, RaisesTheFlushAndClearsMetersActivityAndMotion)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    // Runs several blocks of a constant signal so that the meters and the activity reading have
    // something to lose. The two ASSERTs after it confirm this, since a check for zero on meters
    // that never moved would prove nothing.
    for (int i = 0; i < 8; ++i)
        processConstant(processor, 256, 0.5f, -0.5f);
    ASSERT_GT(processor.getAudioEngine().getInputLevelMeter().left, 0.0f);
    ASSERT_TRUE(processor.getAudioEngine().getAudioActivity().valid);
    Access::putMotionLane(processor, 3, "depth", { { 0.5f, 1.0f } });
    // Taken before the loop so that the preset load applies a fixed state and not one saved after
    // the other ways have run.
    const auto chunk = chunkOf(processor, false, false);

    struct Way
    {
        const char* name;
        // The functions capture by reference, so they must be called while the processor and the
        // chunk are in scope. The program switch picks whichever of programs 0 and 1 is not
        // current, which makes it a real change.
        std::function<void()> restoreNow;
    } ways[] {
        { "host restore", [&] { restore(processor, chunkOf(processor)); } },
        { "program switch", [&] { processor.setCurrentProgram(processor.getCurrentProgram() == 0 ? 1 : 0); } },
        { "preset load", [&] { processor.getProgramBank().applyHostProgramState(chunk); } },
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        // The way before this one cleared the meters, so they are filled again; without this block
        // the later rows would pass with nothing done.
        processConstant(processor, 256, 0.5f, -0.5f);
        // Reset for each way, so that the 2 expected below comes from this restore and not from
        // the previous one.
        Access::wetFlushRequest(processor).store(0);
        way.restoreNow();
        EXPECT_EQ(Access::wetFlushRequest(processor).load(), 2);
        EXPECT_EQ(processor.getAudioEngine().getInputLevelMeter().left, 0.0f);
        EXPECT_EQ(processor.getAudioEngine().getOutputLevelMeter().right, 0.0f);
        EXPECT_FALSE(processor.getAudioEngine().getAudioActivity().valid);
        // The guard that suppresses motion recording must be down again once the restore returns,
        // or recording would stay blocked.
        EXPECT_FALSE(processor.getStateStore().getGuards().motionSuppressRecording.load());
    }

    // Blocks after a restore allocate nothing.
    restore(processor, chunkOf(processor));
    for (int i = 0; i < 4; ++i)
    {
        juce::AudioBuffer<float> buffer(2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        // The buffer and the MIDI buffer are made before the guard starts counting, because the
        // buffer's own storage would otherwise be charged to processBlock.
        const ScopedAllocationGuard guard;
        processor.processBlock(buffer, midi);
        EXPECT_EQ(guard.allocations(), 0u);
    }
}

TEST(StateRestore, AnInvalidTreeChangesNothing)
{
    JorvQNTAudioProcessor processor;
    // Gives the state a non-default parameter and a lane, so that a restore which reset things
    // would be noticed.
    setPlainParameter(processor, "delay", 21.0f);
    Access::putMotionLane(processor, 0, "depth", { { 0.5f, 1.0f } });
    // Lowered explicitly, so that a failed restore that raises the guard and returns early without
    // lowering it is caught.
    processor.getStateStore().getGuards().motionSuppressRecording.store(false);
    const auto before = hostStateOf(processor);
    Access::wetFlushRequest(processor).store(0);

    // Both modes are tried because each takes its own path for the settings it keeps, and neither
    // may begin before the tree has been found valid.
    EXPECT_FALSE(processor.getStateStore().restoreStateTree(juce::ValueTree(), false));
    EXPECT_FALSE(processor.getStateStore().restoreStateTree(juce::ValueTree(), true));
    // Comparing whole saved chunks covers everything that is saved without listing it. It depends
    // on two saves of an unchanged processor giving the same bytes.
    EXPECT_EQ(hostStateOf(processor), before);
    EXPECT_EQ(Access::wetFlushRequest(processor).load(), 0);
    EXPECT_FALSE(processor.getStateStore().getGuards().motionSuppressRecording.load());
    EXPECT_EQ(Access::motionEditLanes(processor)[0].parameterId, "depth");
}

TEST(StateRestore, StandaloneAlwaysRestoresMidiControlModeZero)
{
    std::unique_ptr<JorvQNTAudioProcessor> processor;
    {
        // JUCE fixes a processor's wrapper type during construction, so the override needs to last
        // only for this block. The pointer is declared outside so that the processor outlives it,
        // and the source made afterwards is not a standalone one.
        const ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<JorvQNTAudioProcessor>();
    }
    JorvQNTAudioProcessor source;
    restore(*processor, chunkWith(source, { { "midiControlMode", 4 } }));
    // The chunk asks for mode 4. Both the live value and the tree's property must be 0, or the
    // next save would carry the 4 onwards.
    EXPECT_EQ(Access::midiControlMode(*processor).load(), 0);
    EXPECT_EQ((int) processor->getValueTreeState().state.getProperty("midiControlMode"), 0);
}

// A value as the saved text holds it: the same text, or the same number.
void expectStored(const juce::ValueTree& node, const juce::Identifier& property, const juce::var& expected)
{
    // Checked first because a missing property reads as 0 or false and would match such an
    // expected value. The ASSERT leaves only this helper, so the calling test goes on.
    ASSERT_TRUE(node.hasProperty(property)) << property.toString();
    const auto& stored = node.getProperty(property);
    // Numbers and flags are both compared as doubles, because the decoded tree may hold them as
    // text; true then matches a stored 1.
    if (expected.isString())
        EXPECT_EQ(stored.toString(), expected.toString()) << property.toString();
    else
        EXPECT_DOUBLE_EQ((double) stored, (double) expected) << property.toString();
}

juce::ValueTree customTapNode(const juce::ValueTree& map, int index)
{
    // Taps are found by their index property and not by position. The fallback of -1 keeps a tap
    // without an index from matching tap 0, and an invalid tree is returned when nothing matches,
    // which expectStored reports as a missing property.
    for (const auto& tap : map)
        if (tap.hasType(ids::customTapType) && (int) tap.getProperty("index", -1) == index)
            return tap;
    return {};
}

// Every root property and model away from its default, under each tap model
// (six taps, twelve, the custom map): saved, restored into a fresh instance
// and saved again, the bytes are the same and hold every value that was set.
TEST(StateRestore, RoundTripOfEveryRootPropertyAndModel)
{
    struct TapModel
    {
        const char* name;
        float twelveTap;
        bool customMapActive;
    };
    // The custom row leaves the twelve-tap switch off and activates the map, so the three rows
    // differ only in these two values.
    const TapModel models[] { { "classic", 0.0f, false }, { "dense", 1.0f, false }, { "custom", 0.0f, true } };

    // Written straight into the live tree, as the editor's panels do.
    const std::pair<const char*, juce::var> rootWrites[] {
        { "midiControlMode", 2 },          { "motionRecordQuantize", 3 },     { "midiPresetNoteLoadingEnabled", true },
        { "midiPresetNoteChannel", 9 },    { "midiProgramChangeEnabled", false }, { "stereoMirrorVisualSwapped", true },
        { "midiControlLane3Target", 11 },  { "blobLeftX", "mix" },            { "delayLeftVirtualValue", 140.0 },
        { "randomPrecludeMask", 0x400003 },
    };

    for (const auto& model : models)
    {
        SCOPED_TRACE(model.name);
        JorvQNTAudioProcessor source;
        // Moves every ranged parameter at least 0.4 away from its default on the 0 to 1 scale: a
        // default of 0.5 goes to 0.9, one of 0.8 to 0.1. This touches the tap switch too, so the
        // model's value must be set after it.
        for (auto* raw : source.getParameters())
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(raw))
                p->setValueNotifyingHost(p->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
        setPlainParameter(source, "twelveTap", model.twelveTap);
        // This is a handle to the live state and not a copy, so the writes below reach the
        // processor.
        auto root = source.getValueTreeState().state;
        for (const auto& [name, value] : rootWrites)
            root.setProperty(name, value, nullptr);
        source.getAudioEngine().setManualTempoBpm(77.0);
        source.getAudioEngine().setDryAuditionEnabled(true);
        // Fractions such as 0.25, -0.5 and 1.5 are exact in binary, so the saved values can be
        // compared without a tolerance.
        source.getCustomTapMap().setCustomTapSpread(0.25f);
        source.getCustomTapMap().setCustomTapSkew(-0.5f);
        source.getCustomTapMap().setCustomTapLevel(3, 0.25f);
        source.getCustomTapMap().setCustomTapPosition(2, 1.5f);
        source.getCustomTapMap().setCustomTapMuted(7, true);
        source.getCustomTapMap().setCustomTapMapActive(model.customMapActive);
        source.changeProgramName(3, "Three");
        // The side store follows its parameters once a state is loaded (its own
        // model keeps them in step as they change).
        restore(source, hostStateOf(source));
        Access::putMotionLane(source, 0, "depth", { { 0.1f, 12.0f }, { 0.6f, 80.0f } }, 3.0f);
        const auto first = hostStateOf(source);

        JorvQNTAudioProcessor restored;
        restore(restored, first);
        const auto second = hostStateOf(restored);
        // Compared by hand and not with EXPECT_EQ, so that a mismatch prints readable XML instead
        // of bytes. The program slots are taken out to keep the output short; if the two printed
        // texts look alike, the difference may lie in the slots or beyond the 3000 characters
        // shown.
        if (second != first)
        {
            auto a = rawTreeOf(first), b = rawTreeOf(second);
            jorv::qnt::statetree::removeChildrenOfType(a, ids::hostProgramSlotsType);
            jorv::qnt::statetree::removeChildrenOfType(b, ids::hostProgramSlotsType);
            ADD_FAILURE() << a.toXmlString().substring(0, 3000) << "\n-----\n" << b.toXmlString().substring(0, 3000);
        }
        // Equal bytes show that the text is stable, while this shows that the restored parameters
        // really hold the source's values, with no tolerance.
        for (auto* raw : source.getParameters())
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(raw))
                EXPECT_EQ(plainValue(restored, p->getParameterID().toRawUTF8()), plainValue(source, p->getParameterID().toRawUTF8()))
                    << p->getParameterID();

        // What the second save holds.
        const auto tree = rawTreeOf(second);
        // The checks read the second save, whose values have been through a restore; a value
        // dropped equally from both saves would pass the byte comparison but fail here.
        for (const auto& [name, value] : rootWrites)
            expectStored(tree, name, value);
        expectStored(tree, "manualTempoBpm", 77.0);
        expectStored(tree, "dryAuditionEnabled", true);
        // Renaming program 3 must not select it, so the current index is still 0.
        expectStored(tree, "hostProgramIndex", 0);
        expectStored(jorv::qnt::statetree::findParameterStateNode(tree, "twelveTap"), "value", model.twelveTap);

        const auto map = tree.getChildWithName(ids::customTapStateType);
        // Everything below reads from this element, so its absence ends the test with one clear
        // failure instead of a series of them.
        ASSERT_TRUE(map.isValid());
        expectStored(map, "active", model.customMapActive);
        expectStored(map, "spread", 0.25);
        expectStored(map, "skew", -0.5);
        expectStored(customTapNode(map, 3), "level", 0.25);
        expectStored(customTapNode(map, 2), "position", 1.5);
        expectStored(customTapNode(map, 7), "muted", true);

        const auto motion = tree.getChildWithName(ids::motionStateType);
        ASSERT_EQ(motion.getNumChildren(), 1);
        expectStored(motion.getChild(0), "parameterId", "depth");
        expectStored(motion.getChild(0), "loopSeconds", 3.0);
        // Times and values are written with six decimals, so the float nearest to 0.1 is stored as
        // 0.100000. A change to this format would change the saved bytes of every state with
        // motion.
        expectStored(motion.getChild(0), "points", "0.100000:12.000000,0.600000:80.000000");

        const auto slots = tree.getChildWithName(ids::hostProgramSlotsType);
        // Index and name must match within the same slot, wherever it stands among the others. The
        // live name is checked afterwards, as saved text alone does not show that the restored
        // processor uses it.
        bool named = false;
        for (const auto& slot : slots)
            named = named || ((int) slot.getProperty("index", -1) == 3 && slot.getProperty("name").toString() == "Three");
        EXPECT_TRUE(named) << "program 3 keeps its name";
        EXPECT_EQ(restored.getProgramName(3), "Three");
    }
}
} // namespace
