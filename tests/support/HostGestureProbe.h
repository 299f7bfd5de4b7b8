#pragma once

// A processor with one float parameter "depth" (plain 0..127, step 0.01,
// default 64) in a real parameter state, and a listener that records what a
// host would see of it: gestures and values, in order.
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace jorv::qnt::test
{
class OneParameterProcessor : public juce::AudioProcessor
{
public:
    OneParameterProcessor()
        : state(*this, nullptr, "Parameters",
                { std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "depth", 1 }, "Depth",
                                                              juce::NormalisableRange<float>(0.0f, 127.0f, 0.01f), 64.0f) })
    {
    }

    using juce::AudioProcessor::processBlock;
    const juce::String getName() const override { return "one parameter"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};

// What a host sees of one parameter: gestures and values, in order.
class HostView : public juce::AudioProcessorParameter::Listener
{
public:
    // Plain value in hundredths, written without the process locale.
    void parameterValueChanged(int, float newValue) override
    {
        events.push_back("value " + std::to_string(juce::roundToInt(newValue * 127.0f * 100.0f)) + "/100");
    }
    void parameterGestureChanged(int, bool starting) override { events.push_back(starting ? "begin" : "end"); }

    std::vector<std::string> events;
};
} // namespace jorv::qnt::test
