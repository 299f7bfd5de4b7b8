#include "plugin/engine/AudioEngine.h"

using namespace jorv::qnt;

// Level and tone values jump when a MIDI macro, a square LFO or a motion lane
// moves them; a 36 ms one-pole smooths those jumps into fades. Delay, depth,
// speed and width are left alone: the engines glide their taps themselves.

void AudioEngine::runLevelDezipper(SampleFrame& frame, const BlockContext& block) noexcept
{
    // The block's switch is tested once, outside the loops: the smoothers'
    // own stores could otherwise be taken to change it, and it would be read
    // again for every value.
    auto& smoothers = levelDezippers.sharedValueSmoothers;
    if (! block.levelModulation)
    {
        for (const int index : LevelDezippers::smoothedCoreIndexes)
            smoothers[(size_t) index].follow(frame.coreModulated[(size_t) index]);
        return;
    }

    // Most values in most samples arrive where their smoother rests: equal to
    // its state. The merge clamped them to 0..127 before (or left a NaN, which
    // equals nothing), so the step would take such a value as it is and land
    // on it, primed or not: state and input become the value, which passes
    // unchanged. Such a smoother just follows it (callgrind, "modulated":
    // 2236M instructions with the step for every value, 2187M so).
    const float stepCoefficient = engine.controlStep.levelDezipper;
    for (const int index : LevelDezippers::smoothedCoreIndexes)
    {
        auto& value = frame.coreModulated[(size_t) index];
        auto& smoother = smoothers[(size_t) index];
        if (smoother.state == static_cast<double>(value))
            smoother.follow(value);
        else
            value = smoother.smooth(value, stepCoefficient, engine.controlStep.levelDezipperRamp);
    }
}

// A side whose feedback differs from the shared value (its override, its own
// modulation or lanes) fades between values while modulation or motion may
// make it jump; a side on the shared value is already smoothed above.
void AudioEngine::runSideFeedbackDezipper(SampleFrame& frame, const BlockContext& block) noexcept
{
    constexpr size_t feedback = 4;
    const float shared = frame.coreModulated[feedback];
    const float stepCoefficient = engine.controlStep.levelDezipper;
    for (size_t side = 0; side < 2; ++side)
    {
        auto& smoother = levelDezippers.sideFeedbackSmoothers[side];
        auto& value = frame.channelCore[side][feedback];
        if (! (std::fabs(value - shared) <= 0.000001f))
        {
            if (block.slewGuard)
                value = smoother.smooth(value, stepCoefficient, engine.controlStep.levelDezipperRamp);
            else
                smoother.follow(value);
        }
        else
            smoother.follow(shared);
    }
}
