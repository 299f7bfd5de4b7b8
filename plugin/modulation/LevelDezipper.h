#pragma once

#include "plugin/core/ParameterIds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace jorv::qnt
{
// One-pole de-zipper of a level or tone value (0..127). It remembers the
// value it was last given, so the sample loop can tell whether it could still
// move while its input stands still.
struct DezipperSmoother
{
    float state = 0.0f;
    float input = 0.0f;
    bool initialised = false;

    // One sample towards value; an unprimed smoother takes it at once, and a
    // state that comes within 0.000001 of it (or turns non-finite) lands on it.
    // So does a state whose step has fallen below float resolution: near the
    // top of the range the one-pole otherwise stalls some 0.007 short of its
    // input for good, and the smoother would never come to rest.
    float smooth(float value, float coefficient) noexcept { return smooth(value, coefficient, coefficient, 1); }

    // The same over `samples` samples towards value: stepCoefficient is
    // coefficient taken that many times (coefficientOver). Whether the state
    // has stalled is decided on one sample's share of the distance, as the
    // sample-by-sample order decides it while its input moves on steadily
    // (which keeps a slowly moving input's smoother right on its input).
    float smooth(float value, float coefficient, float stepCoefficient, int samples) noexcept
    {
        const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 127.0f) : 0.0f;
        input = v;
        if (! initialised)
        {
            state = v;
            initialised = true;
        }
        else
        {
            const float previous = state;
            const float oneStep = state + (v - state) / static_cast<float>(samples) * coefficient;
            state += (v - state) * stepCoefficient;
            if (! std::isfinite(state) || std::fabs(state - v) <= 0.000001f || oneStep == previous)
                state = v;
        }
        return std::clamp(state, 0.0f, 127.0f);
    }

    // Sits on value without smoothing.
    void follow(float value) noexcept
    {
        state = input = value;
        initialised = true;
    }

    // Whether another sample with the same input would leave the state where it is.
    bool atRest() const noexcept { return ! initialised || state == input; }
};

// The de-zippers of the modulation merge: the level and tone values among the
// shared core values, and each side's own feedback.
struct LevelDezippers
{
    // Core indexes smoothed here: mix, feedback, the two feedback filters, the
    // input filter, input, input high-pass and output gain.
    static constexpr std::array<int, 8> smoothedCoreIndexes { 3, 4, 6, 7, 8, 9, 10, 11 };

    std::array<DezipperSmoother, numCoreParameters> sharedValueSmoothers {};
    std::array<DezipperSmoother, 2> sideFeedbackSmoothers {};

    void markUninitialised() noexcept
    {
        for (auto& smoother : sharedValueSmoothers)
            smoother.initialised = false;
        for (auto& smoother : sideFeedbackSmoothers)
            smoother.initialised = false;
    }

    bool atRest() const noexcept
    {
        for (const int index : smoothedCoreIndexes)
            if (! sharedValueSmoothers[(size_t) index].atRest())
                return false;
        return sideFeedbackSmoothers[0].atRest() && sideFeedbackSmoothers[1].atRest();
    }
};
} // namespace jorv::qnt
