#include "plugin/core/MessageThreadTurn.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateChunkReader.h"
#include "plugin/state/StateChunkWriter.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/StateTreeFunctions.h"

#include <algorithm>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;
using namespace jorv::qnt::statetree;

namespace
{
// The bytes of a host chunk outside its program slots' blocks: the size of
// the project's own patch, which is held to one state's limit as each block is.
size_t bytesBesideSlotBlocks(const juce::ValueTree& raw, int chunkBytes)
{
    size_t slotText = 0;
    for (const auto& child : raw.getChildWithName(ids::hostProgramSlotsType))
        if (child.hasType(ids::hostProgramSlotType))
            slotText += child.getProperty(ids::hostProgramSlotStateProperty).toString().getNumBytesAsUTF8();
    return (size_t) chunkBytes - std::min(slotText, (size_t) chunkBytes);
}
} // namespace

void StateStore::getStateInformation(juce::MemoryBlock& destData)
{
    // The writer refreshes the live tree before it copies it: from a host
    // thread that must not overlap the message thread's own tree traffic.
    const jorv::qnt::ScopedMessageThreadTurn messageThreadTurn;

    // Holding the switch lock keeps a program switch on another thread from
    // landing between storing the slot and writing the chunk.
    auto& programBank = plugin->programBank();
    const juce::ScopedLock switchLock(programBank.getHostProgramSwitchLock());
    programBank.storeCurrentHostProgramSlot();
    copyCurrentStateToBlock(destData, true, true);

    // A project saved mid-slide holds the patch the slide is going to, as its
    // program slot does, not the sound half way there: a project reloaded and
    // switched away from would otherwise store the half-way sound as the program.
    const auto slideTargets = programBank.getHostProgramSlideTargets();
    if (slideTargets.empty())
        return;
    const auto xml = parseStateXmlFromBinary(destData.getData(), (int) destData.getSize());
    if (xml == nullptr)
        return;
    auto tree = juce::ValueTree::fromXml(*xml);
    for (const auto& target : slideTargets)
        if (auto* parameter = valueTreeState.getParameter(target.parameterId))
            if (auto node = findParameterStateNode(tree, target.parameterId); node.isValid())
                node.setProperty(ids::parameterValueStateProperty, (double) parameter->convertFrom0to1(target.endValue), nullptr);
    writeStateChunk(tree, destData);
}

bool StateStore::restoreHostState(const void* data, int sizeInBytes)
{
    // A restore replaces the live tree and rewires its listeners: from a host
    // thread that must not overlap the message thread's own tree traffic.
    const jorv::qnt::ScopedMessageThreadTurn messageThreadTurn;

    // The slots, the current program and the restore land as one step for a
    // program switch or slide on the timer's thread; reading the chunk checks
    // it against the live tree, which such a switch replaces.
    auto& programBank = plugin->programBank();
    const juce::ScopedLock switchLock(programBank.getHostProgramSwitchLock());

    // Parsed once, and measured without the slots' blocks: a project holds up
    // to 128 of them beside its patch, each a state of its own.
    auto xml = data != nullptr && sizeInBytes > 0 ? parseStateXmlFromBinary(data, sizeInBytes) : nullptr;
    if (xml == nullptr)
        return false;
    const auto raw = juce::ValueTree::fromXml(*xml);
    juce::ValueTree tree;
    if (bytesBesideSlotBlocks(raw, sizeInBytes) > (size_t) maxStateBytes || ! makeStateTreeFromXml(*xml, tree))
        return false;
    xml.reset();

    // The migrated tree no longer holds the program slots: they come from the raw chunk.
    if (raw.isValid())
        programBank.restoreHostProgramSlots(raw);

    programBank.cancelHostProgramSlide();
    return restoreStateTree(tree, false);
}
