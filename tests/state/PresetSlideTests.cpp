// Gliding from one patch into the next: the glide length with and without
// tempo sync, the smoothstep curve, what changes only at the end, landing the
// target in full, the random locks, the host's gestures, and a project saved
// mid-slide. The clock is stepped by hand and the timer step called directly.
#include "plugin/state/ProgramBank.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Access = JorvQNTStateTestAccess;
using namespace jorv::qnt::test;

// Values here are the host's 0 to 1 range, unlike plainValue(), which the tests use for switches
// and choices: a delay of 0.6 here is 76.2 on the 0 to 127 scale.
float normalisedValue(JorvQNTAudioProcessor& processor, const char* id)
{
    return processor.getValueTreeState().getParameter(id)->getValue();
}

void setNormalised(JorvQNTAudioProcessor& processor, const char* id, float value)
{
    processor.getValueTreeState().getParameter(id)->setValueNotifyingHost(value);
}

// A plain step of the 0..127 controls (0.01) in normalised terms: the
// parameters keep their values on that grid.
constexpr float gridTolerance = 0.5f * 0.01f / 127.0f + 1.0e-6f;

// Two processors take part: processor runs the slide under the stepped clock, while target is only
// edited to produce the patch that is slid to.
class PresetSlide : public ::testing::Test
{
protected:
    // Must match the default startMs of stepTo(), which counts elapsed time from this value.
    double now = 10000.0;
    JorvQNTAudioProcessor processor;
    JorvQNTAudioProcessor target;

    // The clock reads the member at each call, so assigning now is enough to move time for the
    // slide.
    void SetUp() override { processor.setMillisecondClock([this] { return now; }); }

    // The target processor's patch as a program slot holds it.
    juce::MemoryBlock targetPatch() { return chunkOf(target, false, false); }

    // Sets the length choice first, because applying the patch is what starts the slide. Returns
    // whether the patch was accepted, not whether a slide is running: with 0 ms it is true and
    // nothing runs.
    bool startSlide(int durationMs)
    {
        processor.getProgramBank().setPresetSlideDurationMs(durationMs);
        return processor.getProgramBank().applyHostProgramState(targetPatch());
    }

    // Sets the time absolutely from startMs, not relative to the last step, then runs one timer
    // step. The default fits only slides started while now was still 10000.
    void stepTo(double elapsedMs, double startMs = 10000.0)
    {
        now = startMs + elapsedMs;
        processor.getProgramBank().advanceHostProgramSlide();
    }
};

TEST_F(PresetSlide, ZeroAppliesAtOnce)
{
    setNormalised(target, "delay", 0.6f);
    ASSERT_TRUE(startSlide(0));
    EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());
    EXPECT_NEAR(normalisedValue(processor, "delay"), 0.6f, gridTolerance);
}

// Synced choices keep the note length they have at 120 BPM: 500 ms is one beat, so at 90 BPM it
// lasts 60000 / 90 = 667 ms, and 100 ms becomes a quarter beat, 125 ms at 120 BPM. The 300 ms
// choice stays 300 even with sync on. The extremes are limited: 1000 ms at 400 BPM gives 400 ms,
// two beats at 300 BPM, and 500 ms at 10 BPM gives 3000 ms, one beat at 20 BPM.
TEST_F(PresetSlide, LengthFollowsTheTempoOnlyForSyncedChoices)
{
    struct Case
    {
        int durationMs;
        bool sync;
        float bpm;
        int lengthMs;
    };
    const Case cases[] {
        { 250, true, 120.0f, 250 }, { 250, true, 60.0f, 500 },  { 250, false, 60.0f, 250 }, { 250, false, 120.0f, 250 },
        { 300, true, 60.0f, 300 },  { 100, true, 120.0f, 125 }, { 500, true, 90.0f, 667 },  { 1000, true, 400.0f, 400 },
        { 500, true, 10.0f, 3000 }, { 100, true, 299.0f, 50 },
    };

    setNormalised(target, "delay", 0.6f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.durationMs << " ms, sync " << c.sync << ", " << c.bpm << " BPM");
        // The previous round ended at 0.6, the target's value. Without moving back there would be
        // no difference left and no slide would start.
        setNormalised(processor, "delay", 0.2f);
        setNormalised(processor, "syncMode", c.sync ? 1.0f : 0.0f);
        // Both sides get the same sync setting, so it is not itself one of the things the slide
        // changes and the sync under test still holds after landing.
        setNormalised(target, "syncMode", c.sync ? 1.0f : 0.0f);
        Access::currentBpm(processor).store(c.bpm);

        // The slide takes its start time from the clock, so it has to be rewound before starting
        // for stepTo() to count from the right moment.
        now = 10000.0;
        ASSERT_TRUE(startSlide(c.durationMs));
        EXPECT_EQ(processor.getProgramBank().getHostProgramSlideLengthMs(), c.lengthMs);
        // The end is exact to the millisecond: one before the length the slide still runs, at the
        // length it has landed.
        stepTo(c.lengthMs - 1.0);
        EXPECT_TRUE(processor.getProgramBank().isHostProgramSlideRunning());
        stepTo(c.lengthMs);
        EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());
        EXPECT_NEAR(normalisedValue(processor, "delay"), 0.6f, gridTolerance);
    }
}

