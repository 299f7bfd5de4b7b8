#include "editor/TypedCaptionText.h"

#include "plugin/core/TempoGrids.h"
#include "plugin/core/TextParsing.h"

#include <cmath>
#include <limits>

namespace jorv::qnt::ui
{
namespace
{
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

bool isStopWord(const juce::String& text)
{
    const auto t = text.trim().toUpperCase();
    return t == "OFF" || t == "STOP" || t == "STOPPED";
}

// A plain number and nothing else, or nothing.
std::optional<float> plainNumber(const juce::String& text)
{
    const float value = jorv::qnt::parsePlainControlValue(text, std::numeric_limits<float>::quiet_NaN(), 0.0f, 127.0f);
    return std::isfinite(value) ? std::optional<float>(value) : std::nullopt;
}

// The synced delay grid row nearest to a length in whole notes, on a log
// scale; the shorter row wins a tie.
int nearestDelayRow(double wholeNotes)
{
    const double target = std::log(wholeNotes);
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t row = 0; row < delaySyncDivisionGrid.size(); ++row)
    {
        const auto& division = delaySyncDivisionGrid[row];
        const double distance = std::abs(std::log((double) division.numerator / (double) division.denominator) - target);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (int) row;
        }
    }
    return best;
}
} // namespace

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
    return (text.substring(0, word->start) + " " + text.substring(word->start + word->length)).trim();
}

juce::String digitFilteredText(const juce::String& text) { return text.retainCharacters("0123456789.-/"); }

bool containsDecimalDigit(const juce::String& text) { return text.containsAnyOf("0123456789"); }

std::optional<float> syncedDelayValueFromText(const juce::String& text)
{
    bool ok = false;
    const float wholeNotes = jorv::qnt::parseMusicalDivisionValue(text, ok);
    if (ok && std::isfinite(wholeNotes) && wholeNotes > 0.0f)
    {
        // Rows sit 127 / 19 apart over the 0..127 scale.
        const double value = nearestDelayRow(wholeNotes) * 127.0 / (double) (delaySyncDivisionGrid.size() - 1);
        return (float) (std::round(value * 100.0) / 100.0);
    }
    return plainNumber(text);
}

std::optional<float> syncedSpeedValueFromText(const juce::String& text)
{
    if (isStopWord(text))
        return 0.0f;
    const float value = jorv::qnt::tempoDivisionValueFromText(text, std::numeric_limits<float>::quiet_NaN(), false);
    return std::isfinite(value) ? std::optional<float>(value) : std::nullopt;
}
} // namespace jorv::qnt::ui
