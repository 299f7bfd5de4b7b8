#include "plugin/engine/ChannelEngine.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/Rounding.h"
#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>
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
using fastmath::Float8;
using fastmath::Int4;
using fastmath::mulAdd;

constexpr float voiceWeightFloor = 0.0001f;

// The built-in pattern's voices that play, by the groups whose weight is
// above the floor: the classic three (bit 0 of the index) and the dense
// three (bit 1), in order.
const std::array<VoiceList, 4> patternVoiceLists = [] {
    static_assert(numTapsPerSide == 6, "three classic voices, then three dense ones");
    std::array<VoiceList, 4> lists {};
    for (size_t groups = 0; groups < lists.size(); ++groups)
        for (size_t first = 0; first < numTapsPerSide; first += 3)
            if ((groups >> (first / 3) & 1u) != 0)
                for (size_t i = first; i < first + 3; ++i)
                    lists[groups].add(static_cast<int>(i));
    return lists;
}();

// A per-voice table of both engines (see ChannelEngines::VoiceTables), and
// the values of each engine's samples, in a part of S's width.
using VoiceTable = std::array<std::array<Float8, 2>, numTapsPerSide>;
template <typename S>
using EngineValues = std::array<S, 2>;

// A table with value(i) for voice i, the same for both engines.
template <typename Value>
constexpr VoiceTable sameForBothEngines(Value value) noexcept
{
    VoiceTable table {};
    for (size_t i = 0; i < numTapsPerSide; ++i)
    {
        const float v = value(i);
        table[i] = { Float8 { v, v, v, v, v, v, v, v }, Float8 { v, v, v, v, v, v, v, v } };
    }
    return table;
}

// Voice i's number, i + 1: its multiple of the wobble; and its delay ratio.
constexpr VoiceTable voiceNumbers = sameForBothEngines([](size_t i) { return static_cast<float>(i + 1); });
constexpr VoiceTable ratioLanes = sameForBothEngines([](size_t i) { return tapRatios[i]; });

// The argument of voice i's drift (or jitter) sine is offset[i] + rate[i] x
// the drift phase, plus the side's constant.
struct VoiceArguments
{
    VoiceTable offset, rate;
};

constexpr VoiceArguments voiceArguments(float offsetStep, float rateStep, float rateBase) noexcept
{
    return { sameForBothEngines([offsetStep](size_t i) { return static_cast<float>(i) * offsetStep; }),
             sameForBothEngines([rateStep, rateBase](size_t i) { return static_cast<float>(i) * rateStep + rateBase; }) };
}

JORV_BEGIN_WIDE_VECTOR_HELPERS

// A table entry (its value in every lane) as a part of S's width.
template <typename S>
[[gnu::always_inline]] inline S entry(const Float8& x) noexcept
{
    S part;
    std::memcpy(&part, &x, sizeof(part));
    return part;
}

// Both engines' entries (a voice's, or one value's) side by side, each as a
// part of S's width: for parts of eight lanes one load of 64 bytes.
template <typename S>
[[gnu::always_inline]] inline fastmath::Twice<S> entriesOfBoth(const std::array<Float8, 2>& x) noexcept
{
    if constexpr (sizeof(S) == sizeof(Float8))
    {
        fastmath::Float16 both;
        std::memcpy(&both, x.data(), sizeof(both));
        return both;
    }
    else
        return fastmath::join(entry<S>(x[0]), entry<S>(x[1]));
}

// The glides of a set of voices (glideOf(n): slot n's, a part of S's width
// of targets): TapGlide::nextChunk for each slot. For two or four slots the
// common case of nextChunk (no ramp running, and none starting) is checked
// on all lanes at once.
template <typename S, typename GlideOf, typename V>
[[gnu::always_inline]] inline V glideSet(const GlideOf& glideOf, V targets, int length, fastmath::LaneMask<S> beyondLength) noexcept
{
    constexpr size_t slots = sizeof(V) / sizeof(S);
    constexpr int width = static_cast<int>(sizeof(S) / sizeof(float));
    if constexpr (slots == 1)
        return glideOf(0).nextChunk(targets, length, beyondLength);
    else
    {
        std::array<TapGlide*, slots> glides;
        std::array<S, slots> last {};
        std::array<fastmath::LaneMask<S>, slots> beyond;
        bool resting = true;
        for (size_t n = 0; n < slots; ++n)
        {
            glides[n] = &glideOf(static_cast<int>(n));
            resting = resting && glides[n]->initialised && glides[n]->remaining <= 0;
            last[n][0] = glides[n]->lastTarget;
            beyond[n] = beyondLength;
        }
        if (resting && fastmath::allLanes(noGlideStarts<S>(targets, fastmath::fromParts(last)) | fastmath::fromParts(beyond)))
        {
            for (size_t n = 0; n < slots; ++n)
                glides[n]->current = glides[n]->lastTarget = targets[width * static_cast<int>(n) + length - 1];
            return targets;
        }
        std::array<S, slots> glided;
        for (size_t n = 0; n < slots; ++n)
            glided[n] = glides[n]->nextChunk(fastmath::part<S>(targets, static_cast<int>(n)), length, beyondLength);
        return fastmath::fromParts(glided);
    }
}

// A set of voices runs as one vector: slot n holds a part of S's width (one
// lane per sample of the chunk) and is voice voice(n) of engine channel(n).
// One voice at a time (SingleVoice), two in twice S's width (two voices of one
// engine, or one voice of both engines), or four in four times its width (two
// voices of both engines). Each set reads the tables (of), values per engine
// (ofEngine) and the sample terms shared by an engine's voices (same) as
// vectors of its width; fastmath::part<S>(lanes, n) is slot n's part.
template <typename S>
struct SingleVoice
{
    using Lanes = S;
    static constexpr int slots = 1;
    int ch, v;

    int channel(int) const noexcept { return ch; }
    int voice(int) const noexcept { return v; }
    [[gnu::always_inline]] Lanes of(const VoiceTable& table) const noexcept { return entry<S>(table[static_cast<size_t>(v)][static_cast<size_t>(ch)]); }
    [[gnu::always_inline]] Lanes ofEngine(const std::array<Float8, 2>& x) const noexcept { return entry<S>(x[static_cast<size_t>(ch)]); }
    [[gnu::always_inline]] Lanes same(const EngineValues<S>& x) const noexcept { return x[static_cast<size_t>(ch)]; }
    bool any(const std::array<bool, 2>& flags) const noexcept { return flags[static_cast<size_t>(ch)]; }
};

template <typename S>
struct EnginePair
{
    using Lanes = fastmath::Twice<S>;
    static constexpr int slots = 2;
    int ch, v0, v1;

    int channel(int) const noexcept { return ch; }
    int voice(int n) const noexcept { return n == 0 ? v0 : v1; }
    [[gnu::always_inline]] Lanes of(const VoiceTable& table) const noexcept
    {
        return fastmath::join(entry<S>(table[static_cast<size_t>(v0)][static_cast<size_t>(ch)]), entry<S>(table[static_cast<size_t>(v1)][static_cast<size_t>(ch)]));
    }
    [[gnu::always_inline]] Lanes ofEngine(const std::array<Float8, 2>& x) const noexcept { return fastmath::widen<Lanes>(entry<S>(x[static_cast<size_t>(ch)])); }
    [[gnu::always_inline]] Lanes same(const EngineValues<S>& x) const noexcept { return fastmath::widen<Lanes>(x[static_cast<size_t>(ch)]); }
    bool any(const std::array<bool, 2>& flags) const noexcept { return flags[static_cast<size_t>(ch)]; }
};

