#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace jorv::qnt
{
// The one way a state tree becomes chunk bytes: its numbers rewritten as
// locale-free text, then the framework's binary XML chunk. The tree is
// changed in place; the block is replaced (empty when the tree is invalid).
void writeStateChunk(juce::ValueTree& tree, juce::MemoryBlock& block);

// The side overrides' root properties and the width lanes of a copy of the
// live tree, written as a restore makes them of its parameters. A host that
// moves a side's value or enable switch reaches only the parameter, which
// wins over the stored properties while playing and in a restore alike; the
// chunk says so, so that saving what a restore made of it gives it back.
void writeSideOverridesAsRestored(juce::ValueTree& tree);
} // namespace jorv::qnt
