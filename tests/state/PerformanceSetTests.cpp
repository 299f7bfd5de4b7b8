// The performance set file: the bytes the writer produces, what the reader
// accepts, clamps and skips, writes that fail, and hostile files.
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/ProgramBank.h"
#include "support/DecimalCommaLocale.h"
#include "support/FileSizeLimit.h"
#include "support/PresetFolderFixture.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace jorv::qnt::test;
using Access = JorvQNTStateTestAccess;

// Tests either let the library write the set and compare bytes or read it back, or put text in
// place with readText() and look at what the reader makes of it. The suite is parameterised over
// the locale, so number parsing and writing are tried under both.
class PerformanceSetTest : public LocaleIndependentTest
{
protected:
    PresetFolders folders;
    JorvQNTAudioProcessor processor;

    // Bypasses the writer, so malformed text can be tried as well. Several tests call this in a
    // loop and expect the answer for the new text, so the reader must not return a result kept
    // from an earlier call.
    std::vector<juce::File> readText(const juce::String& text)
    {
        folders.setFile().replaceWithText(text);
        return processor.getPresetLibrary().activePresetSetFilesForProgramChanges();
    }

    // Wraps slots in a valid root, so a case in the tests differs in its slots alone.
    static juce::String setOf(const juce::String& slots)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvQNTPresetSet version=\"1\">" + slots + "</JorvQNTPresetSet>";
    }

    // Builds a path and creates nothing. Reader and writer handle slots as paths, and most files
    // named in these tests do not exist.
    juce::File userFile(const char* name) const { return folders.user().getChildFile(name); }

    // Whatever lies in the user folder besides the set itself; a temporary file left by a write
    // would show up here.
    juce::StringArray otherFilesInUserFolder() const { return folders.userFolderNamesBesides({ folders.setFile() }); }
};

TEST_P(PerformanceSetTest, WrittenFileHasItsExactLayout)
{
    // The ampersand and the quotes have to be escaped inside an attribute, and the location
    // outside the user folder forces a full path.
    const auto elsewhere = folders.outside().getChildFile("Far & \"Away\".jorvqntpreset");
    // Slots 1 and 2 are empty and get no element, so the index attribute alone carries the
    // position of the last file.
    processor.getPresetLibrary().saveActivePresetSetForProgramChanges(
        { userFile("Warm Pad.jorvqntpreset"), juce::File(), juce::File(), elsewhere });

    juce::MemoryBlock bytes;
    ASSERT_TRUE(folders.setFile().loadFileAsData(bytes));
    // Pins down the bytes: CRLF line ends, an empty line after the declaration, two spaces of
    // indent, a bare name for a file directly in the user folder and a full path for the other.
    const auto expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                          "\r\n"
                          "<JorvQNTPresetSet version=\"1\">\r\n"
                          "  <Slot index=\"0\" path=\"Warm Pad.jorvqntpreset\"/>\r\n"
                          "  <Slot index=\"3\" path=\""
                        + folders.outside().getFullPathName() + "/Far &amp; &quot;Away&quot;.jorvqntpreset\"/>\r\n"
                          "</JorvQNTPresetSet>\r\n";
    EXPECT_EQ(bytes.toString(), expected);
    EXPECT_TRUE(otherFilesInUserFolder().isEmpty()) << "no temporary file is left";

    const auto read = processor.getPresetLibrary().activePresetSetFilesForProgramChanges();
    // The highest index is 3, so four entries come back, with empty files in the gap.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0], userFile("Warm Pad.jorvqntpreset"));
    EXPECT_EQ(read[1], juce::File());
    EXPECT_EQ(read[2], juce::File());
    EXPECT_EQ(read[3], elsewhere);
}