template <typename S>
struct BothEngines
{
    using Lanes = fastmath::Twice<S>;
    static constexpr int slots = 2;
    int v;

    int channel(int n) const noexcept { return n; }
    int voice(int) const noexcept { return v; }
    [[gnu::always_inline]] Lanes of(const VoiceTable& table) const noexcept { return entriesOfBoth<S>(table[static_cast<size_t>(v)]); }
    [[gnu::always_inline]] Lanes ofEngine(const std::array<Float8, 2>& x) const noexcept { return entriesOfBoth<S>(x); }
    [[gnu::always_inline]] Lanes same(const EngineValues<S>& x) const noexcept { return fastmath::join(x[0], x[1]); }
    bool any(const std::array<bool, 2>& flags) const noexcept { return flags[0] || flags[1]; }
};

template <typename S>
struct BothEnginesPair
{
    using Lanes = fastmath::Twice<fastmath::Twice<S>>;
    static constexpr int slots = 4;
    int v0, v1;

    int channel(int n) const noexcept { return n % 2; }
    int voice(int n) const noexcept { return n < 2 ? v0 : v1; }
    [[gnu::always_inline]] Lanes of(const VoiceTable& table) const noexcept
    {
        return fastmath::join(entriesOfBoth<S>(table[static_cast<size_t>(v0)]), entriesOfBoth<S>(table[static_cast<size_t>(v1)]));
    }
    [[gnu::always_inline]] Lanes ofEngine(const std::array<Float8, 2>& x) const noexcept
    {
        const auto both = entriesOfBoth<S>(x);
        return fastmath::join(both, both);
    }
    [[gnu::always_inline]] Lanes same(const EngineValues<S>& x) const noexcept
    {
        const auto both = fastmath::join(x[0], x[1]);
        return fastmath::join(both, both);
    }
    bool any(const std::array<bool, 2>& flags) const noexcept { return flags[0] || flags[1]; }
};

constexpr auto driftArguments = voiceArguments(0.113f, 0.19f, 0.73f);
constexpr auto jitterArguments = voiceArguments(0.173f, 0.071f, 0.29f);

// sin(2 pi phase) and cos(2 pi phase), each rounded once from double.
float sineOfCycles(double phase) noexcept { return static_cast<float>(std::sin(6.283185307179586 * phase)); }
float cosineOfCycles(double phase) noexcept { return static_cast<float>(std::cos(6.283185307179586 * phase)); }

// tanh(4): the rounded square is normalised to peaks of +-1.
constexpr float tanhOfFour = 0.99932929973906704f;

// Voice targets as the glides take them: non-finite reads the floor, the rest
// within the range the lines can hold.
struct TargetConstants
{
    fastmath::LaneConstant largest, lowest, highest, fallback;
};

constexpr TargetConstants targetConstants { fastmath::laneConstant(3.4028235e38f), fastmath::laneConstant(-23.78f),
                                            fastmath::laneConstant(102.0f), fastmath::laneConstant(0.22f) };

template <typename V>
[[gnu::always_inline]] inline V clampTargets(V target) noexcept
{
    const auto& k = fastmath::opaque(targetConstants);
    return fastmath::select(fastmath::abs(target) <= k.largest.as<V>(), fastmath::clamp(target, k.lowest.as<V>(), k.highest.as<V>()),
                            k.fallback.as<V>());
}

JORV_END_WIDE_VECTOR_HELPERS
} // namespace

//==============================================================================
void ChannelValueBuilder::prepare(double rate) noexcept
{
    sampleRate = rate;
}

float ChannelValueBuilder::tapMotionIncrement(float speed, bool syncOn, double bpm) const noexcept
{
    if (! (std::isfinite(speed) && speed > 0.0f))
        return 0.0f;
    return incrementOfRate(syncOn ? mapping::syncedTapMotionRateHz(speed, bpm) : mapping::freeTapMotionRateHz(speed));
}

std::array<ChannelProcessValues, 2> ChannelValueBuilder::make(const ChannelControlInputs& in) const noexcept
{
    using fastmath::Float4;
    const auto& left = in.sides[0];
    const auto& right = in.sides[1];

    // What both sides share.
    ChannelProcessValues shared;
    shared.inputGain = in.inputGain;
    shared.feedbackLowpassHz = mapping::feedbackLowpassHz(in.lowpass, sampleRate);
    shared.feedbackHighpassHz = mapping::feedbackHighpassHz(in.highpass, sampleRate);
    shared.denseBlend = unitSwitch(in.twelveTap);
    const float driftWild = unitSwitch(in.driftWild);
    shared.driftAmount = std::max(unitSwitch(in.drift), driftWild);
    shared.driftWildAmount = driftWild;
    shared.chorusPhase = in.chorusPhase;
    shared.driftPhase = in.driftPhase;
    shared.customBlend = in.customBlend;
    const float tame = unitSwitch(in.feedbackTame);
    const float superTame = unitSwitch(in.feedbackSuperTame);
    const float crossWild = unitSwitch(in.crossFeedbackWild);
    const float cross = std::max(unitSwitch(in.crossFeedback), crossWild);
    const float comp = unitSwitch(in.gainCompensation);
    const float tau = std::clamp(0.72f * superTame + std::max(superTame, tame), 0.0f, 1.72f);
    shared.crossWild = crossWild;

    // The sides' curves, lane by lane: the powers of "delay" (x^1.72) and
    // "depth" (x^1.24); the feedback gain x^1.35 of the feedback's fraction,
    // its compensation x^1.8 and the taming's onset curve ^1.18 above 0.43;
    // and the free tap-motion curve of "speed". Each lane rounds as a call
    // for that value alone would.
    const Float4 plain = mapping::fractions(Float4 { left.delay, right.delay, left.depth, right.depth });
    const Float4 feedback = mapping::fractions(Float4 { left.feedback, right.feedback, left.feedback, right.feedback });
    const Float4 speed = mapping::fractions(Float4 { left.speed, right.speed, 0.0f, 0.0f });
    const Float4 onset = fastmath::clamp(2.0f * (feedback - 0.43f), 0.0f, 1.0f);
    const Float4 delayDepthCurves = fastmath::powOfPositive(plain, Float4 { mapping::delayCurveExponent, mapping::delayCurveExponent,
                                                                             mapping::depthCurveExponent, mapping::depthCurveExponent });
    const Float4 feedbackCurves = fastmath::powOfPositive(feedback, Float4 { 1.35f, 1.35f, 1.8f, 1.8f });
    const Float4 onsetCurves = fastmath::powOfPositive(onset, Float4 { 1.18f, 1.18f, 1.18f, 1.18f });
    const Float4 speedCurves = mapping::tapMotionCurves(speed);

    std::array<ChannelProcessValues, 2> values { shared, shared };
    for (size_t side = 0; side < 2; ++side)
    {
        const auto& controls = in.sides[side];
        ChannelProcessValues& v = values[side];
        v.delayMs = in.syncOn ? mapping::syncedDelayTimeMs(controls.delay, in.bpm) : mapping::delayTimeMsOfCurve(delayDepthCurves[side]);
        v.depthMs = mapping::modulationDepthMsOfCurve(delayDepthCurves[side + 2], plain[side]);
        v.speedAmount = speed[side];
        if (std::isfinite(controls.speed) && controls.speed > 0.0f)
            v.tapMotionIncrement = incrementOfRate(in.syncOn ? mapping::syncedTapMotionRateHz(controls.speed, in.bpm)
                                                             : mapping::freeTapMotionRateOfCurve(speedCurves[side]));

        // The feedback terms: the gain, tamed above 0.43 and compensated where switched on.
        const float f = feedback[side];
        const float tameDrive = onsetCurves[side] * tau;
        const float compensation = (0.74f * feedbackCurves[side + 2] + 0.18f * cross) * comp;
        v.feedbackAmount = f;
        v.tameDrive = tameDrive;
        v.crossAmount = std::clamp((0.12f + 0.18f * f + (0.12f + 0.12f * f) * crossWild) * cross, 0.0f, 0.32f + 0.2f * crossWild);
        v.feedbackGain = feedbackCurves[side] * (1.07f + 0.24f * f) / (1.0f + (0.24f + 0.68f * f + 0.2f * cross) * tameDrive + compensation);
    }
    return values;
}

