#include "plugin/core/TextParsing.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/TempoGrids.h"
#include "plugin/core/ValueTexts.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace jorv::qnt
{
namespace
{
// Case conversion of ASCII letters only: the C library's towupper follows the
// process locale (a Turkish locale turns "i" into a dotted capital), which
// would make "-inf" or "on" depend on where the host runs.
juce::String asciiCase(const juce::String& text, bool upper)
{
    juce::String result;
    result.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (upper && c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        else if (! upper && c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        result += juce::String::charToString(c);
    }
    return result;
}

juce::String asciiUpper(const juce::String& text) { return asciiCase(text, true); }
juce::String asciiLower(const juce::String& text) { return asciiCase(text, false); }

bool isCSpace(juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Double to float without the undefined behaviour of converting a finite
// value beyond the float range: such a value becomes an infinity, as IEEE
// conversion would make it.
float narrowToFloat(double value) noexcept
{
    if (std::isfinite(value) && std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// The framework reader (juce::CharacterFunctions::readDoubleValue), which reads
// in the C locale whatever the process locale is.
float readFrameworkNumber(const juce::String& text) { return narrowToFloat(text.getDoubleValue()); }

// atoi's grammar: white space, an optional sign, decimal digits; 0 when none.
// Saturates instead of overflowing, so a long run of digits cannot misbehave.
long long readLeadingInteger(const juce::String& text) noexcept
{
    constexpr long long limit = 1000000000000LL;
    auto p = text.getCharPointer();
    while (isCSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = std::min(limit, magnitude * 10 + static_cast<long long>(*p - '0'));
    return negative ? -magnitude : magnitude;
}

float gainValueFromText(const juce::String& text, float (*valueForDb)(float) noexcept)
{
    const auto t = asciiUpper(text.trim());
    if (t == "MUTE" || t == "-INF" || t == "-INF DB")
        return 0.0f;
    const float n = numericValueFromText(t);
    if (textLooksLikeDecibels(t))
        return valueForDb(n);
    return std::clamp(n, 0.0f, 127.0f);
}
} // namespace

float readTypedNumber(const juce::String& text)
{
    const float value = readFrameworkNumber(text);
    return std::isnan(value) ? 0.0f : value;
}

bool textLooksLikeDecibels(const juce::String& text)
{
    const auto t = asciiUpper(text.trim());
    return t.contains("DB") || t == "MUTE" || t == "-INF" || t == "-INF DB";
}

float numericValueFromText(const juce::String& text)
{
    // Only signs, digits and points survive, so the reader can never see "nan" or "inf".
    return readFrameworkNumber(text.trim().retainCharacters("-+0123456789."));
}

float parseRatioValue(const juce::String& text, bool& ok)
{
    ok = false;
    const auto t = text.trim();
    const int slash = t.indexOfChar('/');
    if (slash <= 0)
        return 0.0f;

    const float a = readFrameworkNumber(t.substring(0, slash));
    const float b = readFrameworkNumber(t.substring(slash + 1));
    if (! (std::isfinite(a) && std::isfinite(b) && a > 0.0f && b > 0.0f))
        return 0.0f;

    ok = true;
    return a / b;
}

float parseMusicalDivisionValue(const juce::String& text, bool& ok)
{
    const auto t = asciiUpper(text.trim()).retainCharacters("0123456789./DT");
    if (t.isEmpty())
    {
        ok = false;
        return 0.0f;
    }

    const auto last = t.getLastCharacter();
    if (last == 'D' || last == 'T')
    {
        const float ratio = parseRatioValue(t.dropLastCharacters(1), ok);
        if (! ok)
            return 0.0f;
        return last == 'D' ? ratio * 1.5f : ratio * 2.0f / 3.0f;
    }
    return parseRatioValue(t, ok);
}

float parsePlainControlValue(const juce::String& text, float fallback, float minimum, float maximum)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return fallback;

    // strtof's grammar read with from_chars, which ignores the process locale:
    // an optional sign, then a decimal number, inf/nan, or a 0x hexadecimal number.
    const std::string s = trimmed.toStdString();
    const char* p = s.data();
    const char* const end = p + s.size();
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (p == end || *p == '+' || *p == '-')
        return fallback;

    float value = 0.0f;
    const bool hex = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    const auto result = hex ? std::from_chars(p + 2, end, value, std::chars_format::hex) : std::from_chars(p, end, value);
    if (result.ec != std::errc() || ! std::isfinite(value))
        return fallback;
    // strtof reports a result too small for a normal float as out of range as well.
    if (value != 0.0f && std::abs(value) < FLT_MIN)
        return fallback;
    if (! std::all_of(result.ptr, end, [](char c) { return isCSpace(static_cast<juce::juce_wchar>(c)); }))
        return fallback;

    return std::clamp(negative ? -value : value, minimum, maximum);
}

float tempoDivisionValueFromText(const juce::String& text, float fallback, bool offAtZero)
{
    const auto t = asciiUpper(text.trim());
    if (offAtZero && (t == "OFF" || t == "STOP" || t == "STOPPED"))
        return 0.0f;

    bool ok = false;
    const float wholeNotes = parseMusicalDivisionValue(t, ok);
    if (ok)
        return mapping::rateRowValue(nearestDivisionRow(tempoDivisionGrid, wholeNotes), offAtZero);
    return parsePlainControlValue(t, fallback, 0.0f, 127.0f);
}

float monoValueFromText(const juce::String& text) { return std::clamp(readTypedNumber(text), 0.0f, 127.0f); }

float bipolarValueFromText(const juce::String& text) { return std::clamp(readTypedNumber(text), -127.0f, 127.0f); }

float midiNoteValueFromText(const juce::String& text)
{
    const auto t = text.trim();
    if (t.isNotEmpty() && t.containsOnly("0123456789"))
        return static_cast<float>(std::clamp(readLeadingInteger(t), 0LL, 127LL));

    const auto typed = asciiUpper(t);
    for (int note = 0; note < 128; ++note)
        if (midiNoteName(note) == typed) // the names are upper case already
            return static_cast<float>(note);
    return 60.0f;
}

float transposeValueFromText(const juce::String& text)
{
    return static_cast<float>(std::clamp(readLeadingInteger(text), -48LL, 48LL));
}

float envSensitivityValueFromText(const juce::String& text)
{
    const float n = numericValueFromText(text);
    const float value = textLooksLikeDecibels(text) ? mapping::detectorGainValueForDb(n) : n;
    return std::clamp(value, 0.0f, 127.0f);
}

float inputGainValueFromText(const juce::String& text) { return gainValueFromText(text, mapping::inputGainValueForDb); }

float outputGainValueFromText(const juce::String& text) { return gainValueFromText(text, mapping::outputGainValueForDb); }

bool switchStateFromText(const juce::String& text)
{
    const auto t = asciiLower(text.trim());
    return t == "on" || t == "yes" || t == "true" || t == "1";
}
} // namespace jorv::qnt
