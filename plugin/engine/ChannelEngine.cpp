#include "plugin/engine/ChannelEngine.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/Rounding.h"
#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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

using fastmath::Float4;
using fastmath::Int4;

constexpr float voiceWeightFloor = 0.0001f;

// Voice i's number, i + 1, in every lane: its multiple of the wobble.
constexpr std::array<Float4, numTapsPerSide> voiceNumbers { { { 1, 1, 1, 1 }, { 2, 2, 2, 2 }, { 3, 3, 3, 3 }, { 4, 4, 4, 4 }, { 5, 5, 5, 5 }, { 6, 6, 6, 6 } } };

// Each voice's delay ratio in every lane.
constexpr std::array<Float4, numTapsPerSide> ratioLanes = [] {
    std::array<Float4, numTapsPerSide> lanes {};
    for (size_t i = 0; i < numTapsPerSide; ++i)
        lanes[i] = Float4 { tapRatios[i], tapRatios[i], tapRatios[i], tapRatios[i] };
    return lanes;
}();

// The argument of voice i's drift (or jitter) sine is offset[i] + rate[i] x
// the drift phase, plus the side's constant; in every lane.
struct VoiceArguments
{
    std::array<Float4, numTapsPerSide> offset, rate;
};

constexpr VoiceArguments voiceArguments(float offsetStep, float rateStep, float rateBase) noexcept
{
    VoiceArguments table {};
    for (size_t i = 0; i < numTapsPerSide; ++i)
    {
        const float index = static_cast<float>(i);
        const float offset = index * offsetStep;
        const float rate = index * rateStep + rateBase;
        table.offset[i] = Float4 { offset, offset, offset, offset };
        table.rate[i] = Float4 { rate, rate, rate, rate };
    }
    return table;
}

// The voices run one at a time, or (in the AVX2 build) two at a time side by
// side: voice[n]'s four lanes from lane 4n on.
template <size_t count>
struct VoiceSet
{
    using Lanes = std::conditional_t<count == 1, Float4, fastmath::Float8>;
    std::array<int, count> voice;

    // The voices' entries of a per-voice table, and a value shared by all of them.
    [[gnu::always_inline]] Lanes of(const std::array<Float4, numTapsPerSide>& table) const noexcept
    {
        if constexpr (count == 1)
            return table[static_cast<size_t>(voice[0])];
        else
            return fastmath::join(table[static_cast<size_t>(voice[0])], table[static_cast<size_t>(voice[1])]);
    }
    [[gnu::always_inline]] static Lanes same(Float4 x) noexcept { return fastmath::widen<Lanes>(x); }

    // Voice n's lanes, read and replaced.
    [[gnu::always_inline]] static Float4 get(Lanes x, int n) noexcept
    {
        if constexpr (count == 1)
            return x;
        else
            return fastmath::half(x, n);
    }
    [[gnu::always_inline]] static void set(Lanes& x, int n, Float4 value) noexcept
    {
        if constexpr (count == 1)
            x = value;
        else
            x = n == 0 ? fastmath::join(value, fastmath::half(x, 1)) : fastmath::join(fastmath::half(x, 0), value);
    }
};

constexpr auto driftArguments = voiceArguments(0.113f, 0.19f, 0.73f);
constexpr auto jitterArguments = voiceArguments(0.173f, 0.071f, 0.29f);

// sin(2 pi phase) and cos(2 pi phase), each rounded once from double.
Float4 sineOfCycles(double phase) noexcept { return fastmath::broadcast(static_cast<float>(std::sin(6.283185307179586 * phase))); }
Float4 cosineOfCycles(double phase) noexcept { return fastmath::broadcast(static_cast<float>(std::cos(6.283185307179586 * phase))); }

// tanh(4): the rounded square is normalised to peaks of +-1.
constexpr float tanhOfFour = 0.99932929973906704f;

// Voice targets as the glides take them: non-finite reads the floor, the rest
// within the range the lines can hold.
struct TargetConstants
{
    Float4 largest, lowest, highest, fallback;
};

alignas(16) constexpr TargetConstants targetConstants {
    { 3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f }, { -23.78f, -23.78f, -23.78f, -23.78f },
    { 102.0f, 102.0f, 102.0f, 102.0f },                              { 0.22f, 0.22f, 0.22f, 0.22f },
};

