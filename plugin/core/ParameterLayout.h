#pragma once

#include "plugin/core/ParameterChoices.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace jorv::qnt
{
// The randomiser profiles "Light" .. "Fast", built once and shared by the
// layout and the randomiser page.
const juce::StringArray& randomScopeChoices();

// Rate factor of an LFO multiplier choice: nearest index (halves to even),
// clamped to 0..11, looked up in 1/8x .. 64x.
float lfoMultiplierAmountForIndex(float index) noexcept;

juce::StringArray makeLfoPageChoices();
juce::StringArray makeKeyTrackPageChoices();
juce::StringArray makeChorusDestinationChoices();
juce::StringArray makeEnvDestinationChoices();
juce::StringArray makeMidiChannelFilterChoices();

// The texts of a choice list, index order.
juce::StringArray makeChoiceTexts(ChoiceList list);
} // namespace jorv::qnt