//==============================================================================
int TapGlide::rampLengthFor(double sampleRate) noexcept
{
    return std::max(1, static_cast<int>(nearestEven(sampleRate * static_cast<double>(0.0045f))));
}

void TapGlide::nextEach(float* targets, int length) noexcept
{
    for (int k = 0; k < length; ++k)
        targets[k] = next(targets[k]);
}

//==============================================================================
void ChannelEngines::prepare(double rate)
{
    sampleRate = rate;
    wideVectors = fastmath::hasAvx2Fma();
    widestVectors = fastmath::hasAvx512();
    for (auto& line : delayLines)
        line.prepare(rate);

    // The nearest read lies 0.22 ms (d samples) behind its write: sample k of
    // a chunk (written at w + k) reads around w + k + 1 - d, from the sample
    // below that to two samples above it. All of a chunk's reads stay behind
    // its first write while k + 3 - d < 0 for its last sample: a chunk may
    // hold every length below d - 2. (The margin covers the rounding of the
    // read positions.)
    const float nearestRead = 0.22f * static_cast<float>(rate * 0.001);
    chunkLimit = std::clamp(static_cast<int>(std::ceil(nearestRead - 2.0f - 0.01f)) - 1, 1, maxChunkLength);

    for (size_t side = 0; side < 2; ++side)
    {
        for (size_t i = 0; i < numTapsPerSide; ++i)
        {
            const float phase = (side == 0 ? leftTapPhases : rightTapPhases)[i];
            fastmath::fill(fixed.patternSine[i][side], sineOfCycles(phase));
            fastmath::fill(fixed.patternCosine[i][side], cosineOfCycles(phase));
        }
        fastmath::fill(fixed.samplesPerMs[side], static_cast<float>(rate * 0.001));
        fastmath::fill(fixed.wobbleOffset[side], sideConstants[side].wobble);
        fastmath::fill(fixed.sideDrift[side], sideConstants[side].drift);
        fastmath::fill(fixed.sideJitter[side], sideConstants[side].jitter);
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

void ChannelEngines::setPoint(PointValues& point, int channel, const ChannelProcessValues& values, const CustomTapSnapshot& taps,
                              bool rightSide) noexcept
{
    const int ch = channel > 0 ? 1 : 0;
    const int side = rightSide ? 1 : 0;
    const auto& constants = sideConstants[side];
    const float f = values.feedbackAmount;
    const float sr = static_cast<float>(sampleRate);

    const auto c = static_cast<size_t>(ch);
    auto& t = point.tables;
    Run& sw = point.runs[c];
    sw.side = side;

    t.delayMs[c] = values.delayMs;
    t.depthMs[c] = values.depthMs;

    // The engines share their cutoffs: one takes the other's coefficient
    // where it has the same cutoff, rather than an exponential of its own
    // (callgrind, "automated": -0.7 % instructions in processBlock).
    const auto setCutoff = [c](std::array<OnePoleSection, 2>& sections, float hz) {
        auto& section = sections[c];
        const auto& other = sections[1 - c];
        if (hz != section.cutoffHz && hz == other.cutoffHz)
            std::tie(section.cutoffHz, section.coefficient) = std::tie(other.cutoffHz, other.coefficient);
        else
            section.setCutoffIfChanged(hz);
    };
    // Feedback: own engine's previous output plus the opposite engine's, with
    // opposite signs on the two sides, then low-pass and a two-section high-pass.
    // Delay write: input with a little of the opposite side, plus the feedback.
    if (std::isfinite(values.feedbackLowpassHz))
        setCutoff(feedbackLowpass, std::clamp(values.feedbackLowpassHz, 2.0f, 0.45f * sr));
    if (std::isfinite(values.feedbackHighpassHz))
        setCutoff(feedbackHighpass, std::clamp(values.feedbackHighpassHz, 12.0f, 0.35f * sr));
    auto& w = point.write;
    w.crossFeed[ch] = constants.sign * (0.82f + 0.16f * values.crossWild) * values.crossAmount;
    w.feedbackGain[ch] = values.feedbackGain;
    w.kappa[ch] = constants.sign * 0.025f * f * (1.0f + 1.1f * values.crossWild);
    w.inputDrive[ch] = std::max(1.02f + 1.55f * f, 0.01f);
    w.inputGain[ch] = values.inputGain;
    w.lowpass[ch] = feedbackLowpass[c].coefficient;
    w.highpass[ch] = feedbackHighpass[c].coefficient;

    // Voices: three classic ones, and three dense ones that the twelve-tap switch fades in.
    t.wobbleAmount[c] = 0.11f * values.speedAmount;
    const float dense = values.denseBlend;
    const float classic = 1.0f - 0.08f * dense;
    const std::array<float, numTapsPerSide> weight { classic, classic, classic, dense, dense, dense };
    sw.driftOn = values.driftAmount > 0.0001f;
    t.driftWeight[c] = sw.driftOn ? values.driftAmount * (1.0f + 1.35f * values.driftWildAmount) : 0.0f;

    // The entries of the side and the blend alone.
    const auto& polarities = side == 0 ? leftTapPolarity : rightTapPolarity;
    t.denseDivisor[c] = 1.0f + 0.25f * dense;
    for (size_t i = 0; i < numTapsPerSide; ++i)
        t.patternGain[i][c] = tapGains[i] * polarities[i] * weight[i];

    const float u = std::clamp(values.customBlend, 0.0f, 1.0f);
    t.customBlend[c] = u;
    sw.customOn = u > 0.0001f;
    sw.patternOn = u < 0.9999f;

    // The classic voices share one weight, the dense ones the other.
    const int groups = sw.patternOn ? (classic > voiceWeightFloor ? 1 : 0) | (dense > voiceWeightFloor ? 2 : 0) : 0;
    sw.patternVoices = patternVoiceLists[static_cast<size_t>(groups)];

    // The custom tap map's voices of this side (taps 6 side + 0..5); its
    // entries are left as they are while it does not play (nothing reads them).
    sw.customVoices.clear();
    sw.jitterOn = false;
    sw.customShape = {};
    if (sw.customOn)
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
            const float phase = std::fabs(p) < 1.0e6f ? p - fastmath::floorBounded(p) : 0.0f;
            t.customPhase[i][c] = phase;
            auto& turn = customPhaseTurns[c][i];
            if (! (turn.phase == phase))
                turn = { phase, sineOfCycles(phase), cosineOfCycles(phase) };
            t.customSine[i][c] = turn.sine;
            t.customCosine[i][c] = turn.cosine;
            t.customPosition[i][c] = (tap.position - 1.0f) * spreadFactor + skewShift;
            const float magnitude = std::fabs(tap.polarity);
            const float polarity = tap.polarity + alt * ((i % 2 == 0 ? magnitude : -magnitude) - tap.polarity);
            t.customGain[i][c] = tap.level * polarity * weight[i];
            sw.customShape[i] = std::clamp(tap.movementShape, 0, 2);
            if (weight[i] > voiceWeightFloor && ! tap.muted)
                sw.customVoices.add(static_cast<int>(i));
        }
        sw.jitterOn = taps.jitter > 0.0001f;
    }
    t.jitterAmount[c] = sw.jitterOn ? 0.035f * taps.jitter : 0.0f;

    // Output of the engine.
    t.feedbackBoost[c] = 1.0f + 0.55f * f;
    t.feedbackLift[c] = std::max(1.0f + 0.8f * f, 0.01f);
    sw.tameOn = values.tameDrive > 0.0001f;
    t.tameScale[c] = (0.34f + 0.48f * f) * values.tameDrive;
}

