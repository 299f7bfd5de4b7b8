/*
 * Keeps the processor's models in step with its state tree and passes edits on to the motion
 * recorder. Tree callbacks sort a change by tree type and property: tap-map and morph changes
 * reload their whole model, while root properties set a plain member or reload the MIDI lanes or
 * main-side controls. Three of the reloads are skipped while their writing flag is up, so a writer
 * raises it before it touches the tree. Parameter changes take a separate path that either records
 * motion or updates a baseline.
 */
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/modulation/MotionTargets.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateTreeFunctions.h"

#include <algorithm>
#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

namespace
{
// Bit i of the saved mask belongs to lock i; applyRootSetting drops the bits above these 23.
constexpr int numRandomLocks = 23;

// The tap-map globals that motion recording hears, as (property, motion ID),
// in motion-target order.
struct CustomTapMotionFeed
{
    // Held by reference, so the identifier has to outlive the table, which lasts until the program
    // ends.
    const juce::Identifier& property;
    const char* motionId;
};

const std::array<CustomTapMotionFeed, 6>& customTapMotionFeeds()
{
    // Built on the first call, so it does not depend on the order in which globals of different
    // source files are initialised.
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

// True for a property of any lane. The caller then reloads all lanes, so which lane matched is not
// reported.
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

// Matches the map and its single taps alike, because a change to one tap also reloads the whole
// map.
bool isCustomTapTree(const juce::ValueTree& tree)
{
    return tree.hasType(ids::customTapStateType) || tree.hasType(ids::customTapType);
}

bool isMorphTree(const juce::ValueTree& tree)
{
    return tree.hasType(ids::morphStateType) || tree.hasType(ids::morphCornerType);
}

int intProperty(const juce::ValueTree& tree, const juce::Identifier& property, int fallback, int minimum, int maximum)
{
    // The clamp runs in 64 bits before the cast, so a stored 5000000000 with limits 0..6 gives 6
    // and does not wrap.
    return (int) juce::jlimit((juce::int64) minimum, (juce::int64) maximum, statetree::wholeNumberProperty(tree, property, fallback));
}
} // namespace

//==============================================================================
// Counts the nesting of the tree callbacks. Handles the listeners let go are
// freed only once the outermost callback has returned (see WatchedValueTrees).
class JorvQNTAudioProcessor::StateCallbackScope
{
public:
    // The depth goes up before the callback does any work, so a callback raised from inside it
    // counts as nested.
    explicit StateCallbackScope(JorvQNTAudioProcessor& owner) noexcept : processor(owner) { ++processor.stateCallbackDepth; }

    ~StateCallbackScope()
    {
        // With one callback nested in another the depth falls from 2 to 1, which frees nothing,
        // and then from 1 to 0, which frees the retired handles.
        if (--processor.stateCallbackDepth == 0)
            processor.watchedStateTrees.releaseRetired();
    }

