#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace jorv::qnt
{
// The audio side of one motion lane. The message thread writes it, the audio
// thread may read it at any time: every field is an atomic, and a publication
// runs between two steps of the generation counter (odd while it writes), so a
// reader that sees the same even generation before and after its read has a
// whole lane.
struct MotionRuntimeLane
{
    static constexpr int maxPoints = 2048;

    std::atomic<std::uint32_t> generation { 0 };
    std::atomic<int> pointCount { 0 };
    std::atomic<int> targetKind { 0 };
    std::atomic<int> targetPrimary { -1 };
    std::atomic<int> targetSecondary { -1 };
    std::atomic<float> loopSeconds { 0.0f };
    std::atomic<float> loopBeats { 0.0f };
    std::atomic<float> syncOffsetBeats { 0.0f };
    std::atomic<float> phase { 0.0f };
    std::atomic<bool> syncRecorded { false };
    std::atomic<bool> muted { false };
    // Point k: position in the loop 0..1 and value.
    std::array<std::atomic<float>, maxPoints> pointPositions {};
    std::array<std::atomic<float>, maxPoints> pointValues {};

    // Point count, phase and loop fields zero, target indexes -1, flags false;
    // the generation stays as it is.
    void clearHeader() noexcept
    {
        pointCount.store(0, std::memory_order_relaxed);
        targetKind.store(0, std::memory_order_relaxed);
        targetPrimary.store(-1, std::memory_order_relaxed);
        targetSecondary.store(-1, std::memory_order_relaxed);
        loopSeconds.store(0.0f, std::memory_order_relaxed);
        loopBeats.store(0.0f, std::memory_order_relaxed);
        syncOffsetBeats.store(0.0f, std::memory_order_relaxed);
        phase.store(0.0f, std::memory_order_relaxed);
        syncRecorded.store(false, std::memory_order_relaxed);
        muted.store(false, std::memory_order_release);
    }
};

inline constexpr int numMotionLanes = 32;
} // namespace jorv::qnt