TEST_F(PresetSlide, GlidesAlongTheSmoothstep)
{
    setNormalised(processor, "delay", 0.2f);
    setNormalised(target, "delay", 0.6f);
    ASSERT_TRUE(startSlide(1000));
    EXPECT_NEAR(normalisedValue(processor, "delay"), 0.2f, gridTolerance) << "the first step stands at the start";

    stepTo(250.0);
    // Smoothstep is 3t² - 2t³. At a quarter of the time that is 3/16 - 2/64 = 5/32, so the value
    // is 0.2 + 0.4 * 5/32 = 0.2625, where a straight line would give 0.3. At half time both give
    // 0.4.
    EXPECT_NEAR(normalisedValue(processor, "delay"), 0.2f + 0.4f * 5.0f / 32.0f, gridTolerance);
    stepTo(500.0);
    EXPECT_NEAR(normalisedValue(processor, "delay"), 0.4f, gridTolerance);
    stepTo(1000.0);
    EXPECT_NEAR(normalisedValue(processor, "delay"), 0.6f, gridTolerance);
    EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());
}

// Moves of at most 1e-5 would also wait for the end, but a loaded patch holds
// every value on its parameter's grid (0.01 of 127 at the finest), so no such
// move reaches a slide.
TEST_F(PresetSlide, SwitchesAndChoicesChangeOnlyAtTheEnd)
{
    setNormalised(processor, "delay", 0.2f);
    setNormalised(target, "delay", 0.6f);
    setPlainParameter(target, "twelveTap", 1.0f);
    setPlainParameter(target, "lfo1Trig", 3.0f);
    ASSERT_TRUE(startSlide(1000));

    std::map<juce::String, bool> discrete;
    for (const auto& t : processor.getProgramBank().getHostProgramSlideTargets())
        discrete[t.parameterId] = t.discrete;
    // Comparing the whole map also shows that parameters equal on both sides are not among the
    // targets.
    EXPECT_EQ(discrete, (std::map<juce::String, bool> { { "delay", false }, { "lfo1Trig", true }, { "twelveTap", true } }));

    stepTo(500.0);
    EXPECT_FLOAT_EQ(plainValue(processor, "twelveTap"), 0.0f);
    EXPECT_FLOAT_EQ(plainValue(processor, "lfo1Trig"), 0.0f);
    // One millisecond before the end the curve is almost at 1, so a switch that followed or
    // rounded the glide would already have flipped.
    stepTo(999.0);
    EXPECT_FLOAT_EQ(plainValue(processor, "twelveTap"), 0.0f);

    stepTo(1000.0);
    EXPECT_FLOAT_EQ(plainValue(processor, "twelveTap"), 1.0f);
    EXPECT_FLOAT_EQ(plainValue(processor, "lfo1Trig"), 3.0f);
}

TEST_F(PresetSlide, AnIdenticalTargetStartsNoSlide)
{
    setNormalised(processor, "delay", 0.3f);
    // Cleared first, so that the value read after applying can only come from this patch.
    Access::wetFlushRequest(processor).store(0);
    processor.getProgramBank().setPresetSlideDurationMs(500);
    // The target is the processor's own current patch, so no parameter differs.
    ASSERT_TRUE(processor.getProgramBank().applyHostProgramState(chunkOf(processor, false, false)));
    EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());
    // The length is 0 although 500 ms was chosen, as no slide was set up.
    EXPECT_EQ(processor.getProgramBank().getHostProgramSlideLengthMs(), 0);
    EXPECT_EQ(Access::wetFlushRequest(processor).load(), 2) << "the patch was applied at once";
    EXPECT_NEAR(normalisedValue(processor, "delay"), 0.3f, gridTolerance);
}

TEST_F(PresetSlide, AnUnreadableTargetStartsNothing)
{
    processor.getProgramBank().setPresetSlideDurationMs(500);
    EXPECT_FALSE(processor.getProgramBank().applyHostProgramState(juce::MemoryBlock("nonsense!", 9)));
    EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());
}

