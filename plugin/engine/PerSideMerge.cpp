#include "plugin/engine/AudioEngine.h"
#include "plugin/engine/FastMath.h"

#include <cstring>

using namespace jorv::qnt;

namespace
{
constexpr int laneControl = 4;

constexpr unsigned overrideBit(int side, int control) noexcept
{
    return MainSideControlStore::overrideBit(side, control);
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
// 2c + s) at the sample, each from 0 in lane order; all 0 while no lane
// plays. The merge reads every target in every sample the lanes play, so the
// lanes are played in one pass instead of one walk of the list per target.
std::array<float, numPerSideMotionTargets> perSideLaneSums(AudioEngine& processor, const BlockContext& block,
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

// A side's delay to feedback of the twelve core values, as one vector.
fastmath::Float4 sideQuadOf(const std::array<float, numCoreParameters>& core) noexcept
{
    static_assert(laneControl == 4 && mainSideControlCoreIndex[0] == 0 && mainSideControlCoreIndex[1] == 1
                  && mainSideControlCoreIndex[2] == 2 && mainSideControlCoreIndex[3] == 4);
    fastmath::Float4 low, high;
    std::memcpy(&low, core.data(), sizeof(low));
    std::memcpy(&high, core.data() + 4, sizeof(high));
    return __builtin_shufflevector(low, high, 0, 1, 2, 4);
}

// The four values of a side quad back in their places among the twelve.
void putSideQuad(std::array<float, numCoreParameters>& core, fastmath::Float4 quad) noexcept
{
    fastmath::Float4 low;
    std::memcpy(&low, core.data(), sizeof(low));
    low = __builtin_shufflevector(quad, low, 0, 1, 2, 7);
    std::memcpy(core.data(), &low, sizeof(low));
    core[4] = quad[3];
}

// The lanes of a side's delay to feedback that are overridden, as a lane mask.
fastmath::Int4 overriddenLanes(unsigned overrides, int side) noexcept
{
    const auto bits = static_cast<std::int32_t>(overrides >> (side * numMainSideControls));
    return ((fastmath::Int4 {} + bits) & fastmath::Int4 { 1, 2, 4, 8 }) != 0;
}
} // namespace

// Which sides' own values replace the shared ones in this block: delay to
// feedback by their enable switches (the stored flag when a switch reads
// non-finite), the lanes by their stored flags or a running width-lane gesture.
void AudioEngine::readSideOverrides(BlockContext& block) const noexcept
{
    block.sideOverrides = mainSideStore.readSideOverrides();
}

// The shared values become the two sides' values. An overridden side starts
// from its own smoothed value (its ramp advances only in such samples) and
// still follows the shared modulation; the per-side offsets and motion lanes
// add on top. A lane follows the modulated width unless it is overridden, in
// which case the shared width modulation leaves it alone.
void AudioEngine::mergePerSideValues(SampleFrame& frame, BlockContext& block) noexcept
{
    const unsigned overrides = block.sideOverrides;
    const bool lanesPlay = block.motionPlaybackActive;
    const auto laneSums = perSideLaneSums(*this, block, frame.beatPosition);

    frame.channelCore[0] = frame.coreModulated;
    frame.channelCore[1] = frame.coreModulated;

    // Most samples have no side of its own: both keep the shared values.
    // Otherwise delay to feedback, a side at a time as the lanes of a vector:
    // a lane of the side's own (overridden, with its own modulation, or with
    // lanes playing) is clamp(start + delta + offset + lane sum), where delta
    // is the shared modulation; any other lane keeps the modulated shared
    // value itself.
    if ((overrides & coreControlBits) != 0 || lanesPlay || anyPerSideCoreModulation(frame))
    {
        const fastmath::Float4 base = sideQuadOf(frame.coreBase);
        const fastmath::Float4 modulated = sideQuadOf(frame.coreModulated);
        const fastmath::Float4 delta = modulated - base;
        const fastmath::Int4 playing = fastmath::Int4 {} - (lanesPlay ? 1 : 0);
        for (int side = 0; side < 2; ++side)
        {
            const fastmath::Int4 overridden = overriddenLanes(overrides, side);
            fastmath::Float4 ramped;
            for (int c = 0; c < laneControl; ++c)
            {
                auto& r = engine.ramps[(side == 0 ? ramp::firstLeftSide : ramp::firstRightSide) + c];
                ramped[c] = overridden[c] != 0 ? r.advance(engine.controlStep.samples) : r.value();
            }
            const fastmath::Float4 start = fastmath::select(overridden, fastmath::clamp(ramped, 0.0f, 127.0f), base);
            fastmath::Float4 offsets;
            std::memcpy(&offsets, frame.perSideModulation[(size_t) side].data(), sizeof(offsets));
            const auto s = (size_t) side;
            const fastmath::Float4 lanes { laneSums[s], laneSums[2 + s], laneSums[4 + s], laneSums[6 + s] };
            const fastmath::Int4 own = overridden | playing | (offsets != 0.0f);
            const fastmath::Float4 merged = fastmath::clamp(((start + delta) + offsets) + lanes, 0.0f, 127.0f);
            putSideQuad(frame.channelCore[s], fastmath::select(own, merged, modulated));
        }
    }

    const float modLane = laneOf(frame.coreModulated[5]);
    for (int side = 0; side < 2; ++side)
    {
        const int sideRamp = side == 0 ? ramp::laneLeft : ramp::laneRight;
        const float start = (overrides & overrideBit(side, laneControl)) != 0 ? clamped127(engine.ramps[sideRamp].advance(engine.controlStep.samples)) : modLane;
        const float lanes = laneSums[(size_t) (2 * laneControl + side)];
        frame.perSideLane[(size_t) side] = clamped127(start + frame.perSideModulation[(size_t) side][laneControl] + lanes);
    }

    mergedSideOverrides = overrides;
    runSideFeedbackDezipper(frame, block);
}

// A side ramp's value as the modulation reads it: before the point's step.
float AudioEngine::sideRampValue(int control, int side) const noexcept
{
    const int c = std::clamp(control, 0, laneControl);
    return engine.ramps[(side == 0 ? ramp::firstLeftSide : ramp::firstRightSide) + c].value();
}

// The store's current value of a side, which a side ramp heads for when its
// parameter reads non-finite. Any thread; no lock.
float AudioEngine::readStoredSideValue(int control, int side) const noexcept
{
    return mainSideStore.storedSideValue(control, side);
}
