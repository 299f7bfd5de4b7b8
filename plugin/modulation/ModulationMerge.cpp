#include "plugin/core/JorvQNTProcessor.h"

// The modulation engine's places in the audio block driver. Until the sources
// are wired in, nothing modulates: the modulated values equal the smoothed ones.

// Sets block.midiControlMode (0..6) and block.motionPlaybackActive.
void JorvQNTAudioProcessor::readModulationBlockFlags(BlockContext& block) noexcept
{
    block.midiControlMode = std::clamp(midiControlMode.load(std::memory_order_relaxed), 0, 6);
    block.motionPlaybackActive = false;

    // The MIDI control lanes as last published.
    takeMidiControlLanes();
}

// Copies the morph corners and the runtime values of the
// envelope, key tracking and LFOs for the block, and sets
// block.morphCornersCopied, anyLfo, lfoToEnvelope, levelModulation, slewGuard
// and modulationNeeded. Runs after the tap snapshot (block.tapSnapshot) is taken.
void JorvQNTAudioProcessor::prepareModulationBlock(BlockContext& block) noexcept
{
    block.morphCornersCopied = false;
    block.anyLfo = false;
    block.lfoToEnvelope = false;
    // Any MIDI control mode may move level values at control rate.
    block.levelModulation = block.midiControlMode != 0;
    block.slewGuard = block.levelModulation || block.motionPlaybackActive;
    block.modulationNeeded = false;

    // Envelope slots and key-track lanes that can move a value.
    prepareEnvelopeBlock(block);
    prepareKeyTrackBlock(block);
}

// Whether level modulation (a MIDI control mode, level motion lanes or LFOs)
// can move a value inside this block: only while a MIDI control source or the
// level and tone de-zipper is still gliding. Until those are wired in,
// nothing glides, and a chosen MIDI control mode without MIDI moves nothing.
bool JorvQNTAudioProcessor::levelModulationAtRest(const BlockContext& block) const noexcept
{
    return midiControlSourcesAtRest(block);
}

// Receives frame.coreBase/utilityBase/morph and
// the block's copies; adds the MIDI control sources, processLfos (when
// block.modulationNeeded), the MIDI control map (block.midiControlMode != 0)
// and the motion lanes (block.motionPlaybackActive) to frame.coreModulated,
// utilityModulated and perSideModulation, clamps the core values and runs the
// level and tone de-zipper.
void JorvQNTAudioProcessor::runModulationSources(SampleFrame& frame, BlockContext& block) noexcept
{
    runMidiControlSources(frame, block);

    // Key-track lanes on the chorus page (processLfos runs them after its LFOs).
    if (block.modulationNeeded)
    {
        if (! frame.workingTapMapCopied)
        {
            frame.workingTapMap = block.tapSnapshot;
            frame.workingTapMapCopied = true;
        }
        routeKeyTrackLanesToChorus(block.keyTracks, frame.keyTrackHold, frame.coreModulated, frame.perSideModulation, frame.workingTapMap);
    }

    applyMidiControlMap(frame, block);

    for (auto& value : frame.coreModulated)
        value = std::clamp(value, 0.0f, 127.0f);
}

// Advances the motion clock while motion playback is active.
void JorvQNTAudioProcessor::advanceMotionClock(const BlockContext&) noexcept
{
}

// Publishes the modulation display block and marks it valid. Until the
// modulation sources are wired in, only the oscillator phases are published,
// for the tap display to read while no valid block exists.
void JorvQNTAudioProcessor::publishModulationDisplayBlock() noexcept
{
    oscillatorPhases.publish(chorus.chorusPhases[0], chorus.chorusPhases[1], chorus.driftPhase);
}

void JorvQNTAudioProcessor::clearModulationSnapshot() noexcept
{
    modulationDisplay.clear();
}

// Preparation: marks the level and per-side feedback de-zippers uninitialised.
void JorvQNTAudioProcessor::prepareModulationState() noexcept
{
    envelopeDetector.prepare(engine.sampleRate);
}

// Reset: LFO runtime states, Perlin offsets and state, envelope follower,
// MIDI control source values and lanes, de-zippers.
void JorvQNTAudioProcessor::resetModulationState() noexcept
{
    envelopeDetector.reset();
    resetMidiControlSources();
}
