/*
 * Completes block.displayCapture at the end of a processed block, just before
 * publishModulationDisplayBlock publishes it. The record is not built from nothing here:
 * prepareModulationBlock clears it and fills in the LFO settings, and runModulationSources
 * replaces the effective settings, LFO outputs and XY values at the last sample when modulation
 * runs. captureModulationDisplay then adds the core, per-side, envelope, key-track and oscillator
 * values, passing many of them through small range helpers. It must therefore run after the
 * block's last sample.
 */
#include "plugin/engine/AudioEngine.h"

#include "plugin/core/Rounding.h"

// The modulation display block: what the last sample of a block played, and
// the LFOs' phases and markers after it, for the editor.

using namespace jorv::qnt;

namespace
{
float clampedUnit(float v) noexcept { return clampFinite(v, 0.0f, 1.0f, 0.0f); }
float bipolarUnit(float v) noexcept { return clampFinite(v, -1.0f, 1.0f, 0.0f); }

std::array<float, 6> tapGlobals(const CustomTapSnapshot& map) noexcept
{
    // The record identifies these six only by position, so the order must match the one documented
    // at tapGlobalsBase.
    return { bipolarUnit(map.spread), bipolarUnit(map.skew), bipolarUnit(map.effectiveSpreadLeft),
             bipolarUnit(map.effectiveSpreadRight), bipolarUnit(map.effectiveSkewLeft), bipolarUnit(map.effectiveSkewRight) };
}

float level(float v) noexcept { return clampFinite(v, 0.0f, 127.0f, 0.0f); }

std::array<float, 4> amounts(const EnvRuntimeValues& settings) noexcept
{
    std::array<float, 4> result {};
    // Amounts are signed, unlike the other envelope settings, so an inverted amount keeps its
    // sign.
    for (size_t s = 0; s < result.size(); ++s)
        result[s] = clampFinite(settings.amounts[s], -127.0f, 127.0f, 0.0f);
    return result;
}

// The envelope follower's levels after the block, and its settings as read
// for the block and as they stood at the last sample.
void captureEnvelope(ModulationDisplayValues& d, const EnvelopeDisplay& levels, const EnvRuntimeValues& base,
                     const EnvRuntimeValues& effective) noexcept
{
    d.envDetectorLevel = clampedUnit(levels.detectorLevel);
    d.envLevel = clampedUnit(levels.envelopeLevel);
    d.envOutput = clampedUnit(levels.envelopeOutput);
    d.envTransientLevel = clampedUnit(levels.transientLevel);
    // The detector levels beside it are 0..1, so the threshold is scaled to match: 63.5 becomes
    // 0.5. envThresholdEffective keeps the 0..127 form.
    d.envThresholdFraction = clampedUnit(effective.threshold / 127.0f);
    d.envAmounts = amounts(effective);
    d.envAmountsBase = amounts(base);
    d.envThresholdBase = level(base.threshold);
    d.envAttackBase = level(base.attack);
    d.envHoldBase = level(base.hold);
    d.envReleaseBase = level(base.release);
    // Copies the effective amounts set above, so envAmounts has to be filled first.
    d.envAmountsEffective = d.envAmounts;
    d.envThresholdEffective = level(effective.threshold);
    d.envAttackEffective = level(effective.attack);
    d.envHoldEffective = level(effective.hold);
    d.envReleaseEffective = level(effective.release);
    d.envSource = discreteIndex(effective.source, 0, 6);
    for (size_t s = 0; s < d.envDestinations.size(); ++s)
        d.envDestinations[s] = discreteIndex(effective.destinations[s], 0, 70);
    // The display only needs on or off: a positive index reads as 1, zero or a negative one as 0.
    d.envTrigger = discreteIndex(effective.trigger, -1000, 1000) > 0 ? 1 : 0;
    d.envLfoTriggers = effective.triggerLfos;
    d.envHit = levels.hit;
}

bool triggerActive(const LfoOscillatorState& state, int trigger) noexcept
{
    switch (trigger)
    {
        case triggerTrig: return state.triggered;
        // These modes stay lit while the restart marker is still held or the one-shot is running,
        // so the indicator outlasts the trigger itself.
        case triggerOne:
        case triggerHalf: return state.restartMarkerHold > 0 || state.oneShotRunning;
        default: return false;
    }
}
} // namespace

