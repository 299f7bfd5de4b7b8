#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/engine/FastMath.h"

#include <cstring>

using namespace jorv::qnt;

namespace
{
constexpr int laneControl = 4;

constexpr unsigned overrideBit(int side, int control) noexcept
{
    return 1u << (side * numMainSideControls + control);
}

float clamped127(float value) noexcept { return std::clamp(value, 0.0f, 127.0f); }

// Delay to feedback of both sides.
constexpr unsigned coreControlBits = ((1u << laneControl) - 1u) * (overrideBit(0, 0) | overrideBit(1, 0));

// Whether a side's delay to feedback carries its own modulation (a NaN counts
// as some, as it fails the test for zero). Each side's four values as one
// vector: the test ran for every sample as eight scalar compares (callgrind,
// "automated": 31 instructions a sample, about 9M of the run).
bool anyPerSideCoreModulation(const SampleFrame& frame) noexcept
{
    static_assert(laneControl == 4);
    fastmath::Float4 left, right;
    std::memcpy(&left, frame.perSideModulation[0].data(), sizeof(left));
    std::memcpy(&right, frame.perSideModulation[1].data(), sizeof(right));
    return ! fastmath::allLanes((left == 0.0f) & (right == 0.0f));
}

// The sum of the playing lanes of each per-side target (control c, side s at
// 2c + s) at the sample, each from 0 in lane order as motionLaneOffsetSum
// adds them; all 0 while no lane plays. The merge reads every target in every
// sample the lanes play, so the lanes are played in one pass instead of one
// walk of the list per target.
std::array<float, numPerSideMotionTargets> perSideLaneSums(JorvQNTAudioProcessor& processor, const BlockContext& block,
                                                           double beatPosition) noexcept
{
    std::array<float, numPerSideMotionTargets> sums {};
    if (! block.motionPlaybackActive)
        return sums;
    MotionLaneOffsets offsets;
    const int n = processor.motionLaneOffsetsOfKind(block.motionLanes, beatPosition, perSideMotionKind, offsets);
    for (int k = 0; k < n; ++k)
    {
        const auto& lane = offsets[(size_t) k];
        if (lane.primary >= 0 && lane.primary < numPerSideMotionTargets / 2 && lane.secondary >= 0 && lane.secondary <= 1)
            sums[(size_t) (2 * lane.primary + lane.secondary)] += lane.offset;
    }
    return sums;
}
} // namespace

// Which sides' own values replace the shared ones in this block: delay to
// feedback by their enable switches (the stored flag when a switch reads
// non-finite), the lanes by their stored flags or a running width-lane gesture.
void JorvQNTAudioProcessor::readSideOverrides(BlockContext& block) const noexcept
{
    unsigned bits = 0;
    const bool gesture = readWidthLaneEditorGestureSnapshot().active;
    for (int side = 0; side < 2; ++side)
    {
        for (int control = 0; control < numMainSideControls; ++control)
            if (isMainSideControlActive(control, side))
                bits |= overrideBit(side, control);
        if (gesture)
            bits |= overrideBit(side, laneControl);
    }
    block.sideOverrides = bits;
}

// The shared values become the two sides' values. An overridden side starts
// from its own smoothed value (its ramp advances only in such samples) and
// still follows the shared modulation; the per-side offsets and motion lanes
// add on top. A lane follows the modulated width unless it is overridden, in
// which case the shared width modulation leaves it alone.
void JorvQNTAudioProcessor::mergePerSideValues(SampleFrame& frame, BlockContext& block) noexcept
{
    auto& ramps = engine.ramps;
    const unsigned overrides = block.sideOverrides;
    const bool lanesPlay = block.motionPlaybackActive;
    const auto laneSums = perSideLaneSums(*this, block, frame.beatPosition);

    frame.channelCore[0] = frame.coreModulated;
    frame.channelCore[1] = frame.coreModulated;

    // Most samples have no side of its own: both keep the shared values.
    const bool anySideOwn = (overrides & coreControlBits) != 0 || lanesPlay || anyPerSideCoreModulation(frame);
    for (int control = 0; anySideOwn && control < laneControl; ++control)
    {
        const auto core = (size_t) mainSideControlCoreIndex[(size_t) control];
        const float delta = frame.coreModulated[core] - frame.coreBase[core];
        for (int side = 0; side < 2; ++side)
        {
            if ((overrides & overrideBit(side, control)) == 0 && ! lanesPlay && frame.perSideModulation[(size_t) side][(size_t) control] == 0.0f)
                continue; // start + delta is the modulated shared value itself

            const int sideRamp = (side == 0 ? ramp::firstLeftSide : ramp::firstRightSide) + control;
            const float start = (overrides & overrideBit(side, control)) != 0 ? clamped127(ramps[sideRamp].next()) : frame.coreBase[core];
            const float lanes = laneSums[(size_t) (2 * control + side)];
            frame.channelCore[(size_t) side][core] = clamped127(start + delta + frame.perSideModulation[(size_t) side][(size_t) control] + lanes);
        }
    }

    const float modLane = laneOf(frame.coreModulated[5]);
    for (int side = 0; side < 2; ++side)
    {
        const int sideRamp = (side == 0 ? ramp::firstLeftSide : ramp::firstRightSide) + laneControl;
        const float start = (overrides & overrideBit(side, laneControl)) != 0 ? clamped127(ramps[sideRamp].next()) : modLane;
        const float lanes = laneSums[(size_t) (2 * laneControl + side)];
        frame.perSideLane[(size_t) side] = clamped127(start + frame.perSideModulation[(size_t) side][laneControl] + lanes);
    }

    mergedSideOverrides = overrides;
    runSideFeedbackDezipper(frame, block);
}

// The store's current value of a side, which a side ramp heads for when its
// parameter reads non-finite. Any thread; no lock.
float JorvQNTAudioProcessor::readStoredSideValue(int control, int side) const noexcept
{
    if (control < 0 || control >= numMainSideControls)
        return 0.0f;
    const auto c = (size_t) control;
    return side == 0 ? mainSideLeftValue[c].load(std::memory_order_relaxed) : mainSideRightValue[c].load(std::memory_order_relaxed);
}
