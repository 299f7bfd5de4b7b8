/*
 * Turns parameter changes into lanes of timed offsets and closes those lanes into loops. Arming
 * stores a baseline for each target; a noted change then becomes a point with its time and beat,
 * recorded at once if the state lock is free and queued if it is not. The first point of a lane
 * copies its baseline into the lane, and later points hold only the distance from it. Disarming
 * drains the queue, fixes loop lengths, publishes lanes that moved, and only then restores the
 * controls. Methods ending in "Locked" expect the caller to hold stateLock.
 */
#include "plugin/modulation/MotionRecorder.h"

#include "plugin/engine/BlockContext.h"
#include "plugin/engine/MainSideControlSnapshot.h"
#include "plugin/taps/CustomTapMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace jorv::qnt;

// The recorder's arming, recording, mute and clear (see MotionRecorder.h).

namespace
{
constexpr int reusableLaneStart = 24; // lanes 0..23 are never taken away
// Caps both a loop's length and a point's distance from the lane's start.
constexpr float maximumBeats = 1024.0f;
// Offsets closer together than this count as the same value, so rounding noise doesn't mark a lane
// as moved.
constexpr double unchangedValue = 0.000001;
constexpr std::array<float, 5> quantiseUnitsInBeats { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };

// An index outside the table takes the nearest end: 2 gives one beat, 9 gives four.
float quantiseUnit(int index)
{
    return quantiseUnitsInBeats[(size_t) std::clamp(index, 0, 4)];
}

bool sameTarget(const MotionTarget& a, const MotionTarget& b)
{
    return a.kind == b.kind && a.primary == b.primary && a.secondary == b.secondary;
}

// Halves go to the even neighbour, so 2.5 units become 2 and 3.5 become 4.
double nearestWhole(double x)
{
    return std::nearbyint(x); // ties to even in the default rounding mode
}

// Keeps the tempo finite and well above zero, since loop lengths are divided by it: 5 becomes 20,
// 900 becomes 300, and NaN becomes 120.
float clampedTempo(double bpm)
{
    return std::isfinite(bpm) ? (float) std::clamp(bpm, 20.0, 300.0) : 120.0f;
}
} // namespace

//==============================================================================
// Targets and baselines.

MotionRecorder::MotionRecorder(juce::AudioProcessorValueTreeState& state, juce::CriticalSection& lock, const RawParameterPointers& parameters,
                               const CustomTapMap& tapMap, MotionRecorderHost& recorderHost, MotionPlaybackHandOver playbackSide)
    : valueTreeState(state),
      stateLock(lock),
      rawParameterPointers(parameters),
      customTapMap(tapMap),
      host(recorderHost),
      playback(playbackSide)
{
}

float MotionRecorder::currentMotionTargetPlainValue(const MotionTarget& target) const
{
    if (! isMotionTargetValid(target))
        return 0.0f;

    if (target.kind == 5)
    {
        const auto map = customTapMap.getCustomTapSnapshot();
        // The order is the meaning of target.primary for kind 5, and restoreMotionBaselines
        // switches on the same numbers.
        const std::array<float, 6> globals { map.spread, map.skew, map.spreadLeftOffset, map.spreadRightOffset, map.skewLeftOffset, map.skewRightOffset };
        return globals[(size_t) target.primary];
    }
    if (target.kind == 6)
    {
        const auto sides = host.motionRecorderMainSideSnapshot();
        const auto c = (size_t) target.primary;
        return target.secondary == 0 ? sides.leftValues[c] : sides.rightValues[c];
    }

    // Kinds 1 to 4 (the envelope's settings as their parameters hold them).
    const auto* value = valueTreeState.getRawParameterValue(motionTargetParameterId(target));
    // An unknown parameter or a non-finite reading counts as 0, so that a baseline taken from here
    // is a finite number.
    const float plain = value != nullptr ? value->load() : 0.0f;
    return std::isfinite(plain) ? plain : 0.0f;
}

