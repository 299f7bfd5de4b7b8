#include "plugin/engine/ChorusEngine.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/engine/EngineState.h"
#include "plugin/engine/FastMath.h"
#include "plugin/taps/CustomTapRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace jorv::qnt
{
namespace
{
constexpr float snapDistance = 0.000001f;
constexpr float silentPeak = 0.0001f;
constexpr float feedbackOff = 0.00001f;

// One glide step; lands exactly on the target once within snapDistance. In
// single precision a step smaller than half a unit in the last place changes
// nothing, which near 1 happens about 2e-5 short of the target at 48 kHz;
// a step that makes no progress therefore also lands on the target.
float glideTowards(float value, float target, float g) noexcept
{
    const float next = value + (target - value) * g;
    if (next == value || std::fabs(next - target) < snapDistance)
        return target;
    return next;
}

float fractionOfPlain(float v) noexcept { return mapping::fraction(v); }

float wrapCycle(float x) noexcept
{
    if (! std::isfinite(x))
        return 0.0f;
    x -= fastmath::floor(x);
    return x < 1.0f ? x : 0.0f;
}
} // namespace

std::array<float, 2> placeWet(float left, float right, float monoMode, float laneLeft, float laneRight) noexcept
{
    const float mid = (left + right) * 0.5f;
    const float m = clampFinite(monoMode, 0.0f, 3.0f, 0.0f);
    if (m > 1.0f)
    {
        const float both = mid + (left - mid) * std::clamp(m - 1.0f, 0.0f, 1.0f) + (right - left) * std::clamp(m - 2.0f, 0.0f, 1.0f);
        return { both, both };
    }

    const auto weight = [](float lane) {
        const float l = std::isfinite(lane) ? lane : 63.5f;
        return std::clamp(std::min(l, 127.0f) / 63.5f - 1.0f, -1.0f, 1.0f);
    };
    const float w0 = weight(laneLeft);
    const float w1 = weight(laneRight);
    const float a = left * (1.0f + w0) * 0.5f + right * (1.0f - w1) * 0.5f;
    const float b = left * (1.0f - w0) * 0.5f + right * (1.0f + w1) * 0.5f;
    // Written as a cross-fade so that "Mono" (m = 1) gives exactly the mid signal on both sides.
    return { a * (1.0f - m) + mid * m, b * (1.0f - m) + mid * m };
}

float feedbackDuckOnsetPower(float feedbackFraction) noexcept
{
    return std::pow(std::clamp(2.0f * (feedbackFraction - 0.43f), 0.0f, 1.0f), 1.18f);
}

float feedbackDuckFactor(float onsetPower, float tame, float superTame, float transient) noexcept
{
    const float tau = std::clamp(0.72f * superTame + std::max(superTame, tame), 0.0f, 1.72f);
    const float k = onsetPower * tau * std::clamp(1.18f * transient, 0.0f, 1.0f);
    return k > 0.0001f ? std::clamp(1.0f - 0.72f * k, 0.18f, 1.0f) : 1.0f;
}

void ChorusEngine::prepare(double rate)
{
    sampleRate = rate;
    glideCoefficient = SmoothingCoefficients::smoothing(0.014, rate);
    engines.prepare(rate);
    valueBuilder.prepare(rate);
    output.prepare(rate);
    defaultMap = defaultCustomTapMap();
    glidedTapMapValid = false;
    customBlendValid = false;
    glideSettled = false;
    rateCaches = {};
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
        glidedTapMap = target;
        glidedTapMapValid = true;
        lastGlideTarget = target;
        glideSettled = true;
        return target;
    }

    if (glideSettled && std::memcmp(&target, &lastGlideTarget, sizeof(CustomTapSnapshot)) == 0)
        return glidedTapMap;

    const float g = glideCoefficient;
    auto& map = glidedTapMap;
    bool settled = true;
    const auto glideGlobal = [&](float& value, float goal) {
        value = taprule::global(glideTowards(value, goal, g));
        settled = settled && value == goal;
    };
    const auto glideAmount = [&](float& value, float goal) {
        value = taprule::amount(glideTowards(value, goal, g));
        settled = settled && value == goal;
    };

    glideGlobal(map.spread, target.spread);
    glideGlobal(map.skew, target.skew);
    glideGlobal(map.spreadLeftOffset, target.spreadLeftOffset);
    glideGlobal(map.spreadRightOffset, target.spreadRightOffset);
    glideGlobal(map.skewLeftOffset, target.skewLeftOffset);
    glideGlobal(map.skewRightOffset, target.skewRightOffset);
    glideAmount(map.alternatePolarity, target.alternatePolarity);
    glideAmount(map.jitter, target.jitter);

    for (size_t t = 0; t < map.taps.size(); ++t)
    {
        auto& tap = map.taps[t];
        const auto& goal = target.taps[t];

        tap.position = taprule::position(glideTowards(tap.position, goal.position, g));

        // A muted tap fades out before it is skipped; an unmuted one fades in from 0.
        const float levelGoal = goal.muted ? 0.0f : goal.level;
        tap.level = taprule::level(glideTowards(tap.level, levelGoal, g));

        // The phase takes the short way round the circle.
        float difference = goal.phase - tap.phase;
        difference -= fastmath::floor(difference + 0.5f);
        float phase = tap.phase + difference * g;
        if (phase == tap.phase || std::fabs(phase - goal.phase) < snapDistance)
            phase = goal.phase;
        tap.phase = wrapCycle(phase);

        tap.polarity = clampFinite(glideTowards(tap.polarity, goal.polarity, g), -1.0f, 1.0f, 1.0f);
        tap.movementShape = taprule::shape(goal.movementShape);
        tap.muted = goal.muted && tap.level <= 0.0001f;
        tap.side = goal.side;

        settled = settled && tap.position == goal.position && tap.level == levelGoal && tap.phase == goal.phase
               && tap.polarity == goal.polarity;
    }

    map.active = target.active;
    map.spreadScope = target.spreadScope;
    map.skewScope = target.skewScope;
    updateCustomTapEffectiveValues(map);

    lastGlideTarget = target;
    glideSettled = settled;
    return map;
}