void ChannelEngines::beginRun(const PointValues& point) noexcept
{
    const auto* values = reinterpret_cast<const float*>(&point.tables);
    auto* entries = reinterpret_cast<Float8*>(&tables);
    for (size_t i = 0; i < tableEntries; ++i)
        fastmath::fill(entries[i], values[i]);
    held = point.tables;
    writeLanes.fill(point.write);
    setRuns(point.runs);
}

void ChannelEngines::beginRun(int channel, const ChannelProcessValues& values, const CustomTapSnapshot& taps, bool rightSide) noexcept
{
    setPoint(runPoint, channel, values, taps, rightSide);
    beginRun(runPoint);
}

void ChannelEngines::setRuns(const std::array<Run, 2>& switches) noexcept
{
    runs = switches;
    patternListsMatch = runs[0].patternVoices == runs[1].patternVoices;
    customListsMatch = runs[0].customVoices == runs[1].customVoices;
}

namespace
{
// The voices of either list, in order.
VoiceList unionOf(const VoiceList& a, const VoiceList& b) noexcept
{
    if (a == b)
        return a;
    unsigned voices = 0;
    for (int i = 0; i < a.count; ++i)
        voices |= 1u << a.voices[static_cast<size_t>(i)];
    for (int i = 0; i < b.count; ++i)
        voices |= 1u << b.voices[static_cast<size_t>(i)];
    VoiceList list;
    for (int i = 0; i < numTapsPerSide; ++i)
        if ((voices >> i & 1u) != 0)
            list.add(i);
    return list;
}
} // namespace

// A switch that turns a term on is on for the whole segment when it is on at
// either end: each such term's amount goes to (about) zero where its switch
// turns off, so it fades in or out with the values instead of jumping at a
// point.
ChannelEngines::Run ChannelEngines::segmentSwitches(const Run& a, const Run& b) noexcept
{
    Run s = a;
    s.driftOn = a.driftOn || b.driftOn;
    s.customOn = a.customOn || b.customOn;
    s.patternOn = a.patternOn || b.patternOn;
    s.jitterOn = a.jitterOn || b.jitterOn;
    s.tameOn = a.tameOn || b.tameOn;
    s.patternVoices = unionOf(a.patternVoices, b.patternVoices);
    s.customVoices = unionOf(a.customVoices, b.customVoices);
    return s;
}

void ChannelEngines::beginSegment(const PointValues& a, const PointValues& b) noexcept
{
    constexpr size_t custom = offsetof(PointTables, customPosition) / sizeof(float);
    constexpr size_t phases = offsetof(PointTables, customPhase) / sizeof(float);
    constexpr size_t customEnd = phases + numTapsPerSide * 2;
    static_assert(offsetof(PointTables, customPhase) == offsetof(PointTables, customPosition) + 4 * sizeof(PerVoice<float>),
                  "the custom tap map's entries lie together, the phases last");
    static_assert(tableEntries <= 256, "an entry's index fits a byte");
    static_assert(tableEntries % 4 == 0 && custom % 4 == 0 && phases % 4 == 0, "four entries at a time, the engines alternating");
    const auto* x = reinterpret_cast<const float*>(&a.tables);
    const auto* y = reinterpret_cast<const float*>(&b.tables);
    auto* holds = reinterpret_cast<float*>(&held);
    auto* entries = reinterpret_cast<Float8*>(&tables);

    // An engine's custom map entries move from a to b where the map plays at
    // both ends; where it plays at one end they stand at that end's values
    // (the other end's were not set), and where at neither nothing reads them.
    const auto customOnAt = [](const PointValues& p) {
        const int on0 = p.runs[0].customOn ? -1 : 0, on1 = p.runs[1].customOn ? -1 : 0;
        return Int4 { on0, on1, on0, on1 };
    };
    const Int4 everywhere { -1, -1, -1, -1 }, customFromA = customOnAt(a), customToB = customOnAt(b);
    const Float4 lanesDiffer = fastmath::broadcast(std::numeric_limits<float>::quiet_NaN());

    // Four entries at a time. Where the map plays at neither end in either
    // engine, nothing reads its entries and they are not looked at (callgrind:
    // -2.9 % instructions in processBlock on "automated", -2.6 % on
    // "modulated"; with the pattern's delay part taken in the voices, -5.9 %
    // and -5.1 % in all).
    size_t count = 0;
    const bool customRead = fastmath::laneBits(customFromA | customToB) != 0;
    for (size_t group = 0; group < tableEntries; group = group + 4 == custom && ! customRead ? customEnd : group + 4)
    {
        const Float4 ax = fastmath::load<Float4>(x + group), by = fastmath::load<Float4>(y + group);
        const Float4 holding = fastmath::load<Float4>(holds + group);
        const auto bits = [](Float4 v) { return __builtin_bit_cast(Int4, v); };
        const bool inCustom = group >= custom && group < customEnd;
        const Int4 fromA = inCustom ? customFromA : everywhere, toB = inCustom ? customToB : everywhere;
        const Float4 start = fastmath::select(fromA, ax, by), end = fastmath::select(toB, by, ax);
        Float4 step = end - start;
        // A phase takes the short way round; the voices wrap it.
        if (group >= phases && group < customEnd)
            for (int lane = 0; lane < 4; ++lane)
                if (step[lane] != 0.0f)
                    step[lane] -= std::nearbyint(step[lane]);
        std::memcpy(segment.from.data() + group, &start, sizeof start);
        std::memcpy(segment.step.data() + group, &step, sizeof step);

        const Int4 unread = ~(fromA | toB);
        const Int4 moving = ((step != 0.0f) | (start != end)) & ~unread;
        const Int4 stale = ~(moving | unread) & (bits(holding) != bits(end));
        for (int lanes = fastmath::laneBits(stale); lanes != 0; lanes &= lanes - 1)
        {
            const int lane = __builtin_ctz(static_cast<unsigned>(lanes));
            fastmath::fill(entries[group + static_cast<size_t>(lane)], end[lane]);
        }
        // A moving entry's lanes will differ: it holds NaN, which no value
        // that stands still equals (a NaN moves, as it differs from itself).
        const Float4 holds4 = fastmath::select(unread, holding, fastmath::select(moving, lanesDiffer, end));
        std::memcpy(holds + group, &holds4, sizeof holds4);
        for (int lanes = fastmath::laneBits(moving); lanes != 0; lanes &= lanes - 1)
            segment.moving[count++] = static_cast<std::uint8_t>(group + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(lanes))));
    }
    segment.movingCount = count;

    for (size_t m = 0; m < writeFields.size(); ++m)
    {
        segment.writeFrom[m] = a.write.*writeFields[m];
        segment.writeStep[m] = b.write.*writeFields[m] - a.write.*writeFields[m];
    }
    for (size_t c = 0; c < 2; ++c)
        segment.runs[c] = segmentSwitches(a.runs[c], b.runs[c]);
    setRuns(segment.runs);
    segment.pointRuns = false;
}

