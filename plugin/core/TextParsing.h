#pragma once

#include <juce_core/juce_core.h>

// Typed text to plain values. Parsing is forgiving: every function returns a
// value (a fixed one, or the caller's fallback, when the text cannot be read),
// never throws, never produces NaN itself, and reads numbers in the C locale.
namespace jorv::qnt
{
// The framework's number reader on the text as typed (leading white space, sign,
// digits, point, exponent; 0 when no number), with "nan" read as 0.
float readTypedNumber(const juce::String& text);

// True for text holding "DB" anywhere, or "MUTE", "-INF", "-INF DB" (any case).
bool textLooksLikeDecibels(const juce::String& text);

// The number left after deleting every character but "-+0123456789.": "-12.5 dB" gives -12.5.
float numericValueFromText(const juce::String& text);

// "a/b" with a and b positive finite numbers gives a / b and ok = true; otherwise 0.
float parseRatioValue(const juce::String& text, bool& ok);

// A musical length in whole notes: "1/4" 0.25, "1/8D" 0.1875, "1/8T" 1/12.
float parseMusicalDivisionValue(const juce::String& text, bool& ok);

// A plain number and nothing else but white space, clamped to minimum..maximum;
// anything else (empty, trailing characters, out of float range, non-finite) gives fallback.
float parsePlainControlValue(const juce::String& text, float fallback, float minimum, float maximum);

// Plain value of a synced rate from a division text ("1/4", "1/8D", "OFF") or a plain number.
float tempoDivisionValueFromText(const juce::String& text, float fallback, bool offAtZero);

// Parsers of the value-text families.
float monoValueFromText(const juce::String& text);
float bipolarValueFromText(const juce::String& text);
float midiNoteValueFromText(const juce::String& text);
float transposeValueFromText(const juce::String& text);
float envSensitivityValueFromText(const juce::String& text);
float inputGainValueFromText(const juce::String& text);
float outputGainValueFromText(const juce::String& text);
bool switchStateFromText(const juce::String& text);
} // namespace jorv::qnt
