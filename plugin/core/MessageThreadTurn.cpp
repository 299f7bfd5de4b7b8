#include "plugin/core/MessageThreadTurn.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace jorv::qnt
{
ScopedMessageThreadTurn::ScopedMessageThreadTurn(int timeoutMilliseconds)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread() || messageManager->currentThreadHasLockedMessageManager())
        return;

    // The watchdog gives up the wait once the timeout passes. An abort that
    // arrives just after the lock was gained changes nothing: the lock stays
    // held and is released by the destructor.
    std::mutex mutex;
    std::condition_variable answered;
    bool decided = false;
    std::thread watchdog([&]
    {
        std::unique_lock<std::mutex> guard(mutex);
        if (! answered.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds), [&] { return decided; }))
            lock.abort();
    });

    held = lock.tryEnter();
    {
        const std::lock_guard<std::mutex> guard(mutex);
        decided = true;
    }
    answered.notify_one();
    watchdog.join();
}

ScopedMessageThreadTurn::~ScopedMessageThreadTurn()
{
    if (held)
        lock.exit();
}
} // namespace jorv::qnt