MotionArmBaseline MotionRecorder::baselineOf(const juce::String& parameterId, const MotionTarget& target, float value,
                                             bool customTapMapActive) const
{
    // The last three values are fill-ins for targets without sides; a per-side target replaces
    // them just below.
    MotionArmBaseline baseline { parameterId, target, value, customTapMapActive, false, 0, value };
    if (target.kind == 6)
    {
        const auto sides = host.motionRecorderMainSideSnapshot();
        const auto c = (size_t) std::clamp(target.primary, 0, 4);
        const bool left = target.secondary == 0;
        baseline.scope = sides.scopes[c];
        baseline.sideActive = left ? sides.leftActive[c] : sides.rightActive[c];
        baseline.virtualValue = left ? sides.leftVirtualValues[c] : sides.rightVirtualValues[c];
    }
    return baseline;
}

// Keeps one baseline for each pair of ID and target: a second call overwrites the first entry
// instead of adding another. An invalid target or non-finite value leaves an earlier baseline as
// it was. The caller holds stateLock.
void MotionRecorder::upsertMotionBaselineLocked(const juce::String& parameterId, const MotionTarget& target, float value,
                                                       bool customTapMapActive)
{
    if (! isMotionTargetValid(target) || ! std::isfinite(value))
        return;

    const auto baseline = baselineOf(parameterId, target, value, customTapMapActive);

    // The targets compare first: a few integers, where the IDs are strings.
    for (auto& existing : motionArmBaselines)
    {
        if (sameTarget(existing.target, target) && existing.parameterId == parameterId)
        {
            existing = baseline;
            return;
        }
    }
    motionArmBaselines.push_back(baseline);
}

void MotionRecorder::captureMotionArmBaselinesLocked()
{
    // Read once, so that all baselines of one arming agree on whether the tap map was active.
    const bool mapActive = customTapMap.getCustomTapSnapshot().active;
    const auto take = [this, mapActive](const char* id)
    {
        // IDs without a valid motion target are passed over, so the tables below may hold
        // parameters that can't be recorded.
        const auto target = motionTargetForParameterId(id);
        if (isMotionTargetValid(target))
            upsertMotionBaselineLocked(id, target, currentMotionTargetPlainValue(target), mapActive);
    };

    for (const auto* id : coreParameterIds)
        take(id);
    for (const auto& lfo : lfoParameterIds)
        for (int column = lfoSpeed; column <= lfoPhase; ++column)
            take(lfo[(size_t) column]);
    for (const auto* id : motionMorphParameterIds)
        take(id);
    for (const auto* id : motionEnvParameterIds)
        take(id);
    for (const auto* id : motionCustomTapIds)
        take(id);
    for (size_t c = 0; c < mainSideLeftParameterIds.size(); ++c)
    {
        take(mainSideLeftParameterIds[c]);
        take(mainSideRightParameterIds[c]);
    }
}

void MotionRecorder::primeMotionRecordingBaseline(const juce::String& parameterId)
{
    const auto target = motionTargetForParameterId(parameterId);
    if (! isMotionTargetValid(target))
        return;
    // Read before the lock is taken; only the list of baselines needs it here.
    const float value = currentMotionTargetPlainValue(target);

    const juce::ScopedLock lock(stateLock);
    if (target.kind == 5)
    {
        upsertMotionBaselineLocked(parameterId, target, value, customTapMap.getCustomTapSnapshot().active);
        return;
    }
    if (target.kind == 6 && motionRecordArmed.load())
    {
        // The side's scope, flag and virtual value stay as arming took them.
        for (auto& existing : motionArmBaselines)
        {
            if (existing.parameterId == parameterId && sameTarget(existing.target, target))
            {
                // A non-finite reading keeps the value that arming took.
                if (std::isfinite(value))
                    existing.value = value;
                return;
            }
        }
    }
    upsertMotionBaselineLocked(parameterId, target, value, false);
}

