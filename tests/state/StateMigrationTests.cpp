// Carrying states of older layouts forward: the core-parameter and input
// filter window steps, the LFO parameter columns, and the key-track, LFO
// destination, LFO wave and envelope destination indexes.
#include "plugin/state/SchemaMigration.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
namespace ids = jorv::qnt::stateid;
namespace st = jorv::qnt::statetree;
namespace mig = jorv::qnt::migration;
using namespace jorv::qnt::test;


// A tree holding parameter nodes and root properties.
juce::ValueTree stateWith(std::initializer_list<std::pair<const char*, double>> nodes,
                          std::initializer_list<std::pair<const char*, juce::var>> properties = {})
{
    juce::ValueTree root("Parameters");
    for (const auto& [id, value] : nodes)
        root.appendChild(parameterNode(id, value), nullptr);
    // Schema numbers, the lock mask and the stored core count are read from the root itself, so
    // tests pass them as properties and not as parameter nodes.
    for (const auto& [name, value] : properties)
        root.setProperty(name, value, nullptr);
    return root;
}

// Builds one morph corner with positions 0 to count - 1 and nothing beyond. The count therefore
// stands for the width of an old layout, such as 146 or 163, and a step has to create the
// positions up to 163 itself. Callers usually derive the value from the index, so that a moved
// value shows which position it came from.
juce::ValueTree cornerWith(int count, const std::function<double(int)>& valueAt)
{
    juce::ValueTree corner(ids::morphCornerType);
    for (int i = 0; i < count; ++i)
        corner.setProperty(st::morphValuePropertyName(i), valueAt(i), nullptr);
    return corner;
}

// Hangs the corner below a morph state node. A ValueTree is a shared handle, so the root passed in
// is changed too, and the returned tree refers to the same data.
juce::ValueTree withCorner(juce::ValueTree root, juce::ValueTree corner)
{
    juce::ValueTree morph(ids::morphStateType);
    morph.appendChild(corner, nullptr);
    root.appendChild(morph, nullptr);
    return root;
}

// Reads a position of the first corner. A position that doesn't exist gives -999, which no test
// expects, so a missing position can't pass for a migrated 0.
double corner(const juce::ValueTree& root, int position)
{
    return (double) root.getChildWithName(ids::morphStateType).getChild(0).getProperty(st::morphValuePropertyName(position), -999.0);
}

// An absent mask converts to 0, the same as a mask with no locks set.
int mask(const juce::ValueTree& root) { return (int) root.getProperty("randomPrecludeMask"); }

//==============================================================================
TEST(CoreSchemaMigration, InputFilterModeBecomesAWindow)
{
    // Mode 1 turns the filter value into a window of 18 to either side, limited to 0..127: 10
    // gives 28 above and -8, held at 0, below; 120 gives 138, held at 127, and 102. Mode 2 keeps
    // the value as the lower edge and opens the top, so 40 becomes 40..127. Mode 0 without a
    // filter node gives the full range.
    const struct
    {
        int mode;
        std::optional<double> filter;
        float upper, lower;
    } cases[] { { 1, 10.0, 28.0f, 0.0f }, { 1, 120.0, 127.0f, 102.0f }, { 2, 40.0, 127.0f, 40.0f }, { 0, std::nullopt, 127.0f, 0.0f } };

    for (const auto& c : cases)
    {
        auto root = stateWith({ { "inputFilterMode", c.mode } });
        if (c.filter)
            root.appendChild(parameterNode("inputFilter", *c.filter), nullptr);
        mig::migrateCoreParameterSchema(root);
        EXPECT_FLOAT_EQ(treeValue(root, "inputFilter"), c.upper) << c.mode;
        EXPECT_FLOAT_EQ(treeValue(root, "inputHighpass"), c.lower) << c.mode;
        EXPECT_EQ((int) root.getProperty("coreParamSchema"), 2);
        EXPECT_EQ((int) root.getProperty("inputFilterWindowSchema"), 2);
        // The count from before the step has to be kept, because afterwards the tree already has
        // the new parameters and later destination steps could no longer tell how far to shift.
        EXPECT_EQ((int) root.getProperty("coreParamCountBeforeMigration"), 10);
    }
}

