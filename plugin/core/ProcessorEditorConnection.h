#pragma once

#include "plugin/core/EditorConnection.h"

class JorvQNTAudioProcessor;

namespace jorv::qnt
{
// The processor's side of the editor connection: each service forwards to
// the processor or the component that owns it. The processor holds one for
// its whole life and hands it to every editor it makes. Message thread only.
class ProcessorEditorConnection final : public EditorConnection
{
public:
    explicit ProcessorEditorConnection(JorvQNTAudioProcessor& processorToUse) noexcept : processor(processorToUse) {}

    juce::AudioProcessorValueTreeState& getValueTreeState() override;
    juce::UndoManager& getUndoManager() override;
    void setParameterPlainValue(const char* parameterId, float plainValue, bool withGesture) override;

    EditorHistory& getEditorHistory() override;
    PresetLibrary& getPresetLibrary() override;
    ProgramBank& getProgramBank() override;
    MotionRecorder& getMotionRecorder() override;
    MainSideControlStore& getMainSideControlStore() override;
    CustomTapMap& getCustomTapMap() override;
    PatchRandomiserControl& getPatchRandomiser() override;

    void initialiseSound() override;
    void setDryAuditionEnabled(bool enabled) override;
    bool isDryAuditionEnabled() const override;
    void setManualTempoBpm(double bpm) override;

    float getCurrentBpm() const override;
    int getAudioBlockCounter() const override;
    LevelMeterSnapshot getInputLevelMeter() const override;
    LevelMeterSnapshot getOutputLevelMeter() const override;
    ModulationDisplayValues readModulationDisplayBlock() const override;
    double getEngineSampleRate() const override;

    TapDisplaySnapshot getTapDisplaySnapshot() const override;

    void setEditorShowingModulation(bool showing) override;

    MorphCorners& getMorphCorners() override;

    AudioActivitySnapshot getAudioActivity() const override;
    bool isAudioBypassed() const override;
    bool isProcessingSuspended() const override;
    bool isStereoMirrorVisualSwapped() const override;
    // Key-tracking page.
    void requestKeyTrackClear() override;
    // ---- LFO page.
    void clearPublishedDisplays() override;
    // ---- Meters and toggles.
    void requestMakeupMatch() override;
    void requestMakeupRelease() override;
    bool isMakeupMatchHeld() const override;

    // ---- Main view: bypass, sync and captions.
    void raiseWetFlushRequest(int level) override;
    bool isStandaloneMidiClockTempo() const override;
    bool isStandaloneMidiClockRunning() const override;
    void storeManualTempoInState(double bpm) override;

    // ---- Play view, playing the creature.
    juce::String getBlobControlTargetId(int axis) const override;
    bool isBlobControlTargetIdValid(juce::StringRef id) const override;
    void setPendingEditDescription(const juce::String& description) override;
    juce::String getPendingEditDescription() const override;

private:
    JorvQNTAudioProcessor& processor;
};
} // namespace jorv::qnt
