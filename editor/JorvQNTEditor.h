#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class JorvQNTAudioProcessor;

class JorvQNTAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit JorvQNTAudioProcessorEditor(JorvQNTAudioProcessor& processor);
    ~JorvQNTAudioProcessorEditor() override;

    // The look-and-feel every editor component draws with (editor/style/JorvLookAndFeel.h).
    class JorvLookAndFeel;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Motion marks of a control that shows up to three lanes (left, linked,
    // right), read from the processor; repaints the control
    // (editor/MotionIndicatorWriters.cpp).
    void applySegmentedMotionIndicatorProperties(juce::Component& component, const juce::String& linkedId,
                                                 const juce::String& leftId, const juce::String& rightId);

private:
    JorvQNTAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JorvQNTAudioProcessorEditor)
};
