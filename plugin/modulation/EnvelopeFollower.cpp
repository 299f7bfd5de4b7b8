#include "plugin/engine/AudioEngine.h"
#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/Rounding.h"

#include <algorithm>
#include <cmath>

using namespace jorv::qnt;

namespace
{
constexpr float signalLimit = 8.0f;

float sanitisedSignal(float x) noexcept
{
    return clampFinite(x, -signalLimit, signalLimit, 0.0f);
}

double usableRate(double sampleRate) noexcept
{
    return std::isfinite(sampleRate) && sampleRate > 1.0 ? sampleRate : 44100.0;
}

float onePoleWeight(float milliseconds, double sampleRate) noexcept
{
    const double seconds = (std::isfinite(milliseconds) ? std::max(milliseconds, 0.01f) : 1.0f) / 1000.0;
    return std::min(static_cast<float>(std::exp(-1.0 / (seconds * usableRate(sampleRate)))), 0.999999f);
}

// The detector's level of a source pair after the sensitivity gain: the
// larger magnitude up to 1, a non-finite value heard as silence.
float detectorLevelOf(float a, float b) noexcept
{
    const auto level = [](float x) { return std::isfinite(x) ? std::min(std::fabs(x), 1.0f) : 0.0f; };
    return std::max(level(a), level(b));
}

// The source pair of the input sources (0, 1, 3..6) from the shaped input pair.
std::array<float, 2> mixEnvelopeSource(int source, std::array<float, 2> pair) noexcept
{
    switch (source)
    {
        case 3: { const float mid = (pair[0] + pair[1]) * 0.5f; return { mid, mid }; }
        case 4: { const float side = (pair[0] - pair[1]) * 0.5f; return { side, side }; }
        case 5: return { pair[0], pair[0] };
        case 6: return { pair[1], pair[1] };
        default: return pair;
    }
}

// Nearest whole number of samples, halves away from zero, at least 1.
int countdownSamples(double seconds, double sampleRate) noexcept
{
    return std::max(1, static_cast<int>(std::lround(seconds * usableRate(sampleRate))));
}
} // namespace

//==============================================================================
void EnvRuntimeValues::clampToRanges() noexcept
{
    source = static_cast<float>(discreteIndex(source, 0, 6));
    for (auto& d : destinations)
        d = static_cast<float>(discreteIndex(d, 0, 70));
    for (auto& a : amounts)
        a = clampFinite(a, -127.0f, 127.0f, 0.0f);
    threshold = clampFinite(threshold, 0.0f, 127.0f, parameterFallback<parameterRow("envThreshold")>);
    sensitivity = clampFinite(sensitivity, 0.0f, 127.0f, parameterFallback<parameterRow("envSensitivity")>);
    attack = clampFinite(attack, 0.0f, 127.0f, parameterFallback<parameterRow("envAttack")>);
    hold = clampFinite(hold, 0.0f, 127.0f, parameterFallback<parameterRow("envHold")>);
    release = clampFinite(release, 0.0f, 127.0f, parameterFallback<parameterRow("envRelease")>);
    trigger = clampFinite(trigger, 0.0f, 1.0f, 0.0f);
}

float jorv::qnt::envelopeAttackCoefficient(float attack, double sampleRate) noexcept
{
    return onePoleWeight(std::isfinite(attack) ? mapping::envAttackMs(attack) : 1.0f, sampleRate);
}

float jorv::qnt::envelopeReleaseCoefficient(float release, double sampleRate) noexcept
{
    return onePoleWeight(std::isfinite(release) ? mapping::envReleaseMs(release) : 1.0f, sampleRate);
}

float jorv::qnt::envelopeSensitivityGain(float sensitivity) noexcept
{
    return mapping::decibelsToGain(mapping::detectorGainDb(clampFinite(sensitivity, 0.0f, 127.0f, 63.5f)));
}

