/*
 * Carries motion lanes between three forms: the edit lanes, the patch's state tree and the atomic
 * runtime lanes. Saving turns an edit lane's points into text of phase and value pairs; loading
 * parses that text back into points in seconds and beats, then publishes the lane. Every runtime
 * write here goes through publishMotionLaneToRuntime, which derives phases from the edit lane.
 * Saving and publishing share loopOf and pointPhase, so both apply the same length limits and
 * phase range. The publishing code takes stateLock again inside callers that already hold it,
 * which relies on the lock being re-entrant.
 */
#include "plugin/modulation/MotionRecorder.h"

#include "plugin/core/StateIdentifiers.h"
#include "plugin/modulation/MotionPointText.h"
#include "plugin/state/StateTreeFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

namespace
{
// The lower limit is above zero because pointPhase divides by the beat length of a synced lane.
constexpr float minimumLoopBeats = 0.001f, maximumLoopBeats = 1024.0f;

// The lengths a lane is stored and played with.
struct LaneLoop
{
    // Stays within the motion loop limits once loopOf has filled it, so it can serve as a divisor.
    float seconds = 1.0f;
    // Zero for a lane that is not synced; pointPhase then divides by seconds instead.
    float beats = 0.0f;
    bool synced = false;
};

LaneLoop loopOf(const MotionEditLane& lane)
{
    LaneLoop loop;
    // The finite test comes first because a NaN fails both comparisons of jlimit and would pass
    // through unchanged. An infinite length also becomes the minimum, not the maximum.
    loop.seconds = std::isfinite(lane.loopSeconds) ? juce::jlimit(minimumMotionLoopSeconds, maximumMotionLoopSeconds, lane.loopSeconds) : minimumMotionLoopSeconds;
    loop.synced = lane.syncRecorded;
    loop.beats = loop.synced ? (std::isfinite(lane.loopBeats) ? juce::jlimit(minimumLoopBeats, maximumLoopBeats, lane.loopBeats) : minimumLoopBeats)
                             : 0.0f;
    return loop;
}

// A float stored as the double its shortest text reads as: 0.02f is written
// as 0.02, not as 0.019999999552965164, and reads back as the same float.
double storedNumber(float value)
{
    char buffer[32];
    // to_chars writes no terminating zero, so the end pointer it returns is what bounds the parse
    // below.
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value);
    double number = 0.0;
    std::from_chars(buffer, written.ptr, number);
    return number;
}

// Turns a point's position into a loop phase in the lane's own unit: beat 3 of a synced 4-beat
// loop gives 0.75. A point exactly on the loop's end gives 1 and is held at maxMotionPhase, so it
// stays last instead of wrapping to the start.
float pointPhase(const MotionEditPoint& point, const LaneLoop& loop)
{
    const float phase = loop.synced ? point.beats / loop.beats : point.seconds / loop.seconds;
    return std::isfinite(phase) ? juce::jlimit(0.0f, maxMotionPhase, phase) : 0.0f;
}

float finiteOrDefault(const juce::var& value, float fallback) { return statetree::finiteFloatFromVar(value).value_or(fallback); }

// One "t:v" piece of a lane's "points" text; false when it holds no such pair.
bool readPoint(const juce::String& piece, float& position, float& value)
{
    const auto trimmed = piece.trim();
    const int colon = trimmed.indexOfChar(':');
    if (colon < 0)
        return false;
    // Text that is not a number reads as 0 here, so only a missing colon or a number outside float
    // range rejects a piece.
    const double t = trimmed.substring(0, colon).getDoubleValue();
    const double v = trimmed.substring(colon + 1).getDoubleValue();
    // Checked while still a double, because converting a double beyond float range to float is
    // undefined.
    const auto fitsFloat = [](double x) { return std::isfinite(x) && std::abs(x) <= (double) std::numeric_limits<float>::max(); };
    if (! fitsFloat(t) || ! fitsFloat(v))
        return false;
    position = juce::jlimit(0.0f, maxMotionPhase, (float) t);
    value = (float) v;
    return true;
}
} // namespace

