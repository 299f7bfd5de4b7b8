// The preset bar's INIT, SAVE and load as the musician reaches them: INIT
// keeps the session, a save that fails says so and keeps the earlier file,
// and loading reads only regular files of a bounded size, without blocking.
#include <gtest/gtest.h>

#include "plugin/state/PresetLibrary.h"
#include "support/EditorFixture.h"
#include "support/EditorHistoryTestAccess.h"
#include "support/FileSizeLimit.h"
#include "support/PresetFolderFixture.h"
#include "support/StateTestSupport.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace jorv::qnt::test;

namespace
{
using Access = JorvQNTStateTestAccess;
using History = JorvQNTEditorHistoryTestAccess;

// The delay that INIT gives, used further down as the starting value that a refused load must
// leave in place.
constexpr float defaultDelay = 54.0f;

TEST_F(EditorTest, InitFromTheBarResetsTheSoundAndKeepsTheSession)
{
    setSlotName(processor, 9, "Verse");
    setSlotState(processor, 9, PresetFolders::presetWithDelay(20.0f));
    Access::putMotionLane(processor, 0, "depth", { { 0.0f, 10.0f }, { 0.5f, 90.0f } });
    // 6 is binary 110, so bits 1 and 2 are set; they are checked below as locks 1 and 2.
    processor.getValueTreeState().state.setProperty("randomPrecludeMask", 6, nullptr);
    processor.getValueTreeState().state.setProperty("midiProgramChangeEnabled", false, nullptr);
    // Moves the delay away from its default, so that INIT has something to reset: 99 must become
    // 54.
    setPlainParameter(processor, "delay", 99.0f);

    auto& e = openEditor();
    const auto loadedFrom = folder.child("presets/Earlier.jorvqntpreset");
    e.editedFromFile = loadedFrom;
    e.initButton.onClick();

    EXPECT_FLOAT_EQ(plainValue("delay"), defaultDelay);
    EXPECT_EQ(processor.getProgramBank().getHostProgramSlot(9).name, "Verse");
    EXPECT_EQ(processor.getProgramBank().getHostProgramSlot(9).state, PresetFolders::presetWithDelay(20.0f));
    EXPECT_TRUE(Access::motionEditLanes(processor)[0].hasMotion);
    // The recorded lane survives INIT, but its playback is muted.
    EXPECT_TRUE(processor.getMotionRecorder().isMotionPlaybackMuted());
    EXPECT_TRUE(Access::randomLocks(processor)[1] && Access::randomLocks(processor)[2]);
    EXPECT_FALSE(processor.getStateStore().getMirroredRootSettings().midiProgramChangeEnabled);

    EXPECT_EQ(e.presetLabel, "INIT");
    EXPECT_EQ(e.presetFile, juce::File());
    EXPECT_EQ(e.editedFromFile, loadedFrom) << "kept for Shift-click's reload";
    const auto& entries = History::entries(processor);
    // Stops the test here if the history is empty, because the next line indexes into it.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[(size_t) History::index(processor)].actionName, "Init preset");
}

TEST_F(EditorTest, SaveWritesThePresetAndMakesItTheCurrentOne)
{
    auto& e = openEditor();
    setPlainParameter(processor, "delay", 31.0f);
    e.savePresetToFile(folder.child("presets/Pad")); // typed without its extension

    const auto file = folder.child("presets/Pad.jorvqntpreset");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_FLOAT_EQ(treeValue(rawTreeOf(PresetFolders::bytesOf(file)), "delay"), 31.0f);
    // A preset file carries the sound without the session's host program slots.
    EXPECT_FALSE(rawTreeOf(PresetFolders::bytesOf(file)).getChildWithName("HostProgramSlots").isValid());
    EXPECT_EQ(e.presetFile, file);
    EXPECT_EQ(e.presetLabel, "Pad");
    EXPECT_FALSE(e.readoutMessage.startsWith("SAVE FAILED"));
}

TEST_F(EditorTest, AFailedSaveIsShownAndKeepsTheEarlierPreset)
{
    struct Case
    {
        const char* what;
        const char* chosen;
        bool fullDisk;
        // The readout names the chosen file in capitals without its extension: Pad.jorvqntpreset
        // gives PAD.
        const char* message;
    };
    const Case cases[] {
        { "a full disk", "presets/Pad.jorvqntpreset", true, "SAVE FAILED / PAD" },
        { "a folder in the file's place", "presets/Folder.jorvqntpreset", false, "SAVE FAILED / FOLDER" },
    };

    auto& e = openEditor();
    folder.child("presets").createDirectory();
    const juce::String earlier = "the earlier preset";
    folder.child("presets/Pad.jorvqntpreset").replaceWithText(earlier);
    folder.child("presets/Folder.jorvqntpreset").createDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto target = folder.child(c.chosen);
        const auto before = PresetFolders::contentOf(target);
        // Cleared so that the message of the previous case can't pass for this one's.
        e.readoutMessage.clear();
        {
            // Held by pointer so that just the full-disk case sets a limit; the end of the block
            // lifts it before the checks read files again.
            std::unique_ptr<ScopedFileSizeLimit> limit;
            // The earlier text is 18 characters long, so files may grow to 28 bytes: enough for
            // what is there, too little for a preset.
            if (c.fullDisk)
                limit = std::make_unique<ScopedFileSizeLimit>((rlim_t) earlier.length() + 10);
            e.savePresetToFile(target);
        }
        EXPECT_EQ(e.readoutMessage, c.message);
        EXPECT_EQ(PresetFolders::contentOf(target), before);
        // A failed save must not adopt the target as the current preset, so label and file stay as
        // they were at opening.
        EXPECT_EQ(e.presetLabel, "INIT");
        EXPECT_EQ(e.presetFile, juce::File());
    }
    EXPECT_EQ(folder.child("presets/Pad.jorvqntpreset").loadFileAsString(), earlier);
    EXPECT_TRUE(folder.child("presets/Folder.jorvqntpreset").isDirectory());
}

