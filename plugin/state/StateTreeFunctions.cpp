/*
 * Helpers that find, read, write and clean up values in a state tree, without an undo manager and
 * without taking a lock. Parameter values are looked up by id in the nodes below a tree, with a
 * property on the tree itself as the second place to look. The numeric readers accept whatever
 * type a property holds and bring it into range before narrowing it, since an out-of-range cast is
 * undefined. They differ in how they treat bad input: some return the fallback or zero, one
 * returns nothing, and floatProperty passes NaN and infinity on to its caller.
 */
#include "plugin/state/StateTreeFunctions.h"

#include "plugin/core/Rounding.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/core/TextParsing.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace ids = jorv::qnt::stateid;

namespace jorv::qnt::statetree
{
namespace
{
bool idEquals(const juce::ValueTree& node, const juce::String& id)
{
    const auto* value = node.getPropertyPointer(ids::parameterIdStateProperty);
    return value != nullptr && value->toString() == id;
}

// Searches depth first, testing a child before its own descendants, and returns the first match.
// The starting tree itself is not tested, and the node's type is not checked. An invalid tree
// means no match.
juce::ValueTree findBelow(const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
    {
        if (idEquals(child, id))
            return child;
        if (auto found = findBelow(child, id); found.isValid())
            return found;
    }
    return {};
}

// Keeps the first node for an id in the same depth-first order that findBelow searches. Ids
// already in seen on entry count as taken, so their nodes go too. With the ids a, b, a and an
// empty list, the third node is removed and seen ends as a, b.
void removeDuplicatesBelow(juce::ValueTree& tree, juce::StringArray& seen, std::unordered_set<juce::String>& seenSet)
{
    for (int i = 0; i < tree.getNumChildren();)
    {
        auto child = tree.getChild(i);
        if (child.hasType(ids::parameterStateType))
        {
            const auto id = child.getProperty(ids::parameterIdStateProperty).toString();
            if (id.isEmpty() || seenSet.count(id) != 0)
            {
                // Removal moves the next sibling into index i, so the index must not advance. The
                // removed node's own children go with it.
                tree.removeChild(i, nullptr);
                continue;
            }
            seen.add(id);
            seenSet.insert(id);
        }
        removeDuplicatesBelow(child, seen, seenSet);
        ++i;
    }
}
} // namespace

juce::ValueTree findParameterStateNode(const juce::ValueTree& tree, const juce::String& id)
{
    return findBelow(tree, id);
}

// The node's value wins. If the node is absent, or its value is missing or unreadable, a property
// on the tree named after the id is tried, and if that gives no finite number either the result is
// empty.
std::optional<float> getParameterStatePlainValue(const juce::ValueTree& tree, const char* id)
{
    const juce::String idText(id);
    if (const auto node = findParameterStateNode(tree, idText); node.isValid())
        if (const auto* value = node.getPropertyPointer(ids::parameterValueStateProperty))
            if (auto number = finiteFloatFromVar(*value))
                return number;

    if (const auto* value = tree.getPropertyPointer(juce::Identifier(idText)))
        return finiteFloatFromVar(*value);
    return std::nullopt;
}

// Writes where getParameterStatePlainValue looks first: into the node if there is one, otherwise
// as a property on the tree. It does not create a node. A non-finite value is stored as 0.
void setParameterStatePlainValue(juce::ValueTree& tree, const char* id, float plainValue)
{
    const double value = std::isfinite(plainValue) ? (double) plainValue : 0.0;
    const juce::String idText(id);
    if (auto node = findParameterStateNode(tree, idText); node.isValid())
        node.setProperty(ids::parameterValueStateProperty, value, nullptr);
    else
        tree.setProperty(juce::Identifier(idText), value, nullptr);
}

// Removes matching parameter nodes at any depth, not just the first, and leaves nodes of other
// types in place even if they carry the same id.
void removeParameterStateNodes(juce::ValueTree& tree, const juce::String& id)
{
    for (int i = 0; i < tree.getNumChildren();)
    {
        auto child = tree.getChild(i);
        if (child.hasType(ids::parameterStateType) && idEquals(child, id))
        {
            tree.removeChild(i, nullptr);
            continue;
        }
        removeParameterStateNodes(child, id);
        ++i;
    }
}

void removeDuplicateParameterStateNodes(juce::ValueTree& tree, juce::StringArray& seen)
{
    // The set answers "seen before?" in constant time: a chunk with a huge
    // number of parameter nodes must not take quadratic time to load.
    std::unordered_set<juce::String> seenSet(seen.begin(), seen.end());
    removeDuplicatesBelow(tree, seen, seenSet);
}

juce::Identifier morphValuePropertyName(int position)
{
    return juce::Identifier("v" + juce::String(position));
}

// Gives a finite float or nothing. Text goes through the plug-in's own parser, and a parse result
// that is NaN or infinite counts as no number.
std::optional<float> finiteFloatFromVar(const juce::var& value)
{
    if (value.isString())
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float parsed = parsePlainControlValue(value.toString(), nan, -std::numeric_limits<float>::infinity(),
                                                    std::numeric_limits<float>::infinity());
        if (! std::isfinite(parsed))
            return std::nullopt;
        return parsed;
    }