// The first slide is interrupted half way, at clock 10500. Program 3 must be stored with its full
// target, 0.6 * 127 = 76.2, and not the 50.8 that sounds at that moment.
TEST_F(PresetSlide, ASecondSwitchLandsTheFirstTargetInFull)
{
    JorvQNTAudioProcessor second;
    setNormalised(target, "delay", 0.6f);
    setPlainParameter(target, "twelveTap", 1.0f);
    setNormalised(second, "delay", 0.1f);
    setSlotState(processor, 3, targetPatch());
    setSlotState(processor, 5, chunkOf(second, false, false));
    setNormalised(processor, "delay", 0.2f);

    processor.getProgramBank().setPresetSlideDurationMs(1000);
    processor.setCurrentProgram(3);
    EXPECT_EQ(processor.getCurrentProgram(), 3);
    EXPECT_TRUE(processor.getProgramBank().isHostProgramSlideRunning());
    stepTo(500.0);

    processor.setCurrentProgram(5);
    EXPECT_EQ(processor.getCurrentProgram(), 5);
    const auto stored = rawTreeOf(processor.getProgramBank().getHostProgramSlot(3).state);
    EXPECT_NEAR(treeValue(stored, "delay"), 0.6f * 127.0f, 0.01f) << "program 3 holds its target, not the half-way sound";
    EXPECT_FLOAT_EQ(treeValue(stored, "twelveTap"), 1.0f);

    // The second slide began at 10500 and lasts 1000 ms, so this is well past its end. Landing it
    // also returns twelveTap to 0, which the first target had as 1.
    now = 20000.0;
    processor.getProgramBank().advanceHostProgramSlide();
    EXPECT_NEAR(normalisedValue(processor, "delay"), 0.1f, gridTolerance);
    EXPECT_FLOAT_EQ(plainValue(processor, "twelveTap"), 0.0f);
}

// A program whose stored patch cannot be read is refused before anything is
// touched: the running slide neither jumps to its end nor stops.
TEST_F(PresetSlide, ARefusedProgramLeavesTheRunningSlideAlone)
{
    setNormalised(target, "delay", 0.6f);
    setSlotState(processor, 3, targetPatch());
    setSlotState(processor, 5, juce::MemoryBlock("nonsense!", 9));
    setNormalised(processor, "delay", 0.2f);

    processor.getProgramBank().setPresetSlideDurationMs(1000);
    processor.setCurrentProgram(3);
    stepTo(500.0);
    const float halfWay = normalisedValue(processor, "delay");
    // The bounds keep clear of both the start at 0.2 and the target at 0.6, so a slide that jumped
    // to its end or fell back would differ from halfWay.
    ASSERT_GT(halfWay, 0.25f);
    ASSERT_LT(halfWay, 0.55f);
    const auto before = chunkOf(processor, true, true);

    // The clock does not move between taking the values above and comparing them, so any change
    // comes from the refused switch.
    processor.setCurrentProgram(5);
    EXPECT_EQ(processor.getCurrentProgram(), 3);
    EXPECT_TRUE(processor.getProgramBank().isHostProgramSlideRunning()) << "the slide still runs";
    EXPECT_FLOAT_EQ(normalisedValue(processor, "delay"), halfWay);
    EXPECT_EQ(chunkOf(processor, true, true), before) << "the patch and the slots are as they were";

    // Still counted from the start at 10000: the refused switch neither restarted nor lengthened
    // the slide.
    stepTo(1000.0);
    EXPECT_NEAR(normalisedValue(processor, "delay"), 0.6f, gridTolerance) << "the slide still lands its target";
}

TEST_F(PresetSlide, RandomLocksSurvive)
{
    auto& locks = Access::randomLocks(processor);
    locks[2] = true;
    locks[20] = true;
    Access::randomLocksEnabled(processor) = true;
    // The target gets a different lock and the opposite enable flag, so either one leaking into
    // the processor would show in the checks below.
    Access::randomLocks(target)[5] = true;
    Access::randomLocksEnabled(target) = false;
    setNormalised(target, "delay", 0.9f);

    processor.getProgramBank().setPresetSlideDurationMs(100);
    ASSERT_TRUE(processor.getProgramBank().applyHostProgramState(chunkOf(target, false, true)));
    EXPECT_TRUE(processor.getProgramBank().isHostProgramSlideRunning());
    // One step on the way and one at the end, so the locks pass through both a gliding step and
    // the landing.
    stepTo(50.0);
    stepTo(100.0);
    EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());

    // The braces clear all 23 entries; the target's lock 5 must therefore be off in the result.
    std::array<bool, 23> expected {};
    expected[2] = expected[20] = true;
    EXPECT_EQ(Access::randomLocks(processor), expected);
    EXPECT_TRUE(Access::randomLocksEnabled(processor));
}

