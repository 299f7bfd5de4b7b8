/*
 * Installs a ready-made tree as the live state, then reloads the models that sit beside it.
 * Control runs one way: save what must survive, detach the listeners, replace the tree, write the
 * survivors back, load members and models, reattach. The loads read the new tree, so they have to
 * follow the write-back. An invalid tree is refused before anything is touched.
 */
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/StateTreeFunctions.h"
#include "plugin/taps/CustomTapMap.h"

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;
using namespace jorv::qnt::statetree;

bool StateStore::restoreStateTree(juce::ValueTree tree, bool preserveMotion)
{
    if (! tree.isValid())
        return false;

    const juce::ScopedLock lock(guards.stateLock);
    const ScopedGuardFlag suppressMotion(guards.motionSuppressRecording);

    // A width-lane drag still marked running would hold the restored width and lanes.
    plugin->mainSideStore().abandonWidthLaneGesture();

    // The settings a program switch or preset load keeps in force, taken
    // before the tree is replaced.
    juce::ValueTree kept("PresetLocalSettings");
    juce::ValueTree preservedMotion;
    if (preserveMotion)
    {
        plugin->writePresetLocalSettings(kept);

        juce::ValueTree scratch("PreservedMotionState");
        plugin->motionRecorder().appendMotionStateToTree(scratch);
        const auto motion = scratch.getChildWithName(ids::motionStateType);
        // Motion without a single lane is not carried over, so the incoming tree's own motion then
        // stays.
        if (motion.isValid() && motion.getChildWithName(ids::motionLaneType).isValid())
        {
            // The copy has no parent, so it can be appended to the new root later.
            preservedMotion = motion.createCopy();
            preservedMotion.setProperty(ids::motionMutedProperty, true, nullptr);
        }
    }

    // Detached until the models are loaded, so the writes below do not call back into
    // half-restored models.
    detachStateListeners();
    // replaceState takes the value-tree state's own lock and re-reads every
    // parameter from its node.
    valueTreeState.replaceState(tree);
    undoManager.clearUndoHistory();

    auto root = valueTreeState.state;
    if (preserveMotion)
    {
        setPropertiesFrom(root, kept);

        if (preservedMotion.isValid())
        {
            // Removed first, so the root does not end up with two motion nodes.
            removeChildrenOfType(root, ids::motionStateType);
            root.appendChild(preservedMotion, nullptr);
        }
    }

    plugin->readRestoredRootSettings(root);

    plugin->initialiseBlobControlAssignments();
    auto& mainSideStore = plugin->mainSideStore();
    mainSideStore.initialiseMainSideControlState();
    plugin->morphCorners().loadMorphCapturesFromState();
    mainSideStore.loadMainSideControlsFromState();
    plugin->customTapMap().loadCustomTapMapFromState();

    auto& motionRecorder = plugin->motionRecorder();
    motionRecorder.clearAllMotionLanes();
    motionRecorder.loadMotionLanesFromState(root);

    attachStateListeners();
    plugin->raiseWetFlushRequest(2);
    plugin->clearPublishedDisplayRecords();
    return true;
}
