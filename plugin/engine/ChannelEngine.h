#pragma once

#include "plugin/engine/DelayLine.h"
#include "plugin/engine/OnePoleSection.h"
#include "plugin/engine/TapTables.h"
#include "plugin/taps/CustomTapTypes.h"

#include <array>
#include <cmath>

namespace jorv::qnt
{
// Everything one engine needs for one sample, built per side and per sample.
struct ChannelProcessValues
{
    float inputGain = 0.0f;          // linear, 0..3.98
    float delayMs = 0.68f;           // base delay of the voices
    float depthMs = 0.0f;            // modulation depth of the voices
    float speedAmount = 0.0f;        // 0..1, size of the per-voice wobble
    float feedbackAmount = 0.0f;     // 0..1
    float feedbackGain = 0.0f;       // gain before the feedback filters
    float tameDrive = 0.0f;          // 0..1.72
    float crossAmount = 0.0f;        // 0..0.52, opposite engine's feedback
    float crossWild = 0.0f;          // 0..1
    float feedbackLowpassHz = 0.0f;
    float feedbackHighpassHz = 0.0f;
    float denseBlend = 0.0f;         // 0 three voices per side, 1 six
    float driftAmount = 0.0f;        // 0..1
    float driftWildAmount = 0.0f;    // 0..1
    float chorusPhase = 0.0f;        // cycles
    float driftPhase = 0.0f;         // cycles
    float samplesPerMs = 44.1f;
    float customBlend = 0.0f;        // 0 built-in pattern .. 1 custom tap map
};

// The plain inputs the values of one side are built from.
struct ChannelControlInputs
{
    // The side's merged core values (plain 0..127).
    float delay = 54.0f, depth = 42.0f, speed = 38.0f, feedback = 22.0f;
    // Shared modulated values.
    float lowpass = 127.0f, highpass = 0.0f;
    float inputGain = 1.0f; // linear
    // Smoothed switches, each 0..1.
    float twelveTap = 0.0f, crossFeedback = 0.0f, crossFeedbackWild = 0.0f, drift = 0.0f, driftWild = 0.0f,
          feedbackTame = 0.0f, feedbackSuperTame = 0.0f, gainCompensation = 0.0f;
    double bpm = 120.0;
    bool syncOn = false;
    float customBlend = 0.0f;
    float chorusPhase = 0.0f, driftPhase = 0.0f;
};

// Builds ChannelProcessValues. The powers and the tempo division run only when
// their inputs change: each side keeps the inputs and results of its last call.
class ChannelValueBuilder
{
public:
    void prepare(double sampleRate) noexcept;
    ChannelProcessValues make(int side, const ChannelControlInputs& in) noexcept;

private:
    struct SideCache
    {
        float delay = -1.0f, depth = -1.0f, lowpass = -1.0f, highpass = -1.0f;
        double bpm = -1.0;
        int sync = -1;
        float delayMs = 0.0f, depthMs = 0.0f, lowpassHz = 0.0f, highpassHz = 0.0f;
        bool delayValid = false, depthValid = false, lowpassValid = false, highpassValid = false;

        float f = -1.0f, tame = -1.0f, superTame = -1.0f, cross = -1.0f, crossWild = -1.0f, comp = -1.0f;
        bool feedbackValid = false;
        float tameDrive = 0.0f, crossAmount = 0.0f, feedbackGain = 0.0f;

        // The whole record of the last call: most samples change only the phases.
        ChannelControlInputs lastInputs {};
        ChannelProcessValues lastValues {};
        bool lastValid = false;
    };

    double sampleRate = 44100.0;
    std::array<SideCache, 2> caches {};
};

// The glide of one voice's delay target: small continuous changes pass
// straight through, a jump is spread linearly over rampLength samples.
struct TapGlide
{
    float current = 0.0f;
    float lastTarget = 0.0f;
    int rampLength = 1;
    int remaining = 0;
    bool initialised = false;

    static int rampLengthFor(double sampleRate) noexcept;

    void clear() noexcept
    {
        current = 0.0f;
        lastTarget = 0.0f;
        remaining = 0;
        initialised = false;
    }

    float next(float target) noexcept
    {
        // The common case: no ramp running and a change too small to start one.
        if (initialised && remaining <= 0 && std::fabs(target - lastTarget) <= 0.035f)
        {
            current = lastTarget = target;
            return target;
        }

        if (! initialised)
        {
            current = lastTarget = target;
            remaining = 0;
            initialised = true;
            return target;
        }

        constexpr float floorMs = 0.22f;
        const bool crossing = (target > floorMs && lastTarget < floorMs) || (target < floorMs && lastTarget > floorMs);
        const float jump = target > lastTarget ? target - lastTarget : lastTarget - target;
        if (jump > 0.14f || (jump > 0.035f && crossing))
            remaining = rampLength;
        lastTarget = target;

        if (remaining <= 0)
        {
            current = target;
            return target;
        }

        current += (target - current) / static_cast<float>(remaining);
        --remaining;
        const float left = current - target;
        if (left <= 0.00005f && left >= -0.00005f)
        {
            current = target;
            remaining = 0;
        }
        return current;
    }
};

// The two chorus engines: delay lines, voice glides, feedback filters and the
// feedback memory, one set per side.
struct ChannelEngines
{
    std::array<DelayLine, 2> delayLines {};
    std::array<std::array<TapGlide, numTapsPerSide>, 2> customTapGlides {};
    std::array<std::array<TapGlide, numTapsPerSide>, 2> patternTapGlides {};
    std::array<OnePoleSection, 2> feedbackLowpass {};
    std::array<OnePoleSection, 2> feedbackHighpass {};
    std::array<float, 2> feedbackMemory {};
    bool delayLinesClear = true;

    // Sizes the lines and tunes glides and filters for a rate (allocates).
    void prepare(double sampleRate);

    // Everything back to silence.
    void reset() noexcept;

    // The engines' share of the wet path flush: feedback path and glides
    // cleared, delay lines zeroed unless they are known to be clear already.
    void flush() noexcept;

    // Feedback memory and both feedback filters cleared; the lines keep their contents.
    void clearFeedbackPath() noexcept;
    void clearGlides() noexcept;

    // One sample of one engine; returns its wet output. channel picks the
    // engine's state (any value > 0 is the right engine), rightSide the side's
    // constants, tables and custom taps.
    float processChannel(int channel, float leftIn, float rightIn, const ChannelProcessValues& values,
                         const CustomTapSnapshot& taps, const std::array<float, 2>& feedbackIn, bool rightSide) noexcept;

private:
    double sampleRate = 44100.0;
};
} // namespace jorv::qnt
