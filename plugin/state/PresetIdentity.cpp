/*
 * Decides whether two patches count as the same preset, and remembers which preset the editor last
 * showed. Chunks are compared by loading each into a scratch state, writing it out again,
 * stripping what a preset does not carry and, if the bytes still differ, rounding parameter values
 * before a second comparison. The tree comparison works on its own, on two trees already in
 * memory. The remembered identity is separate from all this: three fields read and written
 * together under presetIdentityLock.
 */
#include "plugin/state/PresetIdentity.h"

#include "plugin/state/PresetLibrary.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/StateChunkWriter.h"
#include "plugin/state/StateTreeFunctions.h"

#include <cmath>
#include <limits>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;
using namespace jorv::qnt::statetree;

namespace
{
bool fitsChunkSize(const juce::MemoryBlock& block) noexcept
{
    // The parser takes its size as an int, so a larger block is refused here, before the casts in
    // the callers could wrap.
    return ! block.isEmpty() && block.getSize() <= (size_t) std::numeric_limits<int>::max();
}

bool parseChunk(const PresetStateAccess& scratch, const juce::MemoryBlock& chunk, juce::ValueTree& tree)
{
    return fitsChunkSize(chunk) && scratch.makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), tree);
}

// What a preset does not carry: the settings local to the host project, the
// host program slots and the current program.
void removeNonPresetContent(juce::ValueTree& tree)
{
    removePresetLocalSettingsFromState(tree);
    removeChildrenOfType(tree, ids::hostProgramSlotsType);
    tree.removeProperty(ids::hostProgramIndexProperty, nullptr);
}

bool isParameterNodeOf(const juce::ValueTree& tree, const juce::String& parameterId)
{
    return tree.hasType(ids::parameterStateType) && tree.hasProperty(ids::parameterIdStateProperty)
        && tree.getProperty(ids::parameterIdStateProperty).toString() == parameterId;
}

// Every property of `from` (but the skipped "value") is in `in` with an equal value.
bool propertiesFoundIn(const juce::ValueTree& from, const juce::ValueTree& in, bool skipValue)
{
    // This looks one way only. The caller runs it in both directions, or a property present on
    // just one side would go unnoticed.
    for (int i = 0; i < from.getNumProperties(); ++i)
    {
        const auto name = from.getPropertyName(i);
        if (skipValue && name == ids::parameterValueStateProperty)
            continue;
        const auto* other = in.getPropertyPointer(name);
        if (other == nullptr || ! (*other == from.getProperty(name)))
            return false;
    }
    return true;
}
} // namespace

namespace jorv::qnt::identity
{
float quantisedPresetIdentityValue(float value) noexcept
{
    constexpr float step = 0.001f;
    // 0.12345 / 0.001 is about 123.45, which rounds to 123 steps and gives 0.123.
    const float quantised = std::round(value / step) * step;
    if (! std::isfinite(quantised))
        return value; // so large that it is a whole number of steps already
    // -0.0004 rounds to -0, which would be written with different bytes from 0, so both become
    // plain 0.
    return std::abs(quantised) < 0.0005f ? 0.0f : quantised;
}

void quantiseParameterValuesForPresetIdentity(juce::ValueTree& tree)
{
    // The loop variable is a copy, but a ValueTree copy refers to the same node, so the changes
    // reach the caller's tree.
    for (auto child : tree)
    {
        if (child.hasType(ids::parameterStateType) && child.hasProperty(ids::parameterValueStateProperty))
            if (const auto value = finiteFloatFromVar(child.getProperty(ids::parameterValueStateProperty)))
                child.setProperty(ids::parameterValueStateProperty, (double) quantisedPresetIdentityValue(*value), nullptr);
        quantiseParameterValuesForPresetIdentity(child);
    }
}

bool valueTreesMatchExceptSingleParameterValue(const juce::ValueTree& a, const juce::ValueTree& b, const juce::String& parameterId)
{
    // Two invalid trees do not match either.
    if (! a.isValid() || ! b.isValid() || a.getType() != b.getType())
        return false;
    if (! propertiesFoundIn(a, b, isParameterNodeOf(a, parameterId)) || ! propertiesFoundIn(b, a, isParameterNodeOf(b, parameterId)))
        return false;
    if (a.getNumChildren() != b.getNumChildren())
        return false;
    // Children are paired by position, so the same nodes in another order do not match.
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (! valueTreesMatchExceptSingleParameterValue(a.getChild(i), b.getChild(i), parameterId))
            return false;
    return true;
}
} // namespace jorv::qnt::identity

