#include "plugin/engine/OutputChain.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/engine/EngineState.h"
#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
namespace
{
float finiteOr(float value, float fallback) noexcept { return std::isfinite(value) ? value : fallback; }

// A non-finite or non-positive RMS measurement counts as silence.
float measurement(float a, float b) noexcept
{
    const float m = std::sqrt((a * a + b * b) * 0.5f);
    return std::isfinite(m) && m > 0.0f ? m : 0.0f;
}

void follow(float& envelope, float target, float rise, float fall) noexcept
{
    envelope += (target - envelope) * fastmath::select(target > envelope, rise, fall);
    if (! std::isfinite(envelope))
        envelope = 0.0f;
}

constexpr float clipLevel = 0.985f;
constexpr float activeLevel = 0.0001f;
constexpr float tailLevel = 0.00035f;
} // namespace

void OutputChain::prepare(double sampleRate) noexcept
{
    const auto table = SmoothingCoefficients::forSampleRate(sampleRate);
    coefficients.wetPeakRise = table.wetPeakAttack;
    coefficients.wetPeakFall = table.wetPeakRelease;
    coefficients.rmsRise = table.rmsAttack;
    coefficients.rmsFall = table.rmsRelease;
    coefficients.makeupRise = table.makeupRise;
    coefficients.makeupFall = table.makeupFall;
    coefficients.fastPole = table.inputFastPole;
    coefficients.slowPole = table.inputSlowPole;
    coefficients.transientPole = table.transientPole;
    coefficients.lowSplit = table.lowHighSplit;
    quietHoldInput = std::max(1, static_cast<int>(sampleRate * 0.25));
    quietHoldTail = std::max(1, static_cast<int>(sampleRate * 0.35));
    grit.prepare(sampleRate);
    reset();
}

void OutputChain::reset() noexcept
{
    wetPeakEnvelope = 0.0f;
    dryRmsEnvelope = wetRmsEnvelope = 0.0f;
    makeupGain = 1.0f;
    makeupMatchRequest.store(false);
    makeupResetRequest.store(false);
    makeupHeld.store(false);
    makeupHeldAudio = false;
    outputGainCached = false;
    slewStates = {};
    inputQuietCount = tailQuietCount = 0;
    inputActive = false;
    wetPathFlushed = true;
    fast = slow = transient = low = 0.0f;
    grit.reset();
    beginBlock(hasRight);
    publishEmpty();
}

void OutputChain::beginBlock(bool hasRightOutput) noexcept
{
    hasRight = hasRightOutput;
    inputPeak = {};
    outputPeak = {};
    inputClip = {};
    outputClip = {};
    inputEnergy = lowEnergy = highEnergy = wetEnergy = 0.0;
    outputEnergy = {};
    outputGainCached = false;
}

float OutputChain::analyseInput(float inL, float inR, bool stereoInput) noexcept
{
    const float p = std::min(1.0f, std::max(std::fabs(inL), std::fabs(inR)));
    if (p > activeLevel)
        inputActive = true;

    fast = p + (fast - p) * coefficients.fastPole;
    slow = p + (slow - p) * coefficients.slowPole;
    transient = std::max(std::clamp((fast - slow) * 2.8f, 0.0f, 1.0f), transient * coefficients.transientPole);

    const float mid = (inL + inR) * 0.5f;
    low += (mid - low) * coefficients.lowSplit;
    const float high = mid - low;

    inputEnergy += static_cast<double>(inL) * inL;
    if (stereoInput)
        inputEnergy += static_cast<double>(inR) * inR;
    highEnergy += static_cast<double>(high) * high;
    lowEnergy += static_cast<double>(low) * low;
    return p;
}

void OutputChain::meterInput(float dryL, float dryR) noexcept
{
    const float l = std::fabs(dryL), r = std::fabs(dryR);
    inputPeak[0] = std::max(inputPeak[0], l);
    inputPeak[1] = std::max(inputPeak[1], r);
    inputClip[0] = inputClip[0] || l >= clipLevel;
    inputClip[1] = inputClip[1] || r >= clipLevel;
}

float OutputChain::outputGainFor(float value) noexcept
{
    if (outputGainCached && value == outputGainValue)
        return outputGain;

    float gain = 0.0f;
    if (! mapping::isGainMuted(value))
    {
        const float db = mapping::outputGainDb(std::clamp(value, 0.0f, 127.0f));
        gain = db > -100.0f ? mapping::decibelsToGain(db) : 0.0f;
    }
    outputGainCached = true;
    outputGainValue = value;
    outputGain = gain;
    return gain;
}

float OutputChain::feedbackTrimTerm(float feedbackN) noexcept
{
    if (feedbackN != trimFeedbackN)
    {
        trimFeedbackN = feedbackN;
        trimFeedbackPower = std::pow(feedbackN, 1.2f);
    }
    return trimFeedbackPower;
}