//==============================================================================
void EnvelopeDetector::prepare(double sampleRate) noexcept
{
    rate = usableRate(sampleRate);
    fastPole = onePoleWeight(4.5f, rate);
    slowPole = onePoleWeight(85.0f, rate);
    lockoutLength = countdownSamples(0.06, rate);
    displayLength = countdownSamples(0.09, rate);
    lastAttack = -1.0f;
    lastRelease = -1.0f;
    holdLengths.clear();
}

float EnvelopeDetector::sensitivityGain(float sensitivity) noexcept
{
    return sensitivityGains.get(sensitivity, envelopeSensitivityGain);
}

void EnvelopeDetector::reset() noexcept
{
    envelopeLevel = detectorLevel = transientFast = transientSlow = transientLevel = 0.0f;
    envelopeOutput = heldLevel = 0.0f;
    holdCountdown = hitLockout = hitDisplay = 0;
    hitArmed = false;
}

void EnvelopeDetector::updateCoefficients(float attack, float release) noexcept
{
    // The exponentials run only when a setting really moved.
    if (! (std::fabs(attack - lastAttack) <= 0.00001f))
    {
        lastAttack = attack;
        attackCoefficient = envelopeAttackCoefficient(attack, rate);
    }
    if (! (std::fabs(release - lastRelease) <= 0.00001f))
    {
        lastRelease = release;
        releaseCoefficient = envelopeReleaseCoefficient(release, rate);
    }
}

EnvelopeDetector::StepConstants EnvelopeDetector::stepConstants(const EnvRuntimeValues& settings) noexcept
{
    updateCoefficients(settings.attack, settings.release);
    const float theta = std::min(std::clamp(settings.threshold / 127.0f, 0.0f, 1.0f), 0.999f);
    const int holdSamples = holdLengths.get(settings.hold, [this](float hold) {
        const float holdFraction = std::clamp(hold / 127.0f, 0.0f, 1.0f);
        return static_cast<int>(std::lround(static_cast<double>(holdFraction * holdFraction) * rate));
    });
    return { attackCoefficient, releaseCoefficient, fastPole, slowPole, theta, std::max(theta, 0.005f), std::max(1.0f - theta, 0.001f),
             holdSamples, lockoutLength, displayLength };
}

// Forced inline so that processStretch's loop keeps the state in registers
// (in-process benchmark, resting "default" and "noise": some 5 % faster than
// a call per sample).
[[gnu::always_inline]] inline bool EnvelopeDetector::step(EnvelopeFollowerState& s, float level, const StepConstants& k) noexcept
{
    s.detectorLevel = level;

    const float follow = s.envelopeLevel < s.detectorLevel ? k.attack : k.release;
    s.envelopeLevel = s.detectorLevel + (s.envelopeLevel - s.detectorLevel) * follow;

    s.transientFast = s.detectorLevel + (s.transientFast - s.detectorLevel) * k.fastPole;
    s.transientSlow = s.detectorLevel + (s.transientSlow - s.detectorLevel) * k.slowPole;
    s.transientLevel = std::clamp(s.transientFast - s.transientSlow, 0.0f, 1.0f);

    bool lockout = false;
    if (s.hitLockout > 0)
        lockout = --s.hitLockout > 0;
    if (s.hitDisplay > 0)
        --s.hitDisplay;

    bool hit = false;
    if (s.transientLevel >= k.hitLevel && s.transientFast > 0.008f && ! lockout && ! s.hitArmed)
    {
        s.hitArmed = true;
        s.hitLockout = k.lockoutSamples;
        s.hitDisplay = k.displaySamples;
        hit = true;
    }
    else if (s.transientLevel < 0.55f * k.hitLevel)
    {
        s.hitArmed = false;
    }

    const float above = s.envelopeLevel > k.theta ? std::clamp((s.envelopeLevel - k.theta) / k.gateSpan, 0.0f, 1.0f) : 0.0f;

    float v = above;
    if (k.holdSamples <= 0)
    {
        s.heldLevel = above;
        s.holdCountdown = 0;
    }
    else if (above >= s.heldLevel)
    {
        s.heldLevel = above;
        s.holdCountdown = above > 0.0001f ? k.holdSamples : 0;
    }
    else if (s.holdCountdown > 0)
    {
        --s.holdCountdown;
        v = s.heldLevel;
    }
    else
    {
        s.heldLevel = above;
    }

    const float smooth = s.envelopeOutput < v ? k.attack : k.release;
    s.envelopeOutput = v + (s.envelopeOutput - v) * smooth;

    if (! std::isfinite(s.envelopeLevel) || ! std::isfinite(s.transientFast) || ! std::isfinite(s.transientSlow) || ! std::isfinite(s.envelopeOutput))
    {
        s.envelopeLevel = s.transientFast = s.transientSlow = s.transientLevel = s.envelopeOutput = s.heldLevel = 0.0f;
        s.hitArmed = false;
        s.holdCountdown = 0;
        return false;
    }
    return hit;
}

