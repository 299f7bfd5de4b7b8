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

// The side ramps of delay to feedback, a side's four as the lanes of one
// vector (delay, depth, speed, feedback), stepped together while a block's
// samples run: the sample loop loads them from the ramps before its first
// sample and stores them back after its last, and in between these are those
// ramps' state. A lane steps only in the samples where its side is
// overridden, as LinearRamp::next steps a ramp. (Callgrind, release build,
// "sides-automated": 1398.6M instructions in processBlock with the eight
// ramps stepped one by one and the merge a value at a time, 1366.5M with
// these and the merge a side at a time; the same output, bit for bit.)
struct SideRampQuads
{
    static constexpr int controls = 4;

    std::array<fastmath::Float4, 2> current {}, target {}, step {};
    std::array<fastmath::Int4, 2> countdown {};

    static int rampIndex(int control, int side) noexcept { return (side == 0 ? ramp::firstLeftSide : ramp::firstRightSide) + control; }

    // Every ramp holds its target while it is not gliding, so value() is the
    // lane's current value either way.
    void load(const ParameterRamps& ramps) noexcept
    {
        for (int side = 0; side < 2; ++side)
            for (int c = 0; c < controls; ++c)
            {
                const auto& r = ramps[rampIndex(c, side)];
                const auto s = static_cast<size_t>(side);
                current[s][c] = r.value();
                target[s][c] = r.target;
                step[s][c] = r.step;
                countdown[s][c] = std::max(r.countdown, 0);
            }
    }

    void store(ParameterRamps& ramps) const noexcept
    {
        for (int side = 0; side < 2; ++side)
            for (int c = 0; c < controls; ++c)
            {
                auto& r = ramps[rampIndex(c, side)];
                const auto s = static_cast<size_t>(side);
                r.current = current[s][c];
                r.target = target[s][c];
                r.step = step[s][c];
                r.countdown = countdown[s][c];
            }
    }

    // n samples on (n >= 1) for the lanes of `steps` (a lane mask), as
    // LinearRamp::advance; the side's four values after them.
    fastmath::Float4 advance(int side, fastmath::Int4 steps, int n) noexcept
    {
        const auto s = static_cast<size_t>(side);
        const fastmath::Int4 moving = steps & (countdown[s] > 0);
        countdown[s] += moving * n; // a moving lane holds -1
        countdown[s] &= countdown[s] > 0;
        const fastmath::Float4 stepped = fastmath::select(countdown[s] > 0, current[s] + step[s] * static_cast<float>(n), target[s]);
        current[s] = fastmath::select(moving, stepped, current[s]);
        return current[s];
    }

    float value(int control, int side) const noexcept { return current[static_cast<size_t>(side)][control]; }
};
} // namespace jorv::qnt
