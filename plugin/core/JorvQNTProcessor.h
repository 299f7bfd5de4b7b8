#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/core/BoundedHandOverQueue.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/core/ParameterPointers.h"
#include "plugin/engine/AudioEngine.h"
#include "plugin/modulation/EnvelopeFollower.h"
#include "plugin/modulation/KeyTracking.h"
#include "plugin/modulation/LfoOscillator.h"
#include "plugin/modulation/MorphCornerSet.h"
#include "plugin/modulation/LevelDezipper.h"
#include "plugin/modulation/MidiControlSources.h"
#include "plugin/modulation/MotionRuntimeLanes.h"
#include "plugin/modulation/MotionSegment.h"
#include "plugin/modulation/PerlinMotion.h"
#include "plugin/state/MillisecondClock.h"
#include "plugin/state/ProgramChangePresetCache.h"
#include "plugin/core/PublishedRecord.h"
#include "plugin/core/WatchedValueTrees.h"
#include "plugin/taps/CustomTapMapModel.h"
#include "plugin/taps/TapDisplaySnapshot.h"
#include "plugin/taps/TapRecipes.h"

#include <array>
#include <atomic>
#include <thread>
#include <functional>
#include <memory>
#include <vector>

// The one object the host creates per plug-in instance. The class is split by
// concern over several source files (core/, engine/, modulation/, state/, taps/);
// each block of declarations below names the files that define it.
class JorvQNTAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::ValueTree::Listener,
                              public juce::Timer
{
public:
    //==========================================================================
    // Records shared with other subsystems and the editor.
    struct HostProgramSlot
    {
        juce::String name;
        juce::MemoryBlock state;
    };

    struct PresetSlideTarget
    {
        juce::String parameterId;
        float startValue = 0.0f; // normalised
        float endValue = 0.0f;   // normalised
        bool discrete = false;
    };

    static constexpr int numHostPrograms = 128;

    // The custom tap map as a plain value (taps/CustomTapTypes.h).
    using CustomTap = jorv::qnt::CustomTap;
    using CustomTapSnapshot = jorv::qnt::CustomTapSnapshot;
    // The 48 tap-map recipes, values 0..47 (taps/TapRecipes.h).
    using CustomTapRecipe = jorv::qnt::CustomTapRecipe;
    // What the tap panels and the creature paint from (taps/TapDisplaySnapshot.h).
    using TapDisplaySnapshot = jorv::qnt::TapDisplaySnapshot;
    // The five per-side controls as the sides play them (engine/MainSideControlSnapshot.h).
    using MainSideControlSnapshot = jorv::qnt::MainSideControlSnapshot;

    //==========================================================================
    // Lifecycle and host-facing overrides (core/JorvQNTProcessor.cpp)
    JorvQNTAudioProcessor();
    ~JorvQNTAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void timerCallback() override;

    // Listeners (core/StateListeners.cpp)
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void parameterChanged(const juce::String& parameterId, float newValue) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected(juce::ValueTree& tree) override;

    // Parameter layout (core/ParameterLayout.cpp)
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Readout texts (core/ReadoutTexts.cpp): what a plain value means physically,
    // for tooltips and readouts; pure functions, callable from any thread.
    static juce::String describeDelay(float value, double bpm, bool sync);
    static juce::String describeDepth(float depth, float delay);
    static juce::String describeChorusSpeed(float value, double bpm, bool sync);
    static juce::String describeLowpass(float value, double sampleRate);
    static juce::String describeHighpass(float value, double sampleRate);
    static juce::String describeInputFilter(float value, double sampleRate);
    static juce::String describeInputHighpass(float value, double sampleRate);
    static juce::String describeOutputGain(float value);
    static juce::String describeEnvAttack(float value);
    static juce::String describeEnvHold(float value);
    static juce::String describeEnvRelease(float value);
    static juce::String describeEnvThreshold(float value);
    static juce::String describeEnvSensitivity(float value);
    static juce::String tempoDivisionLabelForValue(float value, bool offAtZero);
    // Typed synced-rate text ("1/4", "1/8D", "OFF", or a plain value) to a plain value.
    static float tempoDivisionValueFromText(const juce::String& text, float fallback, bool offAtZero);

    //==========================================================================
    // Access for the editor, the tests and the other subsystems.
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    const jorv::qnt::RawParameterPointers& getRawParameterPointers() const noexcept { return rawParameterPointers; }
    juce::CriticalSection& getStateLock() noexcept { return stateLock; }
    const juce::MemoryBlock& getInitialStateBlock() const noexcept { return initialStateBlock; }

    //==========================================================================
    // State, programs (state/StateChunk.cpp, state/StateLoading.cpp,
    // state/StateNormalisation.cpp, state/LfoParameterMigration.cpp,
    // state/StateRestore.cpp, state/HostPrograms.cpp)
    void copyCurrentStateToBlock(juce::MemoryBlock& block, bool includeHostProgramSlots, bool keepPresetLocalSettings);
    bool restoreStateTree(juce::ValueTree tree, bool preserveMotion);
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
    void storeCurrentHostProgramSlot();
    void loadHostProgramSlot(int index);
    bool applyHostProgramState(const juce::MemoryBlock& chunk);
    bool loadMidiProgramPresetIndex(long long index);
    static juce::String normalisedHostProgramName(juce::String name);
    bool normaliseStateBlockForStorage(const juce::MemoryBlock& source, juce::MemoryBlock& destination) const;

    // Preset slide (state/PresetSlide.cpp). The glide time is the editor's
    // setting (0 = off); the clock can be replaced (tests step it by hand).
    bool loadStateForPresetSlide(const void* data, int sizeInBytes, std::vector<PresetSlideTarget>& targets);
    void advanceHostProgramSlide();
    void cancelHostProgramSlide();
    void setPresetSlideDurationMs(int milliseconds) noexcept { presetSlideDurationMs.store(milliseconds); }
    int getPresetSlideDurationMs() const noexcept { return presetSlideDurationMs.load(); }
    void setMillisecondClock(jorv::qnt::MillisecondClock clock);

    // Requests taken by the processor timer (latest request wins).
    void requestMidiPresetIndex(long long index) noexcept { pendingMidiProgramIndex.store(index); }
    void requestHostProgram(int index) noexcept { pendingHostProgram.store(index); }

    // Raises the wet-path flush request to at least `level`. A compare-exchange
    // loop, so a higher level raised meanwhile (a restore's 2) is never lowered.
    void raiseWetFlushRequest(int level) noexcept
    {
        auto current = wetFlushRequest.load();
        while (current < level && ! wetFlushRequest.compare_exchange_weak(current, level))
        {
        }
    }
    int getWetFlushRequest() const noexcept { return wetFlushRequest.load(); }

    //==========================================================================
    // Custom tap map (taps/CustomTapMap.cpp). Setters run on the message thread
    // and write both the members and the "CustomTapMap" subtree; the snapshot
    // may be taken on any thread, the audio thread included.
    CustomTapSnapshot getCustomTapSnapshot() const noexcept;
    static void updateCustomTapEffectiveValues(CustomTapSnapshot& map) noexcept;
    juce::ValueTree getOrCreateCustomTapMapState();
    juce::ValueTree getOrCreateCustomTapState(juce::ValueTree& map, int index);
    void storeCustomTapToState(int index, const CustomTap& tap);
    void storeCustomTapGlobalToState(const juce::Identifier& property, float value);
    void setCustomTapPosition(int tap, float position);
    void setCustomTapLevel(int tap, float level);
    void setCustomTapModulationPhase(int tap, float phase);
    void setCustomTapPolarityInverted(int tap, bool inverted);
    void setCustomTapMovementShape(int tap, int shape);
    void setCustomTapMuted(int tap, bool muted);
    void setCustomTapSpread(float value);
    void setCustomTapSkew(float value);
    void setCustomTapSpreadLeftOffset(float value);
    void setCustomTapSpreadRightOffset(float value);
    void setCustomTapSkewLeftOffset(float value);
    void setCustomTapSkewRightOffset(float value);
    void setCustomTapSpreadScope(int scope);
    void setCustomTapSkewScope(int scope);
    void setCustomTapSpreadForScope(int scope, float value);
    void setCustomTapSkewForScope(int scope, float value);
    void setCustomTapAlternatePolarity(float value);
    void setCustomTapJitter(float value);

    // Whole-map operations (taps/CustomTapWholeMap.cpp), message thread. With
    // openUndoTransaction the tree writes form one named undo step; a null
    // generator means this thread's own (taps/PerThreadRandom.h).
    void setCustomTapMapActive(bool active);
    void resetCustomTapMap(bool openUndoTransaction);
    void randomiseCustomTapMap(bool openUndoTransaction, juce::Random* random, bool split);
    // Returns the description of what was generated, for the tap page's readout.
    juce::String generateCustomTapRecipe(CustomTapRecipe recipe, bool openUndoTransaction, juce::Random* random);

    // Built on demand on the message thread (taps/TapDisplay.cpp); changes nothing.
    TapDisplaySnapshot getTapDisplaySnapshot() const;
    // Message thread, no lock (engine/MainSideControlSnapshot.cpp).
    MainSideControlSnapshot getMainSideControlSnapshot() const;
    // Per-side writers, message thread (engine/MainSideControls.cpp): a control
    // (0 delay .. 4 width) set for a scope (0 linked, 1 left, 2 right), or
    // returned to linked.
    void setMainSideControlValueForScope(int control, int scope, float value, bool withGesture);
    void clearMainSideControlOverrides(int control, bool withGesture);
    // A Shift-move of a control's shared value that carries its active sides
    // along: the scope returns to linked, the shared value is set, and each
    // side active in the starting point takes its new virtual value (kept in
    // -127..254; the side plays it clamped to 0..127). No host gestures.
    void moveMainSideControlWithSides(int control, float linked, float leftVirtual, float rightVirtual,
                                      bool leftActive, bool rightActive);
    // Writes one control's seven root properties from the store (the gesture
    // wins for width). Callers hold the state lock and set writingMainSideState.
    void storeMainSideControlToState(int control);

    // The editor's width-lane drag (engine/WidthLaneGesture.cpp), message
    // thread: each step of a drag that scales the lanes with the width, and its
    // end. The editor's destructor calls endWidthLaneGestureOfClosingEditor,
    // which ends a drag the editor could not finish and does nothing otherwise.
    void setWidthAndLaneChoreographyFromEditor(float width, float laneLeft, float laneRight);
    void endWidthLaneChoreographyGestureFromEditor();
    void endWidthLaneGestureOfClosingEditor();
    // One width lane (side 1 left, 2 right) back to following the width: the
    // lane centred and inactive, its parameter written with a host gesture.
    void rejoinWidthLaneFromEditor(int side);

    //==========================================================================
    // INIT (state/InitSound.cpp), message thread: the sound back to its
    // defaults, parameter by parameter with a host gesture each, inside the
    // undo transaction "Init preset". Recorded motion stays (muted), and so do
    // the host program slots, the random locks and the MIDI program selection.
    // The editor wraps it in its history action and sets the identity.
    void initialiseSound();

    //==========================================================================
    // Patch randomiser (taps/PatchRandomiser*.cpp), message thread. Returns
    // false when the amount is too small to change anything.
    bool randomisePatch(bool split);
    // Persists the locks below into the state tree's root.
    void writeRandomPreclusionMaskToState();
    // The 23 random locks and their switch: set by the editor's randomiser
    // page and by state restores, read by the randomiser. Message thread.
    std::array<bool, 23> randomPreclusions {};
    bool randomPreclusionsEnabled = false;

    //==========================================================================
    // The one way processor-side code sets a host parameter from a plain value:
    // the host is notified and the value-tree state's listeners run at once.
    // Message thread (core/StateListeners.cpp).
    void setParameterPlainValue(const char* parameterId, float plainValue, bool withGesture);

    // A copy of the settings the root-property listener keeps in step with the
    // state tree (core/StateListeners.cpp). Message thread.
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
    MirroredRootSettings getMirroredRootSettings() const;

    //==========================================================================
    // Preset identity (state/PresetIdentity.cpp): whether a patch still equals
    // a preset, and which preset the editor last showed.
    struct EditorPresetIdentity
    {
        juce::File presetFile;      // the preset the sound equals; empty when none
        juce::File editedFromFile;  // the preset the current edits started from
        juce::String presetLabel { "INIT" };
    };
    // Each builds and destroys a processor of its own; message thread.
    static bool normaliseStateForPresetIdentity(const juce::MemoryBlock& state, juce::MemoryBlock& result);
    static bool quantiseStateForPresetIdentity(const juce::MemoryBlock& state, juce::MemoryBlock& result);
    static bool statesCloseForPresetIdentity(const juce::MemoryBlock& a, const juce::MemoryBlock& b);
    // The remembered identity, guarded by presetIdentityLock; any thread.
    EditorPresetIdentity makeEditorHistoryPresetIdentitySnapshot() const;
    void getRememberedEditorPresetIdentity(juce::File& presetFile, juce::File& editedFromFile, juce::String& presetLabel) const;
    void rememberEditorPresetIdentity(const juce::File& presetFile, const juce::File& editedFromFile, const juce::String& presetLabel);

    //==========================================================================
    // Edit history (state/EditorHistory.cpp): the editor's undo and redo, 64
    // steps. Message thread only, no lock.
    struct EditorHistoryEntry
    {
        int kind = 0;             // 0 whole state, 1 one parameter
        juce::MemoryBlock state;  // the state after the step, preset-local settings kept
        juce::String actionName;
        juce::File presetFile;    // the preset identity of the step's moment
        juce::File editedFromFile;
        juce::String presetLabel { "INIT" };
        juce::String parameterId;                  // kind 1: the parameter that moved
        std::array<float, 2> normalisedValues {};  // kind 1: its value before and after, 0..1
    };
    EditorHistoryEntry makeEditorHistoryEntry(juce::MemoryBlock state, const juce::String& actionName, const juce::MemoryBlock* previousState) const;
    void noteEditorHistoryStateChanged(const juce::String& actionName);
    bool flushPendingEditorHistory(bool force);
    void prepareEditorHistoryAction();
    void commitEditorHistoryAction(const juce::String& actionName);
    void restoreEditorHistorySnapshot(const EditorHistoryEntry& entry);
    bool restoreEditorHistoryParameterValue(const EditorHistoryEntry& entry, bool useValueAfter);
    // The editor's commands: each returns whether it moved through the history.
    bool undoEditorHistory();
    bool redoEditorHistory();
    // The editor calls this when it opens: a fresh history whose first entry,
    // "Initial state", is the state of that moment.
    void resetEditorHistory();
    bool canUndoEditorHistory() const noexcept;
    bool canRedoEditorHistory() const noexcept;
    // Raised by every undo and redo: the editor tells the change messages a
    // restore causes from new edits by it.
    int getEditorHistoryRestoreCount() const noexcept { return editorHistoryRestoreCount; }
    bool wasLastEditorHistoryRestoreParameterOnly() const noexcept { return lastEditorHistoryRestoreWasParameter; }
    bool isRestoringEditorHistory() const noexcept { return restoringEditorHistory; }
    // The host's whole-state restore (setStateInformation) without starting
    // the edit history again: for restores that are steps of the history
    // itself or of an editor action it records.
    bool restoreHostState(const void* data, int sizeInBytes);

    //==========================================================================
    // Motion targets (modulation/MotionTargets.cpp) and the recorder's entry
    // points (modulation/MotionRecording.cpp).
    struct MotionTarget
    {
        int kind = 0; // 0 none, 1 core, 2 LFO, 3 XY morph, 4 envelope, 5 custom-tap global, 6 per-side
        int primary = -1;
        int secondary = -1;
    };
    MotionTarget motionTargetForParameterId(juce::StringRef parameterId) const;
    bool isMotionTargetSupported(const juce::String& parameterId) const;
    static bool isMotionTargetValid(const MotionTarget& target) noexcept;
    void noteMotionParameterChangeFromState(const juce::String& parameterId, float plainValue);
    void upsertMotionBaselineLocked(const juce::String& parameterId, const MotionTarget& target, float value, bool customTapMapActive);

    // What the editor's motion marks show of one parameter's lane; a plain copy.
    struct MotionLanePresentation
    {
        bool supported = false;    // the ID is a motion target
        bool active = false;       // its lane holds recorded motion
        bool recording = false;    // its lane is being recorded
        bool muted = false;        // motion playback is muted
        bool syncRecorded = false; // the lane plays by beats
        float phase = 0.0f;        // loop position, 0..0.999999
    };
    MotionLanePresentation getMotionLanePresentation(const juce::String& parameterId) const;

    // Motion lanes as the message thread keeps them (modulation/MotionState.cpp,
    // modulation/MotionRecording.cpp).
    struct MotionEditPoint
    {
        float seconds = 0.0f; // since the lane's first recorded change, 0..60
        float beats = 0.0f;   // host beats since that change, 0..1024 (0 when not synced)
        float value = 0.0f;   // offset from the lane's restore value
    };
    struct MotionEditLane
    {
        juce::String parameterId;
        MotionTarget target;
        std::vector<MotionEditPoint> points; // recording order, at most 2048
        double startMs = 0.0;
        double startBeat = 0.0;
        float restoreValue = 0.0f;
        float loopSeconds = 0.0f;
        float loopBeats = 0.0f;
        float syncOffsetBeats = 0.0f;
        bool restoreCustomTapMapActive = false;
        bool restoreSideActive = false;
        int restoreScope = 0;
        float restoreVirtualValue = 0.0f;
        bool hasMotion = false;
        bool recording = false;
        bool moved = false;
        bool syncRecorded = false;
    };
    // A target's value before a gesture; at most one per ID and target.
    struct MotionArmBaseline
    {
        juce::String parameterId;
        MotionTarget target;
        float value = 0.0f;
        bool customTapMapActive = false;
        bool sideActive = false;
        int scope = 0;
        float virtualValue = 0.0f;
    };
    // One change noted while armed, as it stood when it was noted.
    struct MotionPointCapture
    {
        juce::String parameterId;
        MotionTarget target;
        float value = 0.0f;
        double timeMs = 0.0;        // the millisecond clock
        double beat = 0.0;          // the last block's beat position, 0 when not available
        bool beatAvailable = false; // sync on and the last block had a beat position
        double bpm = 120.0;         // the last block's tempo
    };
        // What disarming writes back for one closed lane.
    struct MotionRestoreValue
    {
        MotionTarget target;
        float value = 0.0f;
        bool customTapMapActive = false;
        bool sideActive = false;
        int scope = 0;
        float virtualValue = 0.0f;
    };
    static constexpr int numMotionLanes = jorv::qnt::numMotionLanes;
    void appendMotionStateToTree(juce::ValueTree& parent) const;
    void writeMotionStateToState();
    void publishMotionLaneToRuntime(int laneIndex);
    void clearAllMotionLanes();

    // The recorder (modulation/MotionRecording.cpp), message thread.
    void setMotionRecordArmed(bool armed);
    void setMotionMuted(bool muted);
    bool clearMotionForParameter(const juce::String& parameterId);
    bool hasMotionForParameter(const juce::String& parameterId) const;
    void primeMotionRecordingBaseline(const juce::String& parameterId);
    float currentMotionTargetPlainValue(const MotionTarget& target) const;
    void captureMotionArmBaselinesLocked();
    // The motion-record menu's clear-all: every lane, the flags and counters.
    void clearAllMotion();
    // Records the changes that met the state lock held elsewhere, oldest first,
    // unless the lock is still held (the timer calls it).
    void recordPendingMotionPoints();
    // How many such changes wait.
    std::size_t pendingMotionPointCount() const noexcept { return pendingMotionPoints.size(); }

    // Playback (modulation/MotionPlayback.cpp). The offset of runtime lane
    // `lane` at a loop phase, and the loop phase of a lane at a beat position
    // (NaN for none) and the motion clock; audio thread (the phase also on the
    // message thread).
    float evaluateMotionLane(int lane, float phase) noexcept;
    float motionLoopPhase(int lane, double beatPosition) const noexcept;
    // The sum of the offsets of the block's playing lanes with this target at
    // the sample's beat position (NaN for none); 0 when none plays. Kind 6
    // with (control, side) is what the per-side merge adds.
    float motionLaneOffsetSum(const jorv::qnt::BlockContext& block, double beatPosition, int kind, int primary, int secondary) noexcept;
    float motionPerSideLaneOffset(const jorv::qnt::BlockContext& block, double beatPosition, int control, int side) noexcept
    {
        return motionLaneOffsetSum(block, beatPosition, 6, control, side);
    }
    // The offsets of the playing lanes of one target kind at the sample's beat
    // position, in lane order, each with its target; returns how many.
    int motionLaneOffsetsOfKind(const jorv::qnt::MotionBlockLanes& lanes, double beatPosition, int kind,
                                jorv::qnt::MotionLaneOffsets& offsets) noexcept;

    // Recorder state; the editor reads the flags, the counters and the
    // generation directly. Written on the message thread under stateLock
    // (the clock also by the audio thread).
    std::atomic<bool> motionRecordArmed { false };
    std::atomic<bool> motionAnyLaneRecording { false };
    std::atomic<bool> motionMuted { false };
    std::atomic<int> motionActiveLaneCount { 0 };
    std::atomic<int> motionRecordingLaneCount { 0 };
    std::atomic<int> motionGeneration { 0 };
    std::atomic<double> motionClockSeconds { 0.0 };

    // The XY morph corners (modulation/MorphCorners.cpp): four captures of 164
    // plain values. The message thread owns the two arrays (under stateLock);
    // every writer publishes them for the audio thread.
    static constexpr int morphCaptureSize = jorv::qnt::morphCaptureSize;
    using MorphCapture = jorv::qnt::MorphCapture;
    std::array<MorphCapture, 4> morphCornerValues {};
    std::array<bool, 4> morphCornerCaptured {};
    MorphCapture makeCurrentMorphCapture() const;
    MorphCapture makeRandomMorphCapture(const MorphCapture& source, juce::Random& random, float amount, bool skipSideOffsetGate) const;
    void writeMorphCornerToState(int corner, const MorphCapture& values, bool captured);
    void clearMorphCorner(int corner);
    void commitMorphCornerCaptureState(int corner);
    // Hands the two arrays to the audio thread; called by every writer above.
    void publishMorphCorners();

    // The four MIDI control lanes as held (modulation/MidiControlMap.cpp).
    struct MidiControlLane
    {
        int source = 0;   // 0..4
        int cc = 1;       // 0..127
        int target = 0;   // 0..20
        float min = 0.0f; // 0..127
        float max = 127.0f;
        float glide = 24.0f; // ms, 0..500
        int channel = 0;     // 0..16
    };
    static constexpr int numMidiControlLanes = 4;
    // Clamped into its ranges, non-finite Min, Max and Glide giving 0, 127 and 24.
    static MidiControlLane sanitisedMidiControlLane(const MidiControlLane& lane) noexcept;
    // A lane's seven root properties, read with their defaults and clamps, or written clamped.
    static MidiControlLane readMidiControlLane(const juce::ValueTree& root, int lane);
    static void writeMidiControlLane(juce::ValueTree& root, int lane, const MidiControlLane& values);

    // Per-side override state (engine/MainSideControls.cpp,
    // engine/WidthLaneGesture.cpp). Lock-free, any thread: a side of delay to
    // feedback is overridden when its enable switch is on (the stored flag
    // when the switch reads non-finite); a width lane when its stored flag is
    // set. The gesture is not counted here.
    bool isMainSideControlActive(int control, int side) const noexcept;
    bool isWidthLaneGestureActive() const noexcept;

    //==========================================================================
    // An opening editor keeps the history it finds; an action a closed editor
    // left open is closed, and an empty history gets its "Initial state"
    // (state/EditorHistoryOpening.cpp).
    void openEditorHistoryForEditor();

    bool isHostProgramSlideRunning() const
    {
        const juce::ScopedLock lock(hostProgramSwitchLock);
        return ! hostProgramSlideTargets.empty();
    }

    // Motion recorder status as the editor shows it. The generation is raised
    // whenever lanes are armed, recorded, muted or cleared.
    int getMotionGeneration() const noexcept { return motionGeneration.load(); }
    bool isMotionRecordArmed() const noexcept { return motionRecordArmed.load(); }
    bool isMotionRecording() const noexcept { return motionAnyLaneRecording.load(); }
    bool isMotionPlaybackMuted() const noexcept { return motionMuted.load(); }

    // Makes the editor createEditor returns; tests replace it.
    std::function<juce::AudioProcessorEditor*(JorvQNTAudioProcessor&)> editorFactory;

    //==========================================================================
    // Model loaders and initialisers the constructor and restores call in order.
    void initialiseBlobControlAssignments();  // modulation/BlobControlTargets.cpp
    void initialiseMainSideControlState();    // engine/MainSideControls.cpp
    void loadMainSideControlsFromState();     // engine/MainSideControls.cpp
    void loadMidiControlLanesFromState();     // modulation/MidiControlMap.cpp
    void loadMorphCapturesFromState();        // modulation/MorphCorners.cpp
    void initialiseMorphCorners();            // modulation/MorphCorners.cpp
    void loadCustomTapMapFromState();         // taps/CustomTapMap.cpp
    void attachStateListeners();              // core/StateListeners.cpp
    void detachStateListeners();              // core/StateListeners.cpp

private:
    //==========================================================================
    // 1: undo manager and value-tree state
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState valueTreeState;

    // 2: parameter pointers
    jorv::qnt::RawParameterPointers rawParameterPointers;

    //==========================================================================
    // Audio engine members are added here.
public:
    // Audio engine: records, requests and published values (engine/*.cpp).
    using HostTiming = jorv::qnt::HostTiming;
    using LevelMeterSnapshot = jorv::qnt::LevelMeterSnapshot;
    using AudioActivitySnapshot = jorv::qnt::AudioActivitySnapshot;
    using WidthLaneGestureSnapshot = jorv::qnt::WidthLaneGestureSnapshot;

    // Requests from the editor and the state code; each is served by the next audio block.
    void requestKeyTrackReset() noexcept { keyTrackResetRequest.store(true); }
    // A whole-state undo or redo: every ramp jumps to its value before the next block's samples.
    void requestSmoothedValuesSnap() noexcept { smoothedValuesSnapRequest.store(true); }
    void setDryAuditionEnabled(bool enabled) noexcept;
    bool isDryAuditionEnabled() const noexcept { return dryAuditionEnabled.load(); }
    void setManualTempoBpm(double bpm) noexcept { manualTempoBpm.store(bpm); }
    // Samples between control points (engine/ControlInterval.h), from the next
    // block on: 0 (the default) the prepared rate's own interval, 1 every
    // sample (the per-sample reference). Any thread, any time.
    void setControlInterval(int samples) noexcept { requestedControlInterval.store(samples, std::memory_order_relaxed); }
    double getManualTempoBpm() const noexcept { return manualTempoBpm.load(); }

    // Published by the audio thread once per block.
    int getAudioBlockCounter() const noexcept { return audioBlockCounter.load(); }
    bool isAudioBypassed() const noexcept { return audioBypassed.load(); }
    bool isInsideAudioCallback() const noexcept { return insideAudioCallback.load(); }
    float getCurrentBpm() const noexcept { return currentBpm.load(); }
    jorv::qnt::BlockTempo getLastBlockTempo() const noexcept { return lastBlockTempo.read(); }
    bool isStandaloneMidiClockDetected() const noexcept { return midiClockDetected.load(); }
    bool isStandaloneMidiClockTransportRunning() const noexcept { return midiClockTransportRunning.load(); }
    LevelMeterSnapshot getInputLevelMeter() const noexcept { return chorus.output.readInputLevelMeter(); }
    LevelMeterSnapshot getOutputLevelMeter() const noexcept { return chorus.output.readOutputLevelMeter(); }
    AudioActivitySnapshot getAudioActivity() const noexcept { return chorus.output.readAudioActivity(); }

    // The gain-compensation switch: a shift-click asks the audio thread to match
    // and hold the makeup gain, a plain click to let it go; the switch labels
    // itself from isMakeupHeld, which only the audio thread writes.
    void requestMakeupMatch() noexcept { chorus.output.requestMakeupMatch(); }
    void requestMakeupReset() noexcept { chorus.output.requestMakeupReset(); }
    bool isMakeupHeld() const noexcept { return chorus.output.isMakeupHeld(); }

    // The DSP state, for tests and the benchmark; read it only while no block runs.
    const jorv::qnt::EngineState& getEngineState() const noexcept { return engine; }
    const jorv::qnt::ChorusEngine& getChorusEngine() const noexcept { return chorus; }
    const jorv::qnt::StandaloneMidiClockState& getStandaloneMidiClockState() const noexcept { return midiClock.state; }

    // Standalone MIDI clock (engine/MidiClock.cpp).
    void processStandaloneMidiClockMessage(const juce::MidiMessage& message, unsigned long long sampleTime);
    void advanceStandaloneMidiClockTo(unsigned long long sampleTime);

    // Width-lane gesture reader (engine/WidthLaneGesture.cpp).
    WidthLaneGestureSnapshot readWidthLaneEditorGestureSnapshot() const noexcept;

    // Modulation display block (modulation/ModulationMerge.cpp).
    void clearModulationSnapshot() noexcept;
    jorv::qnt::ModulationDisplayValues readModulationDisplayBlock() const noexcept { return modulationDisplay.read(); }

    //==========================================================================
    // LFOs, routing, Perlin motion and the XY morph blend (modulation/Lfo*.cpp).
    using LfoRuntimeValues = jorv::qnt::LfoRuntimeValues;
    using EnvRuntimeValues = jorv::qnt::EnvRuntimeValues;
    using KeyTrackRuntimeValues = jorv::qnt::KeyTrackRuntimeValues;
    using ModulationSnapshot = jorv::qnt::ModulationSnapshot;
    using CorePerSample = std::array<float, jorv::qnt::numCoreParameters>;
    using PerSideModulation = std::array<std::array<float, jorv::qnt::numMainSideControls>, 2>;

    // Any thread: a copy of the latest display block (cleared until a block is published).
    ModulationSnapshot getModulationSnapshot() const noexcept;

    // Audio thread, once per block per LFO.
    LfoRuntimeValues readLfoRuntimeValues(int lfoIndex) const noexcept;
    // Audio thread: advances LFO lfoIndex by one sample; returns its output -1..1.
    float processLfo(int lfoIndex, const LfoRuntimeValues& values, const HostTiming& timing, bool synced, bool triggerEvent,
                     bool playResetEvent, double beatPosition) noexcept;
    // The output the LFO would give now, without advancing it.
    float previewLfo(int lfoIndex, const LfoRuntimeValues& values) const noexcept;
    static float oneShotWaveValue(int wave, float progress, float phaseOffset, float randomValue) noexcept;

    void routeLfoToChorus(const LfoRuntimeValues& values, float output, CorePerSample& coreModulated,
                          PerSideModulation& perSideModulation, CustomTapSnapshot& workingTapMap) const noexcept;
    void routeLfoToEnv(const LfoRuntimeValues& values, float output, EnvRuntimeValues& env) const noexcept;
    bool mainSideControlActiveForChannel(int control, int side) const noexcept;
    float sideRampValue(int control, int side) const noexcept; // engine/PerSideMerge.cpp

    // Audio thread, once per sample when modulation is needed.
    void processLfos(const CorePerSample& coreBase, CorePerSample& coreModulated, PerSideModulation& perSideModulation,
                     const std::array<float, 5>& utilityBase, std::array<float, 5>& utilityModulated,
                     const std::array<LfoRuntimeValues, jorv::qnt::numLfos>& blockLfoValues,
                     std::array<LfoRuntimeValues, jorv::qnt::numLfos>& lfoSettings, std::array<float, 6>& xyValues,
                     const std::array<jorv::qnt::MorphCapture, jorv::qnt::numMorphCorners>& cornerCaptures,
                     const std::array<bool, jorv::qnt::numMorphCorners>& capturedFlags, std::array<float, jorv::qnt::numLfos>& lfoOutputs,
                     const HostTiming& timing, const EnvRuntimeValues& env, float envelopeOutput,
                     const std::array<KeyTrackRuntimeValues, jorv::qnt::numKeyTrackLanes>& keyTracks, bool keyTrackHold,
                     const CustomTapSnapshot& blockTapSnapshot, CustomTapSnapshot& workingTapMap,
                     const std::array<bool, jorv::qnt::numLfos>& retriggerFlags, bool restart, double beatPosition,
                     const jorv::qnt::MotionBlockLanes& motionLanes) noexcept;

    // MIDI program selection (state/MidiProgramSelection.cpp).
    void processMidiProgramSelectionMessage(const juce::MidiMessage& message);

    //==========================================================================
    // Preset files (state/PresetFolders.cpp, state/FactoryManifest.cpp,
    // state/PresetRename.cpp, state/PresetSaving.cpp), the performance set (state/PerformanceSet.cpp)
    // and the list MIDI program changes index (state/MidiProgramSelection.cpp).
    // Message thread. Classes: 0 not a usable preset file, 1 listed factory
    // preset, 2 user preset, 3 any other preset file.
    juce::File userPresetDirectoryForProgramChanges() const;
    juce::File factoryPresetDirectoryForProgramChanges() const;
    bool isBundledFactoryPresetFile(const juce::File& file) const;
    int classifyPresetFile(const juce::File& file) const;
    std::vector<juce::File> presetFilesForUserInterface() const;
    bool renameUserPresetFile(const juce::File& source, const juce::File& target, juce::File& newFile) const;
    bool loadPresetStateInformation(const void* data, int sizeInBytes);
    // Writes the current sound as a preset file (no host program slots, no
    // preset-local settings), replacing the file only once it is complete.
    // False, with the file as it was, when the chunk, its folder or the write fails.
    bool savePresetFile(const juce::File& file);
    void invalidateProgramChangePresetCache() const;
    juce::File activePresetSetFileForProgramChanges() const;
    std::vector<juce::File> activePresetSetFilesForProgramChanges() const;
    std::vector<juce::File> activePresetSetFilesForProgramChanges(const juce::File& userPresetDirectory, const juce::File& setFile) const;
    void saveActivePresetSetForProgramChanges(const std::vector<juce::File>& slots) const;
    std::vector<juce::File> presetFilesForProgramChanges() const;

    // What the latest successful MIDI load brought: the editor compares the
    // count with the one it saw last and then reads the record.
    struct MidiLoadedPreset
    {
        juce::File file;          // empty after the initial state
        bool initialState = true; // index 0 was loaded
    };
    MidiLoadedPreset getMidiLoadedPreset() const;
    int getMidiPresetLoadCount() const noexcept { return midiPresetLoadCount.load(); }

    // Key tracking (modulation/KeyTracking.cpp).
    void processKeyTrackMidiMessage(const juce::MidiMessage& message);

    //==========================================================================
    // Envelope follower, key tracking, MIDI control map and blob control targets
    // (modulation/EnvelopeFollower.cpp, KeyTracking.cpp, MidiControlMap.cpp,
    // MidiControlLanes.cpp, BlobControlTargets.cpp).
    using MidiControlRuntime = jorv::qnt::MidiControlRuntime;
    using LearnedMidiControlSource = jorv::qnt::LearnedMidiControlSource;
    enum MidiControlMode : int { midiControlOff, midiControlModWheel, midiControlExpression, midiControlAftertouch,
                                 midiControlPitchBend, midiControlSustain, midiControlCustomMap };
    enum MidiControlSourceKind : int { midiSourceOff, midiSourceCc, midiSourceBend, midiSourceChannelPressure, midiSourcePolyPressure };
    enum MidiControlTarget : int { midiTargetOff, midiTargetBlobEnergy, midiTargetWetAmount, midiTargetWidthDepth, midiTargetTapWarp,
                                   midiTargetHoldFreeze, midiTargetDelay, midiTargetDepth, midiTargetSpeed, midiTargetMix,
                                   midiTargetFeedback, midiTargetWidth, midiTargetLowpass, midiTargetHighpass, midiTargetXyX,
                                   midiTargetXyY, midiTargetXyDepth, midiTargetSpread, midiTargetSkew, midiTargetLeftCross,
                                   midiTargetRightCross };

    EnvRuntimeValues readEnvRuntimeValues() const noexcept;
    KeyTrackRuntimeValues readKeyTrackRuntimeValues(int lane) const noexcept;
    void stepKeyTrackLaneOverControlStep(size_t lane, bool hold, float& target) noexcept;
    // The lanes on an LFO page, before the LFOs of the sample run: each moves
    // one column of its LFO's settings.
    void routeKeyTrackLanesToLfos(const std::array<KeyTrackRuntimeValues, 4>& lanes, bool hold,
                                  std::array<LfoRuntimeValues, jorv::qnt::numLfos>& lfoSettings) noexcept;
    // The lanes on the chorus page (and lanes on no page), after the LFOs of the sample.
    void routeKeyTrackLanesToChorus(const std::array<KeyTrackRuntimeValues, 4>& lanes, bool hold,
                                    std::array<float, jorv::qnt::numCoreParameters>& coreModulated,
                                    std::array<std::array<float, jorv::qnt::numMainSideControls>, 2>& perSideModulation,
                                    CustomTapSnapshot& workingTapMap) noexcept;

    // The MIDI control map's writers (message thread) and learn (any thread).
    void writeMidiControlModeToState();
    void writeMidiControlLaneToState(int lane);
    LearnedMidiControlSource getLearnedMidiControlSource() const noexcept;
    // The editor's lane edit: the lane's fields, its glide restarted, the state
    // written, and the custom map chosen when another mode was on.
    void setMidiControlLane(int lane, const MidiControlLane& values);
    MidiControlLane getMidiControlLane(int lane) const;
    void setMidiControlMode(int mode);
    int getMidiControlMode() const noexcept { return std::clamp(midiControlMode.load(), 0, 6); }

    // The macros and custom-lane targets on the sample's modulated values.
    void applyMidiControlMode(int mode, const MidiControlRuntime& sources, std::array<float, jorv::qnt::numCoreParameters>& coreModulated,
                              std::array<std::array<float, jorv::qnt::numMainSideControls>, 2>& perSideModulation,
                              CustomTapSnapshot& workingTapMap) const noexcept;
    void applyMidiControlLaneTarget(int target, float laneOutput, std::array<float, jorv::qnt::numCoreParameters>& coreModulated,
                                    std::array<std::array<float, jorv::qnt::numMainSideControls>, 2>& perSideModulation,
                                    CustomTapSnapshot& workingTapMap) const noexcept;

    // Blob control targets (message thread).
    bool isBlobControlTargetIdValid(juce::StringRef id) const;
    juce::String normalisedBlobControlTargetId(int axis, const juce::String& id) const;
    juce::String getBlobControlTargetId(int axis) const;
    void setBlobControlTargetId(int axis, const juce::String& id);

    // What the envelope and key-track pages show; read only while no block runs
    // (the display block carries them across threads).
    jorv::qnt::EnvelopeDisplay readEnvelopeDisplay() const noexcept;
    const jorv::qnt::KeyTrackDisplay& readKeyTrackDisplay() const noexcept { return keyTrackDisplay; }

    // The editor says while it is open, so the envelope follower keeps its
    // readings exact at every sample even while no control moves.
    void setEditorShowingModulation(bool showing) noexcept { editorShowingModulation.store(showing, std::memory_order_relaxed); }
    bool isEditorShowingModulation() const noexcept { return editorShowingModulation.load(std::memory_order_relaxed); }

private:
    using BlockContext = jorv::qnt::BlockContext;
    using SampleFrame = jorv::qnt::SampleFrame;

    // The audio block driver's stages, in the order processBlock runs them
    // (engine/AudioBlockDriver.cpp unless a file is named).
    void clearSurplusOutputs(juce::AudioBuffer<float>& buffer) noexcept;
    void dispatchBlockMidiToProgramSelection(const juce::MidiBuffer& midi);
    HostTiming decideHostTiming() noexcept;                          // engine/HostTempo.cpp
    void publishHostTiming(const HostTiming& timing) noexcept;       // engine/HostTempo.cpp
    void readBlockParameterFlags(BlockContext& block) noexcept;
    void readModulationBlockFlags(BlockContext& block) noexcept;      // modulation/ModulationMerge.cpp
    void clearKeyTrackNotes(bool clearStampCounter) noexcept;         // modulation/KeyTracking.cpp
    void finishEmptyBlock(std::uint64_t blockEnd) noexcept;
    void advanceMidiClockToBlockEnd(std::uint64_t blockEnd) noexcept;
    void clearModulationDisplayForBypass(bool enteringBypass) noexcept;  // modulation/ModulationMerge.cpp
    std::uint32_t followModulationDisplayClears(bool forgetAnyway) noexcept; // modulation/ModulationMerge.cpp
    void bindBlockChannels(juce::AudioBuffer<float>& buffer, BlockContext& block) noexcept;
    void measureInputSilence(BlockContext& block) const noexcept;
    void evaluateSilentChange(BlockContext& block) noexcept;
    void prepareModulationBlock(BlockContext& block) noexcept;        // modulation/ModulationMerge.cpp
    void serveBlockStartFlush(BlockContext& block) noexcept;
    void beginChannelEngineBlock(const BlockContext& block) noexcept;                   // engine/ChannelEngineDriver.cpp
    void clearServedWetFlushRequest(BlockContext& block) noexcept;
    void dispatchSampleMidiEvent(const juce::MidiMessage& message, int position, SampleFrame& frame, BlockContext& block);
    void loadPresetFromMidiNote(const juce::MidiMessage& message) noexcept;
    void dispatchModulationMidiEvent(const juce::MidiMessage& message, SampleFrame& frame) noexcept; // modulation/ModulationMerge.cpp
    void readSampleInput(SampleFrame& frame, const BlockContext& block) const noexcept;
    static void readRunInput(jorv::qnt::RunInput& input, const BlockContext& block, int start, int n) noexcept;
    void analyseInputSample(SampleFrame& frame, BlockContext& block) noexcept;          // engine/OutputStage.cpp
    void takeSharedRampValues(SampleFrame& frame) noexcept;                             // engine/ParameterSmoothing.cpp
    void runEnvelopeFollowerStage(SampleFrame& frame, BlockContext& block) noexcept;    // modulation/ModulationMerge.cpp
    void runModulationSources(SampleFrame& frame, BlockContext& block) noexcept;        // modulation/ModulationMerge.cpp
    void readSideOverrides(BlockContext& block) const noexcept;                         // engine/PerSideMerge.cpp
    void mergePerSideValues(SampleFrame& frame, BlockContext& block) noexcept;          // engine/PerSideMerge.cpp
    bool levelModulationAtRest(const BlockContext& block) const noexcept;              // modulation/ModulationMerge.cpp
    bool controlsHoldStill(const BlockContext& block) const noexcept;
    void computeSampleControls(SampleFrame& frame, BlockContext& block) noexcept;
    void renderRun(SampleFrame& frame, BlockContext& block, int runEnd) noexcept;
    void beginSample(SampleFrame& frame, BlockContext& block, juce::MidiBufferIterator& nextEvent, juce::MidiBufferIterator endOfEvents, int i);
    void computeControlPoint(SampleFrame& frame, BlockContext& block, juce::MidiBufferIterator& nextEvent,
                             juce::MidiBufferIterator endOfEvents, int index, int previousPoint);
    void renderMovingControls(SampleFrame& frame, BlockContext& block, juce::MidiBufferIterator& nextEvent,
                              juce::MidiBufferIterator endOfEvents);
    void takeControlPoint(jorv::qnt::ControlPoint& point, const SampleFrame& frame, BlockContext& block) noexcept; // engine/ChannelEngineDriver.cpp
    void applyControls(const jorv::qnt::ControlPoint& a, const jorv::qnt::ControlPoint& b, float t, const BlockContext& block) noexcept;
    void advanceMotionClock(const BlockContext& block, int samples = 1) noexcept;                        // modulation/ModulationMerge.cpp
    void publishMetersAndActivity(const BlockContext& block) noexcept;                  // engine/OutputStage.cpp
    void publishModulationDisplayBlock(const SampleFrame& frame, BlockContext& block) noexcept; // modulation/ModulationMerge.cpp

    // Envelope, key-track and MIDI control stages of the sample loop
    // (modulation/EnvelopeFollower.cpp, KeyTracking.cpp, MidiControlMap.cpp).
    void prepareEnvelopeBlock(BlockContext& block) noexcept;
    void prepareKeyTrackBlock(BlockContext& block) noexcept;
    void takeMidiControlLanes() noexcept;
    void noteBlockMidiControlEvents(BlockContext& block, const juce::MidiBuffer& midi) const noexcept;
    std::array<float, 2> envelopeSourcePair(int source, const SampleFrame& frame, BlockContext& block) noexcept;
    jorv::qnt::EnvelopeDetector::Result followEnvelopeSample(const SampleFrame& frame, BlockContext& block,
                                                             const jorv::qnt::EnvRuntimeValues& settings) noexcept;
    void followEnvelopeThroughRun(SampleFrame& frame, BlockContext& block, int runEnd) noexcept;
    float perSideRoutingBase(int control, int side, const std::array<float, jorv::qnt::numCoreParameters>& coreModulated) const noexcept;
    void runMidiControlSources(SampleFrame& frame, BlockContext& block) noexcept;
    void applyMidiControlMap(SampleFrame& frame, BlockContext& block) noexcept;
    float evaluateMidiControlLane(int lane) noexcept;
    bool midiControlSourcesAtRest(const BlockContext& block) const noexcept;
    void resetMidiControlSources() noexcept;
    void publishMidiControlLanes();

    // Input stage (engine/InputStage.cpp).
    std::array<float, 2> shapeEnvelopeInput(const SampleFrame& frame, BlockContext& block, bool postInputFilter) noexcept;
    float envelopeInputGain(const SampleFrame& frame, BlockContext& block) noexcept;
    void filterEngineInputs(jorv::qnt::RunInput& input, const BlockContext& block) noexcept;
    void filterEngineInputSample(jorv::qnt::RunInput& input, int k, const BlockContext& block) noexcept;

    // Wet path flush (engine/WetPathFlush.cpp).
    void flushWetPath() noexcept;

    // Parameter smoothing (engine/ParameterSmoothing.cpp). The ramps belong to
    // the audio thread: call these from it, or while no block runs; message-thread
    // code asks for a snap with requestSmoothedValuesSnap instead.
    void setSmoothedTargets() noexcept;
    void setImmediateSmoothedValues() noexcept;
    void readSmoothingSources(std::array<float, jorv::qnt::ramp::count>& sources) const noexcept;
    float readStoredSideValue(int control, int side) const noexcept;                    // engine/PerSideMerge.cpp

    // Preparation and reset of the neighbouring subsystems' per-sample state.
    void prepareModulationState() noexcept;   // modulation/ModulationMerge.cpp
    void resetModulationState() noexcept;     // modulation/ModulationMerge.cpp

    jorv::qnt::EngineState engine;
    // Channel engines, their driver's state and the output chain with grit and meters.
    jorv::qnt::ChorusEngine chorus;
    jorv::qnt::StandaloneMidiClock midiClock;

    std::atomic<int> audioBlockCounter { 0 };
    std::atomic<bool> audioBypassed { false };
    std::atomic<bool> keyTrackResetRequest { false };
    std::atomic<bool> editorShowingModulation { false };
    std::atomic<bool> smoothedValuesSnapRequest { false };

    // Published tempo and clock state (editor, tap display, motion recorder).
    std::atomic<float> currentBpm { 120.0f };
    std::atomic<bool> midiClockDetected { false };
    std::atomic<bool> midiClockTransportRunning { false };
    jorv::qnt::PublishedRecord<jorv::qnt::BlockTempo> lastBlockTempo;

    // The modulation display block and the oscillator phases of the latest
    // block, both written at the end of each block (modulation/ModulationMerge.cpp).
    jorv::qnt::ModulationDisplayBlock modulationDisplay;
    jorv::qnt::PublishedOscillatorPhases oscillatorPhases;

    // LFO and Perlin states and their rates (audio thread; prepared and reset
    // while no block runs). Six working LFO settings of the sample, kept here
    // so the display capture can read them.
    std::array<jorv::qnt::LfoOscillatorState, jorv::qnt::numLfos> lfoStates {};
    jorv::qnt::LfoStepRates lfoRates;
    jorv::qnt::PerlinMotionState perlinMotion;
    jorv::qnt::PerlinRates perlinRates;
    void captureModulationDisplay(const SampleFrame& frame, BlockContext& block) noexcept;      // modulation/ModulationDisplay.cpp
    void readLfoBlockValues(BlockContext& block) noexcept;                                        // modulation/LfoProcessing.cpp

    // Wet-path flush level: 0 none, 1 flush once the input is quiet, 2 flush
    // regardless. Editing code only raises it (raiseWetFlushRequest); the audio
    // thread lowers it once served.
    std::atomic<int> wetFlushRequest { 0 };

    //==========================================================================
    // Envelope follower, key tracking and MIDI control sources: audio thread only,
    // except the published lanes and the learn capture.
    jorv::qnt::EnvelopeDetector envelopeDetector;
    jorv::qnt::HeldNoteTable heldNotes;
    std::array<jorv::qnt::KeyTrackLaneState, jorv::qnt::numKeyTrackLanes> keyTrackLanes {};
    jorv::qnt::KeyTrackDisplay keyTrackDisplay;
    std::uint32_t servedDisplayClearRequests = 0; // the display clears keyTrackDisplay has followed

    jorv::qnt::MidiControlSourceTables midiControlSources;
    MidiControlRuntime midiControlInput;
    MidiControlRuntime midiControlRuntime;
    // The input and coefficient of the last glide step that left the runtime
    // where it was (midiControlGlideSettled): until either changes, so would
    // every further step.
    MidiControlRuntime midiControlSettledInput;
    float midiControlSettledCoefficient = 0.0f;
    bool midiControlGlideSettled = false;
    std::array<float, 4> midiControlLaneValues {};
    std::array<bool, 4> midiControlLaneInitialised {};
    std::array<jorv::qnt::MidiControlGlideWeight, 4> midiControlLaneWeights {};
    jorv::qnt::LearnedMidiControlCapture learnedMidiControlSource;

    // The lanes as the message thread last stored them, each with a generation
    // that a reload or an edit advances; the audio thread takes a whole copy
    // once per block and restarts the glide of a lane whose generation moved.
    struct PublishedMidiControlLanes
    {
        std::array<MidiControlLane, 4> lanes {};
        std::array<std::uint32_t, 4> generations {};
    };
    jorv::qnt::PublishedRecord<PublishedMidiControlLanes> publishedMidiControlLanes;
    std::array<std::uint32_t, 4> midiControlLaneGenerations {}; // message thread
    PublishedMidiControlLanes audioMidiControlLanes;              // audio thread

    //==========================================================================
    // Root settings mirrored into the state tree.
    std::atomic<double> manualTempoBpm { 120.0 }; // read by the audio thread once per block
    int motionRecordQuantizeIndex = 1;
    std::atomic<int> midiControlMode { 0 }; // read by the audio thread once per block
    bool stereoMirrorVisualSwapped = false;

    //==========================================================================
    // MIDI control lanes and motion lanes: guarded by stateLock.
    std::array<MidiControlLane, numMidiControlLanes> midiControlLanes {};
    std::array<MotionEditLane, numMotionLanes> motionEditLanes {};
    std::vector<MotionArmBaseline> motionArmBaselines;
    // Changes noted while another thread (a host saving or restoring) held
    // stateLock. Pushed only by parameterChanged on the message thread (the
    // tap-map feed runs under its writer's stateLock, so its try-lock never
    // fails); taken only under stateLock.
    static constexpr std::size_t maxPendingMotionPoints = 512;
    jorv::qnt::BoundedHandOverQueue<MotionPointCapture, maxPendingMotionPoints> pendingMotionPoints;
    void recordMotionPointLocked(const MotionPointCapture& point);
    void recordPendingMotionPointsLocked();
    // The audio side of the lanes: allocated once, never replaced or freed
    // while the processor lives.
    std::unique_ptr<std::array<jorv::qnt::MotionRuntimeLane, numMotionLanes>> motionRuntimeLanes {
        std::make_unique<std::array<jorv::qnt::MotionRuntimeLane, numMotionLanes>>()
    };
    // The audio thread's search position per lane, and the generation it belongs to.
    std::array<std::atomic<int>, numMotionLanes> motionPlaybackCursor {};
    std::array<std::atomic<std::uint32_t>, numMotionLanes> motionPlaybackSeenGeneration {};
    // The segment each lane's playback found last; the audio thread's own.
    std::array<jorv::qnt::MotionSegment, numMotionLanes> motionPlaybackSegments {};
    // The whole loops each lane's phase held at its last sample; the audio thread's own.
    std::array<double, numMotionLanes> motionPlaybackLoops {};
    void emptyMotionLane(int laneIndex);
    void countMotionLanesLocked(int& withMotion, int& recording) const;
    void restoreMotionBaselines(const std::vector<MotionRestoreValue>& restores);
    float evaluateMotionLaneChecked(int lane, float phase, std::uint32_t expectedGeneration, bool checkGeneration) noexcept;
    void collectMotionBlockLanes(BlockContext& block) noexcept;
    void applyMotionLanesToCoreAndTapMap(SampleFrame& frame, const BlockContext& block) noexcept; // modulation/MotionPlayback.cpp

    // The corners as the audio thread reads them (modulation/MorphCorners.cpp).
    jorv::qnt::PublishedRecord<jorv::qnt::MorphCornerSet> publishedMorphCorners;
    jorv::qnt::MorphCornerSet audioMorphCorners;        // audio thread only
    std::uint32_t audioMorphCornersVersion = 0;         // audio thread only
    void copyMorphCornersForBlock(BlockContext& block) noexcept;

    // The state code's helpers (state/*.cpp).
    void writeRootSettingsToState(juce::ValueTree& root);
    void readRestoredRootSettings(const juce::ValueTree& root);
    void loadMotionLanesFromState(const juce::ValueTree& root);
    void clearPublishedDisplayRecords() noexcept;

    //==========================================================================
    // Custom tap map members are added here.
    jorv::qnt::CustomTapMapModel customTapMap;

    // The write frame of every custom tap map writer (taps/CustomTapWriteScope.h).
    class CustomTapWriteScope;
    template <typename Edit>
    void editCustomTap(int tap, Edit&& edit);
    void writeCustomTapGlobal(float CustomTapSnapshot::*field, const juce::Identifier& property, float value);
    void writeCustomTapScope(bool spreadControl, int scope);
    void writeCustomTapForScope(bool spreadControl, int scope, float value);
    void writeWholeCustomTapMap(const CustomTapSnapshot& map);
    void storeCustomTapMapPropertiesToState(juce::ValueTree& node, const CustomTapSnapshot& map);

    //==========================================================================
    // Per-side store (engine/MainSideControls.cpp), indexed by control 0..4.
    // The message thread writes it; the audio thread reads the side values
    // and active flags. Each field is an atomic, so no read is a data race;
    // a read that mixes two writes lasts at most one block.
    std::array<std::atomic<int>, jorv::qnt::numMainSideControls> mainSideScope {};
    std::array<std::atomic<float>, jorv::qnt::numMainSideControls> mainSideLeftValue {}, mainSideRightValue {};
    std::array<std::atomic<float>, jorv::qnt::numMainSideControls> mainSideLeftVirtualValue {}, mainSideRightVirtualValue {};
    std::array<std::atomic<bool>, jorv::qnt::numMainSideControls> mainSideLeftActive {}, mainSideRightActive {};
    // The locked, guarded write of one control's properties.
    void storeMainSideControlUnderStateLock(int control);
    // Sets one control's store: the scope, both sides' values (the virtual
    // values equal to them) and both active flags.
    void fileMainSideControl(int control, int scope, float left, float right, bool leftActive, bool rightActive) noexcept;

    // The width-lane gesture record (engine/WidthLaneGesture.cpp): written by
    // the message thread, read by any thread without waiting.
    jorv::qnt::WidthLaneGestureRecord widthLaneGesture;
    // A whole-state restore ends a running gesture without filing it.
    void abandonWidthLaneGesture() noexcept;

    // The level and tone de-zippers of the modulation merge (audio thread;
    // modulation/LevelDezipper.cpp) and the override bits the per-side merge
    // last used.
    jorv::qnt::LevelDezippers levelDezippers;
    unsigned mergedSideOverrides = 0;
    void runLevelDezipper(SampleFrame& frame, const BlockContext& block) noexcept;
    void runSideFeedbackDezipper(SampleFrame& frame, const BlockContext& block) noexcept;
    friend struct JorvQNTPerSideTestAccess;

    // Stages of the modulation merge that belong to their sources.

    //==========================================================================
    // 17: state lock, watched subtrees, writing guards
    juce::CriticalSection stateLock;
    jorv::qnt::WatchedValueTrees watchedStateTrees;
    bool writingCustomTapState = false;
    bool writingMainSideState = false;
    bool writingMorphState = false;
    std::atomic<bool> motionSuppressRecording { false };
    bool stateListenersAttached = false;

    // Set by the audio block driver for the length of each audio callback,
    // with the thread that runs it.
    std::atomic<bool> insideAudioCallback { false };
    std::atomic<std::thread::id> audioCallbackThread {};
    static_assert(std::atomic<std::thread::id>::is_always_lock_free);

    // True while this thread is inside an audio callback: what it writes to the
    // state comes from the callback, not from a user.
    bool isCallingFromAudioCallback() const noexcept
    {
        return insideAudioCallback.load() && audioCallbackThread.load() == std::this_thread::get_id();
    }

    // Listener internals (core/StateListeners.cpp). The counts tell the tests
    // which reactions ran; message thread only.
    struct StateListenerCounts
    {
        int customTapMapReloads = 0, morphReloads = 0, mainSideReloads = 0, midiLaneReloads = 0;
        int motionChangesNoted = 0, motionBaselinesUpserted = 0;
    };
    StateListenerCounts stateListenerCounts;
    int stateCallbackDepth = 0;
    class StateCallbackScope;
    void reloadCustomTapMapUnlessWriting();
    void reloadMorphCapturesUnlessWriting();
    void reloadMainSideControlsUnlessWriting();
    void reloadMidiControlLanes();
    void reactToModelChildChange(const juce::ValueTree& parent, const juce::ValueTree& child);
    void feedCustomTapGlobalToMotion(const juce::ValueTree& map, const juce::Identifier& property);
    bool applyRootSetting(const juce::Identifier& property);
    bool isStateRoot(const juce::ValueTree& tree) const { return tree.isValid() && tree == valueTreeState.state; }
    friend struct JorvQNTAudioProcessorTestAccess;
    friend struct JorvQNTStateTestAccess;

    // 18: host programs. hostProgramLock guards the slots alone: it is held
    // while slots are read, written or swapped, never across a restore. The
    // current index is read by any host thread, the audio thread included.
    juce::CriticalSection hostProgramLock;
    std::array<HostProgramSlot, numHostPrograms> hostProgramSlots;
    juce::MemoryBlock initialStateBlock;
    std::atomic<int> currentHostProgram { 0 };
    std::atomic<int> pendingHostProgram { -1 };
    void appendHostProgramSlots(juce::ValueTree& copy);

    // 19: MIDI program selection. The three settings are read by the audio
    // thread; the bank values (per MIDI channel 1..16) belong to it.
    std::atomic<bool> midiProgramChangeEnabled { true };
    std::atomic<bool> midiPresetNoteLoadingEnabled { false };
    std::atomic<int> midiPresetNoteChannel { 0 };
    std::array<int, 16> midiBankSelectMsb {};
    std::array<int, 16> midiBankSelectLsb {};
    std::atomic<long long> pendingMidiProgramIndex { -1 };

    // 20: the latest MIDI-loaded preset; the count is raised after the record
    // is written and the lock released.
    mutable juce::CriticalSection midiLoadedPresetLock;
    juce::File midiLoadedPresetFile;
    bool midiLoadedInitialState = true;
    std::atomic<int> midiPresetLoadCount { 0 };

    // 21: the program-change list cache, guarded by its own lock, which is
    // held only while the record is read or replaced.
    mutable juce::CriticalSection programChangePresetCacheLock;
    mutable jorv::qnt::ProgramChangePresetCache programChangePresetCache;
    std::vector<juce::File> mergedPresetFiles() const;

    // 24: preset slide. hostProgramSwitchLock guards the slide members and
    // lets program switches, slot stores and the host's state calls take
    // turns when a host calls from another thread than the timer's; the audio
    // thread never takes it. Lock order: hostProgramSwitchLock, stateLock,
    // hostProgramLock.
    juce::CriticalSection hostProgramSwitchLock;
    std::atomic<int> presetSlideDurationMs { 0 };
    std::vector<PresetSlideTarget> hostProgramSlideTargets;
    juce::MemoryBlock hostProgramSlideTargetState;
    double hostProgramSlideStartMs = -1000.0;
    int hostProgramSlideLengthMs = 0;
    jorv::qnt::MillisecondClock millisecondClock { jorv::qnt::systemMillisecondClock };
    bool startHostProgramSlide(const juce::MemoryBlock& chunk, int durationMs);
    int presetSlideLengthMs(int durationMs) const;
    void setSlideTargetsTo(bool endValues);


    // 26: dry audition
    std::atomic<bool> dryAuditionEnabled { false };
    std::atomic<int> requestedControlInterval { 0 }; // read by the audio thread once per block

    // 27: the remembered preset identity, under its own lock.
    mutable juce::CriticalSection presetIdentityLock;
    juce::File rememberedPresetFile;
    juce::File rememberedEditedFromFile;
    juce::String rememberedPresetLabel { "INIT" };

    // 28: edit history, message thread only.
    std::vector<EditorHistoryEntry> editorHistory;
    int editorHistoryIndex = -1;
    bool editorHistoryChangePending = false;
    bool editorHistoryActionOpen = false;
    bool restoringEditorHistory = false;
    bool lastEditorHistoryRestoreWasParameter = false;
    int editorHistoryRestoreCount = 0;
    double lastEditorHistoryChangeMs = 0.0;
    juce::String pendingEditorHistoryActionName;
    double editorHistoryNowMs();
    // Raised by a host restore on whatever thread it comes; the history
    // starts again from the live patch when the message thread next uses it.
    std::atomic<bool> editorHistoryResetRequest { false };
    void takeEditorHistoryResetRequest();
    void stepEditorHistory(int target, bool forward);
    friend struct JorvQNTEditorHistoryTestAccess;

    static BusesProperties makeBuses();
    void writeRootDefaults();
    void registerMotionParameterListeners();
    void unregisterMotionParameterListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JorvQNTAudioProcessor)
};
