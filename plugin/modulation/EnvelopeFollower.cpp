#include "plugin/core/JorvQNTProcessor.h"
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
    threshold = clampFinite(threshold, 0.0f, 127.0f, 20.0f);
    sensitivity = clampFinite(sensitivity, 0.0f, 127.0f, 63.5f);
    attack = clampFinite(attack, 0.0f, 127.0f, 18.0f);
    hold = clampFinite(hold, 0.0f, 127.0f, 0.0f);
    release = clampFinite(release, 0.0f, 127.0f, 54.0f);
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

EnvelopeDetector::Result EnvelopeDetector::process(float a, float b, const EnvRuntimeValues& settings) noexcept
{
    detectorLevel = std::min(1.0f, std::max(std::fabs(a), std::fabs(b)));
    updateCoefficients(settings.attack, settings.release);

    const float follow = envelopeLevel < detectorLevel ? attackCoefficient : releaseCoefficient;
    envelopeLevel = detectorLevel + (envelopeLevel - detectorLevel) * follow;

    transientFast = detectorLevel + (transientFast - detectorLevel) * fastPole;
    transientSlow = detectorLevel + (transientSlow - detectorLevel) * slowPole;
    transientLevel = std::clamp(transientFast - transientSlow, 0.0f, 1.0f);

    bool lockout = false;
    if (hitLockout > 0)
        lockout = --hitLockout > 0;
    if (hitDisplay > 0)
        --hitDisplay;

    const float theta = std::min(std::clamp(settings.threshold / 127.0f, 0.0f, 1.0f), 0.999f);
    const float hitLevel = std::max(theta, 0.005f);

    Result result;
    if (transientLevel >= hitLevel && transientFast > 0.008f && ! lockout && ! hitArmed)
    {
        hitArmed = true;
        hitLockout = countdownSamples(0.06, rate);
        hitDisplay = countdownSamples(0.09, rate);
        result.hit = true;
    }
    else if (transientLevel < 0.55f * hitLevel)
    {
        hitArmed = false;
    }

    const float above = envelopeLevel > theta ? std::clamp((envelopeLevel - theta) / std::max(1.0f - theta, 0.001f), 0.0f, 1.0f) : 0.0f;

    const int holdSamples = holdLengths.get(settings.hold, [this](float hold) {
        const float holdFraction = std::clamp(hold / 127.0f, 0.0f, 1.0f);
        return static_cast<int>(std::lround(static_cast<double>(holdFraction * holdFraction) * rate));
    });
    float v = above;
    if (holdSamples <= 0)
    {
        heldLevel = above;
        holdCountdown = 0;
    }
    else if (above >= heldLevel)
    {
        heldLevel = above;
        holdCountdown = above > 0.0001f ? holdSamples : 0;
    }
    else if (holdCountdown > 0)
    {
        --holdCountdown;
        v = heldLevel;
    }
    else
    {
        heldLevel = above;
    }

    const float smooth = envelopeOutput < v ? attackCoefficient : releaseCoefficient;
    envelopeOutput = v + (envelopeOutput - v) * smooth;

    if (! std::isfinite(envelopeLevel) || ! std::isfinite(transientFast) || ! std::isfinite(transientSlow) || ! std::isfinite(envelopeOutput))
    {
        envelopeLevel = transientFast = transientSlow = transientLevel = envelopeOutput = heldLevel = 0.0f;
        hitArmed = false;
        holdCountdown = 0;
        return {};
    }

    result.output = std::clamp(envelopeOutput, 0.0f, 1.0f);
    return result;
}

EnvelopeDisplay EnvelopeDetector::display() const noexcept
{
    const auto unit = [](float x) { return clampFinite(x, 0.0f, 1.0f, 0.0f); };
    return { unit(detectorLevel), unit(envelopeLevel), unit(envelopeOutput), unit(transientLevel), hitDisplay > 0 };
}

//==============================================================================
// The processor's envelope stage.

