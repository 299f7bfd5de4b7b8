#pragma once

#include "plugin/core/JorvQNTProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Helpers for tests that drive the processor through its audio callback.
namespace jorv::qnt::test
{
// A host play head whose position the test sets directly.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void set(std::optional<double> bpm, std::optional<double> ppq, bool playing)
    {
        PositionInfo info;
        if (bpm)
            info.setBpm(*bpm);
        if (ppq)
            info.setPpqPosition(*ppq);
        info.setIsPlaying(playing);
        position = info;
    }
};

// Constructs processors on this thread as if loaded by a given plug-in
// wrapper, for as long as it lives.
class ScopedWrapperType
{
public:
    explicit ScopedWrapperType(juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin(type); }
    ~ScopedWrapperType() { juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined); }

    ScopedWrapperType(const ScopedWrapperType&) = delete;
    ScopedWrapperType& operator=(const ScopedWrapperType&) = delete;
};

// Sets a parameter from a plain value as a host would.
inline void setPlainParameter(JorvQNTAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.getValueTreeState().getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

// Writes a raw value straight into the parameter's value, bypassing the
// parameter's own range (how a NaN or a stray value from a host reaches the engine).
inline void storeRawParameter(JorvQNTAudioProcessor& processor, const char* id, float value)
{
    processor.getValueTreeState().getRawParameterValue(id)->store(value);
}

// Runs one block of a constant signal in both channels and returns the buffer.
inline juce::AudioBuffer<float> processConstant(JorvQNTAudioProcessor& processor, int numSamples, float left, float right)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        buffer.setSample(0, i, left);
        buffer.setSample(1, i, right);
    }
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    return buffer;
}

inline void processSilence(JorvQNTAudioProcessor& processor, int numSamples, juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    buffer.clear();
    processor.processBlock(buffer, midi);
}

inline void processSilence(JorvQNTAudioProcessor& processor, int numSamples)
{
    juce::MidiBuffer midi;
    processSilence(processor, numSamples, midi);
}
} // namespace jorv::qnt::test
