#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace jorv::qnt
{
// What the preset library needs of the plug-in's state store and program
// bank: the state chunk road in both directions and the turn-taking of program
// switches. Message thread, like every caller of the library that reaches it.
class PresetStateAccess
{
public:
    virtual ~PresetStateAccess() = default;

    // The current sound as a state chunk, with or without the host program
    // slots and the preset-local settings.
    virtual void copyCurrentStateToBlock(juce::MemoryBlock& block, bool includeHostProgramSlots, bool keepPresetLocalSettings) = 0;
    // A chunk parsed, migrated and normalised into a tree; false changes nothing.
    virtual bool makeStateTreeFromBinary(const void* data, int sizeInBytes, juce::ValueTree& result) const = 0;
    // The host's whole-state restore.
    virtual void setStateInformation(const void* data, int sizeInBytes) = 0;
    virtual bool restoreStateTree(juce::ValueTree tree, bool preserveMotion) = 0;
    // Applies a running host program slide's target at once.
    virtual void cancelHostProgramSlide() = 0;
    // Held while a program switch, a slot store or a host state call runs, so
    // a preset load takes its turn with them.
    virtual juce::CriticalSection& getHostProgramSwitchLock() = 0;
};

// A state of its own holding the default patch, for one preset identity
// comparison: the same load and save road as the live plug-in, touching no
// live instance. Message thread.
std::unique_ptr<PresetStateAccess> makeScratchPresetState();
} // namespace jorv::qnt
