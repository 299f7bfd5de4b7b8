#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace jorv::qnt
{
// The values of the audio callback's modulation display block that the tap
// display reads. `valid` says they belong to a processed block; a cleared
// block is all zero and not valid.
struct ModulationDisplayValues
{
    std::array<float, 12> coreBase {};      // core-index order, before modulation
    std::array<float, 12> coreModulated {}; // as heard, 0..127
    std::array<std::array<float, 5>, 2> sideBase {};      // [side][delay, depth, speed, feedback, lane]
    std::array<std::array<float, 5>, 2> sideModulated {};
    // The tap map the engines used: spread, skew, effective spread left and
    // right, effective skew left and right; and whether it was on.
    std::array<float, 6> tapGlobalsEffective {};
    bool tapMapActive = false;
    // inputFilterMode, twelveTap, crossFeedback, drift, gainCompensation.
    std::array<float, 5> utilityModulated {};
    float driftWildAmount = 0.0f;
    float chorusPhaseLeft = 0.0f, chorusPhaseRight = 0.0f, driftPhase = 0.0f;
    bool valid = false;
};

// The block itself. Written by the audio callback after each block and cleared
// from whichever thread resets or restores, read by the displays; no lock and
// no waiting on either side. Every word is a relaxed atomic, so several writers
// and readers never race; a read taken during a write may mix two blocks,
// which displays tolerate. `valid` is written last by a publication and by a
// clear, and read first.
class ModulationDisplayBlock
{
public:
    void publish(const ModulationDisplayValues& values) noexcept
    {
        store(values);
        valid.store(true, std::memory_order_release);
    }

    void clear() noexcept
    {
        valid.store(false, std::memory_order_relaxed);
        store({});
        valid.store(false, std::memory_order_release);
    }

    ModulationDisplayValues read() const noexcept
    {
        const bool wasValid = valid.load(std::memory_order_acquire);
        std::array<std::uint32_t, numWords> buffer {};
        for (std::size_t i = 0; i < numWords; ++i)
            buffer[i] = words[i].load(std::memory_order_relaxed);

        ModulationDisplayValues values;
        std::memcpy(static_cast<void*>(&values), buffer.data(), sizeof(values));
        values.valid = wasValid;
        return values;
    }

private:
    static_assert(std::is_trivially_copyable_v<ModulationDisplayValues>);
    static constexpr std::size_t numWords = (sizeof(ModulationDisplayValues) + 3) / 4;

    void store(const ModulationDisplayValues& values) noexcept
    {
        std::array<std::uint32_t, numWords> buffer {};
        std::memcpy(buffer.data(), &values, sizeof(values));
        for (std::size_t i = 0; i < numWords; ++i)
            words[i].store(buffer[i], std::memory_order_relaxed);
    }

    std::array<std::atomic<std::uint32_t>, numWords> words {};
    std::atomic<bool> valid { false };
};

// The chorus and drift oscillators' phases after the latest processed block,
// for displays to read while no valid display block exists.
struct OscillatorPhases
{
    float chorusLeft = 0.0f, chorusRight = 0.0f, drift = 0.0f;
};

class PublishedOscillatorPhases
{
public:
    void publish(float chorusLeft, float chorusRight, float drift) noexcept
    {
        left.store(chorusLeft, std::memory_order_relaxed);
        right.store(chorusRight, std::memory_order_relaxed);
        driftPhase.store(drift, std::memory_order_relaxed);
    }

    OscillatorPhases read() const noexcept
    {
        return { left.load(std::memory_order_relaxed), right.load(std::memory_order_relaxed), driftPhase.load(std::memory_order_relaxed) };
    }

private:
    std::atomic<float> left { 0.0f }, right { 0.0f }, driftPhase { 0.0f };
};
} // namespace jorv::qnt
