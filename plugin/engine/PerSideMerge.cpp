#include "plugin/core/JorvQNTProcessor.h"

using namespace jorv::qnt;

// Which sides' values replace the shared ones in this block. Until the
// per-side model is wired in, none does.
void JorvQNTAudioProcessor::readSideOverrides(BlockContext& block) const noexcept
{
    block.sideOverrides = 0;
}

// Receives frame.coreBase, frame.coreModulated
// and frame.perSideModulation; for an overridden side it advances that side's
// ramps (engine.ramps[ramp::firstLeftSide + control] or firstRightSide) one
// step and starts from them. Returns frame.channelCore (both sides' core
// values, per-side delay, depth, speed and feedback merged) and
// frame.perSideLane. Until the per-side model is wired in, no side is
// overridden: both sides take the shared values and the lane of the width.
void JorvQNTAudioProcessor::mergePerSideValues(SampleFrame& frame, BlockContext&) noexcept
{
    for (size_t side = 0; side < 2; ++side)
    {
        frame.channelCore[side] = frame.coreModulated;
        frame.perSideLane[side] = laneOf(frame.coreModulated[5]);
    }
}

// The main/side model's stored value of a side, which a side ramp heads for
// when its parameter reads non-finite. Until the model's lock-free store
// exists, it answers with the value the model starts from: the shared control
// (the lane's centre for width).
float JorvQNTAudioProcessor::readStoredSideValue(int control, int) const noexcept
{
    if (control < 0 || control >= numMainSideControls || control == 4)
        return 63.5f;
    const int core = mainSideControlCoreIndex[(size_t) control];
    static constexpr std::array<int, 4> coreRamps { ramp::delay, ramp::depth, ramp::speed, ramp::feedback };
    return readParameter(rawParameterPointers.core[(size_t) core], ramp::parameterFallbacks[(size_t) coreRamps[(size_t) control]]);
}
