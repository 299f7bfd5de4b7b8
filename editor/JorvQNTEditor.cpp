#include "editor/JorvQNTEditor.h"

#include "plugin/core/JorvQNTProcessor.h"

JorvQNTAudioProcessorEditor::JorvQNTAudioProcessorEditor(JorvQNTAudioProcessor& owner)
    : juce::AudioProcessorEditor(owner), processorRef(owner)
{
    setResizable(true, true);
    setResizeLimits(640, 400, 2400, 1600);
    setSize(960, 600);
}

// A width-lane drag the editor can no longer finish (closed mid-drag) ends here.
JorvQNTAudioProcessorEditor::~JorvQNTAudioProcessorEditor()
{
    processorRef.endWidthLaneGestureOfClosingEditor();
}

void JorvQNTAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void JorvQNTAudioProcessorEditor::resized() {}
