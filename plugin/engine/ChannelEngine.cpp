#include "plugin/engine/ChannelEngine.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/Rounding.h"
#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
namespace
{
float unitSwitch(float v) noexcept { return clampFinite(v, 0.0f, 1.0f, 0.0f); }

// x - floor(x), plus 1 when rounding leaves it negative; non-finite gives 0.
float wrapUnit(float x) noexcept
{
    if (! std::isfinite(x))
        return 0.0f;
    x -= std::floor(x);
    if (x < 0.0f)
        x += 1.0f;
    return x;
}

// Per-side constants: wobble, drift and jitter offsets and the cross-feed sign.
struct SideConstants
{
    float wobble, drift, jitter, sign;
    const std::array<float, numTapsPerSide>* phases;
    const std::array<float, numTapsPerSide>* polarities;
};

constexpr SideConstants sideConstants[2] {
    { 0.11f, 0.07f, 0.23f, 1.0f, &leftTapPhases, &leftTapPolarity },
    { 0.37f, 0.41f, 0.63f, -1.0f, &rightTapPhases, &rightTapPolarity },
};

constexpr float voiceWeightFloor = 0.0001f;

float clampTarget(float target) noexcept
{
    if (! std::isfinite(target))
        return 0.22f;
    return std::clamp(target, -23.78f, 102.0f);
}

// tanh(4): the rounded square is normalised to peaks of +-1.
constexpr float tanhOfFour = 0.99932929973906704f;
} // namespace

//==============================================================================
void ChannelValueBuilder::prepare(double rate) noexcept
{
    sampleRate = rate;
    caches = {};
}

ChannelProcessValues ChannelValueBuilder::make(int side, const ChannelControlInputs& in) noexcept
{
    auto& cache = caches[side > 0 ? 1 : 0];
    ChannelProcessValues v;
    v.inputGain = in.inputGain;

    const int sync = in.syncOn ? 1 : 0;
    if (! cache.delayValid || in.delay != cache.delay || in.bpm != cache.bpm || sync != cache.sync)
    {
        cache.delayMs = in.syncOn ? mapping::syncedDelayTimeMs(in.delay, in.bpm) : mapping::delayTimeMs(in.delay);
        cache.bpm = in.bpm;
        cache.sync = sync;
        cache.delayValid = true;
    }
    if (! cache.depthValid || in.depth != cache.depth || in.delay != cache.delay)
    {
        cache.depthMs = mapping::modulationDepthMs(in.depth, in.delay);
        cache.depth = in.depth;
        cache.depthValid = true;
    }
    cache.delay = in.delay;
    v.delayMs = cache.delayMs;
    v.depthMs = cache.depthMs;

    v.speedAmount = mapping::fraction(in.speed);
    const float f = mapping::fraction(in.feedback);
    v.feedbackAmount = f;

    const float tame = unitSwitch(in.feedbackTame);
    const float superTame = unitSwitch(in.feedbackSuperTame);
    const float crossWild = unitSwitch(in.crossFeedbackWild);
    const float cross = std::max(unitSwitch(in.crossFeedback), crossWild);
    const float comp = unitSwitch(in.gainCompensation);
    if (! cache.feedbackValid || f != cache.f || tame != cache.tame || superTame != cache.superTame
        || cross != cache.cross || crossWild != cache.crossWild || comp != cache.comp)
    {
        const float tau = std::clamp(0.72f * superTame + std::max(superTame, tame), 0.0f, 1.72f);
        const float onset = std::clamp(2.0f * (f - 0.43f), 0.0f, 1.0f);
        const float tameDrive = std::pow(onset, 1.18f) * tau;
        cache.tameDrive = tameDrive;
        cache.crossAmount = std::clamp((0.12f + 0.18f * f + (0.12f + 0.12f * f) * crossWild) * cross, 0.0f, 0.32f + 0.2f * crossWild);
        cache.feedbackGain = std::pow(f, 1.35f) * (1.07f + 0.24f * f)
                           / (1.0f + (0.24f + 0.68f * f + 0.2f * cross) * tameDrive
                              + (0.74f * std::pow(f, 1.8f) + 0.18f * cross) * comp);
        cache.f = f;
        cache.tame = tame;
        cache.superTame = superTame;
        cache.cross = cross;
        cache.crossWild = crossWild;
        cache.comp = comp;
        cache.feedbackValid = true;
    }
    v.tameDrive = cache.tameDrive;
    v.crossAmount = cache.crossAmount;
    v.crossWild = crossWild;
    v.feedbackGain = cache.feedbackGain;

    if (! cache.lowpassValid || in.lowpass != cache.lowpass)
    {
        cache.lowpassHz = mapping::feedbackLowpassHz(in.lowpass, sampleRate);
        cache.lowpass = in.lowpass;
        cache.lowpassValid = true;
    }
    if (! cache.highpassValid || in.highpass != cache.highpass)
    {
        cache.highpassHz = mapping::feedbackHighpassHz(in.highpass, sampleRate);
        cache.highpass = in.highpass;
        cache.highpassValid = true;
    }
    v.feedbackLowpassHz = cache.lowpassHz;
    v.feedbackHighpassHz = cache.highpassHz;

    v.denseBlend = unitSwitch(in.twelveTap);
    const float driftWild = unitSwitch(in.driftWild);
    v.driftAmount = std::max(unitSwitch(in.drift), driftWild);
    v.driftWildAmount = driftWild;
    v.chorusPhase = in.chorusPhase;
    v.driftPhase = in.driftPhase;
    v.samplesPerMs = static_cast<float>(sampleRate * 0.001);
    v.customBlend = in.customBlend;
    return v;
}

