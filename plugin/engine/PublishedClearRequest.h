#pragma once

#include <atomic>
#include <cstdint>

namespace jorv::qnt
{
// A clear of readings the audio thread publishes, asked for by another thread
// without becoming a second writer of them. The asking thread only counts a
// request; readers treat the readings as cleared until the audio thread has
// published a block that began after it. Lock-free on every side.
class PublishedClearRequest
{
public:
    // Any thread: the readings count as cleared from now until the next block that sees this.
    void request() noexcept { requests.fetch_add(1, std::memory_order_acq_rel); }

    // Any thread: a request not yet followed by a published block. Read before
    // the readings themselves, so readings taken after a false answer are
    // at least as new as the block that served the request.
    bool pending() const noexcept
    {
        const auto servedNow = served.load(std::memory_order_acquire);
        return servedNow != requests.load(std::memory_order_acquire);
    }

    // Audio thread, at block start: the requests this block's publication will serve.
    void noteBlockStart() noexcept { seenAtBlockStart = requests.load(std::memory_order_acquire); }

    // Audio thread, once the block's readings are published.
    void markPublished() noexcept { served.store(seenAtBlockStart, std::memory_order_release); }

private:
    std::atomic<std::uint32_t> requests { 0 };
    std::atomic<std::uint32_t> served { 0 };
    std::uint32_t seenAtBlockStart = 0; // audio thread
};
} // namespace jorv::qnt