TEST_P(PerformanceSetTest, WriterKeepsAtMost128SlotsAndMayWriteNone)
{
    std::vector<juce::File> many;
    // userFile() takes a plain pointer. The temporary string lives to the end of the full
    // expression, long enough for the path to be built from it.
    for (int i = 0; i < 130; ++i)
        many.push_back(userFile(("P" + juce::String(i) + ".jorvqntpreset").toRawUTF8()));
    processor.getPresetLibrary().saveActivePresetSetForProgramChanges(many);
    const auto read = processor.getPresetLibrary().activePresetSetFilesForProgramChanges();
    // Of the 130 files, P0 to P127 survive; the last two are dropped without affecting the rest.
    ASSERT_EQ(read.size(), 128u);
    EXPECT_EQ(read[127], many[127]);

    // Trailing empty slots are not written, so they do not come back.
    processor.getPresetLibrary().saveActivePresetSetForProgramChanges({ juce::File(), many[1], juce::File(), juce::File() });
    EXPECT_EQ(processor.getPresetLibrary().activePresetSetFilesForProgramChanges(), (std::vector<juce::File> { juce::File(), many[1] }));

    // With nothing to write, the set is still saved as a valid file with an empty root, and it
    // reads back as no slots.
    processor.getPresetLibrary().saveActivePresetSetForProgramChanges({ juce::File(), juce::File() });
    EXPECT_EQ(folders.setFile().loadFileAsString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<JorvQNTPresetSet version=\"1\"/>\r\n");
    EXPECT_TRUE(processor.getPresetLibrary().activePresetSetFilesForProgramChanges().empty());
}

TEST_P(PerformanceSetTest, WriterCreatesTheUserFolderAndInvalidatesTheList)
{
    folders.user().deleteRecursively();
    // Building the list marks it valid even though the folder is gone and the list is empty. The
    // check below can then put the change to invalid down to the save.
    ASSERT_TRUE(processor.getPresetLibrary().presetFilesForProgramChanges().empty());
    ASSERT_TRUE(processor.getPresetLibrary().isProgramChangePresetCacheValid());

    processor.getPresetLibrary().saveActivePresetSetForProgramChanges({ userFile("A.jorvqntpreset") });
    EXPECT_TRUE(folders.setFile().existsAsFile());
    EXPECT_FALSE(processor.getPresetLibrary().isProgramChangePresetCacheValid());
}

TEST_P(PerformanceSetTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    processor.getPresetLibrary().saveActivePresetSetForProgramChanges({ userFile("Old.jorvqntpreset") });
    const auto old = folders.setFile().loadFileAsString();
    // Builds the list from the old set, so there is a valid one for the failed write to keep.
    ASSERT_TRUE(processor.getPresetLibrary().presetFilesForProgramChanges().size() == 1u);

    // Files may not grow past the old set's size: the new set is written short.
    std::vector<juce::File> longer;
    // One of these names is longer than the 10 bytes of headroom, so a hundred of them cannot fit
    // under the limit.
    for (int i = 0; i < 100; ++i)
        longer.push_back(userFile("A rather long preset name for slot number.jorvqntpreset"));
    {
        // The inner scope lifts the limit again before the checks, so they run under normal
        // conditions.
        const ScopedFileSizeLimit small((rlim_t) old.getNumBytesAsUTF8() + 10);
        processor.getPresetLibrary().saveActivePresetSetForProgramChanges(longer);
    }

    // The old text has to be intact although the new one was cut short, which means the short data
    // never replaced the set file.
    EXPECT_EQ(folders.setFile().loadFileAsString(), old);
    EXPECT_TRUE(otherFilesInUserFolder().isEmpty()) << otherFilesInUserFolder().joinIntoString(", ").toStdString();
    EXPECT_TRUE(processor.getPresetLibrary().isProgramChangePresetCacheValid()) << "a failed write keeps the list";

    // A user folder that cannot be made: nothing is written.
    folders.user().deleteRecursively();
    // A plain file now has the folder's name, so the folder cannot be created. The save must give
    // up and leave that file in place.
    folders.user().replaceWithText("a file where the folder should be");
    processor.getPresetLibrary().saveActivePresetSetForProgramChanges({ userFile("A.jorvqntpreset") });
    EXPECT_TRUE(folders.user().existsAsFile());
}

