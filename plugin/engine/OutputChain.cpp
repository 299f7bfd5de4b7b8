#include "plugin/engine/OutputChain.h"
#include "plugin/core/MathBasics.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/engine/EngineState.h"
#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace jorv::qnt
{
namespace
{
using fastmath::Double2;
using fastmath::Float4;
using fastmath::Float8;
using fastmath::Int4;
using fastmath::Int8;


// Level followers, one per lane: rise towards a higher target, fall towards a
// lower one. These follow audio, which turns up and down from sample to
// sample, so the coefficient is chosen rather than branched to. With a finite
// target the result lies between the envelope and the target: envelopes that
// only ever follow finite targets stay finite.
Float4 follow(Float4 envelope, Float4 target, Float4 rise, Float4 fall) noexcept
{
    return envelope + (target - envelope) * fastmath::select(target > envelope, rise, fall);
}

// One follower step as a scalar, with exactly the result of a lane of follow,
// for a follower that rises at least as fast as it falls (rise >= fall > 0)
// and a target that is not NaN. The step the direction asks for is then the
// larger of the two products (rounding keeps their order; a zero difference
// gives equal ones), so a maximum replaces the comparison and the choice.
[[gnu::always_inline]] inline float followOne(float envelope, float target, float rise, float fall) noexcept
{
    const float difference = target - envelope;
    return envelope + std::max(difference * fall, difference * rise);
}

JORV_BEGIN_WIDE_VECTOR_HELPERS

// A follower over a chunk's lanes in turn: every lane is followed (the
// unused ones harmlessly), and the state becomes the lane of the last sample.
// Fixed steps keep the lanes in registers.
template <typename V, typename Step, size_t... lane>
[[gnu::always_inline]] inline V followLanes(float& state, V target, int last, Step step, std::index_sequence<lane...>) noexcept
{
    constexpr int n = static_cast<int>(sizeof...(lane));
    std::array<float, static_cast<size_t>(n) + 1> e; // e[k + 1]: after lane k
    e[0] = state;
    ((e[lane + 1] = step(e[lane], target[lane])), ...);
    const V lanes { e[lane + 1]... };
    state = last == n - 1 ? e[n] : lanes[last]; // full chunks keep the state off memory
    return lanes;
}

template <typename V, typename Step>
[[gnu::always_inline]] inline V followLanes(float& state, V target, int last, Step step) noexcept
{
    return followLanes(state, target, last, step, std::make_index_sequence<sizeof(V) / sizeof(float)> {});
}

// The same with a second value per lane for the step (step(state, target, bound)).
template <typename V, typename Step, size_t... lane>
[[gnu::always_inline]] inline V followLanesBounded(float& state, V target, V bound, int last, Step step, std::index_sequence<lane...>) noexcept
{
    constexpr int n = static_cast<int>(sizeof...(lane));
    std::array<float, static_cast<size_t>(n) + 1> e; // e[k + 1]: after lane k
    e[0] = state;
    ((e[lane + 1] = step(e[lane], target[lane], bound[lane])), ...);
    const V lanes { e[lane + 1]... };
    state = last == n - 1 ? e[n] : lanes[last];
    return lanes;
}

template <typename V, typename Step>
[[gnu::always_inline]] inline V followLanesBounded(float& state, V target, V bound, int last, Step step) noexcept
{
    return followLanesBounded(state, target, bound, last, step, std::make_index_sequence<sizeof(V) / sizeof(float)> {});
}

// Constants and std::clamp for the left/right lanes (lanes 2 and 3 do not matter).
constexpr Float4 pair(float c) noexcept { return fastmath::pairConstant(c); }

Float4 clampPair(Float4 x, float lo, float hi) noexcept
{
    return fastmath::minOf(fastmath::maxOf(x, pair(lo)), pair(hi)); // a NaN lane passes, as with std::clamp
}

bool sameBits(float a, float b) noexcept
{
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof(x));
    std::memcpy(&y, &b, sizeof(y));
    return x == y;
}

// Bit for bit, so -0 against 0 or a repeated NaN decide exactly as the terms would.
bool sameControls(const OutputControls& a, const OutputControls& b) noexcept
{
    return sameBits(a.mixN, b.mixN) && sameBits(a.depthN, b.depthN) && sameBits(a.feedbackN, b.feedbackN)
           && sameBits(a.twelveN, b.twelveN) && sameBits(a.crossN, b.crossN) && sameBits(a.comp, b.comp)
           && sameBits(a.grit, b.grit) && sameBits(a.outputGain, b.outputGain) && sameBits(a.gate, b.gate)
           && a.slewGuard == b.slewGuard && a.feedbackOff == b.feedbackOff && sameBits(a.feedbackTrim, b.feedbackTrim);
}

// The lanes below n, of the first and the second half of eight lanes.
[[gnu::always_inline]] inline Int4 lanesBelow(int n, int h) noexcept { return Int4 { 0, 1, 2, 3 } + 4 * h < n; }
template <typename M>
[[gnu::always_inline]] inline M lanesBelow(int n) noexcept
{
    if constexpr (sizeof(M) == sizeof(Int4))
        return lanesBelow(n, 0);
    else
        return fastmath::join(lanesBelow(n, 0), lanesBelow(n, 1));
}

// The largest magnitude among the first n lanes of left and of right, in
// lanes 0 and 1. A NaN lane counts as 0, as a meter's running maximum passes
// it over; maxima of magnitudes are exact in any order. (In halves, see
// fastmath::halfOf.)
template <typename V>
[[gnu::always_inline]] inline Float4 largestMagnitudes(const V& left, const V& right, int n) noexcept
{
    using namespace fastmath;
    const auto largest = [n](const V& x) __attribute__((always_inline)) {
        const auto magnitudes = [&x, n](int h) __attribute__((always_inline)) {
            Float4 y;
            std::memcpy(&y, reinterpret_cast<const float*>(&x) + 4 * h, sizeof(y));
            return keep(lanesBelow(n, h) & (y == y), abs(y));
        };
        const Float4 four = sizeof(V) == sizeof(Float4) ? magnitudes(0) : maxOf(magnitudes(0), magnitudes(1));
        const Float4 two = maxOf(four, __builtin_shufflevector(four, four, 2, 3, 2, 3));
        return maxOf(two, __builtin_shufflevector(two, two, 1, 1, 1, 1))[0];
    };
    return Float4 { largest(left), largest(right), 0.0f, 0.0f };
}

JORV_END_WIDE_VECTOR_HELPERS

constexpr float clipLevel = 0.985f;
constexpr float activeLevel = 0.0001f;
constexpr float tailLevel = 0.00035f;
} // namespace

