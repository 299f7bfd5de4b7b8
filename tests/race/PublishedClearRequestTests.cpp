// A clear of published readings asked for from another thread: pending from
// the request until a block that began after it has published, however the
// request falls against the blocks.
#include "plugin/engine/PublishedClearRequest.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace jorv::qnt::test
{
TEST(PublishedClearRequest, PendingUntilABlockThatBeganAfterTheRequestPublishes)
{
    struct Step
    {
        const char* name;
        std::function<void(PublishedClearRequest&)> act;
        bool pendingAfter;
    };
    const auto request = [](PublishedClearRequest& r) { r.request(); };
    const auto blockStart = [](PublishedClearRequest& r) { r.noteBlockStart(); };
    const auto published = [](PublishedClearRequest& r) { r.markPublished(); };
    const std::vector<Step> steps {
        { "nothing asked", [](PublishedClearRequest&) {}, false },
        { "a whole block before any request", [&](PublishedClearRequest& r) { blockStart(r); published(r); }, false },
        { "a block begins", blockStart, false },
        { "the request falls inside it", request, true },
        { "that block publishes what it began with", published, true },
        { "the next block begins", blockStart, true },
        { "and publishes: served", published, false },
        { "two requests in a row", [&](PublishedClearRequest& r) { request(r); request(r); }, true },
        { "one block serves both", [&](PublishedClearRequest& r) { blockStart(r); published(r); }, false },
    };
    PublishedClearRequest clear;
    for (const auto& step : steps)
    {
        step.act(clear);
        EXPECT_EQ(clear.pending(), step.pendingAfter) << step.name;
    }
}
} // namespace jorv::qnt::test
