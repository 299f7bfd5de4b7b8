// Support folders, their environment overrides and the one-time copy from the
// older per-user folder. Every test works in a temporary folder: HOME and
// XDG_CONFIG_HOME are pointed there, and the migration is given its folders.
#include "support/ScopedEnvironment.h"
#include "support/SupportFolders.h"

#include <gtest/gtest.h>

#include <functional>

namespace support = jorv::qnt::support;
using jorv::qnt::test::ScopedEnvironmentVariable;
using jorv::qnt::test::ScopedTemporaryFolder;

namespace
{
// An ASSERT that fails here returns from this helper only, so the test records a fatal failure but
// carries on. The parent folder is made first because the write needs a place to land.
void writeFile(const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(file.replaceWithText(text));
}

// Every file below `folder`, as relative path -> contents.
std::map<juce::String, juce::String> snapshotOf(const juce::File& folder)
{
    // Keys are sorted, so two snapshots compare equal whatever order the disk lists its entries
    // in. A folder that does not exist gives an empty map.
    std::map<juce::String, juce::String> result;
    // The search is recursive and does not skip hidden files. Folders are listed too and get a
    // marker instead of contents, so even a stray empty folder makes two snapshots differ.
    for (const auto& file : folder.findChildFiles(juce::File::findFilesAndDirectories, true, "*"))
        result[file.getRelativePathFrom(folder)] = file.isDirectory() ? juce::String("<folder>") : file.loadFileAsString();
    return result;
}

// A home folder and a config folder of its own; the overrides are cleared so
// that the defaults show.
class SupportFolderTest : public ::testing::Test
{
protected:
    // Has to stay the first member: members are initialised in declaration order, and the next one
    // already calls temp.child().
    ScopedTemporaryFolder temp;
    // Only the path is set. The folder itself is not created, which lets a test check that asking
    // for a path leaves the disk alone.
    ScopedEnvironmentVariable home { "HOME", temp.child("home").getFullPathName().toStdString() };
    // An empty optional means unset, as opposed to set to an empty string. With it unset, the
    // per-user base falls back to .config below HOME.
    ScopedEnvironmentVariable configHome { "XDG_CONFIG_HOME", std::nullopt };
    ScopedEnvironmentVariable presetOverride { support::presetDirectoryOverrideVariable, std::nullopt };
    ScopedEnvironmentVariable factoryOverride { support::factoryPresetDirectoryOverrideVariable, std::nullopt };
    ScopedEnvironmentVariable prefsOverride { support::uiPreferencesFileOverrideVariable, std::nullopt };
    // Cleared like the path overrides, since a value inherited from the developer's shell would
    // switch the migration off and make the copying tests fail.
    ScopedEnvironmentVariable disableMigration { support::disableLegacyMigrationVariable, std::nullopt };

    juce::File homeFolder() const { return temp.child("home"); }
};

TEST_F(SupportFolderTest, FoldersSitBelowTheApplicationDataBasesWithoutAnApplicationSupportLevel)
{
    const auto userSupport = homeFolder().getChildFile(".config/Jorv Soft/JorvQNT");

    // The per-user base follows HOME, while the common base is the fixed /opt and does not depend
    // on the fixture's variables.
    EXPECT_EQ(support::applicationSupportDirectory(juce::File::userApplicationDataDirectory), userSupport);
    EXPECT_EQ(support::applicationSupportDirectory(juce::File::commonApplicationDataDirectory), juce::File("/opt/Jorv Soft/JorvQNT"));
    // On this platform the older per-user folder is the current one.
    EXPECT_EQ(support::legacyMacUserSupportDirectory(), userSupport);

    EXPECT_EQ(support::userPresetDirectory(), userSupport.getChildFile("Presets"));
    EXPECT_EQ(support::factoryPresetDirectory(), juce::File("/opt/Jorv Soft/JorvQNT/Factory Presets"));
    EXPECT_EQ(support::uiPreferencesFile(), userSupport.getChildFile("JorvQNT-ui.json"));

    // Building a path creates nothing.
    EXPECT_FALSE(homeFolder().exists());
}

TEST_F(SupportFolderTest, PerUserBaseFollowsAnAbsoluteXdgConfigHome)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> value;
        juce::File expectedBase;
    };
    // Only an absolute value moves the base. With "relative/config" the expected folder is still
    // .config/Jorv Soft/JorvQNT below the temporary home, exactly as with an empty value.
    const std::vector<Case> cases {
        { "absolute", temp.child("config").getFullPathName().toStdString(), temp.child("config") },
        { "relative is ignored", std::string("relative/config"), homeFolder().getChildFile(".config") },
        { "empty is ignored", std::string(""), homeFolder().getChildFile(".config") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop and takes the place of the fixture's unset value, so each
        // case sees its own setting.
        const ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", c.value);
        const auto expected = c.expectedBase.getChildFile("Jorv Soft").getChildFile("JorvQNT");
        EXPECT_EQ(support::applicationSupportDirectory(juce::File::userApplicationDataDirectory), expected);
        EXPECT_EQ(support::legacyMacUserSupportDirectory(), expected);
    }
}