// Unblocks a reader stuck on a pipe after a while (by opening and closing its
// other end), so a faulty load fails the test instead of hanging it.
class PipeRescue
{
public:
    // The thread starts in the initialiser list and works on its own copy of the path, so it
    // doesn't depend on the caller's File.
    explicit PipeRescue(const juce::File& pipe)
        : thread([this, path = pipe.getFullPathName().toStdString()] {
              // Three seconds is longer than the two the test allows, so a load that had to be
              // released here still fails the time check.
              const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(3);
              while (! finished.load() && std::chrono::steady_clock::now() < giveUpAt)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              if (finished.load())
                  return;
              // Opening the pipe for writing as well releases a reader waiting for a writer, and
              // closing it gives that reader end of file. O_NONBLOCK keeps this thread from
              // getting stuck itself.
              if (const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK); fd >= 0)
                  ::close(fd);
          })
    {
    }
    ~PipeRescue()
    {
        // Set before the join; otherwise the join would wait out the full three seconds.
        finished.store(true);
        thread.join();
    }

private:
    // Must stay declared before thread: members are initialised in declaration order, and the new
    // thread reads this flag at once.
    std::atomic<bool> finished { false };
    std::thread thread;
};

TEST_F(EditorTest, LoadingReadsOnlyRegularFilesUpTo16MiB)
{
    constexpr juce::int64 limit = 16 * 1024 * 1024;
    const auto preset = PresetFolders::presetWithDelay(33.0f);
    // truncate lengthens the file with zero bytes, so a padded file is still a valid preset at its
    // start and differs in size alone. A paddedTo of 0 leaves the file at its natural length.
    const auto writePreset = [&preset](const juce::File& file, juce::int64 paddedTo) {
        file.replaceWithData(preset.getData(), preset.getSize());
        if (paddedTo > 0)
            EXPECT_EQ(::truncate(file.getFullPathName().toRawUTF8(), (off_t) paddedTo), 0);
    };

    struct Case
    {
        const char* what;
        // Creates the thing to load at the given path, where nothing exists yet.
        std::function<void(const juce::File&)> make;
        bool loads;
    };
    const Case cases[] {
        { "a preset", [&](const juce::File& f) { writePreset(f, 0); }, true },
        { "a preset padded to exactly 16 MiB", [&](const juce::File& f) { writePreset(f, limit); }, true },
        { "a preset padded to one byte past 16 MiB", [&](const juce::File& f) { writePreset(f, limit + 1); }, false },
        { "a pipe", [](const juce::File& f) { ASSERT_EQ(::mkfifo(f.getFullPathName().toRawUTF8(), 0600), 0); }, false },
        { "a folder", [](const juce::File& f) { f.createDirectory(); }, false },
        { "nothing", [](const juce::File&) {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Undoes what an earlier case loaded. After a successful row the delay is 33 and the label
        // "Loaded", which would hide whether the next load was refused. The identity is reset
        // before the editor opens, so that the editor starts from "INIT".
        setPlainParameter(processor, "delay", defaultDelay);
        processor.getPresetLibrary().rememberEditorPresetIdentity({}, {}, "INIT");
        auto& e = openEditor();
        const auto file = folder.child("elsewhere/Loaded.jorvqntpreset");
        // Removes whatever the previous case left at this path, be it a file, a pipe or a folder.
        file.getParentDirectory().deleteRecursively();
        file.getParentDirectory().createDirectory();
        c.make(file);
        // Counted after the reset and the opening, so that a difference can come from the load
        // alone.
        const auto entriesBefore = History::entries(processor).size();

        const auto started = std::chrono::steady_clock::now();
        {
            // Declared before the load so that it is already watching when the load starts. It is
            // joined at the end of the block, which adds at most about one 5 ms sleep to the
            // measured time.
            const PipeRescue rescue(file);
            e.loadPresetFile(file, false);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "the load waited";

        EXPECT_FLOAT_EQ(plainValue("delay"), c.loads ? 33.0f : defaultDelay);
        EXPECT_EQ(e.presetLabel, c.loads ? "Loaded" : "INIT");
        // A refused load must not leave an undo step behind.
        if (! c.loads)
            EXPECT_EQ(History::entries(processor).size(), entriesBefore);
    }
}
} // namespace
