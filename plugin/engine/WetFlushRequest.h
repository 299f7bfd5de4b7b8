#pragma once

#include <atomic>

namespace jorv::qnt
{
// Lowers a served wet-path flush request, but only from the level the audio
// thread read when it decided to flush: a request raised by an edit after that
// read is newer than the flush and must survive to the next block.
inline void lowerServedWetFlushRequest(std::atomic<int>& request, int levelRead) noexcept
{
    if (levelRead != 0)
        request.compare_exchange_strong(levelRead, 0);
}
} // namespace jorv::qnt
