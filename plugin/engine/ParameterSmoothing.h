#pragma once

#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace jorv::qnt
{
// A linear ramp of single-precision values. A new target always restarts a
// full-length ramp from the value reached, so ramps never overshoot and a
// burst of automation cannot shorten a glide into a click.
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int countdown = 0;
    int rampLength = 0;

    static bool approximatelyEqual(float a, float b) noexcept
    {
        if (! (std::isfinite(a) && std::isfinite(b)))
            return a == b;
        const float difference = std::fabs(a - b);
        return difference <= 1.17549435e-38f || difference <= 1.1920929e-07f * std::fmax(std::fabs(a), std::fabs(b));
    }

    void setTarget(float value) noexcept
    {
        if (approximatelyEqual(value, target))
            return;
        if (rampLength <= 0)
        {
            snapTo(value);
            return;
        }
        target = value;
        countdown = rampLength;
        step = (target - current) / static_cast<float>(countdown);
    }

    void snapTo(float value) noexcept
    {
        current = value;
        target = value;
        countdown = 0;
    }

    // One sample on.
    float next() noexcept
    {
        if (countdown <= 0)
            return target;
        if (--countdown == 0)
            current = target;
        else
            current += step;
        return current;
    }

    // n samples on at once (n >= 1): where n calls of next() leave the ramp,
    // up to rounding.
    float advance(int n) noexcept
    {
        if (countdown <= 0)
            return target;
        if (n >= countdown)
        {
            countdown = 0;
            current = target;
            return current;
        }
        countdown -= n;
        current += step * static_cast<float>(n);
        return current;
    }

    float value() const noexcept { return countdown <= 0 ? target : current; }
    bool isGliding() const noexcept { return countdown > 0; }
};

// The 39 ramps of the engine in their fixed order, which is also the order of
// the target pass and of the snap pass.
namespace ramp
{
enum Index : int
{
    delay, depth, speed, mix, feedback, feedbackTame, feedbackSuperTame, width, lowpass, highpass,
    inputFilter, inputHighpass, input, outputGain, twelveTap, crossFeedback, crossFeedbackWild, drift, driftWild,
    gainCompensation, monoMode, outputGrit, dryAuditionGate,
    morphX, morphY, morphDepth, morphPerlinRate, morphPerlinDepth, morphPerlinRoughness,
    delayLeft, depthLeft, speedLeft, feedbackLeft, laneLeft,
    delayRight, depthRight, speedRight, feedbackRight, laneRight,
    count
};

inline constexpr int firstMorph = morphX;
inline constexpr int numMorph = 6;
inline constexpr int firstLeftSide = delayLeft;
inline constexpr int firstRightSide = delayRight;

// Value a ramp follows when its parameter is missing or reads non-finite.
// Side ramps (29..38) fall back to the stored side value instead; the dry
// audition gate has no parameter.
inline constexpr std::array<float, firstLeftSide> parameterFallbacks {
    54.0f, 42.0f, 38.0f, 100.0f, 22.0f, 0.0f, 0.0f, 88.0f, 112.0f, 0.0f,
    127.0f, 0.0f, 85.0f, 85.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    1.0f, 0.0f, 0.0f, 1.0f,
    63.5f, 63.5f, 127.0f, 63.5f, 0.0f, 0.0f
};

// Switches and mode changes cross-fade over the long time; continuous
// controls follow over the short one.
inline constexpr bool usesLongRamp(int index) noexcept
{
    return index == feedbackTame || index == feedbackSuperTame || (index >= twelveTap && index <= dryAuditionGate);
}

inline constexpr double shortRampSeconds = 0.018;
inline constexpr double longRampSeconds = 0.045;

inline int shortRampSamples(double sampleRate) noexcept { return static_cast<int>(std::floor(shortRampSeconds * sampleRate)); }
inline int longRampSamples(double sampleRate) noexcept { return static_cast<int>(std::floor(longRampSeconds * sampleRate)); }
} // namespace ramp

struct ParameterRamps
{
    std::array<LinearRamp, ramp::count> ramps {};

    LinearRamp& operator[](int index) noexcept { return ramps[static_cast<size_t>(index)]; }
    const LinearRamp& operator[](int index) const noexcept { return ramps[static_cast<size_t>(index)]; }

    // Whether every ramp that advances in this block is at rest. A side ramp
    // advances only while its side is overridden (bit side * 5 + control of
    // sideOverrides, as the ramps are ordered): otherwise it waits where it
    // is, gliding or not, and nothing reads it.
    bool advancingRampsAtRest(unsigned sideOverrides) const noexcept
    {
        for (int i = 0; i < ramp::count; ++i)
        {
            const bool waitingSideRamp = i >= ramp::firstLeftSide && (sideOverrides & (1u << (i - ramp::firstLeftSide))) == 0;
            if (! waitingSideRamp && ramps[static_cast<size_t>(i)].isGliding())
                return false;
        }
        return true;
    }

    // Every shared ramp (those before the side ramps) n samples on.
    void advanceShared(int n) noexcept
    {
        for (int i = 0; i < ramp::firstLeftSide; ++i)
            ramps[static_cast<size_t>(i)].advance(n);
    }

    // Lengths for a rate; every ramp is left sitting at its target.
    void setLengths(double sampleRate) noexcept
    {
        const int shortLength = ramp::shortRampSamples(sampleRate);
        const int longLength = ramp::longRampSamples(sampleRate);
        for (int i = 0; i < ramp::count; ++i)
        {
            auto& r = ramps[static_cast<size_t>(i)];
            r.rampLength = ramp::usesLongRamp(i) ? longLength : shortLength;
            r.current = r.target;
            r.countdown = 0;
        }
    }
};

} // namespace jorv::qnt
