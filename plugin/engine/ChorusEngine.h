#pragma once

#include "plugin/engine/ChannelEngine.h"
#include "plugin/engine/OutputChain.h"
#include "plugin/engine/TapMapGlide.h"
#include "plugin/engine/WetFlushRequest.h"
#include "plugin/taps/CustomTapTypes.h"

#include <array>
#include <atomic>

namespace jorv::qnt
{
// One side's merged chorus controls of a sample (plain 0..127).
struct ChorusSideControls
{
    float delay = 54.0f, depth = 42.0f, speed = 38.0f, feedback = 22.0f;
    float lane = 19.5f; // 0 outer edge (opposite side) .. 63.5 centre .. 127 own side
};

// The values of one sample after the modulation merge.
struct ChorusSampleInputs
{
    float inL = 0.0f, inR = 0.0f;             // raw input pair, clamped, non-finite already 0
    float rawPeak = 0.0f;                     // from OutputChain::analyseInput
    float filteredL = 0.0f, filteredR = 0.0f; // the input filters' output: what the engines hear
    float inputGain = 1.0f;                   // linear gain of the modulated "input"
    std::array<ChorusSideControls, 2> sides {};
    // Shared modulated core values.
    float mix = 100.0f, lowpass = 112.0f, highpass = 0.0f, outputGain = 85.0f;
    // Smoothed (and modulated) switches 0..1; monoMode 0..3; grit 0..127; gate 0..1.
    float twelveTap = 0.0f, crossFeedback = 0.0f, crossFeedbackWild = 0.0f, drift = 0.0f, driftWild = 0.0f,
          feedbackTame = 0.0f, feedbackSuperTame = 0.0f, gainCompensation = 1.0f, monoMode = 0.0f,
          outputGrit = 0.0f, dryGate = 1.0f;
    const CustomTapSnapshot* tapMap = nullptr; // the sample's working tap map; null reads as the default map
};

// The wet source mode and lane placement of the two engines' outputs.
// monoMode 0 "Stereo" .. 1 "Mono" .. 2 "L Mono" .. 3 "R Mono" (smoothed, so
// in between during a change); each lane places its engine's signal: 127 on
// its own side, 63.5 in the centre, 0 on the opposite side.
std::array<float, 2> placeWet(float left, float right, float monoMode, float laneLeft, float laneRight) noexcept;

// The same placement as a mix of the two engines' outputs, worked out once
// for as long as the mode and the lanes hold still.
struct WetPlacement
{
    float leftFromLeft = 1.0f, leftFromRight = 0.0f, rightFromLeft = 0.0f, rightFromRight = 1.0f;

    std::array<float, 2> apply(float left, float right) const noexcept
    {
        return { left * leftFromLeft + right * leftFromRight, left * rightFromLeft + right * rightFromRight };
    }
};

WetPlacement wetPlacement(float monoMode, float laneLeft, float laneRight) noexcept;

// How far tamed strong feedback is pulled down while the input has a
// transient: 1 leaves it alone, 0.18 at most. onsetPower is
// clamp(2 (F - 0.43), 0, 1)^1.18 of the larger side feedback fraction F.
float feedbackDuckFactor(float onsetPower, float tame, float superTame, float transient) noexcept;
// The same for four transients, one per lane.
fastmath::Float4 feedbackDuckFactors(float onsetPower, float tame, float superTame, fastmath::Float4 transients) noexcept;
// The same with each lane's onsetPower x tau (tau: the taming's weight,
// clamp(0.72 superTame + max(superTame, tame), 0, 1.72)) given.
fastmath::Float4 feedbackDuckFactorsScaled(fastmath::Float4 scales, fastmath::Float4 transients) noexcept;
float feedbackDuckScale(float onsetPower, float tame, float superTame) noexcept;
float feedbackDuckOnsetPower(float feedbackFraction) noexcept;

// The audio of a chunk of samples as the engines take it, lane k holding sample k.
struct ChorusChunkAudio
{
    int length = 1;
    fastmath::Float8 inL {}, inR {};             // raw input pair, clamped, non-finite already 0
    fastmath::Float8 rawPeak {};
    fastmath::Float8 filteredL {}, filteredR {}; // what the engines hear
    fastmath::Float8 transient {};               // the input analysis's transient after each sample
};

// The input peak up to which a sample counts as quiet: engines idle after a
// flush stay idle over quiet samples.
inline constexpr float quietInputPeak = 0.0001f;

// A stretch of a run's input, read, analysed and filtered ahead of the chunks
// that play it, sample k of the stretch at index k: the input's stages carry
// their state from sample to sample without a stop at every chunk.
struct RunInput
{
    static constexpr int capacity = 32;
    int length = 0;
    // Only samples 0 .. length - 1 are read, each after it was written, so the
    // arrays are left uninitialised: a run may be a single sample.
    std::array<float, capacity> inL, inR, rawPeak, transient, filteredL, filteredR;