TEST(CoreSchemaMigration, LockBitsAndCornersMakeRoomForTheNewCoreParameters)
{
    // Count 10: bits 0..9 stay, bit 10 moves to 12.
    auto ten = stateWith({}, { { "randomPrecludeMask", (1 << 10) | (1 << 3) } });
    mig::migrateCoreParameterSchema(ten);
    EXPECT_EQ(mask(ten), (1 << 12) | (1 << 3));

    // Count 11: bit 11 moves to 12; a negative mask keeps only the 23 lock bits.
    auto eleven = stateWith({ { "inputHighpass", 5 } }, { { "randomPrecludeMask", 1 << 11 } });
    mig::migrateCoreParameterSchema(eleven);
    EXPECT_EQ(mask(eleven), 1 << 12);
    auto negative = stateWith({}, { { "randomPrecludeMask", -1 } });
    mig::migrateCoreParameterSchema(negative);
    // All 23 bits are set in the input, so bits 10 and 11 are the only clear ones among them
    // afterwards: the new parameters start unlocked. The result is 0x7ff3ff.
    EXPECT_EQ(mask(negative), 0x7fffff & ~(0b11 << 10));

    // With inputHighpass present the old count is 11, so just one position is inserted. Position
    // 10 stays, 11 is new and gets 85, and everything from old 11 up moves by one, which takes old
    // 162 to 163.
    auto withWindow = withCorner(stateWith({ { "inputHighpass", 5 } }), cornerWith(163, [](int i) { return 1000 + i; }));
    mig::migrateCoreParameterSchema(withWindow);
    EXPECT_EQ(corner(withWindow, 10), 1010.0);
    EXPECT_EQ(corner(withWindow, 11), 85.0);
    EXPECT_EQ(corner(withWindow, 12), 1011.0);
    EXPECT_EQ(corner(withWindow, 163), 1162.0);

    // Count 10: the corner's filter and mode become a window, and every position exists.
    auto old = withCorner(stateWith({}), cornerWith(20, [](int i) { return i == 8 ? 10.0 : (i == 10 ? 1.0 : i); }));
    // Position 8 holds the filter value 10 and position 10 the mode 1, so the corner gets the same
    // 28 and 0 window as the parameter nodes do. The mode must be read before position 10 is
    // overwritten with the lower edge. Old 10 and up move by two, and positions past the old end
    // are filled with 0.
    mig::migrateCoreParameterSchema(old);
    EXPECT_EQ(corner(old, 8), 28.0);
    EXPECT_EQ(corner(old, 10), 0.0);
    EXPECT_EQ(corner(old, 12), 1.0) << "old position 10 moves up too";
    EXPECT_EQ(corner(old, 13), 11.0);
    EXPECT_EQ(corner(old, 163), 0.0);
}

TEST(CoreSchemaMigration, CountForDestinationSteps)
{
    // A stored count of 40 gives 12, the same as a tree with no record at all. Schema 1 alone
    // means 10, and either the window schema or an inputHighpass node raises that to 11.
    EXPECT_EQ(mig::coreParameterCountForDestinationMigration(stateWith({}, { { "coreParamCountBeforeMigration", 40 } })), 12);
    EXPECT_EQ(mig::coreParameterCountForDestinationMigration(stateWith({})), 12);
    EXPECT_EQ(mig::coreParameterCountForDestinationMigration(stateWith({}, { { "coreParamSchema", 1 } })), 10);
    EXPECT_EQ(mig::coreParameterCountForDestinationMigration(stateWith({}, { { "coreParamSchema", 1 }, { "inputFilterWindowSchema", 2 } })), 11);
    EXPECT_EQ(mig::coreParameterCountForDestinationMigration(stateWith({ { "inputHighpass", 1 } }, { { "coreParamSchema", 1 } })), 11);
}

//==============================================================================
TEST(LfoParameterMigration, MissingColumnsAreFilledAsRootProperties)
{
    auto root = stateWith({}, { { "lfoParamSchema", 5 } });
    mig::migrateLfoParameters(root);
    EXPECT_FALSE(root.hasProperty("lfo1Offset")) << "schema 5 is left alone";

    // Without a schema number the tree is treated as the oldest layout. Its 146 positions grow by
    // 18, three new columns for each of six LFOs, so the last old value, 145, ends at 163.
    auto old = withCorner(stateWith({}), cornerWith(146, [](int i) { return i; }));
    mig::migrateLfoParameters(old);
    EXPECT_EQ((double) old.getProperty("lfo6Phase"), 0.0);
    EXPECT_EQ((double) old.getProperty("lfo3Slew"), 0.0);
    // The filled columns must be root properties only; a parameter node of that name must not
    // appear.
    EXPECT_FALSE(st::findParameterStateNode(old, "lfo1Offset").isValid());
    EXPECT_EQ(mask(old), 0);
    EXPECT_EQ((int) old.getProperty("lfoParamSchema"), 4);
    EXPECT_EQ(corner(old, 163), 145.0);
}