// At the end of a processed block: the last computed sample's values (the
// last run's values, which hold until the block's end) and the LFO states.
void AudioEngine::captureModulationDisplay(const SampleFrame& frame, BlockContext& block) noexcept
{
    auto& d = block.displayCapture;
    d.coreBase = frame.coreBase;
    d.coreModulated = frame.coreModulated;
    d.tapGlobalsBase = tapGlobals(block.tapSnapshot);
    // The glided map is what the engines used when it is valid; otherwise they used the block's
    // snapshot. The active flag has to come from the same choice.
    const auto& engineMap = chorus.glidedTapMapValid ? chorus.glidedTapMap : block.tapSnapshot;
    d.tapGlobalsEffective = tapGlobals(engineMap);
    d.tapMapActive = engineMap.active;

    for (int side = 0; side < 2; ++side)
    {
        const auto& core = frame.channelCore[(size_t) side];
        // Core index 3, the mix, has no per-side value and is skipped; the lane takes the fifth
        // place.
        d.sideModulated[(size_t) side] = { core[0], core[1], core[2], core[4], frame.perSideLane[(size_t) side] };
        for (int control = 0; control < numMainSideControls; ++control)
        {
            // The first four controls start from the shared core value, the fifth from the lane
            // derived from core value 5.
            float base = control < 4 ? frame.coreBase[(size_t) mainSideControlCoreIndex[(size_t) control]] : laneOf(frame.coreBase[5]);
            // Each side owns a run of numMainSideControls bits: control 2 of side 1 is bit
            // numMainSideControls + 2.
            const bool overridden = control < 4 ? (block.sideOverrides & (1u << (side * numMainSideControls + control))) != 0
                                                : mainSideControlActiveForChannel(control, side);
            // An overridden control shows the side's own ramp value in place of the shared one.
            if (overridden)
                base = clampFinite(sideRampValue(control, side), 0.0f, 127.0f, 0.0f);
            d.sideBase[(size_t) side][(size_t) control] = base;
        }
    }

    d.utilityBase = frame.utilityBase;
    d.utilityModulated = frame.utilityModulated;
    d.xyBase = frame.morph;
    // Without modulation processLfos never ran and the cleared record still holds zeros. With it,
    // the morphed values are already stored and must not be overwritten.
    if (! block.modulationNeeded)
        d.xyModulated = frame.xyValues;

    const double fs = engine.sampleRate;
    // Fades are the remaining hold over the full span: at 48 kHz the span is 8640 samples, so a
    // hold of 4320 shows 0.5. The minimum of 1 prevents a division by zero.
    const float restartSpan = std::max(1.0f, static_cast<float>(0.18 * fs));
    const float sampleSpan = std::max(1.0f, static_cast<float>(0.24 * fs));
    for (size_t i = 0; i < lfoStates.size(); ++i)
    {
        const auto& state = lfoStates[i];
        const auto& effective = d.lfoSettingsEffective[i];
        const int page = discreteIndex(effective[lfoPage], 0, 9);
        d.lfoPages[i] = page;
        // The highest valid destination depends on the page, so the page is resolved first.
        d.lfoDestinations[i] = discreteIndex(effective[lfoDest], 0, lfoDestinationLimit(page));
        d.lfoTriggerActive[i] = triggerActive(state, discreteIndex(effective[lfoTrig], 0, 4));
        // Bounds the output already in the record; it stays 0 when no LFO processing ran in this
        // block.
        d.lfoOutputs[i] = bipolarUnit(d.lfoOutputs[i]);
        d.lfoDisplayPhases[i] = clampedUnit(state.displayPhase);
        d.lfoRestartMarkerPhases[i] = clampedUnit(state.restartMarkerPhase);
        d.lfoRestartMarkerFades[i] = clampedUnit(static_cast<float>(state.restartMarkerHold) / restartSpan);
        d.lfoSampleMarkerPhases[i] = clampedUnit(state.sampleMarkerPhase);
        d.lfoSampleMarkerValues[i] = bipolarUnit(state.sampleMarkerValue);
        d.lfoSampleMarkerFades[i] = clampedUnit(static_cast<float>(state.sampleMarkerHold) / sampleSpan);
        d.lfoRandomSteps[i] = state.randomStep;
    }

    // Both settings arguments have the same type, so swapping them would compile: the block's own
    // settings come first, the last sample's modulated ones second.
    captureEnvelope(d, envelopeDetector.display(), block.envelope, frame.envelopeSettings);

    // keyTrackDisplay outlives the block, so notes from earlier blocks still show until
    // followModulationDisplayClears resets it.
    d.keyTrackLaneDisplayValues = keyTrackDisplay.laneValues;
    d.keyTrackLaneNoteFlags = keyTrackDisplay.laneNoteFlags;
    d.lastNoteNumber = keyTrackDisplay.lastNoteNumber;
    d.lastNoteChannel = keyTrackDisplay.lastNoteChannel;
    d.heldNoteCount = heldNotes.heldNoteCount();
    // The block stores the opposite sense, hence the negation.
    d.keyTrackHoldSwitch = ! block.keyTrackHoldOff;
    d.chorusPhaseLeft = chorus.chorusPhases[0];
    d.chorusPhaseRight = chorus.chorusPhases[1];
    d.driftPhase = chorus.driftPhase;
    d.driftWildAmount = clampedUnit(frame.driftWild);
    // A cleared record has this flag false, which is how a reader tells it from a block whose
    // values are all zero.
    d.valid = true;
}
