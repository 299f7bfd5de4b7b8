#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace jorv::qnt
{
// Rewrites every field the "CustomTapMap" child of a loaded state holds (the
// map's own properties and each tap's) as the map's loader reads it: a
// non-finite or out-of-range number becomes the loader's fallback or limit.
// Fields the node lacks stay absent; no undo manager is used.
void normaliseCustomTapMapState(juce::ValueTree& root);
} // namespace jorv::qnt
