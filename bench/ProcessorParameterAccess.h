/*
 * Fills a ParameterAccess with lambdas that act directly on a live processor. Parameter values go
 * through setValueNotifyingHost, the tap map switch and root properties are written straight into
 * the value tree, and a new patch child takes a full save, XML edit and reload. The lambdas hold
 * the processor by reference, so it must outlive the access.
 */
#pragma once

// The benchmark configurations' way into a processor of this process: its
// parameters by ID and the parts of its state a patch sets. Shared by the
// in-process benchmark and the tests that render the benchmark patches.

#include "bench/BenchmarkConfigurations.h"
#include "plugin/core/JorvQNTProcessor.h"

#include <cstdio>
#include <cstdlib>

namespace jorv::qnt::bench
{
// An unknown ID ends the process with status 1, so the reference is valid whenever this returns.
inline juce::RangedAudioParameter& parameterOf(JorvQNTAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.getValueTreeState().getParameter(id);
    if (parameter == nullptr)
    {
        std::fprintf(stderr, "unknown parameter %s\n", id);
        std::exit(1);
    }
    return *parameter;
}

inline ParameterAccess accessTo(JorvQNTAudioProcessor& processor)
{
    ParameterAccess access;
    access.setPlain = [&processor](const char* id, float value) {
        auto& parameter = parameterOf(processor, id);
        // convertTo0to1 applies the parameter's own range, including any skew or snapping it
        // defines.
        parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
    };
    access.setNormalised = [&processor](const char* id, float value) { parameterOf(processor, id).setValueNotifyingHost(value); };
    access.count = [&processor] { return processor.getParameters().size(); };
    access.setNormalisedAt = [&processor](int index, float value) { processor.getParameters()[index]->setValueNotifyingHost(value); };
    access.indexOf = [&processor](const char* id) { return parameterOf(processor, id).getParameterIndex(); };
    access.switchCustomTapMapOn = [&processor] {
        // Through the state, as a restored patch does.
        processor.getCustomTapMap().getOrCreateCustomTapMapState().setProperty("active", true, nullptr);
        return true;
    };
    access.addPatchChild = [&processor](const juce::XmlElement& child) {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        auto patch = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
        if (patch == nullptr)
            return false;
        // Removing children of the same tag first makes the new one replace them. The patch owns
        // its children, so it gets a heap copy.
        patch->deleteAllChildElementsWithTagName(child.getTagName());
        patch->addChildElement(new juce::XmlElement(child));
        juce::AudioProcessor::copyXmlToBinary(*patch, state);
        // The block now holds the edited patch, as copyXmlToBinary overwrote the saved one.
        processor.setStateInformation(state.getData(), (int) state.getSize());
        return true;
    };
    access.setRootProperties = [&processor](const std::vector<std::pair<const char*, int>>& properties) {
        // The null undo manager keeps these writes out of any undo history.
        for (const auto& [property, value] : properties)
            processor.getValueTreeState().state.setProperty(property, value, nullptr);
        return true;
    };
    return access;
}

} // namespace jorv::qnt::bench
