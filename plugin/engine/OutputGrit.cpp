#include "plugin/engine/OutputGrit.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
void OutputGrit::prepare(double rate) noexcept
{
    sampleRate = std::isfinite(rate) ? rate : 44100.0;
    shape = {};
    reset();
}

void OutputGrit::reset() noexcept
{
    gritStates = {};
    crushedHeld = {};
    holdsRestarted = false;
}

void OutputGrit::updateShape(float grit) noexcept
{
    const float a = amountOf(grit);
    const float rate = static_cast<float>(sampleRate);
    const float rateTop = std::min(35700.0f, std::clamp(rate, 8000.0f, 768000.0f));
    const float rateBottom = std::min(0.45f * rateTop, 4200.0f);
    const float holdRate = rateBottom * std::pow(std::max(rateTop / rateBottom, 1.0f), 1.0f - std::pow(a, 1.18f));

    shape.grit = grit;
    shape.amountOfGrit = a;
    shape.step = std::clamp(holdRate / rate, 0.0001f, 1.0f);
    shape.weight = a * a * (3.0f - 2.0f * a);
    shape.levels = std::exp2(std::clamp(15.5f - 7.0f * std::pow(a, 1.35f), 8.5f, 15.5f));
    shape.blend = std::clamp((0.12f + 0.86f * a) * shape.weight, 0.0f, 0.92f);
    shape.drive = std::max(1.0f + 0.18f * a, 0.01f);

    // A side whose hold is due takes a new sample before it reads this, so
    // recomputing both is always right.
    crushedHeld[0] = quantisedHeld(gritStates[0].heldSample);
    crushedHeld[1] = quantisedHeld(gritStates[1].heldSample);
}

float OutputGrit::quantisedHeld(float held) const noexcept
{
    // |levels x held| < 2^19: within roundBounded's range.
    const float quantised = fastmath::roundBounded(shape.levels * held) / shape.levels;
    return held + (quantised - held) * shape.weight;
}

// Takes a new held sample when the hold phase has come round, then advances
// it. Returns the held sample after quantisation and weighting.
inline float OutputGrit::advanceHold(int channel, float x) noexcept
{
    auto& state = gritStates[static_cast<size_t>(channel)];
    holdsRestarted = false;
    if (! state.holdStarted || ! (state.holdPhase < 1.0f))
    {
        state.heldSample = x;
        // The phase stays below 2 (the step is at most 1), so the whole part
        // fits an int; a non-finite phase starts over.
        state.holdPhase = std::isfinite(state.holdPhase) && std::fabs(state.holdPhase) < 2147483648.0f
                              ? state.holdPhase - static_cast<float>(static_cast<std::int32_t>(state.holdPhase))
                              : 0.0f;
        state.holdStarted = true;
        state.holdPhase += shape.step;
        return crushedHeld[static_cast<size_t>(channel)] = quantisedHeld(x);
    }
    state.holdPhase += shape.step;
    return crushedHeld[static_cast<size_t>(channel)];
}

float OutputGrit::crush(int channel, float x) noexcept
{
    const float crushed = advanceHold(channel, x);
    float y = x + (crushed - x) * shape.blend;
    y *= shape.drive;
    y = y / (1.0f + 0.72f * std::fabs(y));
    return std::clamp(y, -1.8f, 1.8f);
}
} // namespace jorv::qnt
