#include "plugin/core/JorvQNTProcessor.h"

// The modulation engine's places in the audio block driver. Until the sources
// are wired in, nothing modulates: the modulated values equal the smoothed ones.

// Sets block.midiControlMode (0..6) and block.motionPlaybackActive.
void JorvQNTAudioProcessor::readModulationBlockFlags(BlockContext& block) noexcept
{
    block.midiControlMode = std::clamp(midiControlMode.load(std::memory_order_relaxed), 0, 6);
    block.motionPlaybackActive = false;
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
}

// Whether level modulation (a MIDI control mode, level motion lanes or LFOs)
// can move a value inside this block although its inputs stand still: only
// while a de-zipper is still gliding towards its input, or while the sides
// the per-side merge takes from their own values changed since it last ran
// (a side's feedback then starts a fade).
bool JorvQNTAudioProcessor::levelModulationAtRest(const BlockContext& block) const noexcept
{
    return levelDezippers.atRest() && block.sideOverrides == mergedSideOverrides;
}

// Polyphonic and channel pressure, control change
// and pitch bend feed the MIDI control sources and the learn capture.
// frame.noteTriggered and frame.restart are already set by the driver.
void JorvQNTAudioProcessor::dispatchModulationMidiEvent(const juce::MidiMessage&, SampleFrame&) noexcept
{
}

// Receives frame.coreBase and frame.inL/inR plus the
// sidechain pointers of the block; shapeEnvelopeInput gives the gained (and,
// for "Post IFLT", filtered) pair. Runs the envelope follower with its ENV-page
// LFOs and motion lanes.
void JorvQNTAudioProcessor::runEnvelopeFollowerStage(SampleFrame&, BlockContext&) noexcept
{
}

// The shared part of the modulation merge, in its fixed order. Every stage
// clamps what it changes before the next one reads it.
void JorvQNTAudioProcessor::runModulationSources(SampleFrame& frame, BlockContext& block) noexcept
{
    // The MIDI control sources glide towards their latest values (every sample, in every mode).
    glideMidiControlSources(frame, block);

    // The LFOs, the XY morph and key tracking act here when the block needs modulation.

    if (block.midiControlMode != 0)
        applyMidiControlMap(frame, block);

    if (block.motionPlaybackActive)
        applyCoreMotionLanes(frame, block);

    for (auto& value : frame.coreModulated)
        value = std::clamp(value, 0.0f, 127.0f);

    runLevelDezipper(frame, block);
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
    levelDezippers.markUninitialised();
}

// Reset: LFO runtime states, Perlin offsets and state, envelope follower,
// MIDI control source values and lanes, de-zippers.
void JorvQNTAudioProcessor::resetModulationState() noexcept
{
    levelDezippers.markUninitialised();
}
