#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/core/ParameterIds.h"
#include "plugin/core/ParameterPointers.h"
#include "plugin/engine/AudioEngine.h"
#include "plugin/modulation/MotionRuntimeLanes.h"
#include "plugin/state/MillisecondClock.h"
#include "plugin/core/WatchedValueTrees.h"
#include "plugin/taps/CustomTapMapModel.h"
#include "plugin/taps/TapDisplaySnapshot.h"
#include "plugin/taps/TapRecipes.h"

#include <array>
#include <atomic>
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
    void requestMidiPresetIndex(long long index) noexcept { pendingMidiPresetIndex.store(index); }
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

    // Motion lanes as the message thread keeps them (modulation/MotionState.cpp).
    struct MotionEditPoint
    {
        float seconds = 0.0f;
        float beats = 0.0f;
        float value = 0.0f;
    };
    struct MotionEditLane
    {
        juce::String parameterId;
        MotionTarget target;
        std::vector<MotionEditPoint> points;
        float loopSeconds = 0.0f;
        float loopBeats = 0.0f;
        float syncOffsetBeats = 0.0f;
        bool holdsMotion = false;
        bool recording = false;
        bool changed = false;
        bool syncRecorded = false;
    };
    static constexpr int numMotionLanes = jorv::qnt::numMotionLanes;
    void appendMotionStateToTree(juce::ValueTree& parent) const;
    void writeMotionStateToState();
    void publishMotionLaneToRuntime(int laneIndex);
    void clearAllMotionLanes();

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

    // Per-side override state the motion feed asks for (engine/MainSideControls.cpp,
    // engine/WidthLaneGesture.cpp).
    bool isMainSideControlActive(int control, int side) const;
    bool isWidthLaneGestureActive() const;

    //==========================================================================
    // The editor's edit history (state/EditorHistory.cpp) and the preset
    // identity the processor remembers while editors come and go
    // (state/PresetIdentity.cpp). Message thread only.
    struct EditorHistoryEntry
    {
        int kind = 0; // 0 whole state, 1 one parameter
        juce::MemoryBlock state;
        juce::String actionName;
        juce::File presetFile;
        juce::File editedFromFile;
        juce::String presetLabel { "INIT" };
        juce::String parameterId;
        std::array<float, 2> normalisedValues {};
    };
    EditorHistoryEntry makeEditorHistoryEntry(juce::MemoryBlock state, const juce::String& actionName,
                                              const juce::MemoryBlock* previousState) const;
    void noteEditorHistoryStateChanged(const juce::String& actionName);
    bool flushPendingEditorHistory(bool force);
    void prepareEditorHistoryAction();
    void commitEditorHistoryAction(const juce::String& actionName);
    void restoreEditorHistorySnapshot(const EditorHistoryEntry& entry);
    bool restoreEditorHistoryParameterValue(const EditorHistoryEntry& entry, bool useValueAfter);
    // One step back or forward; true when the history moved.
    bool undoEditorHistory();
    bool redoEditorHistory();
    // An opening editor keeps the history it finds; an action a closed editor
    // left open is closed, and an empty history gets its "Initial state"
    // (state/EditorHistoryOpening.cpp).
    void openEditorHistoryForEditor();

    void getRememberedEditorPresetIdentity(juce::File& presetFile, juce::File& editedFromFile, juce::String& presetLabel) const;
    void rememberEditorPresetIdentity(const juce::File& presetFile, const juce::File& editedFromFile, const juce::String& presetLabel);

    std::vector<EditorHistoryEntry> editorHistory;
    int editorHistoryIndex = -1;
    bool editorHistoryChangePending = false;
    bool editorHistoryActionOpen = false;
    bool restoringEditorHistory = false;
    bool lastEditorHistoryRestoreWasParameter = false;
    int editorHistoryRestoreCount = 0;
    double lastEditorHistoryChangeMs = 0.0;
    juce::String pendingEditorHistoryActionName;

    // The preset set MIDI program changes use, by slot (an empty file for a
    // gap); empty without an active set (state/PerformanceSet.cpp).
    std::vector<juce::File> activePresetSetFilesForProgramChanges() const;

    // Presets loaded by MIDI program change, for the editor: a counter the
    // processor timer raises after each load, and what the last load was.
    int getProgramLoadCount() const noexcept { return programLoadCount.load(); }
    bool didLastProgramChangeLoadInit() const
    {
        const juce::ScopedLock lock(programChangePresetLock);
        return programChangeLoadedInit;
    }
    juce::File getLastProgramChangePresetFile() const
    {
        const juce::ScopedLock lock(programChangePresetLock);
        return lastProgramChangePresetFile;
    }
    bool isHostProgramSlideRunning() const
    {
        const juce::ScopedLock lock(hostProgramSwitchLock);
        return ! hostProgramSlideTargets.empty();
    }

    // Motion recorder status as the editor shows it. The generation is raised
    // whenever lanes are armed, recorded, muted or cleared.
    int getMotionGeneration() const noexcept { return motionGeneration.load(); }
    bool isMotionRecordArmed() const noexcept { return motionRecordArmed.load(); }
    bool isMotionRecording() const noexcept { return motionRecording.load(); }
    bool isMotionPlaybackMuted() const noexcept { return motionGlobalMute.load(); }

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

    // MIDI program selection (state/MidiProgramSelection.cpp).
    void processMidiProgramSelectionMessage(const juce::MidiMessage& message);

    // Key tracking (modulation/KeyTracking.cpp).
    void processKeyTrackMidiMessage(const juce::MidiMessage& message);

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
    void clearKeyTrackNotes() noexcept;                               // modulation/KeyTracking.cpp
    void finishEmptyBlock(std::uint64_t blockEnd) noexcept;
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
    void analyseInputSample(SampleFrame& frame, BlockContext& block) noexcept;          // engine/OutputStage.cpp
    void advanceCoreRamps(SampleFrame& frame) noexcept;                                 // engine/ParameterSmoothing.cpp
    void runEnvelopeFollowerStage(SampleFrame& frame, BlockContext& block) noexcept;    // modulation/ModulationMerge.cpp
    void advanceMorphRamps(SampleFrame& frame) noexcept;                                // engine/ParameterSmoothing.cpp
    void runModulationSources(SampleFrame& frame, BlockContext& block) noexcept;        // modulation/ModulationMerge.cpp
    void readSideOverrides(BlockContext& block) const noexcept;                         // engine/PerSideMerge.cpp
    void mergePerSideValues(SampleFrame& frame, BlockContext& block) noexcept;          // engine/PerSideMerge.cpp
    void advanceLateRamps(SampleFrame& frame) noexcept;                                 // engine/ParameterSmoothing.cpp
    bool levelModulationAtRest(const BlockContext& block) const noexcept;              // modulation/ModulationMerge.cpp
    bool controlsHoldStill(const BlockContext& block) const noexcept;
    void computeSampleControls(SampleFrame& frame, BlockContext& block) noexcept;
    void renderRun(SampleFrame& frame, BlockContext& block, int runEnd) noexcept;
    void beginChannelEngineRun(SampleFrame& frame, BlockContext& block) noexcept;       // engine/ChannelEngineDriver.cpp
    void advanceMotionClock(const BlockContext& block) noexcept;                        // modulation/ModulationMerge.cpp
    void publishMetersAndActivity(const BlockContext& block) noexcept;                  // engine/OutputStage.cpp
    void publishModulationDisplayBlock() noexcept;                                      // modulation/ModulationMerge.cpp

    // Input stage (engine/InputStage.cpp).
    std::array<float, 2> shapeEnvelopeInput(const SampleFrame& frame, BlockContext& block, bool postInputFilter) noexcept;
    void setInputStageControls(SampleFrame& frame, BlockContext& block) noexcept;
    void filterEngineInputs(jorv::qnt::RunInput& input, const BlockContext& block) noexcept;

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

    // Wet-path flush level: 0 none, 1 flush once the input is quiet, 2 flush
    // regardless. Editing code only raises it (raiseWetFlushRequest); the audio
    // thread lowers it once served.
    std::atomic<int> wetFlushRequest { 0 };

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
    // The audio side of the lanes, and the generation of each the message side last published.
    std::unique_ptr<std::array<jorv::qnt::MotionRuntimeLane, numMotionLanes>> motionRuntimeLanes {
        std::make_unique<std::array<jorv::qnt::MotionRuntimeLane, numMotionLanes>>()
    };
    std::array<std::uint32_t, numMotionLanes> motionPublishedGenerations {};
    std::atomic<bool> motionGlobalMute { false };
    std::atomic<bool> motionRecording { false };
    int motionRecordingLane = 0;
    int motionUsedLaneCount = 0;
    std::atomic<double> motionClockSeconds { 0.0 };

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
    // The per-side store's root properties of one control (engine/MainSideControls.cpp).
    jorv::qnt::MainSideStoredControl readStoredMainSideControl(int control) const;
    void storeMainSideControlToState(int control, const jorv::qnt::MainSideStoredControl& values);

    //==========================================================================
    // 17: state lock, watched subtrees, writing guards
    juce::CriticalSection stateLock;
    jorv::qnt::WatchedValueTrees watchedStateTrees;
    bool writingCustomTapState = false;
    bool writingMainSideState = false;
    bool writingMorphState = false;
    std::atomic<bool> motionSuppressRecording { false };
    bool stateListenersAttached = false;

    // Set by the audio block driver for the length of each audio callback.
    std::atomic<bool> insideAudioCallback { false };
    // Motion recording is armed (the recorder owns it; the listeners read it).
    std::atomic<bool> motionRecordArmed { false };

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

    // 19: MIDI program selection
    bool midiProgramChangeEnabled = true;
    std::atomic<bool> midiPresetNoteLoadingEnabled { false }; // read by the audio thread
    std::atomic<int> midiPresetNoteChannel { 0 };               // read by the audio thread
    std::atomic<long long> pendingMidiPresetIndex { -1 };

    // 20: program-change preset
    juce::CriticalSection programChangePresetLock;
    juce::File lastProgramChangePresetFile;
    bool programChangeLoadedInit = true;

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

    // Editor-facing counters and the remembered preset identity.
    std::atomic<int> programLoadCount { 0 };
    std::atomic<int> motionGeneration { 0 };
    mutable juce::CriticalSection presetIdentityLock;
    juce::File rememberedPresetFile;
    juce::File rememberedEditedFromFile;
    juce::String rememberedPresetLabel { "INIT" };

    // 26: dry audition
    std::atomic<bool> dryAuditionEnabled { false };

    static BusesProperties makeBuses();
    void writeRootDefaults();
    void registerMotionParameterListeners();
    void unregisterMotionParameterListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JorvQNTAudioProcessor)
};
