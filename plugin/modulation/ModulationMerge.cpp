#include "plugin/engine/AudioEngine.h"

#include "plugin/core/Rounding.h"

using namespace jorv::qnt;

// The modulation engine's places in the audio block driver.

namespace
{
// Mix, feedback, the feedback filters, the input filter, input, input
// high-pass and output: the core values the level and tone de-zipper smooths.
bool isLevelOrToneCoreIndex(int index) noexcept
{
    return index == 3 || index == 4 || (index >= 6 && index <= 11);
}

// Whether a playing core lane moves a level or tone value.
bool motionLanesMoveLevels(const MotionBlockLanes& lanes) noexcept
{
    constexpr int coreKind = 1;
    if (! lanes.has(coreKind))
        return false;
    for (int k = 0; k < lanes.count; ++k)
        if (lanes.lanes[(size_t) k].kind == coreKind && isLevelOrToneCoreIndex(lanes.lanes[(size_t) k].primary))
            return true;
    return false;
}
} // namespace

// Sets block.midiControlMode (0..6) and block.motionPlaybackActive.
void AudioEngine::readModulationBlockFlags(BlockContext& block) noexcept
{
    block.midiControlMode = std::clamp(midiControlMode.load(std::memory_order_relaxed), 0, 6);

    // Motion playback and the lanes that play (modulation/MotionPlayback.cpp).
    collectMotionBlockLanes(block);

    // The MIDI control lanes as last published.
    takeMidiControlLanes();
}

// Copies the morph corners and the runtime values of the
// envelope, key tracking and LFOs for the block, and sets
// block.morphCornersCopied, anyLfo, lfoToEnvelope, levelModulation, slewGuard
// and modulationNeeded. Runs after the tap snapshot (block.tapSnapshot) is taken.
void AudioEngine::prepareModulationBlock(BlockContext& block) noexcept
{
    block.displayClearRequestsSeen = followModulationDisplayClears(false);
    readLfoBlockValues(block);
    morphCorners.copyMorphCornersForBlock(block);

    // Until processLfos runs at the block's last sample, the display shows the
    // block's own LFO settings and no LFO output.
    block.displayCapture = {};
    for (size_t i = 0; i < block.lfoValues.size(); ++i)
        for (int c = 0; c < numLfoColumns; ++c)
            block.displayCapture.lfoSettingsBase[i][(size_t) c] = block.displayCapture.lfoSettingsEffective[i][(size_t) c]
                = block.lfoValues[i].column(c);

    block.anyLfo = false;
    block.lfoToEnvelope = false;
    // Any MIDI control mode may move level values at control rate; so may a
    // playing core lane on a level or tone value, and an LFO on a level or
    // tone destination whose wave jumps or is gated.
    block.levelModulation = block.midiControlMode != 0 || (block.motionPlaybackActive && motionLanesMoveLevels(block.motionLanes));
    for (const auto& lfo : block.lfoValues)
    {
        const int page = discreteIndex(lfo.page, 0, 9);
        if (page == 0 || ! (std::fabs(lfo.depth) > 0.000001f))
            continue;
        block.anyLfo = true;
        block.lfoToEnvelope = block.lfoToEnvelope || page == 9;
        const int wave = discreteIndex(lfo.wave, 0, 6);
        const bool steps = (wave >= 2 && wave <= 5) || lfo.interlace / 127.0f > 0.0001f;
        const int dest = discreteIndex(lfo.dest, 0, 27);
        const bool levelOrTone = isLevelOrToneCoreIndex(dest) || dest == 24 || dest == 25;
        block.levelModulation = block.levelModulation || (page == 1 && steps && levelOrTone);
    }
    block.slewGuard = block.levelModulation || block.motionPlaybackActive;

    // Perlin motion lives while its depth is up or on its way there, and
    // while offsets left over glide out.
    const float perlinDepth = readParameter(rawParameterPointers.morphPerlinDepth, parameterFallback<parameterRow("morphPerlinDepth")>);
    block.perlinMoving = perlinDepth > 0.0001f || engine.ramps[ramp::morphPerlinDepth].current > 0.0001f
                      || std::fabs(perlinMotion.perlinOffsetX) > 0.0005f || std::fabs(perlinMotion.perlinOffsetY) > 0.0005f;

    block.modulationNeeded = block.anyLfo || block.lfoToEnvelope || block.morphCornersCopied || block.motionPlaybackActive
                          || block.perlinMoving;

    // Envelope slots and key-track lanes that can move a value.
    prepareEnvelopeBlock(block);
    prepareKeyTrackBlock(block);
}

// Whether level modulation (a MIDI control mode, level motion lanes or LFOs)
// can move a value inside this block although its inputs stand still: only
// while a MIDI control source or a de-zipper is still gliding towards its
// input, or while the sides the per-side merge takes from their own values
// changed since it last ran (a side's feedback then starts a fade). A chosen
// MIDI control mode without MIDI moves nothing.
bool AudioEngine::levelModulationAtRest(const BlockContext& block) const noexcept
{
    return midiControlSourcesAtRest(block) && levelDezippers.atRest() && block.sideOverrides == mergedSideOverrides;
}

