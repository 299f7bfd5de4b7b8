#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What a caption's typed text says: the side it names and the value text
// left for the control's parser. Pure functions, any thread.
namespace jorv::qnt::ui
{
// The first whole word (a run of letters and "+", any case) that names a
// side: L, LEFT, R, RIGHT give 1 and 2; L+R, LR, LINK, BOTH, MID, CENTER,
// CENTRE give 0 (linked).
struct ScopeWord
{
    int scope = 0;
    int start = 0;  // where the word starts in the text
    int length = 0; // its length in characters
};
std::optional<ScopeWord> findScopeWord(const juce::String& text);

// The side the text names, else `currentScope` limited to 0..2.
int scopeFromTypedText(const juce::String& text, int currentScope);

// The text without its side word, trimmed.
juce::String textWithoutScopeWord(const juce::String& text);

// Only the characters "0123456789.-/" of the text.
juce::String digitFilteredText(const juce::String& text);
bool containsDecimalDigit(const juce::String& text);

// A tempo-synced delay time: a division such as "1/64D" lands on the nearest
// row of the synced delay grid (the plain value whose row it is, to the
// parameter's 0.01 step); a plain number is read as a value. Nothing for any
// other text.
std::optional<float> syncedDelayValueFromText(const juce::String& text);

// A tempo-synced chorus speed: "OFF", "STOP" or "STOPPED" stop it (0), a
// division lands on its rate row, a plain number is read as a value.
std::optional<float> syncedSpeedValueFromText(const juce::String& text);
} // namespace jorv::qnt::ui
