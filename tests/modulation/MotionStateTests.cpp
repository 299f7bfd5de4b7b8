/*
 * Checks how captured motion is written into the plugin's state chunk and read back from it. The
 * tests feed a processor crafted XML or put lanes straight into it, save a chunk, and then compare
 * the MotionCapture tree or the lanes of a processor that loaded it. Lanes are looked at in two
 * forms: edit lanes, whose points carry seconds, beats and a value, and runtime lanes, which hold
 * sorted phases for playback. Number text is also tried under a decimal-comma locale, because
 * points are separated by commas and must keep a point as decimal mark.
 */
#include "plugin/modulation/MotionPointText.h"
#include "support/DecimalCommaLocale.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

// A namespace of its own keeps the using-directives below out of the test
// files compiled in the same batch.
namespace motion_state_tests
{
using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Access = JorvQNTStateTestAccess;

namespace
{
// Takes a new snapshot on each call, so the result shows the state at that moment. The tree is
// invalid when the chunk holds no MotionCapture child, which the tests read as "no motion saved".
juce::ValueTree motionOf(JorvQNTAudioProcessor& processor)
{
    return rawTreeOf(chunkOf(processor)).getChildWithName("MotionCapture");
}

// Goes through setStateInformation, so the text meets the same parsing and clamping as any
// restored state. The XML is pasted in unescaped and must be well formed.
void loadText(JorvQNTAudioProcessor& processor, const juce::String& motionXml)
{
    const auto chunk = chunkOfText("<Parameters>" + motionXml + "</Parameters>");
    processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
}
} // namespace

TEST(MotionPointText, SixDecimalsHalvesAwayFromZeroAndASignedZero)
{
    // The expected text is the same in both passes: the process locale must not leak into the
    // output. The scope object lives for one pass, so each locale ends before the next begins.
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
    const ScopedProcessLocale scope(locale);
    struct Case
    {
        double x;
        const char* text;
    };
    // 127.9999996 checks that rounding carries into the whole part, and 1e20 is beyond a 64-bit
    // integer, so it can't pass through one. A tiny negative keeps its sign after rounding to
    // zero, while NaN is written as plain zero.
    for (const auto& c : { Case { 0.25, "0.250000" }, Case { -10.5, "-10.500000" }, Case { 0.0, "0.000000" },
                           Case { 0.0000005, "0.000001" }, Case { -0.0000004, "-0.000000" }, Case { 127.9999996, "128.000000" },
                           Case { 0.999999, "0.999999" }, Case { 1.0e20, "100000000000000000000.000000" },
                           Case { std::numeric_limits<double>::quiet_NaN(), "0.000000" } })
        EXPECT_EQ(sixDecimalText(c.x), juce::String(c.text)) << c.x;
    }
}

TEST(MotionState, AFreshStateHasNoMotionAndAMutedEmptyRecorderReadsBackUnmuted)
{
    JorvQNTAudioProcessor processor;
    EXPECT_FALSE(motionOf(processor).isValid());

    // Muted while the only lane still records: the lane is not saved, the mute is.
    auto& recorder = processor.getMotionRecorder();
    recorder.setMotionRecordArmed(true);
    // Moving a parameter while armed is what opens the recording lane; the order of these two
    // calls matters.
    processor.getValueTreeState().getParameter("depth")->setValueNotifyingHost(0.9f);
    ASSERT_EQ(recorder.getRecordingLaneCount(), 1);
    recorder.setMotionMuted(true);
    ASSERT_TRUE(recorder.isMotionPlaybackMuted());
    const auto motion = motionOf(processor);
    // The mute alone is enough for a MotionCapture tree to be written, even with no Lane child in
    // it.
    ASSERT_TRUE(motion.isValid());
    EXPECT_TRUE((bool) motion.getProperty("muted"));
    EXPECT_EQ((int) motion.getProperty("version"), 2);
    EXPECT_EQ(motion.getNumChildren(), 0);

    JorvQNTAudioProcessor restored;
    const auto chunk = chunkOf(processor);
    restored.setStateInformation(chunk.getData(), (int) chunk.getSize());
    EXPECT_FALSE(restored.getMotionRecorder().isMotionPlaybackMuted()) << "no lane was loaded";
}

