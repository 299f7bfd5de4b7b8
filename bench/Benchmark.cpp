// Renders audio through the processor, in this process, and prints per
// configuration the real-time factor on one core and the peak memory.
// `jorvqnt_bench --help` lists the configurations;
// `jorvqnt_bench --state-calls [calls, default 20]` times the host's state calls instead.

#include "bench/BenchmarkConfigurations.h"
#include "StateCallTiming.h"
#include "plugin/core/JorvQNTProcessor.h"

#include <juce_events/juce_events.h>

using namespace jorv::qnt::bench;

namespace
{
juce::RangedAudioParameter& parameterOf(JorvQNTAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.getValueTreeState().getParameter(id);
    if (parameter == nullptr)
    {
        std::fprintf(stderr, "unknown parameter %s\n", id);
        std::exit(1);
    }
    return *parameter;
}

ParameterAccess accessTo(JorvQNTAudioProcessor& processor)
{
    ParameterAccess access;
    access.setPlain = [&processor](const char* id, float value) {
        auto& parameter = parameterOf(processor, id);
        parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
    };
    access.setNormalised = [&processor](const char* id, float value) { parameterOf(processor, id).setValueNotifyingHost(value); };
    access.count = [&processor] { return processor.getParameters().size(); };
    access.setNormalisedAt = [&processor](int index, float value) { processor.getParameters()[index]->setValueNotifyingHost(value); };
    access.switchCustomTapMapOn = [&processor] {
        // Through the state, as a restored patch does.
        processor.getOrCreateCustomTapMapState().setProperty("active", true, nullptr);
        return true;
    };
    access.addPatchChild = [&processor](const juce::XmlElement& child) {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        auto patch = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
        if (patch == nullptr)
            return false;
        patch->deleteAllChildElementsWithTagName(child.getTagName());
        patch->addChildElement(new juce::XmlElement(child));
        juce::AudioProcessor::copyXmlToBinary(*patch, state);
        processor.setStateInformation(state.getData(), (int) state.getSize());
        return true;
    };
    access.setRootProperties = [&processor](const std::vector<std::pair<const char*, int>>& properties) {
        for (const auto& [property, value] : properties)
            processor.getValueTreeState().state.setProperty(property, value, nullptr);
        return true;
    };
    return access;
}

double measure(const Configuration& configuration, double seconds)
{
    JorvQNTAudioProcessor processor;
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    const auto parameters = accessTo(processor);
    if (! setUpPatch(configuration.patch, parameters))
        return -1.0;
    processor.prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    return renderTimed(configuration, parameters, seconds,
                       [&processor](juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { processor.processBlock(b, m); }, buffer);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--state-calls") == 0)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return jorv::qnt::bench::runStateCallTiming(argc > 2 ? std::max(1, std::atoi(argv[2])) : 20);
    }

    double seconds = 60.0;
    std::vector<const Configuration*> chosen;
    int exitCode = 0;
    if (! parseArguments(argc, argv, "Renders audio through the jorvQNT processor in this process (with --state-calls [calls]\ninstead, times the host's state calls on a project of 128 filled program slots)", seconds, chosen, exitCode))
        return exitCode;

    juce::ScopedJuceInitialiser_GUI juce;
    runAll("jorvQNT benchmark (in-process)", seconds, chosen, measure);
    return 0;
}
