/*
 * Checks the queue from one thread, using only pushes, pops and its reported size. The cases cover
 * order over many refills, refusal when full, and release of what a popped slot held. Item values
 * are running numbers, so a lost, repeated or reordered item shows up as a mismatch.
 */
#include "plugin/core/BoundedHandOverQueue.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

using namespace jorv::qnt;

TEST(BoundedHandOverQueue, HandsItemsOverOldestFirstAcrossTheRingsEnd)
{
    BoundedHandOverQueue<int, 4> queue;
    int item = -1;
    EXPECT_FALSE(queue.pop(item)) << "an empty queue hands nothing over";
    // A failed pop must leave the caller's variable as it was, here still -1.
    EXPECT_EQ(item, -1);

    // Interleaved pushes and pops walk the ring past its end several times.
    int next = 0, expected = 0;
    for (int round = 0; round < 10; ++round)
    {
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(queue.push(next++));
        EXPECT_EQ(queue.size(), 3u);
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_TRUE(queue.pop(item));
            EXPECT_EQ(item, expected++);
        }
        EXPECT_TRUE(queue.empty());
    }
}

TEST(BoundedHandOverQueue, AFullQueueRefusesTheNewItemAndKeepsTheOldOnes)
{
    BoundedHandOverQueue<int, 512> queue;
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(queue.push(i));
    EXPECT_FALSE(queue.push(512));
    EXPECT_EQ(queue.size(), 512u);

    int item = -1;
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item, 0);
    EXPECT_TRUE(queue.push(1000)) << "one slot free again";
    EXPECT_FALSE(queue.push(1001));

    std::vector<int> rest;
    while (queue.pop(item))
        rest.push_back(item);
    // Item 0 is out and 512 was refused, so 1 to 511 remain, followed by 1000: 512 items again.
    ASSERT_EQ(rest.size(), 512u);
    for (int i = 0; i < 511; ++i)
        EXPECT_EQ(rest[(size_t) i], i + 1);
    EXPECT_EQ(rest.back(), 1000);
}

TEST(BoundedHandOverQueue, ATakenItemLeavesNothingBehindInItsSlot)
{
    BoundedHandOverQueue<juce::String, 2> queue;
    const juce::String text("held by the queue only while it waits");
    ASSERT_TRUE(queue.push(text));
    EXPECT_EQ(text.getReferenceCount(), 2) << "the text and the queued copy";
    juce::String taken;
    ASSERT_TRUE(queue.pop(taken));
    EXPECT_EQ(taken, text);
    // Dropping the popped copy leaves the slot as the only other possible holder, so a count of 1
    // proves it is empty.
    taken = {};
    EXPECT_EQ(text.getReferenceCount(), 1) << "the slot let its copy go";
}
