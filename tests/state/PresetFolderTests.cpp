// Preset folders and their merged list, the factory manifest, classification,
// renaming a user preset, the immediate load of a preset chunk and the cache
// of the list MIDI program changes index.
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/ProgramBank.h"
#include "support/PresetFolderFixture.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
using namespace jorv::qnt::test;
using Access = JorvQNTStateTestAccess;
using Names = std::vector<juce::String>;

// Members are built in declaration order, so the folders are in place before the processor is
// constructed, and they are destroyed after it. Keep that order, as the processor looks its preset
// folders up through the overrides the tests check first. GoogleTest makes a new fixture for each
// test, so no files or cached lists carry over from one to the next.
class PresetFolderTest : public ::testing::Test
{
protected:
    PresetFolders folders;
    JorvQNTAudioProcessor processor;

    // Asks for the user interface list on each call and reduces it to file names in list order.
    // Tests that care which folder an entry came from must compare the files themselves.
    Names listed() { return namesOf(processor.getPresetLibrary().presetFilesForUserInterface()); }
};

// Overwrites bytes of a file in place, so its folder's modification time stays.
void overwriteInPlace(const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Mode "r+b" opens an existing file without truncating it and fails if it is missing. No
    // directory entry is created or replaced, which is what leaves the folder's time alone.
    std::FILE* out = std::fopen(file.getFullPathName().toRawUTF8(), "r+b");
    // A fatal assertion returns from this helper alone; the calling test goes on with its next
    // line.
    ASSERT_NE(out, nullptr);
    // Writing starts at offset 0 and cuts nothing off, so callers pass a block as long as the
    // file. A shorter one would leave the old tail behind.
    std::fwrite(bytes.getData(), 1, bytes.getSize(), out);
    std::fclose(out);
}

//==============================================================================
TEST_F(PresetFolderTest, FoldersComeFromTheOverrides)
{
    EXPECT_EQ(processor.getPresetLibrary().userPresetDirectoryForProgramChanges(), folders.user());
    EXPECT_EQ(processor.getPresetLibrary().factoryPresetDirectoryForProgramChanges(), folders.factory());
    // The set file is expected directly in the user folder, beside the presets. Its different
    // extension keeps it out of the preset list, as the next test shows with Set.jorvqntset.
    EXPECT_EQ(processor.getPresetLibrary().activePresetSetFileForProgramChanges(), folders.user().getChildFile("Active.jorvqntset"));
}

TEST_F(PresetFolderTest, ListSortsByNameIgnoringCaseWithDigitsAsCharacters)
{
    // The names are written out of order and mix the cases that matter: digits, a leading
    // underscore, an upper-case extension, and two files whose extensions must keep them out.
    for (const char* name : { "pad 2.jorvqntpreset", "Pad 10.jorvqntpreset", "Pad 1.jorvqntpreset", "_Under.jorvqntpreset",
                              "9 Lives.jorvqntpreset", "X.JORVQNTPRESET", "notes.txt", "Set.jorvqntset" })
        folders.userPreset(name, 30.0f);
    // A directory with a preset's extension must not be listed, so matching the name alone is not
    // enough.
    folders.user().getChildFile("Folder.jorvqntpreset").createDirectory();

    // "Pad 10" precedes "pad 2" because the character '1' sorts before '2'; a numeric sort would
    // swap them. "_Under" comes after "X" because names compare as if in upper case: '_' is 0x5F,
    // above 'X' (0x58) but below 'x' (0x78).
    EXPECT_EQ(listed(), (Names { "9 Lives.jorvqntpreset", "Pad 1.jorvqntpreset", "Pad 10.jorvqntpreset", "pad 2.jorvqntpreset",
                                 "X.JORVQNTPRESET", "_Under.jorvqntpreset" }));
}

