#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/MessageThreadTurn.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/state/StateChunkReader.h"
#include "plugin/state/StateChunkWriter.h"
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

// The slot table of a host chunk, read into a fresh array: slots it does not
// mention stay empty and unnamed.
void readHostProgramSlots(const JorvQNTAudioProcessor& processor, const juce::ValueTree& slots,
                          std::array<JorvQNTAudioProcessor::HostProgramSlot, JorvQNTAudioProcessor::numHostPrograms>& fresh)
{
    for (const auto& child : slots)
    {
        if (! child.hasType(ids::hostProgramSlotType))
            continue;

        const int index = juce::jlimit(0, JorvQNTAudioProcessor::numHostPrograms - 1,
                                       intProperty(child, ids::hostProgramSlotIndexProperty, -1));
        auto& slot = fresh[(size_t) index];
        slot.name = JorvQNTAudioProcessor::normalisedHostProgramName(child.getProperty(ids::hostProgramSlotNameProperty).toString());

        const auto encoded = child.getProperty(ids::hostProgramSlotStateProperty).toString();
        if (encoded.isEmpty())
            continue;
        // A block that is no state is dropped: kept, it would be written
        // into every later project as it came.
        juce::MemoryBlock decoded, normalised;
        if (decodeStateBlockText(encoded, decoded) && processor.normaliseStateBlockForStorage(decoded, normalised))
            slot.state = std::move(normalised);
    }
}
} // namespace

void JorvQNTAudioProcessor::appendHostProgramSlots(juce::ValueTree& copy)
{
    copy.setProperty(ids::hostProgramIndexProperty, getCurrentProgram(), nullptr);

    juce::ValueTree slots(ids::hostProgramSlotsType);
    slots.setProperty(ids::hostProgramSlotsVersionProperty, 1, nullptr);

    const juce::ScopedLock programLock(hostProgramLock);
    for (int i = 0; i < numHostPrograms; ++i)
    {
        const auto& slot = hostProgramSlots[(size_t) i];
        const auto name = slot.name.trim();
        if (name.isEmpty() && slot.state.isEmpty())
            continue;

        juce::ValueTree child(ids::hostProgramSlotType);
        child.setProperty(ids::hostProgramSlotIndexProperty, i, nullptr);
        if (name.isNotEmpty())
            child.setProperty(ids::hostProgramSlotNameProperty, name, nullptr);
        if (! slot.state.isEmpty())
        {
            juce::MemoryBlock normalised;
            const auto& written = normaliseStateBlockForStorage(slot.state, normalised) ? normalised : slot.state;
            child.setProperty(ids::hostProgramSlotStateProperty, written.toBase64Encoding(), nullptr);
        }
        slots.appendChild(child, nullptr);
    }

    if (slots.getNumChildren() > 0)
        copy.appendChild(slots, nullptr);
}

void JorvQNTAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // The writer refreshes the live tree before it copies it: from a host
    // thread that must not overlap the message thread's own tree traffic.
    const jorv::qnt::ScopedMessageThreadTurn messageThreadTurn;

    // Holding the switch lock keeps a program switch on another thread from
    // landing between storing the slot and writing the chunk.
    const juce::ScopedLock switchLock(hostProgramSwitchLock);
    storeCurrentHostProgramSlot();
    copyCurrentStateToBlock(destData, true, true);

    // A project saved mid-slide holds the patch the slide is going to, as its
    // program slot does, not the sound half way there: a project reloaded and
    // switched away from would otherwise store the half-way sound as the program.
    if (hostProgramSlideTargets.empty())
        return;
    const auto xml = parseStateXmlFromBinary(destData.getData(), (int) destData.getSize());
    if (xml == nullptr)
        return;
    auto tree = juce::ValueTree::fromXml(*xml);
    for (const auto& target : hostProgramSlideTargets)
        if (auto* parameter = valueTreeState.getParameter(target.parameterId))
            if (auto node = findParameterStateNode(tree, target.parameterId); node.isValid())
                node.setProperty(ids::parameterValueStateProperty, (double) parameter->convertFrom0to1(target.endValue), nullptr);
    writeStateChunk(tree, destData);
}

void JorvQNTAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // The edit history's entries lead to patches around the one the host
    // replaced: it starts again from the restored patch at its next use on
    // the message thread, whether or not an editor is open.
    if (restoreHostState(data, sizeInBytes))
        editorHistory->requestEditorHistoryReset();
}

bool JorvQNTAudioProcessor::restoreHostState(const void* data, int sizeInBytes)
{
    // A restore replaces the live tree and rewires its listeners: from a host
    // thread that must not overlap the message thread's own tree traffic.
    const jorv::qnt::ScopedMessageThreadTurn messageThreadTurn;

    // The slots, the current program and the restore land as one step for a
    // program switch or slide on the timer's thread; reading the chunk checks
    // it against the live tree, which such a switch replaces.
    const juce::ScopedLock switchLock(hostProgramSwitchLock);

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
    {
        auto fresh = std::make_unique<std::array<HostProgramSlot, numHostPrograms>>();
        readHostProgramSlots(*this, raw.getChildWithName(ids::hostProgramSlotsType), *fresh);
        {
            const juce::ScopedLock programLock(hostProgramLock);
            std::swap(hostProgramSlots, *fresh);
        }
        currentHostProgram.store(juce::jlimit(0, numHostPrograms - 1, intProperty(raw, ids::hostProgramIndexProperty, 0)));
    }

    cancelHostProgramSlide();
    return restoreStateTree(tree, false);
}