TEST_F(SupportFolderTest, OverridesRedirectTheirItemAndBlankValuesFallBack)
{
    const auto userSupport = homeFolder().getChildFile(".config/Jorv Soft/JorvQNT");
    // Relative overrides are resolved against the working directory, so the expected paths are
    // built from it rather than written out.
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    struct Item
    {
        const char* variable;
        // Holds the function and not its result, because the path must be worked out after the
        // loop has set the variable.
        std::function<juce::File()> place;
        juce::File defaultPlace;
    };
    const std::vector<Item> items {
        { support::presetDirectoryOverrideVariable, support::userPresetDirectory, userSupport.getChildFile("Presets") },
        { support::factoryPresetDirectoryOverrideVariable, support::factoryPresetDirectory, juce::File("/opt/Jorv Soft/JorvQNT/Factory Presets") },
        { support::uiPreferencesFileOverrideVariable, support::uiPreferencesFile, userSupport.getChildFile("JorvQNT-ui.json") },
    };

    struct Value
    {
        std::optional<std::string> text;
        juce::File expected; // the default place when empty
    };
    // Each of the 3 items meets each of these 8 values, giving 24 combinations. Outer blanks are
    // trimmed and inner ones kept: with a working directory of /a/b, " ../up one " becomes /a/up
    // one. A leading ~ stands for the temporary home.
    const std::vector<Value> values {
        { std::nullopt, {} },
        { std::string(""), {} },
        { std::string(" \t "), {} },
        { std::string("/srv/jorv data"), juce::File("/srv/jorv data") },
        { std::string("  /srv/jorv data \t"), juce::File("/srv/jorv data") },
        { std::string("relative/place"), cwd.getChildFile("relative/place") },
        { std::string(" ../up one "), cwd.getParentDirectory().getChildFile("up one") },
        { std::string("~/in home"), homeFolder().getChildFile("in home") },
    };

    for (const auto& item : items)
    {
        for (const auto& value : values)
        {
            SCOPED_TRACE(juce::String(item.variable) + " = [" + (value.text ? juce::String(*value.text) : juce::String("unset")) + "]");
            const ScopedEnvironmentVariable variable(item.variable, value.text);
            // An empty File marks "no usable override". The item's own function then answers with
            // its default place, whereas fileFromEnvironmentOverride hands back the empty File
            // itself, which is why the two checks below expect different things.
            const auto expected = value.expected == juce::File() ? item.defaultPlace : value.expected;
            EXPECT_EQ(item.place(), expected);
            EXPECT_EQ(support::fileFromEnvironmentOverride(item.variable), value.expected);
        }
    }
}