// Keeps the limiter's state and reset rules, but passes the audio through: a
// slope limit here would distort loud material, and level modulation is already
// de-zippered where it is applied.
float OutputChain::slew(SlewState& state, float out, bool slewGuard) noexcept
{
    if (! slewGuard || ! state.primed)
    {
        state = { out, 0.0f, true };
        return out;
    }
    const float difference = out - state.last;
    if (! (std::isfinite(out) && std::isfinite(difference)))
    {
        state = {};
        return 0.0f;
    }
    state.last = out;
    state.step = difference;
    return out;
}

OutputSample OutputChain::process(const OutputSampleInputs& in, bool slewGuard) noexcept
{
    const bool compensating = in.comp > 0.0001f;

    // wet peak envelope.
    float peak = 0.0f;
    if (compensating)
        peak = std::min(4.0f, std::max(std::max(std::fabs(in.wetL), std::fabs(in.wetR)), std::max(std::fabs(in.fbMemL), std::fabs(in.fbMemR))));
    follow(wetPeakEnvelope, peak, coefficients.wetPeakRise, coefficients.wetPeakFall);

    // trim for the gain-compensation switch.
    const float load = 1.05f * feedbackTrimTerm(in.feedbackN) + 0.18f * in.depthN + 0.24f * in.twelveN + 0.30f * in.crossN;
    const float k0 = 1.0f / (1.0f + in.comp * (0.22f * in.mixN + load));
    const float b = in.comp * std::max(wetPeakEnvelope - 0.25f, 0.0f);
    const float k1 = 1.0f / (1.0f + b * (2.4f * in.feedbackN + 0.85f));
    const float k = std::clamp(finiteOr(k0 * k1, 1.0f), 0.2f, 1.0f);

    // wet soft limit.
    const auto limit = [k](float wet) {
        float y = wet * k * 1.05f;
        y = y / (std::fabs(y) * 0.72f + 1.0f);
        return std::clamp(y, -1.8f, 1.8f);
    };
    const float yL = limit(in.wetL), yR = limit(in.wetR);

    const float mixEff = in.mixN * in.gate;
    const float gL = grit.processOutputGritSample(0, yL, in.grit);
    const float gR = grit.processOutputGritSample(1, yR, in.grit);

    // dry and wet loudness and how far each can be trusted.
    const float dryNow = compensating ? measurement(in.dryL, in.dryR) : 0.0f;
    const float wetNow = compensating ? measurement(gL, gR) : 0.0f;
    follow(dryRmsEnvelope, dryNow, coefficients.rmsRise, coefficients.rmsFall);
    follow(wetRmsEnvelope, wetNow, coefficients.rmsRise, coefficients.rmsFall);

    const float ratio = dryRmsEnvelope > 0.00035f && wetRmsEnvelope > 0.0007f ? dryRmsEnvelope / std::max(wetRmsEnvelope, 0.0007f) : 1.0f;
    const float dryConf = std::clamp((dryRmsEnvelope - 0.00035f) / 0.01f, 0.0f, 1.0f);
    const float wetConf = std::clamp((wetRmsEnvelope - 0.0007f) / 0.014f, 0.0f, 1.0f);

    // makeup target and ceilings.
    const float maxBoost = std::clamp(1.0f + in.mixN * in.comp * (1.75f + 1.12f * in.feedbackN + 0.25f * in.depthN), 1.0f, 3.65f);
    const float boost = ratio >= 1.0f ? std::min(maxBoost, ratio) - 1.0f : 0.0f;
    const float targetGain = 1.0f + boost * in.comp * in.mixN * dryConf * wetConf;
    const float heldCeiling = std::min(6.0f, (1.42f + 0.42f * in.feedbackN + 0.12f * in.depthN) * maxBoost);

    // a plain click, or compensation or mix at zero, ends a held makeup.
    // Requests are rare: a plain load first spares the locked exchange on every sample.
    const bool resetRequested = makeupResetRequest.load(std::memory_order_relaxed) && makeupResetRequest.exchange(false);
    if (resetRequested || ! compensating || in.mixN <= 0.0001f)
    {
        if (makeupHeldAudio || makeupMatchRequest.load(std::memory_order_relaxed))
        {
            makeupHeldAudio = false;
            makeupHeld.store(false, std::memory_order_relaxed);
            makeupMatchRequest.store(false);
        }
    }

    // a shift-click matches the wet level to the dry level and holds it.
    // The request waits until both levels can be trusted.
    if (compensating && dryConf > 0.0001f && wetConf > 0.0001f && makeupMatchRequest.load(std::memory_order_relaxed)
        && makeupMatchRequest.exchange(false))
    {
        const float start = k > 0.0001f ? 1.0f / k : heldCeiling;
        makeupGain = std::clamp(std::max(start, makeupGain), 1.0f, heldCeiling);
        makeupHeldAudio = true;
        makeupHeld.store(true, std::memory_order_relaxed);
    }

    // gain follow.
    const float target = makeupHeldAudio ? heldCeiling : targetGain;
    const float ceiling = makeupHeldAudio ? heldCeiling : maxBoost;
    makeupGain += (target - makeupGain) * (target > makeupGain ? coefficients.makeupRise : coefficients.makeupFall);
    makeupGain = std::clamp(finiteOr(makeupGain, 1.0f), 1.0f, ceiling);

    // soft clip.
    const auto softClip = [this](float g) {
        const float x = g * makeupGain;
        return std::isfinite(x) ? fastmath::tanh(0.92f * std::clamp(x, -4.0f, 4.0f)) : 0.0f;
    };
    const float cL = softClip(gL), cR = softClip(gR);

    // output gain and dry/wet mix.
    const float gain = outputGainFor(in.outputGainValue);
    // As a cross-fade, so mix 0 passes the dry signal and full mix the wet one exactly.
    const auto mixOut = [mixEff, gain](float dry, float wet) {
        const float out = std::clamp((dry * (1.0f - mixEff) + wet * mixEff) * gain, -8.0f, 8.0f);
        return std::isfinite(out) ? out : 0.0f;
    };
    OutputSample result;
    result.left = slew(slewStates[0], mixOut(in.dryL, cL), slewGuard);
    result.right = slew(slewStates[1], mixOut(in.dryR, cR), slewGuard);

    // meters and energies.
    const float aL = std::fabs(result.left), aR = std::fabs(result.right);
    outputPeak[0] = std::max(outputPeak[0], aL);
    outputPeak[1] = std::max(outputPeak[1], aR);
    outputClip[0] = outputClip[0] || aL >= clipLevel;
    outputClip[1] = outputClip[1] || aR >= clipLevel;
    const double left = result.left, right = hasRight ? result.right : result.left;
    outputEnergy[0] += left * left;
    outputEnergy[1] += right * right;
    wetEnergy += static_cast<double>(cL) * cL + (hasRight ? static_cast<double>(cR) * cR : 0.0);

    // idle rule. Quiet input and a quiet tail for long enough flush the
    // wet path once; with feedback off only the feedback path is cleared.
    const float tail = std::max(std::max(std::fabs(cL), std::fabs(cR)), std::max(std::fabs(in.fbMemL), std::fabs(in.fbMemR)));
    if (in.rawPeak > activeLevel)
    {
        inputQuietCount = 0;
        wetPathFlushed = false;
    }
    else if (inputQuietCount < quietHoldInput)
        ++inputQuietCount;

    if (tail > tailLevel)
    {
        tailQuietCount = 0;
        wetPathFlushed = false;
    }
    else if (tailQuietCount < quietHoldTail)
        ++tailQuietCount;

    if (in.feedbackN <= 0.00001f)
    {
        tailQuietCount = quietHoldTail;
        result.idle = IdleAction::clearFeedbackPath;
    }
    else if (! wetPathFlushed && inputQuietCount >= quietHoldInput && tailQuietCount >= quietHoldTail)
        result.idle = IdleAction::flushWetPath;

    return result;
}

