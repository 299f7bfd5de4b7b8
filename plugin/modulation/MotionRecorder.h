#pragma once

#include "plugin/core/BoundedHandOverQueue.h"
#include "plugin/core/ParameterPointers.h"
#include "plugin/modulation/MotionEditRecords.h"
#include "plugin/modulation/MotionRuntimeLanes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace jorv::qnt
{
struct BlockTempo;
struct MainSideControlSnapshot;
class CustomTapMap;

// What the recorder needs of the rest of the plug-in: the clock, the last
// block's tempo, the per-side store, the quantise setting, the playback's loop
// phase, and the writes that put recorded controls back to their baselines
// (they belong to the stores those controls live in). Message thread.
class MotionRecorderHost
{
public:
    virtual double motionRecorderNowMs() = 0;
    virtual BlockTempo motionRecorderBlockTempo() const = 0;
    virtual MainSideControlSnapshot motionRecorderMainSideSnapshot() const = 0;
    virtual int motionRecorderQuantizeIndex() const = 0;
    // The loop phase of runtime lane `lane` at a beat position (NaN for none).
    virtual float motionRecorderLoopPhase(int lane, double beatPosition) const = 0;
    virtual void restoreMotionBaselines(const std::vector<MotionRestoreValue>& restores) = 0;

protected:
    ~MotionRecorderHost() = default;
};

// The audio side of the lanes, which the playback owns and the recorder
// publishes into: the runtime lanes (allocated once, never freed while the
// plug-in lives), each lane's search position and the generation it belongs
// to, and the motion clock.
struct MotionPlaybackHandOver
{
    std::array<MotionRuntimeLane, numMotionLanes>& runtimeLanes;
    std::array<std::atomic<int>, numMotionLanes>& playbackCursor;
    std::array<std::atomic<std::uint32_t>, numMotionLanes>& playbackSeenGeneration;
    std::atomic<double>& clockSeconds;
};

// The motion recorder: arming takes every target's baseline, each change of a
// motion-capable value while armed becomes a point of its lane (an offset from
// the baseline), disarming closes the lanes, fixes their loops, hands them to
// the audio thread and puts the controls back. It also keeps the lanes'
// "MotionState" subtree in the patch.
//
// Threads: the message thread calls the recorder (a host restoring or saving
// state may call the state functions from its own thread). The edit lanes, the
// baselines and the counters are guarded by the state lock (StateGuards); a
// change that meets that lock held elsewhere waits in a bounded queue
// (pendingMotionPoints) until the lock is free. The status flags and counters
// are atomics that any thread may read. The audio thread reads only the
// runtime lanes, published lane by lane under a generation count
// (publishMotionLaneToRuntime), and hasPlayingLanes.
class MotionRecorder
{
public:
    MotionRecorder(juce::AudioProcessorValueTreeState& state, juce::CriticalSection& stateLock, const RawParameterPointers& parameters,
                   const CustomTapMap& tapMap, MotionRecorderHost& host, MotionPlaybackHandOver playback);

    // Targets and baselines (MotionRecording.cpp).
    float currentMotionTargetPlainValue(const MotionTarget& target) const;
    void upsertMotionBaselineLocked(const juce::String& parameterId, const MotionTarget& target, float value, bool customTapMapActive);
    void captureMotionArmBaselinesLocked();
    void primeMotionRecordingBaseline(const juce::String& parameterId);

    // Arming, recording, mute and clear (MotionRecording.cpp).
    void setMotionRecordArmed(bool armed);
    void noteMotionParameterChangeFromState(const juce::String& parameterId, float plainValue);
    void setMotionMuted(bool muted);
    bool clearMotionForParameter(const juce::String& parameterId);
    // The motion-record menu's clear-all: every lane, the flags and counters.
    void clearAllMotion();
    bool hasMotionForParameter(const juce::String& parameterId) const;
    MotionLanePresentation getMotionLanePresentation(const juce::String& parameterId) const;
    // Records the changes that met the state lock held elsewhere, oldest first,
    // unless the lock is still held (the processor's timer calls it).
    void recordPendingMotionPoints();
    // How many such changes wait.
    std::size_t pendingMotionPointCount() const noexcept { return pendingMotionPoints.size(); }

    // The lanes in the patch (MotionState.cpp).
    void appendMotionStateToTree(juce::ValueTree& parent) const;
    void writeMotionStateToState();
    void publishMotionLaneToRuntime(int laneIndex);
    // Replaces lane `laneIndex` whole with a lane made elsewhere (an edit of
    // its points, an import), hands it to the audio thread and counts the
    // lanes again; the generation moves.
    void setMotionLane(int laneIndex, MotionEditLane lane);
    void clearAllMotionLanes();
    // A restore's lanes from its "MotionState" child; disarms and restarts the clock.
    void loadMotionLanesFromState(const juce::ValueTree& root);

    // Status as the editor shows it. The generation is raised whenever lanes
    // are armed, recorded, muted or cleared.
    int getMotionGeneration() const noexcept { return motionGeneration.load(); }
    bool isMotionRecordArmed() const noexcept { return motionRecordArmed.load(); }
    bool isMotionRecording() const noexcept { return motionAnyLaneRecording.load(); }
    bool isMotionPlaybackMuted() const noexcept { return motionMuted.load(); }
    int getActiveLaneCount() const noexcept { return motionActiveLaneCount.load(); }
    int getRecordingLaneCount() const noexcept { return motionRecordingLaneCount.load(); }
    // The edit lanes as they stand. Message thread, which alone writes them.
    const std::array<MotionEditLane, numMotionLanes>& getMotionEditLanes() const noexcept { return motionEditLanes; }
    // A copy of the targets' baselines the armed recorder holds (none while disarmed).
    std::vector<MotionArmBaseline> getArmBaselines() const;
    // Audio thread, once per block: whether any recorded lane plays.
    bool hasPlayingLanes() const noexcept
    {
        return ! motionMuted.load(std::memory_order_relaxed) && motionActiveLaneCount.load(std::memory_order_relaxed) > 0;
    }
    // Any thread: lane publications begun and ended, two a publication, so
    // odd while a lane is being published.
    std::uint32_t lanePublications() const noexcept { return runtimePublications.load(std::memory_order_acquire); }

private:
    // A target's baseline at a value; a per-side target's also holds its
    // side's scope, switch and virtual value as they stand.
    MotionArmBaseline baselineOf(const juce::String& parameterId, const MotionTarget& target, float value, bool customTapMapActive) const;
    void recordMotionPointLocked(const MotionPointCapture& point);
    void recordPendingMotionPointsLocked();
    void emptyMotionLane(int laneIndex);
    void countMotionLanesLocked(int& withMotion, int& recording) const;

    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::CriticalSection& stateLock;
    const RawParameterPointers& rawParameterPointers;
    const CustomTapMap& customTapMap;
    MotionRecorderHost& host;
    MotionPlaybackHandOver playback;

    // Guarded by stateLock.
    std::array<MotionEditLane, numMotionLanes> motionEditLanes {};
    std::vector<MotionArmBaseline> motionArmBaselines;
    // Changes noted while another thread (a host saving or restoring) held
    // stateLock. Pushed only on the message thread (the tap-map feed runs
    // under its writer's stateLock, so its try-lock never fails); taken only
    // under stateLock.
    static constexpr std::size_t maxPendingMotionPoints = 512;
    BoundedHandOverQueue<MotionPointCapture, maxPendingMotionPoints> pendingMotionPoints;

    // Written on the message thread under stateLock; read by any thread.
    std::atomic<bool> motionRecordArmed { false };
    std::atomic<bool> motionAnyLaneRecording { false };
    std::atomic<bool> motionMuted { false };
    std::atomic<int> motionActiveLaneCount { 0 };
    std::atomic<int> motionRecordingLaneCount { 0 };
    std::atomic<int> motionGeneration { 0 };
    // Written by publishMotionLaneToRuntime alone, under stateLock.
    std::atomic<std::uint32_t> runtimePublications { 0 };

    JUCE_DECLARE_NON_COPYABLE(MotionRecorder)
};
} // namespace jorv::qnt
