/*
 * Puts a processor into a known randomiser setup and shows what a call changed. A test sets the
 * controls and locks, takes a snapshot of the plain parameter values before and after the call,
 * and gets the differing IDs from the two maps. State held outside the parameters is read as text,
 * so it can be compared in the same way. The helpers keep nothing themselves; the processor passed
 * in carries all the state.
 */
#pragma once

#include "plugin/core/JorvQNTProcessor.h"
#include "support/EngineTestSupport.h"

#include <map>
#include <string>

namespace jorv::qnt::test
{
// Every host parameter's plain value by ID.
using ParameterValues = std::map<std::string, float>;

inline ParameterValues parameterValuesOf(JorvQNTAudioProcessor& processor)
{
    ParameterValues values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            values[ranged->getParameterID().toStdString()] = ranged->convertFrom0to1(ranged->getValue());
    return values;
}

// The ID must name an existing parameter, since the pointer from getParameter is used directly.
inline float plainValueOf(JorvQNTAudioProcessor& processor, const std::string& id)
{
    auto* parameter = processor.getValueTreeState().getParameter(id);
    return parameter->convertFrom0to1(parameter->getValue());
}

// The IDs whose values differ between two sets.
inline std::vector<std::string> changedIds(const ParameterValues& before, const ParameterValues& after)
{
    std::vector<std::string> changed;
    // Walks the IDs of the first set: one found only in the second goes unreported, and at()
    // throws for one the second lacks. Differences up to 1e-6 in plain units count as equal.
    for (const auto& [id, value] : before)
        if (std::abs(after.at(id) - value) > 1.0e-6f)
            changed.push_back(id);
    return changed;
}

inline juce::String subtreeXml(JorvQNTAudioProcessor& processor, const char* type)
{
    const auto node = processor.getValueTreeState().state.getChildWithName(type);
    return node.isValid() ? node.toXmlString() : juce::String();
}

// The root's own properties (not the parameter nodes), as text.
inline std::map<std::string, juce::String> rootPropertiesOf(JorvQNTAudioProcessor& processor)
{
    std::map<std::string, juce::String> properties;
    const auto& root = processor.getValueTreeState().state;
    for (int i = 0; i < root.getNumProperties(); ++i)
    {
        const auto name = root.getPropertyName(i);
        properties[name.toString().toStdString()] = root.getProperty(name).toString();
    }
    return properties;
}

struct RandomiserSetup
{
    int profile = 1;
    float amount = 0.74f;
    int seed = 271;
    float order = 0.0f;
    float chaos = 0.0f;
};

inline void setUpRandomiser(JorvQNTAudioProcessor& processor, const RandomiserSetup& setup)
{
    setPlainParameter(processor, "rndScope", (float) setup.profile);
    setPlainParameter(processor, "rndAmount", setup.amount);
    setPlainParameter(processor, "rndSeed", (float) setup.seed);
    setPlainParameter(processor, "rndOrder", setup.order);
    setPlainParameter(processor, "rndChaos", setup.chaos);
}

inline void setAllRandomLocks(JorvQNTAudioProcessor& processor, bool locked, bool enabled)
{
    processor.getPatchRandomiser().randomPreclusions.fill(locked);
    processor.getPatchRandomiser().randomPreclusionsEnabled = enabled;
    // Comes last, so that the state receives the flags just set.
    processor.getPatchRandomiser().writeRandomPreclusionMaskToState();
}

inline void setOnlyRandomLocks(JorvQNTAudioProcessor& processor, std::initializer_list<int> locks)
{
    // Clearing first makes the list exact: { 0, 4 } leaves just those two locked, whatever was
    // locked before. Each entry must be a valid index of the array.
    processor.getPatchRandomiser().randomPreclusions.fill(false);
    for (int lock : locks)
        processor.getPatchRandomiser().randomPreclusions[(size_t) lock] = true;
    processor.getPatchRandomiser().randomPreclusionsEnabled = true;
    processor.getPatchRandomiser().writeRandomPreclusionMaskToState();
}
} // namespace jorv::qnt::test
