#pragma once

#include "plugin/taps/CustomTapMapModel.h"
// The map's value rules and effective values, which every reader of a snapshot applies.
#include "plugin/taps/CustomTapRules.h"
#include "plugin/taps/TapRecipes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace jorv::qnt
{
// The custom tap map: its members with their hand-over to other threads, and
// the "CustomTapMap" subtree of the state tree that stores them.
//
// Threads: every setter, whole-map operation and loader runs on the message
// thread (a host may restore state on another thread; the state lock orders
// that against the editor). `getCustomTapSnapshot` may be called on any
// thread, the audio thread included: it copies the latest complete
// publication without a lock.
//
// Guards: each writer holds the plug-in's state lock and raises the plug-in's
// "writing the tap map" flag for its whole edit (CustomTapWriteScope.h), so the
// state tree's listener does not reload members that are already current.
// After each edit the owner is told the wet path needs a flush.
class CustomTapMap
{
public:
    // What the map needs of the plug-in around it; every reference outlives it.
    struct Context
    {
        juce::ValueTree& stateRoot;  // the root of the plug-in's state tree (replaced on restores)
        juce::UndoManager& undoManager;
        juce::CriticalSection& stateLock;
        bool& writingGuard;           // read by the state tree's listener under the state lock
        std::function<void()> mapEdited; // raises the wet-path flush request
    };

    explicit CustomTapMap(Context context);

    // Any thread, no lock, never fails.
    CustomTapSnapshot getCustomTapSnapshot() const noexcept { return model.readSnapshot(); }

    // The members read anew from the state tree (constructor, restores, and
    // tree changes made by others such as undo).
    void loadCustomTapMapFromState();

    // The subtree, created with the map's current values when missing, and
    // the node a load would take for tap `index` (created when missing).
    juce::ValueTree getOrCreateCustomTapMapState();
    juce::ValueTree getOrCreateCustomTapState(juce::ValueTree& map, int index);
    void storeCustomTapToState(int index, const CustomTap& tap);
    void storeCustomTapGlobalToState(const juce::Identifier& property, float value);

    // One tap's value, each clamped by the map's rules.
    void setCustomTapPosition(int tap, float position);
    void setCustomTapLevel(int tap, float level);
    void setCustomTapModulationPhase(int tap, float phase);
    void setCustomTapPolarityInverted(int tap, bool inverted);
    void setCustomTapMovementShape(int tap, int shape);
    void setCustomTapMuted(int tap, bool muted);

    // The map-wide values. A scope is 0 linked, 1 left, 2 right; the value
    // given for a side is that side's offset from the global.
    void setCustomTapSpread(float value);
    void setCustomTapSkew(float value);
    void setCustomTapSpreadLeftOffset(float value);
    void setCustomTapSpreadRightOffset(float value);
    void setCustomTapSkewLeftOffset(float value);
    void setCustomTapSkewRightOffset(float value);
    void setCustomTapSpreadScope(int scope);
    void setCustomTapSkewScope(int scope);
    void setCustomTapSpreadForScope(int scope, float value);
    void setCustomTapSkewForScope(int scope, float value);
    // The global of SPREAD (true) or SKEW moved with both side offsets kept:
    // the scope returns to linked without clearing them, in one write, so the
    // sides move with the global and never play a moment without their offsets.
    void moveCustomTapGlobalKeepingSides(bool spreadControl, float value);
    void setCustomTapAlternatePolarity(float value);
    void setCustomTapJitter(float value);

    // Whole-map operations (CustomTapWholeMap.cpp). With openUndoTransaction
    // the tree writes form one named undo step; a null generator means this
    // thread's own (PerThreadRandom.h).
    void setCustomTapMapActive(bool active);
    void resetCustomTapMap(bool openUndoTransaction);
    void randomiseCustomTapMap(bool openUndoTransaction, juce::Random* random, bool split);
    // Returns the description of what was generated, for the tap page's readout.
    juce::String generateCustomTapRecipe(CustomTapRecipe recipe, bool openUndoTransaction, juce::Random* random);
    // The whole map replaced by `map` (its values pass the map's rules), in
    // one write frame: the XY page's reload of a corner into the patch.
    void replaceCustomTapMap(const CustomTapSnapshot& map);

private:
    class WriteScope;

    template <typename Edit>
    void editCustomTap(int tap, Edit&& edit);
    void writeCustomTapGlobal(float CustomTapSnapshot::*field, const juce::Identifier& property, float value);
    void writeCustomTapScope(bool spreadControl, int scope);
    void writeCustomTapForScope(bool spreadControl, int scope, float value);
    void writeWholeCustomTapMap(const CustomTapSnapshot& map);
    void storeCustomTapMapPropertiesToState(juce::ValueTree& node, const CustomTapSnapshot& map);

    Context context;
    CustomTapMapModel model;
};
} // namespace jorv::qnt