void OutputChain::prepare(double sampleRate) noexcept
{
    wideVectors = fastmath::hasAvx2();
    const auto table = SmoothingCoefficients::forSampleRate(sampleRate);
    coefficients.wetPeakRise = fastmath::broadcast(table.wetPeakAttack);
    coefficients.wetPeakFall = fastmath::broadcast(table.wetPeakRelease);
    coefficients.rmsRise = fastmath::broadcast(table.rmsAttack);
    coefficients.rmsFall = fastmath::broadcast(table.rmsRelease);
    coefficients.makeupRise = table.makeupRise;
    coefficients.makeupFall = table.makeupFall;
    coefficients.fastSlowPoles = Float4 { table.inputFastPole, table.inputSlowPole, 0.0f, 0.0f };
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
    rmsEnvelopes = Float4 {};
    makeupGain = 1.0f;
    makeupMatchRequest.store(false);
    makeupResetRequest.store(false);
    makeupHeld.store(false);
    makeupHeldAudio = false;
    controlsStale = true;
    slewLast = slewStep = Float4 {};
    slewPrimed = false;
    inputQuietCount = tailQuietCount = 0;
    inputActive = false;
    wetPathFlushed = true;
    fastSlow = Float4 {};
    transient = low = 0.0f;
    grit.reset();
    beginBlock(hasRight);
    publishEmpty();
}

void OutputChain::beginBlock(bool hasRightOutput) noexcept
{
    hasRight = hasRightOutput;
    queuedChunks = queuedSamples = 0; // publish finished them; the buffer they were for is gone
    inputPeak = outputPeak = Float4 {};
    inputEnergy = bandEnergy = wetEnergy = outputEnergy = Double2 {};
    controlsStale = true;
}

float OutputChain::analyseInput(float inL, float inR, bool stereoInput) noexcept
{
    float peak = 0.0f, transientAfter = 0.0f;
    analyseInputRun(&inL, &inR, 1, stereoInput, &peak, &transientAfter);
    Float8 peaks;
    fastmath::fill(peaks, peak);
    noteInputPeaks(peaks, 0, 1);
    return peak;
}

void OutputChain::analyseInputRun(const float* inL, const float* inR, int n, bool stereoInput, float* peaks, float* transients) noexcept
{
    Float4 followers = fastSlow;
    float transientNow = transient, lowNow = low;
    Double2 energy = inputEnergy, bands = bandEnergy;

    for (int start = 0; start < n; start += 4)
    {
        // min(1, max(|l|, |r|)) and the mid signal of four samples at once.
        const int count = std::min(4, n - start);
        const Float4 l = fastmath::loadLanes(inL + start, count), r = fastmath::loadLanes(inR + start, count);
        const Float4 p = fastmath::minOf(fastmath::broadcast(1.0f), fastmath::maxOf(fastmath::abs(l), fastmath::abs(r)));
        const Float4 mid = (l + r) * 0.5f;

        for (int k = 0; k < count; ++k)
        {
            // fast and slow followers as two lanes: p + (follower - p) x pole.
            const Float4 peak = fastmath::broadcast(p[k]);
            followers = peak + (followers - peak) * coefficients.fastSlowPoles;
            transientNow = std::max(std::clamp((followers[0] - followers[1]) * 2.8f, 0.0f, 1.0f), transientNow * coefficients.transientPole);

            lowNow += (mid[k] - lowNow) * coefficients.lowSplit;
            const float high = mid[k] - lowNow;

            const Double2 in { l[k], stereoInput ? r[k] : 0.0f };
            energy += in * in;
            const Double2 band { high, lowNow };
            bands += band * band;

            peaks[start + k] = p[k];
            transients[start + k] = transientNow;
        }
    }

    fastSlow = followers;
    transient = transientNow;
    low = lowNow;
    inputEnergy = energy;
    bandEnergy = bands;
}

void OutputChain::noteInputPeaks(const Float8& peaks, int first, int length) noexcept
{
    // (In halves, see fastmath::halfOf.)
    const Float4 level = fastmath::broadcast(activeLevel);
    int sounding = 0;
    for (int h = 0; h < 2; ++h)
        sounding |= fastmath::laneBits((fastmath::halfOf(peaks, h) > level) & ~lanesBelow(first, h) & lanesBelow(length, h)) << (4 * h);
    inputActive = inputActive || sounding != 0;
}

void OutputChain::meterInput(float dryL, float dryR) noexcept
{
    inputPeak = fastmath::maxOf(inputPeak, fastmath::abs(Float4 { dryL, dryR, 0.0f, 0.0f }));
}

void OutputChain::meterInputChunk(const Float8& dryL, const Float8& dryR, int length) noexcept
{
    inputPeak = fastmath::maxOf(inputPeak, largestMagnitudes(dryL, dryR, length));
}

float outputGainOf(float outputGainValue) noexcept
{
    if (mapping::isGainMuted(outputGainValue))
        return 0.0f;
    const float db = mapping::outputGainDb(std::clamp(outputGainValue, 0.0f, 127.0f));
    return db > -100.0f ? mapping::decibelsToGain(db) : 0.0f;
}

float OutputChain::feedbackTrimTerm(const OutputControls& c) noexcept
{
    return c.feedbackTrim >= 0.0f ? c.feedbackTrim : std::pow(c.feedbackN, 1.2f);
}

void OutputChain::setControls(const OutputControls& c) noexcept
{
    finishQueue(); // under the terms it was given
    if (! controlsStale && sameControls(c, controls))
        return;
    controls = c;
    controlsStale = false;
    deriveTerms(c, terms);
    grit.setAmount(c.grit);
}