TEST_F(PresetFolderTest, UserPresetHidesTheSameNamedFactoryPresetIgnoringCase)
{
    const auto factoryWarm = folders.factoryPreset("Warm.jorvqntpreset", 10.0f);
    const auto factoryBright = folders.factoryPreset("Bright.jorvqntpreset", 11.0f);
    // Factory presets reach the list only through the manifest, so without this call "Bright"
    // would be missing and "Warm" would have nothing to hide.
    folders.vouchFor({ factoryWarm, factoryBright });
    // Differs from the factory name in letter case alone. The merged list must hold one entry for
    // the pair, with the user file's spelling.
    const auto userWarm = folders.userPreset("WARM.jorvqntpreset", 20.0f);
    folders.userPreset("Cold.jorvqntpreset", 21.0f);

    const auto files = processor.getPresetLibrary().presetFilesForUserInterface();
    EXPECT_EQ(namesOf(files), (Names { "Bright.jorvqntpreset", "Cold.jorvqntpreset", "WARM.jorvqntpreset" }));
    // Stops the test before the indexing below, which would be undefined on a shorter vector.
    ASSERT_EQ(files.size(), 3u);
    // Compares whole paths, since names alone do not tell which folder an entry came from.
    EXPECT_EQ(files[0], factoryBright);
    EXPECT_EQ(files[2], userWarm);
}

TEST_F(PresetFolderTest, NoManifestListsNoFactoryPreset)
{
    const auto file = folders.factoryPreset("Warm.jorvqntpreset", 10.0f);
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(processor.getPresetLibrary().isBundledFactoryPresetFile(file));
    // Being in the factory folder is not enough: an unvouched file gets 3, the same class as a
    // preset outside both folders.
    EXPECT_EQ(processor.getPresetLibrary().classifyPresetFile(file), 3);
}

TEST_F(PresetFolderTest, ManifestLinesFollowTheirRules)
{
    const auto file = folders.factoryPreset("Warm.jorvqntpreset", 10.0f);
    const auto digest = PresetFolders::digestOf(file);
    const auto wrong = juce::String::repeatedString("0", 64);

    // One manifest text and its outcome. The flag drives three checks, and the description is
    // printed when one of them fails.
    struct Case
    {
        const char* what;
        juce::String manifest;
        bool listed;
    };
    // A line counts when it holds the digest in either letter case, then one or more spaces, then
    // the file name in its exact case. Blanks around the line are ignored, but a tab does not
    // separate the two parts. A line with a wrong digest does not end the search, so a later right
    // line for the same name still vouches.
    const Case cases[] {
        { "lower-case digest", digest.toLowerCase() + " Warm.jorvqntpreset\n", true },
        { "upper-case digest", digest.toUpperCase() + " Warm.jorvqntpreset", true },
        { "several spaces and surrounding blanks", "  " + digest + "    Warm.jorvqntpreset  \r\n", true },
        { "CR line ends", "# header\r" + digest + " Warm.jorvqntpreset\r", true },
        { "a later line with the right digest", wrong + " Warm.jorvqntpreset\n" + digest + " Warm.jorvqntpreset\n", true },
        { "tab separator", digest + "\tWarm.jorvqntpreset\n", false },
        { "comment line", "#" + digest + " Warm.jorvqntpreset\n", false },
        { "name differing in case", digest + " warm.jorvqntpreset\n", false },
        { "another digest", wrong + " Warm.jorvqntpreset\n", false },
        { "digest without a name", digest + "\n", false },
        { "empty manifest", "", false },
    };
    for (const auto& c : cases)
    {
        // The manifest is rewritten for each case while the preset and the processor stay the
        // same, so an answer remembered from an earlier case would show up as a failure.
        folders.writeManifest(c.manifest);
        EXPECT_EQ(processor.getPresetLibrary().isBundledFactoryPresetFile(file), c.listed) << c.what;
        // The three views must agree: a vouched file is bundled, has class 1 and is listed, while
        // an unvouched one is not bundled, has class 3 and is not listed.
        EXPECT_EQ(processor.getPresetLibrary().classifyPresetFile(file), c.listed ? 1 : 3) << c.what;
        EXPECT_EQ(listed().size(), c.listed ? 1u : 0u) << c.what;
    }
}

TEST_F(PresetFolderTest, AlteredFactoryPresetIsUnlistedUntilItsBytesReturn)
{
    const auto file = folders.factoryPreset("Warm.jorvqntpreset", 10.0f);
    folders.vouchFor({ file });
    // Kept so that the exact bytes can be put back later; the manifest is not touched again in
    // this test.
    const auto original = PresetFolders::bytesOf(file);
    ASSERT_EQ(processor.getPresetLibrary().classifyPresetFile(file), 1);

    auto altered = original;
    // Flips the lowest bit of one byte. The length stays the same, as overwriteInPlace needs, yet
    // the digest no longer matches.
    static_cast<char*>(altered.getData())[20] ^= 1;
    overwriteInPlace(file, altered);
    EXPECT_EQ(processor.getPresetLibrary().classifyPresetFile(file), 3);
    EXPECT_TRUE(listed().empty());

    // With the old bytes back, the same manifest line matches again. The verdict follows the
    // file's present content and not an earlier failure.
    overwriteInPlace(file, original);
    EXPECT_EQ(processor.getPresetLibrary().classifyPresetFile(file), 1);
    EXPECT_EQ(listed(), (Names { "Warm.jorvqntpreset" }));
}