TEST_P(PerformanceSetTest, ReaderOrdersClampsAndSkipsSlots)
{
    struct Case
    {
        const char* what;
        juce::String slots;
        std::vector<const char*> expected; // names in the user folder; "" for an empty slot
    };
    // The result is as long as the highest index used plus one, so index 300 becomes 127 and gives
    // 128 entries. "  +2x" reads as 2 and "1.9" as 1. Where the index is missing, the number of
    // slots accepted so far is used: a gets 0, the two without a usable path are skipped, and b
    // gets 1. "Index" counts as missing for the same reason, and "Path" as no path.
    const Case cases[] {
        { "equal indexes: the later wins", R"(<Slot index="5" path="a.jorvqntpreset"/><Slot index="5" path="b.jorvqntpreset"/><Slot index="2" path="c.jorvqntpreset"/>)",
          { "", "", "c.jorvqntpreset", "", "", "b.jorvqntpreset" } },
        { "above 127", R"(<Slot index="300" path="a.jorvqntpreset"/>)", [] { std::vector<const char*> v(128, ""); v[127] = "a.jorvqntpreset"; return v; }() },
        { "negative", R"(<Slot index="-4" path="a.jorvqntpreset"/><Slot index="1" path="b.jorvqntpreset"/>)", { "a.jorvqntpreset", "b.jorvqntpreset" } },
        { "no digits", R"(<Slot index="abc" path="a.jorvqntpreset"/>)", { "a.jorvqntpreset" } },
        { "atoi rules", R"(<Slot index="  +2x" path="a.jorvqntpreset"/><Slot index="1.9" path="b.jorvqntpreset"/>)", { "", "b.jorvqntpreset", "a.jorvqntpreset" } },
        { "huge number", R"(<Slot index="99999999999999999999" path="a.jorvqntpreset"/>)", [] { std::vector<const char*> v(128, ""); v[127] = "a.jorvqntpreset"; return v; }() },
        { "missing indexes count accepted slots", R"(<Slot path="a.jorvqntpreset"/><Slot/><Slot path="  "/><Slot path="b.jorvqntpreset"/><Slot path="c.jorvqntpreset"/>)",
          { "a.jorvqntpreset", "b.jorvqntpreset", "c.jorvqntpreset" } },
        { "tag names in any case", R"(<SLOT index="1" path="a.jorvqntpreset"/><slot index="0" path="b.jorvqntpreset"/><Other index="2" path="c.jorvqntpreset"/>)",
          { "b.jorvqntpreset", "a.jorvqntpreset" } },
        { "attribute names are exact", R"(<Slot index="0" path="a.jorvqntpreset"/><Slot Index="5" path="b.jorvqntpreset"/><Slot index="3" Path="c.jorvqntpreset"/>)",
          { "a.jorvqntpreset", "b.jorvqntpreset" } },
        { "trimmed path", R"(<Slot index="0" path="  a.jorvqntpreset  "/>)", { "a.jorvqntpreset" } },
    };
    for (const auto& c : cases)
    {
        std::vector<juce::File> expected;
        for (const char* name : c.expected)
            expected.push_back(juce::String(name).isEmpty() ? juce::File() : userFile(name));
        // Comparing whole vectors checks the length too, so a surplus empty slot at the end would
        // fail the case.
        EXPECT_EQ(readText(setOf(c.slots)), expected) << c.what;
    }
}

