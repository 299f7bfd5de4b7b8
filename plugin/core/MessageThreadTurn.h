#pragma once

#include <juce_events/juce_events.h>

namespace jorv::qnt
{
// A host call made on a thread other than the message thread (a state save or
// restore from the host's own worker) waits for the message thread's turn:
// it holds the message manager's lock for its scope, so no timer, no flush of
// the value-tree state's parameters and no editor callback touches the state
// tree or the listeners it rewires while it runs. The message thread itself,
// or a thread that already holds the lock, passes straight through.
//
// The wait is bounded: a message thread that does not take the turn within
// the timeout is not dispatching (it is blocked, possibly on this very host
// thread, or there is no event loop), so nothing of it can run alongside the
// call either, and the call goes ahead without the lock rather than deadlock.
class ScopedMessageThreadTurn
{
public:
    explicit ScopedMessageThreadTurn(int timeoutMilliseconds = 1000);
    ~ScopedMessageThreadTurn();

    // Whether this scope holds the message manager's lock.
    bool holdsTurn() const noexcept { return held; }

    ScopedMessageThreadTurn(const ScopedMessageThreadTurn&) = delete;
    ScopedMessageThreadTurn& operator=(const ScopedMessageThreadTurn&) = delete;

private:
    juce::MessageManager::Lock lock;
    bool held = false;
};
} // namespace jorv::qnt