TEST_F(PresetFolderTest, ManifestThatIsNotARegularReadableFileVouchesForNothing)
{
    const auto file = folders.factoryPreset("Warm.jorvqntpreset", 10.0f);
    // A directory takes the manifest's path, so the path exists but holds no text to read.
    folders.factory().getChildFile("Factory Presets.manifest").createDirectory();
    EXPECT_FALSE(processor.getPresetLibrary().isBundledFactoryPresetFile(file));

    // A symbolic link to a regular file is followed; one to a device is not read.
    folders.factory().getChildFile("Factory Presets.manifest").deleteRecursively();
    // The real manifest lies outside the factory folder, so the check can succeed only by
    // following the link.
    const auto real = folders.outside().getChildFile("real.manifest");
    folders.outside().createDirectory();
    real.replaceWithText(PresetFolders::digestOf(file) + " Warm.jorvqntpreset\n");
    ASSERT_TRUE(real.createSymbolicLink(folders.factory().getChildFile("Factory Presets.manifest"), true));
    EXPECT_TRUE(processor.getPresetLibrary().isBundledFactoryPresetFile(file));

    // The second argument allows replacing the link made above. Reading /dev/zero never reaches an
    // end of file, so a reader that did not check the kind of file first would not finish.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(folders.factory().getChildFile("Factory Presets.manifest"), true));
    EXPECT_FALSE(processor.getPresetLibrary().isBundledFactoryPresetFile(file));
}

TEST_F(PresetFolderTest, ClassifiesByPlaceAndExtension)
{
    const auto factoryFile = folders.factoryPreset("Warm.jorvqntpreset", 10.0f);
    folders.vouchFor({ factoryFile });
    const auto userFile = folders.userPreset("Mine.jorvqntpreset", 20.0f);
    const auto userCaps = folders.userPreset("Loud.JORVQNTPRESET", 20.0f);
    // A preset in a subfolder of the user folder gets class 3: class 2 is for files directly
    // inside it.
    const auto nested = PresetFolders::write(folders.user().getChildFile("sub/Deep.jorvqntpreset"), PresetFolders::presetWithDelay(5.0f));
    const auto elsewhere = PresetFolders::write(folders.outside().getChildFile("Other.jorvqntpreset"), PresetFolders::presetWithDelay(5.0f));
    // Holds real preset bytes under another extension, so the expected 0 comes from the name and
    // not from the content.
    const auto text = PresetFolders::write(folders.user().getChildFile("Mine.txt"), PresetFolders::presetWithDelay(5.0f));

    // The folder match ignores letter case, as written.
    const auto userPathInCaps = juce::File(folders.user().getFullPathName().toUpperCase() + "/Mine.jorvqntpreset");

    // The classes are 0 for what is not an existing preset file (empty path, missing file,
    // directory, other extension), 1 for a vouched factory preset, 2 for a preset directly in the
    // user folder and 3 for a preset anywhere else. The last case depends on the file system:
    // where letter case matters the capitalised path does not exist and gives 0, elsewhere it
    // reaches the user file and gives 2.
    const std::pair<juce::File, int> cases[] {
        { juce::File(), 0 },         { folders.user().getChildFile("Missing.jorvqntpreset"), 0 },
        { folders.user(), 0 },       { text, 0 },
        { factoryFile, 1 },          { userFile, 2 },
        { userCaps, 2 },             { nested, 3 },
        { elsewhere, 3 },            { userPathInCaps, userPathInCaps.exists() ? 2 : 0 },
    };
    for (const auto& [file, expected] : cases)
        EXPECT_EQ(processor.getPresetLibrary().classifyPresetFile(file), expected) << file.getFullPathName();
}

//==============================================================================
struct RenameResult
{
    bool ok = false;
    juce::File newFile;
};