TEST(LfoParameterMigration, CornerColumnsBySchema)
{
    // The LFO blocks start at position 17 and are 11 wide in the new layout, against 8, 9 and 10
    // in schemas 1, 2 and 3. The first position after six blocks is thus 17 + 66 = 83, which was
    // 17 + 48 = 65, 71 or 77 before. In schema 1 the second block starts at 25, so its old
    // position 32, offset 7, goes to 28 + 9 = 37.
    const struct
    {
        int schema, oldCount;
        std::vector<std::pair<int, double>> expected; // new position, expected value (old position or 0)
    } cases[] {
        { 1, 146, { { 24, 0 }, { 25, 0 }, { 26, 24 }, { 27, 0 }, { 28, 25 }, { 34, 31 }, { 37, 32 }, { 83, 65 } } },
        { 2, 152, { { 24, 25 }, { 26, 24 }, { 25, 0 }, { 27, 0 } } },
        { 3, 158, { { 17, 17 }, { 26, 26 }, { 27, 0 }, { 28, 27 }, { 37, 36 }, { 83, 77 } } },
    };
    for (const auto& c : cases)
    {
        auto root = withCorner(stateWith({}, { { "lfoParamSchema", c.schema } }), cornerWith(c.oldCount, [](int i) { return i; }));
        mig::migrateLfoParameters(root);
        for (const auto& [position, value] : c.expected)
            EXPECT_EQ(corner(root, position), value) << "schema " << c.schema << " position " << position;
    }
}

TEST(LfoParameterMigration, LockBits)
{
    // Bits 0 to 16 lie below the LFO locks and stay put. Above them the mapping depends on the
    // schema and isn't a plain shift: in schema 2 bit 18 goes down to 17 while 17 goes up to 19,
    // and bit 21 is dropped. Each case sets bits of one kind, so a wrong target shows directly.
    const struct
    {
        int schema, before, after;
    } cases[] { { 2, 1 << 17, 1 << 19 }, { 2, 1 << 19, 1 << 21 }, { 2, 1 << 21, 0 }, { 2, 1 << 18, 1 << 17 },
                { 3, 1 << 20, 1 << 21 }, { 3, 1 << 18, 1 << 18 }, { 3, 1 << 21, 1 << 22 }, { 1, 0x1ffff, 0x1ffff } };
    for (const auto& c : cases)
    {
        auto root = stateWith({}, { { "lfoParamSchema", c.schema }, { "randomPrecludeMask", c.before } });
        mig::migrateLfoParameters(root);
        EXPECT_EQ(mask(root), c.after) << "schema " << c.schema << " mask " << c.before;
    }
}

//==============================================================================
TEST(DestinationMigration, KeyTrack)
{
    // The current schema still has its values limited: page 9 becomes 7, destination 8 on page 3
    // becomes 5, and page 0 forces destination 0. For older schemas the stored count decides the
    // core shift, so with count 10 destination 10 becomes 12 while 9 stays. In schema 3
    // destination 0 meant off, so the page is cleared as well and 5 becomes 4.
    const struct
    {
        const char* name;
        int schema;
        std::optional<int> count; // the stored count before migration
        int page, dest, newPage, newDest;
    } cases[] {
        { "current layout, page 9", 7, std::nullopt, 9, 2, 7, 2 },
        { "current layout, LFO page dest 8", 7, std::nullopt, 3, 8, 3, 5 },
        { "current layout, page 0 dest 12", 7, std::nullopt, 0, 12, 0, 0 },
        { "schema 1 count 10, dest 10", 1, 10, 1, 10, 1, 12 },
        { "schema 1 count 10, dest 9", 1, 10, 1, 9, 1, 9 },
        { "schema 3, dest 0 turns it off", 3, 12, 1, 0, 0, 0 },
        { "schema 3, dest 5", 3, 12, 1, 5, 1, 4 },
        { "schema 4, LFO page dest 3", 4, 12, 2, 3, 2, 4 },
    };
    for (const auto& c : cases)
    {
        auto root = stateWith({ { "keyTrack2Page", c.page }, { "keyTrack2Dest", c.dest } }, { { "keyTrackDestSchema", c.schema } });
        // Setting the property by hand stands in for the core parameter step, which normally
        // records it first.
        if (c.count)
            root.setProperty("coreParamCountBeforeMigration", *c.count, nullptr);
        mig::migrateKeyTrackDestinationSchema(root);
        EXPECT_EQ(treeValue(root, "keyTrack2Page"), (float) c.newPage) << c.name;
        EXPECT_EQ(treeValue(root, "keyTrack2Dest"), (float) c.newDest) << c.name;
        EXPECT_EQ((int) root.getProperty("keyTrackDestSchema"), 7);
    }
}

