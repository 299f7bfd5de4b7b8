#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateChunkWriter.h"
#include "plugin/state/StateTreeFunctions.h"

namespace jorv::qnt
{
namespace
{
constexpr int maxHostProgramNameLength = 64;

int clampedProgram(int index) noexcept { return juce::jlimit(0, ProgramBank::numHostPrograms - 1, index); }
} // namespace

ProgramBank::ProgramBank(juce::AudioProcessorValueTreeState& state, std::unique_ptr<Plugin> pluginToUse)
    : valueTreeState(state), plugin(std::move(pluginToUse))
{
    jassert(plugin != nullptr);
}

int ProgramBank::getCurrentProgram() const noexcept { return clampedProgram(currentHostProgram.load()); }

void ProgramBank::setCurrentProgram(int index)
{
    index = clampedProgram(index);

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        // A request made here supersedes any still waiting for the timer.
        pendingHostProgram.store(-1);
        if (index != getCurrentProgram())
            loadHostProgramSlot(index);
        return;
    }

    // Any other thread, the audio thread included, only leaves the request for
    // the timer: no lock, no allocation. It is measured against the request
    // still waiting, if any, so that asking for the current program after
    // another one takes the other one back (the timer skips a request for the
    // program already current).
    const int waiting = pendingHostProgram.load();
    if (index == (waiting >= 0 ? waiting : getCurrentProgram()))
        return;
    pendingHostProgram.store(index);
}

ProgramBank::HostProgramSlot ProgramBank::getHostProgramSlot(int index) const
{
    const juce::ScopedLock lock(hostProgramLock);
    return hostProgramSlots[(size_t) clampedProgram(index)];
}

void ProgramBank::setHostProgramSlot(int index, HostProgramSlot slot)
{
    const juce::ScopedLock lock(hostProgramLock);
    hostProgramSlots[(size_t) clampedProgram(index)] = std::move(slot);
}

juce::String ProgramBank::getProgramName(int index) const
{
    juce::String name;
    {
        const juce::ScopedLock lock(hostProgramLock);
        name = hostProgramSlots[(size_t) clampedProgram(index)].name;
    }
    name = name.trim();
    return name.isNotEmpty() ? name : "Preset " + juce::String(clampedProgram(index) + 1).paddedLeft('0', 3);
}

void ProgramBank::changeProgramName(int index, const juce::String& newName)
{
    auto name = normalisedHostProgramName(newName);
    const juce::ScopedLock lock(hostProgramLock);
    hostProgramSlots[(size_t) clampedProgram(index)].name = std::move(name);
}

juce::String ProgramBank::normalisedHostProgramName(juce::String name)
{
    name = name.replaceCharacters("\r\n\t", "   ").trim();
    while (name.contains("  "))
        name = name.replace("  ", " ");
    return name.substring(0, maxHostProgramNameLength);
}

void ProgramBank::storeCurrentHostProgramSlot()
{
    const juce::ScopedLock switchLock(hostProgramSwitchLock);

    // While a slide runs, the patch of this program is the slide's target,
    // not the sound half way there.
    juce::MemoryBlock block;
    if (! hostProgramSlideTargets.empty())
    {
        if (! normaliseStateBlockForStorage(hostProgramSlideTargetState, block))
            block = hostProgramSlideTargetState;
    }
    else
    {
        plugin->copyCurrentStateToBlock(block, false, false);
    }

    if (block.isEmpty())
        return;
    const juce::ScopedLock lock(hostProgramLock);
    hostProgramSlots[(size_t) getCurrentProgram()].state = std::move(block);
}

bool ProgramBank::applyHostProgramState(const juce::MemoryBlock& chunk)
{
    const juce::ScopedLock switchLock(hostProgramSwitchLock);
    if (const int duration = presetSlideDurationMs.load(); duration > 0)
        return startHostProgramSlide(chunk, duration);

    juce::ValueTree tree;
    return plugin->makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), tree) && plugin->restoreStateTree(tree, true);
}

void ProgramBank::loadHostProgramSlot(int index)
{
    index = clampedProgram(index);
    const juce::ScopedLock switchLock(hostProgramSwitchLock);

    // Copied with replaceAll: the framework's copy of an empty block hands a
    // null pointer to memcpy.
    auto hostProgramSlotChunk = [this, index]
    {
        juce::MemoryBlock chunk;
        const juce::ScopedLock lock(hostProgramLock);
        const auto& stored = hostProgramSlots[(size_t) index].state;
        const auto& source = stored.isEmpty() ? plugin->getInitialStateBlock() : stored;
        if (! source.isEmpty())
            chunk.replaceAll(source.getData(), source.getSize());
        return chunk;
    };

    // A slot whose patch cannot be read is refused before the running slide
    // is landed: the patch and the slide stay as they are. The patch being
    // left is still stored (while a slide runs, that is the slide's target).
    {
        const auto chunk = hostProgramSlotChunk();
        juce::ValueTree readable;
        if (chunk.isEmpty() || ! plugin->makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), readable))
        {
            storeCurrentHostProgramSlot();
            return;
        }
    }

    cancelHostProgramSlide();
    storeCurrentHostProgramSlot();

    // Read again: storing the current program may have rewritten this slot.
    const auto chunk = hostProgramSlotChunk();
    if (! chunk.isEmpty() && applyHostProgramState(chunk))
        currentHostProgram.store(index);
}

bool ProgramBank::normaliseStateBlockForStorage(const juce::MemoryBlock& source, juce::MemoryBlock& destination) const
{
    destination.reset();
    if (source.isEmpty())
        return false;

    juce::ValueTree tree;
    if (! plugin->makeStateTreeFromBinary(source.getData(), (int) source.getSize(), tree))
        return false;

    statetree::removePresetLocalSettingsFromState(tree);
    writeStateChunk(tree, destination);
    return ! destination.isEmpty();
}
} // namespace jorv::qnt