//==============================================================================
// Arming and recording.

void MotionRecorder::countMotionLanesLocked(int& withMotion, int& recording) const
{
    withMotion = recording = 0;
    for (const auto& lane : motionEditLanes)
    {
        withMotion += lane.hasMotion ? 1 : 0;
        recording += lane.recording ? 1 : 0;
    }
}

std::vector<MotionArmBaseline> MotionRecorder::getArmBaselines() const
{
    const juce::ScopedLock lock(stateLock);
    return motionArmBaselines;
}

// Both directions can be called repeatedly: the atomic exchange lets only the call that really
// changes the flag go on. Disarming works in a fixed order: drain the queue, close the lanes under
// the lock, restore the controls without it, then write the state and the counters.
void MotionRecorder::setMotionRecordArmed(bool armed)
{
    if (! armed)
    {
        // Changes still waiting belong to this recording.
        if (motionRecordArmed.load() && ! pendingMotionPoints.empty())
        {
            // This must come before the flag is cleared below, because draining the queue while
            // disarmed throws its points away.
            const juce::ScopedLock lock(stateLock);
            recordPendingMotionPointsLocked();
        }
        if (! motionRecordArmed.exchange(false))
            return;

        // Clock and tempo are read once, so that all lanes close at the same instant and with the
        // same tempo.
        const double now = host.motionRecorderNowMs();
        const float syncValue = readParameter(rawParameterPointers.syncMode, parameterFallback<parameterRow("syncMode")>);
        const bool quantise = std::isfinite(syncValue) && syncValue >= 0.5f;
        const auto tempoRecord = host.motionRecorderBlockTempo();
        const float tempo = clampedTempo(tempoRecord.bpm);
        const bool beatAvailable = tempoRecord.beatValid && std::isfinite(tempoRecord.beatPosition);

        // Filled under the lock but handed to the host after it is released, since the restore
        // sets parameters and takes stateLock itself where it needs it.
        std::vector<MotionRestoreValue> restores;
        bool published = false;
        int withMotion = 0, recording = 0;
        {
            const juce::ScopedLock lock(stateLock);
            const float unit = quantiseUnit(host.motionRecorderQuantizeIndex());
            // The unit in seconds: one beat at 120 bpm is 60 / 120 * 1 = 0.5.
            const double unitSeconds = std::max(60.0 / tempo * unit, 0.001);

            for (int index = 0; index < numMotionLanes; ++index)
            {
                auto& lane = motionEditLanes[(size_t) index];
                if (! lane.recording)
                    continue;

                const double elapsed = std::clamp((now - lane.startMs) / 1000.0, (double) minimumMotionLoopSeconds, (double) maximumMotionLoopSeconds);
                // The length in beats by the clock: 2.2 seconds at 120 bpm give 4.4 beats.
                double estimate = tempo * elapsed / 60.0;
                if (lane.syncRecorded)
                {
                    // Without a beat now, the difference is 0; a transport that jumped back before
                    // the lane's start is clamped to 0 as well. In both cases the clock's estimate
                    // wins below, so the loop doesn't collapse.
                    const double hostBeats = std::clamp((beatAvailable ? tempoRecord.beatPosition : lane.startBeat) - lane.startBeat, 0.0,
                                                        (double) maximumBeats);
                    estimate = std::max(hostBeats, estimate);
                }

                if (quantise)
                {
                    // With a unit of 0.5 seconds, 2.2 seconds are 4.4 units, rounded to 4, so the
                    // loop is 2.0 seconds. A gesture shorter than half a unit rounds to 0 and is
                    // raised to one unit on the next line.
                    const double units = nearestWhole(elapsed / unitSeconds) * unitSeconds;
                    lane.loopSeconds = (float) std::clamp(std::min(std::max(units, unitSeconds), (double) maximumMotionLoopSeconds),
                                                          (double) minimumMotionLoopSeconds, (double) maximumMotionLoopSeconds);
                    if (lane.syncRecorded)
                    {
                        // The beat count is rounded by itself and then decides the seconds too:
                        // 4.4 beats with a one-beat unit give 4 beats, and at 120 bpm 2.0 seconds.
                        // This replaces the seconds set above, so that both lengths describe the
                        // same loop.
                        const double n = std::max(1.0, nearestWhole(estimate / unit));
                        lane.loopBeats = (float) std::clamp(n * unit, (double) unit, (double) maximumBeats);
                        lane.loopSeconds = (float) std::clamp(lane.loopBeats * 60.0 / tempo, (double) minimumMotionLoopSeconds, (double) maximumMotionLoopSeconds);
                        // Where in the loop the recording began, from 0 up to the loop's length. A
                        // start at beat 10 with a loop of 4 gives 2; a start at beat -1 gives -1
                        // from fmod, and adding 4 makes it 3.
                        double offset = std::isfinite(lane.startBeat) ? std::fmod(lane.startBeat, (double) lane.loopBeats) : 0.0;
                        if (offset < 0.0)
                            offset += lane.loopBeats;
                        lane.syncOffsetBeats = (float) offset;
                    }
                    else
                    {
                        lane.loopBeats = 0.0f;
                        lane.syncOffsetBeats = 0.0f;
                        lane.syncRecorded = false;
                    }
                }
                else
                {
                    // Without quantising, the lane loops in seconds at the length it was played,
                    // even if it was recorded against the host's beat.
                    lane.loopSeconds = (float) std::clamp(elapsed, (double) minimumMotionLoopSeconds, (double) maximumMotionLoopSeconds);
                    lane.loopBeats = 0.0f;
                    lane.syncOffsetBeats = 0.0f;
                    lane.syncRecorded = false;
                }

                lane.recording = false;
                // Added for each lane that was recording, whether or not it moved, so that its
                // control returns to the baseline in either case.
                restores.push_back({ lane.target, lane.restoreValue, lane.restoreCustomTapMapActive, lane.restoreSideActive, lane.restoreScope,
                                     lane.restoreVirtualValue });

                // Having points isn't enough: a control that was touched but stayed at its
                // baseline has points too, all of them 0.
                if (! lane.points.empty() && lane.moved)
                {
                    lane.hasMotion = true;
                    publishMotionLaneToRuntime(index);
                    published = true;
                }
                else
                {
                    // A gesture that never moved leaves nothing.
                    emptyMotionLane(index);
                }
            }
            countMotionLanesLocked(withMotion, recording);
        }

        if (! restores.empty())
            host.restoreMotionBaselines(restores);

        {
            const juce::ScopedLock lock(stateLock);
            // The baselines are dropped and the patch is written only after the controls are back.
            motionArmBaselines.clear();
            writeMotionStateToState();
        }

        motionActiveLaneCount.store(withMotion);
        // The loop above closed every lane that was recording, so none is left to count.
        motionRecordingLaneCount.store(0);
        motionAnyLaneRecording.store(false);
        if (published)
            playback.clockSeconds.store(0.0); // lanes that loop in seconds restart together
        motionGeneration.fetch_add(1);
        return;
    }

    if (motionRecordArmed.load())
        return;
    if (! pendingMotionPoints.empty())
    {
        // Left over from a recording a restore ended: not this recording's.
        const juce::ScopedLock lock(stateLock);
        // The flag is still false here, so this only empties the queue. Done after arming, it
        // would record the old points into the new lanes.
        recordPendingMotionPointsLocked();
    }
    if (motionRecordArmed.exchange(true))
        return;

    const juce::ScopedLock lock(stateLock);
    motionArmBaselines.clear();
    if (motionArmBaselines.capacity() < 68)
        motionArmBaselines.reserve(68);
    captureMotionArmBaselinesLocked();
    motionGeneration.fetch_add(1);
}