    const double number = (double) value;
    // Tested as a double, before the cast: 1e39 is finite as a double but beyond the float range
    // of about 3.4e38, so it gives nothing.
    if (! std::isfinite(number) || std::abs(number) > (double) std::numeric_limits<float>::max())
        return std::nullopt;
    const float narrowed = (float) number;
    if (! std::isfinite(narrowed))
        return std::nullopt;
    return narrowed;
}

// Covers the same nine single settings that writePresetLocalSettings stores, plus the lane
// properties, so a setting added there needs adding here. The mirrored view is left in the tree.
void removePresetLocalSettingsFromState(juce::ValueTree& state)
{
    for (const auto* property : { &ids::manualTempoBpmProperty, &ids::dryAuditionEnabledProperty, &ids::motionRecordQuantizeProperty,
                                  &ids::midiControlModeProperty, &ids::midiProgramChangeEnabledProperty,
                                  &ids::midiPresetNoteLoadingEnabledProperty, &ids::midiPresetNoteChannelProperty,
                                  &ids::randomPreclusionMaskStateProperty, &ids::randomPreclusionsEnabledStateProperty })
        state.removeProperty(*property, nullptr);

    for (const auto* lane : { &ids::midiControlLaneSourceProperties, &ids::midiControlLaneCcProperties,
                              &ids::midiControlLaneTargetProperties, &ids::midiControlLaneMinProperties,
                              &ids::midiControlLaneMaxProperties, &ids::midiControlLaneGlideProperties,
                              &ids::midiControlLaneChannelProperties })
        for (const auto& property : *lane)
            state.removeProperty(property, nullptr);
}

int parameterIndexValue(const juce::ValueTree& tree, const char* id)
{
    const auto value = getParameterStatePlainValue(tree, id);
    if (! value)
        return 0;
    // The limit of one billion either way keeps the result within int before the cast.
    return (int) nearestEven(std::clamp((double) *value, -1.0e9, 1.0e9));
}

// A missing, non-finite or oversized value reads as 0, so a caller cannot tell it from a stored 0.
float cornerValue(const juce::ValueTree& corner, int position)
{
    const auto* value = corner.getPropertyPointer(morphValuePropertyName(position));
    if (value == nullptr)
        return 0.0f;
    const double number = (double) *value;
    if (! std::isfinite(number) || std::abs(number) > (double) std::numeric_limits<float>::max())
        return 0.0f;
    return (float) number;
}

// Stores the double unchecked; the limits are applied when cornerValue reads it.
void setCornerValue(juce::ValueTree& corner, int position, double value)
{
    corner.setProperty(morphValuePropertyName(position), value, nullptr);
}

// The fallback covers a missing property and NaN. Fractions are cut towards zero, so 2.9 gives 2
// and -2.9 gives -2.
juce::int64 wholeNumberProperty(const juce::ValueTree& tree, const juce::Identifier& property, juce::int64 fallback)
{
    const auto* value = tree.getPropertyPointer(property);
    if (value == nullptr)
        return fallback;
    // Integers skip the route through double, which would round values beyond 2 to the power of
    // 53.
    if (value->isInt() || value->isInt64() || value->isBool())
        return (juce::int64) *value;

    const auto number = (double) *value;
    if (std::isnan(number))
        return fallback;
    // The bounds lie just inside the 64-bit range, so infinities and huge numbers still convert to
    // a defined value.
    return (juce::int64) std::trunc(std::clamp(number, -9.0e18, 9.0e18));
}

