#pragma once

#include <juce_events/juce_events.h>

// The shared code is built without JUCE_MODAL_LOOPS_PERMITTED (a plug-in never
// runs modal loops), so MessageManager::runDispatchLoopUntil does not exist in
// it. Tests that need timers and asynchronous callbacks to fire pump the
// message queue with the same internal call that loop is made of.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace jorv::qnt::test
{
// Dispatches messages on the calling (message) thread for about the given time.
inline void pumpMessagesFor(int milliseconds)
{
    jassert(juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::currentTimeMillis() + milliseconds;
    while (juce::Time::currentTimeMillis() < end)
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

// Dispatches whatever is queued on the calling (message) thread and returns:
// a loop that stands for the message thread calls it between its own steps, so
// host threads waiting for the message thread's turn get it.
inline void dispatchPendingMessages()
{
    jassert(juce::MessageManager::getInstance()->isThisTheMessageThread());
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}
} // namespace jorv::qnt::test
