#include "plugin/state/InitSound.h"

#include "plugin/core/StateIdentifiers.h"
#include "plugin/engine/AudioEngine.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/taps/CustomTapMap.h"

#include <cmath>

namespace jorv::qnt
{
namespace ids = stateid;

// INIT resets the sound, not the session: it never restores a whole state,
// because that would also empty the host program slots, delete recorded
// motion and reset the random locks and the MIDI program selection, none of
// which belong to the sound.
void initialiseSound(const SoundModels& models)
{
    auto& [valueTreeState, undoManager, stateLock, audioEngine, customTapMap, mainSideStore, morphCorners, motionRecorder] = models;

    // Disarmed first, so the resets below are not recorded as motion.
    motionRecorder.setMotionRecordArmed(false);
    undoManager.beginNewTransaction("Init preset");

    // One gesture per parameter, so a host records each reset as an edit.
    for (auto* parameter : valueTreeState.processor.getParameters())
    {
        const float defaultValue = parameter->getDefaultValue();
        if (std::abs(parameter->getValue() - defaultValue) <= 1.0e-5f)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(defaultValue);
        parameter->endChangeGesture();
    }

    audioEngine.setDryAuditionEnabled(false);
    // Off before the reset (a reset keeps the on/off state) and after it.
    customTapMap.setCustomTapMapActive(false);
    customTapMap.resetCustomTapMap(true);
    customTapMap.setCustomTapMapActive(false);

    if (auto root = valueTreeState.state; root.isValid())
    {
        const juce::ScopedLock lock(stateLock);
        undoManager.beginNewTransaction("Reset blob controls");
        for (size_t axis = 0; axis < ids::blobControlProperties.size(); ++axis)
            root.setProperty(ids::blobControlProperties[axis], juce::String(blobControlDefaults[axis]), &undoManager);
        audioEngine.stereoMirrorVisualSwapped = false;
        root.setProperty(ids::stereoMirrorVisualSwappedProperty, false, nullptr);
    }

    // Lane by lane: writing one lane to the tree reloads all four from it.
    for (int lane = 0; lane < numMidiControlLanes; ++lane)
    {
        {
            const juce::ScopedLock lock(stateLock);
            audioEngine.midiControlLanes[(size_t) lane] = AudioEngine::MidiControlLane {};
        }
        audioEngine.writeMidiControlLaneToState(lane);
    }
    // New generations: the audio thread restarts every lane's glide.
    audioEngine.publishMidiControlLanes();
    if (audioEngine.getMidiControlMode() != 0)
        audioEngine.setMidiControlMode(0);

    for (int control = 0; control < numMainSideControls; ++control)
        mainSideStore.clearMainSideControlOverrides(control, true);
    for (int corner = 0; corner < 4; ++corner)
        morphCorners.clearMorphCorner(corner);

    if (motionRecorder.getActiveLaneCount() > 0)
        motionRecorder.setMotionMuted(true);

    // The level a whole-state restore uses: every delay line starts clean.
    audioEngine.raiseWetFlushRequest(2);
}
} // namespace jorv::qnt
