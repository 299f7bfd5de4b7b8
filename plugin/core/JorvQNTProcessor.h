#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/core/ParameterIds.h"
#include "plugin/core/ParameterPointers.h"
#include "plugin/core/ProcessorEditorConnection.h"
#include "plugin/engine/AudioEngine.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/MillisecondClock.h"
#include "plugin/state/StateGuards.h"
#include "plugin/taps/CustomTapMap.h"
#include "plugin/taps/PatchRandomiserControl.h"
#include "plugin/taps/TapDisplaySnapshot.h"
#include "plugin/taps/TapRecipes.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace jorv::qnt
{
class PresetLibrary;
class EditorHistory;
class ProgramBank;
class StateStore;
}

// The one object the host creates per plug-in instance: an adapter between
// the host and the components. It answers the framework's calls (prepare,
// process, state, programs, buses, editor), holds the parameters, and wires
// the components to each other:
// - the audio engine (engine/AudioEngine.h): everything the audio thread
//   touches, the modulation sources included;
// - the state store (state/StateStore.h): the tree, chunks, restores;
// - the program bank (state/ProgramBank.h): host programs, the preset slide,
//   MIDI program selection;
// - the preset library (state/PresetLibrary.h): folders, files, identity;
// - the edit history (state/EditorHistory.h);
// - the motion recorder and the morph corners (modulation/);
// - the custom tap map, the main/side store and the patch randomiser.
class JorvQNTAudioProcessor : public juce::AudioProcessor,
                              public juce::Timer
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

    //==========================================================================
    // The custom tap map and its subtree (taps/CustomTapMap.h): edited on the
    // message thread, its snapshot read on any thread.
    jorv::qnt::CustomTapMap& getCustomTapMap() noexcept { return customTapMap; }
    const jorv::qnt::CustomTapMap& getCustomTapMap() const noexcept { return customTapMap; }

    // The main/side store and the width-lane drag (engine/MainSideControlStore.h):
    // written on the message thread, read on any thread without a lock.
    jorv::qnt::MainSideControlStore& getMainSideControlStore() noexcept { return mainSideStore; }
    const jorv::qnt::MainSideControlStore& getMainSideControlStore() const noexcept { return mainSideStore; }

    //==========================================================================
    // The patch randomiser's locks and its call (taps/PatchRandomiserControl.h), message thread.
    jorv::qnt::PatchRandomiserControl& getPatchRandomiser() noexcept { return patchRandomiser; }
    const jorv::qnt::PatchRandomiserControl& getPatchRandomiser() const noexcept { return patchRandomiser; }

    //==========================================================================
    // The one way processor-side code sets a host parameter from a plain value:
    // the host is notified and the value-tree state's listeners run at once.
    // Message thread (core/JorvQNTProcessor.cpp).
    void setParameterPlainValue(const char* parameterId, float plainValue, bool withGesture);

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

    // The XY morph corners: their captures, subtree and hand-over (modulation/MorphCorners.h).
    jorv::qnt::MorphCorners& getMorphCorners() noexcept { return morphCorners; }
    const jorv::qnt::MorphCorners& getMorphCorners() const noexcept { return morphCorners; }

    // The audio engine (engine/AudioEngine.h).
    jorv::qnt::AudioEngine& getAudioEngine() noexcept { return audioEngine; }
    const jorv::qnt::AudioEngine& getAudioEngine() const noexcept { return audioEngine; }

    //==========================================================================

    // Makes the editor createEditor returns; tests replace it.
    std::function<juce::AudioProcessorEditor*(JorvQNTAudioProcessor&)> editorFactory;
    // All the editor reaches of the plug-in (core/EditorConnection.h).
    jorv::qnt::EditorConnection& getEditorConnection() noexcept { return editorConnection; }

    //==========================================================================
    // Playing the creature: the name the editor gives the edit in progress,
    // and whether it has set one. Message thread.
    juce::String pendingEditDescription;
    bool pendingEditDescriptionSet = false;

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

    // The audio engine; the models after it are made after it and reached by it
    // through AudioEngineLinks.
    jorv::qnt::AudioEngine audioEngine { { *this, valueTreeState, undoManager, rawParameterPointers, stateGuards, customTapMap, mainSideStore,
                                           motionRecorder, morphCorners, programBank, millisecondClock,
                                           [this](const char* id, float value, bool withGesture)
                                           { setParameterPlainValue(id, value, withGesture); } } };

    // The recorder publishes into the engine's runtime lanes
    // (modulation/MotionRecorderWiring.cpp for what it asks of the engine).
    jorv::qnt::MotionRecorder motionRecorder { valueTreeState, stateGuards.stateLock, rawParameterPointers, customTapMap, audioEngine,
                                               audioEngine.motionPlaybackHandOver() };

    // The XY morph corners; the tree writer raises writingMorphState.
    jorv::qnt::MorphCorners morphCorners { valueTreeState, undoManager, stateGuards.stateLock, stateGuards.writingMorphState,
                                           rawParameterPointers, customTapMap };

    //==========================================================================
    // Custom tap map members are added here.
    jorv::qnt::CustomTapMap customTapMap { { valueTreeState.state, undoManager, stateGuards.stateLock, stateGuards.writingCustomTapState,
                                             [this] { audioEngine.raiseWetFlushRequest(1); } } };

    //==========================================================================
    // Patch randomiser members are added here.
    jorv::qnt::PatchRandomiserControl patchRandomiser { { *this, valueTreeState.state, undoManager, stateGuards.stateLock, rawParameterPointers,
                                                          [this](const char* id, float value, bool withGesture)
                                                          { setParameterPlainValue(id, value, withGesture); },
                                                          [this] { audioEngine.raiseWetFlushRequest(2); } } };

    // Main/side store members are added here.
    jorv::qnt::MainSideControlStore mainSideStore { { valueTreeState.state, undoManager, stateGuards.stateLock,
                                                      stateGuards.writingMainSideState, stateGuards.motionSuppressRecording, rawParameterPointers,
                                                      [this](const char* id, float value, bool withGesture)
                                                      { setParameterPlainValue(id, value, withGesture); } } };

    // 18: the program bank, and what it reaches of the processor (state/ProgramBankLink.cpp).
    class ProgramBankLink;
    std::unique_ptr<jorv::qnt::ProgramBank> programBank;
    std::unique_ptr<jorv::qnt::ProgramBank> makeProgramBank();

    // 21: the preset library, with its own locks.
    std::unique_ptr<jorv::qnt::PresetLibrary> presetLibrary;
    std::unique_ptr<jorv::qnt::PresetLibrary> makePresetLibrary();

    // Read by the preset slide, the edit history and the motion recorder; see setMillisecondClock.
    jorv::qnt::MillisecondClock millisecondClock { jorv::qnt::systemMillisecondClock };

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
