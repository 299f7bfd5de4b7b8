#include "plugin/engine/AudioEngine.h"

#include "plugin/core/PhysicalMappings.h"

// The channel engine driver's places in the sample loop. The engines, their
// driver's state and the output chain live in `chorus` (engine/ChorusEngine.h).

using namespace jorv::qnt;

namespace
{
// Core value indexes the driver reads.
constexpr size_t coreDelay = 0, coreDepth = 1, coreSpeed = 2, coreMix = 3, coreFeedback = 4, coreLowpass = 6,
                 coreHighpass = 7, coreWindowLow = 8, coreInputLevel = 9, coreWindowHigh = 10, coreOutputGain = 11;
// Utility value indexes: 1 twelveTap, 2 crossFeedback, 3 drift, 4 gainCompensation.
constexpr size_t utilityTwelveTap = 1, utilityCrossFeedback = 2, utilityDrift = 3, utilityGainCompensation = 4;
} // namespace

// After the block set-up, before the first sample: the block's decisions for the driver
// and the output chain (whose peaks and energies start at zero).
void AudioEngine::beginChannelEngineBlock(const BlockContext& block) noexcept
{
    const auto& p = rawParameterPointers;
    const float rawInput = readParameter(p.input, parameterFallback<parameterRow("input")>);
    const float rawMix = readParameter(p.mix, parameterFallback<parameterRow("mix")>) / 127.0f;
    const float rawFeedback = readParameter(p.feedback, parameterFallback<parameterRow("feedback")>) / 127.0f;

    ChorusBlockContext context;
    context.bpm = block.timing.bpm;
    context.syncOn = block.syncOn;
    context.inputSilent = block.inputSilent;
    context.flushLevel = block.flushLevel;
    context.flushRequestSeen = block.flushRequestSeen;
    context.rawWetPathMute = mapping::isGainMuted(rawInput) || inputGainOf(rawInput) <= mapping::muteThreshold
                          || rawMix < 0.0f || std::min(rawMix, 1.0f) <= mapping::muteThreshold
                          || rawFeedback < 0.0f || std::min(rawFeedback, 1.0f) <= mapping::muteThreshold;
    context.dryAudition = dryAuditionEnabled.load(std::memory_order_relaxed);
    context.slewGuard = block.slewGuard;
    context.stereoInput = block.stereoInput;
    context.hasRightOutput = block.hasRightOutput;
    context.wetFlushRequest = &wetFlushRequest;
    chorus.beginBlock(context);
}

// The controls the merge produced at a control point, as the audio stages
// will read them.
void AudioEngine::takeControlPoint(ControlPoint& point, const SampleFrame& frame, BlockContext& block) noexcept
{
    ChorusSampleInputs in;
    in.inputGain = block.inputGain.gainOf(frame.coreModulated[coreInputLevel]);
    point.inputLowHz = block.inputEdges.lowpassHzOf(frame.coreModulated[coreWindowLow], engine.sampleRate);
    point.inputHighHz = block.inputEdges.highpassHzOf(frame.coreModulated[coreWindowHigh], engine.sampleRate);
    for (size_t side = 0; side < 2; ++side)
    {
        const auto& core = frame.channelCore[side];
        in.sides[side] = { core[coreDelay], core[coreDepth], core[coreSpeed], core[coreFeedback], frame.perSideLane[side] };
    }
    in.mix = frame.coreModulated[coreMix];
    in.lowpass = frame.coreModulated[coreLowpass];
    in.highpass = frame.coreModulated[coreHighpass];
    in.outputGain = frame.coreModulated[coreOutputGain];
    in.twelveTap = frame.utilityModulated[utilityTwelveTap];
    in.crossFeedback = frame.utilityModulated[utilityCrossFeedback];
    in.drift = frame.utilityModulated[utilityDrift];
    in.gainCompensation = frame.utilityModulated[utilityGainCompensation];
    in.crossFeedbackWild = frame.crossFeedbackWild;
    in.driftWild = frame.driftWild;
    in.feedbackTame = frame.feedbackTame;
    in.feedbackSuperTame = frame.feedbackSuperTame;
    in.monoMode = frame.monoMode;
    in.outputGrit = frame.outputGrit;
    in.dryGate = frame.dryGate;
    in.tapMap = frame.workingTapMapTaken ? &frame.workingTapMap : &block.tapSnapshot;
    point.inputCoefficients = engine.inputFilters[0].coefficientsOf(point.inputLowHz, point.inputHighHz);

    // The chorus's set-up at the point, its glides advanced by the samples
    // the control stages advanced (a run of the resting path takes its point
    // with one sample).
    chorus.setGlideSamples(engine.controlStep.samples);
    chorus.takePoint(point.derived, in);
}

void AudioEngine::setSegmentLanes(const ControlPoint& a, const ControlPoint& b, const fastmath::Float8& t, int length,
                                            RunInput& input, int offset, const BlockContext& block) noexcept
{
    const auto& from = a.inputCoefficients;
    const auto& to = b.inputCoefficients;
    std::array<float, ChannelEngines::maxChunkLength> low, high;
    const int n = std::clamp(length, 1, ChannelEngines::maxChunkLength);
    for (size_t k = 0; k < static_cast<size_t>(n); ++k)
    {
        low[k] = from[0] + (to[0] - from[0]) * t[static_cast<int>(k)];
        high[k] = from[1] + (to[1] - from[1]) * t[static_cast<int>(k)];
    }
    filterEngineInputSamples(input, offset, n, low.data(), high.data(), block);
    chorus.setSegmentLanes(a.derived, b.derived, t, length);
}

// What the input stage and the engines derive from a control point, for the
// run of samples that starts here.
void AudioEngine::applyControls(const ControlPoint& point, const BlockContext& block) noexcept
{
    engine.inputFilters[0].setParameters(point.inputLowHz, point.inputHighHz);
    if (block.stereoInput)
        engine.inputFilters[1].setParameters(point.inputLowHz, point.inputHighHz);
    chorus.beginRun(point.derived);
}