EnvelopeDetector::Result EnvelopeDetector::process(float a, float b, const EnvRuntimeValues& settings) noexcept
{
    const bool hit = step(*this, detectorLevelOf(a, b), stepConstants(settings));
    return { std::clamp(envelopeOutput, 0.0f, 1.0f), hit };
}

EnvelopeDetector::Result EnvelopeDetector::processStretch(const float* levels, int numSamples, const EnvRuntimeValues& settings) noexcept
{
    // The settings are worked out once, and the state is stepped in a local
    // copy the compiler can keep in registers (the members could alias the
    // input arrays).
    const auto k = stepConstants(settings);
    EnvelopeFollowerState s = *this;
    bool hit = false;
    for (int i = 0; i < numSamples; ++i)
        hit = step(s, levels[i], k) || hit;
    static_cast<EnvelopeFollowerState&>(*this) = s;
    return { std::clamp(envelopeOutput, 0.0f, 1.0f), hit };
}

EnvelopeDisplay EnvelopeDetector::display() const noexcept
{
    const auto unit = [](float x) { return clampFinite(x, 0.0f, 1.0f, 0.0f); };
    return { unit(detectorLevel), unit(envelopeLevel), unit(envelopeOutput), unit(transientLevel), hitDisplay > 0 };
}

//==============================================================================
// The processor's envelope stage.

AudioEngine::EnvRuntimeValues AudioEngine::readEnvRuntimeValues() const noexcept
{
    static constexpr auto destinationRows = parameterRows(envDestinationIds);
    static constexpr auto amountRows = parameterRows(envAmountIds);
    static constexpr auto triggerLfoRows = parameterRows(envLfoTriggerIds);
    const auto& p = rawParameterPointers.envelope;
    EnvRuntimeValues v;
    v.source = readParameter(p.source, parameterFallback<parameterRow("envSource")>);
    for (size_t s = 0; s < 4; ++s)
    {
        v.destinations[s] = readParameter(p.destinations[s], rowFallback(destinationRows[s]));
        v.amounts[s] = readParameter(p.amounts[s], rowFallback(amountRows[s]));
    }
    v.threshold = readParameter(p.threshold, parameterFallback<parameterRow("envThreshold")>);
    v.sensitivity = readParameter(p.sensitivity, parameterFallback<parameterRow("envSensitivity")>);
    v.attack = readParameter(p.attack, parameterFallback<parameterRow("envAttack")>);
    v.hold = readParameter(p.hold, parameterFallback<parameterRow("envHold")>);
    v.release = readParameter(p.release, parameterFallback<parameterRow("envRelease")>);
    v.trigger = discreteIndex(readParameter(p.trigger, parameterFallback<parameterRow("envTrigger")>), -1000, 1000) > 0 ? 1.0f : 0.0f;
    for (size_t l = 0; l < v.triggerLfos.size(); ++l)
        v.triggerLfos[l] = readParameter(p.triggerLfos[l], rowFallback(triggerLfoRows[l])) >= 0.5f;
    v.clampToRanges();
    return v;
}

