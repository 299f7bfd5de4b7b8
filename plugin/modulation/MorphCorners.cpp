/*
 * Keeps four corner captures in step between three places: the two arrays guarded by the state
 * lock, the nodes of the morph subtree, and a published record that the audio thread copies at
 * block start. A whole-corner write goes through storeMorphCorner, which updates and publishes the
 * arrays and then writes the node. A restore runs the other way, from the tree into the arrays and
 * on to the record. Edits made value by value reach the record and the tree through
 * commitMorphCornerCaptureState. Both tree paths refill the discrete LFO slots from the current
 * patch.
 */
#include "plugin/modulation/MorphCorners.h"

#include "plugin/engine/BlockContext.h"
#include "plugin/modulation/MorphBlend.h"
#include "plugin/taps/CustomTapMap.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/StateTreeFunctions.h"

#include <algorithm>
#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

namespace
{
// Must stay equal to morphslot::firstLfo, which the blend uses to index the same captures.
constexpr int firstLfoSlot = 17;
constexpr int lfoSlots = 11;
constexpr int numDiscreteLfoColumns = 5; // Page, Dest, Trig, Wave, Mult

float finiteOrZero(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

// The current patch's discrete LFO slots replace those of `values`: they are
// never taken from storage.
void keepDiscreteLfoSlots(MorphCapture& values, const MorphCapture& current)
{
    for (int lfo = 0; lfo < numLfos; ++lfo)
        for (int column = 0; column < numDiscreteLfoColumns; ++column)
        {
            // For example, column 3 of LFO 2 is slot 17 + 11 * 2 + 3 = 42; columns 5 to 10 of an
            // LFO keep the value they came with.
            const auto slot = (size_t) (firstLfoSlot + lfoSlots * lfo + column);
            values[slot] = current[slot];
        }
}

MorphCapture finiteCopy(MorphCapture values)
{
    for (auto& value : values)
        value = finiteOrZero(value);
    return values;
}
} // namespace

MorphCorners::MorphCorners(juce::AudioProcessorValueTreeState& state, juce::UndoManager& undo, juce::CriticalSection& lock,
                           bool& writingStateGuard, const RawParameterPointers& parameters, const CustomTapMap& tapMap)
    : valueTreeState(state),
      undoManager(undo),
      stateLock(lock),
      writingMorphState(writingStateGuard),
      rawParameterPointers(parameters),
      customTapMap(tapMap)
{
}

MorphCapture MorphCorners::makeCurrentMorphCapture() const
{
    MorphCapture capture {};

    // The captured parameters, from their rows: the plain value, or the row's
    // fallback when it cannot be read or is not finite.
    for (const auto& row : parameterTable)
    {
        if (row.morphSlot == noMorphSlot)
            continue;
        const auto* value = valueTreeState.getRawParameterValue(row.id);
        // A parameter the state does not know gives a null pointer, so its slot takes the row's
        // fallback.
        const float plain = value != nullptr ? value->load() : row.fallback;
        capture[(size_t) row.morphSlot] = std::isfinite(plain) ? plain : row.fallback;
    }
    // The filter mode is a choice: its nearest whole index.
    capture[morphslot::firstUtility] = std::clamp(std::nearbyint(capture[morphslot::firstUtility]), 0.0f, 2.0f);

    // The tap map is not read through the parameter table: its slots, 83 to 163, come from the
    // map's own snapshot and overwrite whatever the loop left there.
    writeTapMapSlots(customTapMap.getCustomTapSnapshot(), capture);
    return capture;
}

void MorphCorners::initialiseMorphCorners()
{
    const auto current = finiteCopy(makeCurrentMorphCapture());
    const juce::ScopedLock lock(stateLock);
    // Uncaptured corners still hold finite values of the patch, so an editor edit of one value
    // starts from the current sound rather than from zeros.
    morphCornerValues.fill(current);
    morphCornerCaptured.fill(false);
    publishMorphCorners();
}

void MorphCorners::writeMorphCornerToState(int corner, const MorphCapture& values, bool captured)
{
    // The discrete LFO slots are replaced in a copy, so the node can differ there from the values
    // the caller holds in the arrays.
    auto copy = values;
    keepDiscreteLfoSlots(copy, makeCurrentMorphCapture());

    const juce::ScopedLock lock(stateLock);
    // Stays raised until the function returns, covering the node creation as well as every
    // property write below.
    const ScopedGuardFlag writing(writingMorphState);
    // A juce::ValueTree is a handle to shared data, so changes made through this copy land in the
    // state itself.
    auto root = valueTreeState.state;
    if (! root.isValid())
        return;

    const int index = (int) std::min((unsigned) corner, 3u); // a negative corner is corner 3
    auto morph = root.getChildWithName(ids::morphStateType);
    if (! morph.isValid())
    {
        morph = juce::ValueTree(ids::morphStateType);
        root.appendChild(morph, &undoManager);
    }

    juce::ValueTree node;
    for (auto child : morph)
        if (child.hasType(ids::morphCornerType) && (int) child.getProperty(ids::indexProperty, -1) == index)
        {
            node = child;
            break;
        }
    if (! node.isValid())
    {
        node = juce::ValueTree(ids::morphCornerType);
        // Set without the undo manager because the node is not in the tree yet; undoing the append
        // below removes the node together with its index.
        node.setProperty(ids::indexProperty, index, nullptr);
        morph.appendChild(node, &undoManager);
    }

    node.setProperty(ids::capturedProperty, captured, &undoManager);
    for (int slot = 0; slot < morphCaptureSize; ++slot)
        node.setProperty(statetree::morphValuePropertyName(slot), (double) finiteOrZero(copy[(size_t) slot]), &undoManager);
}

void MorphCorners::loadMorphCapturesFromState()
{
    // Not yet made finite: it seeds the corners below, and finiteCopy cleans each one after the
    // stored values are laid over it.
    const auto current = makeCurrentMorphCapture();
    auto values = std::array<MorphCapture, 4> {};
    values.fill(finiteCopy(current));
    std::array<bool, 4> captured {};

    if (const auto morph = valueTreeState.state.getChildWithName(ids::morphStateType); morph.isValid())
    {
        for (const auto& child : morph)
        {
            if (! child.hasType(ids::morphCornerType))
                continue;
            const int index = statetree::morphCornerIndexOf(child);
            // Starting from the current patch means a slot whose property is missing or gives no
            // finite number keeps the patch's value.
            auto corner = current;
            for (int slot = 0; slot < morphCaptureSize; ++slot)
                if (const auto* property = child.getPropertyPointer(statetree::morphValuePropertyName(slot)))
                    if (const auto number = statetree::finiteFloatFromVar(*property))
                        corner[(size_t) slot] = *number;
            keepDiscreteLfoSlots(corner, current);
            values[(size_t) index] = finiteCopy(corner);
            captured[(size_t) index] = (bool) child.getProperty(ids::capturedProperty, false);
        }
    }

    const juce::ScopedLock lock(stateLock);
    morphCornerValues = values;
    morphCornerCaptured = captured;
    publishMorphCorners();
}

void MorphCorners::clearMorphCorner(int corner)
{
    const int index = juce::jlimit(0, 3, corner);
    // Begun before the store, so that the property changes of the node fall into this one
    // transaction. The label counts from 1: index 0 reads "corner 1".
    undoManager.beginNewTransaction("Clear XY corner " + juce::String(index + 1));
    storeMorphCorner(index, makeCurrentMorphCapture(), false);
}

void MorphCorners::commitMorphCornerCaptureState(int corner)
{
    std::array<MorphCapture, 4> corners;
    {
        // The lock covers the copy and the publication together, so the record and the node
        // written afterwards come from the same values.
        const juce::ScopedLock lock(stateLock);
        corners = morphCornerValues;
        // The editor has just changed the corner's values or its flag.
        publishMorphCorners();
    }
    const int index = juce::jlimit(0, 3, corner);
    writeMorphCornerToState(index, corners[(size_t) index], true);
}

void MorphCorners::programMorphCornerValue(int corner, int slot, float value)
{
    // Out-of-range arguments land on the nearest end: corner -1 edits corner 0, and slot 200 edits
    // slot 163.
    const auto index = (size_t) juce::jlimit(0, numMorphCorners - 1, corner);
    const juce::ScopedLock lock(stateLock);
    morphCornerValues[index][(size_t) juce::jlimit(0, morphCaptureSize - 1, slot)] = std::isfinite(value) ? value : 0.0f;
    morphCornerCaptured[index] = true;
}

// The message thread is the only writer, so each publication lands at once;
// the audio thread never waits for it (copyMorphCornersForBlock).
void MorphCorners::publishMorphCorners()
{
    // The values are made finite again here because the editor can change the public arrays
    // directly. Callers may already hold the state lock, which juce::CriticalSection allows the
    // same thread to take again.
    MorphCornerSet set;
    {
        const juce::ScopedLock lock(stateLock);
        for (size_t c = 0; c < 4; ++c)
            set.values[c] = finiteCopy(morphCornerValues[c]);
        set.captured = morphCornerCaptured;
    }
    publishedMorphCorners.publishWhenFree(set);
}

// Block start, audio thread: the corners the XY morph blend reads this block
// (block.morphCorners). A new publication is copied once; a copy that meets a
// publication in progress keeps the previous corners for this block rather
// than wait, so a block never sees a corner half written.
void MorphCorners::copyMorphCornersForBlock(BlockContext& block) noexcept
{
    // Read before the copy on purpose: if a publication lands in between, the older number is
    // remembered and the next block copies once more, so no update is missed. An odd number marks
    // a publication in progress.
    const auto version = publishedMorphCorners.getVersion();
    if (version != audioMorphCornersVersion && (version & 1u) == 0)
    {
        if (publishedMorphCorners.tryRead(audioMorphCorners, 2))
            audioMorphCornersVersion = version;
    }
    // Set on every block, even when nothing new was copied; morphCornersCopied below tells whether
    // morphing is switched on and some corner is captured.
    block.morphCorners = &audioMorphCorners;

    const float active = readParameter(rawParameterPointers.morphActive, parameterFallback<parameterRow("morphActive")>);
    const bool anyCaptured = std::find(audioMorphCorners.captured.begin(), audioMorphCorners.captured.end(), true) != audioMorphCorners.captured.end();
    block.morphCornersCopied = std::isfinite(active) && active >= 0.5f && anyCaptured;
}

void MorphCorners::storeMorphCorner(int corner, const MorphCapture& values, bool captured)
{
    const int index = juce::jlimit(0, numMorphCorners - 1, corner);
    // The same cleaned values go to the arrays and to the node, so NaN or infinity reaches
    // neither.
    const auto stored = finiteCopy(values);
    {
        const juce::ScopedLock lock(stateLock);
        morphCornerValues[(size_t) index] = stored;
        morphCornerCaptured[(size_t) index] = captured;
        publishMorphCorners();
    }
    // Runs after the scope above has released the lock; the tree write takes it again for itself.
    writeMorphCornerToState(index, stored, captured);
}

MorphCornerSet MorphCorners::copyMorphCorners() const
{
    const juce::ScopedLock lock(stateLock);
    return { morphCornerValues, morphCornerCaptured };
}
