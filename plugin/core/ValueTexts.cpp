#include "plugin/core/ValueTexts.h"

#include "plugin/core/Rounding.h"

#include <charconv>

namespace jorv::qnt
{
juce::String formatFixed(double value, int decimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return juce::String(buffer, static_cast<size_t>(result.ptr - buffer));
}

namespace
{
juce::String twoDecimals(float value, int) { return formatFixed(static_cast<double>(value), 2); }

float plainNumber(const juce::String& text)
{
    // Placeholder parser; the typed-entry rules replace it.
    return static_cast<float>(text.getDoubleValue());
}
} // namespace

juce::AudioParameterFloatAttributes monoFloatAttributes()
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction(twoDecimals).withValueFromStringFunction(plainNumber);
}

juce::AudioParameterFloatAttributes inputGainFloatAttributes() { return monoFloatAttributes(); }
juce::AudioParameterFloatAttributes outputGainFloatAttributes() { return monoFloatAttributes(); }
juce::AudioParameterFloatAttributes envSensitivityFloatAttributes() { return monoFloatAttributes(); }
juce::AudioParameterFloatAttributes bipolarMachineFloatAttributes() { return monoFloatAttributes(); }
juce::AudioParameterFloatAttributes midiNoteFloatAttributes() { return monoFloatAttributes(); }
juce::AudioParameterFloatAttributes keyTrackTransposeAttributes() { return monoFloatAttributes(); }

juce::AudioParameterBoolAttributes switchAttributes(const juce::String& onText)
{
    return juce::AudioParameterBoolAttributes()
        .withStringFromValueFunction([onText](bool on, int) { return on ? onText : juce::String("Off"); })
        .withValueFromStringFunction([](const juce::String& text)
        {
            const auto t = text.trim().toLowerCase();
            return t == "on" || t == "yes" || t == "true" || t == "1";
        });
}
} // namespace jorv::qnt