// Counts the host's begin and end gestures per parameter index.
struct GestureCounter : juce::AudioProcessorListener
{
    // An entry appears only when a gesture arrives, so comparing whole maps also catches gestures
    // on parameters that should have none.
    std::map<int, int> begins, ends;
    // Pure virtual in the listener, so it needs a body although only gestures are counted.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { ++ends[index]; }
};

TEST_F(PresetSlide, EachGlidingParameterShowsTheHostOneGesture)
{
    for (const char* id : { "delay", "depth", "feedback" })
        setNormalised(target, id, 0.7f);
    setPlainParameter(target, "twelveTap", 1.0f);

    GestureCounter gestures;
    // Added before the slide starts, so that a gesture begun at the start is counted too.
    processor.addListener(&gestures);
    ASSERT_TRUE(startSlide(200));
    // Copied while the slide is still running, to be compared with the gestures after it has
    // ended.
    const auto targets = processor.getProgramBank().getHostProgramSlideTargets();
    // The last step lies past the 200 ms length and would reveal a second end gesture.
    for (double t : { 50.0, 100.0, 150.0, 200.0, 250.0 })
        stepTo(t);
    // The counter is local and goes away before the processor, a fixture member, so it must be
    // taken off first.
    processor.removeListener(&gestures);

    // Three gliding controls and the twelveTap switch, which changes only at the end but is also
    // expected to show one begin and one end.
    ASSERT_EQ(targets.size(), 4u);
    std::map<int, int> once;
    for (const auto& t : targets)
        once[processor.getValueTreeState().getParameter(t.parameterId)->getParameterIndex()] = 1;
    EXPECT_EQ(gestures.begins, once);
    EXPECT_EQ(gestures.ends, once);
}

TEST_F(PresetSlide, AProjectSavedMidSlideHoldsTheTarget)
{
    setNormalised(target, "delay", 0.6f);
    setPlainParameter(target, "twelveTap", 1.0f);
    setSlotState(processor, 3, targetPatch());
    setNormalised(processor, "delay", 0.2f);
    processor.getProgramBank().setPresetSlideDurationMs(1000);
    processor.setCurrentProgram(3);
    stepTo(500.0);
    ASSERT_TRUE(processor.getProgramBank().isHostProgramSlideRunning());

    // Saving has to write the landing point while the sound stays where it is: the live delay
    // reads 0.4 afterwards, the reloaded one 0.6.
    const auto project = hostStateOf(processor);
    EXPECT_TRUE(processor.getProgramBank().isHostProgramSlideRunning()) << "saving does not stop the slide";
    EXPECT_NEAR(normalisedValue(processor, "delay"), 0.4f, gridTolerance);

    JorvQNTAudioProcessor reloaded;
    reloaded.setStateInformation(project.getData(), (int) project.getSize());
    EXPECT_EQ(reloaded.getCurrentProgram(), 3);
    EXPECT_NEAR(normalisedValue(reloaded, "delay"), 0.6f, gridTolerance);
    // Leaving program 3 and coming back loads it from its stored slot, so the target is shown to
    // be in the slot as well as in the current patch.
    reloaded.setCurrentProgram(0);
    reloaded.setCurrentProgram(3);
    EXPECT_NEAR(normalisedValue(reloaded, "delay"), 0.6f, gridTolerance);
    EXPECT_FLOAT_EQ(plainValue(reloaded, "twelveTap"), 1.0f);
}

TEST_F(PresetSlide, AHostRestoreFinishesTheSlideFirst)
{
    JorvQNTAudioProcessor project;
    setNormalised(project, "delay", 0.05f);
    const auto chunk = hostStateOf(project);

    setNormalised(target, "delay", 0.6f);
    ASSERT_TRUE(startSlide(1000));
    stepTo(300.0);
    processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
    EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());
    // Past the old slide's end at 1000 ms. Had it survived the restore, this step would write its
    // 0.6 over the project's 0.05.
    stepTo(2000.0);
    EXPECT_NEAR(normalisedValue(processor, "delay"), 0.05f, gridTolerance);
}

// Uses no fixture, because the processor must be destroyed inside the test. It runs on its own
// clock, not the stepped one.
TEST(PresetSlideLifetime, DestroyingAProcessorMidSlideFinishesIt)
{
    JorvQNTAudioProcessor target;
    setPlainParameter(target, "delay", 100.0f);
    auto processor = std::make_unique<JorvQNTAudioProcessor>();
    processor->getProgramBank().setPresetSlideDurationMs(1000);
    ASSERT_TRUE(processor->getProgramBank().applyHostProgramState(chunkOf(target, false, false)));
    ASSERT_TRUE(processor->getProgramBank().isHostProgramSlideRunning());
    // Destroyed with the slide under way; the destructor has to get through that state without
    // help from a further timer step.
    processor.reset();
}
} // namespace
