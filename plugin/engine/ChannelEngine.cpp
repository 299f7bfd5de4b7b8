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

// Per-side constants: wobble, drift and jitter offsets and the cross-feed sign.
struct SideConstants
{
    float wobble, drift, jitter, sign;
};

constexpr SideConstants sideConstants[2] {
    { 0.11f, 0.07f, 0.23f, 1.0f },
    { 0.37f, 0.41f, 0.63f, -1.0f },
};

// The six voices of an engine run as two vectors of four lanes (lanes 6 and 7
// idle), stage by stage, so independent voices overlap and the arithmetic
// runs four lanes at a time.
using fastmath::Float4;
constexpr int laneVectors = 2;
using Lanes = std::array<Float4, laneVectors>;

constexpr Lanes padded(const std::array<float, numTapsPerSide>& t)
{
    return { Float4 { t[0], t[1], t[2], t[3] }, Float4 { t[4], t[5], 0.0f, 0.0f } };
}

constexpr Lanes laneIndex { Float4 { 0.0f, 1.0f, 2.0f, 3.0f }, Float4 { 4.0f, 5.0f, 6.0f, 7.0f } };
constexpr Lanes laneRatios = padded(tapRatios);
constexpr std::array<Lanes, 2> lanePhases { padded(leftTapPhases), padded(rightTapPhases) };
constexpr Lanes product(const Lanes& a, const Lanes& b) { return { a[0] * b[0], a[1] * b[1] }; }

// Gain times polarity of each built-in voice, per side.
constexpr std::array<Lanes, 2> laneGains { product(padded(tapGains), padded(leftTapPolarity)),
                                           product(padded(tapGains), padded(rightTapPolarity)) };

struct VoiceLanes
{
    Lanes weight {}, modulation {}, scale {}, target {}, gain {};
    unsigned active = 0; // bit i: voice i plays
};

inline float& lane(Lanes& lanes, int i) noexcept { return lanes[static_cast<size_t>(i >> 2)][i & 3]; }

constexpr float voiceWeightFloor = 0.0001f;

float clampTarget(float target) noexcept
{
    if (! std::isfinite(target))
        return 0.22f;
    return std::clamp(target, -23.78f, 102.0f);
}

// tanh(4): the rounded square is normalised to peaks of +-1.
constexpr float tanhOfFour = 0.99932929973906704f;

// The slow drift phase as the voices use it: a non-finite (or absurdly large)
// phase counts as 0.
float boundedPhase(float x) noexcept
{
    return std::fabs(x) < 1.0e6f ? x : 0.0f;
}

// Glides each playing voice's target, reads the line there and returns the
// sum of the voices weighted by their gains. Idle voices keep their glides as
// they are.
float readVoices(const DelayLine& line, std::array<TapGlide, numTapsPerSide>& glides, float samplesPerMs, VoiceLanes& lanes) noexcept
{
    const bool readable = line.buffer.size() >= 4;
    float sum = 0.0f;
    for (int i = 0; i < numTapsPerSide; ++i)
    {
        if ((lanes.active & (1u << i)) == 0)
            continue;
        const float glided = glides[static_cast<size_t>(i)].next(clampTarget(lane(lanes.target, i)));
        if (readable)
            sum += line.read(glided, samplesPerMs) * lane(lanes.gain, i);
    }
    return sum;
}

