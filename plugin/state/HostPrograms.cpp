#include "plugin/core/JorvQNTProcessor.h"
#include "support/SupportFolders.h"

int JorvQNTAudioProcessor::getNumPrograms() { return numHostPrograms; }

int JorvQNTAudioProcessor::getCurrentProgram() { return juce::jlimit(0, numHostPrograms - 1, currentHostProgram); }

void JorvQNTAudioProcessor::setCurrentProgram(int index)
{
    index = juce::jlimit(0, numHostPrograms - 1, index);
    if (index == currentHostProgram)
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        loadHostProgramSlot(index);
    else
        pendingHostProgram.store(index);
}

const juce::String JorvQNTAudioProcessor::getProgramName(int index)
{
    if (index < 0 || index >= numHostPrograms)
        return {};
    const juce::ScopedLock lock(hostProgramLock);
    const auto name = hostProgramSlots[(size_t) index].name.trim();
    return name.isNotEmpty() ? name : "Preset " + juce::String(index + 1);
}

void JorvQNTAudioProcessor::changeProgramName(int index, const juce::String& newName)
{
    if (index < 0 || index >= numHostPrograms)
        return;
    const juce::ScopedLock lock(hostProgramLock);
    hostProgramSlots[(size_t) index].name = newName.trim();
}

void JorvQNTAudioProcessor::storeCurrentHostProgramSlot()
{
    juce::MemoryBlock chunk;
    copyCurrentStateToBlock(chunk, false, false);
    const juce::ScopedLock lock(hostProgramLock);
    hostProgramSlots[(size_t) juce::jlimit(0, numHostPrograms - 1, currentHostProgram)].state = std::move(chunk);
}

bool JorvQNTAudioProcessor::applyHostProgramState(const juce::MemoryBlock& chunk)
{
    juce::ValueTree tree;
    return makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), tree) && restoreStateTree(tree, true);
}

bool JorvQNTAudioProcessor::loadHostProgramSlot(int index)
{
    index = juce::jlimit(0, numHostPrograms - 1, index);
    cancelHostProgramSlide();
    storeCurrentHostProgramSlot();

    juce::MemoryBlock chunk;
    {
        const juce::ScopedLock lock(hostProgramLock);
        chunk = hostProgramSlots[(size_t) index].state;
    }
    if (chunk.isEmpty())
        chunk = initialStateBlock;

    if (! applyHostProgramState(chunk))
        return false;
    currentHostProgram = index;
    return true;
}

bool JorvQNTAudioProcessor::loadMidiProgramPresetIndex(long long index)
{
    cancelHostProgramSlide();
    if (index != 0)
    {
        // Files left in the older support folder must be in place before the
        // user preset folder is listed.
        jorv::qnt::support::migrateLegacyUserSupportFiles();
        return false; // the program-change preset list arrives with the preset folders
    }

    if (! applyHostProgramState(initialStateBlock))
        return false;

    currentHostProgram = (int) (index & 127);
    const juce::ScopedLock lock(programChangePresetLock);
    lastProgramChangePresetFile = juce::File();
    programChangeLoadedInit = true;
    return true;
}

void JorvQNTAudioProcessor::advanceHostProgramSlide() {}

void JorvQNTAudioProcessor::cancelHostProgramSlide() {}