// Adds a rename call that exposes both results and a view of what is really on disk, so that tests
// can check the returned values against the folder.
class PresetRenameTest : public PresetFolderTest
{
protected:
    RenameResult rename(const juce::File& source, const juce::File& target)
    {
        RenameResult result;
        // A path that no test expects, set before the call. A refused rename must overwrite it
        // with an empty file, so a result left untouched is noticed.
        result.newFile = juce::File("/not/reset");
        result.ok = processor.getPresetLibrary().renameUserPresetFile(source, target, result.newFile);
        return result;
    }

    // Lists directories as well as files and does not filter by extension, so a leftover temporary
    // file or second copy would also appear.
    Names userFolderNames() const
    {
        Names names;
        for (const auto& file : folders.user().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            names.push_back(file.getFileName());
        // The directory search promises no order. This sort respects letter case, so "Pad" comes
        // before "pad", unlike in the preset list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PresetRenameTest, MovesAUserPresetToANewName)
{
    const auto source = folders.userPreset("Pad.jorvqntpreset", 33.0f);
    const auto bytes = PresetFolders::bytesOf(source);
    const auto target = folders.user().getChildFile("Lead.jorvqntpreset");

    const auto result = rename(source, target);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.newFile, target);
    EXPECT_EQ(userFolderNames(), (Names { "Lead.jorvqntpreset" }));
    // The content must arrive unchanged: a rename moves the file and does not save the preset
    // anew.
    EXPECT_EQ(PresetFolders::bytesOf(target), bytes);
}

TEST_F(PresetRenameTest, NeverReplacesAnotherPreset)
{
    // Each preset gets its own delay value, so the files differ in bytes and an overwritten or
    // swapped file would be caught below.
    const auto pad = folders.userPreset("Pad.jorvqntpreset", 33.0f);
    const auto lead = folders.userPreset("Lead.jorvqntpreset", 44.0f);
    const auto padBytes = PresetFolders::bytesOf(pad);
    const auto leadBytes = PresetFolders::bytesOf(lead);

    auto result = rename(pad, lead);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.newFile, juce::File());

    // Where letter case matters, "Pad" and "pad" are two presets.
    const auto lowerPad = folders.userPreset("pad.jorvqntpreset", 55.0f);
    const auto lowerBytes = PresetFolders::bytesOf(lowerPad);
    // Needs a file system that tells letter case apart; elsewhere "pad" and "Pad" would be one
    // file and the three names below could not coexist.
    result = rename(pad, lowerPad);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.newFile, juce::File());

    EXPECT_EQ(userFolderNames(), (Names { "Lead.jorvqntpreset", "Pad.jorvqntpreset", "pad.jorvqntpreset" }));
    EXPECT_EQ(PresetFolders::bytesOf(pad), padBytes);
    EXPECT_EQ(PresetFolders::bytesOf(lead), leadBytes);
    EXPECT_EQ(PresetFolders::bytesOf(lowerPad), lowerBytes);
}

TEST_F(PresetRenameTest, ChangingOnlyTheLetterCaseLeavesOneFile)
{
    const auto source = folders.userPreset("Pad.jorvqntpreset", 33.0f);
    const auto bytes = PresetFolders::bytesOf(source);
    // No separate file has this name. On a file system that ignores case, though, the target seems
    // to exist because it is the source itself, and that must not count as a clash.
    const auto target = folders.user().getChildFile("PAD.jorvqntpreset");

    const auto result = rename(source, target);
    EXPECT_TRUE(result.ok);
    // Compares path strings, because juce::File equality ignores letter case on platforms whose
    // file names do, and would then accept the old spelling.
    EXPECT_EQ(result.newFile.getFullPathName(), target.getFullPathName());
    EXPECT_EQ(userFolderNames(), (Names { "PAD.jorvqntpreset" }));
    EXPECT_EQ(PresetFolders::bytesOf(target), bytes);
}

TEST_F(PresetRenameTest, RenamingOntoItsOwnPathKeepsDiskAndCache)
{
    const auto source = folders.userPreset("Pad.jorvqntpreset", 33.0f);
    // Fills the program change cache first; without this call there would be no valid cache for
    // the rename to preserve.
    const auto before = processor.getPresetLibrary().presetFilesForProgramChanges();
    ASSERT_EQ(namesOf(before), (Names { "Pad.jorvqntpreset" }));

    const auto result = rename(source, source);
    // Source and target being the same path counts as success and reports that path, even though
    // nothing has to move.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.newFile, source);
    EXPECT_EQ(userFolderNames(), (Names { "Pad.jorvqntpreset" }));
    EXPECT_TRUE(processor.getPresetLibrary().isProgramChangePresetCacheValid());
}