TEST(MotionState, ACraftedCaptureIsSavedBackInTheWritersForm)
{
    JorvQNTAudioProcessor processor;
    // Two of the six children survive. lfo1Page is not motion-capable, Other is not a Lane, one
    // parameterId is empty, and outputGain's only point has no colon, which leaves that lane
    // without points. The delay and laneRight lanes load, with their odd values corrected.
    loadText(processor, "<MotionCapture muted=\"1\">"
                        "<Lane index=\"7\" parameterId=\"lfo1Page\" loopSeconds=\"1\" points=\"0.1:2\"/>"
                        "<Other parameterId=\"depth\" points=\"0.1:2\"/>"
                        "<Lane parameterId=\"\" points=\"0.1:2\"/>"
                        "<Lane parameterId=\"outputGain\" loopSeconds=\"500\" points=\"0.5\"/>"
                        "<Lane index=\"30\" targetKind=\"4\" parameterId=\"delay\" loopSeconds=\"0.001\" points=\" 0.25:10 , 0.75:-10.5\"/>"
                        "<Lane parameterId=\"laneRight\" loopSeconds=\"80\" syncRecorded=\"1\" loopBeats=\"5000\" syncOffsetBeats=\"-3\" "
                        "points=\"0.5:1e-7\"/>"
                        "</MotionCapture>");
    EXPECT_EQ(processor.getMotionRecorder().getActiveLaneCount(), 2);
    EXPECT_TRUE(processor.getMotionRecorder().isMotionPlaybackMuted());

    const auto motion = motionOf(processor);
    ASSERT_EQ(motion.getNumChildren(), 2);
    EXPECT_TRUE((bool) motion.getProperty("muted"));

    const auto first = motion.getChild(0);
    // Listed in the order the writer sets them, since names are compared by position. The crafted
    // index 30 becomes 0, targetKind 4 is replaced by the kind that belongs to "delay", and
    // loopSeconds 0.001 rises to the 0.02 minimum. The beat and sync properties absent from the
    // input come out as zeros.
    const std::vector<std::pair<const char*, juce::String>> expectedFirst {
        { "index", "0" }, { "parameterId", "delay" }, { "targetKind", "1" }, { "targetPrimary", "0" }, { "targetSecondary", "-1" },
        { "loopSeconds", "0.02" }, { "loopBeats", "0.0" }, { "syncOffsetBeats", "0.0" }, { "syncRecorded", "0" },
        { "points", "0.250000:10.000000,0.750000:-10.500000" }
    };
    // Must stop the test on a mismatch, because the loop below reads properties by index.
    ASSERT_EQ(first.getNumProperties(), (int) expectedFirst.size());
    for (size_t i = 0; i < expectedFirst.size(); ++i)
    {
        EXPECT_EQ(first.getPropertyName((int) i).toString(), expectedFirst[i].first) << "property order";
        EXPECT_EQ(first.getProperty(expectedFirst[i].first).toString(), expectedFirst[i].second) << expectedFirst[i].first;
    }

    const auto second = motion.getChild(1);
    EXPECT_EQ((int) second.getProperty("index"), 1) << "lanes are packed";
    EXPECT_EQ((int) second.getProperty("targetKind"), 6);
    EXPECT_EQ((int) second.getProperty("targetPrimary"), 4);
    EXPECT_EQ((int) second.getProperty("targetSecondary"), 1);
    // The upper limits: 80 seconds come back as 60, and 5000 beats as 1024.
    EXPECT_DOUBLE_EQ((double) second.getProperty("loopSeconds"), 60.0);
    EXPECT_DOUBLE_EQ((double) second.getProperty("loopBeats"), 1024.0);
    EXPECT_DOUBLE_EQ((double) second.getProperty("syncOffsetBeats"), 0.0) << "read clamped to 0..1024";
    EXPECT_TRUE((bool) second.getProperty("syncRecorded"));
    // 1e-7 is read as a number but is less than half of the sixth decimal, so it is written as
    // zero.
    EXPECT_EQ(second.getProperty("points").toString(), "0.500000:0.000000");
}