// Block start: the envelope's settings, and whether a slot can move a value.
void AudioEngine::prepareEnvelopeBlock(BlockContext& block) noexcept
{
    block.envelope = readEnvRuntimeValues();
    bool slotLive = false;
    for (size_t s = 0; s < 4; ++s)
        slotLive = slotLive || (std::fabs(block.envelope.amounts[s]) > 0.000001f && block.envelope.destinations[s] > 0.0f);
    block.modulationNeeded = block.modulationNeeded || slotLive;
}

// The source pair of the sample before the sensitivity gain.
std::array<float, 2> AudioEngine::envelopeSourcePair(int source, const SampleFrame& frame, BlockContext& block) noexcept
{
    if (source == 2)
    {
        if (block.sidechainLeft != nullptr)
            return { sanitisedSignal(block.sidechainLeft[frame.index]), sanitisedSignal(block.sidechainRight[frame.index]) };
        if (wrapperType == wrapperType_Standalone)
            return { frame.inL, frame.inR };
        return { 0.0f, 0.0f };
    }

    return mixEnvelopeSource(source, shapeEnvelopeInput(frame, block, source == 1));
}

// The working field a motion lane on the envelope moves: 0..3 the slots'
// amounts, 4 threshold, 5 attack, 6 hold, 7 release.
static float* envelopeMotionField(EnvRuntimeValues& settings, int primary) noexcept
{
    if (primary >= 0 && primary < 4)
        return &settings.amounts[(size_t) primary];
    switch (primary)
    {
        case 4: return &settings.threshold;
        case 5: return &settings.attack;
        case 6: return &settings.hold;
        case 7: return &settings.release;
        default: return nullptr;
    }
}

void AudioEngine::runEnvelopeFollowerStage(SampleFrame& frame, BlockContext& block) noexcept
{
    auto& settings = frame.envelopeSettings;
    settings = block.envelope;

    // LFOs on the envelope page, read where they stand before this sample's step.
    if (block.lfoToEnvelope)
    {
        for (int i = 0; i < numLfos; ++i)
        {
            const auto& lfo = block.lfoValues[(size_t) i];
            if (discreteIndex(lfo.page, 0, 9) == 9 && std::fabs(lfo.depth) > 0.000001f)
                routeLfoToEnv(lfo, previewLfo(i, lfo), settings);
        }
    }

    // Motion lanes on the envelope's settings, each lane's sum kept within -127..127.
    constexpr int envelopeMotionKind = 4;
    MotionLaneOffsets laneOffsets;
    const int lanes = motionLaneOffsetsOfKind(block.motionLanes, frame.beatPosition, envelopeMotionKind, laneOffsets);
    for (int k = 0; k < lanes; ++k)
        if (auto* field = envelopeMotionField(settings, laneOffsets[(size_t) k].primary))
            *field = clampFinite(*field + laneOffsets[(size_t) k].offset, -127.0f, 127.0f, 0.0f);

    // Back into each setting's own range after the lanes. The block's record
    // is in range since it was read, and an LFO on the envelope puts the
    // record back at once: without a lane there is nothing to clamp.
    if (lanes > 0)
        settings.clampToRanges();

    const auto result = followEnvelopeSample(frame, block, settings);
    frame.envelopeOutput = result.output;
    // A hit among the samples since the previous control point triggers here.
    const bool hit = result.hit || frame.envelopeHitBetween;
    frame.envelopeHitBetween = false;
    for (size_t l = 0; l < frame.retrigger.size(); ++l)
        frame.retrigger[l] = frame.noteTriggered || (hit && settings.triggerLfos[l]);
}

// The detector at one sample under its working settings: the source pair
// through the sensitivity gain.
EnvelopeDetector::Result AudioEngine::followEnvelopeSample(const SampleFrame& frame, BlockContext& block,
                                                                     const EnvRuntimeValues& settings) noexcept
{
    const auto pair = envelopeSourcePair(static_cast<int>(settings.source), frame, block);
    const float gain = envelopeDetector.sensitivityGain(settings.sensitivity);
    return envelopeDetector.process(pair[0] * gain, pair[1] * gain, settings);
}

