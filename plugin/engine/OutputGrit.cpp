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
}

void OutputGrit::updateShape(float grit) noexcept
{
    const float a = std::isfinite(grit) ? std::clamp(grit / 127.0f, 0.0f, 1.0f) : 0.0f;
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
}

float OutputGrit::crush(GritState& state, float x, float grit) noexcept
{
    if (grit != shape.grit)
        updateShape(grit);

    if (! state.holdStarted || ! (state.holdPhase < 1.0f))
    {
        state.heldSample = x;
        state.holdPhase = std::isfinite(state.holdPhase) ? state.holdPhase - std::trunc(state.holdPhase) : 0.0f;
        state.holdStarted = true;
    }
    state.holdPhase += shape.step;

    const float held = state.heldSample;
    const float quantised = std::round(shape.levels * held) / shape.levels;
    const float crushed = held + (quantised - held) * shape.weight;
    float y = x + (crushed - x) * shape.blend;
    y *= shape.drive;
    y = y / (1.0f + 0.72f * std::fabs(y));
    return std::clamp(y, -1.8f, 1.8f);
}
} // namespace jorv::qnt