TEST(MotionState, MalformedPointsLoadWhatIsValid)
{
    const ScopedProcessLocale commaLocale(ProcessLocale::decimalComma);
    juce::String many;
    // Phases rise as i / 3000 and values count up, so the points are already in order when the
    // limit of 2048 cuts them off.
    for (int i = 0; i < 3000; ++i)
        many << (i > 0 ? "," : "") << juce::String((double) i / 3000.0, 6) << ":" << i;

    struct Case
    {
        const char* name;
        juce::String points;
        std::vector<std::pair<float, float>> expected; // phase, value of the loaded points, sorted as they play
        // The full number of loaded points. It may exceed the size of expected, as in the
        // 3000-point case, where only the first point is compared.
        size_t count;
    };
    // A point needs a colon, but the number on either side may be empty: ":" loads as 0:0, while
    // "0.5" is dropped. 1e39 is finite as a double but overflows a float, so it goes the way of
    // inf. Times are clamped before sorting: 1.5 becomes 0.999999, and -0.5 becomes 0 and moves to
    // the front.
    const std::vector<Case> cases {
        { "missing colon; empty numbers read as 0", "0.5,0.25:3,:,0.75:", { { 0.0f, 0.0f }, { 0.25f, 3.0f }, { 0.75f, 0.0f } }, 3 },
        { "non-finite numbers", "nan:1,0.2:inf,0.3:-inf,0.4:1e39,0.6:2", { { 0.6f, 2.0f } }, 1 },
        { "t outside 0..1", "1.5:2,-0.5:1", { { 0.0f, 1.0f }, { 0.999999f, 2.0f } }, 2 },
        { "unsorted times", "0.9:9,0.1:1,0.5:5", { { 0.1f, 1.0f }, { 0.5f, 5.0f }, { 0.9f, 9.0f } }, 3 },
        { "trailing text after the numbers", "0.2abc:4xyz", { { 0.2f, 4.0f } }, 1 },
        { "3000 points stop at 2048", many, { { 0.0f, 0.0f } }, 2048 },
        { "nothing valid", ",,0.5, 0.25 ;3", {}, 0 },
    };

    for (const auto& c : cases)
    {
        JorvQNTAudioProcessor processor;
        loadText(processor, "<MotionCapture><Lane parameterId=\"mix\" loopSeconds=\"2\" points=\"" + c.points + "\"/></MotionCapture>");
        const auto& lane = Access::motionEditLanes(processor)[0];
        // A lane with no valid point is not kept as an empty one: its slot stays unused.
        if (c.count == 0)
        {
            EXPECT_TRUE(lane.parameterId.isEmpty()) << c.name;
            EXPECT_EQ(processor.getMotionRecorder().getActiveLaneCount(), 0) << c.name;
            continue;
        }
        ASSERT_EQ(lane.points.size(), c.count) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            // Edit points hold seconds, so the phase is scaled by the two-second loop: phase 0.25
            // is expected at 0.5 s.
            EXPECT_NEAR(lane.points[i].seconds, 2.0f * c.expected[i].first, 1.0e-5f) << c.name << " point " << i;
            EXPECT_FLOAT_EQ(lane.points[i].value, c.expected[i].second) << c.name << " point " << i;
        }
        const auto& runtime = Access::motionRuntimeLanes(processor)[0];
        EXPECT_EQ(runtime.count.load(), (int) c.count) << c.name;
        // Equal neighbours are allowed; only a step backwards in phase would fail.
        for (int k = 1; k < runtime.count.load(); ++k)
            EXPECT_LE(runtime.phases[(size_t) k - 1].load(), runtime.phases[(size_t) k].load()) << c.name << ": played sorted";
    }
}

