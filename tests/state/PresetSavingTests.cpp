// Saving a preset file: the bytes are the preset form of the state chunk (no
// host program data, no preset-local settings), an existing file is replaced
// whole, and every failing write leaves the file that was there untouched.
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/ProgramBank.h"
#include "support/DecimalCommaLocale.h"
#include "support/FileSizeLimit.h"
#include "support/PresetFolderFixture.h"
#include "support/PresetLocalProperties.h"
#include "support/StateTestSupport.h"
#include "plugin/state/PresetFileAccess.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace jorv::qnt::test;
using Access = JorvQNTStateTestAccess;

class PresetSavingTest : public LocaleIndependentTest
{
public:
    PresetFolders folders;
    JorvQNTAudioProcessor processor;

    juce::File userFile(const char* name) const { return folders.user().getChildFile(name); }

    juce::StringArray filesBesides(std::initializer_list<juce::File> expected) const { return folders.userFolderNamesBesides(expected); }

    // A session with everything a preset must leave out: named and filled
    // host programs, and every kind of preset-local setting.
    void makeSessionWithProgramsAndLocalSettings()
    {
        for (int i = 1; i < 128; ++i)
            setSlotName(processor, i, "Program " + juce::String(i));
        setSlotState(processor, 4, chunkOf(processor, false, false));
        processor.getAudioEngine().setManualTempoBpm(97.0);
        processor.getAudioEngine().setDryAuditionEnabled(true);
        processor.getAudioEngine().setMidiControlLane(1, { 2, 74, 5, 10.0f, 90.0f, 300.0f, 7 });
        auto root = processor.getValueTreeState().state;
        root.setProperty("randomPrecludeMask", 9, nullptr);
        root.setProperty("midiPresetNoteChannel", 5, nullptr);
        setPlainParameter(processor, "delay", 71.0f);
    }
};

TEST_P(PresetSavingTest, ThePresetFileIsThePresetFormOfTheStateChunk)
{
    makeSessionWithProgramsAndLocalSettings();
    const auto file = userFile("Saved.jorvqntpreset");
    ASSERT_TRUE(processor.getPresetLibrary().savePresetFile(file));

    // The chunk's layout: magic, the text's length, the text, a NUL.
    const auto bytes = PresetFolders::bytesOf(file);
    ASSERT_GT(bytes.getSize(), 9u);
    const auto* data = static_cast<const unsigned char*>(bytes.getData());
    EXPECT_EQ(std::memcmp(data, "VC2!", 4), 0);
    EXPECT_EQ((size_t) juce::ByteOrder::littleEndianInt(data + 4), bytes.getSize() - 9);
    EXPECT_EQ(data[bytes.getSize() - 1], 0);

    const auto tree = rawTreeOf(bytes);
    ASSERT_TRUE(tree.hasType("Parameters"));
    for (const auto& name : presetLocalPropertyNames())
        EXPECT_FALSE(tree.hasProperty(name)) << name;
    EXPECT_FALSE(tree.hasProperty("hostProgramIndex"));
    EXPECT_FALSE(tree.getChildWithName("HostProgramSlots").isValid());

    // What a preset keeps.
    const std::pair<const char*, int> schemas[] { { "lfoDestSchema", 8 },    { "lfoWaveSchema", 3 },    { "lfoParamSchema", 4 },
                                                  { "envDestSchema", 10 },   { "keyTrackDestSchema", 7 }, { "coreParamSchema", 2 },
                                                  { "inputFilterWindowSchema", 2 } };
    for (const auto& [name, version] : schemas)
        EXPECT_EQ((int) tree.getProperty(name), version) << name;
    for (const char* kept : { "stereoMirrorVisualSwapped", "blobLeftX", "blobRightY", "delaySideScope", "widthRightActive" })
        EXPECT_TRUE(tree.hasProperty(kept)) << kept;
    EXPECT_FLOAT_EQ(treeValue(tree, "delay"), 71.0f);

    // And it loads as a preset.
    JorvQNTAudioProcessor other;
    ASSERT_TRUE(other.getPresetLibrary().loadPresetStateInformation(bytes.getData(), (int) bytes.getSize()));
    EXPECT_FLOAT_EQ(plainValue(other, "delay"), 71.0f);
}

TEST_P(PresetSavingTest, AnExistingPresetIsReplacedWholeAndTheProgramListIsRebuilt)
{
    const auto file = userFile("Pad.jorvqntpreset");
    juce::MemoryBlock longer;
    longer.setSize(200000, true); // far longer than any preset: nothing of it may remain
    file.replaceWithData(longer.getData(), longer.getSize());
    (void) processor.getPresetLibrary().presetFilesForProgramChanges();
    ASSERT_TRUE(processor.getPresetLibrary().isProgramChangePresetCacheValid());

    setPlainParameter(processor, "delay", 12.0f);
    ASSERT_TRUE(processor.getPresetLibrary().savePresetFile(file));
    const auto bytes = PresetFolders::bytesOf(file);
    EXPECT_LT(bytes.getSize(), 200000u);
    EXPECT_FLOAT_EQ(treeValue(rawTreeOf(bytes), "delay"), 12.0f);
    EXPECT_TRUE(filesBesides({ file }).isEmpty()) << filesBesides({ file }).joinIntoString(", ");
    EXPECT_FALSE(processor.getPresetLibrary().isProgramChangePresetCacheValid());

    // A folder that does not exist yet is made.
    const auto nested = folders.user().getChildFile("New/Deeper/Lead.jorvqntpreset");
    ASSERT_TRUE(processor.getPresetLibrary().savePresetFile(nested));
    EXPECT_TRUE(nested.existsAsFile());
}

