// Selecting presets from MIDI: bank select and program change on the audio
// thread, preset notes, the channel filter, the timer's load of the list
// entry, the record of what was loaded, and the program being left.
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/ProgramBank.h"
#include "support/AllocationGuard.h"
#include "support/PresetFolderFixture.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace jorv::qnt::test;
using Access = JorvQNTStateTestAccess;
using Message = juce::MidiMessage;

// Expected "delay" once the initial state is in force. The presets in these tests use other
// values, such as 10, 20, 30, 66 or 77, so a reading of 54 tells "initial state" apart from a
// loaded file.
constexpr float defaultDelay = 54.0f;

// Splits a selection into its two halves. play() runs a block, which leaves the chosen index in
// pendingMidiProgramIndex, and timerCallback() then does the load. Both run on the test's own
// thread, so the result can be checked as soon as playAndLoad() returns.
class MidiProgramSelectionTest : public ::testing::Test
{
protected:
    // Declared before the processor, so it is constructed first and destroyed last; keep this
    // order so that the folders are there for the processor's whole life.
    PresetFolders folders;
    JorvQNTAudioProcessor processor;

    // The block size of 64 matches the buffers the tests pass in, so no block is larger than what
    // was prepared for.
    void SetUp() override { processor.prepareToPlay(48000.0, 64); }

    // Writes a setting on the root of the state tree, with no undo manager. Tests call play()
    // straight afterwards, so they rely on the new value being in force by the next block without
    // a timer tick in between.
    void setRoot(const char* property, const juce::var& value) { processor.getValueTreeState().state.setProperty(property, value, nullptr); }

    // One audio block carrying the messages, as a host delivers them.
    void play(std::initializer_list<Message> messages, bool bypassed = false)
    {
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        // Gives each message its own sample position, which fixes the order in which the block
        // sees them. With 64 samples there is room for 64 messages before a position would fall
        // outside the block.
        int position = 0;
        for (const auto& message : messages)
            midi.addEvent(message, position++);
        if (bypassed)
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);
    }

    // The index the last selection left behind, or -1 if there has been none. Tests that check for
    // "nothing selected" store -1 first, since an older index would otherwise still be there.
    long long pending() { return processor.getProgramBank().pendingMidiProgramIndex.load(); }

    // What the next timer tick loads from the given messages.
    void playAndLoad(std::initializer_list<Message> messages)
    {
        // The block by itself changes no parameter. The delay, the current program and the load
        // count are checked after the timer tick, which turns the pending index into a load.
        play(messages);
        processor.timerCallback();
    }

    void listPads()
    {
        // The names sort as Pad 1, Pad 10, pad 2: character by character and ignoring case, not by
        // numeric value. Entry n therefore holds a delay of 10 * n. The files are written in
        // reverse, so a list in creation order would not match.
        folders.userPreset("pad 2.jorvqntpreset", 30.0f);
        folders.userPreset("Pad 10.jorvqntpreset", 20.0f);
        folders.userPreset("Pad 1.jorvqntpreset", 10.0f);
    }
};

// Channels count from 1 to 16 here, as in JUCE, while program numbers start at 0.
static Message programChange(int channel, int program) { return Message::programChange(channel, program); }
// Controller 0 carries the upper seven bits of the bank number and controller 32 the lower seven,
// as MIDI defines bank select.
static Message bank(int channel, int controller, int value) { return Message::controllerEvent(channel, controller, value); }