TEST(DestinationMigration, LfoDestinations)
{
    // In schema 1 destinations 7, 8 and 9 rotate to 9, 7 and 8, and the core shift comes on top
    // for higher ones: 10 becomes 12 with count 10, and 11 becomes 12 with count 11. Schema 5
    // still moves 7 and 8 on page 3, whereas schema 6 leaves 7 alone.
    const struct
    {
        int schema, count, page, dest, expected;
    } cases[] { { 1, 10, 1, 7, 9 }, { 1, 10, 1, 8, 7 }, { 1, 10, 1, 9, 8 }, { 1, 10, 1, 10, 12 }, { 6, 12, 3, 7, 7 },
                { 5, 12, 3, 7, 9 }, { 5, 12, 3, 8, 7 }, { 2, 11, 1, 11, 12 } };
    for (const auto& c : cases)
    {
        auto root = stateWith({ { "lfo1Page", c.page }, { "lfo1Dest", c.dest } },
                              { { "lfoDestSchema", c.schema }, { "coreParamCountBeforeMigration", c.count } });
        // Positions 17 and 18 are the page and destination of LFO 1. The corner repeats the node
        // values because both must be translated alike, and the destination can only be read
        // together with its page.
        auto withCornerRoot = withCorner(root, cornerWith(164, [&c](int i) { return i == 17 ? c.page : (i == 18 ? c.dest : 0); }));
        mig::migrateLfoDestinationSchema(withCornerRoot);
        EXPECT_EQ(treeValue(withCornerRoot, "lfo1Dest"), (float) c.expected) << c.schema << "/" << c.dest;
        EXPECT_EQ(corner(withCornerRoot, 18), (double) c.expected) << c.schema << "/" << c.dest;
    }
}

TEST(DestinationMigration, LfoWaves)
{
    // Several old waves fold into one new wave, with the difference carried by the sign of the
    // depth. In schema 2, waves 2 and 3 both become 1, but 2 negates the depth, so -40 turns into
    // 40 while -90 stays. Depth is also limited, so 200 ends as 127.
    const struct
    {
        int schema, wave;
        double depth;
        int newWave;
        double newDepth;
    } cases[] { { 2, 5, 60, 2, -60 }, { 2, 3, -90, 1, -90 }, { 2, 2, -40, 1, 40 }, { 2, 4, 200, 2, 127 },
                { 1, 6, 50, 0, -50 }, { 1, 11, -30, 1, 30 }, { 1, 13, 20, 0, 20 }, { 1, 12, 20, 1, -20 } };
    for (const auto& c : cases)
    {
        // Wave and depth of LFO 2 sit at 31 and 37 only in the 164-position layout; with 146
        // positions they were at 28 and 32. The column step therefore has to run before this one.
        auto root = withCorner(stateWith({ { "lfo2Wave", c.wave }, { "lfo2Depth", c.depth } }, { { "lfoWaveSchema", c.schema } }),
                               cornerWith(164, [&c](int i) { return i == 31 ? c.wave : (i == 37 ? c.depth : 0); }));
        mig::migrateLfoWaveSchema(root);
        EXPECT_EQ(treeValue(root, "lfo2Wave"), (float) c.newWave) << c.schema << "/" << c.wave;
        EXPECT_EQ(treeValue(root, "lfo2Depth"), (float) c.newDepth) << c.schema << "/" << c.wave;
        EXPECT_EQ(corner(root, 31), (double) c.newWave);
        EXPECT_EQ(corner(root, 37), c.newDepth);
        EXPECT_EQ((int) root.getProperty("lfoWaveSchema"), 3);
    }
}