//==============================================================================
int TapGlide::rampLengthFor(double sampleRate) noexcept
{
    return std::max(1, static_cast<int>(nearestEven(sampleRate * static_cast<double>(0.0045f))));
}

void ChannelEngines::prepare(double rate)
{
    sampleRate = rate;
    for (auto& line : delayLines)
        line.prepare(rate);

    const int ramp = TapGlide::rampLengthFor(rate);
    for (auto* glides : { &customTapGlides, &patternTapGlides })
        for (auto& side : *glides)
            for (auto& glide : side)
            {
                glide.clear();
                glide.rampLength = ramp;
            }

    for (auto& section : feedbackLowpass)
        section.prepare(rate, std::min(0.45f * static_cast<float>(rate), 12000.0f));
    for (auto& section : feedbackHighpass)
        section.prepare(rate, std::min(0.35f * static_cast<float>(rate), 24.0f));

    feedbackMemory = {};
    delayLinesClear = true;
}

void ChannelEngines::reset() noexcept
{
    for (auto& line : delayLines)
        line.clear();
    delayLinesClear = true;
    for (auto* glides : { &customTapGlides, &patternTapGlides })
        for (auto& side : *glides)
            for (auto& glide : side)
                glide.clear();
    clearFeedbackPath();
}

void ChannelEngines::flush() noexcept
{
    clearFeedbackPath();
    if (! delayLinesClear)
    {
        for (auto& line : delayLines)
            line.clear();
        delayLinesClear = true;
    }
    for (auto* glides : { &customTapGlides, &patternTapGlides })
        for (auto& side : *glides)
            for (auto& glide : side)
                glide.clear();
}

void ChannelEngines::clearFeedbackPath() noexcept
{
    feedbackMemory = {};
    for (auto& section : feedbackLowpass)
        section.clear();
    for (auto& section : feedbackHighpass)
        section.clear();
}