//==============================================================================
TEST_F(MidiProgramSelectionTest, IndexCombinesTheChannelsBankWithTheProgram)
{
    struct Case
    {
        const char* what;
        std::vector<Message> messages;
        long long index;
    };
    // The cases share one processor and run in order, so bank values carry over from case to case.
    // "MSB 1" sends LSB 0 because channel 1 still holds LSB 1 from the cases before, and "that
    // channel keeps its own" needs the banks sent on channel 2 one case earlier: 3 * 16384 + 4 *
    // 128 + 1 = 49665.
    const Case cases[] {
        { "program alone", { programChange(1, 5) }, 5 },
        { "LSB 1, program 0", { bank(1, 0, 0), bank(1, 32, 1), programChange(1, 0) }, 128 },
        { "LSB 1, program 5", { bank(1, 32, 1), programChange(1, 5) }, 133 },
        { "MSB 1", { bank(1, 0, 1), bank(1, 32, 0), programChange(1, 0) }, 16384 },
        { "MSB and LSB at their top", { bank(1, 0, 127), bank(1, 32, 127), programChange(1, 127) }, 2097151 },
        { "another channel's banks play no part", { bank(2, 0, 3), bank(2, 32, 4), programChange(3, 7) }, 7 },
        { "that channel keeps its own", { programChange(2, 1) }, (3 << 14) | (4 << 7) | 1 },
        { "other controllers are ignored", { bank(4, 1, 9), bank(4, 33, 9), programChange(4, 2) }, 2 },
        { "the latest selection wins", { programChange(5, 1), programChange(5, 2), programChange(5, 3) }, 3 },
    };
    for (const auto& c : cases)
    {
        // Clears the index of the case before, so a case that selects nothing shows up as -1 and
        // cannot pass on a leftover value. The bank values are left alone on purpose.
        processor.getProgramBank().pendingMidiProgramIndex.store(-1);
        juce::AudioBuffer<float> buffer(2, 64);
        // The messages below share sample 0; a MidiBuffer keeps events of equal time in the order
        // they were added, so a bank select still comes before its program change.
        juce::MidiBuffer midi;
        for (const auto& message : c.messages)
            midi.addEvent(message, 0);
        processor.processBlock(buffer, midi);
        EXPECT_EQ(pending(), c.index) << c.what;
    }
}

TEST_F(MidiProgramSelectionTest, ChannelFilterAndSwitchDecideWhatCounts)
{
    // The filter property is shared: it limits program changes and bank selects here, and preset
    // notes in PresetNotesSelectByNoteNumber.
    setRoot("midiPresetNoteChannel", 5);
    play({ bank(6, 32, 1), programChange(6, 9) });
    EXPECT_EQ(pending(), -1) << "channel 6 is filtered out";
    play({ programChange(5, 9) });
    EXPECT_EQ(pending(), 9) << "channel 6's bank select was not kept";

    setRoot("midiPresetNoteChannel", 0);
    // Needed because 9 is still pending from channel 5. With LSB 1 now accepted on channel 6 the
    // index is 128 + 9 = 137.
    processor.getProgramBank().pendingMidiProgramIndex.store(-1);
    play({ bank(6, 32, 1), programChange(6, 9) });
    EXPECT_EQ(pending(), 137) << "the filter at 0 passes every channel";

    // Switched off: nothing counts, bank selects included; switched back on,
    // the bank values from before are still there.
    setRoot("midiProgramChangeEnabled", false);
    processor.getProgramBank().pendingMidiProgramIndex.store(-1);
    // LSB 2 must not be stored while the switch is off. The later program 4 then gives 128 + 4 =
    // 132 from the old LSB 1; had LSB 2 been kept, it would be 260.
    play({ bank(6, 32, 2), programChange(6, 4) });
    EXPECT_EQ(pending(), -1);
    setRoot("midiProgramChangeEnabled", true);
    play({ programChange(6, 4) });
    EXPECT_EQ(pending(), 132);

    // A bypassed block still selects.
    processor.getProgramBank().pendingMidiProgramIndex.store(-1);
    // Goes through processBlockBypassed. Channel 1 has received no bank select in this test, so
    // the index is the bare program number.
    play({ programChange(1, 8) }, true);
    EXPECT_EQ(pending(), 8);
}

TEST_F(MidiProgramSelectionTest, ProgramChangesLoadTheListInNameOrder)
{
    listPads();
    // Program 0 is the initial state and program n is list entry n - 1. Going back to 2 after 0
    // shows that an entry loads again after something else was in force.
    const std::pair<int, float> cases[] { { 1, 10.0f }, { 2, 20.0f }, { 3, 30.0f }, { 0, defaultDelay }, { 2, 20.0f } };
    int loads = 0;
    for (const auto& [program, delay] : cases)
    {
        playAndLoad({ programChange(1, program) });
        EXPECT_FLOAT_EQ(delayOf(processor), delay) << program;
        EXPECT_EQ(processor.getCurrentProgram(), program);
        // Going back to the initial state counts as a load too, so the counter rises by one per
        // step, program 0 included.
        EXPECT_EQ(processor.getProgramBank().getMidiPresetLoadCount(), ++loads);

        const auto record = processor.getProgramBank().getMidiLoadedPreset();
        EXPECT_EQ(record.initialState, program == 0);
        // The record names the file for a list entry and holds an empty file for the initial
        // state. The subtraction turns the program number into a list position: program 3 is
        // position 2.
        EXPECT_EQ(record.file.getFileName(), program == 0 ? juce::String() : namesOf(processor.getPresetLibrary().presetFilesForProgramChanges())[(size_t) program - 1]);
    }
}