// A resting run computes its controls once, at its first sample; the
// detector still hears every other sample of the run, under the run's
// settings, so its level never depends on how the samples were grouped (nor
// on whether anyone watches it). Runs before the run is rendered: the output
// is written over the input in place.
//
// Between two control points (rampsAtRunStart: the ramps at the first one,
// the frame holding those of the point at runEnd) the input's level and
// window move linearly from one point's ramp values to the other's, as the
// ramps themselves do sample by sample: a detector that heard the first
// point's level throughout would follow another level wherever the input
// gain is automated.
//
// A stretch of the pairs' detector levels is gathered first, then stepped
// through the detector in one loop with the settings worked out once. The input sources
// but the filtered one take the run's input gain once, not through the frame
// per sample. Against a full detector call per sample (in-process benchmark,
// real-time factor, mean of four runs): "default" 185 -> 203, "silence"
// 291 -> 339, "noise" 176 -> 205, "tail" 300 -> 333.
void AudioEngine::followEnvelopeThroughRun(SampleFrame& frame, BlockContext& block, int runEnd,
                                           const CorePerSample* rampsAtRunStart) noexcept
{
    using jorv::qnt::RunInput;
    constexpr size_t inputLevel = 9, windowLow = 8, windowHigh = 10; // core value indexes
    RunInput input;
    std::array<float, RunInput::capacity> levels;

    const auto& settings = frame.envelopeSettings;
    const int source = static_cast<int>(settings.source);
    const bool perSamplePair = source == 1 || source == 2;
    const int runStart = frame.index;
    const CorePerSample rampsAtEnd = frame.coreBase;
    const CorePerSample& rampsAtStart = rampsAtRunStart != nullptr ? *rampsAtRunStart : rampsAtEnd;
    const bool levelMoves = rampsAtStart[inputLevel] != rampsAtEnd[inputLevel];
    const bool windowMoves = rampsAtStart[windowLow] != rampsAtEnd[windowLow] || rampsAtStart[windowHigh] != rampsAtEnd[windowHigh];
    const auto rampAt = [&](size_t index, int position) {
        const float t = static_cast<float>(position - runStart) / static_cast<float>(runEnd - runStart);
        return rampsAtStart[index] + (rampsAtEnd[index] - rampsAtStart[index]) * t;
    };
    const float runInputGain = envelopeInputGain(frame, block);
    const float gain = envelopeDetector.sensitivityGain(settings.sensitivity);
    const float inL = frame.inL, inR = frame.inR;
    for (int start = runStart + 1; start < runEnd; start += RunInput::capacity)
    {
        readRunInput(input, block, start, std::min(RunInput::capacity, runEnd - start));
        for (size_t k = 0; k < (size_t) input.length; ++k)
        {
            const int position = start + (int) k;
            std::array<float, 2> pair;
            if (perSamplePair)
            {
                frame.index = position;
                frame.inL = input.inL[k];
                frame.inR = input.inR[k];
                if (levelMoves || windowMoves)
                    for (const size_t index : { inputLevel, windowLow, windowHigh })
                        frame.coreBase[index] = rampAt(index, position);
                pair = envelopeSourcePair(source, frame, block);
            }
            else
            {
                const float inputGain = levelMoves ? block.inputGain.gainOf(rampAt(inputLevel, position)) : runInputGain;
                pair = mixEnvelopeSource(source, { input.inL[k] * inputGain, input.inR[k] * inputGain });
            }
            levels[k] = detectorLevelOf(pair[0] * gain, pair[1] * gain);
        }
        const auto result = envelopeDetector.processStretch(levels.data(), input.length, settings);
        frame.envelopeOutput = result.output;
        frame.envelopeHitBetween = frame.envelopeHitBetween || result.hit;
    }
    frame.index = runStart;
    frame.inL = inL;
    frame.inR = inR;
    frame.coreBase = rampsAtEnd;
}

EnvelopeDisplay AudioEngine::readEnvelopeDisplay() const noexcept
{
    return envelopeDetector.display();
}
