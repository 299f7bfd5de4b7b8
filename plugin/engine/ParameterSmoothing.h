#pragma once

#include "plugin/core/ParameterTable.h"
#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace jorv::qnt
{
// A linear ramp of single-precision values. A new target always restarts a
// full-length ramp from the value reached, so ramps never overshoot and a
// burst of automation cannot shorten a glide into a click. The value after s
// samples of a glide is start + step s, whether the samples come one at a
// time or many at once, so a ramp stands on the same value at a control
// point whatever the interval.
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float start = 0.0f; // where the glide began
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
        start = current;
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
    float next() noexcept { return advance(1); }

    // n samples on at once (n >= 1).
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
        current = start + step * static_cast<float>(rampLength - countdown);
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

// The parameter each ramp follows, in ramp order; the dry audition gate
// follows a setting, not a parameter.
inline constexpr std::array<const char*, count> rampParameterIds {
    "delay", "depth", "speed", "mix", "feedback", "feedbackTame", "feedbackSuperTame", "width", "lowpass", "highpass",
    "inputFilter", "inputHighpass", "input", "outputGain", "twelveTap", "crossFeedback", "crossFeedbackWild", "drift", "driftWild",
    "gainCompensation", "monoMode", "outputGrit", nullptr,
    "morphX", "morphY", "morphDepth", "morphPerlinRate", "morphPerlinDepth", "morphPerlinRoughness",
    "delayLeft", "depthLeft", "speedLeft", "feedbackLeft", "laneLeft",
    "delayRight", "depthRight", "speedRight", "feedbackRight", "laneRight"
};

// The parameter-table row of each ramp, -1 for the dry audition gate.
inline constexpr std::array<int, count> rampRows = []
{
    std::array<int, count> rows {};
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = rampParameterIds[i] != nullptr ? parameterRow(rampParameterIds[i]) : -1;
    return rows;
}();

// The ramps follow exactly the rows that have a ramp time.
static_assert([]
{
    int rampedRows = 0;
    for (const auto& row : parameterTable)
        rampedRows += row.rampTime != noRamp ? 1 : 0;
    for (size_t i = 0; i < rampRows.size(); ++i)
        if ((i == dryAuditionGate) != (rampRows[i] < 0) || (rampRows[i] >= 0 && parameterTable[(size_t) rampRows[i]].rampTime == noRamp))
            return false;
    return rampedRows == count - 1;
}());

// The dry audition gate at rest: the dry path open.
inline constexpr float dryAuditionGateOpen = 1.0f;

// Value a ramp follows when its parameter is missing or reads non-finite: its
// row's fallback. Side ramps (29..38) fall back to the stored side value
// instead.
inline constexpr std::array<float, firstLeftSide> parameterFallbacks = []
{
    std::array<float, firstLeftSide> fallbacks {};
    for (size_t i = 0; i < fallbacks.size(); ++i)
        fallbacks[i] = rampRows[i] >= 0 ? parameterTable[(size_t) rampRows[i]].fallback : dryAuditionGateOpen;
    return fallbacks;
}();

// Switches and mode changes cross-fade over the long time; continuous
// controls follow over the short one.
inline constexpr bool usesLongRamp(int index) noexcept
{
    return index == dryAuditionGate || parameterTable[(size_t) rampRows[(size_t) index]].rampTime == longRamp;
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
