#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace jorv::qnt
{
// The shortest and longest loop a motion lane keeps, in seconds.
inline constexpr float minimumMotionLoopSeconds = 0.02f, maximumMotionLoopSeconds = 60.0f;

// The audio side of one motion lane. The message thread writes it, the audio
// thread may read it at any time: every field is an atomic, and a publication
// runs between two steps of the generation counter (odd while it writes), so a
// reader that sees the same even generation before and after its read has a
// whole lane. The arrays are fixed: emptying or refilling a lane never frees
// memory a reader may be looking at.
struct MotionRuntimeLane
{
    static constexpr int maxPoints = 2048;

    // Point k: loop phase 0..0.999999 (ascending) and offset.
    std::array<std::atomic<float>, maxPoints> phases {};
    std::array<std::atomic<float>, maxPoints> values {};
    std::atomic<int> count { 0 };
    std::atomic<float> loopSeconds { 0.0f };
    std::atomic<float> loopBeats { 0.0f };
    std::atomic<float> syncOffsetBeats { 0.0f };
    std::atomic<int> targetKind { 0 };
    std::atomic<int> targetPrimary { -1 };
    std::atomic<int> targetSecondary { -1 };
    std::atomic<bool> syncRecorded { false };
    std::atomic<bool> active { false };
    std::atomic<std::uint32_t> generation { 0 };

    // Count and loop fields zero, target {0, -1, -1}, not synced; the
    // generation and the active flag stay as they are.
    void clearHeader() noexcept
    {
        count.store(0, std::memory_order_relaxed);
        targetKind.store(0, std::memory_order_relaxed);
        targetPrimary.store(-1, std::memory_order_relaxed);
        targetSecondary.store(-1, std::memory_order_relaxed);
        loopSeconds.store(0.0f, std::memory_order_relaxed);
        loopBeats.store(0.0f, std::memory_order_relaxed);
        syncOffsetBeats.store(0.0f, std::memory_order_relaxed);
        syncRecorded.store(false, std::memory_order_relaxed);
    }
};

inline constexpr int numMotionLanes = 32;
inline constexpr float maxMotionPhase = 0.999999f;
} // namespace jorv::qnt
