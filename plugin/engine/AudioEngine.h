#pragma once

// The audio engine: its records and the component that runs the blocks.
//
// How a block flows (processBlock, engine/AudioBlockDriver.cpp):
//
// 1. Block set-up, once: ramp targets from the parameters, MIDI program
//    selection, host timing, the block's flags (sync, side overrides,
//    modulation), the input's silence test, the silent-change test, the
//    pending wet-path flush, and the engines' block context
//    (ChorusEngine::beginBlock).
//
// 2. Runs, while nothing can move a control (controlsHoldStill: every ramp
//    that advances at rest, no modulation source playing, the tap map
//    settled). The block is cut into runs of samples that share their control
//    values, each lasting until the next MIDI event. A run starts with its
//    first sample's MIDI events, input and controls: the shared ramps'
//    values (takeSharedRampValues), the modulation merge and the per-side
//    merge with the side ramps (computeSampleControls),
//    then what the engines and the output stage derive from them
//    (ChorusEngine::beginRun, for every lane of the chunks to come).
//
// 3. Stretches. The run's input is read, analysed (peaks, transients) and
//    put through the input filter in stretches of up to 32 samples (RunInput),
//    ahead of the engines, with the filters' state in registers.
//
// 4. Chunks. The engines take a stretch in chunks of up to eight samples, one
//    vector lane per sample (ChorusEngine::driveRunChunk: dry gain, feedback
//    duck, phases, both channel engines' voices and delay writes). How long a
//    chunk may be follows from the voices' nearest read (all of a chunk's
//    reads lie behind its first write) and from what could happen between
//    its samples (a flush, engines waking up: ChorusEngine::chunkLength).
//
// 5. Output stage. Placed chunks wait in a queue of up to eight, then go
//    through the output stage as a pipeline (OutputChain::processChunks:
//    wet peak and trim, loudness, makeup gain, soft clip, mix, meters and the
//    idle rule), so that one chunk's chain of dependent steps overlaps with
//    the next one's. A run of one sample skips the queue
//    (ChorusEngine::finishSingleSample).
//
// 6. Moving controls (renderMovingControls). While a control can move, the
//    control stages run at control points only (engine/ControlInterval.h):
//    every controlInterval samples, at the block's first and last samples and
//    at every MIDI event, and at the sample before an event that makes values
//    jump (one that only moves a MIDI map lane's glide target needs no point
//    before it: the segment heads for the event's point). Each point advances the
//    recurrences (ramps, LFOs, glides, Perlin motion, the motion clock) by
//    the samples since the previous one and hands its values to a
//    ControlPoint, which also holds what the chorus and the input window
//    derive at the point (ChorusEngine::takePoint). The samples between two
//    points get those values moving linearly from one point's to the next
//    (setSegmentLanes: lane k of the engines' tables for sample k of a
//    chunk), while the envelope detector hears every input sample and the
//    tap map's glide takes every sample's step. Then the chunk through the
//    engines (as in 4) and, queued as in 5, the output stage, each sample
//    under its own controls (ChorusEngine::driveMovingChunk). Chunks end at
//    points; switches (voice lists, drift, jitter, taming, custom shapes,
//    feedback off, duck) change at points only.
//
// With a control point at every sample (setControlInterval(1)), every path
// gives the result of processing sample by sample, bit for bit; the tests
// compare blocks of one sample with long and irregular blocks, with controls
// at rest and moving.
#include "plugin/core/PublishedRecord.h"
#include "plugin/engine/BlockContext.h"
#include "plugin/engine/EngineState.h"
#include "plugin/engine/MidiClock.h"
#include "plugin/engine/PerSideValues.h"
#include "plugin/engine/WetFlushRequest.h"
#include "plugin/engine/ChorusEngine.h"
#include "plugin/engine/ControlPoint.h"
#include "plugin/engine/OutputMeters.h"
#include "plugin/engine/PublishedClearRequest.h"
#include "plugin/core/ParameterPointers.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/EnvelopeFollower.h"
#include "plugin/modulation/KeyTracking.h"
#include "plugin/modulation/LevelDezipper.h"
#include "plugin/modulation/LfoOscillator.h"
#include "plugin/modulation/MidiControlSources.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/modulation/MotionRuntimeLanes.h"
#include "plugin/modulation/MotionSegment.h"
#include "plugin/modulation/PerlinMotion.h"
#include "plugin/state/MillisecondClock.h"
#include "plugin/state/StateGuards.h"
#include "plugin/taps/CustomTapMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace jorv::qnt
{
class ProgramBank;

// What the audio engine reaches of the plug-in around it: the host's buses,
// play head and wrapper; the parameters; the models the block reads (on the
// audio thread through their lock-free snapshots) and the message-thread
// writers the motion recorder's wiring uses. Given once at construction; each
// referenced object outlives the engine.
struct AudioEngineLinks
{
    juce::AudioProcessor& host;
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::UndoManager& undoManager;
    const RawParameterPointers& rawParameterPointers;
    StateGuards& stateGuards;
    CustomTapMap& customTapMap;
    MainSideControlStore& mainSideStore;
    MotionRecorder& motionRecorder;
    MorphCorners& morphCorners;
    std::unique_ptr<ProgramBank>& programBank;
    MillisecondClock& millisecondClock;
    std::function<void(const char*, float, bool)> setParameterPlainValue;
};

// The audio engine: everything the audio thread touches. It owns the engine's
// records (EngineState), the chorus, the parameter ramps, the standalone MIDI
// clock and the modulation sources (LFOs, Perlin motion, envelope follower,
// key tracking, the MIDI control map's runtime, motion playback, the level
// de-zippers and the modulation display), and runs processBlock's stages.
//
// Threads: processBlock, processBlockBypassed and the block's stages run on
// the audio thread, which takes no lock and allocates nothing; prepareToPlay
// and reset run while no block runs. The message thread edits the MIDI control
// lanes and mode, the blob control targets and the mirrored root settings, and
// answers the motion recorder's host calls; it writes the tree and the held
// MIDI control lanes under the state lock (StateGuards). Everything else
// crosses threads through atomics and published records: the requests, the
// meters and activity, the tempo, the modulation display block, the MIDI
// control lanes' hand-over and the motion lanes' playback hand-over.
class AudioEngine final : public MotionRecorderHost,
                          private AudioEngineLinks // the bodies name the links as members
{
public:
    explicit AudioEngine(AudioEngineLinks links);

    using CustomTapSnapshot = jorv::qnt::CustomTapSnapshot;
    using MainSideControlSnapshot = jorv::qnt::MainSideControlSnapshot;
    static constexpr int numMotionLanes = jorv::qnt::numMotionLanes;

    // The framework's calls, forwarded by the processor (engine/Preparation.cpp,
    // engine/AudioBlockDriver.cpp).
    void prepareToPlay(double sampleRate, int samplesPerBlock);
    void reset();
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&);
    void processBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&);

    // True while this thread is inside an audio callback: what it writes to the
    // state comes from the callback, not from a user.
    bool isCallingFromAudioCallback() const noexcept
    {
        return insideAudioCallback.load() && audioCallbackThread.load() == std::this_thread::get_id();
    }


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

    // The playback clock: advanced by the audio thread, restarted by the recorder.
    std::atomic<double> motionClockSeconds { 0.0 };

    // Playback (modulation/MotionPlayback.cpp). The loop phase of a lane at a
    // beat position (NaN for none) and the motion clock; audio thread and
    // message thread.
    float motionLoopPhase(int lane, double beatPosition) const noexcept;
    // The offsets of the playing lanes of one target kind at the sample's beat
    // position, in lane order, each with its target; returns how many.
    int motionLaneOffsetsOfKind(const jorv::qnt::MotionBlockLanes& lanes, double beatPosition, int kind,
                                jorv::qnt::MotionLaneOffsets& offsets) noexcept;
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

    // Model loaders and initialisers the processor's constructor and restores call in order.
    void initialiseBlobControlAssignments();  // modulation/BlobControlTargets.cpp
    void loadMidiControlLanesFromState();     // modulation/MidiControlMap.cpp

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
    LevelMeterSnapshot getInputLevelMeter() const noexcept { return meterClearRequest.pending() ? LevelMeterSnapshot {} : chorus.output.readInputLevelMeter(); }
    LevelMeterSnapshot getOutputLevelMeter() const noexcept { return meterClearRequest.pending() ? LevelMeterSnapshot {} : chorus.output.readOutputLevelMeter(); }
    AudioActivitySnapshot getAudioActivity() const noexcept { return meterClearRequest.pending() ? AudioActivitySnapshot {} : chorus.output.readAudioActivity(); }

    // The gain-compensation switch: a shift-click asks the audio thread to match
    // and hold the makeup gain, a plain click to let it go; the switch labels
    // itself from isMakeupHeld, which only the audio thread writes.
    void requestMakeupMatch() noexcept { chorus.output.requestMakeupMatch(); }
    void requestMakeupReset() noexcept { chorus.output.requestMakeupReset(); }
    bool isMakeupHeld() const noexcept { return chorus.output.isMakeupHeld(); }
    // Forgets the published meters and activity (a restore's new patch starts from none).
    void clearPublishedMeters() noexcept { chorus.output.clearPublished(); }

    // The rate the engine was last prepared for; any thread (the editor reads
    // it while a host may be preparing on another).
    double getPreparedSampleRate() const noexcept { return preparedSampleRate.load(std::memory_order_relaxed); }

    // The DSP state, for tests and the benchmark; read it only while no block runs.
    const jorv::qnt::EngineState& getEngineState() const noexcept { return engine; }
    const jorv::qnt::ChorusEngine& getChorusEngine() const noexcept { return chorus; }
    const jorv::qnt::StandaloneMidiClockState& getStandaloneMidiClockState() const noexcept { return midiClock.state; }

    // Standalone MIDI clock (engine/MidiClock.cpp).
    void processStandaloneMidiClockMessage(const juce::MidiMessage& message, unsigned long long sampleTime);

    // Modulation display block (modulation/ModulationMerge.cpp).
    void clearModulationSnapshot() noexcept;
    // Any thread: a copy of the latest display block (cleared until a block is published).
    jorv::qnt::ModulationDisplayValues readModulationDisplayBlock() const noexcept { return modulationDisplay.read(); }
    // The oscillator phases of the latest block (any thread).
    auto readOscillatorPhases() const noexcept { return oscillatorPhases.read(); }

    //==========================================================================
    // LFOs, routing, Perlin motion and the XY morph blend (modulation/Lfo*.cpp).
    using LfoRuntimeValues = jorv::qnt::LfoRuntimeValues;
    using EnvRuntimeValues = jorv::qnt::EnvRuntimeValues;
    using KeyTrackRuntimeValues = jorv::qnt::KeyTrackRuntimeValues;
    using CorePerSample = std::array<float, jorv::qnt::numCoreParameters>;
    using PerSideModulation = std::array<std::array<float, jorv::qnt::numMainSideControls>, 2>;

    // Audio thread, once per block per LFO.
    LfoRuntimeValues readLfoRuntimeValues(int lfoIndex) const noexcept;
    // Audio thread: advances LFO lfoIndex by one sample; returns its output -1..1.
    float processLfo(int lfoIndex, const LfoRuntimeValues& values, const HostTiming& timing, bool synced, bool triggerEvent,
                     bool playResetEvent, double beatPosition) noexcept;
    // The output the LFO would give now, without advancing it.
    float previewLfo(int lfoIndex, const LfoRuntimeValues& values) const noexcept;

    void routeLfoToEnv(const LfoRuntimeValues& values, float output, EnvRuntimeValues& env) const noexcept;
    bool mainSideControlActiveForChannel(int control, int side) const noexcept;
    float sideRampValue(int control, int side) const noexcept; // engine/PerSideMerge.cpp
    // The value a routing source moves a side's control from (modulation/LfoRouting.cpp).
    float perSideRoutingBase(int control, int side, const CorePerSample& coreModulated) const noexcept;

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
    // New generations for every lane: the audio thread restarts each glide.
    void publishMidiControlLanes();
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

    //==========================================================================
    // Root settings mirrored into the state tree; the state store's link keeps
    // them in step with the tree (state/StateStoreLink.cpp), message thread.
    std::atomic<double> manualTempoBpm { 120.0 }; // read by the audio thread once per block
    int motionRecordQuantizeIndex = 1;
    std::atomic<int> midiControlMode { 0 }; // read by the audio thread once per block
    bool stereoMirrorVisualSwapped = false;
    std::atomic<bool> dryAuditionEnabled { false };

    // MIDI control lanes: guarded by stateLock.
    std::array<MidiControlLane, numMidiControlLanes> midiControlLanes {};

    // What the motion recorder is given of the playback side.
    MotionPlaybackHandOver motionPlaybackHandOver() noexcept
    {
        return { *motionRuntimeLanes, motionPlaybackCursor, motionPlaybackSeenGeneration, motionClockSeconds };
    }


    //==========================================================================
    // What the tests and the benchmark drive and inspect directly: the stages
    // of one sample's modulation merge and the records they read or publish.
    // Only on the thread that owns the engine while no block runs.
    using BlockContext = jorv::qnt::BlockContext;
    using SampleFrame = jorv::qnt::SampleFrame;
    // The block's modulation flags and copies, then the sources and the
    // per-side merge of one sample (modulation/ModulationMerge.cpp,
    // engine/PerSideMerge.cpp); the envelope stage on its own.
    void readModulationBlockFlags(BlockContext& block) noexcept;
    void prepareModulationBlock(BlockContext& block) noexcept;
    void runModulationSources(SampleFrame& frame, BlockContext& block) noexcept;
    void mergePerSideValues(SampleFrame& frame, BlockContext& block) noexcept;
    bool levelModulationAtRest(const BlockContext& block) const noexcept;
    void runEnvelopeFollowerStage(SampleFrame& frame, BlockContext& block) noexcept;

    jorv::qnt::EngineState& getEngineState() noexcept { return engine; }
    std::array<jorv::qnt::MotionRuntimeLane, numMotionLanes>& getMotionRuntimeLanes() noexcept { return *motionRuntimeLanes; }
    const jorv::qnt::HeldNoteTable& getHeldNotes() const noexcept { return heldNotes; }
    std::atomic<int>& getWetFlushRequestFlag() noexcept { return wetFlushRequest; }
    std::atomic<float>& getCurrentBpmRecord() noexcept { return currentBpm; }
    std::atomic<bool>& getSmoothedValuesSnapRequest() noexcept { return smoothedValuesSnapRequest; }
    jorv::qnt::PublishedRecord<jorv::qnt::BlockTempo>& getLastBlockTempoRecord() noexcept { return lastBlockTempo; }
    jorv::qnt::ModulationDisplayBlock& getModulationDisplayRecord() noexcept { return modulationDisplay; }
    // The audio-callback marks, set as the block driver sets them.
    void markAudioCallback(bool inside, std::thread::id thread) noexcept
    {
        insideAudioCallback.store(inside);
        audioCallbackThread.store(thread);
    }