// The recorder's lanes in the patch: the "MotionState" subtree it writes and
// reads, and each lane's hand-over to the audio thread.

void MotionRecorder::appendMotionStateToTree(juce::ValueTree& parent) const
{
    // Built detached and attached only at the end, so an unmuted recorder with no lane to store
    // leaves the parent untouched. No lock is taken here; writeMotionStateToState calls this with
    // stateLock held.
    juce::ValueTree motion(ids::motionStateType);
    motion.setProperty(ids::motionVersionProperty, 2, nullptr);
    const bool mute = motionMuted.load();
    motion.setProperty(ids::motionMutedProperty, mute, nullptr);

    for (int index = 0; index < numMotionLanes; ++index)
    {
        const auto& lane = motionEditLanes[(size_t) index];
        if (! lane.hasMotion || lane.recording || lane.parameterId.trim().isEmpty() || lane.points.empty())
            continue;
        // The target is looked up afresh from the parameter ID, not taken from the lane's own
        // target field.
        const auto target = motionTargetForParameterId(lane.parameterId);
        if (! isMotionTargetValid(target))
            continue;

        auto loop = loopOf(lane);
        // Tests the lane's own beat length, since loopOf has already raised loop.beats to at least
        // 0.001. A synced lane with 0 beats is therefore stored as unsynced, and its phases come
        // from the points' seconds.
        loop.synced = loop.synced && lane.loopBeats > 0.000001f;
        if (! loop.synced)
            loop.beats = 0.0f;

        juce::String points;
        for (const auto& point : lane.points)
        {
            if (points.isNotEmpty())
                points << ",";
            // With a 4-second unsynced loop, a point at 1 second is written with phase 0.25. A
            // non-finite value is written as 0, so the text stays readable as numbers.
            points << sixDecimalText(pointPhase(point, loop)) << ":" << sixDecimalText(std::isfinite(point.value) ? point.value : 0.0f);
        }
        if (points.isEmpty())
            continue;

        juce::ValueTree child(ids::motionLaneType);
        child.setProperty(ids::indexProperty, index, nullptr);
        child.setProperty(ids::motionParameterIdProperty, lane.parameterId, nullptr);
        child.setProperty(ids::motionTargetKindProperty, target.kind, nullptr);
        child.setProperty(ids::motionTargetPrimaryProperty, target.primary, nullptr);
        child.setProperty(ids::motionTargetSecondaryProperty, target.secondary, nullptr);
        child.setProperty(ids::motionLoopSecondsProperty, storedNumber(loop.seconds), nullptr);
        child.setProperty(ids::motionLoopBeatsProperty, storedNumber(loop.beats), nullptr);
        child.setProperty(ids::motionSyncOffsetBeatsProperty, storedNumber(lane.syncOffsetBeats), nullptr);
        child.setProperty(ids::motionSyncRecordedProperty, loop.synced, nullptr);
        child.setProperty(ids::motionPointsProperty, points, nullptr);
        motion.appendChild(child, nullptr);
    }

    if (motion.getNumChildren() > 0 || mute)
        parent.appendChild(motion, nullptr);
}

void MotionRecorder::writeMotionStateToState()
{
    // A ValueTree is a handle to shared data, so edits through this copy change the plugin's state
    // itself.
    auto root = valueTreeState.state;
    if (! root.isValid())
        return;

    const juce::ScopedLock lock(stateLock);
    // The old subtree goes first, so repeated saves don't pile up; with nothing to store, the
    // patch ends up without one.
    statetree::removeChildrenOfType(root, ids::motionStateType);
    appendMotionStateToTree(root);
}

