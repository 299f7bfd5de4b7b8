#include "plugin/engine/ChorusEngine.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/engine/ControlInterval.h"
#include "plugin/engine/ControlPoint.h"
#include "plugin/engine/EngineState.h"
#include "plugin/engine/FastMath.h"
#include "plugin/engine/TapMapGlide.h"
#include "plugin/taps/CustomTapRules.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace jorv::qnt
{
namespace
{
constexpr float silentPeak = quietInputPeak;
constexpr float feedbackOff = 0.00001f;

float fractionOfPlain(float v) noexcept { return mapping::fraction(v); }

// A phase moved on by one sample's increment: the same as wrapCycle, with the
// common case (still within the cycle) first.
float advancePhase(float phase, float increment) noexcept
{
    const float x = phase + increment;
    return x >= 0.0f && x < 1.0f ? x : wrapCycle(x);
}
// advancePhase for each lane.
fastmath::Float4 advancePhases(fastmath::Float4 phases, fastmath::Float4 increments) noexcept
{
    const fastmath::Float4 x = phases + increments;
    if (fastmath::allLanes((x >= 0.0f) & (x < 1.0f)))
        return x;
    fastmath::Float4 wrapped = x;
    for (int lane = 0; lane < 4; ++lane)
        wrapped[lane] = advancePhase(phases[lane], increments[lane]);
    return wrapped;
}
} // namespace

WetPlacement wetPlacement(float monoMode, float laneLeft, float laneRight) noexcept
{
    const float m = clampFinite(monoMode, 0.0f, 3.0f, 0.0f);
    if (m > 1.0f)
    {
        // Mono (1) to the left engine alone (2) to the right engine alone (3), on both sides.
        const float towardsLeft = std::clamp(m - 1.0f, 0.0f, 1.0f);
        const float towardsRight = std::clamp(m - 2.0f, 0.0f, 1.0f);
        const float fromLeft = 0.5f + 0.5f * towardsLeft - towardsRight;
        const float fromRight = 0.5f - 0.5f * towardsLeft + towardsRight;
        return { fromLeft, fromRight, fromLeft, fromRight };
    }

    const auto weight = [](float lane) {
        const float l = std::isfinite(lane) ? lane : 63.5f;
        return std::clamp(std::min(l, 127.0f) / 63.5f - 1.0f, -1.0f, 1.0f);
    };
    const float w0 = weight(laneLeft);
    const float w1 = weight(laneRight);
    // A cross-fade from the placed pair to the mid signal: at "Mono" (m = 1)
    // both sides take exactly the same mix.
    const float placed = 0.5f * (1.0f - m);
    const float mid = 0.5f * m;
    return { (1.0f + w0) * placed + mid, (1.0f - w1) * placed + mid, (1.0f - w0) * placed + mid, (1.0f + w1) * placed + mid };
}

std::array<float, 2> placeWet(float left, float right, float monoMode, float laneLeft, float laneRight) noexcept
{
    return wetPlacement(monoMode, laneLeft, laneRight).apply(left, right);
}

float feedbackDuckOnsetPower(float feedbackFraction) noexcept
{
    return std::pow(std::clamp(2.0f * (feedbackFraction - 0.43f), 0.0f, 1.0f), 1.18f);
}

float feedbackDuckScale(float onsetPower, float tame, float superTame) noexcept
{
    const float tau = std::clamp(0.72f * superTame + std::max(superTame, tame), 0.0f, 1.72f);
    return onsetPower * tau;
}

fastmath::Float4 feedbackDuckFactorsScaled(fastmath::Float4 scales, fastmath::Float4 transients) noexcept
{
    const fastmath::Float4 k = scales * fastmath::clamp(1.18f * transients, 0.0f, 1.0f);
    return fastmath::select(k > 0.0001f, fastmath::clamp(1.0f - 0.72f * k, 0.18f, 1.0f), fastmath::broadcast(1.0f));
}

fastmath::Float4 feedbackDuckFactors(float onsetPower, float tame, float superTame, fastmath::Float4 transients) noexcept
{
    return feedbackDuckFactorsScaled(fastmath::broadcast(feedbackDuckScale(onsetPower, tame, superTame)), transients);
}

float feedbackDuckFactor(float onsetPower, float tame, float superTame, float transient) noexcept
{
    return feedbackDuckFactors(onsetPower, tame, superTame, fastmath::broadcast(transient))[0];
}

void ChorusEngine::prepare(double rate)
{
    sampleRate = rate;
    driftIncrement = static_cast<float>(0.071 / rate);
    glideCoefficient = SmoothingCoefficients::smoothing(0.014, rate);
    glideSamples = 1;
    glideStepsBefore = 0.0f;
    glideStepsToPoint = {};
    engines.prepare(rate);
    valueBuilder.prepare(rate);
    output.prepare(rate);
    defaultMap = defaultCustomTapMap();
    glidedTapMapValid = false;
    customBlendValid = false;
    reset();
}

void ChorusEngine::reset() noexcept
{
    chorusPhases = {};
    driftPhase = 0.0f;
    engines.reset();
    output.reset();
}

void ChorusEngine::beginBlock(const ChorusBlockContext& context) noexcept
{
    block = context;
    output.beginBlock(context.hasRightOutput);
}

void ChorusEngine::wetPathFlush() noexcept
{
    engines.flush();
    output.markWetPathFlushed();
}

const CustomTapSnapshot& ChorusEngine::glideTapMap(const CustomTapSnapshot& target) noexcept
{
    if (! glidedTapMapValid)
    {
        tapGlide.restart(glidedTapMap, target);
        glidedTapMapValid = true;
        previousTarget = target;
        return target;
    }
    // A glide at rest on a map that held still since the previous point
    // stays where it is (callgrind, "automated": 7.8 % fewer instructions
    // in processBlock).
    if (tapGlide.isAtRest(target)
        && std::memcmp(static_cast<const void*>(&previousTarget), static_cast<const void*>(&target), sizeof target) == 0)
        return glidedTapMap;
    // The samples since the previous point, each towards its own target on
    // the way from the previous point's map to this one's: at once where the
    // closed form holds, else one by one (callgrind, processBlock: "motion"
    // 516.8M to 252.7M instructions, -51 %; "full" 1018.0M to 734.8M, -28 %).
    if (! tapGlide.glideToPoint(glidedTapMap, previousTarget, target, glideStepsToPoint))
    {
        for (int k = 1; k < glideSamples; ++k)
            tapGlide.advance(glidedTapMap, tapMapBetween(previousTarget, target, static_cast<float>(k) / static_cast<float>(glideSamples), glideTarget),
                             glideCoefficient);
        tapGlide.advance(glidedTapMap, target, glideCoefficient);
    }
    previousTarget = target;
    return glidedTapMap;
}

float ChorusEngine::advanceBlend(bool active) noexcept
{
    const float target = active ? 1.0f : 0.0f;
    if (! customBlendValid)
    {
        customBlendState = target;
        customBlendValid = true;
    }
    else if (customBlendState != target || customBlendState != previousBlendTarget)
    {
        // The samples before the point glided towards the previous point's target.
        if (glideSamples > 1 && customBlendState != previousBlendTarget)
            customBlendState = glideTowards(customBlendState, previousBlendTarget, glideStepsBefore);
        if (customBlendState != target)
            customBlendState = glideTowards(customBlendState, target, glideCoefficient);
    }
    previousBlendTarget = target;
    customBlendState = std::isfinite(customBlendState) ? std::clamp(customBlendState, 0.0, 1.0) : static_cast<double>(target);
    return static_cast<float>(customBlendState);
}

bool ChorusEngine::flushConditionsHold(float feedbackFraction) const noexcept
{
    if (block.flushLevel == 2 || feedbackFraction <= feedbackOff || block.rawWetPathMute || block.dryAudition)
        return true;
    const float mix = run.mix / 127.0f;
    if (! std::isfinite(mix) || mix < 0.0f || std::min(mix, 1.0f) <= feedbackOff)
        return true;
    return run.inputGain <= feedbackOff;
}

bool ChorusEngine::isTapMapAtRest(const CustomTapSnapshot& target) const noexcept
{
    return glidedTapMapValid && customBlendValid && customBlendState == (target.active ? 1.0f : 0.0f) && tapGlide.isAtRest(target);
}

ChannelControlInputs ChorusEngine::channelControlInputs(const ChorusSampleInputs& in, float blend) const noexcept
{
    ChannelControlInputs controls;
    controls.lowpass = in.lowpass;
    controls.highpass = in.highpass;
    controls.inputGain = in.inputGain;
    controls.twelveTap = in.twelveTap;
    controls.crossFeedback = in.crossFeedback;
    controls.crossFeedbackWild = in.crossFeedbackWild;
    controls.drift = in.drift;
    controls.driftWild = in.driftWild;
    controls.feedbackTame = in.feedbackTame;
    controls.feedbackSuperTame = in.feedbackSuperTame;
    controls.gainCompensation = in.gainCompensation;
    controls.bpm = block.bpm;
    controls.syncOn = block.syncOn;
    controls.customBlend = blend;
    for (size_t side = 0; side < 2; ++side)
        controls.sides[side] = { in.sides[side].delay, in.sides[side].depth, in.sides[side].speed, in.sides[side].feedback };
    return controls;
}

float ChorusEngine::tapMotionIncrementOf(float speed) const noexcept
{
    return valueBuilder.tapMotionIncrement(speed, block.syncOn, block.bpm);
}

float ChorusEngine::syncedDelayMsOf(float delay) const noexcept
{
    return mapping::syncedDelayTimeMs(delay, block.bpm);
}

void ChorusEngine::beginRun(const ChorusSampleInputs& in, float dryGate) noexcept
{
    PointValues point;
    takePoint(point, in);
    point.output.gate = dryGate;
    beginRun(point);
}

void ChorusEngine::beginRun(const PointValues& point) noexcept
{
    engines.beginRun(point.engines);
    run.inputGain = point.inputGain;
    run.mix = point.mix;
    run.feedbackFraction = point.feedbackFraction;
    run.feedbackOff = point.feedbackOff;
    run.duckOn = point.duckOn;
    fastmath::fill(run.inputGains, point.inputGain);
    fastmath::fill(run.duckScales, point.duckScale);
    run.phaseIncrement.fill(fastmath::Float4 { point.phaseIncrement[0], point.phaseIncrement[1], driftIncrement, 0.0f });
    run.placement.fill(point.placement);
    output.setControls(point.output);
}

void ChorusEngine::takePoint(PointValues& point, const ChorusSampleInputs& in) noexcept
{
    // The custom tap map glides towards the sample's map, the blend towards on/off.
    const CustomTapSnapshot& target = in.tapMap != nullptr ? *in.tapMap : defaultMap;
    const CustomTapSnapshot& taps = glideTapMap(target);
    const float blend = advanceBlend(target.active);

    const float fbLeft = fractionOfPlain(in.sides[0].feedback);
    const float fbRight = fractionOfPlain(in.sides[1].feedback);
    const float feedbackFraction = std::max(fbLeft, fbRight);

    const float tame = clampFinite(in.feedbackTame, 0.0f, 1.0f, 0.0f);
    const float superTame = clampFinite(in.feedbackSuperTame, 0.0f, 1.0f, 0.0f);
    const bool duckOn = feedbackFraction > 0.43f && (tame > 0.0f || superTame > 0.0f);
    const bool isOff = feedbackFraction <= feedbackOff;

    // The switches and the values the flush rules read.
    point.inputGain = in.inputGain;
    point.duckScale = duckOn ? feedbackDuckScale(feedbackDuckOnsetPower(feedbackFraction), tame, superTame) : 0.0f;
    point.mix = in.mix;
    point.feedbackFraction = feedbackFraction;
    point.feedbackOff = isOff;
    point.duckOn = duckOn;

    const auto values = valueBuilder.make(channelControlInputs(in, blend));
    for (size_t side = 0; side < 2; ++side)
    {
        engines.setPoint(point.engines, static_cast<int>(side), values[side], taps, side == 1);
        point.phaseIncrement[side] = values[side].tapMotionIncrement;
        point.speed[side] = in.sides[side].speed;
        point.delay[side] = in.sides[side].delay;
    }
    point.placement = wetPlacement(in.monoMode, in.sides[0].lane, in.sides[1].lane);

    // What the output stage will need of the point's samples.
    OutputControls& o = point.output;
    o.mixN = fractionOfPlain(in.mix);
    o.depthN = std::max(fractionOfPlain(in.sides[0].depth), fractionOfPlain(in.sides[1].depth));
    o.feedbackN = feedbackFraction;
    o.feedbackTrim = std::pow(feedbackFraction, 1.2f);
    o.twelveN = clampFinite(in.twelveTap, 0.0f, 1.0f, 0.0f);
    o.crossN = std::max(clampFinite(in.crossFeedback, 0.0f, 1.0f, 0.0f), clampFinite(in.crossFeedbackWild, 0.0f, 1.0f, 0.0f));
    o.comp = clampFinite(in.gainCompensation, 0.0f, 1.0f, 0.0f);
    o.grit = in.outputGrit;
    o.outputGain = outputGainOf(in.outputGain);
    o.gate = in.dryGate;
    o.slewGuard = block.slewGuard;
    o.feedbackOff = isOff;
}

void ChorusEngine::setGlideSamples(int samples) noexcept
{
    samples = std::max(samples, 1);
    if (samples == glideSamples)
        return;
    glideSamples = samples;
    glideStepsBefore = coefficientOver(glideCoefficient, samples - 1);
    glideStepsToPoint = TapMapGlide::Steps::of(glideCoefficient, samples);
}

void ChorusEngine::beginSegment(const PointValues& a, const PointValues& b) noexcept
{
    engines.beginSegment(a.engines, b.engines);
    // The switches and the values the flush rules read: the first point's.
    run.inputGain = a.inputGain;
    run.mix = a.mix;
    run.feedbackFraction = a.feedbackFraction;
    run.feedbackOff = a.feedbackOff;
    run.duckOn = a.duckOn;
    // The chorus phases add up their steps, so a step moved linearly would
    // run a phase ahead of the per-sample order for as long as "speed"
    // glides (the rate is a curve of it): the step follows the parabola
    // through the ends and the middle of the segment instead, the line
    // between the ends plus 4 f (1 - f) times the middle's distance from it
    // (synced, a moving step takes its division at every sample instead).
    segmentBend = {};
    for (size_t side = 0; side < 2 && ! block.syncOn; ++side)
        if (a.speed[side] != b.speed[side])
            segmentBend[side] = 4.0f * (tapMotionIncrementOf(a.speed[side] + (b.speed[side] - a.speed[side]) * 0.5f)
                                        - 0.5f * (a.phaseIncrement[side] + b.phaseIncrement[side]));
    // The lane placement's four weights as four lanes.
    static_assert(sizeof(WetPlacement) == sizeof(fastmath::Float4), "a placement is four weights");
    std::memcpy(&segmentPlacementFrom, &a.placement, sizeof segmentPlacementFrom);
    std::memcpy(&segmentPlacementTo, &b.placement, sizeof segmentPlacementTo);
    output.beginSegment(a.output, b.output);
    // So does the delay time (a curve of "delay", read by every voice). A
    // synced delay takes its tempo division at every sample instead.
    segmentDelayBend = {};
    for (size_t side = 0; side < 2 && ! block.syncOn; ++side)
        if (a.delay[side] != b.delay[side])
            segmentDelayBend[side] = 4.0f * (mapping::delayTimeMs(a.delay[side] + (b.delay[side] - a.delay[side]) * 0.5f)
                                             - 0.5f * (a.engines.tables.delayMs[side] + b.engines.tables.delayMs[side]));
}

void ChorusEngine::setSegmentLanes(const PointValues& a, const PointValues& b, const fastmath::Float8& t, int length) noexcept
{
    using fastmath::Float4;
    using fastmath::Float8;
    const int n = std::clamp(length, 1, ChannelEngines::maxChunkLength);
    engines.setSegmentLanes(a.engines, t, n);

    // Each value x + (y - x) f, f = t[k] for sample k: lane by lane where a
    // table holds a value per lane, field by field (four at a time) where
    // each sample holds a record of them (the lane placement). (callgrind, "automated": -7 %
    // instructions in processBlock against one lane and one field at a time.)
    const auto lerp = [](float x, float y, float f) { return x + (y - x) * f; };
    const Float4 tLow = fastmath::halfOf(t, 0), tHigh = fastmath::halfOf(t, 1);
    const auto lanes = [&](float x, float y) {
        Float8 v;
        fastmath::setHalves(v, x + (y - x) * tLow, x + (y - x) * tHigh);
        return v;
    };
    // Plus the bend's parabola, bend f (1 - f).
    const auto bentLanes = [&](float x, float y, float bend) {
        Float8 v;
        fastmath::setHalves(v, x + (y - x) * tLow + bend * tLow * (1.0f - tLow), x + (y - x) * tHigh + bend * tHigh * (1.0f - tHigh));
        return v;
    };
    run.inputGains = lanes(a.inputGain, b.inputGain);
    run.duckScales = lanes(a.duckScale, b.duckScale);

    // The three phases' steps of each sample (the drift's stands still), as the phases take them.
    const Float4 stepFrom { a.phaseIncrement[0], a.phaseIncrement[1], driftIncrement, 0.0f };
    const Float4 stepTo { b.phaseIncrement[0], b.phaseIncrement[1], driftIncrement, 0.0f };
    const Float4 stepBend { segmentBend[0], segmentBend[1], 0.0f, 0.0f };
    for (int k = 0; k < n; ++k)
        run.phaseIncrement[static_cast<size_t>(k)] = stepFrom + (stepTo - stepFrom) * t[k] + stepBend * t[k] * (1.0f - t[k]);

    const bool synced = block.syncOn;
    for (size_t side = 0; side < 2; ++side)
    {
        if (synced && a.speed[side] != b.speed[side])
            for (int k = 0; k < n; ++k)
                run.phaseIncrement[static_cast<size_t>(k)][side] = tapMotionIncrementOf(lerp(a.speed[side], b.speed[side], t[k]));

        if (synced && a.delay[side] != b.delay[side])
        {
            Float8 delays = engines.laneDelays(static_cast<int>(side));
            for (int k = 0; k < n; ++k)
                delays[k] = syncedDelayMsOf(lerp(a.delay[side], b.delay[side], t[k]));
            engines.setLaneDelays(static_cast<int>(side), delays);
        }
        else if (segmentDelayBend[side] != 0.0f)
            engines.setLaneDelays(static_cast<int>(side), bentLanes(a.engines.tables.delayMs[side], b.engines.tables.delayMs[side], segmentDelayBend[side]));
    }

    const Float4 placementStep = segmentPlacementTo - segmentPlacementFrom;
    for (int k = 0; k < n; ++k)
    {
        const Float4 placement = segmentPlacementFrom + placementStep * t[k];
        std::memcpy(&run.placement[static_cast<size_t>(k)], &placement, sizeof placement);
    }
    // The output stage moves its own terms along the segment (OutputChain::processSegmentChunk).
    segmentLanes = t;
}

int ChorusEngine::movingChunkLength(int remaining, int quietAhead) const noexcept
{
    // Any sample of the chunk may have feedback on.
    return chunkLengthFor(std::min(remaining, engines.getMovingChunkLimit()), quietAhead, 1.0f);
}

void ChorusEngine::driveMovingChunk(const ChorusChunkAudio& audio, float* left, float* right) noexcept
{
    driveRunChunk(audio);
    auto& chunk = pendingChunk();
    // Each sample's wet source mode and lane placement, then the output
    // stage under each sample's controls.
    for (int k = 0; k < chunk.length; ++k)
    {
        const auto placed = run.placement[static_cast<size_t>(k)].apply(chunk.wetL[k], chunk.wetR[k]);
        chunk.wetL[k] = placed[0];
        chunk.wetR[k] = placed[1];
    }
    serveIdleAction(output.processSegmentChunkInto(chunk, segmentLanes, left, right));
}

int ChorusEngine::chunkLengthFor(int remaining, int quietAhead, float feedbackFraction) const noexcept
{
    const int limit = std::min(remaining, engines.getChunkLimit());
    if (limit <= 1)
        return 1;
    if (block.flushLevel != 0 && block.inputSilent)
        return 1;
    // Idle after a flush: quiet samples keep the engines idle and the wet path
    // silent (nothing reaches the tail), so the output stage cannot change
    // that between them. The first sample that sounds wakes the engines in
    // a chunk of its own.
    if (! output.isInputActive() && output.isWetPathFlushed())
        return std::max(1, std::min(limit, quietAhead));
    if (! output.isInputActive() || output.isWetPathFlushed())
        return 1;
    // The idle rule flushes only with both quiet counts at their holds; the
    // queued samples may each add one to a count. (With feedback off it never
    // flushes: it clears the feedback path after every sample, which a chunk
    // does between its samples too, see driveRunChunk.)
    const int ahead = queuedSamples + limit;
    if (feedbackFraction > feedbackOff && output.getInputQuietCount() + ahead >= output.getQuietHoldInput()
        && output.getTailQuietCount() + ahead >= output.getQuietHoldTail())
        return 1;
    return limit;
}

void ChorusEngine::driveRunChunk(const ChorusChunkAudio& audio) noexcept
{
    // (Eight-lane values only in memory here, see fastmath::halfOf.)
    using fastmath::Float4;
    using fastmath::halfOf;
    using fastmath::setHalves;
    const int length = std::clamp(audio.length, 1, ChannelEngines::maxChunkLength);
    const bool longChunk = length > 4;
    auto& pending = pendingChunk();

    // The gained input is the dry signal and the input meter's signal.
    const Float4 gain0 = halfOf(run.inputGains, 0), gain1 = halfOf(run.inputGains, 1);
    setHalves(pending.dryL, halfOf(audio.inL, 0) * gain0, halfOf(audio.inL, 1) * gain1);
    setHalves(pending.dryR, halfOf(audio.inR, 0) * gain0, halfOf(audio.inR, 1) * gain1);
    output.meterInputChunk(pending.dryL, pending.dryR, length);

    // With feedback off nothing may ring on in the feedback path: it starts
    // every sample cleared (see the duck below for the samples of a chunk).
    const float feedbackFraction = run.feedbackFraction;
    const bool feedbackIsOff = run.feedbackOff;
    if (feedbackIsOff)
        engines.clearFeedbackPath();

    // What follows can only happen in a chunk of one sample (chunkLength).
    // A pending flush is served at the first moment it cannot be heard.
    if (block.flushLevel != 0 && block.inputSilent && flushConditionsHold(feedbackFraction))
    {
        wetPathFlush();
        if (block.wetFlushRequest != nullptr)
            lowerServedWetFlushRequest(*block.wetFlushRequest, block.flushRequestSeen);
        block.flushLevel = 0;
    }

    // The engines idle while the input has been silent since the last flush.
    const float firstPeak = audio.rawPeak[0];
    const bool idle = ! output.isInputActive() && firstPeak <= silentPeak;
    const bool silentAfterFlush = firstPeak <= silentPeak && output.isWetPathFlushed();

    ChannelEngines::Chunk chunk;
    chunk.length = length;
    if (silentAfterFlush)
    {
        setHalves(chunk.left, Float4 {}, Float4 {});
        setHalves(chunk.right, Float4 {}, Float4 {});
    }
    else
    {
        chunk.left = audio.filteredL;
        chunk.right = audio.filteredR;
    }

    // Strong, tamed feedback is pulled down while the input has a transient.
    // (Without a transient the factor is 1.)
    // With feedback off every sample of the chunk feeds back nothing, as after
    // a clear: the feedback filters, cleared above, then stay exactly at rest.
    if (feedbackIsOff)
        setHalves(chunk.duck, Float4 {}, Float4 {});
    else if (! run.duckOn)
        fastmath::fill(chunk.duck, 1.0f);
    else
        setHalves(chunk.duck, feedbackDuckFactorsScaled(halfOf(run.duckScales, 0), halfOf(audio.transient, 0)),
                  longChunk ? feedbackDuckFactorsScaled(halfOf(run.duckScales, 1), halfOf(audio.transient, 1)) : Float4 {});

    // Each sample's phases; they advance after the engines, also while they
    // idle, each by its sample's increment. The three phases (left, right,
    // drift) step together as lanes.
    std::array<Float4, ChannelEngines::maxChunkLength + 1> phases;
    phases[0] = Float4 { chorusPhases[0], chorusPhases[1], driftPhase, 0.0f };
    const size_t stepped = longChunk ? phases.size() : 5;
    for (size_t k = 1; k < stepped; ++k)
        phases[k] = advancePhases(phases[k - 1], run.phaseIncrement[k - 1]);
    const auto perPhase = fastmath::transpose(phases[0], phases[1], phases[2], phases[3]);
    std::array<Float4, 4> laterPhase {};
    if (longChunk)
        laterPhase = fastmath::transpose(phases[4], phases[5], phases[6], phases[7]);
    setHalves(chunk.chorusPhase[0], perPhase[0], laterPhase[0]);
    setHalves(chunk.chorusPhase[1], perPhase[1], laterPhase[1]);
    setHalves(chunk.driftPhase, perPhase[2], laterPhase[2]);
    const Float4 after = phases[static_cast<size_t>(length)];
    chorusPhases = { after[0], after[1] };
    driftPhase = after[2];

    if (idle)
    {
        engines.feedbackMemory = {};
        chunk.wet = {};
        chunk.memory = {};
    }
    else
        engines.processChunk(chunk);

    pending.length = length;
    pending.rawPeak = audio.rawPeak;
    pending.wetL = chunk.wet[0];
    pending.wetR = chunk.wet[1];
    pending.fbMemL = chunk.memory[0];
    pending.fbMemR = chunk.memory[1];
}

ChorusChunkAudio ChorusEngine::singleSampleAudio(const ChorusSampleInputs& in) const noexcept
{
    ChorusChunkAudio audio;
    audio.inL[0] = in.inL;
    audio.inR[0] = in.inR;
    audio.rawPeak[0] = in.rawPeak;
    audio.filteredL[0] = in.filteredL;
    audio.filteredR[0] = in.filteredR;
    audio.transient[0] = output.getTransient();
    return audio;
}

std::array<float, 2> ChorusEngine::finishRunSample(int k, float wetL, float wetR) noexcept
{
    const int lane = std::clamp(k, 0, ChannelEngines::maxChunkLength - 1);
    const auto& p = pendingChunk();
    const auto result = output.processSample({ wetL, wetR, p.dryL[lane], p.dryR[lane], p.fbMemL[lane], p.fbMemR[lane], p.rawPeak[lane] });
    serveIdleAction(result.idle);
    return { result.left, result.right };
}

void ChorusEngine::queueRunChunk() noexcept
{
    // The wet source mode and lane placement, lane by lane.
    // (Eight-lane values only in memory here, see fastmath::halfOf.)
    auto& chunk = pendingChunk();
    const auto& placement = run.placement[0];
    std::array<fastmath::Float4, 2> left, right;
    for (int h = 0; h < 2; ++h)
    {
        const fastmath::Float4 l = fastmath::halfOf(chunk.wetL, h), r = fastmath::halfOf(chunk.wetR, h);
        left[static_cast<size_t>(h)] = l * placement.leftFromLeft + r * placement.leftFromRight;
        right[static_cast<size_t>(h)] = l * placement.rightFromLeft + r * placement.rightFromRight;
    }
    fastmath::setHalves(chunk.wetL, left[0], left[1]);
    fastmath::setHalves(chunk.wetR, right[0], right[1]);
    queuedChunks = std::min(queuedChunks + 1, maxQueuedChunks);
    queuedSamples += chunk.length;
}

void ChorusEngine::finishQueuedChunks(float* left, float* right) noexcept
{
    output.processChunks(chunkQueue.data(), queuedChunks);
    for (int i = 0; i < queuedChunks; ++i)
    {
        const auto& chunk = chunkQueue[static_cast<size_t>(i)];
        serveIdleAction(chunk.idle);
        fastmath::storeLanesOf(left, chunk.outL, chunk.length);
        left += chunk.length;
        if (right != nullptr)
        {
            fastmath::storeLanesOf(right, chunk.outR, chunk.length);
            right += chunk.length;
        }
    }
    queuedChunks = 0;
    queuedSamples = 0;
}

void ChorusEngine::finishSingleSample(float* left, float* right) noexcept
{
    const auto& chunk = pendingChunk();
    const auto placed = placeRunWet(chunk.wetL[0], chunk.wetR[0]);
    const auto out = finishRunSample(0, placed[0], placed[1]);
    *left = out[0];
    if (right != nullptr)
        *right = out[1];
}

void ChorusEngine::serveIdleAction(IdleAction action) noexcept
{
    if (action == IdleAction::clearFeedbackPath)
        engines.clearFeedbackPath();
    else if (action == IdleAction::flushWetPath)
        wetPathFlush();
}

std::array<float, 2> ChorusEngine::processSample(const ChorusSampleInputs& in) noexcept
{
    beginRun(in, in.dryGate);
    driveRunChunk(singleSampleAudio(in));
    const auto placed = placeRunWet(pendingChunk().wetL[0], pendingChunk().wetR[0]);
    return finishRunSample(0, placed[0], placed[1]);
}
} // namespace jorv::qnt