private:

    // The audio block driver's stages, in the order processBlock runs them
    // (engine/AudioBlockDriver.cpp unless a file is named).
    void clearSurplusOutputs(juce::AudioBuffer<float>& buffer) noexcept;
    void dispatchBlockMidiToProgramSelection(const juce::MidiBuffer& midi);
    HostTiming decideHostTiming() noexcept;                          // engine/HostTempo.cpp
    void publishHostTiming(const HostTiming& timing) noexcept;       // engine/HostTempo.cpp
    void readBlockParameterFlags(BlockContext& block) noexcept;
    void clearKeyTrackNotes(bool clearStampCounter) noexcept;         // modulation/KeyTracking.cpp
    void finishEmptyBlock(std::uint64_t blockEnd) noexcept;
    void advanceMidiClockToBlockEnd(std::uint64_t blockEnd) noexcept;
    void clearModulationDisplayForBypass(bool enteringBypass) noexcept;  // modulation/ModulationMerge.cpp
    std::uint32_t followModulationDisplayClears(bool forgetAnyway) noexcept; // modulation/ModulationMerge.cpp
    void bindBlockChannels(juce::AudioBuffer<float>& buffer, BlockContext& block) noexcept;
    void measureInputSilence(BlockContext& block) const noexcept;
    void evaluateSilentChange(BlockContext& block) noexcept;
    void serveBlockStartFlush(BlockContext& block) noexcept;
    void beginChannelEngineBlock(const BlockContext& block) noexcept;                   // engine/ChannelEngineDriver.cpp
    void clearServedWetFlushRequest(BlockContext& block) noexcept;
    void dispatchSampleMidiEvent(const juce::MidiMessage& message, int position, SampleFrame& frame, BlockContext& block);
    void dispatchModulationMidiEvent(const juce::MidiMessage& message, SampleFrame& frame) noexcept; // modulation/ModulationMerge.cpp
    void readSampleInput(SampleFrame& frame, const BlockContext& block) const noexcept;
    static void readRunInput(jorv::qnt::RunInput& input, const BlockContext& block, int start, int n) noexcept;
    void analyseInputSample(SampleFrame& frame, BlockContext& block) noexcept;          // engine/OutputStage.cpp
    void takeSharedRampValues(SampleFrame& frame) noexcept;                             // engine/ParameterSmoothing.cpp
    void readSideOverrides(BlockContext& block) const noexcept;                         // engine/PerSideMerge.cpp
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
    bool midiEventsOnlyRetargetGlides(juce::MidiBufferIterator event, juce::MidiBufferIterator end, int sample,
                                      const BlockContext& block) const noexcept;
    void noteMidiControlSourcesBeforeEvents() noexcept;
    std::array<float, 2> envelopeSourcePair(int source, const SampleFrame& frame, BlockContext& block) noexcept;
    jorv::qnt::EnvelopeDetector::Result followEnvelopeSample(const SampleFrame& frame, BlockContext& block,
                                                             const jorv::qnt::EnvRuntimeValues& settings) noexcept;
    void followEnvelopeThroughRun(SampleFrame& frame, BlockContext& block, int runEnd,
                                  const CorePerSample* rampsAtRunStart = nullptr) noexcept;
    void runMidiControlSources(SampleFrame& frame, BlockContext& block) noexcept;
    void applyMidiControlMap(SampleFrame& frame, BlockContext& block) noexcept;
    float evaluateMidiControlLane(int lane) noexcept;
    bool midiControlSourcesAtRest(const BlockContext& block) const noexcept;
    void resetMidiControlSources() noexcept;

    // Input stage (engine/InputStage.cpp).
    std::array<float, 2> shapeEnvelopeInput(const SampleFrame& frame, BlockContext& block, bool postInputFilter) noexcept;
    float envelopeInputGain(const SampleFrame& frame, BlockContext& block) noexcept;
    void filterEngineInputs(jorv::qnt::RunInput& input, const BlockContext& block) noexcept;
    void filterEngineInputSamples(jorv::qnt::RunInput& input, int k, int n, const float* lowpass, const float* highpass, const BlockContext& block) noexcept;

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
    std::atomic<double> preparedSampleRate { 44100.0 };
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
    std::array<float, 4> midiControlLaneValues {};
    std::array<bool, 4> midiControlLaneInitialised {};
    // Where the sources stood before the events of the current point's sample.
    MidiControlRuntime midiControlInputBeforeEvents;
    std::array<float, 4> midiControlLaneSourcesBeforeEvents {};
    bool midiControlEventsAtPoint = false;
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
    // What the motion recorder asks of the engine (modulation/MotionRecorderWiring.cpp).
    double motionRecorderNowMs() override;
    jorv::qnt::BlockTempo motionRecorderBlockTempo() const override;
    MainSideControlSnapshot motionRecorderMainSideSnapshot() const override;
    int motionRecorderQuantizeIndex() const override;
    float motionRecorderLoopPhase(int lane, double beatPosition) const override;
    void restoreMotionBaselines(const std::vector<jorv::qnt::MotionRestoreValue>& restores) override;
    void collectMotionBlockLanes(BlockContext& block) noexcept;
    void applyMotionLanesToCoreAndTapMap(SampleFrame& frame, const BlockContext& block) noexcept; // modulation/MotionPlayback.cpp


    // The level and tone de-zippers of the modulation merge (audio thread;
    // modulation/LevelDezipper.cpp) and the override bits the per-side merge
    // last used.
    jorv::qnt::LevelDezippers levelDezippers;
    unsigned mergedSideOverrides = 0;
    void runLevelDezipper(SampleFrame& frame, const BlockContext& block) noexcept;
    void runSideFeedbackDezipper(SampleFrame& frame, const BlockContext& block) noexcept;

    //==========================================================================
    // Set by the audio block driver for the length of each audio callback,
    // with the thread that runs it.
    std::atomic<bool> insideAudioCallback { false };
    std::atomic<std::thread::id> audioCallbackThread {};
    static_assert(std::atomic<std::thread::id>::is_always_lock_free);

    std::atomic<int> requestedControlInterval { 0 }; // read by the audio thread once per block

    // The host's side of the stages that ask about buses, play head and wrapper.
    const juce::AudioProcessor::WrapperType& wrapperType;
    static constexpr auto wrapperType_Standalone = juce::AudioProcessor::wrapperType_Standalone;
    int getTotalNumOutputChannels() const noexcept { return host.getTotalNumOutputChannels(); }
    int getMainBusNumInputChannels() const noexcept { return host.getMainBusNumInputChannels(); }
    const juce::AudioProcessor::Bus* getBus(bool isInput, int busIndex) const noexcept { return host.getBus(isInput, busIndex); }
    juce::AudioPlayHead* getPlayHead() const noexcept { return host.getPlayHead(); }
    int getChannelIndexInProcessBlockBuffer(bool isInput, int busIndex, int channelIndex) const noexcept
    {
        return host.getChannelIndexInProcessBlockBuffer(isInput, busIndex, channelIndex);
    }

    //==========================================================================
    // ---- LFO page: its RND, INIT and the LFO clipboard blank what the old
    // patch showed. The meters, the activity record and the modulation display
    // read as cleared (zeros, not valid) from the request until a block that
    // began after it is published; only the audio thread writes them.
public:
    void requestPublishedDisplayClear() noexcept
    {
        meterClearRequest.request();
        clearModulationSnapshot();
    }

private:
    jorv::qnt::PublishedClearRequest meterClearRequest;

    //==========================================================================
    // ---- Meters and toggles: the CMP switch writes the makeup bytes through
    // these (message thread; the audio thread takes the requests by exchange).
public:
    void requestMakeupMatchFromSwitch() noexcept { chorus.output.writeMakeupMatchFromSwitch(); }
    void requestMakeupReleaseFromSwitch() noexcept { chorus.output.writeMakeupReleaseFromSwitch(); }
    bool isMakeupMatchRequested() const noexcept { return chorus.output.isMakeupMatchRequested(); }
    bool isMakeupReleaseRequested() const noexcept { return chorus.output.isMakeupReleaseRequested(); }

private:

    JUCE_DECLARE_NON_COPYABLE(AudioEngine)
};
} // namespace jorv::qnt
