#include "plugin/core/StateIdentifiers.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/modulation/MotionTargets.h"
#include "plugin/state/StateStore.h"
#include "plugin/taps/CustomTapMap.h"

#include <algorithm>
#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

namespace
{
// The tap-map globals that motion recording hears, as (property, motion ID),
// in motion-target order.
struct CustomTapMotionFeed
{
    const juce::Identifier& property;
    const char* motionId;
};

const std::array<CustomTapMotionFeed, 6>& customTapMotionFeeds()
{
    static const std::array<CustomTapMotionFeed, 6> feeds { {
        { ids::spreadProperty, motionCustomTapIds[0] },
        { ids::skewProperty, motionCustomTapIds[1] },
        { ids::spreadLeftOffsetProperty, motionCustomTapIds[2] },
        { ids::spreadRightOffsetProperty, motionCustomTapIds[3] },
        { ids::skewLeftOffsetProperty, motionCustomTapIds[4] },
        { ids::skewRightOffsetProperty, motionCustomTapIds[5] },
    } };
    return feeds;
}

template <size_t size>
bool isOneOf(const juce::Identifier& property, const std::array<juce::Identifier, size>& candidates)
{
    return std::find(candidates.begin(), candidates.end(), property) != candidates.end();
}

bool isMidiControlLaneProperty(const juce::Identifier& property)
{
    return isOneOf(property, ids::midiControlLaneSourceProperties) || isOneOf(property, ids::midiControlLaneCcProperties)
        || isOneOf(property, ids::midiControlLaneTargetProperties) || isOneOf(property, ids::midiControlLaneMinProperties)
        || isOneOf(property, ids::midiControlLaneMaxProperties) || isOneOf(property, ids::midiControlLaneGlideProperties)
        || isOneOf(property, ids::midiControlLaneChannelProperties);
}

bool isMainSideProperty(const juce::Identifier& property)
{
    return isOneOf(property, ids::mainSideScopeProperties) || isOneOf(property, ids::mainSideLeftValueProperties)
        || isOneOf(property, ids::mainSideRightValueProperties) || isOneOf(property, ids::mainSideLeftVirtualValueProperties)
        || isOneOf(property, ids::mainSideRightVirtualValueProperties) || isOneOf(property, ids::mainSideLeftActiveProperties)
        || isOneOf(property, ids::mainSideRightActiveProperties);
}

bool isCustomTapTree(const juce::ValueTree& tree)
{
    return tree.hasType(ids::customTapStateType) || tree.hasType(ids::customTapType);
}

bool isMorphTree(const juce::ValueTree& tree)
{
    return tree.hasType(ids::morphStateType) || tree.hasType(ids::morphCornerType);
}
} // namespace

//==============================================================================
// Counts the nesting of the tree callbacks. Handles the listeners let go are
// freed only once the outermost callback has returned (see WatchedValueTrees).
class StateStore::StateCallbackScope
{
public:
    explicit StateCallbackScope(StateStore& owner) noexcept : store(owner) { ++store.stateCallbackDepth; }

    ~StateCallbackScope()
    {
        if (--store.stateCallbackDepth == 0)
            store.watchedStateTrees.releaseRetired();
    }

    StateCallbackScope(const StateCallbackScope&) = delete;
    StateCallbackScope& operator=(const StateCallbackScope&) = delete;

private:
    StateStore& store;
};

//==============================================================================
void StateStore::attachStateListeners()
{
    detachStateListeners();

    auto& root = valueTreeState.state;
    if (! root.isValid())
        return;

    root.addListener(this);
    stateListenersAttached = true;

    // The first tap map and morph subtrees and their direct children. Motion
    // and host program data are not watched.
    auto watchWithChildren = [this, &root](const juce::Identifier& subtreeType, const juce::Identifier& childType)
    {
        const auto subtree = root.getChildWithName(subtreeType);
        if (! subtree.isValid())
            return;
        watchedStateTrees.watch(subtree, *this);
        for (const auto& child : subtree)
            if (child.hasType(childType))
                watchedStateTrees.watch(child, *this);
    };
    watchWithChildren(ids::customTapStateType, ids::customTapType);
    watchWithChildren(ids::morphStateType, ids::morphCornerType);
}

void StateStore::detachStateListeners()
{
    if (valueTreeState.state.isValid())
        valueTreeState.state.removeListener(this);
    watchedStateTrees.unwatchAll(*this);
    stateListenersAttached = false;

    if (stateCallbackDepth == 0)
        watchedStateTrees.releaseRetired();
}

//==============================================================================
// The guards keep a writer's own change from being loaded back half-written.
void StateStore::reloadCustomTapMapUnlessWriting()
{
    if (guards.writingCustomTapState)
        return;
    plugin->customTapMap().loadCustomTapMapFromState();
}

void StateStore::reloadMorphCapturesUnlessWriting()
{
    if (guards.writingMorphState)
        return;
    plugin->morphCorners().loadMorphCapturesFromState();
}

void StateStore::reloadMainSideControlsUnlessWriting()
{
    // The loader checks the guard itself too; testing it here keeps all three
    // guards in one place.
    if (guards.writingMainSideState)
        return;
    plugin->mainSideStore().loadMainSideControlsFromState();
}