void ChannelEngines::setSegmentLanes(const PointValues& a, const Float8& t, int length) noexcept
{
    using fastmath::halfOf;
    auto* entries = reinterpret_cast<Float8*>(&tables);
    const auto n = static_cast<size_t>(std::clamp(length, 1, maxChunkLength));
    if (n == 1 && t[0] == 0.0f)
    {
        for (size_t m = 0; m < segment.movingCount; ++m)
            fastmath::fill(entries[segment.moving[m]], segment.from[segment.moving[m]]);
        setRuns(a.runs);
        segment.pointRuns = true;
    }
    else
    {
        const Float4 low = halfOf(t, 0), high = halfOf(t, 1);
        for (size_t m = 0; m < segment.movingCount; ++m)
        {
            const size_t i = segment.moving[m];
            const Float4 start = fastmath::broadcast(segment.from[i]), by = fastmath::broadcast(segment.step[i]);
            fastmath::setHalves(entries[i], start + by * low, start + by * high);
        }
        if (segment.pointRuns)
            setRuns(segment.runs);
        segment.pointRuns = false;
    }
    for (size_t k = 0; k < n; ++k)
    {
        const float f = t[static_cast<int>(k)];
        for (size_t m = 0; m < writeFields.size(); ++m)
            writeLanes[k].*writeFields[m] = segment.writeFrom[m] + segment.writeStep[m] * f;
    }
}

void ChannelEngines::setLaneDelays(int channel, const Float8& delayMs) noexcept
{
    const auto c = static_cast<size_t>(channel > 0 ? 1 : 0);
    tables.delayMs[c] = delayMs;
    held.delayMs[c] = std::numeric_limits<float>::quiet_NaN();
}

void ChannelEngines::writeSamplesBaseline(const Chunk& chunk, const Feedback& feedback, int length, unsigned channels) noexcept
{
    writeSamplesBody<false>(chunk, feedback, length, channels);
}

void ChannelEngines::writeSamplesWide(const Chunk& chunk, const Feedback& feedback, int length, unsigned channels) noexcept
{
    writeSamplesBody<true>(chunk, feedback, length, channels);
}

// fused: built for processors with fused multiply-add, and using it (see fastmath::mulAdd).
template <bool fused>
void ChannelEngines::writeSamplesBody(const Chunk& chunk, const Feedback& feedback, int length, unsigned channels) noexcept
{
    const auto& r0 = runs[0];
    const auto& r1 = runs[1];
    const auto pair = [](float a, float b) __attribute__((always_inline)) { return Float4 { a, b, 0.0f, 0.0f }; };
    Float4 low = pair(feedbackLowpass[0].state1, feedbackLowpass[1].state1);
    Float4 high1 = pair(feedbackHighpass[0].state1, feedbackHighpass[1].state1);
    Float4 high2 = pair(feedbackHighpass[0].state2, feedbackHighpass[1].state2);

    // Each step below keeps finite values finite, and the soft clip keeps
    // them within +-1/0.72, inside its clamp. So with moderate inputs, states
    // and gains (always, in use) the checks that catch a non-finite value
    // cannot change anything, and the chunk runs without them.
    const Float4 moderate = fastmath::broadcast(1.0e6f), moderateGain = fastmath::broadcast(1.0e3f);
    // (A NaN compares false: it is never moderate.)
    // (The chunk's eight-lane inputs in halves, see fastmath::halfOf.)
    bool inputsModerate = true;
    for (int h = 0; h < 2; ++h)
        inputsModerate = inputsModerate
                      && fastmath::allLanes(lanesFrom(length - 4 * h) | ((fastmath::abs(fastmath::halfOf(chunk.left, h)) <= moderate)
                                                                          & (fastmath::abs(fastmath::halfOf(chunk.right, h)) <= moderate)));
    Int4 small = (fastmath::abs(low) <= moderate) & (fastmath::abs(high1) <= moderate) & (fastmath::abs(high2) <= moderate);
    for (int k = 0; k < length; ++k)
        small &= fastmath::abs(feedback[static_cast<size_t>(k)]) <= moderate;
    for (int k = 0; k < length; ++k)
    {
        const auto& w = writeLanes[static_cast<size_t>(k)];
        for (const Float4 gain : { w.crossFeed, w.feedbackGain, w.kappa, w.inputDrive, w.inputGain })
            small &= fastmath::abs(gain) <= moderateGain;
    }
    const bool checked = ! (inputsModerate && fastmath::allLanes(small));

    // What each sample writes, engine by engine in lanes 0 and 1.
    std::array<Float4, maxChunkLength> written {};
    const auto run = [&](auto checks) __attribute__((always_inline)) {
        for (int k = 0; k < length; ++k)
        {
            // Each engine's own side of the input, and a little of the opposite one.
            const float l = chunk.left[k], r = chunk.right[k];
            const Float4 own = pair(r0.side == 0 ? l : r, r1.side == 0 ? l : r);
            const Float4 other = pair(r0.side == 0 ? r : l, r1.side == 0 ? r : l);

            // Feedback: own engine's previous output plus the opposite engine's,
            // then low-pass and a two-section high-pass.
            const auto& w = writeLanes[static_cast<size_t>(k)];
            const Float4 crossFeed = w.crossFeed, feedbackGain = w.feedbackGain, kappa = w.kappa, inputDrive = w.inputDrive,
                         inputGain = w.inputGain, lowpassCoefficient = w.lowpass, highpassCoefficient = w.highpass;
            const Float4 fb = feedback[static_cast<size_t>(k)];
            const Float4 fbInput = mulAdd<fused>(crossFeed, __builtin_shufflevector(fb, fb, 1, 0, 2, 3), fb);
            Float4 d = mulAdd<fused>(mulAdd<fused>(fbInput, feedbackGain, -low), lowpassCoefficient, low);
            if constexpr (decltype(checks)::value)
                d = fastmath::select(fastmath::isFinite(d), d, Float4 {});
            low = d;

            Float4 s1 = mulAdd<fused>(d - high1, highpassCoefficient, high1);
            const Float4 h = d - s1;
            Float4 s2 = mulAdd<fused>(h - high2, highpassCoefficient, high2);
            Float4 rest = h - s2;
            if constexpr (decltype(checks)::value)
            {
                const Int4 finite = fastmath::isFinite(s1) & fastmath::isFinite(s2) & fastmath::isFinite(rest);
                s1 = fastmath::select(finite, s1, Float4 {});
                s2 = fastmath::select(finite, s2, Float4 {});
                rest = fastmath::select(finite, rest, Float4 {});
            }
            high1 = s1;
            high2 = s2;

            // Delay write, soft-clipped.
            Float4 x = inputDrive * mulAdd<fused>(mulAdd<fused>(kappa, other, own), inputGain, rest);
            x = x / mulAdd<fused>(fastmath::broadcast(0.72f), fastmath::abs(x), fastmath::broadcast(1.0f));
            if constexpr (decltype(checks)::value)
                x = fastmath::select(fastmath::isFinite(x), fastmath::clamp(x, -1.8f, 1.8f), Float4 {});
            written[static_cast<size_t>(k)] = x;
        }
    };
    if (checked)
        run(std::true_type {});
    else
        run(std::false_type {});

    // The writes, engine by engine: lane k of column c is sample k of engine c.
    const auto columns = fastmath::transpose(written[0], written[1], written[2], written[3]);
    std::array<Float4, 4> later {};
    if (length > 4)
        later = fastmath::transpose(written[4], written[5], written[6], written[7]);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        if ((channels & (1u << ch)) == 0)
            continue;
        delayLines[ch].writeLanes(columns[ch], std::min(length, 4));
        if (length > 4)
            delayLines[ch].writeLanes(later[ch], length - 4);
        feedbackLowpass[ch].state1 = low[ch];
        feedbackHighpass[ch].state1 = high1[ch];
        feedbackHighpass[ch].state2 = high2[ch];
    }
}