int intProperty(const juce::ValueTree& tree, const juce::Identifier& property, int fallback)
{
    return (int) std::clamp(wholeNumberProperty(tree, property, fallback), (juce::int64) std::numeric_limits<int>::min(),
                            (juce::int64) std::numeric_limits<int>::max());
}

// An index out of range is moved to the nearest corner, not rejected: 7 gives 3, and -1 gives 0. A
// missing index also gives 0.
int morphCornerIndexOf(const juce::ValueTree& corner) { return juce::jlimit(0, 3, intProperty(corner, ids::indexProperty, 0)); }

// The fallback is for a missing property alone. NaN and infinity come back as they are, so callers
// must test the result, as the tempo read in a restore does.
float floatProperty(const juce::ValueTree& tree, const juce::Identifier& property, float fallback)
{
    const auto* value = tree.getPropertyPointer(property);
    if (value == nullptr)
        return fallback;
    const double number = (double) *value;
    if (std::isnan(number))
        return std::numeric_limits<float>::quiet_NaN();
    // Beyond the float range the narrowed value is an infinity, as a cast gives.
    if (std::abs(number) > (double) std::numeric_limits<float>::max())
        return number > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return (float) number;
}

juce::ValueTree morphCaptureOf(const juce::ValueTree& root)
{
    return root.getChildWithName(ids::morphStateType);
}

// Writes the version numbers and converts nothing, so the tree must already be in the layout they
// claim.
void stampCurrentSchemaVersions(juce::ValueTree& root)
{
    root.setProperty(ids::lfoDestinationSchemaProperty, 8, nullptr);
    root.setProperty(ids::lfoWaveSchemaProperty, 3, nullptr);
    root.setProperty(ids::lfoParameterSchemaProperty, 4, nullptr);
    root.setProperty(ids::envDestinationSchemaProperty, 10, nullptr);
    root.setProperty(ids::keyTrackDestinationSchemaProperty, 7, nullptr);
    root.setProperty(ids::coreParameterSchemaProperty, 2, nullptr);
    root.setProperty(ids::inputFilterWindowSchemaProperty, 2, nullptr);
}

// Turns double properties into text in the given tree and its descendants, leaving other types
// alone. 3.0 becomes "3.0", 0.1 becomes "0.1" and 1e15 becomes "1e+15". A second run changes
// nothing, because the values are strings by then.
void writeNumbersAsLocaleFreeText(juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName(i);
        const auto& value = tree.getProperty(name);
        if (! value.isDouble())
            continue;

        // Whole numbers keep one decimal, as the framework writes them; others
        // the shortest text that reads back as the same double.
        const double number = (double) value;
        // Ample for both forms: a whole number below 1e15 takes at most 18 characters with sign
        // and decimal, and the shortest form of a double at most 24.
        char buffer[64];
        const bool whole = std::isfinite(number) && std::abs(number) < 1.0e15 && number == std::trunc(number);
        const auto result = whole ? std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::fixed, 1)
                                  : std::to_chars(buffer, buffer + sizeof(buffer), number);
        tree.setProperty(name, juce::String(buffer, (size_t) (result.ptr - buffer)), nullptr);
    }

    // The loop variable is a handle to the same node, not a deep copy, so the changes reach the
    // tree.
    for (auto child : tree)
        writeNumbersAsLocaleFreeText(child);
}

void removeChildrenOfType(juce::ValueTree& tree, const juce::Identifier& type)
{
    // Runs from the end so that a removal does not shift the children still to be visited. Only
    // direct children are considered.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild(i).hasType(type))
            tree.removeChild(i, nullptr);
}

// Overwrites properties of the same name and keeps the others already in the target. On a live
// tree a changed value notifies the listeners at once, before the next one is copied.
void setPropertiesFrom(juce::ValueTree& to, const juce::ValueTree& from)
{
    for (int i = 0; i < from.getNumProperties(); ++i)
    {
        const auto name = from.getPropertyName(i);
        to.setProperty(name, from.getProperty(name), nullptr);
    }
}
// Lock i becomes bit i, so locks 0 and 2 give 1 + 4 = 5. The highest is bit 22, which keeps the
// mask clear of the sign bit.
int randomLockMask(const std::array<bool, 23>& locks) noexcept
{
    int mask = 0;
    for (size_t i = 0; i < locks.size(); ++i)
        if (locks[i])
            mask |= 1 << i;
    return mask;
}
} // namespace jorv::qnt::statetree