TEST(MotionState, RecordedLanesRoundTripAndARecordingLaneIsNotSaved)
{
    JorvQNTAudioProcessor processor;
    Access::putMotionLane(processor, 0, "depth", { { 0.1f, 20.0f }, { 0.7f, -90.5f } }, 1.7f);
    Access::putMotionLane(processor, 1, "customTapSkew", { { 0.3f, 0.25f } }, 3.0f);
    jorv::qnt::MotionEditLane synced;
    synced.parameterId = "lfo6Phase";
    synced.target = jorv::qnt::motionTargetForParameterId("lfo6Phase");
    synced.hasMotion = true;
    synced.syncRecorded = true;
    synced.loopSeconds = 2.0f;
    synced.loopBeats = 4.0f;
    synced.syncOffsetBeats = 1.25f;
    // Each point is seconds, beats, value. Both seconds are 0, so the beat 3 checked after the
    // restore can only have come from the beats: 3 of 4 is saved as phase 0.75.
    synced.points = { { 0.0f, 1.0f, 5.0f }, { 0.0f, 3.0f, -5.0f } };
    processor.getMotionRecorder().setMotionLane(2, synced);
    // Copied from lane 0 so that it has points of its own; it is left out of the save although it
    // is not empty.
    auto recording = Access::motionEditLanes(processor)[0];
    recording.parameterId = "mix";
    recording.recording = true;
    processor.getMotionRecorder().setMotionLane(3, recording);

    const auto saved = chunkOf(processor);
    JorvQNTAudioProcessor restored;
    restored.setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(restored.getMotionRecorder().getActiveLaneCount(), 3);
    EXPECT_FALSE(restored.getMotionRecorder().hasMotionForParameter("mix")) << "still recording when saved";
    // Compares whole chunks, so the six-decimal text and the clamped values must not drift on a
    // second save.
    EXPECT_EQ(chunkOf(restored), saved) << "save, restore, save again";

    const auto& lane = Access::motionEditLanes(restored)[2];
    EXPECT_TRUE(lane.syncRecorded);
    EXPECT_FLOAT_EQ(lane.loopBeats, 4.0f);
    EXPECT_FLOAT_EQ(lane.syncOffsetBeats, 1.25f);
    EXPECT_FLOAT_EQ(lane.points[1].beats, 3.0f);
    // Beat 3.25 is beat 2 of the four-beat loop that starts at 1.25.
    const auto played = Access::playedMotionOffset(restored, 2, 0.0, 3.25);
    ASSERT_TRUE(played.has_value());
    EXPECT_NEAR(*played, 0.0f, 1.0e-6f) << "halfway from +5 at beat 1 to -5 at beat 3";
}

TEST(MotionState, RestoringWhileAudioPlaysKeepsTheRuntimeLanesInPlace)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    auto* lanesBefore = &Access::motionRuntimeLanes(processor);
    Access::putMotionLane(processor, 0, "depth", { { 0.0f, 20.0f } });
    // A state without a MotionCapture child must clear the motion already there, not leave it
    // running.
    const auto empty = chunkOfText("<Parameters/>");
    processor.setStateInformation(empty.getData(), (int) empty.getSize());
    EXPECT_EQ(&Access::motionRuntimeLanes(processor), lanesBefore) << "the lanes are emptied in place, never freed";
    EXPECT_FALSE(Access::motionRuntimeLanes(processor)[0].active.load());
    EXPECT_EQ(processor.getMotionRecorder().getActiveLaneCount(), 0);
    EXPECT_EQ(processor.getMotionRecorder().getMotionGeneration() > 0, true);
}
} // namespace motion_state_tests
