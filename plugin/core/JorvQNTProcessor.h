#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/core/ParameterIds.h"
#include "plugin/core/ParameterPointers.h"

#include <array>
#include <atomic>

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

    //==========================================================================
    // Access for the editor, the tests and the other subsystems.
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    const jorv::qnt::RawParameterPointers& getRawParameterPointers() const noexcept { return rawParameterPointers; }
    juce::CriticalSection& getStateLock() noexcept { return stateLock; }
    const juce::MemoryBlock& getInitialStateBlock() const noexcept { return initialStateBlock; }

    //==========================================================================
    // State, programs (state/StateChunk.cpp, state/HostPrograms.cpp)
    void copyCurrentStateToBlock(juce::MemoryBlock& block, bool includeHostProgramSlots, bool keepPresetLocalSettings);
    bool restoreStateTree(juce::ValueTree tree, bool preserveMotion);
    static juce::ValueTree makeStateTreeFromBinary(const void* data, int sizeInBytes);
    void storeCurrentHostProgramSlot();
    bool loadHostProgramSlot(int index);
    bool applyHostProgramState(const juce::MemoryBlock& chunk);
    bool loadMidiProgramPresetIndex(long long index);
    void advanceHostProgramSlide();
    void cancelHostProgramSlide();

    // Requests taken by the processor timer (latest request wins).
    void requestMidiPresetIndex(long long index) noexcept { pendingMidiPresetIndex.store(index); }
    void requestHostProgram(int index) noexcept { pendingHostProgram.store(index); }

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

    //==========================================================================
    // Root settings mirrored into the state tree.
    double manualTempoBpm = 120.0;
    int motionRecordQuantizeIndex = 1;
    int midiControlMode = 0;
    bool stereoMirrorVisualSwapped = false;
    std::array<bool, 23> randomLocks {};
    bool randomLocksEnabled = false;

    //==========================================================================
    // Custom tap map members are added here.

    //==========================================================================
    // 17: state lock, watched subtrees, writing guards
    juce::CriticalSection stateLock;
    juce::Array<juce::ValueTree> watchedStateTrees;
    bool writingCustomTapState = false;
    bool writingMainSideState = false;
    bool writingMorphState = false;
    std::atomic<bool> motionSuppressRecording { false };
    bool stateListenersAttached = false;

    // 18: host programs
    juce::CriticalSection hostProgramLock;
    std::array<HostProgramSlot, numHostPrograms> hostProgramSlots;
    juce::MemoryBlock initialStateBlock;
    int currentHostProgram = 0;
    std::atomic<int> pendingHostProgram { -1 };

    // 19: MIDI program selection
    bool midiProgramChangeEnabled = true;
    bool midiPresetNoteLoadingEnabled = false;
    int midiPresetNoteChannel = 0;
    std::atomic<long long> pendingMidiPresetIndex { -1 };

    // 20: program-change preset
    juce::CriticalSection programChangePresetLock;
    juce::File lastProgramChangePresetFile;
    bool programChangeLoadedInit = true;

    // 23
    int programChangeGlideMs = 0;

    // 24: preset slide
    std::vector<PresetSlideTarget> presetSlideTargets;
    juce::MemoryBlock presetSlideTargetChunk;
    double presetSlideStartMs = -1000.0;
    double presetSlideDurationMs = 0.0;

    // 26: dry audition
    std::atomic<bool> dryAuditionEnabled { false };

    static BusesProperties makeBuses();
    void writeRootDefaults();
    void registerMotionParameterListeners();
    void unregisterMotionParameterListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JorvQNTAudioProcessor)
};
