#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Value texts of the parameter families and the number formatting they share.
// Every text is written in the C locale, whatever the process locale is.
namespace jorv::qnt
{
// Fixed notation with the given number of decimals (C locale, point separator).
juce::String formatFixed(double value, int decimals);

juce::AudioParameterFloatAttributes monoFloatAttributes();
juce::AudioParameterFloatAttributes inputGainFloatAttributes();
juce::AudioParameterFloatAttributes outputGainFloatAttributes();
juce::AudioParameterFloatAttributes envSensitivityFloatAttributes();
juce::AudioParameterFloatAttributes bipolarMachineFloatAttributes();
juce::AudioParameterFloatAttributes midiNoteFloatAttributes();
juce::AudioParameterFloatAttributes keyTrackTransposeAttributes();

// Switch texts: the on-text when on, "Off" when off.
juce::AudioParameterBoolAttributes switchAttributes(const juce::String& onText);
} // namespace jorv::qnt
