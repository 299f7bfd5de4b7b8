#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace jorv::qnt
{
// Hold state of one output side's grit.
struct GritState
{
    float holdPhase = 1.0f;   // a new sample is taken when it reaches 1
    float heldSample = 0.0f;
    bool holdStarted = false; // a sample was taken since the last reset
};

// Low-rate, low-resolution converter character for the wet signal: sample and
// hold at a reduced rate, coarser quantisation, blended back with a little
// drive. One state per output side.
class OutputGrit
{
public:
    void prepare(double sampleRate) noexcept;
    void reset() noexcept;

    // channel 0 or 1 (any value above 0); grit is the smoothed 0..127 control.
    // Silence and grit off are handled here, inline; the rest out of line.
    float processOutputGritSample(int channel, float sample, float grit) noexcept
    {
        auto& state = gritStates[channel > 0 ? 1 : 0];
        const float x = std::isfinite(sample) ? std::clamp(sample, -8.0f, 8.0f) : 0.0f;

        // Silence restarts the hold, so digital silence stays silent at any grit.
        if (std::fabs(x) <= 0.000003f)
        {
            state = { 1.0f, 0.0f, true };
            return 0.0f;
        }

        const float a = std::isfinite(grit) ? std::clamp(grit / 127.0f, 0.0f, 1.0f) : 0.0f;
        if (a <= 0.0001f)
        {
            state = { 1.0f, x, true };
            return x;
        }
        return crush(state, x, grit);
    }

    const GritState& state(int channel) const noexcept { return gritStates[channel > 0 ? 1 : 0]; }

private:
    // What one grit value implies; recomputed only when the value changes.
    struct Shape
    {
        float grit = -1.0f;
        float amountOfGrit = 0.0f; // a
        float step = 1.0f;         // hold phase advance per sample
        float weight = 0.0f;       // smoothstep of a
        float levels = 1.0f;       // quantisation levels
        float blend = 0.0f;        // how far the crushed signal replaces the input
        float drive = 1.0f;
    };

    void updateShape(float grit) noexcept;
    float crush(GritState& state, float x, float grit) noexcept;

    double sampleRate = 44100.0;
    std::array<GritState, 2> gritStates {};
    Shape shape {};
};
} // namespace jorv::qnt