void OutputChain::markWetPathFlushed() noexcept
{
    grit.reset();
    inputActive = false;
    inputQuietCount = quietHoldInput;
    tailQuietCount = quietHoldTail;
    wetPathFlushed = true;
}

void OutputChain::publish(int numSamples, bool stereoInput) noexcept
{
    inputLevelMeter.publish({ std::clamp(inputPeak[0], 0.0f, 1.0f), std::clamp(inputPeak[1], 0.0f, 1.0f), inputClip[0], inputClip[1] });
    outputLevelMeter.publish({ std::clamp(outputPeak[0], 0.0f, 1.0f), std::clamp(outputPeak[1], 0.0f, 1.0f), outputClip[0], outputClip[1] });

    const double n = std::max(numSamples, 1);
    const double inChannels = stereoInput ? 2.0 : 1.0;
    const double outChannels = hasRight ? 2.0 : 1.0;
    const auto rmsOf = [](double quotient) { return quotient > 0.0 ? static_cast<float>(std::min(1.0, std::sqrt(quotient))) : 0.0f; };

    AudioActivitySnapshot activity;
    activity.inputRms = rmsOf(inputEnergy / (inChannels * n));
    activity.wetRms = rmsOf(wetEnergy / (outChannels * n));
    const double outputTotal = outputEnergy[0] + (hasRight ? outputEnergy[1] : 0.0);
    activity.outputRms = rmsOf(outputTotal / (outChannels * n));
    activity.transient = std::clamp(transient, 0.0f, 1.0f);
    activity.outputBalance = static_cast<float>(std::clamp((outputEnergy[1] - outputEnergy[0]) / (outputEnergy[0] + outputEnergy[1] + 0.000001), -1.0, 1.0));
    activity.lowRms = rmsOf(lowEnergy / n);
    activity.highRms = rmsOf(highEnergy / n);
    activity.tilt = std::clamp((activity.highRms - activity.lowRms) / (activity.highRms + activity.lowRms + 0.000001f), -1.0f, 1.0f);
    activity.valid = true;
    audioActivity.publish(activity);
}

void OutputChain::publishEmpty() noexcept
{
    inputLevelMeter.publish({});
    outputLevelMeter.publish({});
    audioActivity.publish({});
}
} // namespace jorv::qnt
