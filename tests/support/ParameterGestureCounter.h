#pragma once

// Counts what a host hears of some parameters of a value-tree state: change
// gestures begun and ended, and value changes.
#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <vector>

namespace jorv::qnt::test
{
class ParameterGestureCounter : public juce::AudioProcessorParameter::Listener
{
public:
    ParameterGestureCounter(juce::AudioProcessorValueTreeState& state, std::initializer_list<const char*> ids)
    {
        for (const auto* id : ids)
        {
            auto* parameter = state.getParameter(id);
            parameter->addListener(this);
            parameters.push_back(parameter);
        }
    }
    ~ParameterGestureCounter() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener(this);
    }
    void parameterValueChanged(int, float) override { ++values; }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }

    int begins = 0, ends = 0, values = 0;
    std::vector<juce::AudioProcessorParameter*> parameters;
};
} // namespace jorv::qnt::test