// The custom tap map's voices of one side (taps 6 side + 0..5).
float customVoices(const DelayLine& line, std::array<TapGlide, numTapsPerSide>& glides, int side, float voicePhase,
                   const ChannelProcessValues& values, const CustomTapSnapshot& taps, VoiceLanes& lanes) noexcept
{
    const float spread = side == 0 ? taps.effectiveSpreadLeft : taps.effectiveSpreadRight;
    const float skew = side == 0 ? taps.effectiveSkewLeft : taps.effectiveSkewRight;
    const float alt = taps.alternatePolarity;

    // Gathered into plain arrays first and then into vectors element by
    // element: writing lanes of a vector one at a time and reading it back
    // whole stalls the load on store forwarding.
    const auto* sideTaps = taps.taps.data() + numTapsPerSide * side;
    std::array<float, 8> phaseOf {}, positionOf {}, polarityOf {}, levelOf {};
    std::array<int, numTapsPerSide> shapes {};
    bool anyTriangle = false, anySquare = false;
    lanes.active = 0;
    for (int i = 0; i < numTapsPerSide; ++i)
    {
        const auto& tap = sideTaps[i];
        const auto k = static_cast<size_t>(i);
        const float p = tap.phase;
        phaseOf[k] = std::fabs(p) < 1.0e6f ? p - fastmath::floorBounded(p) : 0.0f;
        positionOf[k] = tap.position;
        levelOf[k] = tap.level;
        const float magnitude = std::fabs(tap.polarity);
        polarityOf[k] = tap.polarity + alt * ((i % 2 == 0 ? magnitude : -magnitude) - tap.polarity);
        shapes[k] = std::clamp(tap.movementShape, 0, 2);
        anyTriangle = anyTriangle || shapes[k] == 1;
        anySquare = anySquare || shapes[k] == 2;
        if (lane(lanes.weight, i) > voiceWeightFloor && ! tap.muted)
            lanes.active |= 1u << i;
    }
    const auto vectors = [](const std::array<float, 8>& a) {
        return Lanes { Float4 { a[0], a[1], a[2], a[3] }, Float4 { a[4], a[5], a[6], a[7] } };
    };
    const Lanes phase = vectors(phaseOf), position = vectors(positionOf), polarity = vectors(polarityOf), level = vectors(levelOf);

    Lanes shape {};
    for (size_t v = 0; v < laneVectors; ++v)
        shape[v] = fastmath::sinCyclesBounded(phase[v] + voicePhase);
    if (anySquare || anyTriangle)
    {
        std::array<float, 8> shapeOf {};
        for (int i = 0; i < numTapsPerSide; ++i)
        {
            const auto k = static_cast<size_t>(i);
            const float sine = shape[k >> 2][i & 3];
            if (shapes[k] == 2)
                shapeOf[k] = fastmath::tanh(4.0f * sine) / tanhOfFour;
            else if (shapes[k] == 1)
            {
                float q = phaseOf[k] + voicePhase + 0.25f;
                q -= fastmath::floorBounded(q);
                shapeOf[k] = 1.0f - 4.0f * std::fabs(q - 0.5f);
            }
            else
                shapeOf[k] = sine;
        }
        shape = vectors(shapeOf);
    }

    Lanes jitter {};
    if (taps.jitter > 0.0001f)
    {
        const float driftPhase = boundedPhase(values.driftPhase);
        const float offset = sideConstants[side].jitter;
        for (size_t v = 0; v < laneVectors; ++v)
            jitter[v] = 0.035f * taps.jitter * fastmath::sinCyclesBounded(laneIndex[v] * 0.173f + (laneIndex[v] * 0.071f + 0.29f) * driftPhase + offset);
    }

    const float spreadFactor = 1.0f + 0.72f * spread;
    const float skewShift = 1.0f + 0.42f * skew;
    for (size_t v = 0; v < laneVectors; ++v)
    {
        // A position that went non-finite counts as 1, then the range holds.
        Float4 pos = (position[v] - 1.0f) * spreadFactor + skewShift + jitter[v];
        pos = fastmath::abs(pos) <= 3.4e38f ? fastmath::clamp(pos, 0.05f, 2.35f) : fastmath::broadcast(1.0f);
        lanes.target[v] = lanes.scale[v] * pos * values.delayMs + (shape[v] + lanes.modulation[v]) * values.depthMs;
        lanes.gain[v] = level[v] * polarity[v] * lanes.weight[v];
    }
    return readVoices(line, glides, values.samplesPerMs, lanes);
}
} // namespace

//==============================================================================
void ChannelValueBuilder::prepare(double rate) noexcept
{
    sampleRate = rate;
    caches = {};
}