TEST(DestinationMigration, EnvelopeDestinations)
{
    // The shift grows along the list, since entries were inserted in several places: in schema 4,
    // 17 stays, 18 becomes 19, 22 becomes 25 and 42 becomes 55. Schema 0 with count 10 moves 3 to
    // 4 and 11 to 14, and 9 falls back to 0. In schema 8 the entries from 49 up move by six, while
    // 48 stays.
    const struct
    {
        const char* name;
        int schema, count;
        std::array<int, 4> before, after;
    } cases[] {
        { "schema 0, count 10", 0, 10, { 3, 9, 9, 9 }, { 4, 0, 0, 0 } },
        { "schema 0, count 10, last core", 0, 10, { 11, 0, 0, 0 }, { 14, 0, 0, 0 } },
        { "schema 4, count 12", 4, 12, { 17, 18, 21, 22 }, { 17, 19, 23, 25 } },
        { "schema 4, count 12, from 43", 4, 12, { 42, 0, 0, 0 }, { 55, 0, 0, 0 } },
        { "schema 2, count 12", 2, 12, { 14, 15, 0, 0 }, { 14, 19, 0, 0 } },
        { "schema 1", 1, 12, { 0, 1, 5, 0 }, { 0, 19, 25, 0 } },
        // LFO 6's entries of the old layout keep their LFO 6 places.
        { "schema 7, LFO 6", 7, 12, { 39, 40, 41, 42 }, { 49, 50, 51, 53 } },
        { "schema 7, after LFO 6", 7, 12, { 43, 64, 18, 0 }, { 55, 70, 18, 0 } },
        { "schema 8, per-side entries", 8, 12, { 49, 64, 48, 0 }, { 55, 70, 48, 0 } },
        { "schema 6 leaves phase 1 out", 6, 12, { 30, 0, 0, 0 }, { 35, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        auto root = stateWith({ { "envDest", c.before[0] }, { "envDest2", c.before[1] }, { "envDest3", c.before[2] },
                                { "envDest4", c.before[3] }, { "envAmount", 77 }, { "envAmount3", -5 } },
                              { { "envDestSchema", c.schema }, { "coreParamCountBeforeMigration", c.count } });
        mig::migrateEnvelopeDestinationSchema(root);
        // Inside this loop the array hides the namespace alias of the same name.
        const char* ids[] { "envDest", "envDest2", "envDest3", "envDest4" };
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(treeValue(root, ids[i]), (float) c.after[i]) << c.name << " " << ids[i];
        // Up to schema 3 the third slot takes over the value of envAmount, here 77. From schema 4
        // on it has an amount of its own, which must survive.
        EXPECT_EQ(treeValue(root, "envAmount3"), c.schema <= 3 ? 77.0f : -5.0f) << c.name;
        EXPECT_EQ((int) root.getProperty("envDestSchema"), 10);
    }
}

//==============================================================================
TEST(StateLoadingMigration, AStateWithoutSchemasRunsEveryStep)
{
    // Goes through the binary loading path, so it also covers the order of the steps. LFO
    // destination 10 reaches 12 only if the core step has recorded count 10 before the destination
    // step reads it.
    JorvQNTAudioProcessor processor;
    auto root = stateWith({ { "inputFilterMode", 1 }, { "inputFilter", 10 }, { "lfo1Page", 1 }, { "lfo1Dest", 10 },
                            { "lfo1Wave", 6 }, { "lfo1Depth", 50 }, { "envDest", 3 } },
                          { { "randomPrecludeMask", 1 << 10 } });
    const auto chunk = chunkOfTree(root);
    juce::ValueTree loaded;
    ASSERT_TRUE(processor.getStateStore().makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), loaded));

    EXPECT_FLOAT_EQ(treeValue(loaded, "inputFilter"), 28.0f);
    EXPECT_FLOAT_EQ(treeValue(loaded, "inputHighpass"), 0.0f);
    EXPECT_FLOAT_EQ(treeValue(loaded, "lfo1Dest"), 12.0f);
    EXPECT_FLOAT_EQ(treeValue(loaded, "lfo1Wave"), 0.0f);
    EXPECT_FLOAT_EQ(treeValue(loaded, "lfo1Depth"), -50.0f);
    EXPECT_FLOAT_EQ(treeValue(loaded, "envDest"), 4.0f);
    EXPECT_EQ(mask(loaded), 1 << 12);
    // The stored count only passes information between steps. If it stayed in the loaded tree, a
    // later load could apply the core shift from an outdated count.
    EXPECT_FALSE(loaded.hasProperty("coreParamCountBeforeMigration"));
    EXPECT_EQ((int) loaded.getProperty("lfoParamSchema"), 4);
}
} // namespace
