#include "editor/SyncDivisionTexts.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/ReadoutTexts.h"
#include "plugin/core/TempoGrids.h"
#include "plugin/core/TextParsing.h"

#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
// One delay division's share of the 0..127 range, as the single-precision
// factor the rows are spread with: the last row lands just below 127, where
// the processor's rounding still picks it.
constexpr float delayRowSpacing = 127.0f / 19.0f;
} // namespace

juce::String delayDivisionText(double value)
{
    const int row = mapping::delaySyncRow(std::isfinite(value) ? (float) value : 0.0f);
    return delaySyncDivisionGrid[(size_t) row].label;
}

float delayDivisionValueFromText(const juce::String& text, float current)
{
    const auto typed = text.trim();
    bool isDivision = false;
    const float wholeNotes = parseMusicalDivisionValue(typed, isDivision);
    if (! isDivision)
        return parsePlainControlValue(typed, current, 0.0f, 127.0f);
    if (! (wholeNotes > 0.0f))
        return current;
    return (float) nearestDivisionRow(delaySyncDivisionGrid, wholeNotes) * delayRowSpacing;
}

juce::String speedDivisionText(double value)
{
    if (value <= 0.0)
        return "OFF";
    return tempoDivisionLabelForValue(std::isfinite(value) ? (float) std::min(value, 127.0) : 0.0f, false);
}

float speedDivisionValueFromText(const juce::String& text, float current)
{
    const auto typed = text.trim().toUpperCase();
    if (typed == "OFF" || typed == "STOP" || typed == "STOPPED")
        return 0.0f;
    return tempoDivisionValueFromText(text, current, false);
}
} // namespace jorv::qnt::ui
