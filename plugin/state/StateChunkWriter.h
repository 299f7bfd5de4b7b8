#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace jorv::qnt
{
// The one way a state tree becomes chunk bytes: its numbers rewritten as
// locale-free text, then the framework's binary XML chunk. The tree is
// changed in place; the block is replaced (empty when the tree is invalid).
void writeStateChunk(juce::ValueTree& tree, juce::MemoryBlock& block);
} // namespace jorv::qnt
