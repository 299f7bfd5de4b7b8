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
    // In double: a float state near the top of the range stalls where a
    // step falls below its resolution (at 36 ms and 96 kHz, anywhere within
    // some 0.013 of its input), and whether a step stalls would hang on
    // rounding, so the same input would glide when its samples are taken one
    // by one and jump when several are taken at once. In double no step
    // stalls before the state lands within 0.000001 of its input.
    double state = 0.0;
    float input = 0.0f;
    bool initialised = false;

    // One sample towards value; an unprimed smoother takes it at once, and a
    // state that comes within 0.000001 of it (or turns non-finite) lands on it.
    float smooth(float value, float coefficient) noexcept { return smooth(value, coefficient, 0.0f); }

    // The same over several samples towards an input that moved linearly
    // from the one given last to value, as every continuous value moves
    // between control points: stepCoefficient is the one-sample coefficient
    // taken that many times (coefficientOver), rampCoefficient what the
    // moving input takes off that (rampCoefficientOver). Landing is decided
    // at the last of those samples.
    float smooth(float value, float stepCoefficient, float rampCoefficient) noexcept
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
            const double target = v;
            state += (target - state) * static_cast<double>(stepCoefficient)
                   - (target - static_cast<double>(previousInput)) * static_cast<double>(rampCoefficient);
            if (! std::isfinite(state) || std::fabs(state - target) <= 0.000001)
                state = target;
        }
        return std::clamp(static_cast<float>(state), 0.0f, 127.0f);
    }

    // Sits on value without smoothing.
    void follow(float value) noexcept
    {
        state = input = value;
        initialised = true;
    }

    // Whether another sample with the same input would leave the state where it is.
    bool atRest() const noexcept { return ! initialised || state == static_cast<double>(input); }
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