    // How many samples from offset on (at most `most`) are quiet: input peak
    // at most 0.0001, as the engines' idle rule counts it.
    int quietSamples(int offset, int most) const noexcept
    {
        const int end = std::min(length, offset + most);
        int k = offset;
        while (k < end && rawPeak[static_cast<size_t>(k)] <= quietInputPeak)
            ++k;
        return k - offset;
    }

    // The chunk of n samples from offset on.
    void chunk(ChorusChunkAudio& audio, int offset, int n) const noexcept
    {
        audio.length = n;
        const auto lanes = [offset, n](fastmath::Float8& to, const std::array<float, capacity>& x) {
            fastmath::loadLanesInto(to, x.data() + offset, n);
        };
        lanes(audio.inL, inL);
        lanes(audio.inR, inR);
        lanes(audio.rawPeak, rawPeak);
        lanes(audio.transient, transient);
        lanes(audio.filteredL, filteredL);
        lanes(audio.filteredR, filteredR);
    }
};

// What the block driver decided once for the block.
struct ChorusBlockContext
{
    double bpm = 120.0;
    bool syncOn = false;
    bool inputSilent = false;   // no main-input sample of the block exceeds 0.0001
    int flushLevel = 0;         // the flush request read at block start (2 after a silent change)
    bool rawWetPathMute = false; // raw input, mix or feedback at zero, or dry audition on
    bool dryAudition = false;
    bool slewGuard = false;
    bool stereoInput = true;
    bool hasRightOutput = true;
    int flushRequestSeen = 0;   // wetFlushRequest as read at block start
    std::atomic<int>* wetFlushRequest = nullptr; // lowered from flushRequestSeen when a flush serves it
};

// The chorus between the input stage and the output: drives the two channel
// engines per sample (tap-map glide, custom blend, feedback clearing and duck,
// the flush request, gating, phase advance, wet source mode and lane placement)
// and runs the output chain.
class ChorusEngine
{
public:
    void prepare(double sampleRate);
    void reset() noexcept;

    void beginBlock(const ChorusBlockContext& context) noexcept;

    // One sample; returns the output pair: the engine driver's part (tap-map
    // glide and blend, input meter, feedback clearing, the pending flush,
    // duck, both engines or their gate, the phase advance), then the
    // placement and the output stage.
    std::array<float, 2> processSample(const ChorusSampleInputs& in) noexcept;

    // One control point's values as the audio stages read them, with the
    // plain side values whose curves are followed at every sample.
    struct PointValues
    {
        ChannelEngines::PointValues engines;
        float inputGain = 1.0f, duckScale = 0.0f;
        float mix = 0.0f, feedbackFraction = 0.0f;
        bool feedbackOff = true, duckOn = false;
        std::array<float, 2> phaseIncrement {};
        WetPlacement placement {};
        OutputControls output {};
        std::array<float, 2> speed {}, delay {};
    };

    // One control point's values: what follows from the controls in `in`
    // (its tap map and dry gate included) for the engine driver's part and
    // the output stage. The tap map's and the custom blend's glides advance
    // by the samples set last (setGlideSamples).
    void takePoint(PointValues& point, const ChorusSampleInputs& in) noexcept;

    // Everything of the engine driver's part (and of the output stage) that
    // follows from a point's controls, for the samples that follow until the
    // next call: every lane of the chunks to come takes them. A run longer
    // than one sample needs controls that hold still, including a settled
    // tap map (isTapMapAtRest).
    void beginRun(const PointValues& point) noexcept;

