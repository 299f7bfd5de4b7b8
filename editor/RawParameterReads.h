#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// How the editor reads a parameter's plain value straight from the state's
// raw value, without a host round trip. Message thread.
namespace jorv::qnt::ui
{
// The raw plain value, or none when the state has no such parameter.
std::optional<float> rawParameterValue(const juce::AudioProcessorValueTreeState& state, const char* parameterId);
// The raw plain value; 0 when the parameter is missing or its value not finite.
float finiteRawValueOrZero(const juce::AudioProcessorValueTreeState& state, const char* parameterId);
// A switch is on when its raw value is finite and at least 0.5.
bool rawSwitchOn(const juce::AudioProcessorValueTreeState& state, const char* parameterId);
} // namespace jorv::qnt::ui