TEST_F(PresetRenameTest, RefusesWhatIsNotAUserPresetOrLeavesTheFolder)
{
    const auto factoryFile = folders.factoryPreset("Warm.jorvqntpreset", 10.0f);
    folders.vouchFor({ factoryFile });
    const auto userFile = folders.userPreset("Pad.jorvqntpreset", 33.0f);
    // The subfolder exists, so the rename into it is refused by rule and not because the directory
    // is missing.
    folders.user().getChildFile("sub").createDirectory();

    // Each pair breaks one condition: the source must be an existing user preset, so factory files
    // are refused even as a copy into the user folder, and the target must be a preset name
    // directly in the user folder.
    const std::pair<juce::File, juce::File> cases[] {
        { factoryFile, folders.user().getChildFile("Warm2.jorvqntpreset") },
        { factoryFile, folders.factory().getChildFile("Warm2.jorvqntpreset") },
        { userFile, folders.outside().getChildFile("Pad.jorvqntpreset") },
        { userFile, folders.user().getChildFile("sub/Pad.jorvqntpreset") },
        { userFile, folders.user().getChildFile("Pad.txt") },
        { userFile, juce::File() },
        { folders.user().getChildFile("Missing.jorvqntpreset"), folders.user().getChildFile("New.jorvqntpreset") },
    };
    for (const auto& [source, target] : cases)
    {
        const auto result = rename(source, target);
        EXPECT_FALSE(result.ok) << source.getFullPathName() << " -> " << target.getFullPathName();
        EXPECT_EQ(result.newFile, juce::File());
    }
    // A refusal must also leave the disk as it was, with both sources in place and nothing moved
    // outside.
    EXPECT_TRUE(userFile.existsAsFile());
    EXPECT_TRUE(factoryFile.existsAsFile());
    EXPECT_FALSE(folders.outside().getChildFile("Pad.jorvqntpreset").exists());
}

TEST_F(PresetRenameTest, SuccessfulRenameRebuildsTheProgramChangeList)
{
    const auto source = folders.userPreset("Pad.jorvqntpreset", 33.0f);
    ASSERT_EQ(namesOf(processor.getPresetLibrary().presetFilesForProgramChanges()), (Names { "Pad.jorvqntpreset" }));
    ASSERT_TRUE(rename(source, folders.user().getChildFile("Lead.jorvqntpreset")).ok);
    // Has to be checked before the next list request, because that request builds the list again.
    EXPECT_FALSE(processor.getPresetLibrary().isProgramChangePresetCacheValid());
    EXPECT_EQ(namesOf(processor.getPresetLibrary().presetFilesForProgramChanges()), (Names { "Lead.jorvqntpreset" }));
}

//==============================================================================
TEST_F(PresetFolderTest, ImmediateLoadRestoresThePresetButKeepsLocalSettings)
{
    // Set on the live state before loading, so that the final check can tell a kept setting from
    // one the load replaced.
    processor.getValueTreeState().state.setProperty("midiPresetNoteChannel", 9, nullptr);
    const auto preset = PresetFolders::presetWithDelay(77.0f);

    EXPECT_TRUE(processor.getPresetLibrary().loadPresetStateInformation(preset.getData(), (int) preset.getSize()));
    EXPECT_FLOAT_EQ(delayOf(processor), 77.0f);
    EXPECT_EQ((int) processor.getValueTreeState().state.getProperty("midiPresetNoteChannel"), 9);
}

TEST_F(PresetFolderTest, ImmediateLoadOfNonChunkBytesChangesNothingAndKeepsTheSlide)
{
    // This variable is the slide's clock. The test moves it by assignment and then advances the
    // slide, so no real time has to pass, and it must stay alive while the slide can run.
    double now = 0.0;
    startSlideBackToDefault(processor, now);
    ASSERT_TRUE(processor.getProgramBank().isHostProgramSlideRunning());
    now = 500.0;
    processor.getProgramBank().advanceHostProgramSlide();
    // Taken in the middle of the slide, so a rejected load that jumped to either end would change
    // it.
    const float halfWay = delayOf(processor);

    // One block has bytes that are no chunk, the other has size 0. Both run against the same
    // slide, so the second also shows that the first left it running.
    for (const auto& bytes : { juce::MemoryBlock("not a chunk", 11), juce::MemoryBlock() })
    {
        EXPECT_FALSE(processor.getPresetLibrary().loadPresetStateInformation(bytes.getData(), (int) bytes.getSize()));
        EXPECT_TRUE(processor.getProgramBank().isHostProgramSlideRunning());
        EXPECT_FLOAT_EQ(delayOf(processor), halfWay);
    }

    // A real preset ends the slide first and then replaces the patch.
    const auto preset = PresetFolders::presetWithDelay(12.0f);
    EXPECT_TRUE(processor.getPresetLibrary().loadPresetStateInformation(preset.getData(), (int) preset.getSize()));
    EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());
    EXPECT_FLOAT_EQ(delayOf(processor), 12.0f);
}