void OutputChain::deriveTerms(const OutputControls& c, ControlTerms& t) noexcept
{
    using fastmath::broadcast;
    t.compensating = c.comp > 0.0001f;
    t.endsHold = ! t.compensating || c.mixN <= 0.0001f;
    t.feedbackOff = c.feedbackOff;
    t.comp = c.comp;
    t.compIsOne = c.comp == 1.0f;
    t.mixN = c.mixN;

    // trim for the gain-compensation switch: k = k0 x k1, where k1 differs
    // from 1 only with the wet peak above 0.25.
    const float load = 1.05f * feedbackTrimTerm(c) + 0.18f * c.depthN + 0.24f * c.twelveN + 0.30f * c.crossN;
    t.k0 = 1.0f / (1.0f + c.comp * (0.22f * c.mixN + load));
    t.trimSlope = 2.4f * c.feedbackN + 0.85f;
    t.flatTrimValid = std::isfinite(t.trimSlope); // else 0 x slope is NaN and k is 1
    t.flatTrim = std::clamp(finiteOr(t.k0, 1.0f), 0.2f, 1.0f);

    // makeup ceilings.
    t.maxBoost = std::clamp(1.0f + c.mixN * c.comp * (1.75f + 1.12f * c.feedbackN + 0.25f * c.depthN), 1.0f, 3.65f);
    t.heldCeiling = std::min(6.0f, (1.42f + 0.42f * c.feedbackN + 0.12f * c.depthN) * t.maxBoost);
    // 1 + boost x 0 x ... is exactly 1 while every factor is finite.
    t.unityTarget = c.comp == 0.0f && std::isfinite(c.mixN) && std::isfinite(t.maxBoost);
    // boost is at most 2.65 and both confidences at most 1, so with these
    // bounds no makeup target can overflow.
    t.finiteMakeup = std::isfinite(t.maxBoost) && std::isfinite(t.heldCeiling) && std::fabs(c.comp) <= 1.0e6f && std::fabs(c.mixN) <= 1.0e6f;

    const float mixEff = c.mixN * c.gate;
    t.mixEff = broadcast(mixEff);
    t.dryShare = broadcast(1.0f - mixEff);
    t.gain = broadcast(c.outputGain);
}

OutputSample OutputChain::process(const OutputSampleInputs& in, bool slewGuard) noexcept
{
    // Every sample is a control point here.
    setControls({ in.mixN, in.depthN, in.feedbackN, in.twelveN, in.crossN, in.comp, in.grit, in.outputGain, in.gate, slewGuard,
                  in.feedbackN <= 0.00001f });
    return processSample({ in.wetL, in.wetR, in.dryL, in.dryR, in.fbMemL, in.fbMemR, in.rawPeak });
}

void OutputChain::endMakeupHold() noexcept
{
    makeupHeldAudio = false;
    makeupHeld.store(false, std::memory_order_relaxed);
    makeupMatchRequest.store(false);
}

inline void OutputChain::serveMakeupRequests(float dryConf, float wetConf, float k, float heldCeiling) noexcept
{
    const auto& t = terms;
    // a plain click, or compensation or mix at zero, ends a held makeup.
    // Requests are rare: a plain load first spares the locked exchange on every sample.
    const bool resetRequested = makeupResetRequest.load(std::memory_order_relaxed) && makeupResetRequest.exchange(false);
    if ((resetRequested || t.endsHold) && (makeupHeldAudio || makeupMatchRequest.load(std::memory_order_relaxed)))
        endMakeupHold();

    // a shift-click matches the wet level to the dry level and holds it.
    // The request waits until both levels can be trusted.
    if (t.compensating && dryConf > 0.0001f && wetConf > 0.0001f && makeupMatchRequest.load(std::memory_order_relaxed)
        && makeupMatchRequest.exchange(false))
    {
        const float start = k > 0.0001f ? 1.0f / k : heldCeiling;
        makeupGain = std::clamp(std::max(start, makeupGain), 1.0f, heldCeiling);
        makeupHeldAudio = true;
        makeupHeld.store(true, std::memory_order_relaxed);
    }
}

[[gnu::always_inline]] inline float OutputChain::makeupStep(float gain, float target, float ceiling) const noexcept
{
    // gain + (target - gain) x (rise or fall, as the target lies above or
    // below), without a comparison: the gain falls faster than it rises
    // (fall >= rise > 0), so the step the direction asks for is the smaller
    // of the two products (see followOne).
    const float difference = target - gain;
    const float followed = gain + std::min(difference * coefficients.makeupFall, difference * coefficients.makeupRise);
    // With finite targets the gain stays finite; the clamp to 1 .. ceiling
    // then needs no branch either.
    const float value = terms.finiteMakeup ? followed : finiteOr(followed, 1.0f);
    return std::min(std::max(value, 1.0f), ceiling);
}

inline void OutputChain::followMakeup(float targetGain, float maxBoost, float heldCeiling) noexcept
{
    makeupGain = makeupHeldAudio ? makeupStep(makeupGain, heldCeiling, heldCeiling) : makeupStep(makeupGain, targetGain, maxBoost);
}