    // The same for the controls in `in` (its audio fields ignored) under this dry gate.
    void beginRun(const ChorusSampleInputs& in, float dryGate) noexcept;

    // The chorus phase's step per sample at a side's plain "speed" (what a
    // point's phaseIncrement holds).
    float tapMotionIncrementOf(float speed) const noexcept;

    // The delay time (ms) of a side's plain "delay" while the block's delay
    // is a tempo division (what a point's engine values hold then).
    float syncedDelayMsOf(float delay) const noexcept;

    // How many samples the glides of the tap map and of the custom blend
    // advance at the next point (takePoint): the samples since the previous
    // one (1 until set otherwise).
    void setGlideSamples(int samples) noexcept;

    // The samples between points a and b: what setSegmentLanes reads for
    // each of their chunks.
    void beginSegment(const PointValues& a, const PointValues& b) noexcept;

    // The first `length` lanes of the next chunk (driveMovingChunk) of the
    // segment between points a and b begun last, lane k a fraction t[k] of the way from a to b, under the
    // switches on at either end (the chorus phases' steps along a parabola,
    // see there). Synced, a moving "speed" or "delay" takes its
    // tempo division at every sample: moved linearly it would sweep the
    // voices through every rate or delay between two divisions.
    void setSegmentLanes(const PointValues& a, const PointValues& b, const fastmath::Float8& t, int length) noexcept;

    // The longest chunk of samples with values of their own:
    // min(remaining, how far the voices allow), or 1 where something could
    // happen between its samples (chunkLength's rules, for any feedback).
    int movingChunkLength(int remaining, int quietAhead) const noexcept;

    // A chunk of samples whose values were set lane by lane
    // (setSegmentLanes), lanes 0 .. audio.length - 1, through the engines
    // and the output stage; outputs written from left and right (right may
    // be null). The chunk queue must be empty.
    void driveMovingChunk(const ChorusChunkAudio& audio, float* left, float* right) noexcept;

    // The per-sample part of the engine driver under the run's controls, for a
    // chunk of audio.length samples (1..chunkLength()); queueRunChunk takes
    // the engines' wet outputs on.
    void driveRunChunk(const ChorusChunkAudio& audio) noexcept;

    // How many of the next `remaining` samples of a run the engines may take
    // as one chunk: several only while nothing can happen between them that a
    // sample-by-sample order would see (a flush, engines waking up; with
    // feedback off the chunk clears the feedback path between its samples
    // itself), else 1. quietAhead: how many of those samples are quiet (input
    // peak at most 0.0001); idle engines after a flush stay idle over them.
    // With chunks queued for the output stage it answers for the moment after
    // them: a chunk of one sample then needs the queue finished first
    // (finishQueuedChunks).
    int chunkLength(int remaining, int quietAhead) const noexcept { return chunkLengthFor(remaining, quietAhead, run.feedbackFraction); }

    // True when the tap map has finished gliding towards target and the custom
    // blend has reached it: from here on both stay where they are.
    bool isTapMapAtRest(const CustomTapSnapshot& target) const noexcept;


    // The wet source mode and lane placement of the run's samples.
    std::array<float, 2> placeRunWet(float wetL, float wetR) const noexcept { return run.placement[0].apply(wetL, wetR); }

    // The same for sample k of the last chunk, under the run's controls
    // (beginRun's dryGate).
    std::array<float, 2> finishRunSample(int k, float wetL, float wetR) noexcept;

    // The last chunk's wet pairs (from driveRunChunk) placed, waiting in a
    // queue for the output stage, so that the output stage can take several
    // chunks in a row (its work on one chunk is a long chain of dependent
    // steps, which the processor then overlaps with the next chunk's). Only
    // chunks of several samples may wait behind others: the engines' part of
    // such a chunk cannot depend on what the output stage does with the ones
    // before it (chunkLength).
    void queueRunChunk() noexcept;
    bool hasQueuedChunks() const noexcept { return queuedChunks > 0; }
    bool isChunkQueueFull() const noexcept { return queuedChunks == maxQueuedChunks; }

