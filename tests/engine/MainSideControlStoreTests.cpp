/*
 * Runs the store without a processor: the fixture owns each object the store is built from, and
 * the write callback appends to a list where a host parameter would otherwise move. A listener on
 * the root tree notes the state of the writing flag at property changes. The first test takes a
 * table of edits, each on an emptied tree with a new store, and compares the recorded writes, the
 * stored control and the root properties. The second changes a root property behind the store's
 * back and reloads with the flag up, then down.
 */
#include "plugin/core/StateIdentifiers.h"
#include "plugin/engine/MainSideControlStore.h"

#include "support/GuardFlagWatcher.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

// The main/side store on its own, over a bare state tree and no parameters:
// which host parameters a writer sets, which of those writes the motion
// recorder is told to ignore, and that its root properties are written under
// the store's own guard.
namespace
{
namespace ids = jorv::qnt::stateid;
using Store = jorv::qnt::MainSideControlStore;

struct ParameterWrite
{
    std::string id;
    float value;
    bool withGesture;
    bool quiet; // the motion recorder's quiet flag at the write

    // Floats are compared exactly, which works because the expected values are whole numbers that
    // come through unrounded. A NaN that reached a write would equal nothing and fail the case.
    bool operator==(const ParameterWrite& other) const
    {
        return id == other.id && value == other.value && withGesture == other.withGesture && quiet == other.quiet;
    }
};

std::ostream& operator<<(std::ostream& out, const ParameterWrite& w)
{
    return out << w.id << "=" << w.value << (w.withGesture ? " gesture" : "") << (w.quiet ? " quiet" : "");
}

using GuardWatcher = jorv::qnt::test::GuardFlagWatcher;

// Members are built in the order declared, so the tree, the flags and the list must stay above the
// store and the watcher that are constructed from them.
struct BareMainSideStore : ::testing::Test
{
    juce::ValueTree root { "PARAMETERS" };
    juce::UndoManager undo;
    juce::CriticalSection lock;
    bool writing = false;
    std::atomic<bool> quiet { false };
    jorv::qnt::RawParameterPointers parameters;
    std::vector<ParameterWrite> writes;
    // The quiet flag is read inside the callback because it is down again once the setter returns;
    // reading it later would lose which writes were quiet.
    Store store { { root, undo, lock, writing, quiet, parameters,
                    [this](const char* id, float value, bool withGesture) { writes.push_back({ id, value, withGesture, quiet.load() }); } } };
    GuardWatcher watcher { writing };

    void SetUp() override { root.addListener(&watcher); }
    void TearDown() override { root.removeListener(&watcher); }
};

struct ScopeCase
{
    const char* name;
    int control, scope;
    float value;
    std::vector<ParameterWrite> expectedWrites;
    Store::StoredControl expectedStore;
};
} // namespace

TEST_F(BareMainSideStore, ASetForAScopeWritesItsParametersAndFilesTheStore)
{
    // The order of the expected writes counts, as the lists are compared element by element. In
    // the second case 200 is clamped to 127 first, so the parameter write and the stored left
    // value both show 127.
    const std::vector<ScopeCase> cases {
        { "delay linked: the sides follow quietly and their switches go off", 0, 0, 70.0f,
          { { "delay", 70.0f, true, false }, { "delayLeft", 70.0f, true, true }, { "delayRight", 70.0f, true, true },
            { "delayLeftEnabled", 0.0f, true, true }, { "delayRightEnabled", 0.0f, true, true } },
          { 0, 70.0f, 70.0f, 70.0f, 70.0f, false, false } },
        { "depth left, clamped to 127, its switch on", 1, 1, 200.0f,
          { { "depthLeft", 127.0f, true, false }, { "depthLeftEnabled", 1.0f, true, false } },
          { 1, 127.0f, 0.0f, 127.0f, 0.0f, true, false } },
        { "feedback right of a non-finite value plays 0", 3, 2, std::numeric_limits<float>::quiet_NaN(),
          { { "feedbackRight", 0.0f, true, false }, { "feedbackRightEnabled", 1.0f, true, false } },
          { 2, 0.0f, 0.0f, 0.0f, 0.0f, false, true } },
        { "a width lane has no switch and its scope stays linked", 4, 2, 30.0f,
          { { "laneRight", 30.0f, true, false } },
          { 0, 0.0f, 30.0f, 0.0f, 30.0f, false, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removing properties notifies the tree's listeners as well, so the watcher is cleared
        // afterwards, or the removals could add to the count of seven. Starting from an empty tree
        // also makes a property set to 0 or false count as a change.
        root.removeAllProperties(nullptr);
        writes.clear();
        watcher.seen.clear();
        Store fresh { { root, undo, lock, writing, quiet, parameters,
                        [this](const char* id, float value, bool withGesture) { writes.push_back({ id, value, withGesture, quiet.load() }); } } };

        // The last argument comes back as the gesture flag of each expected write, quiet ones
        // included.
        fresh.setMainSideControlValueForScope(c.control, c.scope, c.value, true);

        EXPECT_EQ(writes, c.expectedWrites);
        const auto s = fresh.getStoredControl(c.control);
        const auto& e = c.expectedStore;
        EXPECT_EQ(s.scope, e.scope);
        EXPECT_FLOAT_EQ(s.left, e.left);
        EXPECT_FLOAT_EQ(s.right, e.right);
        EXPECT_FLOAT_EQ(s.leftVirtual, e.leftVirtual);
        EXPECT_FLOAT_EQ(s.rightVirtual, e.rightVirtual);
        EXPECT_EQ(s.leftActive, e.leftActive);
        EXPECT_EQ(s.rightActive, e.rightActive);

        // The seven root properties of the control, each under the guard.
        EXPECT_EQ(watcher.seen.size(), 7u);
        for (const bool raised : watcher.seen)
            EXPECT_TRUE(raised);
        EXPECT_FALSE(writing);
        EXPECT_FALSE(quiet.load());
        const auto index = (size_t) c.control;
        EXPECT_EQ((int) root.getProperty(ids::mainSideScopeProperties[index]), e.scope);
        EXPECT_EQ((bool) root.getProperty(ids::mainSideLeftActiveProperties[index]), e.leftActive);
        EXPECT_EQ((bool) root.getProperty(ids::mainSideRightActiveProperties[index]), e.rightActive);
    }
}

TEST_F(BareMainSideStore, AStoreWritingItsOwnPropertiesDoesNotReloadThem)
{
    store.setMainSideControlValueForScope(2, 1, 90.0f, false);
    root.setProperty(ids::mainSideLeftValueProperties[2], 10.0, nullptr);

    // The tree now says 10 while the store still holds 90. With the flag up the load must leave 90
    // alone; the same call with the flag down then takes 10, so it is the flag that held the first
    // load back.
    writing = true;
    store.loadMainSideControlsFromState();
    EXPECT_FLOAT_EQ(store.getStoredControl(2).left, 90.0f);

    writing = false;
    store.loadMainSideControlsFromState();
    EXPECT_FLOAT_EQ(store.getStoredControl(2).left, 10.0f);
}