// Left and right run as lanes 0 and 1 of one vector. The sample's output hangs
// on one long chain (limit, loudness, makeup, soft clip), so the code keeps
// that chain short: terms of the controls come from setControls, rare cases
// branch off it, and everything that only needs the inputs is done beside it.
OutputSample OutputChain::processSample(const OutputAudio& in) noexcept
{
    using namespace fastmath;
    finishQueue();
    if (controlsStale)
        setControls(controls); // a block began without new controls: same values, fresh terms
    const auto& t = terms;

    // Field by field: the caller has just stored them one by one, and a wider
    // load would wait for those stores instead of taking their values.
    const Float4 wet { in.wetL, in.wetR };
    const Float4 dry { in.dryL, in.dryR };
    const Float4 wetAndMemory = __builtin_shufflevector(wet, Float4 { in.fbMemL, in.fbMemR }, 0, 1, 4, 5);

    // wet peak envelope: min(4, max(max(|wetL|, |wetR|), max(|memoryL|, |memoryR|))),
    // each max as std::max takes it (a NaN second operand is passed over).
    Float4 peak {};
    if (t.compensating)
    {
        const Float4 sizes = abs(wetAndMemory);
        const Float4 pairs = maxOf(sizes, __builtin_shufflevector(sizes, sizes, 1, 1, 3, 3));
        const Float4 largest = maxOf(pairs, __builtin_shufflevector(pairs, pairs, 2, 2, 2, 2));
        peak = minOf(pair(4.0f), largest);
    }
    wetPeakEnvelope = follow(Float4 { wetPeakEnvelope }, peak, coefficients.wetPeakRise, coefficients.wetPeakFall)[0];

    // trim: the division only while the wet peak is above 0.25.
    const float b = t.comp * std::max(wetPeakEnvelope - 0.25f, 0.0f);
    float k = t.flatTrim;
    if (! (b == 0.0f && t.flatTrimValid))
        k = std::clamp(finiteOr(t.k0 * (1.0f / (1.0f + b * t.trimSlope)), 1.0f), 0.2f, 1.0f);

    // wet soft limit, then grit.
    Float4 y = wet * k * pair(1.05f);
    y = y / (abs(y) * pair(0.72f) + pair(1.0f));
    const Float4 g = grit.processLimitedPair(clampPair(y, -1.8f, 1.8f));

    // dry and wet loudness: sqrt((left^2 + right^2) / 2) in lanes 0 (dry) and
    // 1 (wet); a non-finite or zero measurement counts as silence.
    Float4 now {};
    if (t.compensating)
    {
        const Float4 squares = __builtin_shufflevector(dry, g, 0, 4, 1, 5); // dryL, wetL, dryR, wetR
        const Float4 product = squares * squares;
        const Float4 m = fastmath::sqrt((product + __builtin_shufflevector(product, product, 2, 3, 2, 3)) * pair(0.5f));
        now = keep(m < pair(__builtin_huge_valf()), m); // m is never negative
    }
    rmsEnvelopes = follow(rmsEnvelopes, now, coefficients.rmsRise, coefficients.rmsFall);

    // makeup target; with compensation at zero it is 1 and needs no measuring.
    float targetGain = 1.0f, dryConf = 0.0f, wetConf = 0.0f;
    if (! t.unityTarget)
    {
        // Both confidences and the dry to wet ratio in one division:
        // (dry - 0.00035) / 0.01, (wet - 0.0007) / 0.014, dry / max(wet, 0.0007).
        const Float4 envelopes = rmsEnvelopes;
        const Float4 numerator = __builtin_shufflevector(envelopes, pair(1.0f), 0, 1, 0, 4) - Float4 { 0.00035f, 0.0007f, 0.0f, 0.0f };
        const Float4 denominator = __builtin_shufflevector(Float4 { 0.01f, 0.014f, 0.0f, 1.0f }, maxOf(envelopes, pair(0.0007f)), 0, 1, 5, 3);
        const Float4 quotient = numerator / denominator;
        const Float4 confidence = clampPair(quotient, 0.0f, 1.0f);
        dryConf = confidence[0];
        wetConf = confidence[1];
        const float ratio = envelopes[0] > 0.00035f && envelopes[1] > 0.0007f ? quotient[2] : 1.0f;
        const float boost = ratio >= 1.0f ? std::min(t.maxBoost, ratio) - 1.0f : 0.0f;
        targetGain = 1.0f + (t.compIsOne ? boost : boost * t.comp) * t.mixN * dryConf * wetConf;
    }

    serveMakeupRequests(dryConf, wetConf, k, t.heldCeiling);
    followMakeup(targetGain, t.maxBoost, t.heldCeiling);

    // soft clip. With finite targets the makeup gain and g x makeup stay
    // finite, and 0.92 x the clamped product is within the bounded tanh's range.
    Float4 clipped;
    if (t.finiteMakeup)
        clipped = tanhBounded<true>(pair(0.92f) * clampPair(g * makeupGain, -4.0f, 4.0f));
    else
    {
        const Float4 x = g * makeupGain;
        clipped = keep(isFinite(x), fastmath::tanh(0.92f * clamp(x, -4.0f, 4.0f)));
    }

    // output gain and dry/wet mix, as a cross-fade, so mix 0 passes the dry
    // signal and full mix the wet one exactly.
    Float4 out = (dry * t.dryShare + clipped * t.mixEff) * t.gain;
    out = clampPair(out, -8.0f, 8.0f);
    out = keep(out == out, out); // NaN is silence (the clamp has already caught infinities)

    // The slope limiter keeps its memory and reset rules, but passes the
    // audio through: a slope limit here would distort loud material, and level
    // modulation is already de-zippered where it is applied. (Its input is
    // always finite, so it never has a non-finite step to reset on.)
    slewStep = controls.slewGuard && slewPrimed ? out - slewLast : Float4 {};
    slewLast = out;
    slewPrimed = true;

    OutputSample result;
    result.left = out[0];
    result.right = out[1];

    // meters and energies; the right lanes are only read back with a right output.
    outputPeak = maxOf(outputPeak, abs(out));
    const Double2 outPair = lowPairToDouble(out);
    outputEnergy += outPair * outPair;
    const Double2 wetPair = lowPairToDouble(clipped);
    wetEnergy += wetPair * wetPair;

    // idle rule. Quiet input and a quiet tail for long enough flush the
    // wet path once; with feedback off only the feedback path is cleared.
    // The tail is the largest of the soft-clipped pair and the feedback
    // memories, where a NaN left memory hides both memories.
    int tailBits = laneBits(abs(__builtin_shufflevector(clipped, wetAndMemory, 0, 1, 6, 7)) > tailLevel);
    if (in.fbMemL != in.fbMemL)
        tailBits &= 3;
    const bool inputSounds = in.rawPeak > activeLevel;
    const bool tailSounds = tailBits != 0;
    inputQuietCount = inputSounds ? 0 : std::min(inputQuietCount + 1, quietHoldInput);
    tailQuietCount = tailSounds ? 0 : std::min(tailQuietCount + 1, quietHoldTail);
    wetPathFlushed = wetPathFlushed && ! inputSounds && ! tailSounds;

    if (t.feedbackOff)
    {
        tailQuietCount = quietHoldTail;
        result.idle = IdleAction::clearFeedbackPath;
    }
    else if (! wetPathFlushed && inputQuietCount >= quietHoldInput && tailQuietCount >= quietHoldTail)
        result.idle = IdleAction::flushWetPath;

    return result;
}

bool OutputChain::sameSwitches(const ControlTerms& a, float gritA, const ControlTerms& b, float gritB) noexcept
{
    const auto gritOn = [](float grit) { return std::isfinite(grit) && grit / 127.0f > 0.0001f; };
    return a.compensating == b.compensating && a.unityTarget == b.unityTarget && a.compIsOne == b.compIsOne
           && a.endsHold == b.endsHold && a.flatTrimValid == b.flatTrimValid && a.finiteMakeup == b.finiteMakeup
           && gritOn(gritA) == gritOn(gritB);
}