//==============================================================================
TEST_F(PresetFolderTest, ProgramChangeListFollowsFolderChangesButNotInPlaceEdits)
{
    const auto warm = folders.factoryPreset("Warm.jorvqntpreset", 10.0f);
    folders.vouchFor({ warm });
    folders.userPreset("Pad.jorvqntpreset", 20.0f);
    // The first request fills the cache; the later ones show what does and does not make it out of
    // date.
    EXPECT_EQ(namesOf(processor.getPresetLibrary().presetFilesForProgramChanges()), (Names { "Pad.jorvqntpreset", "Warm.jorvqntpreset" }));

    // Added within the same second: the folder's time has sub-second parts.
    // The kernel stamps files from a clock that moves in ticks of up to
    // 10 ms, so the second file is added a few ticks later.
    juce::Thread::sleep(50);
    folders.userPreset("Air.jorvqntpreset", 30.0f);
    EXPECT_EQ(namesOf(processor.getPresetLibrary().presetFilesForProgramChanges()),
              (Names { "Air.jorvqntpreset", "Pad.jorvqntpreset", "Warm.jorvqntpreset" }));

    // A byte edit in place changes no folder's time: the cached list stays,
    // while the editor's list (built anew) drops the altered factory file.
    auto altered = PresetFolders::bytesOf(warm);
    static_cast<char*>(altered.getData())[20] ^= 1;
    overwriteInPlace(warm, altered);
    EXPECT_EQ(namesOf(processor.getPresetLibrary().presetFilesForProgramChanges()),
              (Names { "Air.jorvqntpreset", "Pad.jorvqntpreset", "Warm.jorvqntpreset" }));
    EXPECT_EQ(listed(), (Names { "Air.jorvqntpreset", "Pad.jorvqntpreset" }));

    // Explicit invalidation forces a rebuild although no folder time has changed. The rebuild
    // checks the factory file's digest again and drops it.
    processor.getPresetLibrary().invalidateProgramChangePresetCache();
    EXPECT_EQ(namesOf(processor.getPresetLibrary().presetFilesForProgramChanges()), (Names { "Air.jorvqntpreset", "Pad.jorvqntpreset" }));
}

TEST_F(PresetFolderTest, ProgramChangeListUsesTheSetWhileItHasSlots)
{
    folders.userPreset("Pad.jorvqntpreset", 20.0f);
    const auto other = PresetFolders::write(folders.outside().getChildFile("Far.jorvqntpreset"), PresetFolders::presetWithDelay(5.0f));

    // A set whose slots all lack a path counts as no set.
    folders.setFile().replaceWithText("<JorvQNTPresetSet version=\"1\"><Slot index=\"0\"/></JorvQNTPresetSet>");
    // The one slot has an index but no path, so the list falls back to the merged folders instead
    // of being empty.
    EXPECT_EQ(namesOf(processor.getPresetLibrary().presetFilesForProgramChanges()), (Names { "Pad.jorvqntpreset" }));

    processor.getPresetLibrary().saveActivePresetSetForProgramChanges({ juce::File(), other });
    const auto files = processor.getPresetLibrary().presetFilesForProgramChanges();
    ASSERT_EQ(files.size(), 2u);
    // An empty slot keeps its place as an empty file, so the slot after it stays at index 1 and
    // program numbers do not shift. "Pad" is absent because a set replaces the merged list, and
    // its slots may point outside both folders.
    EXPECT_EQ(files[0], juce::File());
    EXPECT_EQ(files[1], other);

    // Deleting the set file brings the merged list back.
    folders.setFile().deleteFile();
    EXPECT_EQ(namesOf(processor.getPresetLibrary().presetFilesForProgramChanges()), (Names { "Pad.jorvqntpreset" }));
}
} // namespace