namespace
{
// Everything but the phases and the blend, which move every sample.
bool sameControls(const ChannelControlInputs& a, const ChannelControlInputs& b) noexcept
{
    // Non-short-circuit: one branch for the whole comparison.
    return static_cast<bool>(
        (a.delay == b.delay) & (a.depth == b.depth) & (a.speed == b.speed) & (a.feedback == b.feedback)
        & (a.lowpass == b.lowpass) & (a.highpass == b.highpass) & (a.inputGain == b.inputGain)
        & (a.twelveTap == b.twelveTap) & (a.crossFeedback == b.crossFeedback) & (a.crossFeedbackWild == b.crossFeedbackWild)
        & (a.drift == b.drift) & (a.driftWild == b.driftWild) & (a.feedbackTame == b.feedbackTame)
        & (a.feedbackSuperTame == b.feedbackSuperTame) & (a.gainCompensation == b.gainCompensation)
        & (a.bpm == b.bpm) & (a.syncOn == b.syncOn));
}
} // namespace

ChannelProcessValues ChannelValueBuilder::make(int side, const ChannelControlInputs& in) noexcept
{
    auto& cache = caches[side > 0 ? 1 : 0];
    if (cache.lastValid && sameControls(in, cache.lastInputs))
    {
        ChannelProcessValues same = cache.lastValues;
        same.chorusPhase = in.chorusPhase;
        same.driftPhase = in.driftPhase;
        same.customBlend = in.customBlend;
        return same;
    }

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

    cache.lastInputs = in;
    cache.lastValues = v;
    cache.lastValid = true;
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
    clearGlides();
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
    clearGlides();
}

void ChannelEngines::clearGlides() noexcept
{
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
    const float m = std::isfinite(values.chorusPhase) ? values.chorusPhase : 0.0f;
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
    const float u = std::clamp(values.customBlend, 0.0f, 1.0f);
    const float dense = values.denseBlend;

    VoiceLanes lanes;
    for (size_t v = 0; v < laneVectors; ++v)
    {
        lanes.modulation[v] = (laneIndex[v] + 1.0f) * wobble;
        lanes.scale[v] = fastmath::broadcast(1.0f);
    }
    const float classic = 1.0f - 0.08f * dense;
    lanes.weight = { Float4 { classic, classic, classic, dense }, Float4 { dense, dense, 0.0f, 0.0f } };

    if (values.driftAmount > 0.0001f)
    {
        const float weight = values.driftAmount * (1.0f + 1.35f * values.driftWildAmount);
        const float driftPhase = boundedPhase(values.driftPhase);
        for (size_t v = 0; v < laneVectors; ++v)
        {
            const Float4 drift = weight * fastmath::sinCyclesBounded(laneIndex[v] * 0.113f + (laneIndex[v] * 0.19f + 0.73f) * driftPhase + constants.drift);
            lanes.modulation[v] += 0.42f * drift;
            lanes.scale[v] += 0.018f * drift;
        }
    }

    // The voices' own phases only matter modulo a cycle.
    const float voicePhase = m - fastmath::floor(m);

    float customSum = 0.0f;
    if (u > 0.0001f)
        customSum = customVoices(line, customTapGlides[static_cast<size_t>(ch)], side, voicePhase, values, taps, lanes);

    float patternSum = 0.0f;
    if (u < 0.9999f)
    {
        lanes.active = 0;
        for (int i = 0; i < numTapsPerSide; ++i)
            if (lane(lanes.weight, i) > voiceWeightFloor)
                lanes.active |= 1u << i;
        for (size_t v = 0; v < laneVectors; ++v)
        {
            if (((lanes.active >> (4 * v)) & 15u) == 0)
                continue;
            const Float4 shape = fastmath::sinCyclesBounded(lanePhases[static_cast<size_t>(side)][v] + voicePhase);
            lanes.target[v] = lanes.scale[v] * laneRatios[v] * values.delayMs + (shape + lanes.modulation[v]) * values.depthMs;
            lanes.gain[v] = laneGains[static_cast<size_t>(side)][v] * lanes.weight[v];
        }
        patternSum = readVoices(line, patternTapGlides[static_cast<size_t>(ch)], values.samplesPerMs, lanes);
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