    // A copy would lower the depth a second time without having raised it.
    StateCallbackScope(const StateCallbackScope&) = delete;
    StateCallbackScope& operator=(const StateCallbackScope&) = delete;

private:
    JorvQNTAudioProcessor& processor;
};

//==============================================================================
void JorvQNTAudioProcessor::attachStateListeners()
{
    // Detaching first makes repeated calls harmless: the watch list is rebuilt from the present
    // tree, so replaced subtrees drop out and none is registered twice.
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
        // getChildWithName returns the first match, or an invalid tree when there is none; a state
        // without this subtree is accepted and leaves nothing to watch.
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

void JorvQNTAudioProcessor::detachStateListeners()
{
    if (valueTreeState.state.isValid())
        valueTreeState.state.removeListener(this);
    watchedStateTrees.unwatchAll(*this);
    stateListenersAttached = false;

    // Inside a callback the handles must stay alive, as the call may have come through one of
    // them; StateCallbackScope frees them later. Outside one they can go at once.
    if (stateCallbackDepth == 0)
        watchedStateTrees.releaseRetired();
}

//==============================================================================
// The guards keep a writer's own change from being loaded back half-written.
void JorvQNTAudioProcessor::reloadCustomTapMapUnlessWriting()
{
    if (writingCustomTapState)
        return;
    // Counted after the guard, so the figure covers loads that ran and not those skipped.
    ++stateListenerCounts.customTapMapReloads;
    customTapMap.loadCustomTapMapFromState();
}

void JorvQNTAudioProcessor::reloadMorphCapturesUnlessWriting()
{
    // Morph writers raise their own flag, so a tap-map write in progress does not hold back a
    // morph reload.
    if (writingMorphState)
        return;
    ++stateListenerCounts.morphReloads;
    morphCorners.loadMorphCapturesFromState();
}

void JorvQNTAudioProcessor::reloadMainSideControlsUnlessWriting()
{
    // The loader checks the guard itself too; testing it here keeps all three
    // guards in one place.
    if (writingMainSideState)
        return;
    ++stateListenerCounts.mainSideReloads;
    mainSideStore.loadMainSideControlsFromState();
}

void JorvQNTAudioProcessor::reloadMidiControlLanes()
{
    // Unlike the three reloads above, this one tests no writing flag: each call loads the lanes
    // again.
    ++stateListenerCounts.midiLaneReloads;
    loadMidiControlLanesFromState();
}

//==============================================================================
void JorvQNTAudioProcessor::feedCustomTapGlobalToMotion(const juce::ValueTree& map, const juce::Identifier& property)
{
    // A writer running inside an audio callback (or a restore) must not record.
    // Only the callback's own thread counts: an edit made on another thread
    // while a callback runs is the user's and is recorded.
    if (isCallingFromAudioCallback() || motionSuppressRecording.load())
        return;

    for (const auto& feed : customTapMotionFeeds())
    {
        if (property != feed.property)
            continue;

        // A removed property reads as 0 and is passed on as a change to 0.
        const auto value = (float) (double) map.getProperty(property, 0.0);
        if (! std::isfinite(value))
            return;

        // While armed, the change goes to the recorder and the baseline stays as it is; otherwise
        // the value becomes the new baseline.
        if (motionRecorder.isMotionRecordArmed())
        {
            ++stateListenerCounts.motionChangesNoted;
            motionRecorder.noteMotionParameterChangeFromState(feed.motionId, value);
            return;
        }

        const auto target = motionTargetForParameterId(feed.motionId);
        if (! isMotionTargetValid(target))
            return;

        // upsertMotionBaselineLocked is called with stateLock held, here and in parameterChanged.
        // This path waits for the lock, while parameterChanged only tries it.
        const juce::ScopedLock lock(stateLock);
        ++stateListenerCounts.motionBaselinesUpserted;
        motionRecorder.upsertMotionBaselineLocked(feed.motionId, target, value, customTapMap.getCustomTapSnapshot().active);
        return;
    }
}

// The reactions of the root table that set a plain member. Returns false for
// every other property.
bool JorvQNTAudioProcessor::applyRootSetting(const juce::Identifier& property)
{
    const auto& root = valueTreeState.state;
    // Held for the whole chain, so the mask loop below changes its locks as one step for others
    // that take stateLock.
    const juce::ScopedLock lock(stateLock);

    // Either property re-reads both, because the default of the enabled flag depends on the mask.
    if (property == ids::randomPreclusionMaskStateProperty || property == ids::randomPreclusionsEnabledStateProperty)
    {
        auto mask = statetree::wholeNumberProperty(root, ids::randomPreclusionMaskStateProperty, 0);
        // A zero or negative mask clears the locks. A mask of 5 sets locks 0 and 2.
        mask = mask > 0 ? (mask & ((juce::int64 { 1 } << numRandomLocks) - 1)) : 0;
        for (int i = 0; i < numRandomLocks; ++i)
            patchRandomiser.randomPreclusions[(size_t) i] = (mask & (juce::int64 { 1 } << i)) != 0;
        // A state without the enabled flag counts as enabled when at least one lock is set: mask 5
        // gives on, mask 0 gives off.
        patchRandomiser.randomPreclusionsEnabled = (bool) root.getProperty(ids::randomPreclusionsEnabledStateProperty, mask != 0);
    }
    else if (property == ids::stereoMirrorVisualSwappedProperty)
        stereoMirrorVisualSwapped = (bool) root.getProperty(property, false);
    else if (property == ids::midiControlModeProperty)
        midiControlMode = intProperty(root, property, 0, 0, 6);
    else if (property == ids::motionRecordQuantizeProperty)
        motionRecordQuantizeIndex = intProperty(root, property, 1, 0, 4);
    else if (property == ids::midiProgramChangeEnabledProperty)
        programBank->midiProgramChangeEnabled = (bool) root.getProperty(property, true);
    else if (property == ids::midiPresetNoteLoadingEnabledProperty)
        programBank->midiPresetNoteLoadingEnabled = (bool) root.getProperty(property, false);
    else if (property == ids::midiPresetNoteChannelProperty)
        programBank->midiPresetNoteChannel = intProperty(root, property, 0, 0, 16);
    else
        return false;

    // Tells valueTreePropertyChanged that the property is dealt with, so it does not go on to the
    // lane and main-side tests.
    return true;
}

//==============================================================================
void JorvQNTAudioProcessor::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    const StateCallbackScope scope(*this);

    if (tree.isValid() && isCustomTapTree(tree))
    {
        // Only the map's own properties feed motion, not those of a single tap. The feed comes
        // before the reload, so the active flag it passes on is the one from before this reload.
        // writingCustomTapState does not hold it back; its own two tests do.
        if (tree.hasType(ids::customTapStateType))
            feedCustomTapGlobalToMotion(tree, property);
        reloadCustomTapMapUnlessWriting();
    }

    if (tree.isValid() && isMorphTree(tree))
        reloadMorphCapturesUnlessWriting();

    // Tested after the reloads above, which may have replaced the root.
    if (! isStateRoot(tree) || applyRootSetting(property))
        return;

    if (isMidiControlLaneProperty(property))
        reloadMidiControlLanes();
    else if (isMainSideProperty(property))
        reloadMainSideControlsUnlessWriting();
}

void JorvQNTAudioProcessor::reactToModelChildChange(const juce::ValueTree& parent, const juce::ValueTree& child)
{
    // Either side is enough: a tap-map node added or removed anywhere, or a child of another type
    // placed under the map, reloads it.
    if (isCustomTapTree(child) || parent.hasType(ids::customTapStateType))
        reloadCustomTapMapUnlessWriting();

    if (isMorphTree(child) || parent.hasType(ids::morphStateType))
        reloadMorphCapturesUnlessWriting();

    // Adding or removing any direct child of the root also reloads the main-side controls.
    if (isStateRoot(parent))
        reloadMainSideControlsUnlessWriting();
}

void JorvQNTAudioProcessor::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child)
{
    const StateCallbackScope scope(*this);

    // A new subtree or tap has no listener yet, so the watch list is rebuilt before the models
    // reload. Children added elsewhere leave the list alone.
    if (isStateRoot(parent) || parent.hasType(ids::customTapStateType) || parent.hasType(ids::morphStateType))
        attachStateListeners();

    reactToModelChildChange(parent, child);
}