float ChannelEngines::processChannel(int channel, float leftIn, float rightIn, const ChannelProcessValues& values,
                                     const CustomTapSnapshot& taps, const std::array<float, 2>& feedbackIn,
                                     bool rightSide) noexcept
{
    const int ch = channel > 0 ? 1 : 0;
    const int side = rightSide ? 1 : 0;
    const auto& constants = sideConstants[side];
    auto& line = delayLines[static_cast<size_t>(ch)];
    const float f = values.feedbackAmount;
    const float m = values.chorusPhase;
    const float sr = static_cast<float>(sampleRate);

    delayLinesClear = false;

    // Feedback: own engine's previous output plus the opposite engine's, with
    // opposite signs on the two sides, then low-pass and a two-section high-pass.
    const float own = side == 0 ? leftIn : rightIn;
    const float other = side == 0 ? rightIn : leftIn;
    const float fbInput = feedbackIn[static_cast<size_t>(ch)]
                        + constants.sign * (0.82f + 0.16f * values.crossWild) * values.crossAmount * feedbackIn[static_cast<size_t>(1 - ch)];

    auto& lowpass = feedbackLowpass[static_cast<size_t>(ch)];
    if (std::isfinite(values.feedbackLowpassHz))
        lowpass.setCutoffIfChanged(std::clamp(values.feedbackLowpassHz, 2.0f, 0.45f * sr));
    float d = lowpass.state1 + (fbInput * values.feedbackGain - lowpass.state1) * lowpass.coefficient;
    if (! std::isfinite(d))
        d = 0.0f;
    lowpass.state1 = d;

    auto& highpass = feedbackHighpass[static_cast<size_t>(ch)];
    if (std::isfinite(values.feedbackHighpassHz))
        highpass.setCutoffIfChanged(std::clamp(values.feedbackHighpassHz, 12.0f, 0.35f * sr));
    const float hc = highpass.coefficient;
    float s1 = highpass.state1 + (d - highpass.state1) * hc;
    const float h = d - s1;
    float s2 = highpass.state2 + (h - highpass.state2) * hc;
    float r = h - s2;
    if (! (std::isfinite(s1) && std::isfinite(s2) && std::isfinite(r)))
    {
        s1 = s2 = r = 0.0f;
    }
    highpass.state1 = s1;
    highpass.state2 = s2;

    // Delay write: input with a little of the opposite side, plus the feedback, soft-clipped.
    const float kappa = constants.sign * 0.025f * f * (1.0f + 1.1f * values.crossWild);
    float x = std::max(1.02f + 1.55f * f, 0.01f) * ((own + kappa * other) * values.inputGain + r);
    x = x / (1.0f + 0.72f * std::fabs(x));
    x = std::isfinite(x) ? std::clamp(x, -1.8f, 1.8f) : 0.0f;
    line.write(x);

    // Terms shared by every voice of this sample.
    const float wobble = 0.11f * values.speedAmount * fastmath::sinCycles(2.713f * m + constants.wobble);
    const bool drifting = values.driftAmount > 0.0001f;
    const float driftWeight = values.driftAmount * (1.0f + 1.35f * values.driftWildAmount);
    const float u = std::clamp(values.customBlend, 0.0f, 1.0f);
    const float dense = values.denseBlend;
    const float samplesPerMs = values.samplesPerMs;

    std::array<float, numTapsPerSide> weight {};
    std::array<float, numTapsPerSide> modulation {};
    std::array<float, numTapsPerSide> scale {};
    for (int i = 0; i < numTapsPerSide; ++i)
    {
        weight[static_cast<size_t>(i)] = i < 3 ? 1.0f - 0.08f * dense : dense;
        float mod = static_cast<float>(i + 1) * wobble;
        float sc = 1.0f;
        if (drifting && weight[static_cast<size_t>(i)] > voiceWeightFloor)
        {
            const float fi = static_cast<float>(i);
            const float dr = driftWeight * fastmath::sinCycles(0.113f * fi + (0.19f * fi + 0.73f) * values.driftPhase + constants.drift);
            mod += 0.42f * dr;
            sc += 0.018f * dr;
        }
        modulation[static_cast<size_t>(i)] = mod;
        scale[static_cast<size_t>(i)] = sc;
    }

    float customSum = 0.0f;
    if (u > 0.0001f)
    {
        const float spread = side == 0 ? taps.effectiveSpreadLeft : taps.effectiveSpreadRight;
        const float skew = side == 0 ? taps.effectiveSkewLeft : taps.effectiveSkewRight;
        const float spreadFactor = 1.0f + 0.72f * spread;
        const float skewShift = 1.0f + 0.42f * skew;
        const bool jittering = taps.jitter > 0.0001f;
        const float alt = taps.alternatePolarity;
        auto& glides = customTapGlides[static_cast<size_t>(ch)];

        for (int i = 0; i < numTapsPerSide; ++i)
        {
            const auto idx = static_cast<size_t>(i);
            const auto& tap = taps.taps[static_cast<size_t>(numTapsPerSide * side + i)];
            if (weight[idx] <= voiceWeightFloor || tap.muted)
                continue;

            const float p = wrapUnit(wrapUnit(tap.phase + m));
            float shape;
            switch (std::clamp(tap.movementShape, 0, 2))
            {
                case 1:
                {
                    float q = p + 0.25f;
                    q -= std::floor(q);
                    shape = 1.0f - 4.0f * std::fabs(q - 0.5f);
                    break;
                }
                case 2: shape = fastmath::tanh(4.0f * fastmath::sinCycles(p)) / tanhOfFour; break;
                default: shape = fastmath::sinCycles(p); break;
            }

            float j = 0.0f;
            if (jittering)
            {
                const float fi = static_cast<float>(i);
                j = 0.035f * taps.jitter * fastmath::sinCycles(0.173f * fi + (0.071f * fi + 0.29f) * values.driftPhase + constants.jitter);
            }

            float pos = (tap.position - 1.0f) * spreadFactor + skewShift + j;
            pos = std::isfinite(pos) ? std::clamp(pos, 0.05f, 2.35f) : 1.0f;

            const float target = clampTarget(scale[idx] * pos * values.delayMs + (shape + modulation[idx]) * values.depthMs);
            const float sample = line.read(glides[idx].next(target), samplesPerMs);

            const float magnitude = std::fabs(tap.polarity);
            const float pol = tap.polarity + alt * ((i % 2 == 0 ? magnitude : -magnitude) - tap.polarity);
            customSum += sample * tap.level * pol * weight[idx];
        }
    }

    float patternSum = 0.0f;
    if (u < 0.9999f)
    {
        auto& glides = patternTapGlides[static_cast<size_t>(ch)];
        for (int i = 0; i < numTapsPerSide; ++i)
        {
            const auto idx = static_cast<size_t>(i);
            if (weight[idx] <= voiceWeightFloor)
                continue;

            float p = (*constants.phases)[idx] + m;
            p -= std::floor(p);
            const float shape = fastmath::sinCycles(p);
            const float target = clampTarget(scale[idx] * tapRatios[idx] * values.delayMs + (shape + modulation[idx]) * values.depthMs);
            const float sample = line.read(glides[idx].next(target), samplesPerMs);
            patternSum += sample * tapGains[idx] * (*constants.polarities)[idx] * weight[idx];
        }
    }

    const float mix = patternSum + (customSum - patternSum) * u;
    float y = mix / (1.0f + 0.25f * dense) * (1.0f + 0.55f * f) * std::max(1.0f + 0.8f * f, 0.01f);
    y = y / (1.0f + 0.72f * std::fabs(y));

    // Taming reduces only what is fed back, not the wet output.
    float tame = 1.0f;
    if (values.tameDrive > 0.0001f)
    {
        const float b = std::clamp((std::fabs(y) - 0.24f) * 2.15f, 0.0f, 1.0f);
        tame = 1.0f / (1.0f + (0.34f + 0.48f * f) * values.tameDrive * b);
    }

    y = std::isfinite(y) ? std::clamp(y, -1.8f, 1.8f) : 0.0f;
    feedbackMemory[static_cast<size_t>(ch)] = y * tame;
    return y;
}
} // namespace jorv::qnt
