#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Tree comparisons behind the preset identity and the edit history.
namespace jorv::qnt::identity
{
// Rounds the "value" of every "PARAM" node below the tree (at any depth) to a
// multiple of 0.001, halves away from zero, in single precision; a value that
// rounds to zero is written as 0, never as -0. Values that do not read as
// finite numbers, and the properties of the tree itself, are left alone.
void quantiseParameterValuesForPresetIdentity(juce::ValueTree& tree);

// The quantised form of one value.
float quantisedPresetIdentityValue(float value) noexcept;

// True when the two trees are identical in type, properties, children and
// their order, except that the "value" of the "PARAM" node whose "id" is
// parameterId may differ or be missing on either side.
bool valueTreesMatchExceptSingleParameterValue(const juce::ValueTree& a, const juce::ValueTree& b, const juce::String& parameterId);
} // namespace jorv::qnt::identity
