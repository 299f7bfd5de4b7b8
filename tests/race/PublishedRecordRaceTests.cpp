#include "plugin/core/PublishedRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct Record
{
    int a = 0;
    float b = 0.0f;
    double c = 0.0;
    int d[9] {};
};

// Every field of one publication carries the same number: a torn read shows up as a mismatch.
void countTornReads(const jorv::qnt::PublishedRecord<Record>& record, const std::atomic<bool>& done, std::atomic<int>& torn)
{
    while (! done.load())
    {
        Record r;
        if (record.tryRead(r))
            for (int v : r.d)
                if (v != r.a || (float) r.a != r.b || (double) r.a != r.c)
                    ++torn;
    }
}

TEST(PublishedRecord, ReaderNeverSeesATornRecord)
{
    jorv::qnt::PublishedRecord<Record> record;
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 };

    std::thread reader([&] { countTornReads(record, done, torn); });

    for (int i = 1; i < 200000; ++i)
    {
        Record r;
        r.a = i; r.b = (float) i; r.c = (double) i;
        for (int& v : r.d) v = i;
        record.publish(r);
    }
    done = true;
    reader.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(record.read().a, 199999);
}
// A second writer (a restore clearing what the audio thread publishes) never
// interleaves with the first: each write lands whole or, for the writer that
// may not wait, is skipped; the second writer's clear always lands.
TEST(PublishedRecord, TwoWritersNeverInterleave)
{
    jorv::qnt::PublishedRecord<Record> record;
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, skipped { 0 };

    std::thread audio([&]
    {
        for (int i = 1; ! done.load(); ++i)
        {
            Record r;
            r.a = i; r.b = (float) i; r.c = (double) i;
            for (int& v : r.d) v = i;
            if (! record.publish(r))
                ++skipped;
        }
    });
    std::thread reader([&] { countTornReads(record, done, torn); });

    for (int i = 0; i < 20000; ++i)
        record.publishWhenFree(Record {});
    done = true;
    audio.join();
    reader.join();

    EXPECT_EQ(torn.load(), 0);
    record.publishWhenFree(Record {});
    EXPECT_EQ(record.read().a, 0);
}
} // namespace
