// A host thread's call waits for the message thread's turn: while it holds
// the turn no message-thread callback runs, so both may touch the same plain
// data; a message thread that is not dispatching makes the wait give up
// after its timeout instead of deadlocking.
#include "plugin/core/MessageThreadTurn.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

TEST(MessageThreadTurn, HostThreadWorkNeverOverlapsMessageThreadCallbacks)
{
    int shared = 0; // plain on purpose: only the turn keeps the two writers apart
    std::atomic<int> turnsHeld { 0 };
    std::atomic<bool> hostFinished { false };
    std::thread host([&]
    {
        for (int i = 0; i < 50; ++i)
        {
            const ScopedMessageThreadTurn turn;
            turnsHeld += turn.holdsTurn() ? 1 : 0;
            shared += 1;
        }
        hostFinished.store(true);
    });

    while (! hostFinished.load())
    {
        juce::MessageManager::callAsync([&shared] { shared += 1000; });
        dispatchPendingMessages();
    }
    host.join();
    dispatchPendingMessages();

    EXPECT_EQ(turnsHeld.load(), 50);
    EXPECT_EQ(shared % 1000, 50);
}

TEST(MessageThreadTurn, GivesUpWhenTheMessageThreadDoesNotDispatch)
{
    bool held = true;
    std::chrono::milliseconds waited {};
    std::thread host([&]
    {
        const auto start = std::chrono::steady_clock::now();
        const ScopedMessageThreadTurn turn(100);
        held = turn.holdsTurn();
        waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    });
    host.join(); // the message thread waits for the host thread: no dispatch
    dispatchPendingMessages(); // the abandoned request must not block the message thread

    EXPECT_FALSE(held);
    EXPECT_GE(waited.count(), 100);
    EXPECT_LT(waited.count(), 5000);
}

TEST(MessageThreadTurn, TheMessageThreadPassesStraightThrough)
{
    const ScopedMessageThreadTurn turn;
    EXPECT_FALSE(turn.holdsTurn());
}