// From here to the end of the file (see JORV_BEGIN_WIDE_VECTOR_HELPERS): GCC
// reports some of these warnings at the end of the file, where it compiles
// the templates below.
JORV_BEGIN_WIDE_VECTOR_HELPERS

template <typename S>
void ChannelEngines::runVoicesBaseline(VoiceChunk& voices) noexcept
{
    runVoicesBody<4, S>(voices);
}

void ChannelEngines::runVoicesInHalves(VoiceChunk& voices) noexcept
{
    // Samples 0..3, then the rest: the glides step on from where the first
    // half left them, and every read still comes before the chunk's writes.
    // (Eight-lane values only in memory here, see fastmath::halfOf.)
    using fastmath::halfOf;
    std::array<VoiceChunk, 2> halves;
    for (int h = 0; h < 2; ++h)
    {
        auto& half = halves[static_cast<size_t>(h)];
        half.length = h == 0 ? 4 : voices.length - 4;
        half.samplesAhead = voices.samplesAhead + 4 * h;
        half.channels = voices.channels;
        for (size_t c = 0; c < 2; ++c)
            fastmath::setHalves(half.chorusPhase[c], halfOf(voices.chorusPhase[c], h), Float4 {});
        fastmath::setHalves(half.driftPhase, halfOf(voices.driftPhase, h), Float4 {});
        runVoicesBaseline<Float4>(half);
    }
    for (size_t c = 0; c < 2; ++c)
    {
        fastmath::setHalves(voices.wet[c], halfOf(halves[0].wet[c], 0), halfOf(halves[1].wet[c], 0));
        fastmath::setHalves(voices.memory[c], halfOf(halves[0].memory[c], 0), halfOf(halves[1].memory[c], 0));
    }
}

template <typename S>
void ChannelEngines::runVoicesWide(VoiceChunk& voices) noexcept
{
    runVoicesBody<8, S>(voices);
}

#if JORVQNT_AVX512
template <typename S>
void ChannelEngines::runVoicesWidest(VoiceChunk& voices) noexcept
{
    runVoicesBody<16, S>(voices);
}
#endif

namespace
{
// A part of four or eight lanes as the lanes of a chunk (the rest 0).
// (Through memory: the baseline build has no eight-lane registers, see
// fastmath::halfOf.)
[[gnu::always_inline]] inline void setChunkLanes(Float8& lanes, Float4 x) noexcept { fastmath::setHalves(lanes, x, Float4 {}); }
[[gnu::always_inline]] inline void setChunkLanes(Float8& lanes, Float8 x) noexcept { lanes = x; }
} // namespace

