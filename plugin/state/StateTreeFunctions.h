#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>

// How every reader and writer of a state tree finds, reads and writes values
// inside it: the parameter nodes ("PARAM" with "id" and "value"), the root
// properties older layouts kept parameters in, and the morph corner values.
// None of them takes a lock or uses an undo manager.
namespace jorv::qnt::statetree
{
// The first node below tree (depth-first, pre-order; the tree itself is not
// examined) whose "id" equals id exactly, whatever its type; invalid if none.
juce::ValueTree findParameterStateNode(const juce::ValueTree& tree, const juce::String& id);

// The node's finite "value", else the tree's own finite property named id.
std::optional<float> getParameterStatePlainValue(const juce::ValueTree& tree, const char* id);

// Into the node's "value" when there is a node, else into the tree's own
// property named id; never creates a node. A non-finite value is written as 0.
void setParameterStatePlainValue(juce::ValueTree& tree, const char* id, float plainValue);

// Removes every "PARAM" node with this id, at any depth.
void removeParameterStateNodes(juce::ValueTree& tree, const juce::String& id);

// Keeps the first "PARAM" node of each id in depth-first pre-order and removes
// later ones and those with an empty id. seen: the ids met so far.
void removeDuplicateParameterStateNodes(juce::ValueTree& tree, juce::StringArray& seen);

// "v" followed by the position in decimal.
juce::Identifier morphValuePropertyName(int position);

// The strict number reader: text must hold one finite float and nothing else
// but white space (read without regard to the process locale); any other value
// is converted to double and must be finite as a float. An absent value gives 0.
std::optional<float> finiteFloatFromVar(const juce::var& value);

// Deletes the settings that belong to the host project and the edit history
// but never to presets or program slots.
void removePresetLocalSettingsFromState(juce::ValueTree& state);

//==============================================================================
// Reading conventions of the schema steps.

// Nearest integer of the plain value (halves to even); 0 when absent.
int parameterIndexValue(const juce::ValueTree& tree, const char* id);

// A corner value: the numeric conversion (missing or non-numeric text reads 0)
// narrowed to float; non-finite counts as 0.
float cornerValue(const juce::ValueTree& corner, int position);
void setCornerValue(juce::ValueTree& corner, int position, double value);

// A whole-number property as a 64-bit value. The framework's own conversion of
// a fractional or huge stored number to an integer is undefined outside the
// target's range, so such values are limited before they are truncated.
juce::int64 wholeNumberProperty(const juce::ValueTree& tree, const juce::Identifier& property, juce::int64 fallback);

// The same limited to the int range.
int intProperty(const juce::ValueTree& tree, const juce::Identifier& property, int fallback);

// The number property narrowed to float; missing gives fallback.
float floatProperty(const juce::ValueTree& tree, const juce::Identifier& property, float fallback);

// The corner a "Corner" node stands for, 0..3 (an unreadable index reads 0).
int morphCornerIndexOf(const juce::ValueTree& corner);

// The first "MorphCapture" child of the root (invalid when none).
juce::ValueTree morphCaptureOf(const juce::ValueTree& root);

// The schema versions of the current layout, written as integers in their fixed order.
void stampCurrentSchemaVersions(juce::ValueTree& root);

// Replaces every double property of the tree and its descendants with its
// text written with a point and without digit grouping. The framework formats
// doubles through a stream in the process's global C++ locale, which in a
// host running with a decimal-comma locale writes "12,5" (and "1.024,0"),
// text that every reader takes for 12.
void writeNumbersAsLocaleFreeText(juce::ValueTree& tree);

// The random locks as the root's "randomPrecludeMask": bit n is lock n.
int randomLockMask(const std::array<bool, 23>& locks) noexcept;

// Removes every direct child of this type, last to first.
void removeChildrenOfType(juce::ValueTree& tree, const juce::Identifier& type);

// Sets every property of `from` on `to`, in `from`'s order, without undo; the
// other properties of `to` stay.
void setPropertiesFrom(juce::ValueTree& to, const juce::ValueTree& from);
} // namespace jorv::qnt::statetree
