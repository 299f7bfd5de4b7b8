/*
 * Turns numeric values into display text and pairs that text with the parsers that read it back.
 * The formatters build on formatFixed, whose output does not depend on the process locale. On top
 * of them sit small adapters with the (value, maximum length) signature the framework calls, and
 * the attribute factories join each adapter to a parser from TextParsing. The two halves of a pair
 * must stay in step: a change to a suffix, a sign or a note name here can change what the parser
 * makes of the same text.
 */
#include "plugin/core/ValueTexts.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/Rounding.h"
#include "plugin/core/TextParsing.h"

#include <array>
#include <charconv>

namespace jorv::qnt
{
juce::String formatFixed(double value, int decimals)
{
    // Room for the widest double in fixed notation (309 digits) plus sign, point and decimals.
    char buffer[352];
    // The limit of 20 decimals keeps the longest text at 1 + 309 + 1 + 20 = 331 characters, inside
    // the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed,
                                      std::clamp(decimals, 0, 20));
    if (result.ec != std::errc())
        return "0";
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    return juce::String(buffer, static_cast<size_t>(result.ptr - buffer));
}

juce::String signedDecibelText(float decibels, int decimals)
{
    // Adding +0 turns a negative zero into a positive one, so zero never reads "+-0.0".
    const float level = std::isfinite(decibels) ? decibels + 0.0f : 0.0f;
    return (level >= 0.0f ? "+" : "") + formatFixed(level, decimals) + " dB";
}

juce::String formatFrequency(float hz)
{
    if (! (std::isfinite(hz) && hz > 0.0f))
        return "0.00 Hz";
    if (hz >= 1000.0f)
        return formatFixed(hz / 1000.0f, hz < 10000.0f ? 2 : 1) + " kHz";
    return formatFixed(hz, hz >= 100.0f ? 1 : 2) + " Hz";
}

juce::String formatSeconds(float seconds)
{
    // NaN, infinite and negative lengths all become 0 and read "0.0 ms".
    const float s = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    if (s < 0.1f)
        return formatFixed(s * 1000.0f, 1) + " ms";
    return formatFixed(s, s < 10.0f ? 2 : 1) + " s";
}

juce::String formatTempoLength(float sixteenths)
{
    if (! (std::isfinite(sixteenths) && sixteenths > 0.0f))
        return "tempo off";

    const auto count = [](float amount, const char* one, const char* many)
    {
        return formatFixed(amount, amount >= 10.0f ? 1 : 2) + (amount == 1.0f ? one : many);
    };

    // A beat is four sixteenths and a bar is four beats: 24 sixteenths are 6 beats or 1.5 bars and
    // read "1.50 bars", while 6 sixteenths stay below a bar and read "1.50 beats".
    const float beats = sixteenths / 4.0f;
    const float bars = beats / 4.0f;
    if (bars >= 1.0f)
        return count(bars, " bar", " bars");
    if (beats >= 1.0f)
        return count(beats, " beat", " beats");
    return formatFixed(sixteenths, 2) + " 16ths";
}

juce::String midiNoteName(int note)
{
    // midiNoteValueFromText compares upper-cased typed text with these names, so they must stay
    // upper case and distinct.
    static constexpr std::array<const char*, 12> names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Clamping first keeps the remainder a valid index. Note 61 gives 61 % 12 = 1 and 61 / 12 - 2
    // = 3, hence "C#3".
    const int n = std::clamp(note, 0, 127);
    return juce::String(names[static_cast<size_t>(n % 12)]) + juce::String(n / 12 - 2);
}

namespace
{
juce::String twoDecimalsText(float value, int) { return formatFixed(value, 2); }

juce::String midiNoteText(float value, int) { return midiNoteName(discreteIndex(value, 0, 127)); }

juce::String transposeText(float value, int)
{
    const int semitones = discreteIndex(value, -48, 48);
    // Only positive values need a sign added: negative ones bring their own, and zero stays a bare
    // "0".
    return semitones > 0 ? "+" + juce::String(semitones) : juce::String(semitones);
}

juce::String envSensitivityText(float value, int) { return signedDecibelText(mapping::detectorGainDb(value), 1); }

juce::String inputGainText(float value, int)
{
    // The " dB" ending matters when the text is read back: gainValueFromText converts a number
    // from decibels only if it finds "DB", and otherwise takes it as a plain 0..127 value. "MUTE"
    // reads back as 0.
    return mapping::isGainMuted(value) ? juce::String("MUTE") : signedDecibelText(mapping::inputGainDb(value), 1);
}

juce::String outputGainText(float value, int)
{
    return mapping::isGainMuted(value) ? juce::String("MUTE") : signedDecibelText(mapping::outputGainDb(value), 1);
}

juce::AudioParameterFloatAttributes floatFamily(juce::String (*toText)(float, int), float (*fromText)(const juce::String&))
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction(toText).withValueFromStringFunction(fromText);
}
} // namespace

juce::AudioParameterFloatAttributes monoFloatAttributes() { return floatFamily(twoDecimalsText, monoValueFromText); }
// Shares its text with the mono family; only the parser differs, accepting -127..127 instead of
// 0..127.
juce::AudioParameterFloatAttributes bipolarMachineFloatAttributes() { return floatFamily(twoDecimalsText, bipolarValueFromText); }
juce::AudioParameterFloatAttributes midiNoteFloatAttributes() { return floatFamily(midiNoteText, midiNoteValueFromText); }
juce::AudioParameterFloatAttributes keyTrackTransposeAttributes() { return floatFamily(transposeText, transposeValueFromText); }
juce::AudioParameterFloatAttributes inputGainFloatAttributes() { return floatFamily(inputGainText, inputGainValueFromText); }
juce::AudioParameterFloatAttributes outputGainFloatAttributes() { return floatFamily(outputGainText, outputGainValueFromText); }

juce::AudioParameterFloatAttributes envSensitivityFloatAttributes()
{
    return floatFamily(envSensitivityText, envSensitivityValueFromText);
}

juce::AudioParameterFloatAttributes frameworkFloatAttributes()
{
    return juce::AudioParameterFloatAttributes().withValueFromStringFunction(readTypedNumber);
}

juce::AudioParameterBoolAttributes switchAttributes(const juce::String& onText)
{
    // The lambda keeps its own copy of onText, because it can be called long after the caller's
    // string is gone.
    return juce::AudioParameterBoolAttributes()
        .withStringFromValueFunction([onText](bool on, int) { return on ? onText : juce::String("Off"); })
        .withValueFromStringFunction(switchStateFromText);
}
} // namespace jorv::qnt
