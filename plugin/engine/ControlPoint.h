#pragma once

#include "plugin/engine/ChorusEngine.h"
#include "plugin/taps/CustomTapRules.h"

#include <cmath>
#include <cstring>

namespace jorv::qnt
{
// What the audio stages read of the controls at one control point: the
// engines' and the output stage's inputs, the dry-audition gate and the input
// window's edges, with the tap map the modulation left there.
struct ControlPoint
{
    ChorusSampleInputs in; // its tap map is tapMap below, its dryGate the dry-audition gate
    float inputLowHz = 20000.0f, inputHighHz = 20.0f;
    CustomTapSnapshot tapMap;
    std::array<ChannelProcessValues, 2> channel; // what the engines derive of `in` (ChorusEngine::deriveChannelValues)
    // What the audio stages read at the point: the chorus's lane values and
    // the input window's coefficients (low-pass, high-pass).
    ChorusEngine::PointValues derived;
    std::array<float, 2> inputCoefficients {};
};

// Both sides' engine values a fraction t of the way from point a to point b.
inline std::array<ChannelProcessValues, 2> channelValuesBetween(const ControlPoint& a, const ControlPoint& b, float t) noexcept
{
    if (t <= 0.0f)
        return a.channel;
    const auto lerp = [t](float p, float q) { return p + (q - p) * t; };
    std::array<ChannelProcessValues, 2> values = a.channel;
    for (size_t side = 0; side < values.size(); ++side)
    {
        const auto& y = b.channel[side];
        auto& v = values[side];
        v.inputGain = lerp(v.inputGain, y.inputGain);
        v.delayMs = lerp(v.delayMs, y.delayMs);
        v.depthMs = lerp(v.depthMs, y.depthMs);
        v.speedAmount = lerp(v.speedAmount, y.speedAmount);
        v.feedbackAmount = lerp(v.feedbackAmount, y.feedbackAmount);
        v.feedbackGain = lerp(v.feedbackGain, y.feedbackGain);
        v.tameDrive = lerp(v.tameDrive, y.tameDrive);
        v.crossAmount = lerp(v.crossAmount, y.crossAmount);
        v.crossWild = lerp(v.crossWild, y.crossWild);
        v.feedbackLowpassHz = lerp(v.feedbackLowpassHz, y.feedbackLowpassHz);
        v.feedbackHighpassHz = lerp(v.feedbackHighpassHz, y.feedbackHighpassHz);
        v.denseBlend = lerp(v.denseBlend, y.denseBlend);
        v.driftAmount = lerp(v.driftAmount, y.driftAmount);
        v.driftWildAmount = lerp(v.driftWildAmount, y.driftWildAmount);
        v.tapMotionIncrement = lerp(v.tapMotionIncrement, y.tapMotionIncrement);
    }
    return values;
}

// The tap map a fraction t of the way from map a to map b: the globals, the
// amounts and each tap's position, level and polarity linearly, its phase the
// short way round the circle; switches, scopes, shapes and mutes are a's.
// Returns a itself where there is nothing between (at t 0, or a map that
// holds still), else `between`, filled here.
inline const CustomTapSnapshot& tapMapBetween(const CustomTapSnapshot& a, const CustomTapSnapshot& b, float t,
                                              CustomTapSnapshot& between) noexcept
{
    if (t <= 0.0f || std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof a) == 0)
        return a;
    const auto lerp = [t](float x, float y) { return x + (y - x) * t; };
    between = a;
    between.spread = lerp(a.spread, b.spread);
    between.skew = lerp(a.skew, b.skew);
    between.spreadLeftOffset = lerp(a.spreadLeftOffset, b.spreadLeftOffset);
    between.spreadRightOffset = lerp(a.spreadRightOffset, b.spreadRightOffset);
    between.skewLeftOffset = lerp(a.skewLeftOffset, b.skewLeftOffset);
    between.skewRightOffset = lerp(a.skewRightOffset, b.skewRightOffset);
    between.alternatePolarity = lerp(a.alternatePolarity, b.alternatePolarity);
    between.jitter = lerp(a.jitter, b.jitter);
    if (std::memcmp(a.taps.data(), b.taps.data(), sizeof a.taps) != 0)
        for (size_t i = 0; i < between.taps.size(); ++i)
        {
            auto& tap = between.taps[i];
            const auto& y = b.taps[i];
            tap.position = lerp(tap.position, y.position);
            tap.level = lerp(tap.level, y.level);
            tap.polarity = lerp(tap.polarity, y.polarity);
            float turn = y.phase - tap.phase;
            if (std::isfinite(turn))
            {
                turn -= std::floor(turn + 0.5f);
                tap.phase = wrapCycle(tap.phase + turn * t);
            }
        }
    updateCustomTapEffectiveValues(between);
    return between;
}

// The values a fraction t (0..1) of the way from point a to point b: every
// continuous value linearly; the tap map is the one tapMapBetween gives, in
// `between` where it needs a place; the audio fields are a's.
inline ChorusSampleInputs controlsBetween(const ControlPoint& a, const ControlPoint& b, float t, CustomTapSnapshot& between) noexcept
{
    ChorusSampleInputs in = a.in;
    in.tapMap = &tapMapBetween(a.tapMap, b.tapMap, t, between);
    if (t <= 0.0f)
        return in;
    const auto lerp = [t](float x, float y) { return x + (y - x) * t; };
    const ChorusSampleInputs& y = b.in;
    in.inputGain = lerp(in.inputGain, y.inputGain);
    for (size_t side = 0; side < in.sides.size(); ++side)
    {
        auto& s = in.sides[side];
        const auto& e = y.sides[side];
        s = { lerp(s.delay, e.delay), lerp(s.depth, e.depth), lerp(s.speed, e.speed), lerp(s.feedback, e.feedback), lerp(s.lane, e.lane) };
    }
    in.mix = lerp(in.mix, y.mix);
    in.lowpass = lerp(in.lowpass, y.lowpass);
    in.highpass = lerp(in.highpass, y.highpass);
    in.outputGain = lerp(in.outputGain, y.outputGain);
    in.twelveTap = lerp(in.twelveTap, y.twelveTap);
    in.crossFeedback = lerp(in.crossFeedback, y.crossFeedback);
    in.crossFeedbackWild = lerp(in.crossFeedbackWild, y.crossFeedbackWild);
    in.drift = lerp(in.drift, y.drift);
    in.driftWild = lerp(in.driftWild, y.driftWild);
    in.feedbackTame = lerp(in.feedbackTame, y.feedbackTame);
    in.feedbackSuperTame = lerp(in.feedbackSuperTame, y.feedbackSuperTame);
    in.gainCompensation = lerp(in.gainCompensation, y.gainCompensation);
    in.monoMode = lerp(in.monoMode, y.monoMode);
    in.outputGrit = lerp(in.outputGrit, y.outputGrit);
    in.dryGate = lerp(in.dryGate, y.dryGate);
    return in;
}
} // namespace jorv::qnt