bool PresetLibrary::normaliseStateForPresetIdentity(const juce::MemoryBlock& state, juce::MemoryBlock& result)
{
    result.reset();
    if (! fitsChunkSize(state))
        return false;

    const auto scratch = makeScratchPresetState();
    // A chunk the load road refuses has no normalised form: it must not pass
    // for the default patch the scratch state still holds.
    juce::ValueTree readable;
    if (! parseChunk(*scratch, state, readable))
        return false;

    // Loading and writing back puts both patches of a comparison through the same road, so
    // differences in how their chunks were written need not count.
    scratch->setStateInformation(state.getData(), (int) state.getSize());
    scratch->copyCurrentStateToBlock(result, true, true);

    juce::ValueTree written;
    if (parseChunk(*scratch, result, written))
    {
        removeNonPresetContent(written);
        writeStateChunk(written, result);
    }
    return ! result.isEmpty();
}

// Unlike normalising, this never loads the chunk into the scratch state, which serves only as a
// parser: the result is the parsed tree, stripped and rounded.
bool PresetLibrary::quantiseStateForPresetIdentity(const juce::MemoryBlock& state, juce::MemoryBlock& result)
{
    result.reset();
    if (! fitsChunkSize(state))
        return false;

    const auto scratch = makeScratchPresetState();
    juce::ValueTree tree;
    if (! parseChunk(*scratch, state, tree))
        return false;

    removeNonPresetContent(tree);
    identity::quantiseParameterValuesForPresetIdentity(tree);
    writeStateChunk(tree, result);
    return ! result.isEmpty();
}

bool PresetLibrary::statesCloseForPresetIdentity(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    juce::MemoryBlock normalisedA, normalisedB;
    if (! normaliseStateForPresetIdentity(a, normalisedA) || ! normaliseStateForPresetIdentity(b, normalisedB))
        return false;
    // Equal bytes settle it without parsing and rounding.
    if (normalisedA == normalisedB)
        return true;

    const auto scratch = makeScratchPresetState();
    juce::ValueTree treeA, treeB;
    if (! parseChunk(*scratch, normalisedA, treeA) || ! parseChunk(*scratch, normalisedB, treeB))
        return false;

    // Values match when they round to the same step: 0.1231 and 0.1234 both become 0.123, while
    // 0.1234 and 0.1236 become 0.123 and 0.124 and differ.
    identity::quantiseParameterValuesForPresetIdentity(treeA);
    identity::quantiseParameterValuesForPresetIdentity(treeB);
    juce::MemoryBlock quantisedA, quantisedB;
    writeStateChunk(treeA, quantisedA);
    writeStateChunk(treeB, quantisedB);
    // Without the emptiness test, two chunks that both came out empty would count as equal.
    return ! quantisedA.isEmpty() && quantisedA == quantisedB;
}

PresetLibrary::EditorPresetIdentity PresetLibrary::makeEditorHistoryPresetIdentitySnapshot() const
{
    // One lock covers all three copies, so the file and label belong to the same moment.
    const juce::ScopedLock lock(presetIdentityLock);
    return { rememberedPresetFile, rememberedEditedFromFile, rememberedPresetLabel };
}

void PresetLibrary::getRememberedEditorPresetIdentity(juce::File& presetFile, juce::File& editedFromFile, juce::String& presetLabel) const
{
    const auto identity = makeEditorHistoryPresetIdentitySnapshot();
    presetFile = identity.presetFile;
    editedFromFile = identity.editedFromFile;
    presetLabel = identity.presetLabel;
}

void PresetLibrary::rememberEditorPresetIdentity(const juce::File& presetFile, const juce::File& editedFromFile, const juce::String& presetLabel)
{
    const juce::ScopedLock lock(presetIdentityLock);
    rememberedPresetFile = presetFile;
    rememberedEditedFromFile = editedFromFile;
    // A blank label becomes "INIT"; any other is kept as given, outer spaces included.
    rememberedPresetLabel = presetLabel.trim().isNotEmpty() ? presetLabel : juce::String("INIT");
}
