#pragma once

#include <algorithm>
#include <cstdint>

namespace jorv::qnt
{
// The segment of a runtime lane that an evaluation found, with what the
// interpolation needs of it. The audio thread keeps the last one of each lane
// between samples: while the lane keeps its generation and its cursor still
// stands on `index`, a phase from `from` to `to` is one where the cursor
// search would stop at `index` again on the same side of the first point, so
// the search and the interpolation give what they gave, without reading a
// point.
struct MotionSegment
{
    std::uint32_t generation = 1; // odd: no published lane has it, so nothing matches
    int index = -1;               // where the cursor search stopped
    // The phases x (finite) with from <= x <= to that the segment holds,
    // within 0..maxMotionPhase and giving t within 0..1 and a finite offset:
    // neither is ever NaN, and from > to holds none.
    float from = 0.0f;
    float to = -1.0f;
    float startPhase = 0.0f;
    float length = 1.0f;          // the segment's length, floored
    float startValue = 0.0f;
    float rise = 0.0f;            // end value - start value
    double wholeLoops = 0.0;      // the whole loops of the lane's position when it was found

    // The offset at phase x inside the segment.
    float offsetAt(float x) const noexcept
    {
        const float t = std::clamp((x - startPhase) / length, 0.0f, 1.0f);
        return startValue + rise * t;
    }
    // The same for a phase x from `from` to `to`, where the clamp leaves t
    // as it is and the offset is finite.
    float offsetWithin(float x) const noexcept { return startValue + rise * ((x - startPhase) / length); }
};
} // namespace jorv::qnt