// The writer clears the lane's active flag and holds its generation odd while
// it rewrites the lane, then makes it even again and sets the flag last; a
// reader checks the generation around its read (MotionPlayback.cpp). The
// count of publications is odd from before the first of these writes to
// after the last, so the playback can tell that no lane changed at all.
void MotionRecorder::publishMotionLaneToRuntime(int laneIndex)
{
    // An index out of range is pulled to the nearest lane, so -1 publishes lane 0.
    const auto index = (size_t) juce::jlimit(0, numMotionLanes - 1, laneIndex);
    const juce::ScopedLock lock(stateLock);
    auto& lane = motionEditLanes[index];
    auto& runtime = playback.runtimeLanes[index];

    runtimePublications.fetch_add(1, std::memory_order_acq_rel);
    runtime.active.store(false, std::memory_order_release);
    runtime.generation.fetch_add(1, std::memory_order_acq_rel);
    // Keeps the relaxed writes below from becoming visible ahead of the odd generation to a reader
    // that pairs this with an acquire fence.
    std::atomic_thread_fence(std::memory_order_release);
    // A lane that fails the test below stays in this emptied form. The old points remain in the
    // arrays, but a count of 0 puts them out of use.
    runtime.clearHeader();

    int count = 0;
    if (lane.hasMotion && isMotionTargetValid(lane.target) && ! lane.points.empty())
    {
        const auto loop = loopOf(lane);
        const bool synced = loop.synced;
        // Sorts the edit lane itself, in the unit pointPhase will divide, so the published phases
        // ascend. Callers can't rely on point order surviving a publication.
        std::sort(lane.points.begin(), lane.points.end(),
                  [synced](const MotionEditPoint& a, const MotionEditPoint& b) { return synced ? a.beats < b.beats : a.seconds < b.seconds; });

        // As the points are sorted by now, a lane with more than 2048 loses those latest in the
        // loop.
        count = (int) std::min(lane.points.size(), (size_t) MotionRuntimeLane::maxPoints);
        for (int i = 0; i < count; ++i)
        {
            const auto& point = lane.points[(size_t) i];
            runtime.phases[(size_t) i].store(pointPhase(point, loop), std::memory_order_relaxed);
            runtime.values[(size_t) i].store(point.value, std::memory_order_relaxed);
        }
        runtime.loopSeconds.store(loop.seconds, std::memory_order_relaxed);
        runtime.loopBeats.store(loop.beats, std::memory_order_relaxed);
        runtime.syncOffsetBeats.store(lane.syncOffsetBeats, std::memory_order_relaxed);
        runtime.targetKind.store(lane.target.kind, std::memory_order_relaxed);
        runtime.targetPrimary.store(lane.target.primary, std::memory_order_relaxed);
        runtime.targetSecondary.store(lane.target.secondary, std::memory_order_relaxed);
        runtime.syncRecorded.store(synced, std::memory_order_relaxed);
        runtime.count.store(count, std::memory_order_relaxed);
    }

    // fetch_add returns the value before the step, hence the + 1: a lane that started at 6 was 7
    // during the writes, gets 7 back here and records 8.
    const auto generation = runtime.generation.fetch_add(1, std::memory_order_release) + 1;
    // An old cursor indexes the previous points, so it returns to the first one, together with the
    // generation it now belongs to.
    playback.playbackCursor[index].store(0, std::memory_order_relaxed);
    playback.playbackSeenGeneration[index].store(generation, std::memory_order_relaxed);
    if (count > 0)
        runtime.active.store(true, std::memory_order_release);
    runtimePublications.fetch_add(1, std::memory_order_release);
}

// Clears edit lane `laneIndex` and empties its runtime lane.
void MotionRecorder::emptyMotionLane(int laneIndex)
{
    const juce::ScopedLock lock(stateLock);
    motionEditLanes[(size_t) juce::jlimit(0, numMotionLanes - 1, laneIndex)] = MotionEditLane {};
    // Only the lane and its publication change; the lane totals and motionGeneration are left as
    // they are.
    publishMotionLaneToRuntime(laneIndex);
}

