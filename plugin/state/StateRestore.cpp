#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateTreeFunctions.h"

#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;
using namespace jorv::qnt::statetree;

namespace
{
// The settings kept in force by a program switch or a preset load.
struct PresetLocalSettings
{
    double manualTempo = 120.0;
    bool dryAudition = false;
    int motionQuantize = 1;
    int midiControlMode = 0;
    bool programChangeEnabled = true;
    bool presetNoteLoadingEnabled = false;
    int presetNoteChannel = 0;
    std::array<JorvQNTAudioProcessor::MidiControlLane, JorvQNTAudioProcessor::numMidiControlLanes> lanes {};
    int lockMask = 0;
    bool locksEnabled = false;
};

} // namespace

void JorvQNTAudioProcessor::readRestoredRootSettings(const juce::ValueTree& root)
{
    const auto mask = wholeNumberProperty(root, ids::randomPreclusionMaskStateProperty, 0);
    const auto kept = mask > 0 ? (mask & 0x7fffff) : 0;
    for (size_t i = 0; i < patchRandomiser.randomPreclusions.size(); ++i)
        patchRandomiser.randomPreclusions[i] = (kept & (juce::int64 { 1 } << i)) != 0;
    // Locks written before the switch existed were in force whenever any was set.
    patchRandomiser.randomPreclusionsEnabled = (bool) root.getProperty(ids::randomPreclusionsEnabledStateProperty, kept != 0);

    const float tempo = floatProperty(root, ids::manualTempoBpmProperty, (float) manualTempoBpm.load());
    manualTempoBpm.store(std::isfinite(tempo) ? (double) juce::jlimit(20.0f, 300.0f, tempo) : 120.0);
    dryAuditionEnabled.store((bool) root.getProperty(ids::dryAuditionEnabledProperty, false));
    motionRecordQuantizeIndex = juce::jlimit(0, 4, intProperty(root, ids::motionRecordQuantizeProperty, 1));
    midiControlMode.store(juce::jlimit(0, 6, intProperty(root, ids::midiControlModeProperty, 0)));
    programBank->midiProgramChangeEnabled = (bool) root.getProperty(ids::midiProgramChangeEnabledProperty, true);
    programBank->midiPresetNoteLoadingEnabled.store((bool) root.getProperty(ids::midiPresetNoteLoadingEnabledProperty, false));
    programBank->midiPresetNoteChannel.store(juce::jlimit(0, 16, intProperty(root, ids::midiPresetNoteChannelProperty, 0)));
}

void JorvQNTAudioProcessor::clearPublishedDisplayRecords() noexcept
{
    chorus.output.clearPublished();
    clearModulationSnapshot();
}

bool JorvQNTAudioProcessor::restoreStateTree(juce::ValueTree tree, bool preserveMotion)
{
    if (! tree.isValid())
        return false;

    const juce::ScopedLock lock(stateLock);
    const ScopedGuardFlag suppressMotion(motionSuppressRecording);

    // A width-lane drag still marked running would hold the restored width and lanes.
    mainSideStore.abandonWidthLaneGesture();

    PresetLocalSettings kept;
    kept.lockMask = randomLockMask(patchRandomiser.randomPreclusions);
    kept.locksEnabled = patchRandomiser.randomPreclusionsEnabled;
    kept.manualTempo = manualTempoBpm.load();
    kept.dryAudition = dryAuditionEnabled.load();
    kept.motionQuantize = juce::jlimit(0, 4, motionRecordQuantizeIndex);
    kept.midiControlMode = midiControlMode.load();
    kept.programChangeEnabled = programBank->midiProgramChangeEnabled;
    kept.presetNoteLoadingEnabled = programBank->midiPresetNoteLoadingEnabled.load();
    kept.presetNoteChannel = programBank->midiPresetNoteChannel.load();
    for (size_t i = 0; i < kept.lanes.size(); ++i)
        kept.lanes[i] = sanitisedMidiControlLane(midiControlLanes[i]);

    juce::ValueTree preservedMotion;
    if (preserveMotion)
    {
        juce::ValueTree scratch("PreservedMotionState");
        motionRecorder.appendMotionStateToTree(scratch);
        const auto motion = scratch.getChildWithName(ids::motionStateType);
        if (motion.isValid() && motion.getChildWithName(ids::motionLaneType).isValid())
        {
            preservedMotion = motion.createCopy();
            preservedMotion.setProperty(ids::motionMutedProperty, true, nullptr);
        }
    }

    detachStateListeners();
    // replaceState takes the value-tree state's own lock and re-reads every
    // parameter from its node.
    valueTreeState.replaceState(tree);
    undoManager.clearUndoHistory();

    auto root = valueTreeState.state;
    if (preserveMotion)
    {
        root.setProperty(ids::manualTempoBpmProperty, kept.manualTempo, nullptr);
        root.setProperty(ids::dryAuditionEnabledProperty, kept.dryAudition, nullptr);
        root.setProperty(ids::motionRecordQuantizeProperty, kept.motionQuantize, nullptr);
        root.setProperty(ids::midiControlModeProperty, kept.midiControlMode, nullptr);
        root.setProperty(ids::midiProgramChangeEnabledProperty, kept.programChangeEnabled, nullptr);
        root.setProperty(ids::midiPresetNoteLoadingEnabledProperty, kept.presetNoteLoadingEnabled, nullptr);
        root.setProperty(ids::midiPresetNoteChannelProperty, kept.presetNoteChannel, nullptr);
        for (int i = 0; i < numMidiControlLanes; ++i)
            writeMidiControlLane(root, i, kept.lanes[(size_t) i]);
        root.setProperty(ids::randomPreclusionMaskStateProperty, kept.lockMask, nullptr);
        root.setProperty(ids::randomPreclusionsEnabledStateProperty, kept.locksEnabled, nullptr);

        if (preservedMotion.isValid())
        {
            removeChildrenOfType(root, ids::motionStateType);
            root.appendChild(preservedMotion, nullptr);
        }
    }

    readRestoredRootSettings(root);
    if (wrapperType == wrapperType_Standalone)
    {
        midiControlMode.store(0);
        root.setProperty(ids::midiControlModeProperty, 0, nullptr);
    }

    loadMidiControlLanesFromState();
    stereoMirrorVisualSwapped = (bool) root.getProperty(ids::stereoMirrorVisualSwappedProperty, false);

    initialiseBlobControlAssignments();
    mainSideStore.initialiseMainSideControlState();
    morphCorners.loadMorphCapturesFromState();
    mainSideStore.loadMainSideControlsFromState();
    customTapMap.loadCustomTapMapFromState();

    motionRecorder.clearAllMotionLanes();
    motionRecorder.loadMotionLanesFromState(root);

    attachStateListeners();
    raiseWetFlushRequest(2);
    clearPublishedDisplayRecords();
    return true;
}
