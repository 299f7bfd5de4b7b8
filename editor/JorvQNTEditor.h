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

    // Widgets several pages share (editor/style/).
    class UtilityButton;
    class ShiftDoubleClickBypassSlider;
    class TouchPrecisionSlider;
    class ThemeColoursPanel;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Motion marks of a control that shows up to three lanes (left, linked,
    // right), read from the processor; repaints the control
    // (editor/MotionIndicatorWriters.cpp).
    void applySegmentedMotionIndicatorProperties(juce::Component& component, const juce::String& linkedId,
                                                 const juce::String& leftId, const juce::String& rightId);

    // A utility button under the pointer offers its readout text to the
    // readout line, and takes it back when the pointer leaves
    // (editor/ButtonHoverReadout.cpp).
    void utilityButtonHoverStarted(UtilityButton& button, const juce::String& readoutText);
    void utilityButtonHoverEnded(UtilityButton& button);

private:
    JorvQNTAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JorvQNTAudioProcessorEditor)
};
