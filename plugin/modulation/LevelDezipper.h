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

    // The same over `samples` samples towards an input that moved linearly
    // from the one given last to value, as every continuous value moves
    // between control points: stepCoefficient is coefficient taken that many
    // times (coefficientOver), rampCoefficient what the moving input takes
    // off that (rampCoefficientOver). Whether the state has stalled is
    // decided on the last of those samples, as the sample-by-sample order
    // decides it: a state that sat on its input and would stall on one
    // sample's share of the input's move keeps sitting on it (a slowly moving
    // input's smoother stays right on its input); a state some way off its
    // input stalls only where its last step falls below float resolution.
    float smooth(float value, float coefficient, float stepCoefficient, int samples, float rampCoefficient = 0.0f) noexcept
    {
        const float previousInput = input;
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
            state += (v - state) * stepCoefficient - (v - previousInput) * rampCoefficient;
            if (! std::isfinite(state) || std::fabs(state - v) <= 0.000001f || stepsStall(previous, previousInput, v, coefficient, samples))
                state = v;
        }
        return std::clamp(state, 0.0f, 127.0f);
    }

    // Whether the state stalls, as the sample-by-sample order has it, over
    // `samples` steps from `previous` (the state one control point back, when
    // the input was previousInput) towards an input moving on to v; `state`
    // holds the steps' result. One step stalls where it falls below float
    // resolution. An input that moves so slowly that each sample's share
    // of its move would stall keeps a state that sits on it (or that it
    // reaches or passes on the way) on it; a state some way off stalls where
    // the last step would.
    bool stepsStall(float previous, float previousInput, float v, float coefficient, int samples) const noexcept
    {
        const auto stalls = [coefficient](float from, float to) { return from + (to - from) * coefficient == from; };
        if (samples <= 1)
            return stalls(previous, v);
        if (coefficient >= 1.0f)
            return true;
        const float share = (v - previousInput) / static_cast<float>(samples);
        const bool inputOutrunsNoStep = stalls(v - share, v);
        const bool reachedInput = previous == previousInput || (previousInput - previous) * (v - state) <= 0.0f;
        if (reachedInput && inputOutrunsNoStep)
            return true;
        // The state one sample before the last: y_n = y_(n-1) + c (v - y_(n-1)) undone.
        return stalls(state - (v - state) * coefficient / (1.0f - coefficient), v);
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