// The shared part of the modulation merge, in its fixed order. Every stage
// clamps what it changes before the next one reads it.
void AudioEngine::runModulationSources(SampleFrame& frame, BlockContext& block) noexcept
{
    frame.workingTapMapTaken = false;
    frame.xyValues = frame.morph;

    // The MIDI control sources glide towards their latest values (every sample, in every mode).
    runMidiControlSources(frame, block);

    // The LFOs, the XY morph and key tracking, when the block needs modulation.
    if (block.modulationNeeded)
    {
        frame.workingTapMap = block.tapSnapshot;
        frame.workingTapMapTaken = true;

        // No corner counts as captured while the morph is off.
        static const MorphCornerSet noCorners {};
        const auto& corners = block.morphCornersCopied && block.morphCorners != nullptr ? *block.morphCorners : noCorners;

        std::array<LfoRuntimeValues, numLfos> lfoSettings;
        std::array<float, numLfos> lfoOutputs {};
        std::array<float, 6> xyValues = frame.xyValues;
        processLfos(frame.coreBase, frame.coreModulated, frame.perSideModulation, frame.utilityBase, frame.utilityModulated,
                    block.lfoValues, lfoSettings, xyValues, corners.values, corners.captured, lfoOutputs,
                    block.timing, frame.envelopeSettings, frame.envelopeOutput, block.keyTracks, frame.keyTrackHold, block.tapSnapshot,
                    frame.workingTapMap, frame.retrigger, frame.restart, frame.beatPosition, block.motionLanes);

        if (frame.index == block.numSamples - 1)
        {
            auto& capture = block.displayCapture;
            for (size_t i = 0; i < lfoSettings.size(); ++i)
                for (int c = 0; c < numLfoColumns; ++c)
                    capture.lfoSettingsEffective[i][(size_t) c] = lfoSettings[i].column(c);
            capture.xyModulated = xyValues;
            capture.lfoOutputs = lfoOutputs;
        }
    }

    // The MIDI control map (nothing while no mode is chosen).
    applyMidiControlMap(frame, block);

    // Motion lanes on core values and the tap map's globals
    // (modulation/MotionPlayback.cpp).
    applyMotionLanesToCoreAndTapMap(frame, block);

    for (auto& value : frame.coreModulated)
        value = std::clamp(value, 0.0f, 127.0f);

    runLevelDezipper(frame, block);
}

// Publishes the modulation display block and marks it valid, together
// with the oscillator phases the tap display falls back to.
void AudioEngine::publishModulationDisplayBlock(const SampleFrame& frame, BlockContext& block) noexcept
{
    oscillatorPhases.publish(chorus.chorusPhases[0], chorus.chorusPhases[1], chorus.driftPhase);
    captureModulationDisplay(frame, block);
    modulationDisplay.publish(block.displayCapture, block.displayClearRequestsSeen);
}

// Audio thread. A clear of the display block asked for since the last one
// followed here (or `forgetAnyway`) also forgets the last note and the
// key-track lanes' display values, which live in keyTrackDisplay between
// publications. Returns the clear requests now followed.
std::uint32_t AudioEngine::followModulationDisplayClears(bool forgetAnyway) noexcept
{
    const auto requests = modulationDisplay.clearRequestsSeen();
    if (forgetAnyway || requests != servedDisplayClearRequests)
        keyTrackDisplay = {};
    servedDisplayClearRequests = requests;
    return requests;
}

// Audio thread, a bypassed block before its MIDI. The display block reads as
// cleared; the key-track display forgets the processed blocks before the
// bypass and every clear asked for so far. The clear is followed here rather
// than queued for the next processed block, which would also forget the
// notes that arrive while bypassed: they stay the last note.
void AudioEngine::clearModulationDisplayForBypass(bool enteringBypass) noexcept
{
    modulationDisplay.publishCleared(followModulationDisplayClears(enteringBypass));
}

// Any thread. The block reads as cleared from now on; the audio thread's next
// publication replaces it, and only the audio thread writes it.
void AudioEngine::clearModulationSnapshot() noexcept
{
    modulationDisplay.requestClear();
}

// Preparation: the LFO and Perlin rates of the new sample rate, and the level
// and per-side feedback de-zippers marked uninitialised.
void AudioEngine::prepareModulationState() noexcept
{
    lfoRates.sampleRate = engine.sampleRate;
    lfoRates.edge = engine.coefficients.lfoEdge;
    lfoRates.fast = engine.coefficients.lfoFast;
    lfoRates.slow = engine.coefficients.lfoSlow;
    perlinRates = PerlinRates::forSampleRate(engine.sampleRate);
    levelDezippers.markUninitialised();
    envelopeDetector.prepare(engine.sampleRate);
}

// Reset: LFO runtime states, Perlin offsets and state, envelope follower,
// MIDI control source values and lanes, de-zippers.
void AudioEngine::resetModulationState() noexcept
{
    for (int i = 0; i < numLfos; ++i)
        lfoStates[(size_t) i] = freshLfoState(i);
    perlinMotion = {};
    levelDezippers.markUninitialised();
    envelopeDetector.reset();
    resetMidiControlSources();
}
