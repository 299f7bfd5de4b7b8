#pragma once

#include <algorithm>
#include <cstdint>

namespace jorv::qnt
{
// The segment of a runtime lane that an evaluation found, with what the
// interpolation needs of it. The audio thread keeps the last one of each lane
// between samples: while the lane keeps its generation, its cursor still
// stands on `index` and a phase lies where the cursor search would stop at
// `index` again (not below `low`, not above `high`) on the same side of the
// first point, the search and the interpolation give what they gave, without
// reading a point.
struct MotionSegment
{
    std::uint32_t generation = 1; // odd: no published lane has it, so nothing matches
    int index = -1;               // where the cursor search stopped
    bool beforeFirst = false;     // the phase lay before the first point
    float low = 0.0f;             // phase(index)
    float high = 0.0f;            // phase(index + 1); infinite at the last point
    float first = 0.0f;           // phase(0)
    float startPhase = 0.0f;
    float length = 1.0f;          // the segment's length, floored
    float startValue = 0.0f;
    float rise = 0.0f;            // end value - start value

    // The offset at phase x inside the segment.
    float offsetAt(float x) const noexcept
    {
        const float t = std::clamp((x - startPhase) / length, 0.0f, 1.0f);
        return startValue + rise * t;
    }
};
} // namespace jorv::qnt