void JorvQNTAudioProcessor::valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int)
{
    const StateCallbackScope scope(*this);

    // The child has already left the tree, so its own listeners and those below it are let go
    // here; the rest of the watch list stays.
    watchedStateTrees.removeValueTreeListenerRecursive(child, *this);

    reactToModelChildChange(parent, child);
}

// JUCE calls this when the watched tree object is pointed at other data. No property or child
// callbacks come for the new contents, so the models and settings are brought up to date one by
// one here, after the listeners have moved over.
void JorvQNTAudioProcessor::valueTreeRedirected(juce::ValueTree&)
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
        applyRootSetting(*property);

    reloadMidiControlLanes();
}

//==============================================================================
void JorvQNTAudioProcessor::parameterChanged(const juce::String& parameterId, float newValue)
{
    if (! std::isfinite(newValue) || motionSuppressRecording.load())
        return;

    // Host automation arriving on other threads (the audio thread among them)
    // is neither recorded nor used as a baseline.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    // With no message manager the thread cannot be identified, so the change is dropped; the
    // lookup above avoids creating one from whichever thread called.
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;

    // Parameters that are not motion targets stop here, before any recorder call or lock.
    const auto target = motionTargetForParameterId(parameterId);
    if (! isMotionTargetValid(target))
        return;

    // Only a side that overrides the shared value records motion.
    constexpr int perSideKind = 6, widthLaneControl = 4;
    // Control 4 has a second way through: it passes during a width lane gesture even when its side
    // is not active. Control 2 on an inactive side is dropped, gesture or not.
    if (target.kind == perSideKind && ! mainSideStore.isMainSideControlActive(target.primary, target.secondary)
        && ! (target.primary == widthLaneControl && mainSideStore.isWidthLaneGestureActive()))
        return;

    // Handled before the lock attempt, so a busy stateLock does not lose a change while recording.
    if (motionRecorder.isMotionRecordArmed())
    {
        ++stateListenerCounts.motionChangesNoted;
        motionRecorder.noteMotionParameterChangeFromState(parameterId, newValue);
        return;
    }

    // The framework calls this holding the parameter's listener lock, and a
    // state save or restore on a host thread holds stateLock while it sets
    // parameters: waiting here could deadlock. A baseline skipped while the
    // whole state is being replaced or saved loses nothing the restore keeps.
    const juce::ScopedTryLock lock(stateLock);
    // The lock is re-entrant, so a thread that already holds stateLock gets through; only a holder
    // on another thread makes this give up.
    if (! lock.isLocked())
        return;
    ++stateListenerCounts.motionBaselinesUpserted;
    motionRecorder.upsertMotionBaselineLocked(parameterId, target, newValue, false);
}