TEST_F(MidiProgramSelectionTest, SelectionsThatFindNothingChangeNothing)
{
    listPads();
    // Created and deleted before the first selection, so Pad 3 takes no place in the list: after
    // Pad 1, Pad 10 and pad 2, the fourth entry is Pad 4.
    folders.userPreset("Pad 3.jorvqntpreset", 40.0f).deleteFile();
    PresetFolders::write(folders.user().getChildFile("Pad 4.jorvqntpreset"), juce::MemoryBlock());
    PresetFolders::write(folders.user().getChildFile("Pad 5.jorvqntpreset"), juce::MemoryBlock("garbage", 7));
    folders.user().getChildFile("Pad 6.jorvqntpreset").createDirectory();
    // Reading /dev/zero never reaches an end, so a load that followed the link and read to the end
    // of the file would hang the test.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(folders.user().getChildFile("Pad 7.jorvqntpreset"), true));

    // Loads a real preset first, so "nothing changed" can be told apart from "back to the start":
    // delay 20 instead of 54, program 2 instead of 0, and a load count of 1.
    playAndLoad({ programChange(1, 2) });
    ASSERT_FLOAT_EQ(delayOf(processor), 20.0f);
    const auto record = processor.getProgramBank().getMidiLoadedPreset();

    // Entries 4 and 5 are the empty and the garbage file; a link to a device
    // is never read, whether the folder listing yields it as entry 6 or not;
    // the folder is no entry, and 127 and the higher bank lie past the end.
    for (const auto& messages : { std::vector<Message> { programChange(1, 4) }, { programChange(1, 5) }, { programChange(1, 6) },
                                  { programChange(1, 127) }, { bank(1, 0, 1), programChange(1, 1) } })
    {
        // Builds the block by hand because play() takes an initializer list and these cases are
        // vectors. The case with the bank select has to stay last: channel 1 keeps MSB 1
        // afterwards, which would add 16384 to any later program number.
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        for (const auto& message : messages)
            midi.addEvent(message, 0);
        processor.processBlock(buffer, midi);
        processor.timerCallback();
        // A selection without a usable preset must leave the sound, the host program, the load
        // count and the record as they were, so the four are checked after each tick.
        EXPECT_FLOAT_EQ(delayOf(processor), 20.0f);
        EXPECT_EQ(processor.getCurrentProgram(), 2);
        EXPECT_EQ(processor.getProgramBank().getMidiPresetLoadCount(), 1);
        EXPECT_EQ(processor.getProgramBank().getMidiLoadedPreset().file, record.file);
    }
}

TEST_F(MidiProgramSelectionTest, PerformanceSetReplacesTheMergedList)
{
    listPads();
    // Lies outside the user folder, so the set has to name it by its full path, and a delay of 77
    // can come from nowhere but the set.
    const auto far = PresetFolders::write(folders.outside().getChildFile("Far.jorvqntpreset"), PresetFolders::presetWithDelay(77.0f));
    folders.setFile().replaceWithText("<JorvQNTPresetSet version=\"1\"><Slot index=\"4\" path=\"" + far.getFullPathName()
                                      + "\"/></JorvQNTPresetSet>");

    // Slot 4 answers to program 5. Programs 1 to 4 hit empty slots and 6 and 7 lie past the end.
    // With the merged list, 1 to 3 would have loaded the three pads, so the unchanged default
    // shows that the set does not fall back to it.
    for (int program : { 1, 2, 3, 4, 6, 7 })
    {
        playAndLoad({ programChange(1, program) });
        EXPECT_FLOAT_EQ(delayOf(processor), defaultDelay) << program;
    }
    EXPECT_EQ(processor.getProgramBank().getMidiPresetLoadCount(), 0);

    playAndLoad({ programChange(1, 5) });
    EXPECT_FLOAT_EQ(delayOf(processor), 77.0f);
    EXPECT_EQ(processor.getCurrentProgram(), 5);
    EXPECT_EQ(processor.getProgramBank().getMidiLoadedPreset().file, far);
}

