/*
 * Pulls one set of snapshots through the source and moves the panel's display values a fraction of
 * the way towards them on each refresh. The first refresh copies the values instead, so nothing
 * glides in from zero; inputsPrimed and tapsPrimed record that this has happened. Later steps
 * build on earlier ones: the rates use the core values just smoothed, the clocks use those rates,
 * and the interaction fades use the smoothed core values and level. The fades are multiplied down
 * per call, so their length depends on how often refreshFromProcessor runs.
 */
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreaturePlayPanel.h"
#include "editor/creature/CreatureTapRows.h"

#include "plugin/core/ParameterIds.h"

// Once per display tick (a tick counts as 1/60 s whatever the timer's
// interval) the creature copies what it shows from the plug-in and smooths
// it, so painting never reads the plug-in.

using namespace jorv::qnt::ui::creature;

namespace
{
// A hundred whole turns: wrapping there keeps the float precise without a jump in anything
// periodic in the phase.
constexpr float phaseLimit = 200.0f * pi;

// The six custom-tap ids and which field of the map each reads.
struct CustomTapId
{
    const char* id;
    float jorv::qnt::CustomTapSnapshot::*field;
};
const CustomTapId customTapIds[] {
    { "customTapSpread", &jorv::qnt::CustomTapSnapshot::spread },
    { "customTapSpreadLeft", &jorv::qnt::CustomTapSnapshot::spreadLeftOffset },
    { "customTapSpreadRight", &jorv::qnt::CustomTapSnapshot::spreadRightOffset },
    { "customTapSkew", &jorv::qnt::CustomTapSnapshot::skew },
    { "customTapSkewLeft", &jorv::qnt::CustomTapSnapshot::skewLeftOffset },
    { "customTapSkewRight", &jorv::qnt::CustomTapSnapshot::skewRightOffset },
};

// The chorus-rate drive of one side: how fast its body breathes.
float rateDrive(float hz, float speedPlain) noexcept
{
    if (! (std::isfinite(hz) && hz > 0.0001f))
        return 0.0f;
    // The result is in turns per second. At 1 Hz with speed 63.5 it is 1.55 + 0.1 + 0.15 = 1.8,
    // which advancedPhase turns into about 0.19 radians a tick. A rate that is zero, negative or
    // not finite stops the clock.
    return std::clamp(1.55f * std::pow(hz, 0.58f) + 0.1f + 0.3f * unitOfPlain(speedPlain), 0.0f, 5.6f);
}

float advancedPhase(float phase, float rate) noexcept
{
    phase += rate * twoPi / 60.0f;
    if (phase > phaseLimit)
        phase = std::fmod(phase, phaseLimit);
    return phase;
}

// A block whose analysis went wrong must not blank the creature for good:
// the followers would keep a NaN forever.
float activityValue(float v) noexcept { return std::isfinite(v) ? v : 0.0f; }

// The four main/side controls with per-side values, as core indexes.
constexpr std::array<int, 4> sidedCoreIndexes { 0, 1, 2, 4 };
} // namespace

// Ids of the main/side store and the custom-tap map are answered from there and never reach the
// parameter lookup. The fallback covers "none", an unknown id and a non-finite parameter value;
// values from the two stores are returned unchecked.
float CreaturePlayPanel::readParameterPlainValue(juce::StringRef id, float fallback) const
{
    const juce::String name(id);
    if (name == "none")
        return fallback;

    for (size_t c = 0; c < jorv::qnt::mainSideLeftParameterIds.size(); ++c)
    {
        const bool left = name == jorv::qnt::mainSideLeftParameterIds[c];
        if (left || name == jorv::qnt::mainSideRightParameterIds[c])
        {
            const auto snapshot = source->getMainSideControlSnapshot();
            return left ? snapshot.leftValues[c] : snapshot.rightValues[c];
        }
    }

    for (const auto& entry : customTapIds)
        if (name == entry.id)
            return source->getCustomTapSnapshot().*(entry.field);

    const auto value = source->parameterPlainValue(id);
    return value.has_value() && std::isfinite(*value) ? *value : fallback;
}

