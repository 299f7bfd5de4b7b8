/*
 * Saves the host program slots as a child of the state tree and reads them back. Saving is sparse,
 * leaving out slots with neither name nor patch, while restoring replaces the whole array, so a
 * slot left out comes back empty. Patches pass through normaliseStateBlockForStorage in both
 * directions. The slot array is shared and guarded by hostProgramLock.
 */
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateChunkReader.h"
#include "plugin/state/StateTreeFunctions.h"

namespace jorv::qnt
{
void ProgramBank::appendHostProgramSlots(juce::ValueTree& copy) const
{
    // Set on the state's root and not on the slots child, so the index is saved even when every
    // slot is empty.
    copy.setProperty(stateid::hostProgramIndexProperty, getCurrentProgram(), nullptr);

    juce::ValueTree slots(stateid::hostProgramSlotsType);
    slots.setProperty(stateid::hostProgramSlotsVersionProperty, 1, nullptr);

    // Held for the whole loop, because each slot is read by reference from the shared array.
    const juce::ScopedLock programLock(hostProgramLock);
    for (int i = 0; i < numHostPrograms; ++i)
    {
        const auto& slot = hostProgramSlots[(size_t) i];
        const auto name = slot.name.trim();
        if (name.isEmpty() && slot.state.isEmpty())
            continue;

        juce::ValueTree child(stateid::hostProgramSlotType);
        child.setProperty(stateid::hostProgramSlotIndexProperty, i, nullptr);
        if (name.isNotEmpty())
            child.setProperty(stateid::hostProgramSlotNameProperty, name, nullptr);
        if (! slot.state.isEmpty())
        {
            juce::MemoryBlock normalised;
            // A patch that cannot be normalised is written as it stands; restoring it later drops
            // the patch but keeps the name.
            const auto& written = normaliseStateBlockForStorage(slot.state, normalised) ? normalised : slot.state;
            child.setProperty(stateid::hostProgramSlotStateProperty, written.toBase64Encoding(), nullptr);
        }
        slots.appendChild(child, nullptr);
    }

    if (slots.getNumChildren() > 0)
        copy.appendChild(slots, nullptr);
}

void ProgramBank::restoreHostProgramSlots(const juce::ValueTree& raw)
{
    // Read into a fresh array: slots the chunk does not mention stay empty and unnamed.
    auto fresh = std::make_unique<std::array<HostProgramSlot, numHostPrograms>>();
    for (const auto& child : raw.getChildWithName(stateid::hostProgramSlotsType))
    {
        if (! child.hasType(stateid::hostProgramSlotType))
            continue;

        // A missing index reads as -1 and lands in slot 0; one past the end lands in the last
        // slot. When two children share an index, the later name wins, but the earlier patch stays
        // unless the later one brings a readable patch.
        const int index = juce::jlimit(0, numHostPrograms - 1, statetree::intProperty(child, stateid::hostProgramSlotIndexProperty, -1));
        auto& slot = (*fresh)[(size_t) index];
        slot.name = normalisedHostProgramName(child.getProperty(stateid::hostProgramSlotNameProperty).toString());

        const auto encoded = child.getProperty(stateid::hostProgramSlotStateProperty).toString();
        if (encoded.isEmpty())
            continue;
        // A block that is no state is dropped: kept, it would be written
        // into every later project as it came.
        juce::MemoryBlock decoded, normalised;
        if (decodeStateBlockText(encoded, decoded) && normaliseStateBlockForStorage(decoded, normalised))
            slot.state = std::move(normalised);
    }

    {
        // Decoding is done by now, so the lock covers only the swap; the old slots are freed after
        // it is released.
        const juce::ScopedLock programLock(hostProgramLock);
        std::swap(hostProgramSlots, *fresh);
    }
    // Stored outside programLock; restoreHostState holds the switch lock around both steps, so a
    // program switch cannot come between them.
    currentHostProgram.store(juce::jlimit(0, numHostPrograms - 1, statetree::intProperty(raw, stateid::hostProgramIndexProperty, 0)));
}
} // namespace jorv::qnt
