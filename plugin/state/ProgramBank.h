#pragma once

#include "plugin/state/PresetSlideTarget.h"
#include "plugin/state/ProgramChangePresetCache.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace jorv::qnt
{
// The program bank: the host's 128 program slots, the preset slide that
// glides the parameters into a newly selected patch, and program selection by
// MIDI (bank select and program change, or a preset note).
//
// Threads and guards:
// - hostProgramLock guards the slots alone: it is held while slots are read,
//   written or swapped, never across a restore.
// - hostProgramSwitchLock guards the slide members and lets program switches,
//   slot stores and the host's state calls take turns when a host calls from
//   another thread than the timer's. Lock order: hostProgramSwitchLock, the
//   plug-in's state lock, hostProgramLock. The audio thread never takes either.
// - The audio thread calls processMidiProgramSelectionMessage for every MIDI
//   event and loadPresetFromMidiNote for every note-on: they read the three
//   MIDI settings (atomics), own the bank-select values, and leave the
//   selected index in pendingMidiProgramIndex. Any
//   other thread leaves a host program request in pendingHostProgram. The
//   message thread's timer takes both by exchange (latest request wins) and
//   does the loading; nothing the audio thread calls locks or allocates.
// - The current program is an atomic, read by any host thread.
// - midiLoadedPresetLock is held only while the record of the latest MIDI
//   load is read or written; its count is raised after it is written.
class ProgramBank
{
public:
    struct HostProgramSlot
    {
        juce::String name;
        juce::MemoryBlock state;
    };

    using PresetSlideTarget = jorv::qnt::PresetSlideTarget;

    // What the latest successful MIDI load brought: the editor compares the
    // count with the one it saw last and then reads the record.
    struct MidiLoadedPreset
    {
        juce::File file;          // empty after the initial state
        bool initialState = true; // index 0 was loaded
    };

    static constexpr int numHostPrograms = 128;

    // What the bank needs of the rest of the plug-in. Called on the thread of
    // the bank call that needs it, never on the audio thread.
    class Plugin
    {
    public:
        virtual ~Plugin() = default;
        virtual void copyCurrentStateToBlock(juce::MemoryBlock& block, bool includeHostProgramSlots, bool keepPresetLocalSettings) = 0;
        virtual bool makeStateTreeFromBinary(const void* data, int sizeInBytes, juce::ValueTree& result) const = 0;
        virtual bool restoreStateTree(juce::ValueTree tree, bool preserveMotion) = 0;
        // The patch the plug-in started with.
        virtual const juce::MemoryBlock& getInitialStateBlock() const = 0;
        // The random locks and their switch as they stand, read under the state lock.
        virtual void readRandomLocks(int& lockMask, bool& locksEnabled) = 0;
        // The plug-in's millisecond clock (tests step it by hand).
        virtual double nowMs() = 0;
        // The tempo of the latest audio block.
        virtual double currentBpm() const = 0;
        // The preset library's list that MIDI program changes index.
        virtual std::vector<juce::File> presetFilesForProgramChanges() const = 0;
    };

    // The value-tree state gives the host parameters the slide moves.
    ProgramBank(juce::AudioProcessorValueTreeState& valueTreeState, std::unique_ptr<Plugin> plugin);

    //==========================================================================
    // Host programs (state/HostPrograms.cpp); the host's program calls land here.
    int getNumPrograms() const noexcept { return numHostPrograms; }
    int getCurrentProgram() const noexcept;
    void setCurrentProgram(int index);
    juce::String getProgramName(int index) const;
    void changeProgramName(int index, const juce::String& newName);
    static juce::String normalisedHostProgramName(juce::String name);
    void storeCurrentHostProgramSlot();
    void loadHostProgramSlot(int index);
    bool applyHostProgramState(const juce::MemoryBlock& chunk);
    bool normaliseStateBlockForStorage(const juce::MemoryBlock& source, juce::MemoryBlock& destination) const;
    // The slots as a host chunk holds them (state/HostProgramSlotsState.cpp):
    // written into a copy of the state, or read from a host chunk's raw tree,
    // replacing every slot and the current program.
    void appendHostProgramSlots(juce::ValueTree& copy) const;
    void restoreHostProgramSlots(const juce::ValueTree& raw);
    // One slot as it stands, copied under the slot lock (index clamped).
    HostProgramSlot getHostProgramSlot(int index) const;
    // Replaces one slot whole, name and block as given, under the slot lock
    // (index clamped): a bank put together elsewhere, slot by slot.
    void setHostProgramSlot(int index, HostProgramSlot slot);

    //==========================================================================
    // Preset slide (state/PresetSlide.cpp). The glide time is the editor's
    // setting (0 = off).
    bool loadStateForPresetSlide(const void* data, int sizeInBytes, std::vector<PresetSlideTarget>& targets);
    void advanceHostProgramSlide();
    void cancelHostProgramSlide();
    void setPresetSlideDurationMs(int milliseconds) noexcept { presetSlideDurationMs.store(milliseconds); }
    int getPresetSlideDurationMs() const noexcept { return presetSlideDurationMs.load(); }
    bool isHostProgramSlideRunning() const;
    // The running slide's targets; callers that act on them hold the switch lock.
    std::vector<PresetSlideTarget> getHostProgramSlideTargets() const;
    // The running slide's length in ms, 0 when it jumped.
    int getHostProgramSlideLengthMs() const;
    juce::CriticalSection& getHostProgramSwitchLock() noexcept { return hostProgramSwitchLock; }

    //==========================================================================
    // MIDI program selection (state/MidiProgramSelection.cpp).
    // Audio thread: no lock, no allocation.
    void processMidiProgramSelectionMessage(const juce::MidiMessage& message) noexcept;
    // A note-on selects the preset of its note number when preset notes are
    // on and its channel passes the filter.
    void loadPresetFromMidiNote(const juce::MidiMessage& message) noexcept;
    // Requests taken by the timer (latest request wins); any thread.
    void requestMidiPresetIndex(long long index) noexcept { pendingMidiProgramIndex.store(index); }
    void requestHostProgram(int index) noexcept { pendingHostProgram.store(index); }
    // The timer's turn: the MIDI request first, then the host's, then the slide.
    void serveProgramRequests();
    bool loadMidiProgramPresetIndex(long long index);
    MidiLoadedPreset getMidiLoadedPreset() const;
    int getMidiPresetLoadCount() const noexcept { return midiPresetLoadCount.load(); }

    // The three MIDI settings, mirrored from the state tree's root; read by the audio thread.
    std::atomic<bool> midiProgramChangeEnabled { true };
    std::atomic<bool> midiPresetNoteLoadingEnabled { false };
    std::atomic<int> midiPresetNoteChannel { 0 };
    // The index a MIDI event selected, waiting for the timer; -1 for none.
    std::atomic<long long> pendingMidiProgramIndex { -1 };

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<Plugin> plugin;

    juce::CriticalSection hostProgramLock;
    std::array<HostProgramSlot, numHostPrograms> hostProgramSlots;
    std::atomic<int> currentHostProgram { 0 };
    std::atomic<int> pendingHostProgram { -1 };

    // The audio thread's own: the bank-select values per MIDI channel 1..16.
    std::array<int, 16> midiBankSelectMsb {};
    std::array<int, 16> midiBankSelectLsb {};

    mutable juce::CriticalSection midiLoadedPresetLock;
    juce::File midiLoadedPresetFile;
    bool midiLoadedInitialState = true;
    std::atomic<int> midiPresetLoadCount { 0 };

    juce::CriticalSection hostProgramSwitchLock;
    std::atomic<int> presetSlideDurationMs { 0 };
    std::vector<PresetSlideTarget> hostProgramSlideTargets;
    juce::MemoryBlock hostProgramSlideTargetState;
    double hostProgramSlideStartMs = -1000.0;
    int hostProgramSlideLengthMs = 0;
    bool startHostProgramSlide(const juce::MemoryBlock& chunk, int durationMs);
    int presetSlideLengthMs(int durationMs) const;
    void setSlideTargetsTo(bool endValues);
};
} // namespace jorv::qnt
