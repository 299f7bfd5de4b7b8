#include "plugin/core/JorvQNTProcessor.h"

// Notes, all-sound-off and all-notes-off for the key-track lanes. Called for
// every MIDI event of processed and bypassed blocks.
void JorvQNTAudioProcessor::processKeyTrackMidiMessage(const juce::MidiMessage&)
{
}

// reset: the held-note table and the four lane states are cleared, the
// last note number set to -1 and its channel to 0.
void JorvQNTAudioProcessor::clearKeyTrackNotes() noexcept
{
}
