#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/StateTreeFunctions.h"

#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;
using namespace jorv::qnt::statetree;

namespace
{
constexpr float maxPointPosition = 0.999999f;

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

float finiteOrDefault(const juce::var& value, float fallback) { return finiteFloatFromVar(value).value_or(fallback); }

// One "t:v" piece of a lane's "points" text; false when it holds no such pair.
bool readPoint(const juce::String& piece, float& position, float& value)
{
    const auto trimmed = piece.trim();
    const int colon = trimmed.indexOfChar(':');
    if (colon < 0)
        return false;
    const double t = trimmed.substring(0, colon).getDoubleValue();
    const double v = trimmed.substring(colon + 1).getDoubleValue();
    const auto fitsFloat = [](double x) { return std::isfinite(x) && std::abs(x) <= (double) std::numeric_limits<float>::max(); };
    if (! fitsFloat(t) || ! fitsFloat(v))
        return false;
    position = juce::jlimit(0.0f, maxPointPosition, (float) t);
    value = (float) v;
    return true;
}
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
    midiProgramChangeEnabled = (bool) root.getProperty(ids::midiProgramChangeEnabledProperty, true);
    midiPresetNoteLoadingEnabled.store((bool) root.getProperty(ids::midiPresetNoteLoadingEnabledProperty, false));
    midiPresetNoteChannel.store(juce::jlimit(0, 16, intProperty(root, ids::midiPresetNoteChannelProperty, 0)));
}

void JorvQNTAudioProcessor::loadMotionLanesFromState(const juce::ValueTree& root)
{
    int loaded = 0;
    bool mute = false;

    if (const auto motion = root.getChildWithName(ids::motionStateType); motion.isValid())
    {
        mute = (bool) motion.getProperty(ids::motionMutedProperty, false);

        for (const auto& child : motion)
        {
            if (loaded >= numMotionLanes)
                break;
            if (! child.hasType(ids::motionLaneType))
                continue;

            const auto parameterId = child.getProperty(ids::motionParameterIdProperty).toString();
            const auto target = motionTargetForParameterId(parameterId);
            if (! isMotionTargetValid(target))
                continue;

            auto& lane = motionEditLanes[(size_t) loaded];
            lane = MotionEditLane {};
            lane.parameterId = parameterId;
            lane.target = target;
            lane.loopSeconds = juce::jlimit(minimumMotionLoopSeconds, maximumMotionLoopSeconds, finiteOrDefault(child.getProperty(ids::motionLoopSecondsProperty), 1.0f));
            lane.syncRecorded = (bool) child.getProperty(ids::motionSyncRecordedProperty, false);
            if (lane.syncRecorded)
            {
                lane.loopBeats = juce::jlimit(0.001f, 1024.0f, finiteOrDefault(child.getProperty(ids::motionLoopBeatsProperty), 0.0f));
                lane.syncOffsetBeats = juce::jlimit(0.0f, 1024.0f, finiteOrDefault(child.getProperty(ids::motionSyncOffsetBeatsProperty), 0.0f));
            }
            lane.hasMotion = true;
            lane.moved = true;

            // One pass over the text: a lane's text may be megabytes long.
            const auto text = child.getProperty(ids::motionPointsProperty).toString().toStdString();
            for (size_t start = 0; start <= text.size() && lane.points.size() < (size_t) MotionRuntimeLane::maxPoints;)
            {
                auto comma = text.find(',', start);
                if (comma == std::string::npos)
                    comma = text.size();
                float t = 0.0f, v = 0.0f;
                if (readPoint(juce::String::fromUTF8(text.data() + start, (int) (comma - start)), t, v))
                    lane.points.push_back({ lane.loopSeconds * t, lane.syncRecorded ? lane.loopBeats * t : 0.0f, v });
                start = comma + 1;
            }

            if (lane.points.empty())
            {
                lane = MotionEditLane {};
                continue;
            }
            publishMotionLaneToRuntime(loaded);
            ++loaded;
        }
    }

    motionMuted.store(loaded > 0 && mute);
    motionRecordArmed.store(false);
    motionAnyLaneRecording.store(false);
    motionRecordingLaneCount.store(0);
    motionActiveLaneCount.store(loaded);
    motionArmBaselines.clear();
    motionClockSeconds.store(0.0);
    motionGeneration.fetch_add(1);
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
    kept.programChangeEnabled = midiProgramChangeEnabled;
    kept.presetNoteLoadingEnabled = midiPresetNoteLoadingEnabled.load();
    kept.presetNoteChannel = midiPresetNoteChannel.load();
    for (size_t i = 0; i < kept.lanes.size(); ++i)
        kept.lanes[i] = sanitisedMidiControlLane(midiControlLanes[i]);

    juce::ValueTree preservedMotion;
    if (preserveMotion)
    {
        juce::ValueTree scratch("PreservedMotionState");
        appendMotionStateToTree(scratch);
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
    loadMorphCapturesFromState();
    mainSideStore.loadMainSideControlsFromState();
    customTapMap.loadCustomTapMapFromState();

    clearAllMotionLanes();
    loadMotionLanesFromState(root);

    attachStateListeners();
    raiseWetFlushRequest(2);
    clearPublishedDisplayRecords();
    return true;
}
