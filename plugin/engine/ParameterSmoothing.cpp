/*
 * Works out what the parameter ramps should head for and hands their present values to a sample's
 * frame. One gathering pass over parameters, stored side values and the width-lane gesture feeds
 * both ways of setting the ramps, gliding and immediate, so the two cannot disagree on a value.
 * The frame step only reads the ramps, so they have to be advanced elsewhere.
 */
#include "plugin/engine/AudioEngine.h"

#include "plugin/core/Rounding.h"

#include <limits>

using namespace jorv::qnt;

namespace
{
float sideValueOrZero(float value) noexcept
{
    // The finite test comes first because clamp passes a NaN through.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 127.0f) : 0.0f;
}

void orderFilterWindow(float upper, float& lower) noexcept
{
    // Only the lower edge gives way: 40 and 90 become 40 and 40.
    if (lower > upper)
        lower = upper;
}

float gestureLane(float lane) noexcept
{
    return std::clamp(std::isfinite(lane) ? lane : parameterFallback<parameterRow("laneLeft")>, 0.0f, 127.0f);
}
} // namespace

void AudioEngine::readSmoothingSources(std::array<float, ramp::count>& sources) const noexcept
{
    const auto& p = rawParameterPointers;
    for (size_t i = 0; i < (size_t) ramp::firstLeftSide; ++i)
    {
        // The dry audition gate has row -1, which must not index byRow; its source is set further
        // down.
        const int row = ramp::rampRows[i];
        sources[i] = readParameter(row >= 0 ? p.byRow[(size_t) row] : nullptr, ramp::parameterFallbacks[i]);
    }

    // A filter window plays as the editor shows it and a restore stores it:
    // a high-pass edge a host set above its low-pass edge sits on it.
    orderFilterWindow(sources[ramp::lowpass], sources[ramp::highpass]);
    orderFilterWindow(sources[ramp::inputFilter], sources[ramp::inputHighpass]);

    // While the editor drags the width lanes, host width changes must not move the sound.
    if (const auto gesture = mainSideStore.readWidthLaneEditorGestureSnapshot(); gesture.active)
        sources[ramp::width] = std::clamp(std::isfinite(gesture.width) ? gesture.width : parameterFallback<parameterRow("width")>, 0.0f, 127.0f);

    sources[ramp::dryAuditionGate] = dryAuditionEnabled.load(std::memory_order_relaxed) ? 0.0f : 1.0f;

    for (int side = 0; side < 2; ++side)
    {
        const auto& sidePointers = side == 0 ? p.mainSideLeft : p.mainSideRight;
        // Side ramps lie in control order from each side's first index, so control 2 on the right
        // is 34 + 2 = 36, speedRight.
        const int first = side == 0 ? ramp::firstLeftSide : ramp::firstRightSide;
        for (int control = 0; control < numMainSideControls; ++control)
        {
            const auto pointer = sidePointers[(size_t) control];
            // NaN stands for a missing pointer, so missing and non-finite parameters both take the
            // stored side value below.
            const float value = pointer != nullptr ? pointer->load(std::memory_order_relaxed) : std::numeric_limits<float>::quiet_NaN();
            sources[(size_t) (first + control)] = sideValueOrZero(std::isfinite(value) ? value : readStoredSideValue(control, side));
        }
    }

    // Read once more just before the lanes, so a gesture that began since the
    // width read still takes the lanes.
    if (const auto gesture = mainSideStore.readWidthLaneEditorGestureSnapshot(); gesture.active)
    {
        sources[ramp::laneLeft] = gestureLane(gesture.laneLeft);
        sources[ramp::laneRight] = gestureLane(gesture.laneRight);
    }
}

// A target nearly equal to the present one leaves its ramp alone, so repeating this with unchanged
// sources does not restart a glide.
void AudioEngine::setSmoothedTargets() noexcept
{
    std::array<float, ramp::count> sources {};
    readSmoothingSources(sources);
    for (int i = 0; i < ramp::count; ++i)
        engine.ramps[i].setTarget(sources[(size_t) i]);
}

// Ends any running glide, so value() returns the source at once.
void AudioEngine::setImmediateSmoothedValues() noexcept
{
    std::array<float, ramp::count> sources {};
    readSmoothingSources(sources);
    for (int i = 0; i < ramp::count; ++i)
        engine.ramps[i].snapTo(sources[(size_t) i]);
}

//==============================================================================
// The shared ramps' values where they stand into the sample's frame.

void AudioEngine::takeSharedRampValues(SampleFrame& frame) noexcept
{
    const auto at = [this](int index) { return engine.ramps[index].value(); };
    // The order is that of the frame's core slots, not of the ramps: the per-side merge reads
    // feedback from slot 4 and width from slot 5, so a reordering here would misroute them.
    static constexpr std::array<int, numCoreParameters> coreRamps {
        ramp::delay, ramp::depth, ramp::speed, ramp::mix, ramp::feedback, ramp::width,
        ramp::lowpass, ramp::highpass, ramp::inputFilter, ramp::input, ramp::inputHighpass, ramp::outputGain
    };
    for (size_t i = 0; i < coreRamps.size(); ++i)
        frame.coreBase[i] = at(coreRamps[i]);

    // The filter mode is a whole number from 0 to 2 without a ramp, so it switches at once while
    // its neighbours glide.
    frame.utilityBase[0] = static_cast<float>(
        discreteIndex(readParameter(rawParameterPointers.inputFilterMode, parameterFallback<parameterRow("inputFilterMode")>), 0, 2));
    frame.utilityBase[1] = at(ramp::twelveTap);
    frame.utilityBase[2] = at(ramp::crossFeedback);
    frame.utilityBase[3] = at(ramp::drift);
    frame.utilityBase[4] = at(ramp::gainCompensation);

    // Must follow the base values: the merge takes modulated minus base as the shared modulation,
    // which is therefore zero until something modulates the copy.
    frame.coreModulated = frame.coreBase;
    frame.utilityModulated = frame.utilityBase;

    for (int i = 0; i < ramp::numMorph; ++i)
        frame.morph[(size_t) i] = at(ramp::firstMorph + i);

    frame.crossFeedbackWild = at(ramp::crossFeedbackWild);
    frame.driftWild = at(ramp::driftWild);
    frame.feedbackSuperTame = at(ramp::feedbackSuperTame);
    frame.feedbackTame = at(ramp::feedbackTame);
    frame.monoMode = at(ramp::monoMode);
    frame.outputGrit = at(ramp::outputGrit);
    frame.dryGate = at(ramp::dryAuditionGate);
}
