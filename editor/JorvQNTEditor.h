#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class JorvQNTAudioProcessor;

class JorvQNTAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit JorvQNTAudioProcessorEditor(JorvQNTAudioProcessor& processor);
    ~JorvQNTAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    JorvQNTAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JorvQNTAudioProcessorEditor)
};
