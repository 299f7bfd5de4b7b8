#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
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
// Writers must be serialised by the caller (one thread, or under a lock).
template <typename T>
class PublishedRecord
{
    static_assert(std::is_trivially_copyable_v<T>, "PublishedRecord holds plain copyable records");

public:
    PublishedRecord() noexcept { publish(T {}); }
    explicit PublishedRecord(const T& initial) noexcept { publish(initial); }

    void publish(const T& value) noexcept
    {
        std::array<std::uint64_t, numWords> buffer {};
        std::memcpy(buffer.data(), &value, sizeof(T));

        const auto start = version.load(std::memory_order_relaxed);
        version.store(start + 1, std::memory_order_relaxed); // odd: write in progress
        std::atomic_thread_fence(std::memory_order_release);

        for (std::size_t i = 0; i < numWords; ++i)
            words[i].store(buffer[i], std::memory_order_relaxed);

        version.store(start + 2, std::memory_order_release);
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
