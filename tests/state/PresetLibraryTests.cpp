// The preset library on its own, over a recording stand-in for the state road:
// what it asks of the state store and the program bank when it saves and
// loads a preset, in which order, and under which lock.
#include "plugin/state/PresetLibrary.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using jorv::qnt::PresetLibrary;
using jorv::qnt::test::ScopedTemporaryFolder;

// Records every call, with whether the program-switch lock was held by the
// caller's thread at that moment (another thread cannot take it then).
class RecordingStateAccess final : public jorv::qnt::PresetStateAccess
{
public:
    struct Call
    {
        juce::String what;
        bool switchLockHeld = false;
    };

    // A reference to the fixture's log, so the entries outlive any call and can be read while the
    // library owns the recorder. It also lets the const methods below append to it.
    std::vector<Call>& calls;
    bool parses = true;
    // Five bytes without a terminator; the saving test compares the written file with this block
    // and later expects a file size of 5.
    juce::MemoryBlock currentChunk { "chunk", 5 };

    explicit RecordingStateAccess(std::vector<Call>& log) : calls(log) {}

    void copyCurrentStateToBlock(juce::MemoryBlock& block, bool includeHostProgramSlots, bool keepPresetLocalSettings) override
    {
        note("copy slots=" + juce::String((int) includeHostProgramSlots) + " local=" + juce::String((int) keepPresetLocalSettings));
        // The framework copies an empty block with a null source.
        if (currentChunk.isEmpty())
            block.reset();
        else
            block = currentChunk;
    }
    bool makeStateTreeFromBinary(const void*, int, juce::ValueTree& result) const override
    {
        note("parse");
        // A failed parse leaves result as the caller passed it, so only the return value tells the
        // library to stop.
        if (parses)
            result = juce::ValueTree("Parameters");
        return parses;
    }
    void setStateInformation(const void*, int) override { note("host restore"); }
    bool restoreStateTree(juce::ValueTree tree, bool preserveMotion) override
    {
        note("restore " + tree.getType().toString() + " motion=" + juce::String((int) preserveMotion));
        return true;
    }
    void cancelHostProgramSlide() override { note("cancel slide"); }
    juce::CriticalSection& getHostProgramSwitchLock() override { return switchLock; }

private:
    // Mutable because note() is const, yet has to try the lock.
    mutable juce::CriticalSection switchLock;

    // Probes the lock from a short-lived thread. A juce::CriticalSection can be entered again by
    // the thread that holds it, so trying it here directly would succeed even when the caller has
    // it. The join comes before the flag is read, so the result is settled when the call is
    // logged.
    void note(const juce::String& what) const
    {
        bool takenElsewhere = false;
        std::thread([&] {
            takenElsewhere = switchLock.tryEnter();
            if (takenElsewhere)
                switchLock.exit();
        }).join();
        calls.push_back({ what, ! takenElsewhere });
    }
};

// Member order matters: calls and access must be initialised before library, whose initialiser
// binds the recorder to calls and assigns access. Declared after library, access would be set back
// to null by its own default.
struct PresetLibraryOverRecorder
{
    std::vector<RecordingStateAccess::Call> calls;
    RecordingStateAccess* access = nullptr;
    PresetLibrary library { [this] {
        auto recorder = std::make_unique<RecordingStateAccess>(calls);
        // The raw pointer is taken before ownership passes to the library, and stays usable as
        // long as the library keeps the recorder.
        access = recorder.get();
        return recorder;
    }() };
};

TEST(PresetLibrary, APresetLoadEndsTheSlideThenRestoresKeepingMotionInTurnWithProgramSwitches)
{
    PresetLibraryOverRecorder f;
    const juce::MemoryBlock bytes("preset", 6);
    EXPECT_TRUE(f.library.loadPresetStateInformation(bytes.getData(), (int) bytes.getSize()));

    ASSERT_EQ(f.calls.size(), 3u);
    EXPECT_EQ(f.calls[0].what, "parse");
    EXPECT_EQ(f.calls[1].what, "cancel slide");
    EXPECT_EQ(f.calls[2].what, "restore Parameters motion=1");
    // Only the two steps that change the sound are required to run under the lock; the state of
    // the lock during the parse is left open.
    EXPECT_TRUE(f.calls[1].switchLockHeld);
    EXPECT_TRUE(f.calls[2].switchLockHeld);
}

TEST(PresetLibrary, BytesThatDoNotParseLeaveTheSlideAndTheSoundAlone)
{
    PresetLibraryOverRecorder f;
    f.access->parses = false;
    const juce::MemoryBlock bytes("junk", 4);
    EXPECT_FALSE(f.library.loadPresetStateInformation(bytes.getData(), (int) bytes.getSize()));

    // The one entry is the parse, so neither the slide was cancelled nor a restore tried.
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].what, "parse");
}

TEST(PresetLibrary, SavingWritesThePresetFormOfTheCurrentChunkAndNothingWhenItIsEmpty)
{
    ScopedTemporaryFolder folder;
    PresetLibraryOverRecorder f;
    const auto file = folder.child("Saved/Pad.jorvqntpreset");

    ASSERT_TRUE(f.library.savePresetFile(file));
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].what, "copy slots=0 local=0");
    juce::MemoryBlock written;
    ASSERT_TRUE(file.loadFileAsData(written));
    EXPECT_EQ(written, f.access->currentChunk);

    // From here the recorder hands back an empty block. The save must then report failure and
    // create no file, and the preset saved earlier keeps its 5 bytes.
    f.access->currentChunk.reset();
    const auto other = folder.child("Empty.jorvqntpreset");
    EXPECT_FALSE(f.library.savePresetFile(other));
    EXPECT_FALSE(other.exists());
    EXPECT_EQ(file.getSize(), 5);
}
} // namespace
