#pragma once

#include <juce_core/juce_core.h>

// What the DELAY and SPEED controls show and accept while SYNC is on: the
// names of the tempo divisions the processor plays. Each text names the row
// the processor picks for the value (the same rounding, halves to even), and
// each parser returns a value that picks the typed row back. Message thread.
namespace jorv::qnt::ui
{
// "delay" 0..127 spread over the 20 delay divisions ("1/4096" .. "1/32");
// a non-finite value counts as 0.
juce::String delayDivisionText(double value);

// A division ("1/64T", "1/128D") gives the value of the nearest delay
// division; a plain number 0..127 gives itself; anything else, or a division
// of no length, keeps `current`.
float delayDivisionValueFromText(const juce::String& text, float current);

// "speed": "OFF" at 0 and below, else one of the 33 rate divisions ("16/1" .. "1/128T").
juce::String speedDivisionText(double value);

// "OFF", "STOP" or "STOPPED" give 0; divisions, ratios and plain numbers are
// the processor's rate texts; anything else keeps `current`.
float speedDivisionValueFromText(const juce::String& text, float current);
} // namespace jorv::qnt::ui
