#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace jorv::qnt::ui
{
// A page writes a plain value to a host parameter: nothing for an unknown ID,
// a non-finite value or one the parameter already holds (within 1e-5 of its
// normalised range); otherwise the normalised value, limited to 0..1, inside
// its own begin/end gesture when asked.
void writePagePlainValue(juce::AudioProcessorValueTreeState& parameters, const char* parameterId, float plainValue, bool withGesture);
} // namespace jorv::qnt::ui