template <typename V>
[[gnu::always_inline]] inline V clampTargets(V target) noexcept
{
    using fastmath::widen;
    const auto& k = fastmath::opaque(targetConstants);
    return fastmath::select(fastmath::abs(target) <= widen<V>(k.largest), fastmath::clamp(target, widen<V>(k.lowest), widen<V>(k.highest)),
                            widen<V>(k.fallback));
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

Float4 TapGlide::nextEach(Float4 targets, int length) noexcept
{
    Float4 glided = targets;
    for (int k = 0; k < length; ++k)
        glided[k] = next(targets[k]);
    return glided;
}

//==============================================================================
void ChannelEngines::prepare(double rate)
{
    sampleRate = rate;
    wideVectors = fastmath::hasAvx2Fma();
    for (auto& line : delayLines)
        line.prepare(rate);

    // The nearest read lies 0.22 ms behind its write, and its interpolation
    // reaches two samples past it: chunk reads stay behind the chunk's writes.
    const int nearestRead = static_cast<int>(std::floor(0.22 * rate * 0.001));
    chunkLimit = std::clamp(nearestRead - 3, 1, maxChunkLength);

    for (size_t i = 0; i < numTapsPerSide; ++i)
        for (size_t side = 0; side < 2; ++side)
        {
            const float phase = (side == 0 ? leftTapPhases : rightTapPhases)[i];
            patternPhaseSine[side][i] = sineOfCycles(phase);
            patternPhaseCosine[side][i] = cosineOfCycles(phase);
        }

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

void ChannelEngines::beginRun(int channel, const ChannelProcessValues& values, const CustomTapSnapshot& taps, bool rightSide) noexcept
{
    const int ch = channel > 0 ? 1 : 0;
    const int side = rightSide ? 1 : 0;
    const auto& constants = sideConstants[side];
    auto& run = runs[static_cast<size_t>(ch)];
    const float f = values.feedbackAmount;
    const float sr = static_cast<float>(sampleRate);

    run.side = side;
    run.delayMs = values.delayMs;
    run.depthMs = values.depthMs;
    run.samplesPerMs = values.samplesPerMs;

    // Feedback: own engine's previous output plus the opposite engine's, with
    // opposite signs on the two sides, then low-pass and a two-section high-pass.
    run.crossFeed = constants.sign * (0.82f + 0.16f * values.crossWild) * values.crossAmount;
    run.feedbackGain = values.feedbackGain;
    if (std::isfinite(values.feedbackLowpassHz))
        feedbackLowpass[static_cast<size_t>(ch)].setCutoffIfChanged(std::clamp(values.feedbackLowpassHz, 2.0f, 0.45f * sr));
    if (std::isfinite(values.feedbackHighpassHz))
        feedbackHighpass[static_cast<size_t>(ch)].setCutoffIfChanged(std::clamp(values.feedbackHighpassHz, 12.0f, 0.35f * sr));

    // Delay write: input with a little of the opposite side, plus the feedback.
    run.kappa = constants.sign * 0.025f * f * (1.0f + 1.1f * values.crossWild);
    run.inputDrive = std::max(1.02f + 1.55f * f, 0.01f);
    run.inputGain = values.inputGain;

    // Voices: three classic ones, and three dense ones that the twelve-tap switch fades in.
    run.wobbleAmount = 0.11f * values.speedAmount;
    const float dense = values.denseBlend;
    const float classic = 1.0f - 0.08f * dense;
    const std::array<float, numTapsPerSide> weight { classic, classic, classic, dense, dense, dense };
    run.driftOn = values.driftAmount > 0.0001f;
    run.driftWeight = values.driftAmount * (1.0f + 1.35f * values.driftWildAmount);

    const float u = std::clamp(values.customBlend, 0.0f, 1.0f);
    run.customBlend = u;
    run.customOn = u > 0.0001f;
    run.patternOn = u < 0.9999f;

    const auto& polarities = side == 0 ? leftTapPolarity : rightTapPolarity;
    run.patternVoices.clear();
    for (size_t i = 0; i < numTapsPerSide; ++i)
    {
        if (weight[i] > voiceWeightFloor)
            run.patternVoices.add(static_cast<int>(i));
        run.patternBase[i] = fastmath::broadcast(1.0f * tapRatios[i] * values.delayMs);
        run.patternGain[i] = fastmath::broadcast(tapGains[i] * polarities[i] * weight[i]);
    }

    // The custom tap map's voices of this side (taps 6 side + 0..5).
    run.customVoices.clear();
    if (run.customOn)
    {
        const float spread = side == 0 ? taps.effectiveSpreadLeft : taps.effectiveSpreadRight;
        const float skew = side == 0 ? taps.effectiveSkewLeft : taps.effectiveSkewRight;
        const float alt = taps.alternatePolarity;
        const float spreadFactor = 1.0f + 0.72f * spread;
        const float skewShift = 1.0f + 0.42f * skew;
        const auto* sideTaps = taps.taps.data() + numTapsPerSide * side;
        for (size_t i = 0; i < numTapsPerSide; ++i)
        {
            const auto& tap = sideTaps[i];
            const float p = tap.phase;
            run.customPhase[i] = std::fabs(p) < 1.0e6f ? p - fastmath::floorBounded(p) : 0.0f;
            run.customPhaseSine[i] = sineOfCycles(run.customPhase[i]);
            run.customPhaseCosine[i] = cosineOfCycles(run.customPhase[i]);
            run.customPosition[i] = fastmath::broadcast((tap.position - 1.0f) * spreadFactor + skewShift);
            const float magnitude = std::fabs(tap.polarity);
            const float polarity = tap.polarity + alt * ((i % 2 == 0 ? magnitude : -magnitude) - tap.polarity);
            run.customGain[i] = fastmath::broadcast(tap.level * polarity * weight[i]);
            run.customShape[i] = std::clamp(tap.movementShape, 0, 2);
            if (weight[i] > voiceWeightFloor && ! tap.muted)
                run.customVoices.add(static_cast<int>(i));
        }
        run.jitterOn = taps.jitter > 0.0001f;
        run.jitterAmount = 0.035f * taps.jitter;
    }

    // Output of the engine.
    run.denseDivisor = 1.0f + 0.25f * dense;
    run.feedbackBoost = 1.0f + 0.55f * f;
    run.feedbackLift = std::max(1.0f + 0.8f * f, 0.01f);
    run.tameOn = values.tameDrive > 0.0001f;
    run.tameScale = (0.34f + 0.48f * f) * values.tameDrive;
}

void ChannelEngines::writeSamplesBaseline(const Chunk& chunk, const Feedback& feedback, int length, unsigned channels) noexcept
{
    writeSamplesBody(chunk, feedback, length, channels);
}

void ChannelEngines::writeSamplesWide(const Chunk& chunk, const Feedback& feedback, int length, unsigned channels) noexcept
{
    writeSamplesBody(chunk, feedback, length, channels);
}

void ChannelEngines::writeSamplesBody(const Chunk& chunk, const Feedback& feedback, int length, unsigned channels) noexcept
{
    const auto& r0 = runs[0];
    const auto& r1 = runs[1];
    const auto pair = [](float a, float b) __attribute__((always_inline)) { return Float4 { a, b, 0.0f, 0.0f }; };
    const Float4 crossFeed = pair(r0.crossFeed, r1.crossFeed);
    const Float4 feedbackGain = pair(r0.feedbackGain, r1.feedbackGain);
    const Float4 kappa = pair(r0.kappa, r1.kappa);
    const Float4 inputDrive = pair(r0.inputDrive, r1.inputDrive);
    const Float4 inputGain = pair(r0.inputGain, r1.inputGain);
    const Float4 lowpassCoefficient = pair(feedbackLowpass[0].coefficient, feedbackLowpass[1].coefficient);
    const Float4 highpassCoefficient = pair(feedbackHighpass[0].coefficient, feedbackHighpass[1].coefficient);
    Float4 low = pair(feedbackLowpass[0].state1, feedbackLowpass[1].state1);
    Float4 high1 = pair(feedbackHighpass[0].state1, feedbackHighpass[1].state1);
    Float4 high2 = pair(feedbackHighpass[0].state2, feedbackHighpass[1].state2);

    for (int k = 0; k < length; ++k)
    {
        // Each engine's own side of the input, and a little of the opposite one.
        const float l = chunk.left[k], r = chunk.right[k];
        const Float4 own = pair(r0.side == 0 ? l : r, r1.side == 0 ? l : r);
        const Float4 other = pair(r0.side == 0 ? r : l, r1.side == 0 ? r : l);

        // Feedback: own engine's previous output plus the opposite engine's,
        // then low-pass and a two-section high-pass.
        const Float4 fb = feedback[static_cast<size_t>(k)];
        const Float4 fbInput = fb + crossFeed * __builtin_shufflevector(fb, fb, 1, 0, 2, 3);
        Float4 d = low + (fbInput * feedbackGain - low) * lowpassCoefficient;
        d = fastmath::select(fastmath::isFinite(d), d, Float4 {});
        low = d;

        Float4 s1 = high1 + (d - high1) * highpassCoefficient;
        const Float4 h = d - s1;
        Float4 s2 = high2 + (h - high2) * highpassCoefficient;
        Float4 rest = h - s2;
        const Int4 finite = fastmath::isFinite(s1) & fastmath::isFinite(s2) & fastmath::isFinite(rest);
        high1 = s1 = fastmath::select(finite, s1, Float4 {});
        high2 = s2 = fastmath::select(finite, s2, Float4 {});
        rest = fastmath::select(finite, rest, Float4 {});

        // Delay write, soft-clipped.
        Float4 x = inputDrive * ((own + kappa * other) * inputGain + rest);
        x = x / (1.0f + 0.72f * fastmath::abs(x));
        x = fastmath::select(fastmath::isFinite(x), fastmath::clamp(x, -1.8f, 1.8f), Float4 {});
        if ((channels & 1u) != 0)
            delayLines[0].write(x[0]);
        if ((channels & 2u) != 0)
            delayLines[1].write(x[1]);
    }

    for (size_t ch = 0; ch < 2; ++ch)
    {
        if ((channels & (1u << ch)) == 0)
            continue;
        feedbackLowpass[ch].state1 = low[ch];
        feedbackHighpass[ch].state1 = high1[ch];
        feedbackHighpass[ch].state2 = high2[ch];
    }
}

void ChannelEngines::runVoicesBaseline(int ch, Float4 chorusPhase, Float4 driftPhase, int length, int samplesAhead, Float4& wet,
                                       Float4& memory) noexcept
{
    runVoicesBody<false>(ch, chorusPhase, driftPhase, length, samplesAhead, wet, memory);
}

void ChannelEngines::runVoicesWide(int ch, Float4 chorusPhase, Float4 driftPhase, int length, int samplesAhead, Float4& wet,
                                   Float4& memory) noexcept
{
    runVoicesBody<true>(ch, chorusPhase, driftPhase, length, samplesAhead, wet, memory);
}

template <bool pairVoices>
void ChannelEngines::runVoicesBody(int ch, Float4 chorusPhase, Float4 driftPhase, int length, int samplesAhead, Float4& wet,
                                   Float4& memory) noexcept
{
    const auto& run = runs[static_cast<size_t>(ch)];
    const auto& constants = sideConstants[run.side];
    const auto& line = delayLines[static_cast<size_t>(ch)];
    const bool readable = line.buffer.size() >= 4;

    // The run's values as locals: the glides' stores could alias the run's
    // fields, which would make every voice load them again.
    const float delayMs = run.delayMs, depthMs = run.depthMs, samplesPerMs = run.samplesPerMs;
    const float driftWeight = run.driftWeight, jitterAmount = run.jitterAmount;
    const Float4 sideDrift = fastmath::broadcast(constants.drift), sideJitter = fastmath::broadcast(constants.jitter);

    // Each sample's write position, as the line will have it when the sample is read.
    const int size = static_cast<int>(line.buffer.size());
    Int4 writePositions = Int4 { 0, 1, 2, 3 } + (line.writeIndex + samplesAhead);
    writePositions -= (writePositions >= size) & size;

    // Terms shared by every voice of a sample. A non-finite phase counts as 0.
    const Float4 m = fastmath::select(fastmath::isFinite(chorusPhase), chorusPhase, Float4 {});
    const Float4 wobbleArgument = 2.713f * m + constants.wobble;
    const Float4 wobble = run.wobbleAmount * fastmath::sinCyclesBounded(fastmath::select(fastmath::abs(wobbleArgument) < 8388608.0f, wobbleArgument, Float4 {}));
    const Float4 dp = fastmath::select(fastmath::abs(driftPhase) < 1.0e6f, driftPhase, Float4 {});

    // The voices' own phases only matter modulo a cycle.
    const Float4 voicePhase = fastmath::select(fastmath::abs(m) < 8388608.0f, m - fastmath::floorBounded(m), Float4 {});
    const Float4 phaseSine = fastmath::sinCyclesBounded(voicePhase);
    const Float4 phaseCosine = fastmath::sinCyclesBounded(voicePhase + 0.25f);

    // Modulation and delay scale of a set of voices: their shares of the wobble, and the drift.
    const auto voiceTerms = [&](const auto& set, auto& modulation, auto& scale) __attribute__((always_inline)) {
        using Lanes = std::decay_t<decltype(modulation)>;
        modulation = set.of(voiceNumbers) * set.same(wobble);
        scale = Lanes {} + 1.0f;
        if (run.driftOn)
        {
            const Lanes drift = driftWeight * fastmath::sinCyclesBounded(set.of(driftArguments.offset) + set.of(driftArguments.rate) * set.same(dp) + set.same(sideDrift));
            modulation += 0.42f * drift;
            scale += 0.018f * drift;
        }
    };

    // Each voice's glide, then the reads, times the gains.
    const Int4 beyondLength = lanesFrom(length);
    const auto read = [&](const auto& set, auto& glides, auto target, auto gain) __attribute__((always_inline)) {
        using Lanes = decltype(target);
        const Lanes clamped = clampTargets(target);
        Lanes glided = clamped;
        for (int n = 0; n < static_cast<int>(set.voice.size()); ++n)
            set.set(glided, n, glides[static_cast<size_t>(set.voice[static_cast<size_t>(n)])].nextChunk(set.get(clamped, n), length, beyondLength));
        if (! readable)
            return Lanes {};
        if constexpr (sizeof(Lanes) == sizeof(Float4))
            return line.readFour(glided, samplesPerMs, writePositions) * gain;
        else
            return line.readEight(glided, samplesPerMs, writePositions) * gain;
    };

    // body(set) for the voices of a list: in pairs in the AVX2 build, the rest one by one.
    const auto forEachVoiceSet = [&](const VoiceList& list, const auto& body) __attribute__((always_inline)) {
        const auto voice = [&list](int n) __attribute__((always_inline)) { return list.voices[static_cast<size_t>(n)]; };
        int n = 0;
        if constexpr (pairVoices)
            for (; n + 1 < list.count; n += 2)
                body(VoiceSet<2> { { voice(n), voice(n + 1) } });
        for (; n < list.count; ++n)
            body(VoiceSet<1> { { voice(n) } });
    };
    const auto addVoices = [](Float4& sum, auto voices) __attribute__((always_inline)) {
        if constexpr (sizeof(voices) == sizeof(Float4))
            sum += voices;
        else
        {
            sum += fastmath::half(voices, 0);
            sum += fastmath::half(voices, 1);
        }
    };

    Float4 customSum {};
    if (run.customOn)
    {
        auto& glides = customTapGlides[static_cast<size_t>(ch)];
        forEachVoiceSet(run.customVoices, [&](const auto& set) __attribute__((always_inline)) {
            using Lanes = typename std::decay_t<decltype(set)>::Lanes;
            Lanes modulation, scale;
            voiceTerms(set, modulation, scale);

            Lanes shape = set.of(run.customPhaseSine) * set.same(phaseCosine) + set.of(run.customPhaseCosine) * set.same(phaseSine);
            for (int n = 0; n < static_cast<int>(set.voice.size()); ++n)
            {
                const auto k = static_cast<size_t>(set.voice[static_cast<size_t>(n)]);
                if (run.customShape[k] == 2)
                    set.set(shape, n, fastmath::tanh(4.0f * set.get(shape, n)) / tanhOfFour);
                else if (run.customShape[k] == 1)
                {
                    Float4 q = run.customPhase[k] + voicePhase + 0.25f;
                    q -= fastmath::floorBounded(q);
                    set.set(shape, n, 1.0f - 4.0f * fastmath::abs(q - 0.5f));
                }
            }

            // A position that went non-finite counts as 1, then the range holds.
            Lanes pos = set.of(run.customPosition);
            if (run.jitterOn)
                pos += jitterAmount * fastmath::sinCyclesBounded(set.of(jitterArguments.offset) + set.of(jitterArguments.rate) * set.same(dp) + set.same(sideJitter));
            pos = fastmath::select(fastmath::abs(pos) <= 3.4e38f, fastmath::clamp(pos, 0.05f, 2.35f), Lanes {} + 1.0f);
            const Lanes target = scale * pos * delayMs + (shape + modulation) * depthMs;
            addVoices(customSum, read(set, glides, target, set.of(run.customGain)));
        });
    }

    Float4 patternSum {};
    if (run.patternOn)
    {
        auto& glides = patternTapGlides[static_cast<size_t>(ch)];
        const auto& sines = patternPhaseSine[static_cast<size_t>(run.side)];
        const auto& cosines = patternPhaseCosine[static_cast<size_t>(run.side)];
        forEachVoiceSet(run.patternVoices, [&](const auto& set) __attribute__((always_inline)) {
            using Lanes = typename std::decay_t<decltype(set)>::Lanes;
            Lanes modulation, scale;
            voiceTerms(set, modulation, scale);
            const Lanes shape = set.of(sines) * set.same(phaseCosine) + set.of(cosines) * set.same(phaseSine);
            const Lanes base = run.driftOn ? scale * set.of(ratioLanes) * delayMs : set.of(run.patternBase);
            const Lanes target = base + (shape + modulation) * depthMs;
            addVoices(patternSum, read(set, glides, target, set.of(run.patternGain)));
        });
    }

    const Float4 mix = patternSum + (customSum - patternSum) * run.customBlend;
    Float4 y = mix / run.denseDivisor * run.feedbackBoost * run.feedbackLift;
    y = y / (1.0f + 0.72f * fastmath::abs(y));

    // Taming reduces only what is fed back, not the wet output.
    Float4 tame = fastmath::broadcast(1.0f);
    if (run.tameOn)
    {
        const Float4 b = fastmath::clamp((fastmath::abs(y) - 0.24f) * 2.15f, 0.0f, 1.0f);
        tame = 1.0f / (1.0f + run.tameScale * b);
    }

    wet = fastmath::select(fastmath::isFinite(y), fastmath::clamp(y, -1.8f, 1.8f), Float4 {});
    memory = wet * tame;
}

float ChannelEngines::processRunSample(int channel, float leftIn, float rightIn, const std::array<float, 2>& feedbackIn,
                                       float chorusPhase, float driftPhase) noexcept
{
    const int ch = channel > 0 ? 1 : 0;
    delayLinesClear = false;

    Chunk chunk;
    chunk.left[0] = leftIn;
    chunk.right[0] = rightIn;
    writeSamples(chunk, { Float4 { feedbackIn[0], feedbackIn[1], 0.0f, 0.0f } }, 1, 1u << ch);

    Float4 wet, memory;
    runVoices(ch, fastmath::broadcast(chorusPhase), fastmath::broadcast(driftPhase), 1, 0, wet, memory);
    feedbackMemory[static_cast<size_t>(ch)] = memory[0];
    return wet[0];
}

void ChannelEngines::processChunk(Chunk& chunk) noexcept
{
    const int length = std::clamp(chunk.length, 1, chunkLimit);
    delayLinesClear = false;

    // What each sample feeds back: the memory the sample before left, ducked.
    std::array<Float4, maxChunkLength> feedback {};
    feedback[0] = Float4 { feedbackMemory[0], feedbackMemory[1], 0.0f, 0.0f } * chunk.duck[0];

    if (length == 1)
    {
        writeSamples(chunk, feedback, 1, 3u);
        for (size_t c = 0; c < 2; ++c)
        {
            runVoices(static_cast<int>(c), chunk.chorusPhase[c], chunk.driftPhase, 1, 0, chunk.wet[c], chunk.memory[c]);
            feedbackMemory[c] = chunk.memory[c][0];
        }
        return;
    }

    // The chunk's reads lie behind all of its writes: every voice first, then
    // the feedback paths and the writes.
    for (size_t c = 0; c < 2; ++c)
        runVoices(static_cast<int>(c), chunk.chorusPhase[c], chunk.driftPhase, length, 1, chunk.wet[c], chunk.memory[c]);
    for (int k = 1; k < length; ++k)
        feedback[static_cast<size_t>(k)] = Float4 { chunk.memory[0][k - 1], chunk.memory[1][k - 1], 0.0f, 0.0f } * chunk.duck[k];
    writeSamples(chunk, feedback, length, 3u);
    feedbackMemory = { chunk.memory[0][length - 1], chunk.memory[1][length - 1] };
}

float ChannelEngines::processChannel(int channel, float leftIn, float rightIn, const ChannelProcessValues& values,
                                     const CustomTapSnapshot& taps, const std::array<float, 2>& feedbackIn, bool rightSide) noexcept
{
    beginRun(channel, values, taps, rightSide);
    return processRunSample(channel, leftIn, rightIn, feedbackIn, values.chorusPhase, values.driftPhase);
}
} // namespace jorv::qnt