void MotionRecorder::noteMotionParameterChangeFromState(const juce::String& parameterId, float plainValue)
{
    if (! motionRecordArmed.load())
        return;
    const auto target = motionTargetForParameterId(parameterId);
    if (! isMotionTargetValid(target))
        return;

    // The point as it stands now, whenever it is recorded.
    MotionPointCapture point;
    point.parameterId = parameterId;
    point.target = target;
    point.value = plainValue;
    point.timeMs = host.motionRecorderNowMs();
    const float syncValue = readParameter(rawParameterPointers.syncMode, parameterFallback<parameterRow("syncMode")>);
    const auto tempoRecord = host.motionRecorderBlockTempo();
    // Beats are used only while sync is on and the last block had a valid, finite position;
    // otherwise the point relies on its clock time.
    point.beatAvailable = std::isfinite(syncValue) && syncValue >= 0.5f && tempoRecord.beatValid && std::isfinite(tempoRecord.beatPosition);
    point.beat = point.beatAvailable ? tempoRecord.beatPosition : 0.0;
    point.bpm = tempoRecord.bpm;

    // The parameter listener runs this holding the framework's listener lock;
    // a host thread saving or restoring holds stateLock while it sets
    // parameters. Waiting here could deadlock, so a change that meets such a
    // call waits in the queue for the next change, the timer, disarming or a
    // clear. Only a full queue (512 changes during one save) loses the change.
    const juce::ScopedTryLock lock(stateLock);
    if (! lock.isLocked())
    {
        pendingMotionPoints.push(point);
        return;
    }
    // The waiting changes are older than this one and go first, so that a lane's points stay in
    // order of time.
    recordPendingMotionPointsLocked();
    recordMotionPointLocked(point);
}

