/*
 * Decides which target ids a blob axis may hold and keeps the choice as a property of the plugin's
 * state tree. Reads, edits and start-up repair all go through the same normalisation, which trims
 * an id, checks it against the accepted names and falls back to the axis's default. Edits go
 * through the undo manager, while the repair bypasses it.
 */
#include "plugin/engine/AudioEngine.h"
#include "plugin/core/StateIdentifiers.h"

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

// What each blob axis may drive: "none", the per-side controls and the custom
// tap map's spread and skew (no parameters), or one of the listed parameters.
namespace
{
constexpr std::array<const char*, 16> targetsWithoutParameter {
    "delayLeft", "delayRight", "depthLeft", "depthRight", "speedLeft", "speedRight", "feedbackLeft", "feedbackRight",
    "laneLeft", "laneRight", "customTapSpread", "customTapSkew", "customTapSpreadLeft", "customTapSpreadRight",
    "customTapSkewLeft", "customTapSkewRight"
};

constexpr std::array<const char*, 14> parameterTargets {
    "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass", "inputFilter", "input", "inputHighpass",
    "outputGain", "morphX", "morphY"
};

// LFO columns Speed .. Phase of lfoParameterIds.
constexpr int firstLfoTargetColumn = 5;

bool isParameterTarget(const juce::String& id)
{
    for (const auto* name : parameterTargets)
        if (id == name)
            return true;
    // Columns before firstLfoTargetColumn are skipped, so an id found only there is rejected.
    for (const auto& columns : lfoParameterIds)
        for (size_t c = firstLfoTargetColumn; c < columns.size(); ++c)
            if (id == columns[c])
                return true;
    return false;
}

size_t settableAxis(int axis) noexcept
{
    // Any index outside 0..2 lands on slot 3, so both -1 and 7 give 3 and the result can index the
    // four-slot tables.
    return axis >= 0 && axis <= 2 ? (size_t) axis : 3;
}
} // namespace

bool AudioEngine::isBlobControlTargetIdValid(juce::StringRef id) const
{
    const auto trimmed = juce::String(id).trim();
    if (trimmed.isEmpty())
        return false;
    if (trimmed == "none")
        return true;
    for (const auto* name : targetsWithoutParameter)
        if (trimmed == name)
            return true;
    // Being listed is not enough: the id must also exist in the parameter tree, which the names
    // without a parameter above could not satisfy.
    return isParameterTarget(trimmed) && valueTreeState.getParameter(trimmed) != nullptr;
}

juce::String AudioEngine::normalisedBlobControlTargetId(int axis, const juce::String& id) const
{
    // For axis 1, " mix " comes back as "mix", while an unknown id comes back as
    // blobControlDefaults[1]. The default itself is not checked.
    if (isBlobControlTargetIdValid(id))
        return id.trim();
    return blobControlDefaults[settableAxis(axis)];
}

juce::String AudioEngine::getBlobControlTargetId(int axis) const
{
    const auto a = (size_t) std::clamp(axis, 0, 3);
    const auto& root = valueTreeState.state;
    if (! root.isValid())
        return blobControlDefaults[a];
    return normalisedBlobControlTargetId(static_cast<int>(a),
                                         root.getProperty(ids::blobControlProperties[a], juce::String(blobControlDefaults[a])).toString());
}

// One undoable step, named by what it does; setting the stored value again adds none.
void AudioEngine::setBlobControlTargetId(int axis, const juce::String& id)
{
    // A ValueTree copy shares its data with the original, so writing through root changes the
    // plugin's state.
    auto root = valueTreeState.state;
    if (! root.isValid())
        return;

    const juce::ScopedLock lock(stateGuards.stateLock);
    const auto a = settableAxis(axis);
    const auto next = normalisedBlobControlTargetId(static_cast<int>(a), id);
    const auto current = root.getProperty(ids::blobControlProperties[a], juce::String(blobControlDefaults[a])).toString();
    // Leaving before beginNewTransaction keeps a repeated choice from splitting the undo history.
    if (next == current)
        return;

    undoManager.beginNewTransaction(next == "none" ? "Clear blob control" : "Assign blob control");
    root.setProperty(ids::blobControlProperties[a], next, &undoManager);
}

// Every axis holds an accepted target: absent or unaccepted ones are replaced
// by their normalised form, outside the edit history.
void AudioEngine::initialiseBlobControlAssignments()
{
    auto root = valueTreeState.state;
    if (! root.isValid())
        return;

    for (size_t axis = 0; axis < ids::blobControlProperties.size(); ++axis)
    {
        const auto& property = ids::blobControlProperties[axis];
        const auto stored = root.getProperty(property, juce::String(blobControlDefaults[axis])).toString();
        const auto normalised = normalisedBlobControlTargetId(static_cast<int>(axis), stored);
        // An absent property reads as its default and can equal its normalised form, so
        // hasProperty is what gets it written.
        if (! root.hasProperty(property) || stored != normalised)
            root.setProperty(property, normalised, nullptr);
    }
}