TEST_F(MidiProgramSelectionTest, HostProgramIsTheIndexModulo128)
{
    // The same bytes serve for the 131 files, so the delay shows that something was loaded, and
    // the file name in the record shows which entry it was.
    const auto bytes = PresetFolders::presetWithDelay(66.0f);
    // Index 130 needs at least 130 entries. The zero padding makes name order equal number order;
    // without it P10 would sort before P2.
    for (int i = 0; i < 131; ++i)
        PresetFolders::write(folders.user().getChildFile("P" + juce::String(i).paddedLeft('0', 3) + ".jorvqntpreset"), bytes);

    // The index is 128 + 2 = 130, which is list position 129 and so P129. The host sees 130 % 128
    // = 2, while the record still identifies the real entry.
    playAndLoad({ bank(1, 32, 1), programChange(1, 2) });
    EXPECT_FLOAT_EQ(delayOf(processor), 66.0f);
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    EXPECT_EQ(processor.getProgramBank().getMidiLoadedPreset().file.getFileName(), "P129.jorvqntpreset");

    // The saved project carries the wrapped number as well, not 130.
    juce::MemoryBlock project;
    processor.getStateInformation(project);
    EXPECT_EQ((int) rawTreeOf(project).getProperty("hostProgramIndex"), 2);
}

TEST_F(MidiProgramSelectionTest, TheProgramBeingLeftKeepsItsEdits)
{
    folders.userPreset("A.jorvqntpreset", 10.0f);
    folders.userPreset("B.jorvqntpreset", 20.0f);
    // Four empty slots put B at slot 4, which program 5 selects. Program 3 is an empty slot here
    // and is reached through the host call alone.
    processor.getPresetLibrary().saveActivePresetSetForProgramChanges({ juce::File(), juce::File(), juce::File(), juce::File(),
                                                     folders.user().getChildFile("B.jorvqntpreset") });

    processor.setCurrentProgram(3);
    // An edit made while program 3 is current. 99 matches neither preset nor the default, so
    // finding it again later proves it was stored with program 3 before the MIDI load replaced the
    // current state.
    setPlainParameter(processor, "delay", 99.0f);
    playAndLoad({ programChange(1, 5) });
    ASSERT_FLOAT_EQ(delayOf(processor), 20.0f);
    ASSERT_EQ(processor.getCurrentProgram(), 5);

    // Goes back by way of the host's call instead of MIDI, which brings up what the program holds
    // in memory. Leaving 3 for 5 again then checks the other side of the exchange.
    processor.setCurrentProgram(3);
    EXPECT_FLOAT_EQ(delayOf(processor), 99.0f) << "program 3's edit survived the MIDI load";
    processor.setCurrentProgram(5);
    EXPECT_FLOAT_EQ(delayOf(processor), 20.0f) << "program 5 holds what MIDI loaded into it";
}

TEST_F(MidiProgramSelectionTest, PresetNotesSelectByNoteNumber)
{
    listPads();
    setRoot("midiPresetNoteLoadingEnabled", true);
    setRoot("midiProgramChangeEnabled", false); // notes do not depend on it

    // MIDI treats a note-on with velocity 0 as a note-off. Entry 2 exists, so if the message were
    // taken for a note-on, the count would go to 1.
    playAndLoad({ Message::noteOn(1, 2, (juce::uint8) 0) });
    EXPECT_EQ(processor.getProgramBank().getMidiPresetLoadCount(), 0) << "velocity 0 is a note-off";

    playAndLoad({ Message::noteOn(1, 2, (juce::uint8) 100) });
    EXPECT_FLOAT_EQ(delayOf(processor), 20.0f);
    // Note 0 acts like program 0 and restores the initial state, which the record flags instead of
    // naming a file.
    playAndLoad({ Message::noteOn(1, 0, (juce::uint8) 100) });
    EXPECT_FLOAT_EQ(delayOf(processor), defaultDelay);
    EXPECT_TRUE(processor.getProgramBank().getMidiLoadedPreset().initialState);

    setRoot("midiPresetNoteChannel", 5);
    // Entry 3 exists, so the channel filter is what keeps this note from loading it; the same note
    // on channel 5 loads delay 30 just below.
    playAndLoad({ Message::noteOn(6, 3, (juce::uint8) 100) });
    EXPECT_FLOAT_EQ(delayOf(processor), defaultDelay);
    playAndLoad({ Message::noteOn(5, 3, (juce::uint8) 100) });
    EXPECT_FLOAT_EQ(delayOf(processor), 30.0f);

    // Within one block the note's index is left over the program change's.
    setRoot("midiProgramChangeEnabled", true);
    // The program change alone would load entry 1 with delay 10. A delay of 20 shows that a single
    // index, the note's, reached the timer.
    playAndLoad({ programChange(5, 1), Message::noteOn(5, 2, (juce::uint8) 100) });
    EXPECT_FLOAT_EQ(delayOf(processor), 20.0f);
}

