#include "plugin/core/JorvQNTProcessor.h"

// The performance set that maps MIDI program numbers to preset files. Until
// preset files can be listed there is no active set.
std::vector<juce::File> JorvQNTAudioProcessor::activePresetSetFilesForProgramChanges() const
{
    return {};
}
