#pragma once

#include <juce_core/juce_core.h>

// What a plain value means physically, for tooltips and readouts. Pure
// functions of their arguments, callable from any thread.
namespace jorv::qnt
{
juce::String describeDelay(float value, double bpm, bool sync);
juce::String describeDepth(float depth, float delay);
juce::String describeChorusSpeed(float value, double bpm, bool sync);
juce::String describeLowpass(float value, double sampleRate);
juce::String describeHighpass(float value, double sampleRate);
juce::String describeInputFilter(float value, double sampleRate);
juce::String describeInputHighpass(float value, double sampleRate);
juce::String describeOutputGain(float value);
juce::String describeEnvAttack(float value);
juce::String describeEnvHold(float value);
juce::String describeEnvRelease(float value);
juce::String describeEnvThreshold(float value);
juce::String describeEnvSensitivity(float value);
// The synced-rate label of a plain value ("1/4", "1/8D", "OFF"); its inverse
// is tempoDivisionValueFromText (core/TextParsing.h).
juce::String tempoDivisionLabelForValue(float value, bool offAtZero);
} // namespace jorv::qnt