void StateStore::reloadMidiControlLanes()
{
    plugin->loadMidiControlLanesFromState();
}

//==============================================================================
void StateStore::feedCustomTapGlobalToMotion(const juce::ValueTree& map, const juce::Identifier& property)
{
    // A writer running inside an audio callback (or a restore) must not record.
    // Only the callback's own thread counts: an edit made on another thread
    // while a callback runs is the user's and is recorded.
    if (plugin->isCallingFromAudioCallback() || guards.motionSuppressRecording.load())
        return;

    auto& motionRecorder = plugin->motionRecorder();
    for (const auto& feed : customTapMotionFeeds())
    {
        if (property != feed.property)
            continue;

        const auto value = (float) (double) map.getProperty(property, 0.0);
        if (! std::isfinite(value))
            return;

        if (motionRecorder.isMotionRecordArmed())
        {
            motionRecorder.noteMotionParameterChangeFromState(feed.motionId, value);
            return;
        }

        const auto target = motionTargetForParameterId(feed.motionId);
        if (! isMotionTargetValid(target))
            return;

        const juce::ScopedLock lock(guards.stateLock);
        motionRecorder.upsertMotionBaselineLocked(feed.motionId, target, value, plugin->customTapMap().getCustomTapSnapshot().active);
        return;
    }
}

//==============================================================================
void StateStore::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    const StateCallbackScope scope(*this);

    if (tree.isValid() && isCustomTapTree(tree))
    {
        if (tree.hasType(ids::customTapStateType))
            feedCustomTapGlobalToMotion(tree, property);
        reloadCustomTapMapUnlessWriting();
    }

    if (tree.isValid() && isMorphTree(tree))
        reloadMorphCapturesUnlessWriting();

    // Tested after the reloads above, which may have replaced the root.
    if (! isStateRoot(tree) || plugin->applyRootSetting(property))
        return;

    if (isMidiControlLaneProperty(property))
        reloadMidiControlLanes();
    else if (isMainSideProperty(property))
        reloadMainSideControlsUnlessWriting();
}

void StateStore::reactToModelChildChange(const juce::ValueTree& parent, const juce::ValueTree& child)
{
    if (isCustomTapTree(child) || parent.hasType(ids::customTapStateType))
        reloadCustomTapMapUnlessWriting();

    if (isMorphTree(child) || parent.hasType(ids::morphStateType))
        reloadMorphCapturesUnlessWriting();

    if (isStateRoot(parent))
        reloadMainSideControlsUnlessWriting();
}

void StateStore::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child)
{
    const StateCallbackScope scope(*this);

    if (isStateRoot(parent) || parent.hasType(ids::customTapStateType) || parent.hasType(ids::morphStateType))
        attachStateListeners();

    reactToModelChildChange(parent, child);
}

void StateStore::valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int)
{
    const StateCallbackScope scope(*this);

    watchedStateTrees.removeValueTreeListenerRecursive(child, *this);

    reactToModelChildChange(parent, child);
}

void StateStore::valueTreeRedirected(juce::ValueTree&)
{
    const StateCallbackScope scope(*this);

    attachStateListeners();

    reloadCustomTapMapUnlessWriting();
    reloadMorphCapturesUnlessWriting();
    reloadMainSideControlsUnlessWriting();

    // The random locks are left alone: the state restore sets them.
    for (const auto* property : { &ids::stereoMirrorVisualSwappedProperty, &ids::midiControlModeProperty,
                                  &ids::motionRecordQuantizeProperty, &ids::midiProgramChangeEnabledProperty,
                                  &ids::midiPresetNoteLoadingEnabledProperty, &ids::midiPresetNoteChannelProperty })
        plugin->applyRootSetting(*property);

    reloadMidiControlLanes();
}

//==============================================================================
void StateStore::parameterChanged(const juce::String& parameterId, float newValue)
{
    if (! std::isfinite(newValue) || guards.motionSuppressRecording.load())
        return;

    // Host automation arriving on other threads (the audio thread among them)
    // is neither recorded nor used as a baseline.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

    const auto target = motionTargetForParameterId(parameterId);
    if (! isMotionTargetValid(target))
        return;

    // Only a side that overrides the shared value records motion.
    constexpr int perSideKind = 6, widthLaneControl = 4;
    const auto& mainSideStore = plugin->mainSideStore();
    if (target.kind == perSideKind && ! mainSideStore.isMainSideControlActive(target.primary, target.secondary)
        && ! (target.primary == widthLaneControl && mainSideStore.isWidthLaneGestureActive()))
        return;

    auto& motionRecorder = plugin->motionRecorder();
    if (motionRecorder.isMotionRecordArmed())
    {
        motionRecorder.noteMotionParameterChangeFromState(parameterId, newValue);
        return;
    }

    // The framework calls this holding the parameter's listener lock, and a
    // state save or restore on a host thread holds the state lock while it sets
    // parameters: waiting here could deadlock. A baseline skipped while the
    // whole state is being replaced or saved loses nothing the restore keeps.
    const juce::ScopedTryLock lock(guards.stateLock);
    if (! lock.isLocked())
        return;
    motionRecorder.upsertMotionBaselineLocked(parameterId, target, newValue, false);
}