void OutputChain::beginSegment(const OutputControls& a, const OutputControls& b) noexcept
{
    // A segment usually starts on the last one's second point, whose terms
    // are known already.
    ControlTerms fromTerms;
    if (segmentToValid && sameControls(a, segmentTo))
        fromTerms = segmentToTerms;
    else
        deriveTerms(a, fromTerms);
    // Queued chunks run under their own switches: other ones finish them
    // first. (Feedback off and the slew guard only decide idle actions, which
    // queued chunks ask for none of, and state the next chunk sets again.)
    if (queuedChunks > 0 && ! sameSwitches(terms, controls.grit, fromTerms, a.grit))
        finishQueue();
    controls = a;
    terms = fromTerms;
    controlsStale = false;
    grit.setAmount(a.grit);
    segmentFrom = a;
    segmentTo = b;
    segmentToValid = true;
    if (sameControls(a, b))
        segmentToTerms = terms;
    else
        deriveTerms(b, segmentToTerms);
    segmentSwitchesAgree = sameSwitches(terms, a.grit, segmentToTerms, b.grit);

    // The numbers of both points' terms in LaneTerms' order.
    const auto numbers = [](const ControlTerms& x, float grit) {
        return std::array<float, laneFields> { x.comp, x.mixN, x.k0, x.flatTrim, x.trimSlope, x.maxBoost, x.heldCeiling, x.mixEff[0],
                                               x.dryShare[0], x.gain[0], grit };
    };
    const auto from = numbers(terms, a.grit), to = numbers(segmentToTerms, b.grit);
    for (size_t i = 0; i < laneFields; ++i)
    {
        segmentLaneFrom[i] = fastmath::broadcast(from[i]);
        segmentLaneStep[i] = fastmath::broadcast(to[i] - from[i]);
    }
}

void OutputChain::processSegmentChunk(OutputChunk& chunk, const Float8& t) noexcept
{
    finishQueue();
    const int length = std::clamp(chunk.length, 1, OutputChunk::maxLength);
    if (! segmentSwitchesAgree)
    {
        // The samples one by one, under the controls at their places.
        const OutputControls& a = segmentFrom;
        for (int k = 0; k < length; ++k)
        {
            OutputControls c = a;
            const float f = t[k];
            for (float OutputControls::*field : { &OutputControls::mixN, &OutputControls::depthN, &OutputControls::feedbackN,
                                                  &OutputControls::twelveN, &OutputControls::crossN, &OutputControls::comp,
                                                  &OutputControls::grit, &OutputControls::outputGain, &OutputControls::gate,
                                                  &OutputControls::feedbackTrim })
                c.*field = a.*field + (segmentTo.*field - a.*field) * f;
            setControls(c);
            const auto out = processSample({ chunk.wetL[k], chunk.wetR[k], chunk.dryL[k], chunk.dryR[k], chunk.fbMemL[k], chunk.fbMemR[k], chunk.rawPeak[k] });
            chunk.outL[k] = out.left;
            chunk.outR[k] = out.right;
            chunk.idle = out.idle;
        }
        return;
    }

    // The queue is empty: its lanes are free.
    fillLaneTerms(queueLanes, t, 0);
    if (wideVectors)
        processMovingChunksWide(&chunk, 1, queueLanes);
    else
        processChunksBaseline(&chunk, 1, &queueLanes);
}

void OutputChain::fillLaneTerms(LaneTerms& lanes, const Float8& t, int first) const noexcept
{
    // Each number from + step t, four lanes at a time.
    auto* lane = reinterpret_cast<float*>(&lanes) + first;
    const Float4 low = fastmath::halfOf(t, 0), high = fastmath::halfOf(t, 1);
    for (size_t i = 0; i < laneFields; ++i, lane += LaneTerms::size)
    {
        const Float4 firstHalf = segmentLaneFrom[i] + segmentLaneStep[i] * low, secondHalf = segmentLaneFrom[i] + segmentLaneStep[i] * high;
        std::memcpy(lane, &firstHalf, sizeof firstHalf);
        std::memcpy(lane + 4, &secondHalf, sizeof secondHalf);
    }
}

namespace
{
void writeResults(const OutputChunk& c, float* left, float* right) noexcept
{
    fastmath::storeLanesOf(left, c.outL, c.length);
    if (right != nullptr)
        fastmath::storeLanesOf(right, c.outR, c.length);
}
} // namespace

IdleAction OutputChain::processSegmentChunkInto(OutputChunk& chunk, const Float8& t, float* left, float* right) noexcept
{
    if (! (wideVectors && segmentSwitchesAgree))
    {
        processSegmentChunk(chunk, t);
        writeResults(chunk, left, right);
        return chunk.idle;
    }
    const auto j = static_cast<size_t>(queuedChunks);
    queue[j] = chunk;
    fillLaneTerms(queueLanes, t, queuedChunks * OutputChunk::maxLength);
    queueLeft[j] = left;
    queueRight[j] = right;
    ++queuedChunks;
    queuedSamples += std::clamp(chunk.length, 1, OutputChunk::maxLength);
    // Neither the queued chunks nor the caller's next one (at most maxLength
    // samples) can bring both quiet counts to their holds, so none of them
    // asks for an idle action, and the caller's chunk lengths come out as
    // they would with the queue done.
    const int ahead = queuedSamples + OutputChunk::maxLength;
    if (queuedChunks < maxChunks && ! terms.feedbackOff && ! wetPathFlushed && inputActive
        && (inputQuietCount + ahead < quietHoldInput || tailQuietCount + ahead < quietHoldTail))
        return IdleAction::none;
    return finishQueue();
}

IdleAction OutputChain::finishQueue() noexcept
{
    if (queuedChunks == 0)
        return IdleAction::none;
    const int count = queuedChunks;
    queuedChunks = queuedSamples = 0;
    processMovingChunksWide(queue.data(), count, queueLanes);
    for (size_t j = 0; j < static_cast<size_t>(count); ++j)
        writeResults(queue[j], queueLeft[j], queueRight[j]);
    return queue[static_cast<size_t>(count - 1)].idle;
}

