#pragma once

#include <array>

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
    float processOutputGritSample(int channel, float sample, float grit) noexcept;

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

    double sampleRate = 44100.0;
    std::array<GritState, 2> gritStates {};
    Shape shape {};
};
} // namespace jorv::qnt
