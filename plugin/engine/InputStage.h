#pragma once

#include "plugin/engine/FastMath.h"
#include "plugin/engine/OnePoleSection.h"

#include <array>
#include <cmath>
#include <limits>

namespace jorv::qnt
{
// The window the chorus hears: two one-pole low-passes at the same edge, then a
// two-state high-pass. Both edges are always in force.
struct InputSculptFilter
{
    OnePoleSection lowA, lowB, high;

    // Tunes every section for a rate and leaves the window wide open
    // (low-pass at 0.43 x rate, high-pass at its 12 Hz floor) with clear states.
    void prepare(double sampleRate) noexcept;

    // Moves the edges; a non-finite edge keeps its sections as they are.
    // Edges equal to the last call's change nothing and return at once: the
    // controls stages call this every sample, mostly with the same edges.
    void setParameters(float lowpassHz, float highpassHz) noexcept
    {
        if (lowpassHz == lastLowpassHz && highpassHz == lastHighpassHz)
            return;
        moveEdges(lowpassHz, highpassHz);
    }

    // The low-pass and high-pass coefficients moveEdges would give these
    // edges at this filter's rate; a non-finite edge gives the coefficient
    // the filter holds.
    std::array<float, 2> coefficientsOf(float lowpassHz, float highpassHz) const noexcept;

    // The coefficients set directly: between control points they move
    // linearly, worked out at the points alone.
    void setCoefficients(float lowpass, float highpass) noexcept
    {
        lowA.coefficient = lowB.coefficient = lowpass;
        high.coefficient = highpass;
        lowA.cutoffHz = lowB.cutoffHz = high.cutoffHz = -1.0f;
        lastLowpassHz = lastHighpassHz = std::numeric_limits<float>::quiet_NaN();
    }

    float process(float x) noexcept;

    // Both channels' filters over n samples in turn: each side exactly as
    // process() would run it (left and right as two vector lanes). Given
    // lowpass and highpass (n each), sample k runs under those coefficients,
    // as after setCoefficients(lowpass[k], highpass[k]), instead of the held ones.
    static void processPairRun(InputSculptFilter& left, InputSculptFilter& right, const float* inL, const float* inR, float* outL,
                               float* outR, int n, const float* lowpass = nullptr, const float* highpass = nullptr) noexcept;

    void clear() noexcept;

private:
    void moveEdges(float lowpassHz, float highpassHz) noexcept;

    // The last call's edges (NaN, equal to nothing, until the first call).
    float lastLowpassHz = std::numeric_limits<float>::quiet_NaN();
    float lastHighpassHz = std::numeric_limits<float>::quiet_NaN();
};

// Linear gain of a plain "input" value: 0 for a muted control, else
// -60 dB .. +12 dB along the control's curve.
float inputGainOf(float inputValue) noexcept;

// Cutoff in Hz of a plain "inputFilter" or "inputHighpass" value at a rate.
float inputEdgeHzOf(float edgeValue, double sampleRate) noexcept;

// The conversions run per sample twice (envelope side and audio side) on values
// that rarely change, so each remembers its last input and result for the block.
struct InputGainCache
{
    float value = std::numeric_limits<float>::quiet_NaN();
    float gain = 0.0f;

    float gainOf(float v) noexcept
    {
        if (! (v == value))
        {
            value = v;
            gain = inputGainOf(v);
        }
        return gain;
    }
};

struct InputEdgeCache
{
    float lowValue = std::numeric_limits<float>::quiet_NaN();
    float lowHz = 0.0f;
    float highValue = std::numeric_limits<float>::quiet_NaN();
    float highHz = 0.0f;

    float lowpassHzOf(float v, double sampleRate) noexcept
    {
        if (! (v == lowValue))
        {
            lowValue = v;
            lowHz = inputEdgeHzOf(v, sampleRate);
        }
        return lowHz;
    }

    float highpassHzOf(float v, double sampleRate) noexcept
    {
        if (! (v == highValue))
        {
            highValue = v;
            highHz = inputEdgeHzOf(v, sampleRate);
        }
        return highHz;
    }
};
} // namespace jorv::qnt
