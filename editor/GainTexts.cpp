/*
 * Converts gains between the stored value and decibel text, with one shared formatter and one
 * shared parser that the input and output versions feed with their own mapping.
 */
#include "editor/GainTexts.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/TextParsing.h"
#include "plugin/core/ValueTexts.h"

namespace jorv::qnt::ui
{
namespace
{
juce::String gainText(float value, float decibels)
{
    return jorv::qnt::mapping::isGainMuted(value) ? juce::String("MUTE") : jorv::qnt::signedDecibelText(decibels, 1);
}

std::optional<float> typedGain(const juce::String& text, float (*valueForDb)(float) noexcept)
{
    // Trimming and upper-casing let " -inf db " match. The mute words are compared before the
    // digit test, which would otherwise turn them away as having no number; callers must keep an
    // empty result apart from 0, which is a real value.
    const auto t = text.trim().toUpperCase();
    if (t == "MUTE" || t == "-INF" || t == "-INF DB")
        return 0.0f;
    if (! t.containsAnyOf("0123456789"))
        return std::nullopt;
    return valueForDb(jorv::qnt::numericValueFromText(t));
}
} // namespace

juce::String inputGainDisplayText(float value) { return gainText(value, jorv::qnt::mapping::inputGainDb(value)); }

juce::String outputGainDisplayText(float value) { return gainText(value, jorv::qnt::mapping::outputGainDb(value)); }

std::optional<float> typedInputGainValue(const juce::String& text)
{
    return typedGain(text, jorv::qnt::mapping::inputGainValueForDb);
}

std::optional<float> typedOutputGainValue(const juce::String& text)
{
    return typedGain(text, jorv::qnt::mapping::outputGainValueForDb);
}
} // namespace jorv::qnt::ui
