#pragma once

#include "plugin/engine/DelayLine.h"
#include "plugin/engine/OnePoleSection.h"
#include "plugin/engine/TapTables.h"
#include "plugin/taps/CustomTapTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace jorv::qnt
{
// Everything one engine needs for one sample, built per side and per sample.
struct ChannelProcessValues
{
    float inputGain = 0.0f;          // linear, 0..3.98
    float delayMs = 0.68f;           // base delay of the voices
    float depthMs = 0.0f;            // modulation depth of the voices
    float speedAmount = 0.0f;        // 0..1, size of the per-voice wobble
    float feedbackAmount = 0.0f;     // 0..1
    float feedbackGain = 0.0f;       // gain before the feedback filters
    float tameDrive = 0.0f;          // 0..1.72
    float crossAmount = 0.0f;        // 0..0.52, opposite engine's feedback
    float crossWild = 0.0f;          // 0..1
    float feedbackLowpassHz = 0.0f;
    float feedbackHighpassHz = 0.0f;
    float denseBlend = 0.0f;         // 0 three voices per side, 1 six
    float driftAmount = 0.0f;        // 0..1
    float driftWildAmount = 0.0f;    // 0..1
    float chorusPhase = 0.0f;        // cycles
    float driftPhase = 0.0f;         // cycles
    float customBlend = 0.0f;        // 0 built-in pattern .. 1 custom tap map
    float tapMotionIncrement = 0.0f; // the chorus phase's step per sample (cycles), from "speed"
};

// The plain inputs both sides' values are built from.
struct ChannelControlInputs
{
    // A side's merged core values (plain 0..127).
    struct Side
    {
        float delay = 54.0f, depth = 42.0f, speed = 38.0f, feedback = 22.0f;
    };
    std::array<Side, 2> sides {}; // left, right
    // Shared modulated values.
    float lowpass = 127.0f, highpass = 0.0f;
    float inputGain = 1.0f; // linear
    // Smoothed switches, each 0..1.
    float twelveTap = 0.0f, crossFeedback = 0.0f, crossFeedbackWild = 0.0f, drift = 0.0f, driftWild = 0.0f,
          feedbackTame = 0.0f, feedbackSuperTame = 0.0f, gainCompensation = 0.0f;
    double bpm = 120.0;
    bool syncOn = false;
    float customBlend = 0.0f;
    float chorusPhase = 0.0f, driftPhase = 0.0f;
};

// Builds ChannelProcessValues from the plain inputs.
class ChannelValueBuilder
{
public:
    void prepare(double sampleRate) noexcept;

    // Both sides' values (left, right) in one call: what the sides share is
    // worked out once, and the sides' curves run side by side as vector
    // lanes (against one call per side: -5.6 % instructions on the automated
    // patch over silence, -4.5 % over music).
    std::array<ChannelProcessValues, 2> make(const ChannelControlInputs& in) const noexcept;

    // The chorus phase's step per sample (cycles) for "speed": stopped at 0
    // or below (or non-finite), else free or a tempo division.
    float tapMotionIncrement(float speed, bool syncOn, double bpm) const noexcept;

private:
    float incrementOfRate(float hz) const noexcept { return static_cast<float>(static_cast<double>(hz) / sampleRate); }

    double sampleRate = 44100.0;
};

JORV_BEGIN_WIDE_VECTOR_HELPERS

// Each lane's previous target: `last` in the first lane of each part of S's
// width, the lane before it in the others (V: one part or several side by
// side, as for noGlideStarts).
template <typename S, typename V>
[[gnu::always_inline]] inline V previousLanes(V x, V last) noexcept
{
    using M = fastmath::LaneMask<V>;
    V shifted; // a lane shift and an OR
    if constexpr (sizeof(S) == sizeof(fastmath::Float4))
    {
        if constexpr (sizeof(V) == sizeof(fastmath::Float4))
            shifted = __builtin_shufflevector(x, V {}, 4, 0, 1, 2);
        else if constexpr (sizeof(V) == sizeof(fastmath::Float8))
            shifted = __builtin_shufflevector(x, V {}, 8, 0, 1, 2, 8, 4, 5, 6);
        else
            shifted = __builtin_shufflevector(x, V {}, 16, 0, 1, 2, 16, 4, 5, 6, 16, 8, 9, 10, 16, 12, 13, 14);
    }
    else if constexpr (sizeof(V) == sizeof(fastmath::Float8))
        shifted = __builtin_shufflevector(x, V {}, 8, 0, 1, 2, 3, 4, 5, 6);
    else
        shifted = __builtin_shufflevector(x, V {}, 16, 0, 1, 2, 3, 4, 5, 6, 16, 8, 9, 10, 11, 12, 13, 14);
    return __builtin_bit_cast(V, __builtin_bit_cast(M, last) | __builtin_bit_cast(M, shifted));
}

// Which lanes' step, from the previous target to their own, cannot start a
// ramp (the rule of TapGlide::next: a step over 0.14 ms, or over 0.035 ms
// across the 0.22 ms floor, starts one; a non-finite step counts as starting
// one here). V holds one glide's lanes (a part of S's width, four or eight
// lanes; last: its last target in lane 0) or several glides' parts side by
// side (last in the first lane of each).
template <typename S, typename V>
[[gnu::always_inline]] inline fastmath::LaneMask<V> noGlideStarts(V targets, V last) noexcept
{
    constexpr float floorMs = 0.22f;
    const V previous = previousLanes<S>(targets, last);
    // Across the floor: strictly on either side (a float difference of two
    // different floats is never 0, and this product cannot underflow to 0).
    const auto crossing = (targets - floorMs) * (previous - floorMs) < 0.0f;
    return fastmath::abs(targets - previous) <= fastmath::select(crossing, V {} + 0.035f, V {} + 0.14f);
}

// Each lane's sum with every lane before it (orLanes: their OR, of a lane
// mask), over one part of four or eight lanes.
template <bool orLanes, typename V>
[[gnu::always_inline]] inline V runningOver(V x) noexcept
{
    const auto combine = [](V a, V b) __attribute__((always_inline)) {
        if constexpr (orLanes)
            return a | b;
        else
            return a + b;
    };
    if constexpr (sizeof(V) == sizeof(fastmath::Float4))
    {
        x = combine(x, __builtin_shufflevector(x, V {}, 4, 0, 1, 2));
        return combine(x, __builtin_shufflevector(x, V {}, 4, 5, 0, 1));
    }
    else
    {
        x = combine(x, __builtin_shufflevector(x, V {}, 8, 0, 1, 2, 3, 4, 5, 6));
        x = combine(x, __builtin_shufflevector(x, V {}, 8, 9, 0, 1, 2, 3, 4, 5));
        return combine(x, __builtin_shufflevector(x, V {}, 8, 9, 10, 11, 0, 1, 2, 3));
    }
}

// The glide of one voice's delay target: small continuous changes pass
// straight through, a jump is spread linearly over rampLength samples.
struct TapGlide
{
    float current = 0.0f;
    float lastTarget = 0.0f;
    int rampLength = 1;
    int remaining = 0;
    bool initialised = false;

    static int rampLengthFor(double sampleRate) noexcept;

    void clear() noexcept
    {
        current = 0.0f;
        lastTarget = 0.0f;
        remaining = 0;
        initialised = false;
    }

    float next(float target) noexcept
    {
        // The common case: no ramp running and a change too small to start one.
        if (initialised && remaining <= 0 && std::fabs(target - lastTarget) <= 0.035f)
        {
            current = lastTarget = target;
            return target;
        }

        if (! initialised)
        {
            current = lastTarget = target;
            remaining = 0;
            initialised = true;
            return target;
        }

        constexpr float floorMs = 0.22f;
        const bool crossing = (target > floorMs && lastTarget < floorMs) || (target < floorMs && lastTarget > floorMs);
        const float jump = target > lastTarget ? target - lastTarget : lastTarget - target;
        const bool starts = jump > 0.14f || (jump > 0.035f && crossing);
        if (starts)
            remaining = rampLength;
        // Which side of its (previous) target the ramp stood on.
        const float sideBefore = current - lastTarget;
        lastTarget = target;

        if (remaining <= 0)
        {
            current = target;
            return target;
        }

        current += (target - current) / static_cast<float>(remaining);
        --remaining;
        // A ramp that reaches its target ends there, also when the target
        // moves across it: within 0.00005 ms, or on the other side now than
        // before this sample. (A window alone would miss most crossings of a
        // moving target, and the ramp would then lag behind it for the rest
        // of its length: whether it ended would hang on rounding.)
        const float left = current - target;
        const bool crossed = ! starts && (left > 0.0f ? sideBefore < 0.0f : (left < 0.0f && sideBefore > 0.0f));
        if ((left <= 0.00005f && left >= -0.00005f) || crossed)
        {
            current = target;
            remaining = 0;
        }
        return current;
    }

    // next() over the first `length` lanes of targets (one sample per lane;
    // S is Float4 or Float8), in order; the lanes beyond keep their targets.
    // beyondLength: the lanes from `length` on (lanesFrom(length)).
    template <typename S>
    [[gnu::always_inline]] S nextChunk(S targets, int length, fastmath::LaneMask<S> beyondLength) noexcept
    {
        // Where no sample of the chunk starts a ramp, the result is the
        // targets themselves, or the running ramp over all lanes at once.
        S last {};
        last[0] = lastTarget;
        if (initialised && fastmath::allLanes(noGlideStarts<S>(targets, last) | beyondLength))
        {
            if (remaining <= 0)
            {
                current = lastTarget = targets[length - 1];
                return targets;
            }
            return rampOver(targets, last, length, beyondLength);
        }
        float lanes[sizeof(S) / sizeof(float)];
        std::memcpy(lanes, &targets, sizeof(S));
        nextEach(lanes, length);
        S glided;
        std::memcpy(&glided, lanes, sizeof(S));
        return glided;
    }

private:
    // A running ramp through a chunk in which no sample starts one. The step
    // current += (target - current) / r, with r counting down, unrolled over
    // the lanes: sample k (r_k = remaining - k) leaves the ramp at
    //   (r_k - 1) (current / remaining + sum over j <= k of t_j / (r_j (r_j - 1))),
    // a sum across the lanes instead of a division per sample in a chain
    // (it rounds differently): -11 % instructions and -15 % time on the
    // automated-all patch, whose voices ramp nearly all the time. Where r_k
    // is 1 the ramp lands on its target. From the first sample that ends the
    // ramp on, the lanes are the targets.
    template <typename S>
    [[gnu::always_inline]] S rampOver(S targets, S last, int length, fastmath::LaneMask<S> beyondLength) noexcept
    {
        using M = fastmath::LaneMask<S>;
        const float r0 = static_cast<float>(remaining);
        const S r = r0 - __builtin_convertvector(fastmath::laneNumbers<M>(), S);
        const S rNext = r - 1.0f;
        const S steps = targets / fastmath::maxOf(r * rNext, S {} + 1.0f);
        const S ramp = current * (rNext / r0) + rNext * runningOver<false>(steps);

        // Where the ramp meets its target: within 0.00005 ms, or on the other
        // side of it after the sample than before (see next()).
        S from {};
        from[0] = current;
        const S sideBefore = previousLanes<S>(ramp, from) - previousLanes<S>(targets, last);
        const S left = ramp - targets;
        const M ends = (rNext <= 0.0f) | (fastmath::abs(left) <= 0.00005f) | (left * sideBefore < 0.0f);
        const M ended = runningOver<true>(ends & ~beyondLength);
        const S glided = fastmath::select(ended | beyondLength, targets, ramp);
        lastTarget = targets[length - 1];
        current = glided[length - 1];
        remaining = ended[length - 1] != 0 ? 0 : remaining - length;
        return glided;
    }

    // next() for the first `length` targets, each replaced by its result. (By
    // pointer: this is built for the baseline processor and called from the
    // AVX2 and AVX-512 builds, which pass eight-lane vectors differently.)
    void nextEach(float* targets, int length) noexcept;
};

// The voices that play, in order: worked out once per run, not per chunk.
// `code` holds the list as a number, three bits per voice (its number + 1) in
// the order added: lists compared several times per sample while controls
// move compare as one number.
struct VoiceList
{
    static_assert(numTapsPerSide < 8 && 3 * numTapsPerSide <= 32, "a voice's number + 1 fits three bits, a list 32");

    std::array<int, numTapsPerSide> voices {};
    int count = 0;
    std::uint32_t code = 0;

    void clear() noexcept
    {
        count = 0;
        code = 0;
    }
    void add(int voice) noexcept
    {
        voices[static_cast<size_t>(count++)] = voice;
        code = code << 3 | static_cast<std::uint32_t>(voice + 1);
    }

    // The first `count` voices (the ones after them are stale), in order.
    bool operator==(const VoiceList& other) const noexcept { return code == other.code; }
};

// The lanes from `length` on, as a mask (of four lanes unless M says otherwise).
template <typename M = fastmath::Int4>
[[gnu::always_inline]] inline M lanesFrom(int length) noexcept
{
    return fastmath::laneNumbers<M>() >= length;
}

JORV_END_WIDE_VECTOR_HELPERS

// The two chorus engines: delay lines, voice glides, feedback filters and the
// feedback memory, one set per side.
//
// The work splits into what follows from the controls (beginRun, once for as
// long as they hold still) and the audio: one sample at a time
// (processRunSample), or a chunk of up to eight samples at once (processChunk),
// one vector lane per sample.
struct ChannelEngines
{
    static constexpr int maxChunkLength = 8;

    std::array<DelayLine, 2> delayLines {};
    std::array<std::array<TapGlide, numTapsPerSide>, 2> customTapGlides {};
    std::array<std::array<TapGlide, numTapsPerSide>, 2> patternTapGlides {};
    std::array<OnePoleSection, 2> feedbackLowpass {};
    std::array<OnePoleSection, 2> feedbackHighpass {};
    std::array<float, 2> feedbackMemory {};
    bool delayLinesClear = true;

    // Whether the chunk loops run their AVX2 build, and the voices their
    // AVX-512 build: set by prepare from the processor's features (a test may
    // turn them off to check the other builds; widestVectors counts only
    // with wideVectors, and only where the AVX-512 build is compiled in).
    // What they gain (jorvqnt_bench in-process, 8 s per configuration, on
    // one pinned core of an AMD EPYC machine with AVX-512, the builds run in
    // turn four or five times, best of each; the runs spread by about 3 %):
    // - the AVX2 build of the voices and delay writes against the baseline
    //   build (both without the AVX-512 build): "default" 242 against 194
    //   times real time, "dense" 181 against 118, "automated" 98 against 72,
    //   "modulated" 91 against 67;
    // - the AVX-512 build of the voices against the AVX2 build: "dense" 206
    //   against 181 (+14 %), "custom" 203 against 180 (+13 %); "default"
    //   and "automated" alike within the spread.
    bool wideVectors = false;
    bool widestVectors = false;

    // Sizes the lines and tunes glides and filters for a rate (allocates).
    void prepare(double sampleRate);

    // Everything back to silence.
    void reset() noexcept;

    // The engines' share of the wet path flush: feedback path and glides
    // cleared, delay lines zeroed unless they are known to be clear already.
    void flush() noexcept;

    // Feedback memory and both feedback filters cleared; the lines keep their contents.
    void clearFeedbackPath() noexcept;
    void clearGlides() noexcept;

    // One control point's engine values: each table entry's value (one per
    // entry, where a run's tables hold it in every lane), the feedback path's
    // and the delay write's values, and the switches they were set under.
    struct PointValues;

    // Sets one engine's share of a point from these values and this tap map
    // (channel picks the engine's share, any value > 0 the right engine's;
    // rightSide the side's signs, polarities and custom taps); the feedback
    // filters take their cutoffs here. The phases in values are ignored: each
    // sample brings its own.
    void setPoint(PointValues& point, int channel, const ChannelProcessValues& values, const CustomTapSnapshot& taps, bool rightSide) noexcept;

    // Sets up both engines for a run of samples under a point's values:
    // every lane of every table entry gets them.
    void beginRun(const PointValues& point) noexcept;

    // The same for one engine's values (setPoint, then beginRun), the other
    // engine keeping the values it was set up with last.
    void beginRun(int channel, const ChannelProcessValues& values, const CustomTapSnapshot& taps, bool rightSide) noexcept;

    // The samples between two points, a segment: each table entry's start
    // and step from a to b (a custom tap's phase the short way round), once
    // for the segment, and which entries move at all; an entry that stands
    // still gets its value in every lane here, unless it holds it already.
    void beginSegment(const PointValues& a, const PointValues& b) noexcept;

    // The first `length` lanes of a chunk of the segment begun last (a its
    // first point): lane k holds the values a fraction t[k] of the way from
    // a to b, under the switches on at either end; a chunk of the first
    // point's own sample alone is that point, as it is. Worked out at the
    // points and moved linearly here, the tables cost a few vector steps a
    // chunk instead of a set-up at every sample.
    void setSegmentLanes(const PointValues& a, const fastmath::Float8& t, int length) noexcept;

    // One engine's delay times (ms), lane k sample k's, for a delay that
    // follows a curve between points or is a tempo division (and so jumps
    // where the per-sample order has it jump).
    void setLaneDelays(int channel, const fastmath::Float8& delayMs) noexcept;
    const fastmath::Float8& laneDelays(int channel) const noexcept { return tables.delayMs[channel > 0 ? 1 : 0]; }

    // The longest chunk whose lanes may each hold their own values: without
    // eight-lane registers the voices run eight samples as two halves that
    // both read the tables' first four lanes.
    int getMovingChunkLimit() const noexcept { return wideVectors ? chunkLimit : std::min(chunkLimit, 4); }

    // One sample of one engine set up by beginRun; returns its wet output.
    float processRunSample(int channel, float leftIn, float rightIn, const std::array<float, 2>& feedbackIn,
                           float chorusPhase, float driftPhase) noexcept;

    // One sample of one engine: beginRun and processRunSample in a row.
    float processChannel(int channel, float leftIn, float rightIn, const ChannelProcessValues& values,
                         const CustomTapSnapshot& taps, const std::array<float, 2>& feedbackIn, bool rightSide) noexcept;

    // Both engines over a chunk of samples, lane k holding sample k.
    struct Chunk
    {
        int length = 1;                          // 1..getChunkLimit()
        fastmath::Float8 left {}, right {};      // what the engines hear
        fastmath::Float8 duck {};                // factor on what is fed back into each sample
        std::array<fastmath::Float8, 2> chorusPhase {};
        fastmath::Float8 driftPhase {};

        // Results: each engine's wet output and its feedback memory after each sample.
        std::array<fastmath::Float8, 2> wet {};
        std::array<fastmath::Float8, 2> memory {};
    };

    // Same result as processRunSample for both engines, sample after sample,
    // feeding back each sample's memory times its duck.
    void processChunk(Chunk& chunk) noexcept;

    // How many samples a chunk may hold at this rate (at most maxChunkLength):
    // the voices read at least 0.22 ms behind, and a chunk's reads must not
    // reach its own writes.
    int getChunkLimit() const noexcept { return chunkLimit; }

private:
    // What one engine's samples share within a chunk: its side, which voices
    // play, and which terms their values need (the switches).
    struct Run
    {
        int side = 0;
        bool driftOn = false;
        bool customOn = false, patternOn = true;
        bool jitterOn = false;
        bool tameOn = false;
        VoiceList patternVoices, customVoices;
        std::array<int, numTapsPerSide> customShape {}; // 0 sine, 1 triangle, 2 rounded square
    };

    // The switches of a segment between two points' runs.
    static Run segmentSwitches(const Run& a, const Run& b) noexcept;

    // The feedback path's and delay write's values of one sample of a chunk,
    // both engines as lanes 0 and 1.
    struct WriteLane
    {
        fastmath::Float4 crossFeed {};    // share of the opposite engine's feedback
        fastmath::Float4 feedbackGain {};
        fastmath::Float4 kappa {};        // share of the opposite input
        fastmath::Float4 inputDrive {};   // gain before the write's soft clip
        fastmath::Float4 inputGain {};
        fastmath::Float4 lowpass {}, highpass {}; // the feedback filters' coefficients
    };
    static constexpr std::array<fastmath::Float4 WriteLane::*, 7> writeFields { &WriteLane::crossFeed, &WriteLane::feedbackGain,
                                                                                 &WriteLane::kappa, &WriteLane::inputDrive,
                                                                                 &WriteLane::inputGain, &WriteLane::lowpass,
                                                                                 &WriteLane::highpass };

    // Values of both engines laid out for the voices: per voice, the two
    // engines' entries side by side, so that a voice of both engines reads as
    // one vector. Lane k of an entry (T Float8) holds sample k's value (the
    // same in every lane while controls hold still); a point holds one value
    // per entry (T float).
    template <typename T>
    using PerVoice = std::array<std::array<T, 2>, numTapsPerSide>;
    using PerEngine = std::array<fastmath::Float8, 2>;

    template <typename T>
    struct VoiceTablesOf
    {
        // The built-in pattern: gain x polarity x weight (its phases are fixed,
        // see FixedTables). Its delay part, ratio x the engine's delay, is taken
        // in the voices: no entries to set, scan and fill per voice (callgrind:
        // -3.1 % instructions in processBlock on "automated", +0.3 % on "default").
        PerVoice<T> patternGain {};

        // The custom tap map.
        PerVoice<T> customPosition {}, customGain {}, customSine {}, customCosine {}, customPhase {};

        // Per engine.
        std::array<T, 2> delayMs {}, depthMs {}, wobbleAmount {};
        std::array<T, 2> driftWeight {};  // 0 where drift is off
        std::array<T, 2> jitterAmount {}; // 0 where jitter is off
        std::array<T, 2> customBlend {}, denseDivisor {}, feedbackBoost {}, feedbackLift {}, tameScale {};
    };
    using VoiceTables = VoiceTablesOf<fastmath::Float8>;
    using PointTables = VoiceTablesOf<float>;

    // What the voices read that depends only on the engine's side and the
    // rate, set by prepare: no point sets these, no segment scans or fills
    // them (callgrind, "automated": -2.3 % instructions in processBlock).
    // Engine c plays side c. A built-in voice's shape is its phase's
    // sine turned by the engine's phase (sin(a + b) expanded): every voice of
    // a sample shares one sine and one cosine.
    struct FixedTables
    {
        PerVoice<fastmath::Float8> patternSine {}, patternCosine {};
        PerEngine samplesPerMs {}, wobbleOffset {}, sideDrift {}, sideJitter {};
    };

    // Whether both engines play the same voices, in the same order (as set by beginRun).
    bool patternListsMatch = true, customListsMatch = true;

    // The feedback paths and delay writes of samples 0 .. length - 1 of a
    // chunk, both engines as lanes 0 and 1; feedback[k] is what each engine
    // feeds back into sample k. Only the engines in `channels` (bit 0 left,
    // bit 1 right) keep their results.
    void writeSamples(const Chunk& chunk, const std::array<fastmath::Float4, maxChunkLength>& feedback, int length,
                      unsigned channels) noexcept
    {
        if (wideVectors)
            writeSamplesWide(chunk, feedback, length, channels);
        else
            writeSamplesBaseline(chunk, feedback, length, channels);
    }

    // The voices of the engines in `channels` over `length` samples: glides,
    // reads, each engine's wet output and what it feeds back. samplesAhead:
    // how far each sample's write position lies ahead of the line's (1 when
    // the writes follow, 0 when made).
    struct VoiceChunk
    {
        PerEngine chorusPhase {};
        fastmath::Float8 driftPhase {};
        int length = 1, samplesAhead = 0;
        unsigned channels = 3u;
        PerEngine wet {}, memory {};
    };

    // A chunk of up to four samples runs its voices in parts of four lanes,
    // a longer one in parts of eight, or without eight-lane registers as two
    // chunks of up to four.
    void runVoices(VoiceChunk& voices) noexcept
    {
        if (voices.length <= 4)
        {
#if JORVQNT_AVX512
            if (wideVectors && widestVectors)
                runVoicesWidest<fastmath::Float4>(voices);
            else
#endif
            if (wideVectors)
                runVoicesWide<fastmath::Float4>(voices);
            else
                runVoicesBaseline<fastmath::Float4>(voices);
        }
#if JORVQNT_AVX512
        else if (wideVectors && widestVectors)
            runVoicesWidest<fastmath::Float8>(voices);
#endif
        else if (wideVectors)
            runVoicesWide<fastmath::Float8>(voices);
        else
            runVoicesInHalves(voices);
    }
    void runVoicesInHalves(VoiceChunk& voices) noexcept;

    // writeSamples and runVoices as built for each processor (see FastMath.h).
    using Feedback = std::array<fastmath::Float4, maxChunkLength>;
    void writeSamplesBaseline(const Chunk&, const Feedback&, int length, unsigned channels) noexcept;
    JORV_WIDE_FMA_TARGET void writeSamplesWide(const Chunk&, const Feedback&, int length, unsigned channels) noexcept;
    template <bool fused>
    [[gnu::always_inline]] inline void writeSamplesBody(const Chunk&, const Feedback&, int length, unsigned channels) noexcept;
    template <typename S>
    void runVoicesBaseline(VoiceChunk& voices) noexcept;
    template <typename S>
    JORV_WIDE_FMA_TARGET void runVoicesWide(VoiceChunk& voices) noexcept;
#if JORVQNT_AVX512
    template <typename S>
    JORV_WIDEST_FMA_TARGET void runVoicesWidest(VoiceChunk& voices) noexcept;
#endif
    template <int lanes, typename S>
    [[gnu::always_inline]] inline void runVoicesBody(VoiceChunk& voices) noexcept;

    std::array<Run, 2> runs {};
    alignas(64) VoiceTables tables {};
    alignas(64) FixedTables fixed {};
    std::array<WriteLane, maxChunkLength> writeLanes {};

    // The runs' switches, and whether both engines play the same voices.
    void setRuns(const std::array<Run, 2>& switches) noexcept;

public:
    static constexpr size_t tableEntries = sizeof(PointTables) / sizeof(float);
    static_assert(sizeof(VoiceTables) == tableEntries * sizeof(fastmath::Float8), "a point holds one value per table entry");
    struct PointValues
    {
        PointTables tables {};
        WriteLane write {}; // both engines as lanes 0 and 1
        std::array<Run, 2> runs {};
    };

private:
    // The segment begun last (beginSegment): where each table entry starts
    // and its step over the segment, the entries that move (only those are
    // filled per chunk: with one or two controls moving, most entries stand
    // still), the feedback path's start and step (writeFields' order), and
    // the segment's switches (set, unless pointRuns: a chunk of the first
    // point alone set that point's).
    // (callgrind, "automated": some 13 % fewer instructions in processBlock
    // than filling every entry from both points' values in each chunk.)
    struct Segment
    {
        std::array<float, tableEntries> from {}, step {};
        std::array<std::uint8_t, tableEntries> moving {};
        size_t movingCount = 0;
        std::array<fastmath::Float4, 7> writeFrom {}, writeStep {};
        std::array<Run, 2> runs {};
        bool pointRuns = false;
    };
    Segment segment {};

    // The value every lane of each table entry holds, NaN where its lanes
    // differ (an entry moved lane by lane): an entry that stands still in a
    // segment is filled only where it holds another value.
    PointTables held {};

    // sin and cos of each engine's custom tap phases, as set last: a phase
    // that stands still is not turned again at every point (callgrind:
    // "custom-automated" -4.97 %, "motion" -4.8 % instructions, taking
    // "motion" to 0.4 of "default").
    struct PhaseTurn
    {
        float phase = std::numeric_limits<float>::quiet_NaN(), sine = 0.0f, cosine = 1.0f;
    };
    std::array<std::array<PhaseTurn, numTapsPerSide>, 2> customPhaseTurns {};

    PointValues runPoint {}; // the point of the last one-engine beginRun
    double sampleRate = 44100.0;
    int chunkLimit = 1;
};
} // namespace jorv::qnt
