#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/state/PresetFileAccess.h"
#include "plugin/state/ProgramBank.h"

bool JorvQNTAudioProcessor::savePresetFile(const juce::File& file)
{
    juce::MemoryBlock chunk;
    copyCurrentStateToBlock(chunk, false, false);
    if (chunk.isEmpty() || file.getFullPathName().isEmpty() || file.getParentDirectory().createDirectory().failed())
        return false;
    if (! jorv::qnt::presetfiles::replaceFileWithData(file, chunk.getData(), chunk.getSize(), 8192))
        return false;

    // The folder changed: the next MIDI program change lists it again.
    programBank->invalidateProgramChangePresetCache();
    return true;
}
