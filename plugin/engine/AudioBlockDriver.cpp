#include "plugin/core/JorvQNTProcessor.h"

void JorvQNTAudioProcessor::prepareToPlay(double, int) {}

void JorvQNTAudioProcessor::reset() {}

void JorvQNTAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    // Clear output channels that have no input.
    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
}

void JorvQNTAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
