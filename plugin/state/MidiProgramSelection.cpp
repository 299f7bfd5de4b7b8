#include "plugin/core/JorvQNTProcessor.h"

// Bank select and program change from MIDI. Called on the audio thread for
// every event of the block (processed or bypassed) before the sample loop;
// requests a preset through requestMidiPresetIndex for the processor timer.
void JorvQNTAudioProcessor::processMidiProgramSelectionMessage(const juce::MidiMessage&)
{
}