//==============================================================================
void JorvQNTAudioProcessor::setParameterPlainValue(const char* parameterId, float plainValue, bool withGesture)
{
    if (! std::isfinite(plainValue) || parameterId == nullptr)
        return;

    auto* parameter = valueTreeState.getParameter(parameterId);
    if (parameter == nullptr)
        return;

    const float normalised = parameter->convertTo0to1(plainValue);
    // jlimit does not turn NaN into a number, so the converted value is tested before it is
    // clamped.
    if (! std::isfinite(normalised))
        return;

    const float target = juce::jlimit(0.0f, 1.0f, normalised);
    // A value already in place is not sent again, which spares the host an empty gesture and
    // change. On a linear 0..127 range the tolerance is about 0.0013.
    if (std::abs(parameter->getValue() - target) <= 0.00001f)
        return;

    // JUCE gestures do not nest, so a caller with a gesture already open on this parameter passes
    // false. Begin and end have to enclose the set call as a pair.
    if (withGesture)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(target);
    if (withGesture)
        parameter->endChangeGesture();
}

// Copies the members that applyRootSetting fills, not the tree's properties, so limits already
// applied show up: a stored midiControlMode of 9 comes back as 6.
JorvQNTAudioProcessor::MirroredRootSettings JorvQNTAudioProcessor::getMirroredRootSettings() const
{
    MirroredRootSettings settings;
    settings.midiProgramChangeEnabled = programBank->midiProgramChangeEnabled;
    settings.midiPresetNoteLoadingEnabled = programBank->midiPresetNoteLoadingEnabled;
    settings.midiPresetNoteChannel = programBank->midiPresetNoteChannel;
    settings.midiControlMode = midiControlMode;
    settings.motionRecordQuantize = motionRecordQuantizeIndex;
    settings.stereoMirrorVisualSwapped = stereoMirrorVisualSwapped;
    settings.randomLocks = patchRandomiser.randomPreclusions;
    settings.randomLocksEnabled = patchRandomiser.randomPreclusionsEnabled;
    return settings;
}