void CreaturePlayPanel::refreshFromProcessor()
{
    // 1, 2: mirror and snapshots.
    mirrorSwap = source->isStereoMirrorVisualSwapped() ? 1.0f : 0.0f;
    modulationSnapshot = source->readModulationDisplayBlock();
    tapSnapshot = source->getTapDisplaySnapshot();
    activitySnapshot = source->getAudioActivity();
    mainSideSnapshot = source->getMainSideControlSnapshot();
    const bool modulationValid = modulationSnapshot.valid;

    // 3: core values as heard.
    std::array<float, 12> core {};
    for (size_t i = 0; i < core.size(); ++i)
    {
        core[i] = readParameterPlainValue(jorv::qnt::coreParameterIds[i], 0.0f);
        // While a display block is valid its modulated value replaces the parameter's own, so the
        // creature follows the modulation and not just the setting.
        if (modulationValid)
            core[i] = modulationSnapshot.coreModulated[i];
    }

    // 4: each side's own value shifted by the same live modulation.
    auto left = core, right = core;
    for (size_t c = 0; c < sidedCoreIndexes.size(); ++c)
    {
        // c counts the entries of the side snapshot and i is the matching core index; they part at
        // the last entry, where c is 3 and i is 4.
        const auto i = static_cast<size_t>(sidedCoreIndexes[c]);
        // The shared modulation is applied as an offset so each side keeps its own setting: a left
        // value of 40 with base 60 and modulated 70 shows as 50.
        const float delta = modulationValid ? modulationSnapshot.coreModulated[i] - modulationSnapshot.coreBase[i] : 0.0f;
        left[i] = std::clamp(mainSideSnapshot.leftEffectiveValues[c] + delta, 0.0f, 127.0f);
        right[i] = std::clamp(mainSideSnapshot.rightEffectiveValues[c] + delta, 0.0f, 127.0f);
    }

    // The width lanes as played, with their live modulation.
    for (size_t s = 0; s < 2; ++s)
    {
        float lane = s == 0 ? mainSideSnapshot.leftEffectiveValues[4] : mainSideSnapshot.rightEffectiveValues[4];
        if (modulationValid)
        {
            const float shift = modulationSnapshot.sideModulated[s][4] - modulationSnapshot.sideBase[s][4];
            if (std::isfinite(shift))
                lane += shift;
        }
        // 63.5 is the middle of the lane, which rebuildModel maps to no sideways offset, so a bad
        // reading centres the body.
        laneValues[s] = std::isfinite(lane) ? std::clamp(lane, 0.0f, 127.0f) : 63.5f;
    }

    for (size_t lane = 0; lane < keyTrackPages.size(); ++lane)
    {
        keyTrackPages[lane] = juce::roundToInt(readParameterPlainValue(jorv::qnt::keyTrackParameterIds[lane][0], 0.0f));
        keyTrackDestinations[lane] = juce::roundToInt(readParameterPlainValue(jorv::qnt::keyTrackParameterIds[lane][1], 0.0f));
    }

    const auto& a = activitySnapshot;
    const bool activityValid = a.valid;
    // The square root lifts quiet signals: an RMS of 0.04 gives 0.2. Taking the larger of input
    // and wet keeps the energy up while a tail rings on after the input stops.
    const float e0 = activityValid ? std::min(1.0f, std::sqrt(std::max(activityValue(a.inputRms), activityValue(a.wetRms)))) : 0.0f;
    const float e1 = activityValid ? std::min(1.0f, std::sqrt(std::max(0.0f, activityValue(a.outputRms)))) : 0.0f;
    // Without a valid snapshot the followers are fed 0, so they sink to rest instead of freezing
    // at their last level.
    const auto input = [activityValid](float v) { return activityValid ? activityValue(v) : 0.0f; };

    if (inputsPrimed)
    {
        // 5.1 to 5.3: smoothed values, rates and followers.
        for (size_t i = 0; i < core.size(); ++i)
        {
            // Closes 22 % of the gap per tick: a jump from 0 to 100 shows as 22, then 39.2.
            coreValues[i] = 0.78f * coreValues[i] + 0.22f * core[i];
            leftCoreValues[i] = 0.78f * leftCoreValues[i] + 0.22f * left[i];
            rightCoreValues[i] = 0.78f * rightCoreValues[i] + 0.22f * right[i];
        }
        // Must follow the loop above, because it reads the speed value smoothed there.
        speedRate = 0.9f * speedRate + 0.1f * rateDrive(tapSnapshot.speedHz, coreValues[2]);
        leftSpeedRate = 0.9f * leftSpeedRate + 0.1f * rateDrive(tapSnapshot.speedHzLeft, leftCoreValues[2]);
        rightSpeedRate = 0.9f * rightSpeedRate + 0.1f * rateDrive(tapSnapshot.speedHzRight, rightCoreValues[2]);

        levelEnergy = 0.82f * levelEnergy + 0.18f * e0;
        // Rises more than three times as fast as it falls, so a hit shows at once and fades
        // gently.
        outputEnergy += (e1 - outputEnergy) * (e1 > outputEnergy ? 0.26f : 0.075f);
        // A peak follower: a larger transient is taken over whole, otherwise the value drops to 66
        // % per tick, as in 1, 0.66, 0.44.
        transientKick = std::max(input(a.transient), 0.66f * transientKick);
        outputBalance = 0.84f * outputBalance + 0.16f * input(a.outputBalance);
        lowBandLevel = 0.86f * lowBandLevel + 0.14f * input(a.lowRms);
        highBandLevel = 0.86f * highBandLevel + 0.14f * input(a.highRms);
        brightnessTilt = 0.86f * brightnessTilt + 0.14f * input(a.tilt);
    }
    else
    {
        // 6: the first refresh shows the plug-in's values exactly.
        coreValues = core;
        leftCoreValues = left;
        rightCoreValues = right;
        speedRate = rateDrive(tapSnapshot.speedHz, coreValues[2]);
        leftSpeedRate = rateDrive(tapSnapshot.speedHzLeft, leftCoreValues[2]);
        rightSpeedRate = rateDrive(tapSnapshot.speedHzRight, rightCoreValues[2]);
        // The phases arrive in cycles and are read only here. Later refreshes advance the clocks
        // from the smoothed rates alone, without matching them to the plug-in again.
        speedPhase = twoPi * modulationSnapshot.chorusPhaseLeft;
        leftSpeedPhase = twoPi * tapSnapshot.modulationPhaseLeft;
        rightSpeedPhase = twoPi * tapSnapshot.modulationPhaseRight;
        // If no activity is valid yet, the followers keep their starting values and rise through
        // the smoothing later.
        if (activityValid)
        {
            levelEnergy = e0;
            outputEnergy = e1;
            transientKick = input(a.transient);
            outputBalance = input(a.outputBalance);
            lowBandLevel = input(a.lowRms);
            highBandLevel = input(a.highRms);
            brightnessTilt = input(a.tilt);
        }
        inputsPrimed = true;
    }

    // 7: per-tap display values.
    const float follow = dragMoved ? 0.28f : 0.2f;
    for (size_t i = 0; i < tapSnapshot.taps.size(); ++i)
    {
        const auto& row = tapSnapshot.taps[i];
        const float p = tapDisplayPosition(tapSnapshot, row);
        // Delays are shown as a share of 78 ms: 39 ms gives 0.5 and anything longer stays at 1.
        const float d = std::isfinite(row.delayMs) ? clampUnit(row.delayMs / 78.0f) : 0.0f;
        const float lo = std::isfinite(row.minDelayMs) ? row.minDelayMs : 0.0f;
        const float hi = std::isfinite(row.maxDelayMs) ? row.maxDelayMs : 0.0f;
        const float w = clampUnit((hi - lo) / 78.0f);
        // A muted tap aims for level 0, so muting fades it out over several ticks rather than
        // cutting it.
        const float l = isTapMuted(tapSnapshot, row) ? 0.0f : clampUnit(effectiveTapLevel(tapSnapshot, row));
        const float sw = std::isfinite(row.modulation) ? clampSigned(row.modulation) : 0.0f;
        // The target is eased below, so a polarity flip passes through 0 instead of snapping over.
        const float q = row.polarity < 0.0f ? -0.72f : 1.0f;
        if (tapsPrimed)
        {
            tapPositions[i] += (p - tapPositions[i]) * follow;
            tapDelays[i] += (d - tapDelays[i]) * 0.92f * follow;
            tapSweeps[i] += (w - tapSweeps[i]) * 0.16f;
            tapLevels[i] += (l - tapLevels[i]) * (l > tapLevels[i] ? 0.34f : 0.18f);
            tapSwings[i] += (sw - tapSwings[i]) * 0.22f;
            tapPolarities[i] += (q - tapPolarities[i]) * 0.14f;
        }
        else
        {
            tapPositions[i] = p;
            tapDelays[i] = d;
            tapSweeps[i] = w;
            tapLevels[i] = l;
            tapSwings[i] = sw;
            tapPolarities[i] = q;
        }
    }
    // Set after the loop so that the first pass copies the values of every tap, not just the
    // first.
    tapsPrimed = true;

    // 8: display clocks.
    speedPhase = advancedPhase(speedPhase, speedRate);
    leftSpeedPhase = advancedPhase(leftSpeedPhase, leftSpeedRate);
    rightSpeedPhase = advancedPhase(rightSpeedPhase, rightSpeedRate);

    // 9: wet, long and deep settings slow the fades; high feedback quickens them.
    const float m = unitOfPlain(coreValues[3]);
    const float dp = unitOfPlain(coreValues[1]);
    // W scales the adjustments below, so with a dry mix each fade keeps its plain base factor. B
    // runs from 0.28 to 1. Sd starts above 0.06 of core value 0, and Sf only above 0.44 of core
    // value 4, a plain value of about 56.
    const float W = std::pow(m, 0.72f);
    const float B = 0.28f + 0.2f * m + 0.42f * dp + 0.1f * levelEnergy;
    const float Sd = smoothStep((unitOfPlain(coreValues[0]) - 0.06f) / 0.94f);
    const float Sf = smoothStep((unitOfPlain(coreValues[4]) - 0.44f) / 0.56f);

    // 10: interaction fades.
    dragEnergy *= dragMoved ? std::clamp(0.8f + 0.055f * W * B, 0.78f, 0.88f) : std::clamp(0.58f + 0.09f * W * Sd, 0.56f, 0.7f);
    // At W = 0 the factor is 0.875, taking a glow of 1 below the cut-off in 52 ticks. The upper
    // bound of 0.965 stretches that to 194 ticks and keeps the factor below 1, so the glow must
    // end.
    releaseGlow *= std::clamp(0.875f + 0.07f * W * Sd + 0.035f * W * B - 0.035f * W * Sf, 0.84f, 0.965f);
    releaseSplash *= std::clamp(0.73f + 0.085f * W * Sd - 0.055f * W * Sf, 0.64f, 0.84f);
    // Multiplying never quite reaches 0, so the cut-off ends the glow, clears the splash with it
    // and releases the target.
    if (releaseGlow < 0.001f)
    {
        releaseGlow = 0.0f;
        releaseSplash = 0.0f;
        releaseGlowTarget = -1;
    }
    if (releaseWobble > 0.0f)
    {
        // A faster wobble also swings faster, and since its speed decays too, the swing slows as
        // it dies away.
        releaseWobblePhase += 0.54f + 0.31f * W * Sf + 0.25f * releaseWobbleSpeed;
        if (releaseWobblePhase > twoPi)
            releaseWobblePhase = std::fmod(releaseWobblePhase, twoPi);
        releaseWobble *= std::clamp(0.78f + 0.06f * W * Sd + 0.045f * W * B - 0.1f * W * Sf, 0.62f, 0.92f);
        releaseWobbleSpeed *= std::clamp(0.68f + 0.05f * W * Sd, 0.6f, 0.78f);
        if (releaseWobble < 0.001f)
        {
            // Clearing the phase as well lets the next wobble start from 0.
            releaseWobble = 0.0f;
            releaseWobbleSpeed = 0.0f;
            releaseWobblePhase = 0.0f;
            releaseWobbleTarget = -1;
        }
    }

    // 11: tap highlight fades.
    const float pulseDecay = std::clamp(0.875f + 0.04f * W * B + 0.025f * W * Sd - 0.055f * W * Sf, 0.78f, 0.94f);
    for (int i = 0; i < numTaps; ++i)
    {
        const auto k = static_cast<size_t>(i);
        float glowTarget = 0.0f, haloTarget = 0.0f;
        // One state per tap, strongest first: a tap being sculpted that is also hovered gets the
        // sculpt targets.
        if (i == sculptTapIndex)
            glowTarget = 1.0f, haloTarget = 0.94f;
        else if (i == pressedTapIndex)
            glowTarget = 0.86f, haloTarget = 0.34f;
        else if (i == hoverTapIndex)
            glowTarget = 0.44f, haloTarget = 0.04f;
        // Lights up faster than it fades: a hover target of 0.44 reaches 0.20 after one tick,
        // while leaving takes off only 16.5 % per tick.
        tapGrabGlow[k] += (glowTarget - tapGrabGlow[k]) * (glowTarget > tapGrabGlow[k] ? 0.46f : 0.165f);
        tapGrabHalo[k] += (haloTarget - tapGrabHalo[k]) * (haloTarget > tapGrabHalo[k] ? 0.52f : 0.235f);
        tapReleasePulse[k] *= pulseDecay;
        for (auto* v : { &tapGrabGlow[k], &tapGrabHalo[k], &tapReleasePulse[k] })
            if (*v < 0.001f)
                *v = 0.0f;
    }

    // 12: key-track pulses; a new note kicks all four.
    for (size_t lane = 0; lane < keyTrackPulses.size(); ++lane)
        keyTrackPulses[lane] = modulationSnapshot.keyTrackLaneNoteFlags[lane] ? std::min(1.0f, keyTrackPulses[lane] + 0.34f)
                                                                              : keyTrackPulses[lane] * 0.88f;
    const int note = modulationSnapshot.lastNoteNumber;
    // Only a change of number counts, so repeating the same note gives no kick. A negative number
    // is ignored and leaves lastMidiNote alone.
    if (note >= 0 && note != lastMidiNote)
    {
        // Raises weak pulses to 0.66 and leaves stronger ones as they are.
        for (auto& pulse : keyTrackPulses)
            pulse = std::max(0.66f, pulse);
        lastMidiNote = note;
    }
}
