/*
 * Saves the current sound by fetching its chunk, swapping it into the preset file and dropping the
 * cached program-change list.
 */
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/PresetFileAccess.h"
#include "plugin/state/ProgramBank.h"

using namespace jorv::qnt;

bool PresetLibrary::savePresetFile(const juce::File& file)
{
    juce::MemoryBlock chunk;
    stateAccess->copyCurrentStateToBlock(chunk, false, false);
    // The folder is created last, so an empty chunk or path creates nothing.
    if (chunk.isEmpty() || file.getFullPathName().isEmpty() || file.getParentDirectory().createDirectory().failed())
        return false;
    if (! presetfiles::replaceFileWithData(file, chunk.getData(), chunk.getSize(), 8192))
        return false;

    // The folder changed: the next MIDI program change lists it again.
    invalidateProgramChangePresetCache();
    return true;
}
