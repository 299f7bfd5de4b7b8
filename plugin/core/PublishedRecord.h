#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

namespace jorv::qnt
{
// "One writer publishes, other threads read the latest complete copy."
//
// A version-counted record whose payload is stored in atomic words, so a reader
// racing a writer never reads torn data and no access is a data race. The
// writer never waits. Readers retry while a write is in progress; `tryRead`
// gives up after a bounded number of attempts and leaves its output alone, so
// a real-time reader can keep its previous copy instead of spinning.
//
// A writer claims the record by moving the version from even to odd with a
// compare-exchange, so two writers never interleave: with one writer the claim
// always succeeds; with a second one (a state restore clearing what the audio
// thread publishes) a publish that meets a write in progress is skipped and
// reports false. The audio thread simply publishes again next block; a writer
// that must land uses publishWhenFree.
template <typename T>
class PublishedRecord
{
    static_assert(std::is_trivially_copyable_v<T>, "PublishedRecord holds plain copyable records");

public:
    PublishedRecord() noexcept { publish(T {}); }
    explicit PublishedRecord(const T& initial) noexcept { publish(initial); }

    bool publish(const T& value) noexcept
    {
        std::array<std::uint64_t, numWords> buffer {};
        std::memcpy(buffer.data(), &value, sizeof(T));

        auto start = version.load(std::memory_order_relaxed);
        if ((start & 1u) != 0
            || ! version.compare_exchange_strong(start, start + 1, std::memory_order_acquire, std::memory_order_relaxed))
            return false; // odd: another writer's write is in progress
        std::atomic_thread_fence(std::memory_order_release);

        for (std::size_t i = 0; i < numWords; ++i)
            words[i].store(buffer[i], std::memory_order_relaxed);

        version.store(start + 2, std::memory_order_release);
        return true;
    }

    // For a writer off the audio thread: retries while another write runs
    // (a few stores long).
    void publishWhenFree(const T& value) noexcept
    {
        while (! publish(value))
            std::this_thread::yield();
    }

    bool tryRead(T& out, int attempts = 64) const noexcept
    {
        std::array<std::uint64_t, numWords> buffer {};

        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            const auto before = version.load(std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;

            for (std::size_t i = 0; i < numWords; ++i)
                buffer[i] = words[i].load(std::memory_order_relaxed);

            std::atomic_thread_fence(std::memory_order_acquire);
            if (version.load(std::memory_order_relaxed) == before)
            {
                std::memcpy(static_cast<void*>(&out), buffer.data(), sizeof(T));
                return true;
            }
        }
        return false;
    }

    // Message-thread convenience: keeps trying until a complete copy is read.
    T read() const noexcept
    {
        T out {};
        while (! tryRead(out))
        {
        }
        return out;
    }

    // Counts completed publications (twice per publish); lets readers skip an unchanged record.
    std::uint32_t getVersion() const noexcept { return version.load(std::memory_order_acquire); }

private:
    static constexpr std::size_t numWords = (sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);

    std::atomic<std::uint32_t> version { 0 };
    std::array<std::atomic<std::uint64_t>, numWords> words {};
};
} // namespace jorv::qnt