float ChorusEngine::advanceBlend(bool active) noexcept
{
    const float target = active ? 1.0f : 0.0f;
    if (! customBlendValid)
    {
        customBlendState = target;
        customBlendValid = true;
    }
    else if (customBlendState != target)
        customBlendState = glideTowards(customBlendState, target, glideCoefficient);
    customBlendState = clampFinite(customBlendState, 0.0f, 1.0f, target);
    return customBlendState;
}

float ChorusEngine::chorusRate(int side, float speed) noexcept
{
    auto& cache = rateCaches[static_cast<size_t>(side)];
    if (cache.valid && cache.speed == speed && cache.bpm == block.bpm && cache.sync == block.syncOn)
        return cache.increment;

    float rate = 0.0f;
    if (std::isfinite(speed) && speed > 0.0f)
        rate = block.syncOn ? mapping::syncedTapMotionRateHz(speed, block.bpm) : mapping::freeTapMotionRateHz(speed);

    cache = { speed, block.bpm, block.syncOn, true, static_cast<float>(rate / sampleRate) };
    return cache.increment;
}

bool ChorusEngine::flushConditionsHold(float feedbackFraction, const ChorusSampleInputs& in) const noexcept
{
    if (block.flushLevel == 2 || feedbackFraction <= feedbackOff || block.rawWetPathMute || block.dryAudition)
        return true;
    const float mix = in.mix / 127.0f;
    if (! std::isfinite(mix) || mix < 0.0f || std::min(mix, 1.0f) <= feedbackOff)
        return true;
    return in.inputGain <= feedbackOff;
}

