#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/core/ParameterIds.h"
#include "plugin/core/ParameterPointers.h"
#include "plugin/core/ProcessorEditorConnection.h"
#include "plugin/engine/AudioEngine.h"
#include "plugin/modulation/EnvelopeFollower.h"
#include "plugin/modulation/KeyTracking.h"
#include "plugin/modulation/LfoOscillator.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/LevelDezipper.h"
#include "plugin/modulation/MidiControlSources.h"
#include "plugin/modulation/MotionRuntimeLanes.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/modulation/MotionSegment.h"
#include "plugin/modulation/PerlinMotion.h"
#include "plugin/state/MillisecondClock.h"
#include "plugin/core/PublishedRecord.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/state/StateGuards.h"
#include "plugin/taps/CustomTapMap.h"
#include "plugin/taps/PatchRandomiserControl.h"
#include "plugin/taps/TapDisplaySnapshot.h"
#include "plugin/taps/TapRecipes.h"

#include <array>
#include <atomic>
#include <thread>
#include <functional>
#include <memory>
#include <vector>

namespace jorv::qnt
{
class PresetLibrary;
class EditorHistory;
class ProgramBank;
class StateStore;
}

// The one object the host creates per plug-in instance. The class is split by
// concern over several source files (core/, engine/, modulation/, state/, taps/);
// each block of declarations below names the files that define it.
class JorvQNTAudioProcessor : public juce::AudioProcessor,
                              public juce::Timer,
                              private jorv::qnt::MotionRecorderHost
{
public:
    //==========================================================================
    // Records shared with other subsystems and the editor.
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

    // Parameter layout (core/ParameterLayout.cpp)
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==========================================================================
    // Access for the editor, the tests and the other subsystems.
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    const jorv::qnt::RawParameterPointers& getRawParameterPointers() const noexcept { return rawParameterPointers; }

    //==========================================================================
    // The state store (state/StateStore.h): the tree's listeners, chunk writing
    // and reading, migration, normalisation, restores, the state lock and the
    // patch the processor started with.
    jorv::qnt::StateStore& getStateStore() noexcept { return *stateStore; }
    const jorv::qnt::StateStore& getStateStore() const noexcept { return *stateStore; }

    // The program bank (state/ProgramBank.h): the host's program slots, the
    // preset slide and MIDI program selection.
    jorv::qnt::ProgramBank& getProgramBank() noexcept { return *programBank; }
    const jorv::qnt::ProgramBank& getProgramBank() const noexcept { return *programBank; }
    // The clock of the preset slide, the edit history and the motion recorder,
    // replaced under the program bank's switch lock (tests step it by hand).
    void setMillisecondClock(jorv::qnt::MillisecondClock clock);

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
    // The custom tap map and its subtree (taps/CustomTapMap.h): edited on the
    // message thread, its snapshot read on any thread.
    jorv::qnt::CustomTapMap& getCustomTapMap() noexcept { return customTapMap; }
    const jorv::qnt::CustomTapMap& getCustomTapMap() const noexcept { return customTapMap; }

    // Built on demand on the message thread (taps/TapDisplay.cpp); changes nothing.
    TapDisplaySnapshot getTapDisplaySnapshot() const;
    // The main/side store and the width-lane drag (engine/MainSideControlStore.h):
    // written on the message thread, read on any thread without a lock.
    jorv::qnt::MainSideControlStore& getMainSideControlStore() noexcept { return mainSideStore; }
    const jorv::qnt::MainSideControlStore& getMainSideControlStore() const noexcept { return mainSideStore; }

    //==========================================================================
    // INIT (state/InitSound.cpp), message thread: the sound back to its
    // defaults, parameter by parameter with a host gesture each, inside the
    // undo transaction "Init preset". Recorded motion stays (muted), and so do
    // the host program slots, the random locks and the MIDI program selection.
    // The editor wraps it in its history action and sets the identity.
    void initialiseSound();

    //==========================================================================
    // The patch randomiser's locks and its call (taps/PatchRandomiserControl.h), message thread.
    jorv::qnt::PatchRandomiserControl& getPatchRandomiser() noexcept { return patchRandomiser; }
    const jorv::qnt::PatchRandomiserControl& getPatchRandomiser() const noexcept { return patchRandomiser; }

    //==========================================================================
    // The one way processor-side code sets a host parameter from a plain value:
    // the host is notified and the value-tree state's listeners run at once.
    // Message thread (core/JorvQNTProcessor.cpp).
    void setParameterPlainValue(const char* parameterId, float plainValue, bool withGesture);

    // A copy of the settings the root-property listener keeps in step with the
    // state tree (state/StateStoreLink.cpp). Message thread.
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
    // The preset library (state/PresetLibrary.h): preset folders and files, the
    // factory manifest, the performance set, the list MIDI program changes
    // index and the preset identity. It reaches the state road and the program
    // switches through PresetLibraryStateAccess (core/PresetLibraryStateAccess.cpp).
    jorv::qnt::PresetLibrary& getPresetLibrary() noexcept { return *presetLibrary; }
    const jorv::qnt::PresetLibrary& getPresetLibrary() const noexcept { return *presetLibrary; }
    class PresetLibraryStateAccess;

    //==========================================================================
    // The editor's undo and redo (state/EditorHistory.h), message thread.
    jorv::qnt::EditorHistory& getEditorHistory() noexcept { return *editorHistory; }
    const jorv::qnt::EditorHistory& getEditorHistory() const noexcept { return *editorHistory; }

    //==========================================================================
    // The motion recorder: arming, lanes, their state in the patch (modulation/MotionRecorder.h).
    jorv::qnt::MotionRecorder& getMotionRecorder() noexcept { return motionRecorder; }
    const jorv::qnt::MotionRecorder& getMotionRecorder() const noexcept { return motionRecorder; }
    static constexpr int numMotionLanes = jorv::qnt::numMotionLanes;

    // The playback clock: advanced by the audio thread, restarted by the recorder.
    std::atomic<double> motionClockSeconds { 0.0 };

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

    // The XY morph corners: their captures, subtree and hand-over (modulation/MorphCorners.h).
    jorv::qnt::MorphCorners& getMorphCorners() noexcept { return morphCorners; }
    const jorv::qnt::MorphCorners& getMorphCorners() const noexcept { return morphCorners; }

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
    static constexpr int numMidiControlLanes = jorv::qnt::numMidiControlLanes;
    // Clamped into its ranges, non-finite Min, Max and Glide giving 0, 127 and 24.
    static MidiControlLane sanitisedMidiControlLane(const MidiControlLane& lane) noexcept;
    // A lane's seven root properties, read with their defaults and clamps, or written clamped.
    static MidiControlLane readMidiControlLane(const juce::ValueTree& root, int lane);
    static void writeMidiControlLane(juce::ValueTree& root, int lane, const MidiControlLane& values);

    //==========================================================================

    // Makes the editor createEditor returns; tests replace it.
    std::function<juce::AudioProcessorEditor*(JorvQNTAudioProcessor&)> editorFactory;
    // All the editor reaches of the plug-in (core/EditorConnection.h).
    jorv::qnt::EditorConnection& getEditorConnection() noexcept { return editorConnection; }

    //==========================================================================
    // Model loaders and initialisers the constructor and restores call in order.
    void initialiseBlobControlAssignments();  // modulation/BlobControlTargets.cpp
    void loadMidiControlLanesFromState();     // modulation/MidiControlMap.cpp

private:
    //==========================================================================
    // 1: undo manager and value-tree state
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState valueTreeState;

    // 2: parameter pointers
    jorv::qnt::RawParameterPointers rawParameterPointers;

    // The state store and what it reaches of the processor (state/StateStoreLink.cpp),
    // made ahead of the models below, which take its lock and guards.
    class StateStoreLink;
    std::unique_ptr<jorv::qnt::StateStore> makeStateStore();
    std::unique_ptr<jorv::qnt::StateStore> stateStore;
    jorv::qnt::StateGuards& stateGuards { jorv::qnt::guardsOf(*stateStore) };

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

    //==========================================================================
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
    void applyControls(const jorv::qnt::ControlPoint& point, const BlockContext& block) noexcept;
    void setSegmentLanes(const jorv::qnt::ControlPoint& a, const jorv::qnt::ControlPoint& b, const jorv::qnt::fastmath::Float8& t, int length,
                         jorv::qnt::RunInput& input, int offset, const BlockContext& block) noexcept;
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
    // MIDI control lanes: guarded by stateLock.
    std::array<MidiControlLane, numMidiControlLanes> midiControlLanes {};
    // The audio side of the motion lanes: allocated once, never replaced or freed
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
    // The recorder publishes into the runtime lanes above
    // (modulation/MotionRecorderWiring.cpp for what it asks of the processor).
    jorv::qnt::MotionRecorder motionRecorder { valueTreeState, stateGuards.stateLock, rawParameterPointers, customTapMap, *this,
                                               { *motionRuntimeLanes, motionPlaybackCursor, motionPlaybackSeenGeneration, motionClockSeconds } };
    double motionRecorderNowMs() override;
    jorv::qnt::BlockTempo motionRecorderBlockTempo() const override;
    MainSideControlSnapshot motionRecorderMainSideSnapshot() const override;
    int motionRecorderQuantizeIndex() const override;
    float motionRecorderLoopPhase(int lane, double beatPosition) const override;
    void restoreMotionBaselines(const std::vector<jorv::qnt::MotionRestoreValue>& restores) override;
    float evaluateMotionLaneChecked(int lane, float phase, std::uint32_t expectedGeneration, bool checkGeneration) noexcept;
    void collectMotionBlockLanes(BlockContext& block) noexcept;
    void applyMotionLanesToCoreAndTapMap(SampleFrame& frame, const BlockContext& block) noexcept; // modulation/MotionPlayback.cpp

    // The XY morph corners; the tree writer raises writingMorphState.
    jorv::qnt::MorphCorners morphCorners { valueTreeState, undoManager, stateGuards.stateLock, stateGuards.writingMorphState,
                                           rawParameterPointers, customTapMap };

    //==========================================================================
    // Custom tap map members are added here.
    jorv::qnt::CustomTapMap customTapMap { { valueTreeState.state, undoManager, stateGuards.stateLock, stateGuards.writingCustomTapState,
                                             [this] { raiseWetFlushRequest(1); } } };

    //==========================================================================
    // Patch randomiser members are added here.
    jorv::qnt::PatchRandomiserControl patchRandomiser { { *this, valueTreeState.state, undoManager, stateGuards.stateLock, rawParameterPointers,
                                                          [this](const char* id, float value, bool withGesture)
                                                          { setParameterPlainValue(id, value, withGesture); },
                                                          [this] { raiseWetFlushRequest(2); } } };

    // Main/side store members are added here.
    jorv::qnt::MainSideControlStore mainSideStore { { valueTreeState.state, undoManager, stateGuards.stateLock,
                                                      stateGuards.writingMainSideState, stateGuards.motionSuppressRecording, rawParameterPointers,
                                                      [this](const char* id, float value, bool withGesture)
                                                      { setParameterPlainValue(id, value, withGesture); } } };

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

    friend struct JorvQNTAudioProcessorTestAccess;
    friend struct JorvQNTStateTestAccess;

    // 18: the program bank, and what it reaches of the processor (state/ProgramBankLink.cpp).
    class ProgramBankLink;
    std::unique_ptr<jorv::qnt::ProgramBank> programBank;
    std::unique_ptr<jorv::qnt::ProgramBank> makeProgramBank();

    // 21: the preset library, with its own locks.
    std::unique_ptr<jorv::qnt::PresetLibrary> presetLibrary;
    std::unique_ptr<jorv::qnt::PresetLibrary> makePresetLibrary();

    // Read by the preset slide, the edit history and the motion recorder; see setMillisecondClock.
    jorv::qnt::MillisecondClock millisecondClock { jorv::qnt::systemMillisecondClock };

    // 26: dry audition
    std::atomic<bool> dryAuditionEnabled { false };
    std::atomic<int> requestedControlInterval { 0 }; // read by the audio thread once per block

    // 28: edit history; what it reaches of the processor (state/EditorHistoryLink.cpp).
    class EditorHistoryLink;
    std::unique_ptr<jorv::qnt::EditorHistory> editorHistory;
    std::unique_ptr<jorv::qnt::EditorHistory> makeEditorHistory();

    // What every editor of this processor is given to reach it.
    jorv::qnt::ProcessorEditorConnection editorConnection { *this };

    static BusesProperties makeBuses();
    void writeRootDefaults();
    void registerMotionParameterListeners();
    void unregisterMotionParameterListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JorvQNTAudioProcessor)
};