    // The queued chunks through the output stage, in order, their outputs
    // written sample after sample from left and right (right may be null).
    void finishQueuedChunks(float* left, float* right) noexcept;

    // The last chunk driven, a single sample with nothing queued before it,
    // placed and through the output stage's single-sample path: the result
    // of queueing it and finishing the queue, for less work (runs of one
    // sample come with MIDI events at every sample).
    void finishSingleSample(float* left, float* right) noexcept;

    void endBlock(int numSamples) noexcept { output.publish(numSamples, block.stereoInput); }

    // Clears everything the wet signal passes through: feedback path, delay
    // lines (unless known clear), voice glides, grit, and the quiet tracking.
    void wetPathFlush() noexcept;

    // The block's remaining flush level (0 once served).
    int getFlushLevel() const noexcept { return block.flushLevel; }

    ChannelEngines engines;
    ChannelValueBuilder valueBuilder;
    OutputChain output;

    std::array<float, 2> chorusPhases {};
    float driftPhase = 0.0f;
    CustomTapSnapshot glidedTapMap {};
    bool glidedTapMapValid = false;
    double customBlendState = 0.0; // in double like the tap map's glide (glideTowards)
    float previousBlendTarget = 0.0f;
    bool customBlendValid = false;

private:
    int chunkLengthFor(int remaining, int quietAhead, float feedbackFraction) const noexcept;
    ChannelControlInputs channelControlInputs(const ChorusSampleInputs& in, float blend) const noexcept;
    const CustomTapSnapshot& glideTapMap(const CustomTapSnapshot& target) noexcept;
    float advanceBlend(bool active) noexcept;
    bool flushConditionsHold(float feedbackFraction) const noexcept;
    void serveIdleAction(IdleAction action) noexcept;
    ChorusChunkAudio singleSampleAudio(const ChorusSampleInputs& in) const noexcept;

    double sampleRate = 44100.0;
    float driftIncrement = 0.0f;   // the slow drift's phase per sample (0.071 Hz)
    float glideCoefficient = 1.0f; // c(14 ms)
    int glideSamples = 1;
    float glideStepsBefore = 0.0f; // c(14 ms) over glideSamples - 1
    TapMapGlide::Steps glideStepsToPoint; // the tap map's glide over glideSamples
    // The previous point's tap map, and a place for the maps between.
    CustomTapSnapshot previousTarget {}, glideTarget {};
    ChorusBlockContext block {};
    CustomTapSnapshot defaultMap {};

    TapMapGlide tapGlide;

    // What a run's samples share (beginRun): the switches and the values
    // the flush rules read, of lane 0; then each sample's values, lane k
    // holding sample k's (the same in every lane while controls hold still).
    struct Run
    {
        float inputGain = 1.0f;
        float mix = 0.0f;
        float feedbackFraction = 0.0f;
        bool feedbackOff = true;
        bool duckOn = false;

        fastmath::Float8 inputGains {};
        fastmath::Float8 duckScales {}; // onset power x tau (feedbackDuckScale)
        std::array<fastmath::Float4, ChannelEngines::maxChunkLength> phaseIncrement {}; // left, right, drift, 0
        std::array<WetPlacement, ChannelEngines::maxChunkLength> placement {};
    };
    Run run {};
    // The chunks waiting for the output stage, and after them what the output
    // stage needs of the last chunk driven (the engines' wet outputs before
    // their placement until it is queued).
    static constexpr int maxQueuedChunks = OutputChain::maxChunks;
    std::array<OutputChunk, maxQueuedChunks + 1> chunkQueue {};
    int queuedChunks = 0, queuedSamples = 0;
    OutputChunk& pendingChunk() noexcept { return chunkQueue[static_cast<size_t>(queuedChunks)]; }

    std::array<float, 2> segmentBend {}; // the chorus phase steps' bend over the segment begun last
    // The delay times' bend over the segment begun last while "delay" moves unsynced.
    std::array<float, 2> segmentDelayBend {};
    // The lane placement's weights at its ends.
    fastmath::Float4 segmentPlacementFrom {}, segmentPlacementTo {};
    fastmath::Float8 segmentLanes {}; // the last chunk's places in its segment (setSegmentLanes' t)
};
} // namespace jorv::qnt
