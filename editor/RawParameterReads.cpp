/*
 * Each read builds on the one before: the lookup yields an optional, the finite read turns none,
 * NaN and infinity into 0, and the switch compares that with 0.5, so a missing parameter reads as
 * off.
 */
#include "editor/RawParameterReads.h"

#include <cmath>

namespace jorv::qnt::ui
{
std::optional<float> rawParameterValue(const juce::AudioProcessorValueTreeState& state, const char* parameterId)
{
    if (const auto* raw = state.getRawParameterValue(parameterId))
        return raw->load();
    return std::nullopt;
}

float finiteRawValueOrZero(const juce::AudioProcessorValueTreeState& state, const char* parameterId)
{
    const auto value = rawParameterValue(state, parameterId);
    return value.has_value() && std::isfinite(*value) ? *value : 0.0f;
}

bool rawSwitchOn(const juce::AudioProcessorValueTreeState& state, const char* parameterId)
{
    return finiteRawValueOrZero(state, parameterId) >= 0.5f;
}
} // namespace jorv::qnt::ui