TEST_F(SupportFolderTest, OverridesAreReadAfreshOnEveryCall)
{
    {
        // The inner block ends this variable's life before the next value is set, so a result
        // cached from the first call would show up as /first in the second block.
        const ScopedEnvironmentVariable variable(support::presetDirectoryOverrideVariable, std::string("/first"));
        EXPECT_EQ(support::userPresetDirectory(), juce::File("/first"));
    }
    {
        const ScopedEnvironmentVariable variable(support::presetDirectoryOverrideVariable, std::string("/second"));
        EXPECT_EQ(support::userPresetDirectory(), juce::File("/second"));
    }
    // Both values are gone by now, and the default has to come back as well.
    EXPECT_EQ(support::userPresetDirectory(), homeFolder().getChildFile(".config/Jorv Soft/JorvQNT/Presets"));
}

//==============================================================================
TEST_F(SupportFolderTest, CopyLegacyFileIfMissingCopiesOnlyIntoAFreePlace)
{
    const auto source = temp.child("old/a.jorvqntpreset");
    writeFile(source, "legacy");
    writeFile(temp.child("new/existing.jorvqntpreset"), "current");
    // A folder that carries the preset extension, to show that the name alone does not make
    // something a source to copy.
    ASSERT_TRUE(temp.child("old/folder.jorvqntpreset").createDirectory().wasOk());
    // A plain file at this path makes it impossible to create a folder there, so the copy to
    // blocker/a.jorvqntpreset has no parent to go into.
    writeFile(temp.child("blocker"), "a file where a folder would have to be");

    struct Case
    {
        const char* name;
        juce::File source, destination;
        std::optional<juce::String> expectedDestinationText; // nullopt: nothing there afterwards
    };
    // The cases run in this order on one shared tree, and each has a destination of its own so
    // that no case can disturb another.
    const std::vector<Case> cases {
        { "missing parents are created", source, temp.child("new/deep/er/a.jorvqntpreset"), juce::String("legacy") },
        { "existing destination is kept", source, temp.child("new/existing.jorvqntpreset"), juce::String("current") },
        { "missing source", temp.child("old/none.jorvqntpreset"), temp.child("new/none.jorvqntpreset"), std::nullopt },
        { "source is a folder", temp.child("old/folder.jorvqntpreset"), temp.child("new/folder.jorvqntpreset"), std::nullopt },
        { "parent cannot be created", source, temp.child("blocker/a.jorvqntpreset"), std::nullopt },
        { "empty destination", source, juce::File(), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        support::copyLegacyFileIfMissing(c.source, c.destination);
        // The outcome is judged from the disk alone. A failed copy has to leave no file behind,
        // and a kept destination has to show its old text.
        if (c.expectedDestinationText.has_value())
            EXPECT_EQ(c.destination.loadFileAsString(), *c.expectedDestinationText);
        else
            EXPECT_FALSE(c.destination != juce::File() && c.destination.existsAsFile());
    }
    // Four of the cases used this source, so it must have been copied and not moved.
    EXPECT_EQ(source.loadFileAsString(), "legacy");
}

//==============================================================================
// The migration between two temporary folders, with a run-once flag of its own.
class LegacyMigrationTest : public SupportFolderTest
{
protected:
    juce::File legacy() const { return temp.child("legacy"); }
    juce::File current() const { return temp.child("current"); }

    // Returns true when this call claimed the flag and false when an earlier one had. It says
    // nothing about whether a file was copied.
    bool migrate() { return support::migrateLegacyUserSupportFiles(alreadyAttempted, legacy(), current()); }

    // GoogleTest builds a new fixture for each test, so the flag starts out false. Tests that
    // migrate repeatedly have to reset it themselves.
    std::atomic<bool> alreadyAttempted { false };
};

TEST_F(LegacyMigrationTest, CopiesPresetsSetsAndPreferencesAndLeavesTheOlderFolderAlone)
{
    writeFile(legacy().getChildFile("Presets/Warm.jorvqntpreset"), "warm");
    writeFile(legacy().getChildFile("Presets/Live.jorvqntset"), "set");
    writeFile(legacy().getChildFile("Presets/.Hidden.jorvqntpreset"), "hidden");
    writeFile(legacy().getChildFile("Presets/notes.txt"), "not a preset");
    writeFile(legacy().getChildFile("Presets/Sub/Deep.jorvqntpreset"), "in a subfolder");
    writeFile(legacy().getChildFile("JorvQNT-ui.json"), "{ \"prefs\": 1 }");
    writeFile(legacy().getChildFile("other.json"), "not migrated");
    // Taken before the migration so that the older folder can be compared with itself afterwards.
    const auto legacyBefore = snapshotOf(legacy());

    EXPECT_TRUE(migrate());

    // The whole tree is compared, so this also proves what must be absent: notes.txt, the Sub
    // folder with its preset, and other.json.
    const std::map<juce::String, juce::String> expected {
        { "Presets", "<folder>" },
        { "Presets/Warm.jorvqntpreset", "warm" },
        { "Presets/Live.jorvqntset", "set" },
        { "Presets/.Hidden.jorvqntpreset", "hidden" },
        { "JorvQNT-ui.json", "{ \"prefs\": 1 }" },
    };
    EXPECT_EQ(snapshotOf(current()), expected);
    EXPECT_EQ(snapshotOf(legacy()), legacyBefore);
}

TEST_F(LegacyMigrationTest, NeverOverwritesTheCurrentFolder)
{
    // The same names exist on both sides with different text, so the text read back tells which
    // side won.
    writeFile(legacy().getChildFile("Presets/Same.jorvqntpreset"), "old version");
    writeFile(legacy().getChildFile("JorvQNT-ui.json"), "old prefs");
    writeFile(current().getChildFile("Presets/Same.jorvqntpreset"), "current version");
    writeFile(current().getChildFile("JorvQNT-ui.json"), "current prefs");

    migrate();

    EXPECT_EQ(current().getChildFile("Presets/Same.jorvqntpreset").loadFileAsString(), "current version");
    EXPECT_EQ(current().getChildFile("JorvQNT-ui.json").loadFileAsString(), "current prefs");
}

TEST_F(LegacyMigrationTest, NothingToCopyCreatesNoFolder)
{
    struct Case
    {
        const char* name;
        // Run inside the loop, after the older folder has been emptied, so each case builds its
        // tree from nothing.
        std::function<void()> setUpLegacy;
    };
    const std::vector<Case> cases {
        { "no older folder", [] {} },
        { "only subfolders", [this] { writeFile(legacy().getChildFile("Presets/Sub/A.jorvqntpreset"), "x"); } },
        { "other extensions", [this] { writeFile(legacy().getChildFile("Presets/A.preset"), "x");
                                       // The extension has to come last in the name:
                                       // B.jorvqntpreset.bak contains it but is not a preset.
                                       writeFile(legacy().getChildFile("Presets/B.jorvqntpreset.bak"), "x"); } },
        { "Presets is a file", [this] { writeFile(legacy().getChildFile("Presets"), "x"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        legacy().deleteRecursively();
        c.setUpLegacy();
        // Without this reset, later cases would return at once and pass without having tested
        // anything.
        alreadyAttempted = false;

        migrate();

        // The destination must not appear even as an empty folder, so it may only be created once
        // there is something to copy.
        EXPECT_FALSE(current().exists());
    }
}

TEST_F(LegacyMigrationTest, APresetFolderThatCannotBeMadeStillLetsThePreferencesThrough)
{
    writeFile(legacy().getChildFile("Presets/A.jorvqntpreset"), "a");
    writeFile(legacy().getChildFile("JorvQNT-ui.json"), "prefs");
    // The current folder exists, but a file occupies the name its preset folder needs. The presets
    // cannot be copied, and the preferences must arrive regardless.
    writeFile(current().getChildFile("Presets"), "a file in the way");

    migrate();

    EXPECT_EQ(current().getChildFile("Presets").loadFileAsString(), "a file in the way");
    EXPECT_EQ(current().getChildFile("JorvQNT-ui.json").loadFileAsString(), "prefs");
}

TEST_F(LegacyMigrationTest, DisableVariableSwitchesItOffUnlessBlank)
{
    struct Case
    {
        std::optional<std::string> value;
        bool runs;
    };
    // The value is not read as a yes or no. Text that is more than white space disables the
    // migration, so "0", " no " and "false" do so just like "1".
    const std::vector<Case> cases {
        { std::nullopt, true }, { std::string(""), true }, { std::string("   "), true }, { std::string("\t \n"), true },
        { std::string("1"), false }, { std::string("0"), false }, { std::string(" no "), false }, { std::string("false"), false },
    };

    // Written once for all cases, which works because the migration leaves its source in place.
    writeFile(legacy().getChildFile("Presets/A.jorvqntpreset"), "a");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value ? "[" + *c.value + "]" : std::string("unset"));
        // Removes what the previous case copied. Otherwise the preset from the "\t \n" case would
        // still be there when "1" expects none.
        current().deleteRecursively();
        alreadyAttempted = false;
        const ScopedEnvironmentVariable disable(support::disableLegacyMigrationVariable, c.value);

        EXPECT_TRUE(migrate()); // the call claims the flag either way
        EXPECT_EQ(current().getChildFile("Presets/A.jorvqntpreset").existsAsFile(), c.runs);
    }
}

TEST_F(LegacyMigrationTest, RunsAtMostOnceEvenWhenTheFirstCallFoundItSwitchedOff)
{
    writeFile(legacy().getChildFile("Presets/A.jorvqntpreset"), "a");
    {
        const ScopedEnvironmentVariable disable(support::disableLegacyMigrationVariable, std::string("1"));
        EXPECT_TRUE(migrate());
    }
    // The variable is no longer set, yet nothing is copied: the disabled call has already used up
    // the only attempt this flag allows.
    EXPECT_FALSE(migrate());
    EXPECT_FALSE(current().exists());

    // A later process (a fresh flag) tries again and copies what is missing.
    alreadyAttempted = false;
    EXPECT_TRUE(migrate());
    EXPECT_TRUE(current().getChildFile("Presets/A.jorvqntpreset").existsAsFile());

    // B is missing from the current folder and would qualify for copying, but the flag was claimed
    // by the call before, so it stays behind.
    writeFile(legacy().getChildFile("Presets/B.jorvqntpreset"), "b");
    EXPECT_FALSE(migrate());
    EXPECT_FALSE(current().getChildFile("Presets/B.jorvqntpreset").exists());
}

TEST_F(LegacyMigrationTest, OlderFolderBeingTheCurrentFolderChangesNothing)
{
    // The situation on Linux, where both folders are one.
    writeFile(current().getChildFile("Presets/A.jorvqntpreset"), "a");
    writeFile(current().getChildFile("JorvQNT-ui.json"), "prefs");
    // Source and destination are the same tree here, so a changed text, a duplicate or a new
    // folder would show up against this snapshot.
    const auto before = snapshotOf(current());

    // Called directly because migrate() always passes two different folders.
    support::migrateLegacyUserSupportFiles(alreadyAttempted, current(), current());

    EXPECT_EQ(snapshotOf(current()), before);
}

TEST_F(SupportFolderTest, ProcessMigrationUsesTheDefaultFoldersAndChangesNothingHere)
{
    // The call without arguments picks its own folders, so the base is moved into the temporary
    // folder to keep the test away from the real user's files.
    const ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", temp.child("config").getFullPathName().toStdString());
    const auto folder = temp.child("config/Jorv Soft/JorvQNT");
    writeFile(folder.getChildFile("Presets/A.jorvqntpreset"), "a");
    writeFile(folder.getChildFile("JorvQNT-ui.json"), "prefs");
    // Covers the whole temporary folder and not just the support folder, so anything created below
    // the temporary home would be noticed too.
    const auto before = snapshotOf(temp.get());

    // Whether or not an earlier test of this process already claimed the flag,
    // the files stay as they were.
    support::migrateLegacyUserSupportFiles();
    // By the second call the flag is certainly claimed, so the claimed path is exercised whatever
    // ran earlier in the process.
    support::migrateLegacyUserSupportFiles();

    EXPECT_EQ(snapshotOf(temp.get()), before);
}
} // namespace