// The chunks run as stages over their samples, lane k of a chunk holding its
// sample k of one side: vector stages for everything that is not a
// recurrence, and short serial loops for the followers and the makeup gain.
// A sample's output hangs on a long chain of dependent steps (wet peak
// follower, trim, limit, loudness, loudness follower, target, makeup, clip),
// so the stages run as a pipeline of six: while one chunk is at its soft clip
// and mix, the next is at its makeup gain, the next at its target, and so on
// back to the wet peak of the newest; within a step of the pipeline the
// stages are independent, and the three followers' recurrences overlap
// instead of waiting for each other. Every stage takes the chunks in their
// order and keeps its own state, and every lane does the same arithmetic
// processSample does, so the results agree bit for bit; the lanes from a
// chunk's length on carry whatever they hold and are masked off wherever state
// or sums could see them. Full chunks (eight samples, or four in the
// baseline build's parts), the usual case at 48 kHz, take a build of their
// own in which every chunk length is a constant.
void OutputChain::processChunksBaseline(OutputChunk* chunks, int count, const LaneTerms* lanes) noexcept
{
    finishQueue();
    // Without eight-lane registers every chunk goes as two chunks of up to
    // four samples. (Eight-lane values only in memory here, see
    // fastmath::halfOf.) Terms lane by lane come with a single chunk: its
    // parts take lanes 0 and 4 on.
    using fastmath::halfOf;
    count = std::clamp(count, 0, lanes != nullptr ? 1 : maxChunks);
    std::array<FourLaneChunk, 2 * maxChunks> parts;
    int n = 0;
    for (int j = 0; j < count; ++j)
    {
        const auto& c = chunks[j];
        const int length = std::clamp(c.length, 1, OutputChunk::maxLength);
        for (int h = 0; h < (length > 4 ? 2 : 1); ++h)
        {
            auto& part = parts[static_cast<size_t>(n++)];
            part.length = h == 0 ? std::min(length, 4) : length - 4;
            part.wetL = halfOf(c.wetL, h);
            part.wetR = halfOf(c.wetR, h);
            part.dryL = halfOf(c.dryL, h);
            part.dryR = halfOf(c.dryR, h);
            part.fbMemL = halfOf(c.fbMemL, h);
            part.fbMemR = halfOf(c.fbMemR, h);
            part.rawPeak = halfOf(c.rawPeak, h);
        }
    }
    if (lanes != nullptr)
        processChunksOfAnyLength<true>(parts.data(), n, lanes);
    else
        processChunksOfAnyLength<false>(parts.data(), n, nullptr);
    n = 0;
    for (int j = 0; j < count; ++j)
    {
        auto& c = chunks[j];
        const auto& first = parts[static_cast<size_t>(n++)];
        const auto& last = c.length > 4 ? parts[static_cast<size_t>(n++)] : first;
        fastmath::setHalves(c.outL, first.outL, last.outL);
        fastmath::setHalves(c.outR, first.outR, last.outR);
        c.idle = last.idle;
    }
}

void OutputChain::processChunksWide(OutputChunk* chunks, int count) noexcept
{
    finishQueue();
    processChunksOfAnyLength<false>(chunks, std::clamp(count, 0, maxChunks), nullptr);
}

void OutputChain::processMovingChunksWide(OutputChunk* chunks, int count, const LaneTerms& lanes) noexcept
{
    processChunksOfAnyLength<true>(chunks, count, &lanes);
}

// From here to the end of the file (see JORV_BEGIN_WIDE_VECTOR_HELPERS): GCC
// reports some of these warnings at the end of the file, where it compiles
// the templates below.
JORV_BEGIN_WIDE_VECTOR_HELPERS

template <bool perLane, typename Chunk>
void OutputChain::processChunksOfAnyLength(Chunk* chunks, int count, const LaneTerms* lanes) noexcept
{
    bool full = true;
    for (int j = 0; j < count; ++j)
        full = full && chunks[j].length == Chunk::maxLength;
    if (full)
        processChunksBody<true, perLane>(chunks, count, lanes);
    else
        processChunksBody<false, perLane>(chunks, count, lanes);
}