std::array<float, 2> ChorusEngine::driveEngines(const ChorusSampleInputs& in) noexcept
{
    // 1, 2: the custom tap map glides towards the sample's map, the blend towards on/off.
    const CustomTapSnapshot& target = in.tapMap != nullptr ? *in.tapMap : defaultMap;
    const CustomTapSnapshot& taps = glideTapMap(target);
    const float blend = advanceBlend(target.active);

    // 3: the gained input is the dry signal and the input meter's signal.
    const float dryL = in.inL * in.inputGain;
    const float dryR = in.inR * in.inputGain;
    output.meterInput(dryL, dryR);

    // 4: with feedback off nothing may ring on in the feedback path.
    const float fbLeft = fractionOfPlain(in.sides[0].feedback);
    const float fbRight = fractionOfPlain(in.sides[1].feedback);
    const float feedbackFraction = std::max(fbLeft, fbRight);
    if (feedbackFraction <= feedbackOff)
        engines.clearFeedbackPath();

    // 5: a pending flush is served at the first moment it cannot be heard.
    if (block.flushLevel != 0 && block.inputSilent && flushConditionsHold(feedbackFraction, in))
    {
        wetPathFlush();
        if (block.wetFlushRequest != nullptr)
            lowerServedWetFlushRequest(*block.wetFlushRequest, block.flushRequestSeen);
        block.flushLevel = 0;
    }

    // 6: strong, tamed feedback is pulled down while the input has a transient.
    std::array<float, 2> feedbackIn = engines.feedbackMemory;
    const float tame = clampFinite(in.feedbackTame, 0.0f, 1.0f, 0.0f);
    const float superTame = clampFinite(in.feedbackSuperTame, 0.0f, 1.0f, 0.0f);
    if (feedbackFraction > 0.43f && (tame > 0.0f || superTame > 0.0f) && output.getTransient() > 0.0f)
    {
        if (feedbackFraction != duckFeedback)
        {
            duckFeedback = feedbackFraction;
            duckPower = feedbackDuckOnsetPower(feedbackFraction);
        }
        const float duck = feedbackDuckFactor(duckPower, tame, superTame, output.getTransient());
        feedbackIn[0] *= duck;
        feedbackIn[1] *= duck;
    }

    // 9: the engines idle while the input has been silent since the last flush.
    std::array<float, 2> wet {};
    const float peak = in.rawPeak;
    if (! output.isInputActive() && peak <= silentPeak)
    {
        engines.feedbackMemory = {};
    }
    else
    {
        // 7: both sides' values before either engine runs.
        ChannelControlInputs controls;
        controls.lowpass = in.lowpass;
        controls.highpass = in.highpass;
        controls.inputGain = in.inputGain;
        controls.twelveTap = in.twelveTap;
        controls.crossFeedback = in.crossFeedback;
        controls.crossFeedbackWild = in.crossFeedbackWild;
        controls.drift = in.drift;
        controls.driftWild = in.driftWild;
        controls.feedbackTame = tame;
        controls.feedbackSuperTame = superTame;
        controls.gainCompensation = in.gainCompensation;
        controls.bpm = block.bpm;
        controls.syncOn = block.syncOn;
        controls.customBlend = blend;
        controls.driftPhase = driftPhase;

        std::array<ChannelProcessValues, 2> values;
        for (int side = 0; side < 2; ++side)
        {
            const auto& s = in.sides[static_cast<size_t>(side)];
            controls.delay = s.delay;
            controls.depth = s.depth;
            controls.speed = s.speed;
            controls.feedback = s.feedback;
            controls.chorusPhase = chorusPhases[static_cast<size_t>(side)];
            values[static_cast<size_t>(side)] = valueBuilder.make(side, controls);
        }

        const bool silentAfterFlush = peak <= silentPeak && output.isWetPathFlushed();
        const float a = silentAfterFlush ? 0.0f : in.filteredL;
        const float b = silentAfterFlush ? 0.0f : in.filteredR;
        wet[0] = engines.processChannel(0, a, b, values[0], taps, feedbackIn, false);
        wet[1] = engines.processChannel(1, a, b, values[1], taps, feedbackIn, true);
    }

    // 10: phases advance after the engines, also while they idle.
    for (int side = 0; side < 2; ++side)
    {
        auto& phase = chorusPhases[static_cast<size_t>(side)];
        phase += chorusRate(side, in.sides[static_cast<size_t>(side)].speed);
        phase = wrapCycle(phase);
    }
    driftPhase = wrapCycle(driftPhase + static_cast<float>(0.071 / sampleRate));

    // What the output stage will need of this sample once the wet pair is placed.
    auto& o = pendingOutput;
    o.dryL = dryL;
    o.dryR = dryR;
    o.mixN = fractionOfPlain(in.mix);
    o.depthN = std::max(fractionOfPlain(in.sides[0].depth), fractionOfPlain(in.sides[1].depth));
    o.feedbackN = feedbackFraction;
    o.twelveN = clampFinite(in.twelveTap, 0.0f, 1.0f, 0.0f);
    o.crossN = std::max(clampFinite(in.crossFeedback, 0.0f, 1.0f, 0.0f), clampFinite(in.crossFeedbackWild, 0.0f, 1.0f, 0.0f));
    o.comp = clampFinite(in.gainCompensation, 0.0f, 1.0f, 0.0f);
    o.grit = in.outputGrit;
    o.outputGainValue = in.outputGain;
    o.rawPeak = peak;

    return wet;
}

std::array<float, 2> ChorusEngine::finishSample(float wetL, float wetR, float dryGate) noexcept
{
    auto& o = pendingOutput;
    o.wetL = wetL;
    o.wetR = wetR;
    o.fbMemL = engines.feedbackMemory[0];
    o.fbMemR = engines.feedbackMemory[1];
    o.gate = dryGate;

    const auto result = output.process(o, block.slewGuard);
    if (result.idle == IdleAction::clearFeedbackPath)
        engines.clearFeedbackPath();
    else if (result.idle == IdleAction::flushWetPath)
        wetPathFlush();

    return { result.left, result.right };
}

std::array<float, 2> ChorusEngine::processSample(const ChorusSampleInputs& in) noexcept
{
    const auto wet = driveEngines(in);
    const auto placed = placeWet(wet[0], wet[1], in.monoMode, in.sides[0].lane, in.sides[1].lane);
    return finishSample(placed[0], placed[1], in.dryGate);
}
} // namespace jorv::qnt
