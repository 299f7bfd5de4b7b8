/*
 * Turns each editor call into a call on the processor or on a component fetched from it, mostly
 * the audio engine. Components are looked up again on each call, so the only member is the
 * processor reference, which must stay valid as long as this object is used. Getters for
 * components return live references, while meters, displays and activity come back as values. Two
 * methods gather several components for a free function, and two write state themselves: the
 * manual tempo property and the pending edit description.
 */
#include "plugin/core/ProcessorEditorConnection.h"

#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/InitSound.h"
#include "plugin/state/StateStore.h"
#include "plugin/taps/TapDisplay.h"

namespace jorv::qnt
{
juce::AudioProcessorValueTreeState& ProcessorEditorConnection::getValueTreeState() { return processor.getValueTreeState(); }
juce::UndoManager& ProcessorEditorConnection::getUndoManager() { return processor.getUndoManager(); }

void ProcessorEditorConnection::setParameterPlainValue(const char* parameterId, float plainValue, bool withGesture)
{
    processor.setParameterPlainValue(parameterId, plainValue, withGesture);
}

EditorHistory& ProcessorEditorConnection::getEditorHistory() { return processor.getEditorHistory(); }
PresetLibrary& ProcessorEditorConnection::getPresetLibrary() { return processor.getPresetLibrary(); }
ProgramBank& ProcessorEditorConnection::getProgramBank() { return processor.getProgramBank(); }
MotionRecorder& ProcessorEditorConnection::getMotionRecorder() { return processor.getMotionRecorder(); }
MainSideControlStore& ProcessorEditorConnection::getMainSideControlStore() { return processor.getMainSideControlStore(); }
CustomTapMap& ProcessorEditorConnection::getCustomTapMap() { return processor.getCustomTapMap(); }
PatchRandomiserControl& ProcessorEditorConnection::getPatchRandomiser() { return processor.getPatchRandomiser(); }

void ProcessorEditorConnection::initialiseSound()
{
    // The full qualification is needed: inside this member the bare name would find the member
    // itself, which takes no arguments, and hide the free function. The braces fill the parameter
    // object by position, so their order must follow its declaration. The state lock is handed
    // over here, not taken.
    jorv::qnt::initialiseSound({ processor.getValueTreeState(), processor.getUndoManager(), processor.getStateStore().getStateLock(),
                                 processor.getAudioEngine(), processor.getCustomTapMap(), processor.getMainSideControlStore(),
                                 processor.getMorphCorners(), processor.getMotionRecorder() });
}
void ProcessorEditorConnection::setDryAuditionEnabled(bool enabled) { processor.getAudioEngine().setDryAuditionEnabled(enabled); }
bool ProcessorEditorConnection::isDryAuditionEnabled() const { return processor.getAudioEngine().isDryAuditionEnabled(); }
// Reaches the engine only. The state tree keeps its old tempo until storeManualTempoInState is
// called as well.
void ProcessorEditorConnection::setManualTempoBpm(double bpm) { processor.getAudioEngine().setManualTempoBpm(bpm); }

float ProcessorEditorConnection::getCurrentBpm() const { return processor.getAudioEngine().getCurrentBpm(); }
int ProcessorEditorConnection::getAudioBlockCounter() const { return processor.getAudioEngine().getAudioBlockCounter(); }
LevelMeterSnapshot ProcessorEditorConnection::getInputLevelMeter() const { return processor.getAudioEngine().getInputLevelMeter(); }
LevelMeterSnapshot ProcessorEditorConnection::getOutputLevelMeter() const { return processor.getAudioEngine().getOutputLevelMeter(); }
ModulationDisplayValues ProcessorEditorConnection::readModulationDisplayBlock() const { return processor.getAudioEngine().readModulationDisplayBlock(); }
// The rate the engine reports it was prepared with, asked of the engine and not of the processor.
double ProcessorEditorConnection::getEngineSampleRate() const { return processor.getAudioEngine().getPreparedSampleRate(); }

TapDisplaySnapshot ProcessorEditorConnection::getTapDisplaySnapshot() const
{
    // Qualified for the same reason as in initialiseSound: the member of the same name would hide
    // the free function.
    return jorv::qnt::getTapDisplaySnapshot(processor.getCustomTapMap(), processor.getMainSideControlStore(), processor.getAudioEngine(),
                                            processor.getRawParameterPointers());
}

void ProcessorEditorConnection::setEditorShowingModulation(bool showing) { processor.getAudioEngine().setEditorShowingModulation(showing); }

MorphCorners& ProcessorEditorConnection::getMorphCorners() { return processor.getMorphCorners(); }

AudioActivitySnapshot ProcessorEditorConnection::getAudioActivity() const { return processor.getAudioEngine().getAudioActivity(); }
bool ProcessorEditorConnection::isAudioBypassed() const { return processor.getAudioEngine().isAudioBypassed(); }
// Suspension is asked of the processor itself, whereas bypass above is asked of the engine, so the
// two answers are independent here.
bool ProcessorEditorConnection::isProcessingSuspended() const { return processor.isSuspended(); }
bool ProcessorEditorConnection::isStereoMirrorVisualSwapped() const { return processor.getAudioEngine().stereoMirrorVisualSwapped; }
// Key-tracking page.
void ProcessorEditorConnection::requestKeyTrackClear() { processor.getAudioEngine().requestKeyTrackReset(); }
// ---- LFO page.
void ProcessorEditorConnection::clearPublishedDisplays() { processor.getAudioEngine().requestPublishedDisplayClear(); }
// ---- Meters and toggles.
void ProcessorEditorConnection::requestMakeupMatch() { processor.getAudioEngine().requestMakeupMatchFromSwitch(); }
void ProcessorEditorConnection::requestMakeupRelease() { processor.getAudioEngine().requestMakeupReleaseFromSwitch(); }
bool ProcessorEditorConnection::isMakeupMatchHeld() const { return processor.getAudioEngine().isMakeupHeld(); }

// ---- Main view: bypass, sync and captions.
void ProcessorEditorConnection::raiseWetFlushRequest(int level) { processor.getAudioEngine().raiseWetFlushRequest(level); }
bool ProcessorEditorConnection::isStandaloneMidiClockTempo() const { return processor.getAudioEngine().isStandaloneMidiClockDetected(); }
bool ProcessorEditorConnection::isStandaloneMidiClockRunning() const
{
    return processor.getAudioEngine().isStandaloneMidiClockTransportRunning();
}
void ProcessorEditorConnection::storeManualTempoInState(double bpm)
{
    // Held until the method returns, so the property write below happens under the same lock that
    // initialiseSound passes on.
    const juce::ScopedLock lock(processor.getStateStore().getStateLock());
    // The null undo manager keeps the write out of the undo history. The tempo is stored as given:
    // 400.0 goes in as 400.0, since no clamp is applied here.
    processor.getValueTreeState().state.setProperty(stateid::manualTempoBpmProperty, bpm, nullptr);
}

// ---- Play view, playing the creature.
juce::String ProcessorEditorConnection::getBlobControlTargetId(int axis) const { return processor.getAudioEngine().getBlobControlTargetId(axis); }
bool ProcessorEditorConnection::isBlobControlTargetIdValid(juce::StringRef id) const
{
    return processor.getAudioEngine().isBlobControlTargetIdValid(id);
}
void ProcessorEditorConnection::setPendingEditDescription(const juce::String& description)
{
    // Text and flag are set together. The flag lets an empty description that was set be told from
    // none set, so it is raised for an empty string too.
    processor.pendingEditDescription = description;
    processor.pendingEditDescriptionSet = true;
}
// Returns a copy of the text alone, without consulting the flag.
juce::String ProcessorEditorConnection::getPendingEditDescription() const { return processor.pendingEditDescription; }
} // namespace jorv::qnt