template <bool fullChunks, bool perLane, typename Chunk>
void OutputChain::processChunksBody(Chunk* chunks, int count, const LaneTerms* lanes) noexcept
{
    using namespace fastmath;
    using V = decltype(Chunk::wetL);
    using M = LaneMask<V>;
    if (controlsStale)
        setControls(controls);
    const auto& t = terms;
    constexpr int capacity = 2 * maxChunks;
    count = std::clamp(count, 0, perLane ? LaneTerms::size / Chunk::maxLength : capacity);
    const auto lengthOf = [chunks](int j) __attribute__((always_inline)) {
        return fullChunks ? Chunk::maxLength : std::clamp(chunks[j].length, 1, Chunk::maxLength);
    };
    const auto all = [](float x) __attribute__((always_inline)) { return V {} + x; };
    // A number of the terms in chunk j's lanes: lane by lane (own), or the
    // same in all (term, which takes both).
    using LaneField = const std::array<float, LaneTerms::size> LaneTerms::*;
    const auto own = [lanes](int j, LaneField field) __attribute__((always_inline)) { return load<V>((lanes->*field).data() + j * Chunk::maxLength); };
    const auto term = [&t, &all, &own](int j, float ControlTerms::*shared, LaneField field) __attribute__((always_inline)) {
        if constexpr (perLane)
            return own(j, field);
        else
            return all(t.*shared);
    };

    // What passes from stage to stage, per chunk.
    V wetPeak[capacity], k[capacity], gL[capacity], gR[capacity], nowDry[capacity], nowWet[capacity];
    V targetGain[capacity], dryConf[capacity], wetConf[capacity];

    // wet peak envelope (see processSample for the NaN rules of the maxima).
    const auto followWetPeak = [&](int j) __attribute__((always_inline)) {
        const auto& c = chunks[j];
        V peak {};
        if (t.compensating)
            peak = minOf(all(4.0f), maxOf(maxOf(abs(c.wetL), abs(c.wetR)), maxOf(abs(c.fbMemL), abs(c.fbMemR))));
        wetPeak[j] = followLanes(wetPeakEnvelope, peak, lengthOf(j) - 1, [rise = coefficients.wetPeakRise[0], fall = coefficients.wetPeakFall[0]](float e, float x) __attribute__((always_inline)) {
            return followOne(e, x, rise, fall);
        });
    };

    // trim, then the wet soft limit and grit; the dry and wet loudness.
    const auto limitAndMeasure = [&](int j) __attribute__((always_inline)) {
        const auto& c = chunks[j];
        const V b = term(j, &ControlTerms::comp, &LaneTerms::comp) * maxOf(wetPeak[j] - 0.25f, V {});
        k[j] = term(j, &ControlTerms::flatTrim, &LaneTerms::flatTrim);
        if (! (t.flatTrimValid && allLanes((b == 0.0f) | ~lanesBelow<M>(lengthOf(j)))))
        {
            const V divided = term(j, &ControlTerms::k0, &LaneTerms::k0) * (1.0f / (1.0f + b * term(j, &ControlTerms::trimSlope, &LaneTerms::trimSlope)));
            const V trimmed = clamp(select(isFinite(divided), divided, all(1.0f)), all(0.2f), all(1.0f));
            k[j] = t.flatTrimValid ? select(b == 0.0f, k[j], trimmed) : trimmed;
        }
        const auto limit = [trim = k[j], &all](V wet) __attribute__((always_inline)) {
            const V y = wet * trim * 1.05f;
            return clamp(y / (abs(y) * 0.72f + 1.0f), all(-1.8f), all(1.8f));
        };
        gL[j] = limit(c.wetL);
        gR[j] = limit(c.wetR);
        if constexpr (perLane)
            grit.processLimitedChunk(gL[j], gR[j], lengthOf(j), own(j, &LaneTerms::grit));
        else
            grit.processLimitedChunk(gL[j], gR[j], lengthOf(j));

        nowDry[j] = nowWet[j] = V {};
        if (t.compensating)
        {
            const auto loudness = [](V l, V r) __attribute__((always_inline)) {
                const V m = fastmath::sqrt((l * l + r * r) * 0.5f);
                return keep(m < __builtin_huge_valf(), m);
            };
            nowDry[j] = loudness(c.dryL, c.dryR);
            nowWet[j] = loudness(gL[j], gR[j]);
        }
    };

    // the loudness followers.
    V dryEnvelopes[capacity], wetEnvelopes[capacity];
    float dry = rmsEnvelopes[0], wet = rmsEnvelopes[1];
    const auto followLoudness = [&](int j) __attribute__((always_inline)) {
        const auto step = [rise = coefficients.rmsRise[0], fall = coefficients.rmsFall[0]](float e, float x) __attribute__((always_inline)) { return followOne(e, x, rise, fall); };
        dryEnvelopes[j] = followLanes(dry, nowDry[j], lengthOf(j) - 1, step);
        wetEnvelopes[j] = followLanes(wet, nowWet[j], lengthOf(j) - 1, step);
    };

    // the makeup target.
    const auto findTarget = [&](int j) __attribute__((always_inline)) {
        const V dryEnvelope = dryEnvelopes[j], wetEnvelope = wetEnvelopes[j];
        targetGain[j] = all(1.0f);
        dryConf[j] = wetConf[j] = V {};
        if (! t.unityTarget)
        {
            dryConf[j] = clamp((dryEnvelope - 0.00035f) / 0.01f, all(0.0f), all(1.0f));
            wetConf[j] = clamp((wetEnvelope - 0.0007f) / 0.014f, all(0.0f), all(1.0f));
            const M trusted = (dryEnvelope > 0.00035f) & (wetEnvelope > 0.0007f);
            const V ratio = select(trusted, dryEnvelope / maxOf(wetEnvelope, all(0.0007f)), all(1.0f));
            const V boost = keep(ratio >= 1.0f, minOf(term(j, &ControlTerms::maxBoost, &LaneTerms::maxBoost), ratio) - 1.0f);
            const V scaled = t.compIsOne ? boost : boost * term(j, &ControlTerms::comp, &LaneTerms::comp);
            targetGain[j] = 1.0f + scaled * term(j, &ControlTerms::mixN, &LaneTerms::mixN) * dryConf[j] * wetConf[j];
        }
    };

    // makeup gain. Without a pending request only the hold's end can happen,
    // and then at a chunk's first sample; a request arriving meanwhile is
    // served from the next chunk on.
    V makeupGains[capacity];
    const auto followMakeupGain = [&](int j) __attribute__((always_inline)) {
        const int n = lengthOf(j);
        V& makeup = makeupGains[j];
        if (! makeupResetRequest.load(std::memory_order_relaxed) && ! makeupMatchRequest.load(std::memory_order_relaxed))
        {
            if (t.endsHold && makeupHeldAudio)
                endMakeupHold();
            const bool held = makeupHeldAudio;
            if constexpr (perLane)
            {
                const V heldCeiling = own(j, &LaneTerms::heldCeiling);
                const V ceiling = held ? heldCeiling : own(j, &LaneTerms::maxBoost);
                makeup = followLanesBounded(makeupGain, held ? heldCeiling : targetGain[j], ceiling, n - 1,
                                            [this](float gain, float target, float bound) __attribute__((always_inline)) { return makeupStep(gain, target, bound); });
            }
            else
                makeup = followLanes(makeupGain, held ? all(t.heldCeiling) : targetGain[j], n - 1,
                                     [this, ceiling = held ? t.heldCeiling : t.maxBoost](float gain, float target) __attribute__((always_inline)) { return makeupStep(gain, target, ceiling); });
        }
        else
        {
            const V maxBoost = term(j, &ControlTerms::maxBoost, &LaneTerms::maxBoost);
            const V heldCeiling = term(j, &ControlTerms::heldCeiling, &LaneTerms::heldCeiling);
            for (int i = 0; i < n; ++i)
            {
                serveMakeupRequests(dryConf[j][i], wetConf[j][i], k[j][i], heldCeiling[i]);
                followMakeup(targetGain[j][i], maxBoost[i], heldCeiling[i]);
                makeup[i] = makeupGain;
            }
        }
    };

    // Stage s takes chunk step - s.
    for (int step = 0; step < count + 5; ++step)
    {
        if (step < count)
            followWetPeak(step);
        if (step >= 1 && step - 1 < count)
            limitAndMeasure(step - 1);
        if (step >= 2 && step - 2 < count)
            followLoudness(step - 2);
        if (step >= 3 && step - 3 < count)
            findTarget(step - 3);
        if (step >= 4 && step - 4 < count)
            followMakeupGain(step - 4);
        if (step >= 5)
            finishChunk<perLane>(chunks[step - 5], lengthOf(step - 5), gL[step - 5], gR[step - 5], makeupGains[step - 5], lanes, step - 5);
    }
    rmsEnvelopes = Float4 { dry, wet, 0.0f, 0.0f };
}

