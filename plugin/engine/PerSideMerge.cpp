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

// Each side's delay to feedback (cores 0, 1, 2 and 4) as one vector, lane by
// lane the same operations as one value at a time. An overridden value starts
// from its own smoothed value (its ramp advances only here), any other from
// the shared base; the shared modulation, the side's own and its lanes add on
// top. A value with nothing of its own keeps the modulated shared value
// (callgrind, "sides-automated": 1588.4M instructions in processBlock value by
// value, 1580.9M so). Kept out of line: inlined, it costs the sample loop
// around it more than it saves ("sides-linked-automated", which never runs
// it: 1281.5M out of line, 1287.3M inlined).
[[gnu::noinline]] void mergeSideCoreValues(SampleFrame& frame, ParameterRamps& ramps, unsigned overrides, bool lanesPlay,
                                           const std::array<float, numPerSideMotionTargets>& laneSums) noexcept
{
    static_assert(laneControl == 4 && numPerSideMotionTargets >= 8);
    static_assert(mainSideControlCoreIndex[0] == 0 && mainSideControlCoreIndex[1] == 1 && mainSideControlCoreIndex[2] == 2
                  && mainSideControlCoreIndex[3] == 4);
    using fastmath::Float4;
    using fastmath::Int4;
    const auto quad = [](const float* values) {
        Float4 x;
        std::memcpy(&x, values, sizeof(x));
        return x;
    };
    // Cores 0, 1, 2 and 4 of a core array.
    const auto sideQuad = [&quad](const std::array<float, numCoreParameters>& values) {
        return __builtin_shufflevector(quad(values.data()), quad(values.data() + 1), 0, 1, 2, 7);
    };
    const Float4 modulated = sideQuad(frame.coreModulated);
    const Float4 base = sideQuad(frame.coreBase);
    const Float4 delta = modulated - base;
    const Float4 sumsLow = quad(laneSums.data()), sumsHigh = quad(laneSums.data() + 4);
    for (int side = 0; side < 2; ++side)
    {
        const Float4 own = quad(frame.perSideModulation[(size_t) side].data());
        // The lanes of control c, side s sit at 2c + s.
        const Float4 lanes = side == 0 ? __builtin_shufflevector(sumsLow, sumsHigh, 0, 2, 4, 6) : __builtin_shufflevector(sumsLow, sumsHigh, 1, 3, 5, 7);

        const unsigned sideBits = overrides >> (side * numMainSideControls);
        const int first = side == 0 ? ramp::firstLeftSide : ramp::firstRightSide;
        Float4 start = base;
        Int4 overridden;
        if ((sideBits & 15u) == 15u)
        {
            start = Float4 { ramps[first].next(), ramps[first + 1].next(), ramps[first + 2].next(), ramps[first + 3].next() };
            start = fastmath::clamp(start, 0.0f, 127.0f);
            overridden = Int4 { -1, -1, -1, -1 };
        }
        else
        {
            overridden = Int4 {};
            for (int control = 0; control < laneControl; ++control)
                if ((sideBits & (1u << control)) != 0)
                {
                    start[control] = clamped127(ramps[first + control].next());
                    overridden[control] = -1;
                }
        }

        const Int4 ownValue = lanesPlay ? Int4 { -1, -1, -1, -1 } : overridden | ~(own == 0.0f);
        const Float4 merged = fastmath::select(ownValue, fastmath::clamp(start + delta + own + lanes, 0.0f, 127.0f), modulated);
        auto& core = frame.channelCore[(size_t) side];
        const Float4 firstFour = __builtin_shufflevector(merged, quad(core.data()), 0, 1, 2, 7);
        std::memcpy(core.data(), &firstFour, sizeof(firstFour));
        core[4] = merged[3];
    }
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
    if (anySideOwn)
        mergeSideCoreValues(frame, ramps, overrides, lanesPlay, laneSums);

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
