#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Value texts of the parameter families and the number formatting they share
// with the readouts. Every text is written in the C locale, whatever the
// process locale is, so a host running in German still shows "54.00".
namespace jorv::qnt
{
// Fixed notation with the given number of decimals: the C library's "%.*f"
// in the C locale (point separator, a negative zero keeps its minus sign).
juce::String formatFixed(double value, int decimals);

// "+" for a level >= 0, the level with the given decimals, " dB"; non-finite reads as 0.
juce::String signedDecibelText(float decibels, int decimals);

// "12.34 Hz", "123.4 Hz", "1.23 kHz", "12.3 kHz"; anything not positive reads "0.00 Hz".
juce::String formatFrequency(float hz);

// "12.3 ms" below 0.1 s, "1.23 s" below 10 s, "12.3 s" above.
juce::String formatSeconds(float seconds);

// A length in sixteenth notes as bars, beats or sixteenths; "tempo off" when not positive.
juce::String formatTempoLength(float sixteenths);

// Sharp note name with octave, note 60 being "C3" and note 0 "C-2"; clamped to 0..127.
juce::String midiNoteName(int note);

juce::AudioParameterFloatAttributes monoFloatAttributes();
juce::AudioParameterFloatAttributes inputGainFloatAttributes();
juce::AudioParameterFloatAttributes outputGainFloatAttributes();
juce::AudioParameterFloatAttributes envSensitivityFloatAttributes();
juce::AudioParameterFloatAttributes bipolarMachineFloatAttributes();
juce::AudioParameterFloatAttributes midiNoteFloatAttributes();
juce::AudioParameterFloatAttributes keyTrackTransposeAttributes();

// The float class's own number text and parsing, except that typed "nan"
// gives 0 (clamped into the range) instead of reaching the parameter.
juce::AudioParameterFloatAttributes frameworkFloatAttributes();

// Switch texts: the on-text when on, "Off" when off; the maximum length is ignored.
juce::AudioParameterBoolAttributes switchAttributes(const juce::String& onText);
} // namespace jorv::qnt