TEST_P(PerformanceSetTest, ReaderResolvesRelativeHomeAndAbsolutePaths)
{
    // Covers the path forms in one set: relative to the user folder, relative to the home folder,
    // absolute, with a step upwards, and with XML character references.
    const auto read = readText(setOf(R"(<Slot index="0" path="sub/deeper/a.jorvqntpreset"/>)"
                                     R"(<Slot index="1" path="~/b.jorvqntpreset"/>)"
                                     R"(<Slot index="2" path="/abs/c.jorvqntpreset"/>)"
                                     R"(<Slot index="3" path="sub/../d.jorvqntpreset"/>)"
                                     R"(<Slot index="4" path="Caf&#233; &amp; Bar.jorvqntpreset"/>)"));
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0], folders.user().getChildFile("sub").getChildFile("deeper").getChildFile("a.jorvqntpreset"));
    EXPECT_EQ(read[1], juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("b.jorvqntpreset"));
    EXPECT_EQ(read[2], juce::File("/abs/c.jorvqntpreset"));
    // The ".." is resolved, so the file equals one named directly in the user folder.
    EXPECT_EQ(read[3], userFile("d.jorvqntpreset"));
    // Character reference 233 is the accented e, spelled here as its two UTF-8 bytes.
    EXPECT_EQ(read[4], userFile(juce::CharPointer_UTF8("Caf\xc3\xa9 & Bar.jorvqntpreset")));

    // Round trip: a sub-folder file is written by full path and comes back.
    processor.getPresetLibrary().saveActivePresetSetForProgramChanges(read);
    EXPECT_EQ(processor.getPresetLibrary().activePresetSetFilesForProgramChanges(), read);
}

TEST_P(PerformanceSetTest, AnythingButASetFileReadsAsNoSet)
{
    // Each text misses being a set in its own way: empty, no markup, another root tag, a root that
    // is never closed, declared entities, and 200000 open elements.
    const juce::String cases[] {
        "",
        "not xml at all",
        "<Other><Slot index=\"0\" path=\"a.jorvqntpreset\"/></Other>",
        "<jorvqntpresetset><Slot index=\"0\" path=\"a.jorvqntpreset\"/>",
        // Entities declared in a document type are never expanded.
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<JorvQNTPresetSet><Slot index=\"0\" path=\"&b;\"/></JorvQNTPresetSet>",
        // Nesting a recursive parser would follow far down the stack.
        juce::String::repeatedString("<JorvQNTPresetSet>", 200000),
    };
    for (const auto& text : cases)
        EXPECT_TRUE(readText(text).empty()) << text.substring(0, 60);

    // The root tag in lower case is accepted; comments and processing
    // instructions are not nesting.
    EXPECT_EQ(readText("<?xml version=\"1.0\"?><!-- <a><b><c> --><jorvqntpresetset><![CDATA[<x>]]><Slot index=\"0\" path=\"a.jorvqntpreset\"/></jorvqntpresetset>"),
              (std::vector<juce::File> { userFile("a.jorvqntpreset") }));

    // A file past 16 MiB is not read at all.
    {
        // An existing file is opened with the position at its end, so the stream goes back to 0
        // and truncates before writing. The block closes the stream, so the data is on disk before
        // the read below.
        juce::FileOutputStream out(folders.setFile());
        out.setPosition(0);
        out.truncate();
        out << setOf("<Slot index=\"0\" path=\"a.jorvqntpreset\"/>");
        // Spaces after the root are still well-formed XML, so the size alone is what makes the
        // reader refuse a file that begins with a valid slot.
        out.writeRepeatedByte(' ', 16 * 1024 * 1024);
    }
    EXPECT_TRUE(processor.getPresetLibrary().activePresetSetFilesForProgramChanges().empty());

    // Nor is a folder, or a device behind a link.
    folders.setFile().deleteFile();
    // The path now exists but is a folder, so a test for mere existence would not be enough to
    // decide whether to read it.
    folders.setFile().createDirectory();
    EXPECT_TRUE(processor.getPresetLibrary().activePresetSetFilesForProgramChanges().empty());
    folders.setFile().deleteRecursively();
    // The link would supply zeros without end, so the reader has to turn it down before reading.
    // The overload that takes the folder as an argument is held to the same rule below.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(folders.setFile(), true));
    EXPECT_TRUE(processor.getPresetLibrary().activePresetSetFilesForProgramChanges().empty());
    EXPECT_TRUE(processor.getPresetLibrary().activePresetSetFilesForProgramChanges(folders.user(), juce::File()).empty());
}

// Tests written with TEST_P run only once the suite is instantiated, so this line is what puts the
// tests above into the run, once per locale.
JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(PerformanceSetTest);
} // namespace
