// The host parameters, built row by row from the parameter table.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/ParameterLayout.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/core/ParameterTable.h"
#include "plugin/core/Rounding.h"
#include "plugin/core/ValueTexts.h"

namespace jorv::qnt
{
namespace
{
// Copies a fixed array of C strings into a JUCE string array in the same order. The position of a
// text is the value its choice parameter holds, so reordering the source array changes what an
// index means.
template <size_t size>
juce::StringArray toStringArray(const std::array<const char*, size>& texts)
{
    juce::StringArray array;
    for (const char* text : texts)
        array.add(text);
    return array;
}
} // namespace

// Hands out a reference to a function-local static, which is built on the first call and lives
// until the program ends. Callers may therefore keep the reference, while makeChoiceTexts returns
// its own copy.
const juce::StringArray& randomScopeChoices()
{
    static const juce::StringArray list = toStringArray(choices::randomScopes);
    return list;
}

float lfoMultiplierAmountForIndex(float index) noexcept
{
    static constexpr float amounts[] { 0.125f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f };
    // The last argument, 4, is the position of the 1.0 factor and also the default index of the
    // lfo1Mult to lfo6Mult rows. An index of 5 gives 1.5. The bounds 0 and 11 are tied to the
    // twelve entries above and have to change with them.
    return amounts[discreteIndex(index, 0, 11, 4)];
}

juce::StringArray makeLfoPageChoices() { return toStringArray(choices::lfoPages); }
juce::StringArray makeKeyTrackPageChoices() { return toStringArray(choices::keyTrackPages); }
juce::StringArray makeChorusDestinationChoices() { return toStringArray(choices::chorusDestinations); }

juce::StringArray makeEnvDestinationChoices()
{
    // The list is head, then a block of columns per LFO, then tail. An entry added to the head or
    // to the columns shifts the index of those after it.
    auto list = toStringArray(choices::envDestinationHead);
    // LFOs count from 1 in the texts, so the first block reads "L1 " plus each column name, then
    // "L2 " and so on.
    for (int lfo = 1; lfo <= choices::envDestinationLfos; ++lfo)
        for (const char* column : choices::envDestinationLfoColumns)
            list.add("L" + juce::String(lfo) + " " + column);
    list.addArray(toStringArray(choices::envDestinationTail));
    return list;
}

juce::StringArray makeMidiChannelFilterChoices()
{
    // "ALL" takes index 0, which makes the index of each later entry equal to its channel number:
    // index 3 is channel 3.
    juce::StringArray list { "ALL" };
    // The entry count includes "ALL", so the last channel is one less than the count.
    for (int channel = 1; channel < choices::midiChannelEntries; ++channel)
        list.add(juce::String(channel));
    return list;
}

juce::StringArray makeChoiceTexts(ChoiceList list)
{
    // No default label is present, so a compiler can warn when a new ChoiceList value has no case
    // here.
    switch (list)
    {
        case ChoiceList::inputFilterModes: return toStringArray(choices::inputFilterModes);
        case ChoiceList::randomScopes: return randomScopeChoices();
        case ChoiceList::envSources: return toStringArray(choices::envSources);
        case ChoiceList::envDestinations: return makeEnvDestinationChoices();
        case ChoiceList::envTriggers: return toStringArray(choices::envTriggers);
        case ChoiceList::monoModes: return toStringArray(choices::monoModes);
        case ChoiceList::lfoPages: return makeLfoPageChoices();
        case ChoiceList::keyTrackPages: return makeKeyTrackPageChoices();
        case ChoiceList::chorusDestinations: return makeChorusDestinationChoices();
        case ChoiceList::lfoTriggers: return toStringArray(choices::lfoTriggers);
        case ChoiceList::lfoWaves: return toStringArray(choices::lfoWaves);
        case ChoiceList::lfoMultipliers: return toStringArray(choices::lfoMultipliers);
        case ChoiceList::lfoPlayResets: return toStringArray(choices::lfoPlayResets);
        case ChoiceList::keyTrackModes: return toStringArray(choices::keyTrackModes);
        case ChoiceList::midiChannels: return makeMidiChannelFilterChoices();
        case ChoiceList::none: break;
    }
    // Reached for ChoiceList::none, the value carried by float and toggle rows; the result is an
    // empty list.
    return {};
}
} // namespace jorv::qnt

namespace
{
using namespace jorv::qnt;

juce::AudioParameterFloatAttributes floatAttributes(ValueText text)
{
    switch (text)
    {
        case ValueText::inputGain: return inputGainFloatAttributes();
        case ValueText::outputGain: return outputGainFloatAttributes();
        case ValueText::envSensitivity: return envSensitivityFloatAttributes();
        case ValueText::bipolarMachine: return bipolarMachineFloatAttributes();
        case ValueText::midiNote: return midiNoteFloatAttributes();
        case ValueText::keyTrackTranspose: return keyTrackTransposeAttributes();
        case ValueText::framework: return frameworkFloatAttributes();
        // Machine-scale rows leave the switch and take the general text below. Choice and toggle
        // rows are built by makeParameter before it asks for float attributes, so their cases only
        // complete the switch.
        case ValueText::machine:
        case ValueText::choice:
        case ValueText::toggle: break;
    }
    return monoFloatAttributes();
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter(const ParameterRow& row)
{
    // The string ID is what the value tree state finds a parameter by, and the 1 is JUCE's version
    // hint, the same for all rows.
    const juce::ParameterID id { row.id, 1 };
    switch (row.kind)
    {
        case ParameterKind::choice:
            // JUCE derives the range of a choice from the number of texts, so row.max is not used
            // here and has to agree with that number. The default is a whole index stored as a
            // float, for example 4.0f for lfo1Mult, so the cast loses nothing.
            return std::make_unique<juce::AudioParameterChoice>(id, row.name, makeChoiceTexts(row.choices), (int) row.defaultValue);
        case ParameterKind::toggle:
            // Toggle defaults are stored as 0 or 1, and the midpoint turns them back into a bool.
            return std::make_unique<juce::AudioParameterBool>(id, row.name, row.defaultValue > 0.5f, switchAttributes(row.onText));
        case ParameterKind::floating: break;
    }
    return std::make_unique<juce::AudioParameterFloat>(id, row.name, juce::NormalisableRange<float>(row.min, row.max, row.step),
                                                       row.defaultValue, floatAttributes(row.text));
}
} // namespace

// Walks the table from top to bottom, so row order becomes host order. The table and makeParameter
// are visible at global scope through the using directive in the unnamed namespace above.
juce::AudioProcessorValueTreeState::ParameterLayout JorvQNTAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve(parameterTable.size());
    for (const auto& row : parameterTable)
        parameters.push_back(makeParameter(row));
    // Unique pointers can't be copied, so the move iterators pass ownership to the layout and
    // leave the vector holding nulls.
    return { std::make_move_iterator(parameters.begin()), std::make_move_iterator(parameters.end()) };
}
