#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The INPUT and OUTPUT gains as the editor shows them and reads what the user
// types. Both read a bare number as decibels, the same as one followed by
// "dB"; "MUTE", "-INF" and "-INF DB" (any case) mute; a text without a number
// gives no value, so the gain stays where it was.
namespace jorv::qnt::ui
{
juce::String inputGainDisplayText(float value);
juce::String outputGainDisplayText(float value);

std::optional<float> typedInputGainValue(const juce::String& text);
std::optional<float> typedOutputGainValue(const juce::String& text);
} // namespace jorv::qnt::ui