void MotionRecorder::recordPendingMotionPoints()
{
    if (pendingMotionPoints.empty())
        return;
    const juce::ScopedTryLock lock(stateLock);
    if (lock.isLocked())
        recordPendingMotionPointsLocked();
}

// Oldest first. Changes left over from a recording a restore ended (it
// disarms without asking the recorder) are let go.
void MotionRecorder::recordPendingMotionPointsLocked()
{
    MotionPointCapture point;
    while (pendingMotionPoints.pop(point))
        if (motionRecordArmed.load())
            recordMotionPointLocked(point);
}

// Chooses a lane for the parameter, starts it if it isn't recording yet, and adds the value as an
// offset or merges it into the last point. Time and beat come from the capture, not from the
// current clock, so a point that waited in the queue lands where it was played. The caller holds
// stateLock.
void MotionRecorder::recordMotionPointLocked(const MotionPointCapture& point)
{
    const auto& parameterId = point.parameterId;
    const auto& target = point.target;
    const float plainValue = point.value;
    const double now = point.timeMs;
    const bool beatAvailable = point.beatAvailable;
    const double beatNow = point.beat;

    if (motionMuted.load())
    {
        // Recording while muted starts over.
        clearAllMotionLanes();
        motionMuted.store(false);
        motionActiveLaneCount.store(0);
        playback.clockSeconds.store(0.0);
    }

    // The lane: this ID's lane in use, a free one, or one of lanes 24..31 not recording.
    int chosen = -1;
    // The parameter's own lane is looked for first, so that another take replaces the earlier one
    // instead of playing beside it.
    for (int i = 0; i < numMotionLanes && chosen < 0; ++i)
    {
        const auto& lane = motionEditLanes[(size_t) i];
        if ((lane.hasMotion || lane.recording) && lane.parameterId == parameterId)
            chosen = i;
    }
    for (int i = 0; i < numMotionLanes && chosen < 0; ++i)
    {
        const auto& lane = motionEditLanes[(size_t) i];
        if (! lane.hasMotion && ! lane.recording)
            chosen = i;
    }
    // Reached only when no lane is free; the first of these lanes that isn't recording loses its
    // motion to the new parameter.
    for (int i = reusableLaneStart; i < numMotionLanes && chosen < 0; ++i)
    {
        if (! motionEditLanes[(size_t) i].recording)
        {
            emptyMotionLane(i);
            chosen = i;
        }
    }
    // Lanes 0 to 23 are all in use and the later ones are all recording, so this change is not
    // recorded.
    if (chosen < 0)
        return;

    auto& lane = motionEditLanes[(size_t) chosen];
    if (! lane.recording)
    {
        // Used only if arming left no baseline for this target: the present value then becomes the
        // baseline, and the first offset is 0.
        auto restore = baselineOf(parameterId, target, plainValue, target.kind == 5 && customTapMap.getCustomTapSnapshot().active);
        for (const auto& baseline : motionArmBaselines)
        {
            if (baseline.parameterId == parameterId && sameTarget(baseline.target, target))
            {
                restore = baseline;
                if (! std::isfinite(restore.value))
                    restore.value = plainValue;
                break;
            }
        }

        // Drops an earlier take with its points, loop and flags before the new one begins.
        lane = MotionEditLane {};
        lane.parameterId = parameterId;
        lane.target = target;
        lane.startMs = now;
        lane.startBeat = beatNow;
        lane.restoreValue = restore.value;
        lane.restoreCustomTapMapActive = restore.customTapMapActive;
        lane.restoreSideActive = restore.sideActive;
        lane.restoreScope = restore.scope;
        lane.restoreVirtualValue = restore.virtualValue;
        lane.recording = true;
        // Decided by the first point. A lane begun without a beat has no usable startBeat, so
        // later points don't switch it to host beats.
        lane.syncRecorded = beatAvailable;
        // The lane falls silent while it records.
        publishMotionLaneToRuntime(chosen);
    }

    const float seconds = (float) std::clamp((now - lane.startMs) / 1000.0, 0.0, (double) maximumMotionLoopSeconds);
    // Beats from the clock, as 1.5 seconds at 120 bpm make 3. The host's position replaces them
    // only if the lane and this point both have a beat.
    float beats = seconds * clampedTempo(point.bpm) / 60.0f;
    if (lane.syncRecorded && beatAvailable)
        beats = (float) std::clamp(beatNow - lane.startBeat, 0.0, (double) maximumBeats);
    const float value = std::isfinite(plainValue) ? plainValue : lane.restoreValue;
    // With a baseline of 0.4, a value of 0.65 is stored as 0.25. A non-finite value was replaced
    // by the baseline above and gives 0.
    const float offset = value - lane.restoreValue;

    auto& points = lane.points;
    // Changes within 2 ms share one point, and the latest value wins. Because seconds stops at
    // maximumMotionLoopSeconds, changes after that limit also keep overwriting the last point
    // instead of adding more.
    if (! points.empty() && std::abs(points.back().seconds - seconds) < 0.002f)
    {
        if (std::abs(points.back().value - offset) > unchangedValue)
            lane.moved = true;
        points.back().value = offset;
        points.back().beats = beats;
    }
    else
    {
        // The first point is compared with the baseline, whose offset is 0, so a single jump away
        // from it already counts as movement.
        const float previous = points.empty() ? 0.0f : points.back().value;
        if (std::abs(previous - offset) > unchangedValue)
            lane.moved = true;
        if (points.size() >= (size_t) MotionRuntimeLane::maxPoints)
            points.erase(points.begin() + 1); // the gesture's start stays
        points.push_back({ seconds, beats, offset });
    }

    // A lane started over motion (its own earlier take, or a lane from 24 on
    // taken over) no longer holds it: playback, its clock and the slew guard
    // follow the lanes left.
    int withMotion = 0, recording = 0;
    countMotionLanesLocked(withMotion, recording);
    motionActiveLaneCount.store(withMotion);
    motionRecordingLaneCount.store(recording);
    motionAnyLaneRecording.store(recording != 0);
    motionGeneration.fetch_add(1);
}

