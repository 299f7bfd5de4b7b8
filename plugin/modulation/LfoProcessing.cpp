#include "plugin/engine/AudioEngine.h"

#include <limits>

// The six LFOs as processor members: reading their settings per block and
// advancing their states on the audio thread (the oscillator itself is
// modulation/LfoOscillator.cpp).

using namespace jorv::qnt;

AudioEngine::LfoRuntimeValues AudioEngine::readLfoRuntimeValues(int lfoIndex) const noexcept
{
    const auto& pointers = rawParameterPointers.lfos[(size_t) std::clamp(lfoIndex, 0, numLfos - 1)];
    const auto read = [](ParameterValuePointer pointer) { return readParameter(pointer, std::numeric_limits<float>::quiet_NaN()); };

    LfoRuntimeValues values;
    for (int c = 0; c < numLfoColumns; ++c)
        values.column(c) = read(pointers.columns[(size_t) c]);
    values.sync = read(pointers.sync);
    values.playReset = read(pointers.playReset);
    return sanitiseLfoRuntimeValues(values);
}

float AudioEngine::processLfo(int lfoIndex, const LfoRuntimeValues& values, const HostTiming& timing, bool synced,
                                        bool triggerEvent, bool playResetEvent, double beatPosition) noexcept
{
    // The samples since the previous control point first, under this point's
    // settings (no event falls among them: every event has a point of its
    // own), then this point's own sample with its events.
    const int i = std::clamp(lfoIndex, 0, numLfos - 1);
    const int between = std::max(engine.controlStep.samples - 1, 0);
    return stepLfoToPoint(lfoStates[(size_t) i], i, values, timing, synced, engine.controlStep.pointIndex - between, between,
                          triggerEvent, playResetEvent, beatPosition, lfoRates);
}

float AudioEngine::previewLfo(int lfoIndex, const LfoRuntimeValues& values) const noexcept
{
    return previewLfoOutput(lfoStates[(size_t) std::clamp(lfoIndex, 0, numLfos - 1)], values, lfoRates);
}

// Block start: the six LFOs' settings, read once from the parameters.
void AudioEngine::readLfoBlockValues(BlockContext& block) noexcept
{
    for (int i = 0; i < numLfos; ++i)
        block.lfoValues[(size_t) i] = readLfoRuntimeValues(i);
}
