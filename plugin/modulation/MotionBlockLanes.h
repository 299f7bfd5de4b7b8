#pragma once

#include "plugin/modulation/MotionRuntimeLanes.h"
#include "plugin/modulation/MotionSegment.h"

#include <array>
#include <cstdint>

namespace jorv::qnt
{
// A playing motion lane as the audio block took it at its start: target,
// loop and the generation it was published under. A lane republished during
// the block no longer matches its generation and plays nothing until the next
// block takes it again.
struct MotionBlockLane
{
    int lane = 0;
    int kind = 0;
    int primary = -1;
    int secondary = -1;
    std::uint32_t generation = 0;
    int count = 0;                   // points under that generation, at most maxPoints
    bool byBeats = false;            // recorded synced with a usable beat length: plays by beats whenever the host gives a position
    double syncOffsetBeats = 0.0;
    double inverseLoopSeconds = 0.0; // 1 / max(loopSeconds, 0.02)
    double inverseLoopBeats = 0.0;   // 1 / loopBeats when it plays by beats
    MotionSegment* segment = nullptr; // the segment the lane's playback found last
};

// Target kinds of LFO settings and XY values.
inline constexpr int lfoMotionKind = 2;
inline constexpr int xyMotionKind = 3;
// The largest target kind a lane can play (per-side controls).
inline constexpr int maxMotionTargetKind = 6;
// Per-side targets: five controls on two sides, control c side s at 2c + s.
inline constexpr int perSideMotionKind = 6;
inline constexpr int numPerSideMotionTargets = 10;

struct MotionBlockLanes
{
    std::array<MotionBlockLane, numMotionLanes> lanes {};
    int count = 0;
    unsigned kindMask = 0; // bit k: a lane of target kind k plays
    bool has(int kind) const noexcept { return kind >= 0 && kind < 32 && (kindMask & (1u << kind)) != 0; }

    // The lanes are listed by kind, each kind's in lane order: kind k holds
    // lanes[kindStart[k]] up to lanes[kindStart[k + 1]].
    std::array<std::uint8_t, maxMotionTargetKind + 2> kindStart {};
    // The recorder's count of lane publications when the block took the lanes.
    std::uint32_t publications = 1;
};

// One playing lane's offset at a sample, with the target it lands on. Left
// uninitialised on purpose: a list is filled per sample and read only as far
// as it was filled.
struct MotionLaneOffset
{
    int primary;
    int secondary;
    float offset;
};
using MotionLaneOffsets = std::array<MotionLaneOffset, numMotionLanes>;
} // namespace jorv::qnt