JorvQNTAudioProcessor::EnvRuntimeValues JorvQNTAudioProcessor::readEnvRuntimeValues() const noexcept
{
    const auto& p = rawParameterPointers.envelope;
    EnvRuntimeValues v;
    v.source = readParameter(p.source, 0.0f);
    for (size_t s = 0; s < 4; ++s)
    {
        v.destinations[s] = readParameter(p.destinations[s], 0.0f);
        v.amounts[s] = readParameter(p.amounts[s], 0.0f);
    }
    v.threshold = readParameter(p.threshold, 20.0f);
    v.sensitivity = readParameter(p.sensitivity, 63.5f);
    v.attack = readParameter(p.attack, 18.0f);
    v.hold = readParameter(p.hold, 0.0f);
    v.release = readParameter(p.release, 54.0f);
    v.trigger = discreteIndex(readParameter(p.trigger, 0.0f), -1000, 1000) > 0 ? 1.0f : 0.0f;
    for (size_t l = 0; l < v.triggerLfos.size(); ++l)
        v.triggerLfos[l] = readParameter(p.triggerLfos[l], 0.0f) >= 0.5f;
    v.clampToRanges();
    return v;
}

// Block start: the envelope's settings, and whether a slot can move a value.
void JorvQNTAudioProcessor::prepareEnvelopeBlock(BlockContext& block) noexcept
{
    block.envelope = readEnvRuntimeValues();
    bool slotLive = false;
    for (size_t s = 0; s < 4; ++s)
        slotLive = slotLive || (std::fabs(block.envelope.amounts[s]) > 0.000001f && block.envelope.destinations[s] > 0.0f);
    block.modulationNeeded = block.modulationNeeded || slotLive;
}

// The source pair of the sample before the sensitivity gain.
std::array<float, 2> JorvQNTAudioProcessor::envelopeSourcePair(int source, const SampleFrame& frame, BlockContext& block) noexcept
{
    if (source == 2)
    {
        if (block.sidechainLeft != nullptr)
            return { sanitisedSignal(block.sidechainLeft[frame.index]), sanitisedSignal(block.sidechainRight[frame.index]) };
        if (wrapperType == wrapperType_Standalone)
            return { frame.inL, frame.inR };
        return { 0.0f, 0.0f };
    }

    const auto pair = shapeEnvelopeInput(frame, block, source == 1);
    switch (source)
    {
        case 3: { const float mid = (pair[0] + pair[1]) * 0.5f; return { mid, mid }; }
        case 4: { const float side = (pair[0] - pair[1]) * 0.5f; return { side, side }; }
        case 5: return { pair[0], pair[0] };
        case 6: return { pair[1], pair[1] };
        default: return pair;
    }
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

void JorvQNTAudioProcessor::runEnvelopeFollowerStage(SampleFrame& frame, BlockContext& block) noexcept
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
    for (size_t l = 0; l < frame.retrigger.size(); ++l)
        frame.retrigger[l] = frame.noteTriggered || (result.hit && settings.triggerLfos[l]);
}

// The detector at one sample under its working settings: the source pair
// through the sensitivity gain.
EnvelopeDetector::Result JorvQNTAudioProcessor::followEnvelopeSample(const SampleFrame& frame, BlockContext& block,
                                                                     const EnvRuntimeValues& settings) noexcept
{
    const auto pair = envelopeSourcePair(static_cast<int>(settings.source), frame, block);
    const float gain = envelopeDetector.sensitivityGain(settings.sensitivity);
    return envelopeDetector.process(sanitisedSignal(pair[0] * gain), sanitisedSignal(pair[1] * gain), settings);
}

// A resting run computes its controls once, at its first sample; the
// detector still hears every other sample of the run, under the run's
// settings, so its level never depends on how the samples were grouped (nor
// on whether anyone watches it). Runs before the run is rendered: the output
// is written over the input in place.
void JorvQNTAudioProcessor::followEnvelopeThroughRun(SampleFrame& frame, BlockContext& block, int runEnd) noexcept
{
    const auto& settings = frame.envelopeSettings;
    const int runStart = frame.index;
    const float inL = frame.inL, inR = frame.inR, rawPeak = frame.rawPeak;
    for (int i = runStart + 1; i < runEnd; ++i)
    {
        frame.index = i;
        readSampleInput(frame, block);
        frame.envelopeOutput = followEnvelopeSample(frame, block, settings).output;
    }
    frame.index = runStart;
    frame.inL = inL;
    frame.inR = inR;
    frame.rawPeak = rawPeak;
}

EnvelopeDisplay JorvQNTAudioProcessor::readEnvelopeDisplay() const noexcept
{
    return envelopeDetector.display();
}