TEST_F(MidiProgramSelectionTest, SelectionThatFindsNothingStillEndsASlide)
{
    const double now = 0.0;
    // Puts the processor in the middle of a slide towards the default. The assertion after it
    // makes sure there is a slide to end, as the check further down would otherwise pass without
    // one.
    startSlideBackToDefault(processor, now);
    ASSERT_TRUE(processor.getProgramBank().isHostProgramSlideRunning());

    // No presets were written, so program 9 finds no entry. The slide must end all the same, with
    // the delay at its target and no load counted.
    playAndLoad({ programChange(1, 9) });
    EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());
    EXPECT_FLOAT_EQ(delayOf(processor), defaultDelay);
    EXPECT_EQ(processor.getProgramBank().getMidiPresetLoadCount(), 0);
}

TEST_F(MidiProgramSelectionTest, AudioThreadNeverAllocatesForSelections)
{
    setRoot("midiPresetNoteLoadingEnabled", true);
    // The 300 messages are built before the guard exists, because adding to a MidiBuffer may
    // allocate. Positions, bank values and note numbers stay in range: i is below 60, so 127 - i
    // does not fall under 68.
    juce::MidiBuffer midi;
    for (int i = 0; i < 60; ++i)
    {
        const int channel = 1 + i % 16;
        midi.addEvent(bank(channel, 0, i), i);
        midi.addEvent(bank(channel, 32, 127 - i), i);
        midi.addEvent(programChange(channel, i), i);
        midi.addEvent(Message::noteOn(channel, i, (juce::uint8) 90), i);
        midi.addEvent(Message::noteOff(channel, i), i);
    }
    juce::AudioBuffer<float> buffer(2, 64);
    play({}); // the first block may size its own things

    for (bool bypassed : { false, true })
    {
        buffer.clear();
        // Counts from here to the end of the loop body, so the buffer work above is left out. Both
        // process calls are covered, as each has its own path to the selection code.
        const ScopedAllocationGuard guard;
        if (bypassed)
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);
        EXPECT_EQ(guard.allocations(), 0u) << bypassed;
        EXPECT_EQ(guard.deallocations(), 0u) << bypassed;
    }
    // Shows that the messages did select something. Without this check the test would also pass if
    // the blocks had ignored them.
    EXPECT_GE(pending(), 0);
}

// The audio thread's part on the program bank alone: the stand-in for the rest
// of the plug-in fails the test when anything reaches it, since nothing the
// audio thread calls may lock, read files or restore a state.
struct UnreachablePlugin final : jorv::qnt::ProgramBank::Plugin
{
    // ADD_FAILURE does not stop the test, so the overrides below still have to return something:
    // false, an empty list or a fixed number.
    static void reached(const char* what) { ADD_FAILURE() << what << " reached from a MIDI selection"; }
    void copyCurrentStateToBlock(juce::MemoryBlock&, bool, bool) override { reached("state copy"); }
    bool makeStateTreeFromBinary(const void*, int, juce::ValueTree&) const override { reached("chunk parse"); return false; }
    bool restoreStateTree(juce::ValueTree, bool) override { reached("restore"); return false; }
    // Returns a reference, so the empty block has to outlive the call; a static local does that.
    const juce::MemoryBlock& getInitialStateBlock() const override
    {
        reached("initial state");
        static const juce::MemoryBlock none;
        return none;
    }
    void readRandomLocks(int&, bool&) override { reached("random locks"); }
    double nowMs() override { reached("clock"); return 0.0; }
    double currentBpm() const override { reached("tempo"); return 120.0; }
    std::vector<juce::File> presetFilesForProgramChanges() const override { reached("program-change list"); return {}; }
};