// lanes: the widest vectors of the build (4, 8 or 16); S: a voice's part,
// four or eight lanes (a chunk of up to four samples, or longer). The builds
// with eight lanes and more are those for processors with fused multiply-add,
// and use it (see fastmath::mulAdd), all at the same steps.
template <int lanes, typename S>
void ChannelEngines::runVoicesBody(VoiceChunk& vc) noexcept
{
    constexpr bool fused = lanes >= 8;
    using SM = fastmath::LaneMask<S>;
    constexpr int width = static_cast<int>(sizeof(S) / sizeof(float));
    constexpr bool pairVoices = lanes >= 2 * width;
    constexpr bool quadVoices = lanes >= 4 * width;
    const auto& t = tables;
    const auto& f = fixed;
    const unsigned channels = vc.channels & 3u;
    const int length = vc.length;
    const auto plays = [channels](size_t c) __attribute__((always_inline)) { return (channels & (1u << c)) != 0; };

    // Each sample's write position, as each line will have it when the sample is read.
    std::array<bool, 2> readable {};
    std::array<SM, 2> writePositions {};
    for (size_t c = 0; c < 2; ++c)
    {
        const auto& line = delayLines[c];
        const int size = static_cast<int>(line.buffer.size());
        readable[c] = size >= 4;
        writePositions[c] = fastmath::laneNumbers<SM>() + (line.writeIndex + vc.samplesAhead);
        writePositions[c] -= (writePositions[c] >= size) & size;
    }
    // Both engines' voices share vectors only where both lines read alike.
    const bool bothReadable = channels == 3u && readable[0] && readable[1] && delayLines[0].buffer.size() == delayLines[1].buffer.size();

    // Terms shared by every voice of an engine's sample: the wobble, and the
    // sine and cosine of the voices' phase (which only matters modulo a
    // cycle). A non-finite phase counts as 0.
    const auto sampleTerms = [](auto chorusPhase, auto wobbleOffset, auto wobbleAmount) __attribute__((always_inline)) {
        using V = decltype(chorusPhase);
        const V m = fastmath::select(fastmath::isFinite(chorusPhase), chorusPhase, V {});
        const V wobbleArgument = mulAdd<fused>(V {} + 2.713f, m, wobbleOffset);
        const V wobble = wobbleAmount * fastmath::sinCyclesBounded<fused>(fastmath::select(fastmath::abs(wobbleArgument) < 8388608.0f, wobbleArgument, V {}));
        const V voicePhase = fastmath::select(fastmath::abs(m) < 8388608.0f, m - fastmath::floorBounded(m), V {});
        return std::array<V, 4> { wobble, voicePhase, fastmath::sinCyclesBounded<fused>(voicePhase), fastmath::sinCyclesBounded<fused>(voicePhase + 0.25f) };
    };
    const auto phaseOf = [&vc](size_t c) __attribute__((always_inline)) { return entry<S>(vc.chorusPhase[c]); };
    std::array<EngineValues<S>, 4> terms {};
    bool termsDone = false;
    if constexpr (pairVoices)
        if (channels == 3u)
        {
            const auto both = sampleTerms(fastmath::join(phaseOf(0), phaseOf(1)), entriesOfBoth<S>(f.wobbleOffset), entriesOfBoth<S>(t.wobbleAmount));
            for (size_t j = 0; j < terms.size(); ++j)
                terms[j] = { fastmath::half(both[j], 0), fastmath::half(both[j], 1) };
            termsDone = true;
        }
    if (! termsDone)
        for (size_t c = 0; c < 2; ++c)
            if (plays(c))
            {
                const auto one = sampleTerms(phaseOf(c), entry<S>(f.wobbleOffset[c]), entry<S>(t.wobbleAmount[c]));
                for (size_t j = 0; j < terms.size(); ++j)
                    terms[j][c] = one[j];
            }
    const EngineValues<S>& wobble = terms[0];
    const EngineValues<S>& voicePhase = terms[1];
    const EngineValues<S>& phaseSine = terms[2];
    const EngineValues<S>& phaseCosine = terms[3];
    const S driftPhase = entry<S>(vc.driftPhase);
    const S dpOne = fastmath::select(fastmath::abs(driftPhase) < 1.0e6f, driftPhase, S {});
    const EngineValues<S> dp { dpOne, dpOne };
    const std::array<bool, 2> driftOn { runs[0].driftOn, runs[1].driftOn };
    const std::array<bool, 2> jitterOn { runs[0].jitterOn, runs[1].jitterOn };

    // Modulation and delay scale of a set of voices: their shares of the wobble, and the drift.
    const auto voiceTerms = [&](const auto& set, auto& modulation, auto& scale) __attribute__((always_inline)) {
        using Lanes = std::decay_t<decltype(modulation)>;
        modulation = set.of(voiceNumbers) * set.same(wobble);
        scale = Lanes {} + 1.0f;
        if (set.any(driftOn))
        {
            const Lanes argument = mulAdd<fused>(set.of(driftArguments.rate), set.same(dp), set.of(driftArguments.offset)) + set.ofEngine(f.sideDrift);
            const Lanes drift = set.ofEngine(t.driftWeight) * fastmath::sinCyclesBounded<fused>(argument);
            modulation = mulAdd<fused>(Lanes {} + 0.42f, drift, modulation);
            scale = mulAdd<fused>(Lanes {} + 0.018f, drift, scale);
        }
    };

    // Each voice's glide, then the reads, times the gains.
    const SM beyondLength = lanesFrom<SM>(length);
    const auto read = [&](const auto& set, auto& glides, auto target, auto gain) __attribute__((always_inline)) {
        using Set = std::decay_t<decltype(set)>;
        using Lanes = decltype(target);
        const Lanes clamped = clampTargets(target);
        const auto glideOf = [&](int n) -> TapGlide& __attribute__((always_inline)) {
            return glides[static_cast<size_t>(set.channel(n))][static_cast<size_t>(set.voice(n))];
        };
        const Lanes glided = glideSet<S>(glideOf, clamped, length, beyondLength);
        const auto c0 = static_cast<size_t>(set.channel(0));
        if (! readable[c0]) // (a set of both engines runs only where both lines read)
            return Lanes {};
        std::array<const DelayLine*, Set::slots> lines;
        std::array<SM, Set::slots> positions;
        fastmath::forEachPart<Set::slots>([&](auto n) __attribute__((always_inline)) {
            lines[n] = &delayLines[static_cast<size_t>(set.channel(n))];
            positions[n] = writePositions[static_cast<size_t>(set.channel(n))];
        });
        return DelayLine::readSets<S, fused>(lines, glided, set.ofEngine(f.samplesPerMs), fastmath::fromParts(positions)) * gain;
    };

    // body(set) for the voices of both engines' lists: where the build's
    // vectors hold two voices' parts, a voice of both engines at once where
    // they play the same voices (where they hold four, two such voices at
    // once), else pairs of one engine's voices; the rest one by one.
    const auto forEachVoiceSet = [&](VoiceList Run::*list, bool listsMatch, const auto& body) __attribute__((always_inline)) {
        if constexpr (pairVoices)
            if (bothReadable && listsMatch)
            {
                const VoiceList& both = runs[0].*list;
                const auto voice = [&both](int n) __attribute__((always_inline)) { return both.voices[static_cast<size_t>(n)]; };
                int n = 0;
                if constexpr (quadVoices)
                    for (; n + 1 < both.count; n += 2)
                        body(BothEnginesPair<S> { voice(n), voice(n + 1) });
                for (; n < both.count; ++n)
                    body(BothEngines<S> { voice(n) });
                return;
            }
        for (size_t c = 0; c < 2; ++c)
        {
            if (! plays(c))
                continue;
            const VoiceList& one = runs[c].*list;
            const auto voice = [&one](int n) __attribute__((always_inline)) { return one.voices[static_cast<size_t>(n)]; };
            int n = 0;
            if constexpr (pairVoices)
                for (; n + 1 < one.count; n += 2)
                    body(EnginePair<S> { static_cast<int>(c), voice(n), voice(n + 1) });
            for (; n < one.count; ++n)
                body(SingleVoice<S> { static_cast<int>(c), voice(n) });
        }
    };
    // Each voice's reads onto its engine's sum, in the order of its list.
    const auto addVoices = [](EngineValues<S>& sums, const auto& set, auto voices) __attribute__((always_inline)) {
        using Set = std::decay_t<decltype(set)>;
        fastmath::forEachPart<Set::slots>([&](auto n) __attribute__((always_inline)) { sums[static_cast<size_t>(set.channel(n))] += fastmath::part<S>(voices, n); });
    };

    EngineValues<S> customSum {};
    forEachVoiceSet(&Run::customVoices, customListsMatch, [&](const auto& set) __attribute__((always_inline)) {
        using Set = std::decay_t<decltype(set)>;
        using Lanes = typename Set::Lanes;
        Lanes modulation, scale;
        voiceTerms(set, modulation, scale);

        // The sine movement, unless a voice moves in another shape.
        Lanes shape = mulAdd<fused>(set.of(t.customSine), set.same(phaseCosine), set.of(t.customCosine) * set.same(phaseSine));
        int otherShapes = 0;
        fastmath::forEachPart<Set::slots>([&](auto n) __attribute__((always_inline)) {
            otherShapes |= runs[static_cast<size_t>(set.channel(n))].customShape[static_cast<size_t>(set.voice(n))];
        });
        if (otherShapes != 0)
        {
            std::array<S, Set::slots> shapes;
            fastmath::forEachPart<Set::slots>([&](auto n) __attribute__((always_inline)) {
                const auto c = static_cast<size_t>(set.channel(n));
                const auto k = static_cast<size_t>(set.voice(n));
                shapes[n] = fastmath::part<S>(shape, n);
                const int movement = runs[c].customShape[k];
                if (movement == 2)
                    shapes[n] = fastmath::tanh<fused>(4.0f * shapes[n]) / tanhOfFour;
                else if (movement == 1)
                {
                    S q = entry<S>(t.customPhase[k][c]) + voicePhase[c] + 0.25f;
                    q -= fastmath::floorBounded(q);
                    shapes[n] = mulAdd<fused>(S {} - 4.0f, fastmath::abs(q - 0.5f), S {} + 1.0f);
                }
            });
            shape = fastmath::fromParts(shapes);
        }

        // A position that went non-finite counts as 1, then the range holds.
        Lanes pos = set.of(t.customPosition);
        if (set.any(jitterOn))
        {
            const Lanes argument = mulAdd<fused>(set.of(jitterArguments.rate), set.same(dp), set.of(jitterArguments.offset)) + set.ofEngine(f.sideJitter);
            pos = mulAdd<fused>(set.ofEngine(t.jitterAmount), fastmath::sinCyclesBounded<fused>(argument), pos);
        }
        pos = fastmath::select(fastmath::abs(pos) <= 3.4e38f, fastmath::clamp(pos, 0.05f, 2.35f), Lanes {} + 1.0f);
        const Lanes target = mulAdd<fused>(shape + modulation, set.ofEngine(t.depthMs), scale * pos * set.ofEngine(t.delayMs));
        addVoices(customSum, set, read(set, customTapGlides, target, set.of(t.customGain)));
    });

    EngineValues<S> patternSum {};
    forEachVoiceSet(&Run::patternVoices, patternListsMatch, [&](const auto& set) __attribute__((always_inline)) {
        using Lanes = typename std::decay_t<decltype(set)>::Lanes;
        Lanes modulation, scale;
        voiceTerms(set, modulation, scale);
        const Lanes shape = mulAdd<fused>(set.of(f.patternSine), set.same(phaseCosine), set.of(f.patternCosine) * set.same(phaseSine));
        // (Without drift the scale is exactly 1: the base is ratio x delay bit for bit.)
        const Lanes base = scale * set.of(ratioLanes) * set.ofEngine(t.delayMs);
        const Lanes target = mulAdd<fused>(shape + modulation, set.ofEngine(t.depthMs), base);
        addVoices(patternSum, set, read(set, patternTapGlides, target, set.of(t.patternGain)));
    });

    for (size_t c = 0; c < 2; ++c)
    {
        if (! plays(c))
            continue;
        const S mix = mulAdd<fused>(customSum[c] - patternSum[c], entry<S>(t.customBlend[c]), patternSum[c]);
        S y = mix / entry<S>(t.denseDivisor[c]) * entry<S>(t.feedbackBoost[c]) * entry<S>(t.feedbackLift[c]);
        y = y / mulAdd<fused>(S {} + 0.72f, fastmath::abs(y), S {} + 1.0f);

        // Taming reduces only what is fed back, not the wet output.
        S tame = S {} + 1.0f;
        if (runs[c].tameOn)
        {
            const S b = fastmath::clamp((fastmath::abs(y) - 0.24f) * 2.15f, 0.0f, 1.0f);
            tame = 1.0f / mulAdd<fused>(entry<S>(t.tameScale[c]), b, S {} + 1.0f);
        }

        const S wet = fastmath::select(fastmath::isFinite(y), fastmath::clamp(y, -1.8f, 1.8f), S {});
        setChunkLanes(vc.wet[c], wet);
        setChunkLanes(vc.memory[c], wet * tame);
    }
}

