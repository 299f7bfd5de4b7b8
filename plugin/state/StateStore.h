#pragma once

#include "plugin/state/WatchedValueTrees.h"
#include "plugin/state/StateGuards.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace jorv::qnt
{
class CustomTapMap;
class MainSideControlStore;
class MorphCorners;
class MotionRecorder;
class ProgramBank;

// The state store: the plug-in's whole-state road. It writes the state chunk
// from the live tree, reads a chunk back (parse, migrate, normalise) and
// installs a tree as the live one, and it listens to the tree so that the
// models mirrored in members follow every change (an undo, a host restore, an
// edit).
//
// Threads and guards:
// - stateLock guards every non-parameter model kept beside the tree (the tap
//   map, the main/side store, the morph corners, the motion edit lanes, the
//   MIDI control lanes, the random locks): the writer and every restore hold
//   it for their whole run. Lock order: the program bank's switch lock, then
//   stateLock, then the value-tree state's own lock, then the bank's slot lock.
// - The chunk writer and the restores run on the message thread, or on a
//   host thread inside a message-thread turn (the host's state calls).
//   makeStateTreeFromBinary/Xml and bringToLoadedForm change nothing live:
//   they work on the tree they are given.
// - The tree listeners run where the tree changes: the message thread or a
//   host restore inside its turn. The guards below are theirs (message
//   thread): a writer raises its guard so its own half-written change is not
//   loaded back. parameterChanged may run on any thread and records only on
//   the message thread; it only try-locks stateLock.
// - motionSuppressRecording is atomic: raised by restores and by writers
//   that set parameters, read by the parameter listener on any thread.
// - The audio thread never calls the store.
class StateStore final : public juce::ValueTree::Listener,
                         public juce::AudioProcessorValueTreeState::Listener
{
public:
    // A copy of the settings the root-property listener keeps in step with the
    // state tree, as the members that hold them read now.
    struct MirroredRootSettings
    {
        bool midiProgramChangeEnabled = true;
        bool midiPresetNoteLoadingEnabled = false;
        int midiPresetNoteChannel = 0;
        int midiControlMode = 0;
        int motionRecordQuantize = 1;
        bool stereoMirrorVisualSwapped = false;
        std::array<bool, 23> randomLocks {};
        bool randomLocksEnabled = false;
    };

    // What the store needs of the rest of the plug-in. Called on the thread of
    // the store call that needs it, never on the audio thread.
    class Plugin
    {
    public:
        virtual ~Plugin() = default;

        // The neighbouring models a restore reloads and the listeners keep in step.
        virtual CustomTapMap& customTapMap() = 0;
        virtual MorphCorners& morphCorners() = 0;
        virtual MainSideControlStore& mainSideStore() = 0;
        virtual MotionRecorder& motionRecorder() = 0;
        virtual ProgramBank& programBank() = 0;

        // The root settings the plug-in also holds in members: the manual tempo,
        // dry audition, motion quantise, MIDI control mode and lanes, the MIDI
        // program settings, the random locks and the mirrored view.
        // Writes them into the live root in the chunk's order, all read before
        // the first is written (each write runs the tree listener).
        virtual void writeRootSettingsToState(juce::ValueTree& root) = 0;
        // Writes the ones a program switch or a preset load keeps in force into
        // `settings`, in the same order and form.
        virtual void writePresetLocalSettings(juce::ValueTree& settings) = 0;
        // Takes every setting of a newly restored root into the members; the
        // Standalone has no host MIDI map, so its control mode goes off.
        virtual void readRestoredRootSettings(juce::ValueTree& root) = 0;
        // Takes one changed root property into its member; false for any property that is not one.
        virtual bool applyRootSetting(const juce::Identifier& property) = 0;
        // The members those root settings live in, read now.
        virtual MirroredRootSettings readMirroredRootSettings() const = 0;
        virtual void loadMidiControlLanesFromState() = 0;
        // Every MIDI control lane of `root` read whole and written back clamped.
        virtual void normaliseMidiControlLanes(juce::ValueTree& root) const = 0;
        virtual double manualTempoBpm() const = 0;
        virtual void initialiseBlobControlAssignments() = 0;

        // The audio side: a restore flushes the wet path and clears what the
        // editor shows of the previous patch.
        virtual void raiseWetFlushRequest(int level) = 0;
        virtual void clearPublishedDisplayRecords() = 0;
        // True while this thread runs inside an audio callback.
        virtual bool isCallingFromAudioCallback() const = 0;
    };

    StateStore(juce::AudioProcessorValueTreeState& valueTreeState, juce::UndoManager& undoManager, std::unique_ptr<Plugin> plugin);
    ~StateStore() override;

    //==========================================================================
    // Writing (StateChunk.cpp). The live state as a chunk; the live tree's root
    // settings and models are refreshed first, under stateLock.
    void copyCurrentStateToBlock(juce::MemoryBlock& block, bool includeHostProgramSlots, bool keepPresetLocalSettings);
    // The patch the plug-in started with (program slots never stored, MIDI index 0).
    void captureInitialState() { copyCurrentStateToBlock(initialStateBlock, false, false); }
    const juce::MemoryBlock& getInitialStateBlock() const noexcept { return initialStateBlock; }
    // The host's project data (HostStateCalls.cpp): the chunk with the program
    // slots, a slide's targets in place of the sound half way there.
    void getStateInformation(juce::MemoryBlock& destData);

    //==========================================================================
    // Reading (StateLoading.cpp, StateNormalisation.cpp): a chunk to a tree of
    // the current layout. False, with result untouched, for anything that is not one.
    bool makeStateTreeFromBinary(const void* data, int sizeInBytes, juce::ValueTree& result) const;
    // The same from a chunk already parsed, past the size check: the root
    // check, the tree, its migration and normalisation.
    bool makeStateTreeFromXml(const juce::XmlElement& xml, juce::ValueTree& result) const;
    // What a restore makes of a parsed tree, and what the writer makes of its
    // copy before saving, so that a saved patch restores as it was saved.
    void bringToLoadedForm(juce::ValueTree& tree) const;
    void normaliseLoadedState(juce::ValueTree& state) const;
    void normaliseDiscreteLfoMorphCaptureState(juce::ValueTree& state) const;
    void migrateLfoParameterSchema(juce::ValueTree& state) const;

    //==========================================================================
    // Restoring (StateRestore.cpp, HostStateCalls.cpp).
    bool restoreStateTree(juce::ValueTree tree, bool preserveMotion);
    // The host's whole-state restore (setStateInformation) without starting
    // the edit history again: for restores that are steps of the history
    // itself or of an editor action it records.
    bool restoreHostState(const void* data, int sizeInBytes);

    //==========================================================================
    // Listeners (StateListeners.cpp).
    void attachStateListeners();
    void detachStateListeners();
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected(juce::ValueTree& tree) override;
    // The motion-recordable parameters' changes.
    void parameterChanged(const juce::String& parameterId, float newValue) override;

    // The root settings as the listener last took them into their members. Message thread.
    MirroredRootSettings getMirroredRootSettings() const { return plugin->readMirroredRootSettings(); }
    // The subtrees listened to besides the root.
    const WatchedValueTrees& getWatchedStateTrees() const noexcept { return watchedStateTrees; }

    // The state lock and the writers' guards (StateGuards.h).
    StateGuards& getGuards() noexcept { return guards; }
    juce::CriticalSection& getStateLock() noexcept { return guards.stateLock; }

private:
    class StateCallbackScope;
    void writeRootSettingsToState(juce::ValueTree& root);
    void reloadCustomTapMapUnlessWriting();
    void reloadMorphCapturesUnlessWriting();
    void reloadMainSideControlsUnlessWriting();
    void reloadMidiControlLanes();
    void reactToModelChildChange(const juce::ValueTree& parent, const juce::ValueTree& child);
    void feedCustomTapGlobalToMotion(const juce::ValueTree& map, const juce::Identifier& property);
    bool isStateRoot(const juce::ValueTree& tree) const { return tree.isValid() && tree == valueTreeState.state; }

    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::UndoManager& undoManager;
    std::unique_ptr<Plugin> plugin;

    StateGuards guards;
    WatchedValueTrees watchedStateTrees;
    bool stateListenersAttached = false;
    int stateCallbackDepth = 0;
    juce::MemoryBlock initialStateBlock;

    JUCE_DECLARE_NON_COPYABLE(StateStore)
};
} // namespace jorv::qnt