// A bank of its own whose plug-in must never be reached.
struct ProgramBankMidiSelection : ::testing::Test
{
    // Must stay above programBank, whose constructor uses this processor's value tree state. The
    // processor has a bank of its own, which these tests leave alone.
    JorvQNTAudioProcessor lender; // lends its host parameters only
    // The bank takes ownership of the plug-in object, so a test has no handle on it and learns of
    // a call through the recorded failure.
    jorv::qnt::ProgramBank programBank { lender.getValueTreeState(), std::make_unique<UnreachablePlugin>() };
};

TEST_F(ProgramBankMidiSelection, TheBankAloneComputesTheIndexWithoutReachingThePlugin)
{
    // index = 16384 * MSB + 128 * LSB + program, the bank values per channel.
    struct Case
    {
        const char* what;
        int filter;
        std::vector<Message> messages;
        long long index;
    };
    // Order matters, since the bank under test keeps its values between cases. The first gives
    // 32768 + 384 + 4 = 33156; the second sends no bank select and gets 33152 from what channel 9
    // still holds.
    const Case cases[] {
        { "MSB 2, LSB 3, program 4", 0, { bank(9, 0, 2), bank(9, 32, 3), programChange(9, 4) }, 2 * 16384 + 3 * 128 + 4 },
        { "channel 9 keeps its banks", 0, { programChange(9, 0) }, 2 * 16384 + 3 * 128 },
        { "channel 10 has none", 0, { programChange(10, 6) }, 6 },
        { "filtered to 10: channel 9 is ignored", 10, { programChange(9, 1) }, -1 },
        { "filtered to 10: channel 10 counts", 10, { bank(10, 32, 1), programChange(10, 1) }, 129 },
        { "a system message passes no filter but 0", 10, { Message::midiStart() }, -1 },
    };
    for (const auto& c : cases)
    {
        // Sets the bank's own atomics directly, so no state tree property is involved. The index
        // is reset as well, because the cases that expect -1 would otherwise see the one before.
        programBank.midiPresetNoteChannel.store(c.filter);
        programBank.pendingMidiProgramIndex.store(-1);
        // Starts after the messages and stores, so the count covers the selection calls
        // themselves.
        const ScopedAllocationGuard guard;
        for (const auto& message : c.messages)
            programBank.processMidiProgramSelectionMessage(message);
        EXPECT_EQ(guard.allocations(), 0u) << c.what;
        EXPECT_EQ(programBank.pendingMidiProgramIndex.load(), c.index) << c.what;
    }
}

TEST_F(ProgramBankMidiSelection, PresetNoteSelectsItsNoteNumberWhenOnAndItsChannelPasses)
{
    // The filter is 0 (any channel) or 1..16; stored values outside are clamped.
    struct Case
    {
        const char* what;
        bool enabled;
        int filter;
        int channel, note;
        long long index;
    };
    // The two cases with filter 40 belong together: channel 16 passes and channel 1 does not, so a
    // large value is limited to 16 and not treated as "any channel". In the same way -3 becomes 0
    // and lets channel 11 through.
    const Case cases[] {
        { "preset notes off", false, 0, 1, 40, -1 },
        { "any channel", true, 0, 7, 40, 40 },
        { "note 0 is the initial state", true, 0, 1, 0, 0 },
        { "the highest note", true, 0, 1, 127, 127 },
        { "filtered to 5: channel 6 is ignored", true, 5, 6, 3, -1 },
        { "filtered to 5: channel 5 counts", true, 5, 5, 3, 3 },
        { "a filter above 16 is 16", true, 40, 16, 9, 9 },
        { "a filter above 16 is not channel 1", true, 40, 1, 9, -1 },
        { "a negative filter is any channel", true, -3, 11, 12, 12 },
    };
    for (const auto& c : cases)
    {
        programBank.midiPresetNoteLoadingEnabled.store(c.enabled);
        programBank.midiPresetNoteChannel.store(c.filter);
        programBank.midiProgramChangeEnabled.store(false); // notes do not depend on it
        programBank.pendingMidiProgramIndex.store(-1);
        // Built before the guard, so that making the message is not counted against the bank.
        const auto message = Message::noteOn(c.channel, c.note, (juce::uint8) 100);
        const ScopedAllocationGuard guard;
        programBank.loadPresetFromMidiNote(message);
        EXPECT_EQ(guard.allocations(), 0u) << c.what;
        EXPECT_EQ(programBank.pendingMidiProgramIndex.load(), c.index) << c.what;
    }
}
} // namespace