float ChannelEngines::processRunSample(int channel, float leftIn, float rightIn, const std::array<float, 2>& feedbackIn,
                                       float chorusPhase, float driftPhase) noexcept
{
    const auto ch = static_cast<size_t>(channel > 0 ? 1 : 0);
    delayLinesClear = false;

    Chunk chunk;
    chunk.left[0] = leftIn;
    chunk.right[0] = rightIn;
    writeSamples(chunk, { Float4 { feedbackIn[0], feedbackIn[1], 0.0f, 0.0f } }, 1, 1u << ch);

    VoiceChunk voices;
    voices.channels = 1u << ch;
    fastmath::fill(voices.chorusPhase[ch], chorusPhase);
    fastmath::fill(voices.driftPhase, driftPhase);
    runVoices(voices);
    feedbackMemory[ch] = voices.memory[ch][0];
    return voices.wet[ch][0];
}

void ChannelEngines::processChunk(Chunk& chunk) noexcept
{
    const int length = std::clamp(chunk.length, 1, chunkLimit);
    delayLinesClear = false;

    // What each sample feeds back: the memory the sample before left, ducked.
    std::array<Float4, maxChunkLength> feedback {};
    feedback[0] = Float4 { feedbackMemory[0], feedbackMemory[1], 0.0f, 0.0f } * chunk.duck[0];

    VoiceChunk voices;
    voices.chorusPhase = chunk.chorusPhase;
    voices.driftPhase = chunk.driftPhase;
    voices.length = length;

    // A single sample is written before it is read; in a longer chunk every
    // read lies behind all of the chunk's writes: every voice first, then the
    // feedback paths and the writes.
    if (length == 1)
        writeSamples(chunk, feedback, 1, 3u);
    voices.samplesAhead = length == 1 ? 0 : 1;
    runVoices(voices);
    chunk.wet = voices.wet;
    chunk.memory = voices.memory;
    if (length > 1)
    {
        for (int k = 1; k < length; ++k)
            feedback[static_cast<size_t>(k)] = Float4 { chunk.memory[0][k - 1], chunk.memory[1][k - 1], 0.0f, 0.0f } * chunk.duck[k];
        writeSamples(chunk, feedback, length, 3u);
    }
    feedbackMemory = { chunk.memory[0][length - 1], chunk.memory[1][length - 1] };
}

float ChannelEngines::processChannel(int channel, float leftIn, float rightIn, const ChannelProcessValues& values,
                                     const CustomTapSnapshot& taps, const std::array<float, 2>& feedbackIn, bool rightSide) noexcept
{
    beginRun(channel, values, taps, rightSide);
    return processRunSample(channel, leftIn, rightIn, feedbackIn, values.chorusPhase, values.driftPhase);
}
} // namespace jorv::qnt