// Each failure: the save reports it, the file or folder at the target is as
// it was, no temporary file is left, and the program list stays valid.
TEST_P(PresetSavingTest, AFailingWriteLeavesTheTargetUntouched)
{
    const juce::String oldText = "the musician's earlier preset";
    struct Case
    {
        const char* what;
        std::function<juce::File(const PresetSavingTest&, const juce::String& oldText)> target;
        bool limitFileSize;
    };
    const Case cases[] {
        { "a full disk, with the earlier preset in place",
          [](const PresetSavingTest& t, const juce::String& text) {
              const auto file = t.userFile("Pad.jorvqntpreset");
              file.replaceWithText(text);
              return file;
          },
          true },
        { "a folder where the file should go",
          [](const PresetSavingTest& t, const juce::String& text) {
              const auto file = t.userFile("Folder.jorvqntpreset");
              file.createDirectory();
              file.getChildFile("inside.txt").replaceWithText(text);
              return file;
          },
          false },
        { "an empty folder where the file should go",
          [](const PresetSavingTest& t, const juce::String&) {
              const auto file = t.userFile("Empty.jorvqntpreset");
              file.createDirectory();
              return file;
          },
          false },
        { "a file where the folder should be",
          [](const PresetSavingTest& t, const juce::String& text) {
              t.userFile("NotAFolder").replaceWithText(text);
              return t.userFile("NotAFolder/Pad.jorvqntpreset");
          },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        folders.user().deleteRecursively();
        folders.user().createDirectory();
        const auto target = c.target(*this, oldText);
        const bool wasFolder = target.isDirectory();
        const auto before = PresetFolders::contentOf(target);
        const auto blocker = target.getParentDirectory();
        (void) processor.getPresetLibrary().presetFilesForProgramChanges();
        ASSERT_TRUE(processor.getPresetLibrary().isProgramChangePresetCacheValid());

        bool saved = true;
        {
            std::unique_ptr<ScopedFileSizeLimit> fullDisk;
            if (c.limitFileSize)
                fullDisk = std::make_unique<ScopedFileSizeLimit>((rlim_t) oldText.length() + 10);
            saved = processor.getPresetLibrary().savePresetFile(target);
        }

        EXPECT_FALSE(saved);
        EXPECT_EQ(target.isDirectory(), wasFolder);
        EXPECT_EQ(PresetFolders::contentOf(target), before);
        if (target.existsAsFile())
            EXPECT_EQ(target.loadFileAsString(), oldText);
        if (blocker.existsAsFile())
            EXPECT_EQ(blocker.loadFileAsString(), oldText);
        const auto others = filesBesides({ target, blocker, target.getChildFile("inside.txt") });
        EXPECT_TRUE(others.isEmpty()) << others.joinIntoString(", ");
        EXPECT_TRUE(processor.getPresetLibrary().isProgramChangePresetCacheValid());
    }

    EXPECT_FALSE(processor.getPresetLibrary().savePresetFile(juce::File()));
}

// The replacing write itself, for data that stays in the stream's 8192-byte
// buffer until the flush and for data written through it: cut short by a full
// disk, it fails and the target keeps its bytes; with room, the target holds
// the data.
TEST_P(PresetSavingTest, AReplacingWriteCutShortIsAFailure)
{
    const juce::String earlier = "earlier bytes";
    const auto target = userFile("Target.jorvqntpreset");
    for (const size_t size : { (size_t) 1, (size_t) 100, (size_t) 8191, (size_t) 8192, (size_t) 100000 })
    {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        target.replaceWithText(earlier);
        juce::MemoryBlock data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = (char) ('a' + i % 26);

        bool written = true;
        {
            const ScopedFileSizeLimit fullDisk((rlim_t) size - 1);
            written = jorv::qnt::presetfiles::replaceFileWithData(target, data.getData(), data.getSize(), 8192);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(target.loadFileAsString(), earlier);
        EXPECT_TRUE(filesBesides({ target }).isEmpty()) << filesBesides({ target }).joinIntoString(", ");

        EXPECT_TRUE(jorv::qnt::presetfiles::replaceFileWithData(target, data.getData(), data.getSize(), 8192));
        EXPECT_EQ(PresetFolders::bytesOf(target), data);
    }
}

JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(PresetSavingTest);
} // namespace
