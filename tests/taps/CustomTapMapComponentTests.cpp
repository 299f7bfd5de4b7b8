/*
 * Runs the tap map without a processor: a bare tree, an undo manager, a lock, a guard flag and a
 * flush counter take the place of the plug-in around it. A watcher on the root notes the guard's
 * state as the tree changes, and the lambda counts flush requests. The tests call writers, then
 * compare those records with the snapshot and the stored properties. Counters and the watcher's
 * list build up within a test, so they are cleared before the call that is measured.
 */
#include "plugin/taps/CustomTapMap.h"

#include "support/GuardFlagWatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The tap map on its own, over a bare state tree: what every writer promises
// the plug-in around it (the guard raised for each tree write and lowered
// after, one flush per edit, one undo step per whole-map operation).
namespace
{
using GuardWatcher = jorv::qnt::test::GuardFlagWatcher;

struct BareTapMap : ::testing::Test
{
    juce::ValueTree root { "PARAMETERS" };
    juce::UndoManager undo;
    juce::CriticalSection lock;
    bool writing = false;
    int flushes = 0;
    // Declared after the objects it is given, so that they are constructed before it and destroyed
    // after it.
    jorv::qnt::CustomTapMap map { { root, undo, lock, writing, [this] { ++flushes; } } };
    GuardWatcher watcher { writing };

    void SetUp() override { root.addListener(&watcher); }
    // The watcher is destroyed before the root, so it must leave the listener list while both
    // still exist.
    void TearDown() override { root.removeListener(&watcher); }
};

struct Edit
{
    const char* name;
    std::function<void(jorv::qnt::CustomTapMap&)> apply;
};

const std::vector<Edit>& everyWriter()
{
    // The entries run in this order on one map. A JUCE tree reports no change when a property is
    // set to the value it already holds, so a new entry should use a value that differs from the
    // one left by the entries before it.
    static const std::vector<Edit> edits {
        { "position", [](auto& m) { m.setCustomTapPosition(3, 40.0f); } },
        { "level", [](auto& m) { m.setCustomTapLevel(7, 0.25f); } },
        { "phase", [](auto& m) { m.setCustomTapModulationPhase(1, 90.0f); } },
        { "polarity", [](auto& m) { m.setCustomTapPolarityInverted(4, true); } },
        { "shape", [](auto& m) { m.setCustomTapMovementShape(5, 2); } },
        { "mute", [](auto& m) { m.setCustomTapMuted(11, true); } },
        { "spread", [](auto& m) { m.setCustomTapSpread(0.5f); } },
        { "skew right offset", [](auto& m) { m.setCustomTapSkewRightOffset(-0.25f); } },
        { "spread scope", [](auto& m) { m.setCustomTapSpreadScope(1); } },
        { "skew moved keeping sides", [](auto& m) { m.moveCustomTapGlobalKeepingSides(false, 0.4f); } },
        { "jitter", [](auto& m) { m.setCustomTapJitter(0.75f); } },
        { "active", [](auto& m) { m.setCustomTapMapActive(true); } },
        { "reset", [](auto& m) { m.resetCustomTapMap(true); } },
    };
    return edits;
}
} // namespace

TEST_F(BareTapMap, EveryWriterRaisesTheGuardForItsTreeWritesAndRequestsOneFlush)
{
    for (const auto& edit : everyWriter())
    {
        SCOPED_TRACE(edit.name);
        watcher.seen.clear();
        flushes = 0;

        edit.apply(map);

        // With an empty list the loop below would pass without having checked anything.
        ASSERT_FALSE(watcher.seen.empty());
        for (const bool raised : watcher.seen)
            EXPECT_TRUE(raised);
        EXPECT_FALSE(writing);
        EXPECT_EQ(flushes, 1);
    }
}

