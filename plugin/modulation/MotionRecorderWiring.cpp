/*
 * Forwards the recorder's questions to members of the engine and does the one larger job itself:
 * putting controls back to their baselines once recording ends. The restore sorts each entry by
 * its target's kind, into the per-side store, the custom tap map or a plain parameter. What
 * belongs to a control or map as a whole is gathered in the loop and written once after it.
 */
#include "plugin/engine/AudioEngine.h"
#include "plugin/core/ScopedGuardFlag.h"

#include <algorithm>
#include <cmath>

using namespace jorv::qnt;

// What the motion recorder asks of the processor: the clock, the tempo and
// per-side readings, the quantise setting, the playback's loop phase, and
// putting recorded controls back into the stores they live in.

double AudioEngine::motionRecorderNowMs()
{
    return millisecondClock();
}

BlockTempo AudioEngine::motionRecorderBlockTempo() const
{
    return getLastBlockTempo();
}

AudioEngine::MainSideControlSnapshot AudioEngine::motionRecorderMainSideSnapshot() const
{
    return mainSideStore.getMainSideControlSnapshot();
}

int AudioEngine::motionRecorderQuantizeIndex() const
{
    return motionRecordQuantizeIndex;
}

float AudioEngine::motionRecorderLoopPhase(int lane, double beatPosition) const
{
    return motionLoopPhase(lane, beatPosition);
}

void AudioEngine::restoreMotionBaselines(const std::vector<MotionRestoreValue>& restores)
{
    // Held until the function returns, so that the writes below count as a restore and not as new
    // gestures.
    const ScopedGuardFlag quiet(stateGuards.motionSuppressRecording);

    // Marks the per-side controls met in the loop, so that a control restored on both its left and
    // right side still has its properties written once.
    std::array<bool, numMainSideControls> touched {};
    bool anyTapMap = false, tapMapActive = false;

    for (const auto& entry : restores)
    {
        const auto& target = entry.target;
        if (! isMotionTargetValid(target))
            continue;

        if (target.kind == 6)
        {
            const int c = target.primary;
            const auto index = (size_t) c;
            // Set before the finite check: a control whose value is skipped still has its
            // properties written below.
            touched[index] = true;
            if (! std::isfinite(entry.value))
                continue;

            // The per-side store takes the side's recorded value; its
            // properties are written once, below.
            const bool left = target.secondary <= 0;
            mainSideStore.fileRecordedSide(c, left ? 0 : 1, entry.scope, entry.value, entry.virtualValue, entry.sideActive);
            setParameterPlainValue(motionTargetParameterId(target), entry.value, true);
            if (const auto* enable = left ? mainSideLeftActiveParameterIds[index] : mainSideRightActiveParameterIds[index])
                setParameterPlainValue(enable, entry.sideActive ? 1.0f : 0.0f, true);
            continue;
        }

        if (! std::isfinite(entry.value))
            continue;

        if (target.kind == 5)
        {
            anyTapMap = true;
            // One entry whose baseline had the map active is enough to leave it active.
            tapMapActive = tapMapActive || entry.customTapMapActive;
            // The case numbers follow the order in which currentMotionTargetPlainValue lists the
            // map's globals; the two must change together.
            switch (target.primary)
            {
                case 0: customTapMap.setCustomTapSpread(entry.value); break;
                case 1: customTapMap.setCustomTapSkew(entry.value); break;
                case 2: customTapMap.setCustomTapSpreadLeftOffset(entry.value); break;
                case 3: customTapMap.setCustomTapSpreadRightOffset(entry.value); break;
                case 4: customTapMap.setCustomTapSkewLeftOffset(entry.value); break;
                default: customTapMap.setCustomTapSkewRightOffset(entry.value); break;
            }
            continue;
        }

        setParameterPlainValue(motionTargetParameterId(target), entry.value, true);
    }

    if (std::find(touched.begin(), touched.end(), true) != touched.end())
    {
        // Taken only for the property writes, not around the parameter writes above.
        const juce::ScopedLock lock(stateGuards.stateLock);
        const ScopedGuardFlag writing(stateGuards.writingMainSideState);
        for (int c = 0; c < numMainSideControls; ++c)
            if (touched[(size_t) c])
                mainSideStore.storeMainSideControlToState(c);
    }
    if (anyTapMap)
        customTapMap.setCustomTapMapActive(tapMapActive);
}
