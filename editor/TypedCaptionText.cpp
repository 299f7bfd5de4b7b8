/*
 * Reads what a user types into a caption: which side it is meant for, and what value is left once
 * that word is removed. findScopeWord does the search for both scopeFromTypedText and
 * textWithoutScopeWord, so they agree on the word. The synced readers wrap the division parsers
 * and report unreadable text as no value.
 */
#include "editor/TypedCaptionText.h"

#include "editor/SyncDivisionTexts.h"

#include <cmath>
#include <limits>

namespace jorv::qnt::ui
{
namespace
{
// The plus sign counts as a letter so that "L+R" stays one word instead of reading as "L".
bool isWordCharacter(juce::juce_wchar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '+'; }

int scopeOfWord(const juce::String& word)
{
    const auto w = word.toUpperCase();
    for (const char* linked : { "L+R", "LR", "LINK", "BOTH", "MID", "CENTER", "CENTRE" })
        if (w == linked)
            return 0;
    if (w == "L" || w == "LEFT")
        return 1;
    if (w == "R" || w == "RIGHT")
        return 2;
    return -1;
}
} // namespace

// Whole words are compared and the first match wins: "0.5 L" gives scope 1 at position 4 with
// length 1, while "LEVEL" gives nothing.
std::optional<ScopeWord> findScopeWord(const juce::String& text)
{
    const int n = text.length();
    for (int i = 0; i < n;)
    {
        if (! isWordCharacter(text[i]))
        {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && isWordCharacter(text[end]))
            ++end;
        const int scope = scopeOfWord(text.substring(i, end));
        if (scope >= 0)
            return ScopeWord { scope, i, end - i };
        i = end;
    }
    return std::nullopt;
}

int scopeFromTypedText(const juce::String& text, int currentScope)
{
    if (const auto word = findScopeWord(text))
        return word->scope;
    return juce::jlimit(0, 2, currentScope);
}

juce::String textWithoutScopeWord(const juce::String& text)
{
    const auto word = findScopeWord(text);
    if (! word)
        return text.trim();
    // The space keeps the parts from joining, so "12L5" becomes "12 5" and not "125".
    return (text.substring(0, word->start) + " " + text.substring(word->start + word->length)).trim();
}

juce::String digitFilteredText(const juce::String& text) { return text.retainCharacters("0123456789.-/"); }

bool containsDecimalDigit(const juce::String& text) { return text.containsAnyOf("0123456789"); }

// The division readers of the synced DELAY and SPEED sliders, with "nothing"
// where they would keep the slider's value.
std::optional<float> syncedDelayValueFromText(const juce::String& text)
{
    // The parser returns its second argument for text it cannot read, so passing NaN makes that
    // case recognisable.
    const float value = delayDivisionValueFromText(text, std::numeric_limits<float>::quiet_NaN());
    if (! std::isfinite(value))
        return std::nullopt;
    return (float) (std::round((double) value * 100.0) / 100.0); // the parameter's 0.01 step
}

std::optional<float> syncedSpeedValueFromText(const juce::String& text)
{
    const float value = speedDivisionValueFromText(text, std::numeric_limits<float>::quiet_NaN());
    // "OFF" gives 0, which is finite and so remains a value, distinct from nothing.
    return std::isfinite(value) ? std::optional<float>(value) : std::nullopt;
}
} // namespace jorv::qnt::ui
