#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/StateTreeFunctions.h"

#include <algorithm>
#include <charconv>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

namespace
{
// The shortest text that reads back as the same float, in any locale.
juce::String floatText(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return juce::String(buffer, (size_t) (result.ptr - buffer));
}

// "t:v" pairs separated by commas, t the point's place in the loop (0..1).
juce::String pointsText(const JorvQNTAudioProcessor::MotionEditLane& lane)
{
    juce::String text;
    for (const auto& point : lane.points)
    {
        const float position = lane.loopSeconds > 0.0f ? point.seconds / lane.loopSeconds : 0.0f;
        if (text.isNotEmpty())
            text << ",";
        text << floatText(position) << ":" << floatText(point.value);
    }
    return text;
}
} // namespace

void JorvQNTAudioProcessor::appendMotionStateToTree(juce::ValueTree& parent) const
{
    juce::ValueTree motion(ids::motionStateType);
    motion.setProperty(ids::motionVersionProperty, 2, nullptr);
    const bool mute = motionGlobalMute.load();
    motion.setProperty(ids::motionMutedProperty, mute, nullptr);

    for (int index = 0; index < numMotionLanes; ++index)
    {
        const auto& lane = motionEditLanes[(size_t) index];
        if (! lane.holdsMotion || lane.recording || lane.parameterId.isEmpty() || lane.points.empty())
            continue;
        const auto target = motionTargetForParameterId(lane.parameterId);
        if (! isMotionTargetValid(target))
            continue;

        juce::ValueTree child(ids::motionLaneType);
        child.setProperty(ids::indexProperty, index, nullptr);
        child.setProperty(ids::motionParameterIdProperty, lane.parameterId, nullptr);
        child.setProperty(ids::motionTargetKindProperty, target.kind, nullptr);
        child.setProperty(ids::motionTargetPrimaryProperty, target.primary, nullptr);
        child.setProperty(ids::motionTargetSecondaryProperty, target.secondary, nullptr);
        child.setProperty(ids::motionLoopSecondsProperty, (double) lane.loopSeconds, nullptr);
        child.setProperty(ids::motionLoopBeatsProperty, (double) lane.loopBeats, nullptr);
        child.setProperty(ids::motionSyncOffsetBeatsProperty, (double) lane.syncOffsetBeats, nullptr);
        child.setProperty(ids::motionPointsProperty, pointsText(lane), nullptr);
        child.setProperty(ids::motionSyncRecordedProperty, lane.syncRecorded, nullptr);
        child.setProperty(ids::motionMutedProperty, mute, nullptr);
        motion.appendChild(child, nullptr);
    }

    if (motion.getNumChildren() > 0 || mute)
        parent.appendChild(motion, nullptr);
}

void JorvQNTAudioProcessor::writeMotionStateToState()
{
    auto root = valueTreeState.state;
    if (! root.isValid())
        return;

    const juce::ScopedLock lock(stateLock);
    statetree::removeChildrenOfType(root, ids::motionStateType);
    appendMotionStateToTree(root);
}

void JorvQNTAudioProcessor::publishMotionLaneToRuntime(int laneIndex)
{
    const auto index = (size_t) juce::jlimit(0, numMotionLanes - 1, laneIndex);
    const juce::ScopedLock lock(stateLock);
    const auto& lane = motionEditLanes[index];
    auto& runtime = (*motionRuntimeLanes)[index];

    auto points = lane.points;
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    const bool usable = lane.holdsMotion && isMotionTargetValid(lane.target) && ! points.empty();
    const int count = usable ? (int) std::min(points.size(), (size_t) MotionRuntimeLane::maxPoints) : 0;

    // Odd while writing: a reader that meets an odd or changed generation retries.
    runtime.generation.fetch_add(1, std::memory_order_acq_rel);
    std::atomic_thread_fence(std::memory_order_release);
    runtime.clearHeader();
    if (usable)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& point = points[(size_t) i];
            const float position = lane.loopSeconds > 0.0f ? point.seconds / lane.loopSeconds : 0.0f;
            runtime.pointPositions[(size_t) i].store(juce::jlimit(0.0f, 1.0f, position), std::memory_order_relaxed);
            runtime.pointValues[(size_t) i].store(point.value, std::memory_order_relaxed);
        }
        runtime.targetKind.store(lane.target.kind, std::memory_order_relaxed);
        runtime.targetPrimary.store(lane.target.primary, std::memory_order_relaxed);
        runtime.targetSecondary.store(lane.target.secondary, std::memory_order_relaxed);
        runtime.loopSeconds.store(lane.loopSeconds, std::memory_order_relaxed);
        runtime.loopBeats.store(lane.loopBeats, std::memory_order_relaxed);
        runtime.syncOffsetBeats.store(lane.syncOffsetBeats, std::memory_order_relaxed);
        runtime.syncRecorded.store(lane.syncRecorded, std::memory_order_relaxed);
        runtime.pointCount.store(count, std::memory_order_relaxed);
    }
    motionPublishedGenerations[index] = runtime.generation.fetch_add(1, std::memory_order_release) + 1;
}

void JorvQNTAudioProcessor::clearAllMotionLanes()
{
    // Emptied through the publication itself, so the audio thread never sees
    // a lane half cleared.
    const juce::ScopedLock lock(stateLock);
    for (int i = 0; i < numMotionLanes; ++i)
    {
        motionEditLanes[(size_t) i] = MotionEditLane {};
        publishMotionLaneToRuntime(i);
    }
}
