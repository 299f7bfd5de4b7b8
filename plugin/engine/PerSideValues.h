#pragma once

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
// The editor's width-lane gesture as the audio thread and the ramps read it.
struct WidthLaneGestureSnapshot
{
    bool active = false;
    float width = 88.0f;
    float laneLeft = 63.5f;
    float laneRight = 63.5f;
};

// The neutral lane of a width value: width 127 puts both sides on the outer
// edge (lane 0), width 0 in the centre (63.5); a non-finite width counts as 88.
inline float laneOf(float width) noexcept
{
    const float w = std::isfinite(width) ? width : 88.0f;
    return (1.0f - std::clamp(w / 127.0f, 0.0f, 1.0f)) * 63.5f;
}
} // namespace jorv::qnt