// The rest of a chunk after its makeup gain (see processChunksBody).
template <bool perLane, typename Chunk, typename V>
[[gnu::always_inline]] inline void OutputChain::finishChunk(Chunk& c, int n, V gL, V gR, V makeup, const LaneTerms* laneTerms, int j) noexcept
{
    using namespace fastmath;
    using M = LaneMask<V>;
    const auto& t = terms;
    const int last = n - 1;
    const M valid = lanesBelow<M>(n);
    const auto all = [](float x) __attribute__((always_inline)) { return V {} + x; };

    // soft clip, mix and output gain.
    const auto clip = [&t, &makeup, &all](V g) __attribute__((always_inline)) {
        const V x = g * makeup;
        if (t.finiteMakeup)
            return tanhBounded(0.92f * clamp(x, all(-4.0f), all(4.0f)));
        return keep(isFinite(x), fastmath::tanh(0.92f * clamp(x, all(-4.0f), all(4.0f))));
    };
    const V clippedL = clip(gL), clippedR = clip(gR);
    // The mix and output gain: the same in all lanes, or chunk j's from lanes.
    const auto share = [&t, laneTerms, j](const Float4& shared, const std::array<float, LaneTerms::size> LaneTerms::*own) __attribute__((always_inline)) {
        if constexpr (perLane)
            return load<V>((laneTerms->*own).data() + j * Chunk::maxLength);
        else
            return widen<V>(shared);
    };
    const auto mix = [&](V dry, V clipped) __attribute__((always_inline)) {
        const V out = clamp((dry * share(t.dryShare, &LaneTerms::dryShare) + clipped * share(t.mixEff, &LaneTerms::mixEff)) * share(t.gain, &LaneTerms::gain), all(-8.0f), all(8.0f));
        return keep(out == out, out);
    };
    const V outL = mix(c.dryL, clippedL), outR = mix(c.dryR, clippedR);
    c.outL = outL;
    c.outR = outR;

    // the slope limiter's memory, as after the last sample.
    const Float4 lastOut { outL[last], outR[last], 0.0f, 0.0f };
    const Float4 before = n > 1 ? Float4 { outL[last - 1], outR[last - 1], 0.0f, 0.0f } : slewLast;
    slewStep = controls.slewGuard && (n > 1 || slewPrimed) ? lastOut - before : Float4 {};
    slewLast = lastOut;
    slewPrimed = true;

    // meters and energies. The maxima are of magnitudes, exact in any order;
    // the sums go sample after sample, with the unused lanes adding exact zeros.
    {
        outputPeak = maxOf(outputPeak, largestMagnitudes(outL, outR, n));
        const auto accumulate = [&valid](Double2& sum, V left, V right) __attribute__((always_inline)) {
            left = keep(valid, left);
            right = keep(valid, right);
            for (int h = 0; h < static_cast<int>(sizeof(V) / sizeof(Float4)); ++h)
            {
                const Float4 l = part<Float4>(left, h), r = part<Float4>(right, h);
                const Float4 early = __builtin_shufflevector(l, r, 0, 4, 1, 5), late = __builtin_shufflevector(l, r, 2, 6, 3, 7);
                const Double2 pairs[] { lowPairToDouble(early), lowPairToDouble(__builtin_shufflevector(early, early, 2, 3, 2, 3)),
                                        lowPairToDouble(late), lowPairToDouble(__builtin_shufflevector(late, late, 2, 3, 2, 3)) };
                for (const Double2 p : pairs)
                    sum += p * p;
            }
        };
        accumulate(outputEnergy, outL, outR);
        accumulate(wetEnergy, clippedL, clippedR);
    }

    // quiet counters and the idle rule (see processSample). Only the last
    // sample can reach a hold, so only its rule is evaluated.
    const V tail = all(tailLevel);
    const M memorySounds = (c.fbMemL == c.fbMemL) & ((abs(c.fbMemL) > tail) | (abs(c.fbMemR) > tail));
    const int lanes = (1 << n) - 1;
    const int tailBits = laneBits((abs(clippedL) > tail) | (abs(clippedR) > tail) | memorySounds) & lanes;
    const int inputBits = laneBits(c.rawPeak > activeLevel) & lanes;
    const auto quietCount = [n](int count, int soundingBits, int hold) __attribute__((always_inline)) {
        // after the last sounding sample the count starts again from 0
        return std::min(soundingBits != 0 ? n - 1 - (31 - __builtin_clz(static_cast<unsigned>(soundingBits))) : count + n, hold);
    };
    inputQuietCount = quietCount(inputQuietCount, inputBits, quietHoldInput);
    tailQuietCount = quietCount(tailQuietCount, tailBits, quietHoldTail);
    wetPathFlushed = wetPathFlushed && (inputBits | tailBits) == 0;

    c.idle = IdleAction::none;
    if (t.feedbackOff)
    {
        tailQuietCount = quietHoldTail;
        c.idle = IdleAction::clearFeedbackPath;
    }
    else if (! wetPathFlushed && inputQuietCount >= quietHoldInput && tailQuietCount >= quietHoldTail)
        c.idle = IdleAction::flushWetPath;
}

void OutputChain::markWetPathFlushed() noexcept
{
    finishQueue(); // before the flush, as it came
    grit.reset();
    inputActive = false;
    inputQuietCount = quietHoldInput;
    tailQuietCount = quietHoldTail;
    wetPathFlushed = true;
}

void OutputChain::publish(int numSamples, bool stereoInput) noexcept
{
    finishQueue();
    const auto meterOf = [](Float4 peak) {
        return LevelMeterSnapshot { std::clamp(peak[0], 0.0f, 1.0f), std::clamp(peak[1], 0.0f, 1.0f), peak[0] >= clipLevel, peak[1] >= clipLevel };
    };
    inputLevelMeter.publish(meterOf(inputPeak));
    outputLevelMeter.publish(meterOf(outputPeak));

    const double n = std::max(numSamples, 1);
    const double inChannels = stereoInput ? 2.0 : 1.0;
    const double outChannels = hasRight ? 2.0 : 1.0;
    const auto rmsOf = [](double quotient) { return quotient > 0.0 ? static_cast<float>(std::min(1.0, std::sqrt(quotient))) : 0.0f; };

    // Without a right output the left counts as both sides.
    const double outputLeft = outputEnergy[0];
    const double outputRight = hasRight ? outputEnergy[1] : outputEnergy[0];
    const double wetTotal = wetEnergy[0] + (hasRight ? wetEnergy[1] : 0.0);

    AudioActivitySnapshot activity;
    activity.inputRms = rmsOf((inputEnergy[0] + inputEnergy[1]) / (inChannels * n));
    activity.wetRms = rmsOf(wetTotal / (outChannels * n));
    const double outputTotal = outputLeft + (hasRight ? outputRight : 0.0);
    activity.outputRms = rmsOf(outputTotal / (outChannels * n));
    activity.transient = std::clamp(transient, 0.0f, 1.0f);
    activity.outputBalance = static_cast<float>(std::clamp((outputRight - outputLeft) / (outputLeft + outputRight + 0.000001), -1.0, 1.0));
    activity.lowRms = rmsOf(bandEnergy[1] / n);
    activity.highRms = rmsOf(bandEnergy[0] / n);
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