void MotionRecorder::setMotionLane(int laneIndex, MotionEditLane lane)
{
    // Held over the move, the publication and the count, so the totals stored below describe the
    // lanes including this one.
    const juce::ScopedLock lock(stateLock);
    motionEditLanes[(size_t) juce::jlimit(0, numMotionLanes - 1, laneIndex)] = std::move(lane);
    publishMotionLaneToRuntime(laneIndex);
    int withMotion = 0, recording = 0;
    countMotionLanesLocked(withMotion, recording);
    motionActiveLaneCount.store(withMotion);
    motionRecordingLaneCount.store(recording);
    motionAnyLaneRecording.store(recording > 0);
    motionGeneration.fetch_add(1);
}

void MotionRecorder::clearAllMotionLanes()
{
    // Emptied through the publication itself, so the audio thread never sees
    // a lane half cleared, and no memory it reads is freed.
    const juce::ScopedLock lock(stateLock);
    for (int i = 0; i < numMotionLanes; ++i)
        emptyMotionLane(i);
}

void MotionRecorder::loadMotionLanesFromState(const juce::ValueTree& root)
{
    // Also the slot for the next lane: children are packed from lane 0 in tree order, so lanes
    // saved as 3 and 7 load as 0 and 1. Lanes past the last one loaded keep their content, so the
    // active count is right only if they were empty beforehand.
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
            // A missing or non-finite length becomes 1 second; a finite one is limited to the
            // playable range.
            lane.loopSeconds = juce::jlimit(minimumMotionLoopSeconds, maximumMotionLoopSeconds, finiteOrDefault(child.getProperty(ids::motionLoopSecondsProperty), 1.0f));
            lane.syncRecorded = (bool) child.getProperty(ids::motionSyncRecordedProperty, false);
            if (lane.syncRecorded)
            {
                // A synced lane without a usable beat length falls back to 0, which the limit
                // raises to 0.001.
                lane.loopBeats = juce::jlimit(minimumLoopBeats, maximumLoopBeats, finiteOrDefault(child.getProperty(ids::motionLoopBeatsProperty), 0.0f));
                lane.syncOffsetBeats = juce::jlimit(0.0f, maximumLoopBeats, finiteOrDefault(child.getProperty(ids::motionSyncOffsetBeatsProperty), 0.0f));
            }
            lane.hasMotion = true;
            lane.moved = true;

            // One pass over the text: a lane's text may be megabytes long.
            const auto text = child.getProperty(ids::motionPointsProperty).toString().toStdString();
            // The <= lets the piece after a trailing comma be tried; it is empty and rejected. For
            // "0:1,0.5:2", 9 characters long, start goes 0, 4, 10 and the loop ends. Rejected
            // pieces don't count toward the point limit.
            for (size_t start = 0; start <= text.size() && lane.points.size() < (size_t) MotionRuntimeLane::maxPoints;)
            {
                auto comma = text.find(',', start);
                if (comma == std::string::npos)
                    comma = text.size();
                float t = 0.0f, v = 0.0f;
                // Phase 0.25 in a loop of 4 seconds and 8 beats becomes a point at 1 second and 2
                // beats.
                if (readPoint(juce::String::fromUTF8(text.data() + start, (int) (comma - start)), t, v))
                    lane.points.push_back({ lane.loopSeconds * t, lane.syncRecorded ? lane.loopBeats * t : 0.0f, v });
                start = comma + 1;
            }

            // Without a readable point the slot is wiped and loaded stays put, so the next child
            // reuses it.
            if (lane.points.empty())
            {
                lane = MotionEditLane {};
                continue;
            }
            // Publishing also sorts the points, so the stored text need not be in order.
            publishMotionLaneToRuntime(loaded);
            ++loaded;
        }
    }

    // The stored mute takes effect only if at least one lane was loaded. These resets run even
    // when the root has no motion subtree.
    motionMuted.store(loaded > 0 && mute);
    motionRecordArmed.store(false);
    motionAnyLaneRecording.store(false);
    motionRecordingLaneCount.store(0);
    motionActiveLaneCount.store(loaded);
    motionArmBaselines.clear();
    playback.clockSeconds.store(0.0);
    motionGeneration.fetch_add(1);
}
