/*
 * Lets six threads at once call a migration of legacy support files and checks that a single
 * caller reports performing it and that both files arrive intact. Each round deletes the
 * destination and takes a new attempt flag, so the migration can run again. The legacy folder is
 * filled just once, so a migration must leave its files there for the next round.
 */
#include "support/ScopedEnvironment.h"
#include "support/SupportFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// The processor and the editor may reach the migration at the same moment:
// exactly one of them performs it, and nobody waits for it.
TEST(LegacySupportMigration, ConcurrentCallersClaimItExactlyOnce)
{
    const jorv::qnt::test::ScopedTemporaryFolder temp;
    const auto legacy = temp.child("legacy");
    const auto current = temp.child("current");
    ASSERT_TRUE(legacy.getChildFile("Presets").createDirectory().wasOk());
    ASSERT_TRUE(legacy.getChildFile("Presets/A.jorvqntpreset").replaceWithText("a"));
    ASSERT_TRUE(legacy.getChildFile("JorvQNT-ui.json").replaceWithText("prefs"));

    for (int round = 0; round < 20; ++round)
    {
        current.deleteRecursively();
        std::atomic<bool> alreadyAttempted { false };
        std::atomic<int> claims { 0 };
        std::atomic<bool> go { false };

        std::vector<std::thread> callers;
        for (int i = 0; i < 6; ++i)
            callers.emplace_back([&]
            {
                // Threads start one after another; spinning here until the flag opens keeps the
                // first from finishing before the last exists.
                while (! go.load()) {}
                if (jorv::qnt::support::migrateLegacyUserSupportFiles(alreadyAttempted, legacy, current))
                    ++claims;
            });
        go = true;
        for (auto& caller : callers)
            caller.join();

        EXPECT_EQ(claims.load(), 1);
        EXPECT_EQ(current.getChildFile("Presets/A.jorvqntpreset").loadFileAsString(), "a");
        EXPECT_EQ(current.getChildFile("JorvQNT-ui.json").loadFileAsString(), "prefs");
    }
}
} // namespace