//==============================================================================
// Mute, clear and what the editor shows.

void MotionRecorder::setMotionMuted(bool muted)
{
    bool changed = false;
    // Unmuting needs no lanes. Muting with active lanes sets the flag; the last branch handles
    // muting when no lane has motion yet.
    if (! muted)
        changed = motionMuted.exchange(false);
    else if (motionActiveLaneCount.load() > 0)
        changed = ! motionMuted.exchange(true);
    else
    {
        // Muting with no lane at all leaves the recorder unmuted.
        const bool next = motionRecordingLaneCount.load() > 0;
        changed = motionMuted.exchange(next) != next;
    }

    if (! changed)
        return;
    {
        const juce::ScopedLock lock(stateLock);
        writeMotionStateToState();
    }
    motionGeneration.fetch_add(1);
}

bool MotionRecorder::clearMotionForParameter(const juce::String& parameterId)
{
    const juce::ScopedLock lock(stateLock);
    // Waiting changes are recorded before the lanes are emptied; left in the queue, they could
    // bring the cleared motion back afterwards.
    recordPendingMotionPointsLocked();
    bool cleared = false;
    for (int i = 0; i < numMotionLanes; ++i)
    {
        const auto& lane = motionEditLanes[(size_t) i];
        if ((lane.hasMotion || lane.recording) && lane.parameterId == parameterId)
        {
            emptyMotionLane(i);
            cleared = true;
        }
    }
    if (! cleared)
        return false;

    int withMotion = 0, recording = 0;
    countMotionLanesLocked(withMotion, recording);
    // With no lane left there is nothing to mute, so the flag is lowered before the state is
    // written.
    if (withMotion == 0 && recording == 0)
        motionMuted.store(false);

    writeMotionStateToState();
    motionActiveLaneCount.store(withMotion);
    motionRecordingLaneCount.store(recording);
    motionAnyLaneRecording.store(recording != 0);
    motionGeneration.fetch_add(1);
    return true;
}

