#pragma once

#include <algorithm>
#include <cmath>

namespace jorv::qnt::ui
{
// A lane carried along by a Shift-drag of the width from w0 to w1: its offset
// from the centre (63.5) shrinks as the width travels toward the limit it
// moves to, crosses the centre at half that travel and ends mirrored there.
inline float laneScaledWithWidth(float w1, float w0, float laneAtStart)
{
    w0 = std::isfinite(w0) ? std::clamp(w0, 0.0f, 127.0f) : 0.0f;
    w1 = std::isfinite(w1) ? std::clamp(w1, 0.0f, 127.0f) : w0;
    const float span = w1 >= w0 ? 127.0f - w0 : w0;
    const float t = span <= 0.0001f ? 0.0f : std::min(std::abs(w1 - w0) / span, 1.0f);
    const float s = std::isfinite(laneAtStart) ? std::clamp(laneAtStart, 0.0f, 127.0f) : 63.5f;
    return std::clamp(63.5f + (s - 63.5f) * (1.0f - 2.0f * t), 0.0f, 127.0f);
}

// Where a lane that follows the width sits: home at full width, centred at
// none (a lost width counts as the default 88).
inline float laneTargetForWidth(float width)
{
    const float w = std::isfinite(width) ? width : 88.0f;
    return (1.0f - std::clamp(w / 127.0f, 0.0f, 1.0f)) * 63.5f;
}

// The displayed lanes' glide to that target after a plain width edit: the
// share of the way each step covers, and how near counts as arrived.
constexpr float laneRejoinEase = 0.42f;
constexpr float laneRejoinSettle = 0.24f;
} // namespace jorv::qnt::ui
