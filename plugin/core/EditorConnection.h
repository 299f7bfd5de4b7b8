#pragma once

#include "plugin/engine/OutputMeters.h"
#include "plugin/modulation/ModulationDisplayBlock.h"
#include "plugin/taps/TapDisplaySnapshot.h"

#include <juce_core/juce_core.h>

namespace juce
{
class AudioProcessorValueTreeState;
class UndoManager;
}

namespace jorv::qnt
{
class CustomTapMap;
class EditorHistory;
class MainSideControlStore;
class MorphCorners;
class MotionRecorder;
class PatchRandomiserControl;
class PresetLibrary;
class ProgramBank;

// Everything the editor, its pages and its timer may ask of the plug-in, so
// that no editor file needs the processor's own header. Only the message
// thread calls it. The components it hands out state their own threading
// rules at the top of their headers; the readings of the audio thread below
// are lock-free copies of what the latest block published.
//
// A flat list, grouped by area; a page that needs something new adds it to
// its group here. Implementations only forward: what a service does lives in
// the component or the processor that owns it.
class EditorConnection
{
public:
    virtual ~EditorConnection() = default;

    // Parameters and their undo; a plain-value write notifies the host and the state's listeners at once.
    virtual juce::AudioProcessorValueTreeState& getValueTreeState() = 0;
    virtual juce::UndoManager& getUndoManager() = 0;
    virtual void setParameterPlainValue(const char* parameterId, float plainValue, bool withGesture) = 0;

    // The components the pages edit, by reference; they live as long as the plug-in.
    virtual EditorHistory& getEditorHistory() = 0;
    virtual PresetLibrary& getPresetLibrary() = 0;
    virtual ProgramBank& getProgramBank() = 0;
    virtual MotionRecorder& getMotionRecorder() = 0;
    virtual MainSideControlStore& getMainSideControlStore() = 0;
    virtual CustomTapMap& getCustomTapMap() = 0;
    virtual PatchRandomiserControl& getPatchRandomiser() = 0;

    // Whole-sound actions: INIT, the dry audition (BYPASS) and the manual tempo.
    virtual void initialiseSound() = 0;
    virtual void setDryAuditionEnabled(bool enabled) = 0;
    virtual bool isDryAuditionEnabled() const = 0;
    virtual void setManualTempoBpm(double bpm) = 0;

    // What the audio thread published with its latest block, and the rate it runs at.
    virtual float getCurrentBpm() const = 0;
    virtual int getAudioBlockCounter() const = 0;
    virtual LevelMeterSnapshot getInputLevelMeter() const = 0;
    virtual LevelMeterSnapshot getOutputLevelMeter() const = 0;
    virtual ModulationDisplayValues readModulationDisplayBlock() const = 0;
    virtual double getEngineSampleRate() const = 0;

    // What the tap pages and the creature paint from, built on each call.
    virtual TapDisplaySnapshot getTapDisplaySnapshot() const = 0;

    // The editor says while it is open (the envelope follower then keeps its readings exact).
    virtual void setEditorShowingModulation(bool showing) = 0;

    // ---- Main view: the XY morph corners that edits of the main-view
    // controls also program while the morph is on.
    virtual MorphCorners& getMorphCorners() = 0;

    // ---- Play view (the creature): the activity of the latest block, whether
    // audio is really flowing, and how the stereo picture is shown.
    virtual AudioActivitySnapshot getAudioActivity() const = 0;
    virtual bool isAudioBypassed() const = 0;
    virtual bool isProcessingSuspended() const = 0;
    virtual bool isStereoMirrorVisualSwapped() const = 0;

    // ---- Key-tracking page: CLR asks the audio thread to forget the held
    // notes and the last note at the start of its next block.
    virtual void requestKeyTrackClear() = 0;

    // ---- LFO page: RND, INIT and the LFO clipboard blank the meters, the
    // activity record and the modulation display until the next audio block.
    virtual void clearPublishedDisplays() = 0;

    // ---- Meters and toggles: the CMP switch. A Shift-click asks the audio
    // thread for a makeup match and shows it held at once; a plain click lets
    // a held match go. The switch's caption reads the held flag.
    virtual void requestMakeupMatch() = 0;
    virtual void requestMakeupRelease() = 0;
    virtual bool isMakeupMatchHeld() const = 0;

    // ---- Main view: bypass, sync and captions. BYPASS asks the audio
    // thread to clear the wet path (the level only rises, never falls); the
    // tempo display reads the standalone MIDI clock's flags as published; the
    // typed tempo is also written into the state root, under the state lock.
    virtual void raiseWetFlushRequest(int level) = 0;
    virtual bool isStandaloneMidiClockTempo() const = 0;
    virtual bool isStandaloneMidiClockRunning() const = 0;
    virtual void storeManualTempoInState(double bpm) = 0;

    // ---- Play view (the creature), playing it: the parameter ids its body
    // sides' axes play (axis 0 left X, 1 left Y, 2 right X, 3 right Y), and
    // the description naming the edit in progress, which the creature's tap
    // sculpts and body gestures set at their start.
    virtual juce::String getBlobControlTargetId(int axis) const = 0;
    virtual bool isBlobControlTargetIdValid(juce::StringRef id) const = 0;
    virtual void setPendingEditDescription(const juce::String& description) = 0;
    virtual juce::String getPendingEditDescription() const = 0;
};
} // namespace jorv::qnt