void MotionRecorder::clearAllMotion()
{
    const juce::ScopedLock lock(stateLock);
    // Drained first, so that no change made before the clear is recorded after it.
    recordPendingMotionPointsLocked();
    clearAllMotionLanes();
    motionMuted.store(false);
    motionAnyLaneRecording.store(false);
    motionActiveLaneCount.store(0);
    motionRecordingLaneCount.store(0);
    writeMotionStateToState();
    motionGeneration.fetch_add(1);
}

bool MotionRecorder::hasMotionForParameter(const juce::String& parameterId) const
{
    const juce::ScopedLock lock(stateLock);
    // A lane still recording counts too, although hasMotion is set only when its loop is closed.
    for (const auto& lane : motionEditLanes)
        if ((lane.hasMotion || lane.recording) && lane.parameterId == parameterId)
            return true;
    return false;
}

MotionLanePresentation MotionRecorder::getMotionLanePresentation(const juce::String& parameterId) const
{
    MotionLanePresentation presentation;
    if (! isMotionTargetSupported(parameterId))
        return presentation;

    presentation.supported = true;
    presentation.muted = motionMuted.load();

    const juce::ScopedLock lock(stateLock);
    for (int i = 0; i < numMotionLanes; ++i)
    {
        const auto& lane = motionEditLanes[(size_t) i];
        if (! (lane.hasMotion || lane.recording) || lane.parameterId != parameterId)
            continue;

        presentation.active = lane.hasMotion;
        presentation.recording = lane.recording;
        presentation.syncRecorded = lane.syncRecorded;
        const auto tempo = host.motionRecorderBlockTempo();
        // NaN stands for a missing beat, so that an old or invalid position isn't taken for a real
        // one.
        const double beat = tempo.beatValid && std::isfinite(tempo.beatPosition) ? tempo.beatPosition : std::numeric_limits<double>::quiet_NaN();
        presentation.phase = host.motionRecorderLoopPhase(i, beat);
        break;
    }
    return presentation;
}
