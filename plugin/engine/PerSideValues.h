#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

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

// The width-lane gesture as the editor's thread publishes it: a version
// counter, odd while the one writer is between its two increments, over
// atomic fields, so a reader on any thread never sees a data race and can
// tell a torn copy. Every access is sequentially consistent, which keeps the
// writer's stores and the reader's loads in the order the protocol needs.
struct WidthLaneGestureRecord
{
    std::atomic<std::uint32_t> version { 0 };
    std::atomic<bool> active { false };
    std::atomic<float> width { 88.0f };
    std::atomic<float> laneLeft { 63.5f };
    std::atomic<float> laneRight { 63.5f };

    // One writer at a time (the message thread). A counter left odd by an
    // interrupted writer is stepped over, so the result is always even.
    void publish(bool isActive, float newWidth, float newLaneLeft, float newLaneRight) noexcept
    {
        const std::uint32_t v = version.load();
        const std::uint32_t odd = v & 1u;
        version.store(v + odd + 1u);
        width.store(newWidth);
        laneLeft.store(newLaneLeft);
        laneRight.store(newLaneRight);
        active.store(isActive);
        version.store(v + odd + 2u);
    }

    // Wait-free: four attempts at a consistent copy, then the fields as they
    // are at the fifth read.
    WidthLaneGestureSnapshot read() const noexcept
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const std::uint32_t before = version.load();
            if ((before & 1u) != 0)
                continue;
            const WidthLaneGestureSnapshot copy = readFields();
            if (version.load() == before)
                return copy;
        }
        return readFields();
    }

private:
    WidthLaneGestureSnapshot readFields() const noexcept
    {
        WidthLaneGestureSnapshot copy;
        copy.active = active.load();
        copy.width = width.load();
        copy.laneLeft = laneLeft.load();
        copy.laneRight = laneRight.load();
        return copy;
    }
};

// The neutral lane of a width value: width 127 puts both sides on the outer
// edge (lane 0), width 0 in the centre (63.5); a non-finite width counts as 88.
inline float laneOf(float width) noexcept
{
    const float w = std::isfinite(width) ? width : 88.0f;
    return (1.0f - std::clamp(w / 127.0f, 0.0f, 1.0f)) * 63.5f;
}
} // namespace jorv::qnt