TEST_F(BareTapMap, ForScopeWritesTheScopeThenTheValueAsTwoFrames)
{
    map.setCustomTapSkewForScope(2, 0.3f);

    EXPECT_EQ(flushes, 2);
    const auto node = root.getChildWithName("CustomTapMap");
    EXPECT_EQ((int) node.getProperty("skewScope"), 2);
    EXPECT_FLOAT_EQ((float) (double) node.getProperty("skewRightOffset"), 0.3f);
    EXPECT_FLOAT_EQ(map.getCustomTapSnapshot().skewRightOffset, 0.3f);
    EXPECT_FALSE(writing);
}

TEST_F(BareTapMap, MovingAGlobalKeepingTheSidesLinksWithoutClearingTheOffsetsInOneFrame)
{
    struct Case
    {
        bool spread;
        float moved, stored;
    };
    // The last case asks for 3.0 and expects the clamped 1.0, in the snapshot and in the tree.
    const Case cases[] { { true, 0.5f, 0.5f }, { false, -0.25f, -0.25f }, { true, 3.0f, 1.0f } };
    for (const auto& c : cases)
    {
        // Left offset 0.3, right offset -0.2, the scope last on the right.
        if (c.spread)
        {
            map.setCustomTapSpreadForScope(1, 0.3f);
            map.setCustomTapSpreadForScope(2, -0.2f);
        }
        else
        {
            map.setCustomTapSkewForScope(1, 0.3f);
            map.setCustomTapSkewForScope(2, -0.2f);
        }
        // The two set-up calls flush as well, once for the scope and once for the value, so the
        // count restarts here to cover the move alone.
        flushes = 0;

        map.moveCustomTapGlobalKeepingSides(c.spread, c.moved);

        const auto t = map.getCustomTapSnapshot();
        EXPECT_EQ(flushes, 1) << "one frame: no moment with the offsets cleared";
        EXPECT_FLOAT_EQ(c.spread ? t.spread : t.skew, c.stored);
        EXPECT_FLOAT_EQ(c.spread ? t.spreadLeftOffset : t.skewLeftOffset, 0.3f);
        EXPECT_FLOAT_EQ(c.spread ? t.spreadRightOffset : t.skewRightOffset, -0.2f);
        EXPECT_EQ(c.spread ? t.spreadScope : t.skewScope, 0);
        const auto node = root.getChildWithName("CustomTapMap");
        const auto scope = node.getProperty(c.spread ? "spreadScope" : "skewScope");
        EXPECT_TRUE(scope.isInt()) << "the scope is stored as an integer";
        EXPECT_EQ((int) scope, 0);
        EXPECT_FLOAT_EQ((float) (double) node.getProperty(c.spread ? "spread" : "skew"), c.stored);
        EXPECT_FLOAT_EQ((float) (double) node.getProperty(c.spread ? "spreadLeftOffset" : "skewLeftOffset"), 0.3f);
    }
}

TEST_F(BareTapMap, AGuardRaisedByTheCallerIsPutBackNotLowered)
{
    writing = true;
    map.setCustomTapLevel(0, 0.5f);
    // A writer that simply stored false when done would fail here, and would drop the guard in the
    // middle of a caller's own longer write.
    EXPECT_TRUE(writing);
}

TEST_F(BareTapMap, WholeMapOperationsAreOneNamedUndoStepOfTheTreeAndALoadReadsThemBack)
{
    juce::Random generator(42);
    map.randomiseCustomTapMap(true, &generator, false);
    const auto randomised = map.getCustomTapSnapshot();
    EXPECT_EQ(undo.getUndoDescription(), "Randomise tap map");

    map.resetCustomTapMap(true);
    EXPECT_EQ(undo.getUndoDescription(), "Reset tap map");

    ASSERT_TRUE(undo.undo());
    // The fixture adds no listener that reloads the map after an undo, so the restored tree is
    // loaded by hand.
    map.loadCustomTapMapFromState();
    EXPECT_TRUE(jorv::qnt::sameTapMap(map.getCustomTapSnapshot(), randomised));
}
