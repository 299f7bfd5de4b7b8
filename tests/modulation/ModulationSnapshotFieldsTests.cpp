/*
 * Checks what the engine publishes for the editor about the envelope follower and the key-track
 * lanes. The tests set parameters by plain value, prepare a processor, feed it constant input,
 * silence or note-ons, and then read the display block. What they read is a copy, so a new read
 * has to follow a block or a clear before its effect can be seen. Two kinds of state stay apart
 * throughout: the published snapshot, which a clear wipes at once, and the notes held by key
 * tracking, which outlive a clear and show again after the next processed block.
 */
#include "plugin/engine/InputStage.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// The envelope follower's and key tracking's fields of the modulation display
// block, as the editor reads them after a block.

namespace
{
// Serves as the prepared block size and as the length of the blocks. The glide check also uses it
// as its exponent, so both stay in step if it changes.
constexpr int snapshotBlockSize = 512;

// Plays note-ons in one block of otherwise silent input. They share sample 0, and a MidiBuffer
// keeps events of equal time in the order they were added, so the final pair in the list becomes
// the last note. No note-offs are sent, so the notes remain held in later blocks.
void processNotes(JorvQNTAudioProcessor& p, std::initializer_list<std::pair<int, int>> channelsAndNotes)
{
    juce::MidiBuffer midi;
    for (const auto& [channel, note] : channelsAndNotes)
        midi.addEvent(juce::MidiMessage::noteOn(channel, note, 0.8f), 0);
    processSilence(p, snapshotBlockSize, midi);
}

// Where a note lands on a lane with the default range 36..84 mapped onto 0..127.
float mappedNote(float note) { return (note - 36.0f) / 48.0f * 127.0f; }
} // namespace

//==============================================================================
TEST(ModulationSnapshotEnvelope, AStepInputShowsTheFollowersLevelsAndAHit)
{
    JorvQNTAudioProcessor p;
    // Half of 127, which reads back as a threshold fraction of 0.5. A threshold of 0 would make
    // the gate's output equal to the level and hide a gate that does nothing.
    setPlainParameter(p, "envThreshold", 63.5f);
    setPlainParameter(p, "envAttack", 0.0f);
    setPlainParameter(p, "envRelease", 0.0f);
    setPlainParameter(p, "envDest", 4.0f); // a slot, so the follower hears every sample
    setPlainParameter(p, "envAmount", 1.0f);
    // Parameter names count from 1 and the display arrays from 0, so this switch appears as the
    // third entry of envLfoTriggers, just as envAmount fills entry 0 of the amounts.
    setPlainParameter(p, "envTriggerLfo3", 1.0f);
    p.prepareToPlay(testSampleRate, snapshotBlockSize);

    // A step to a detector level of 0.8 (sensitivity 63.5 is 0 dB).
    const float input = 0.8f / inputGainOf(85.0f);
    // This block carries the jump from nothing to the step. The transient level and the hit have
    // to be read right after it, because both fade once the input stays level.
    processConstant(p, snapshotBlockSize, input, input);
    auto s = p.getAudioEngine().readModulationDisplayBlock();
    ASSERT_TRUE(s.valid);
    EXPECT_NEAR(s.envDetectorLevel, 0.8f, 1.0e-4f);
    EXPECT_GT(s.envTransientLevel, 0.3f) << "the fast follower is ahead of the slow one";
    EXPECT_TRUE(s.envHit) << "the step fired a hit within the last 90 ms";

    // A second later the followers have settled: the gate passes
    // (0.8 - 0.5) / (1 - 0.5) of the level, and the hit has gone.
    for (int b = 0; b < 94; ++b)
        processConstant(p, snapshotBlockSize, input, input);
    // The loop ran 94 * 512 = 48128 samples of unchanged input. The earlier s still holds the
    // first block's values, so it is read again here.
    s = p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_NEAR(s.envDetectorLevel, 0.8f, 1.0e-4f);
    EXPECT_NEAR(s.envLevel, 0.8f, 1.0e-4f);
    EXPECT_NEAR(s.envOutput, 0.6f, 1.0e-4f);
    EXPECT_LT(s.envTransientLevel, 1.0e-3f) << "the step has passed";
    EXPECT_FALSE(s.envHit);

    // No LFO or motion lane is aimed at these settings, so the base and effective values agree.
    // The next test pulls them apart.
    EXPECT_FLOAT_EQ(s.envThresholdFraction, 0.5f);
    EXPECT_FLOAT_EQ(s.envThresholdBase, 63.5f);
    EXPECT_FLOAT_EQ(s.envThresholdEffective, 63.5f);
    EXPECT_EQ(s.envAmountsBase, (std::array<float, 4> { 1.0f, 0.0f, 0.0f, 0.0f }));
    EXPECT_EQ(s.envAmounts, s.envAmountsBase);
    EXPECT_EQ(s.envAmountsEffective, s.envAmountsBase);
    EXPECT_EQ(s.envDestinations, (std::array<std::int32_t, 4> { 4, 0, 0, 0 }));
    EXPECT_EQ(s.envLfoTriggers, (std::array<bool, 6> { false, false, true, false, false, false }));
    EXPECT_EQ(s.envTrigger, 0);
    EXPECT_EQ(s.envSource, 0);

    // A clear forgets the levels until the next block publishes them again.
    p.getAudioEngine().clearModulationSnapshot();
    s = p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_EQ(s.envDetectorLevel, 0.0f);
    EXPECT_EQ(s.envOutput, 0.0f);
    EXPECT_EQ(s.envThresholdFraction, 0.0f);
    // The input has not changed, so a single block brings the output back to (0.8 - 0.5) / 0.5 =
    // 0.6.
    processConstant(p, snapshotBlockSize, input, input);
    EXPECT_NEAR(p.getAudioEngine().readModulationDisplayBlock().envOutput, 0.6f, 1.0e-4f);
}

TEST(ModulationSnapshotEnvelope, EffectiveSettingsShowTheEnvelopeLfoAndLanesAfterTheClampPass)
{
    JorvQNTAudioProcessor p;
    // A square on the envelope page's threshold, which starts at +1.
    setPlainParameter(p, "lfo1Page", 9.0f);
    setPlainParameter(p, "lfo1Dest", 4.0f);
    setPlainParameter(p, "lfo1Wave", 3.0f);
    setPlainParameter(p, "lfo1Speed", 64.0f);
    // Full depth, so that a base threshold of 20 has to end at the upper limit of 127.
    setPlainParameter(p, "lfo1Depth", 127.0f);
    setPlainParameter(p, "envAmount2", 10.0f);
    setPlainParameter(p, "envSource", 4.0f);
    setPlainParameter(p, "envDest3", 70.0f);
    setPlainParameter(p, "envTrigger", 1.0f);
    // A lane here has a single point, whose second number acts as an offset on the base setting.
    // All three overshoot: 54 + 100 = 154, 10 - 200 = -190 and 18 - 30 = -12. The results
    // therefore show the limits, which are 0 at the bottom for the attack but -127 for an amount.
    JorvQNTStateTestAccess::putMotionLane(p, 0, "envRelease", { { 0.0f, 100.0f } });
    JorvQNTStateTestAccess::putMotionLane(p, 1, "envAmount2", { { 0.0f, -200.0f } });
    JorvQNTStateTestAccess::putMotionLane(p, 2, "envAttack", { { 0.0f, -30.0f } });
    p.prepareToPlay(testSampleRate, snapshotBlockSize);
    processConstant(p, snapshotBlockSize, 0.0f, 0.0f);

    const auto s = p.getAudioEngine().readModulationDisplayBlock();
    ASSERT_TRUE(s.valid);
    // Pairs what the display block shows with what it must show. The base keeps the parameter's
    // own value while modulation moves the effective one. Threshold, release, attack and hold are
    // not set in this test, so their expected bases are the defaults.
    struct Case
    {
        const char* name;
        float base, effective, expectedBase, expectedEffective;
    };
    const Case cases[] {
        { "threshold: the LFO takes it to the top", s.envThresholdBase, s.envThresholdEffective, 20.0f, 127.0f },
        { "release: 54 + 100 back to 127", s.envReleaseBase, s.envReleaseEffective, 54.0f, 127.0f },
        { "attack: 18 - 30 back to 0", s.envAttackBase, s.envAttackEffective, 18.0f, 0.0f },
        { "hold: untouched", s.envHoldBase, s.envHoldEffective, 0.0f, 0.0f },
        { "amount 2: 10 - 200 stops at -127", s.envAmountsBase[1], s.envAmountsEffective[1], 10.0f, -127.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(c.base, c.expectedBase) << c.name;
        EXPECT_FLOAT_EQ(c.effective, c.expectedEffective) << c.name;
    }
    // Entry 1 tells the two apart: envAmounts carries the clamped -127, not the base of 10. In the
    // previous test all three arrays were equal, so it could not show which one envAmounts
    // follows.
    EXPECT_EQ(s.envAmounts, s.envAmountsEffective);
    // 127 / 127 = 1, whereas the base of 20 would give about 0.16.
    EXPECT_FLOAT_EQ(s.envThresholdFraction, 1.0f) << "from the effective threshold";
    EXPECT_EQ(s.envSource, 4);
    EXPECT_EQ(s.envDestinations[2], 70);
    EXPECT_EQ(s.envTrigger, 1);
}

//==============================================================================
namespace
{
// Four lanes: Chorus DELAY by the last note of any channel, LFO 1's speed by
// the highest note of channel 1, Chorus DEPTH by channel 3 (nothing held
// there) and an Off lane.
struct KeyTrackSnapshotFixture
{
    JorvQNTAudioProcessor p;

    KeyTrackSnapshotFixture()
    {
        // Page and destination together pick the target, so destination 0 means something
        // different on page 1 and on page 2. The fourth lane is left at its defaults, and that is
        // what makes it the Off lane.
        setPlainParameter(p, "keyTrack1Page", 1.0f);
        setPlainParameter(p, "keyTrack1Dest", 0.0f);
        setPlainParameter(p, "keyTrack2Page", 2.0f);
        setPlainParameter(p, "keyTrack2Dest", 0.0f);
        setPlainParameter(p, "keyTrack2Mode", 2.0f);
        setPlainParameter(p, "keyTrack2Channel", 1.0f);
        setPlainParameter(p, "keyTrack3Page", 1.0f);
        setPlainParameter(p, "keyTrack3Dest", 1.0f);
        setPlainParameter(p, "keyTrack3Channel", 3.0f);
        p.prepareToPlay(testSampleRate, snapshotBlockSize);
        // Three notes on channel 1, one of them also on channel 2, played last.
        processNotes(p, { { 1, 48 }, { 1, 60 }, { 1, 72 }, { 2, 60 } });
    }
};
} // namespace

TEST(ModulationSnapshotKeyTrack, HeldNotesShowTheLanesTheLastNoteAndTheHeldCount)
{
    KeyTrackSnapshotFixture f;
    auto s = f.p.getAudioEngine().readModulationDisplayBlock();
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.lastNoteNumber, 60);
    EXPECT_EQ(s.lastNoteChannel, 2);
    // Note 60 is down on channels 1 and 2 but counts once, so four note-ons give three held notes:
    // 48, 60 and 72.
    EXPECT_EQ(s.heldNoteCount, 3);
    // Lane 1 shows (60 - 36) / 48 * 127 = 63.5 and lane 2 shows 95.25 for note 72. Both are exact
    // after one block, so the first notes land on their value without a glide.
    EXPECT_FLOAT_EQ(s.keyTrackLaneDisplayValues[0], mappedNote(60.0f));
    EXPECT_FLOAT_EQ(s.keyTrackLaneDisplayValues[1], mappedNote(72.0f));
    EXPECT_EQ(s.keyTrackLaneDisplayValues[2], 0.0f);
    EXPECT_EQ(s.keyTrackLaneDisplayValues[3], 0.0f);
    // The flags are needed beside the values, since note 36 also maps to 0. They tell a lane
    // driven by a low note from one with no note at all.
    EXPECT_EQ(s.keyTrackLaneNoteFlags, (std::array<bool, 4> { true, true, false, false }));
    EXPECT_FLOAT_EQ(s.lfoSettingsEffective[0][lfoSpeed], mappedNote(72.0f)) << "lane 2 drives LFO 1's speed";

    // Note 64 on channel 10: the last note, and lane 1 glides towards it
    // over 512 samples with the 2.5 ms floor of glide 0.
    processNotes(f.p, { { 10, 64 } });
    s = f.p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_EQ(s.lastNoteNumber, 64);
    EXPECT_EQ(s.lastNoteChannel, 10);
    EXPECT_EQ(s.heldNoteCount, 4);
    // One-pole smoothing: a sample keeps the fraction pole of the remaining distance, so pole to
    // the power 512 is left after the block. The lane starts at 63.5 and heads for 74.08. At 48
    // kHz, for example, 2.5 ms is 120 samples and about 1.4 % of the gap remains, which puts the
    // lane near 73.93.
    const double pole = std::exp(-1.0 / (0.0025 * testSampleRate));
    const double goal = mappedNote(64.0f);
    EXPECT_NEAR(s.keyTrackLaneDisplayValues[0], goal + (mappedNote(60.0f) - goal) * std::pow(pole, snapshotBlockSize), 5.0e-3);
    EXPECT_FLOAT_EQ(s.keyTrackLaneDisplayValues[1], mappedNote(72.0f)) << "channel 10 is not lane 2's channel";
}

TEST(ModulationSnapshotKeyTrack, EveryClearForgetsTheLastNoteWhileHeldNotesStayHeld)
{
    // The expected values describe the display after the action and one further silent block, so
    // they show what key tracking still holds and not what the action wiped for the moment.
    struct Case
    {
        const char* name;
        std::function<void(JorvQNTAudioProcessor&)> action;
        int lastNote, lastChannel, heldCount;
        float laneOne;
        bool laneOneNote;
    };
    // The first row is the control: a silent block by itself keeps note 60 on channel 2. After a
    // clear, -1 and channel 0 stand for no last note, while lane 1 stays at 63.5 because its note
    // is still held.
    const Case cases[] {
        { "nothing", [](JorvQNTAudioProcessor&) {}, 60, 2, 3, mappedNote(60.0f), true },
        { "a clear from the editor", [](JorvQNTAudioProcessor& p) { p.getAudioEngine().clearModulationSnapshot(); }, -1, 0, 3, mappedNote(60.0f), true },
        { "an empty block", [](JorvQNTAudioProcessor& p) { processConstant(p, 0, 0.0f, 0.0f); }, -1, 0, 3, mappedNote(60.0f), true },
        { "a bypassed block",
          [](JorvQNTAudioProcessor& p) {
              juce::AudioBuffer<float> buffer(2, snapshotBlockSize);
              buffer.clear();
              juce::MidiBuffer midi;
              p.processBlockBypassed(buffer, midi);
          },
          -1, 0, 3, mappedNote(60.0f), true },
        // The key-track reset also lets go of the notes; the lanes fall back to 0.
        { "the key-track reset", [](JorvQNTAudioProcessor& p) { p.getAudioEngine().requestKeyTrackReset(); }, -1, 0, 0, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        // A new processor for each row, so that one row's clear or extra note cannot reach the
        // next.
        KeyTrackSnapshotFixture f;
        c.action(f.p);
        juce::MidiBuffer none;
        processSilence(f.p, snapshotBlockSize, none);
        auto s = f.p.getAudioEngine().readModulationDisplayBlock();
        ASSERT_TRUE(s.valid) << c.name;
        EXPECT_EQ(s.lastNoteNumber, c.lastNote) << c.name;
        EXPECT_EQ(s.lastNoteChannel, c.lastChannel) << c.name;
        EXPECT_EQ(s.heldNoteCount, c.heldCount) << c.name;
        EXPECT_FLOAT_EQ(s.keyTrackLaneDisplayValues[0], c.laneOne) << c.name << ": the lanes run again after the clear";
        EXPECT_EQ(s.keyTrackLaneNoteFlags[0], c.laneOneNote) << c.name;

        // The next note-on is the last note again.
        processNotes(f.p, { { 5, 40 } });
        s = f.p.getAudioEngine().readModulationDisplayBlock();
        EXPECT_EQ(s.lastNoteNumber, 40) << c.name;
        EXPECT_EQ(s.lastNoteChannel, 5) << c.name;
    }
}

// Bypassed blocks still hand their notes to key tracking. A bypass forgets the
// last note of the processed blocks before it, as every clear does, but the
// notes that arrive while bypassed are the last note when processing resumes,
// unless a clear came after them.
TEST(ModulationSnapshotKeyTrack, NotesPlayedWhileBypassedStayTheLastNote)
{
    // Sends note-ons as processNotes does, but through the bypass call. An empty list gives a
    // bypassed block without notes.
    const auto bypassed = [](JorvQNTAudioProcessor& p, std::initializer_list<std::pair<int, int>> channelsAndNotes) {
        juce::AudioBuffer<float> buffer(2, snapshotBlockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& [channel, note] : channelsAndNotes)
            midi.addEvent(juce::MidiMessage::noteOn(channel, note, 0.8f), 0);
        p.processBlockBypassed(buffer, midi);
    };
    struct Case
    {
        const char* name;
        std::function<void(JorvQNTAudioProcessor&)> whileBypassed;
        int lastNote, lastChannel, heldCount;
    };
    // Held counts start from the fixture's 3, so note 50 makes 4 and note 52 makes 5. A clear
    // takes away the last note but not the count, hence -1 together with 4. The comma operator
    // runs the calls from left to right, and that order is the whole difference between the rows
    // that clear before the note and after it.
    const Case cases[] {
        { "a note in the only bypassed block", [&](auto& p) { bypassed(p, { { 3, 50 } }); }, 50, 3, 4 },
        { "a note in the first of three bypassed blocks",
          [&](auto& p) { bypassed(p, { { 3, 50 } }), bypassed(p, {}), bypassed(p, {}); }, 50, 3, 4 },
        { "two notes in two bypassed blocks", [&](auto& p) { bypassed(p, { { 3, 50 } }), bypassed(p, { { 4, 52 } }); }, 52, 4, 5 },
        { "a clear from the editor, then a note",
          [&](auto& p) { bypassed(p, {}), p.getAudioEngine().clearModulationSnapshot(), bypassed(p, { { 3, 50 } }); }, 50, 3, 4 },
        { "a note, then a clear from the editor",
          [&](auto& p) { bypassed(p, { { 3, 50 } }), p.getAudioEngine().clearModulationSnapshot(), bypassed(p, {}); }, -1, 0, 4 },
        { "a note, then a clear just before processing resumes",
          [&](auto& p) { bypassed(p, { { 3, 50 } }), p.getAudioEngine().clearModulationSnapshot(); }, -1, 0, 4 },
        { "no note while bypassed", [&](auto& p) { bypassed(p, {}), bypassed(p, {}); }, -1, 0, 3 },
    };
    for (const auto& c : cases)
    {
        KeyTrackSnapshotFixture f;
        c.whileBypassed(f.p);
        // Read before processing resumes: a note that arrived during the bypass stays out of the
        // display until the silent block below publishes it.
        auto s = f.p.getAudioEngine().readModulationDisplayBlock();
        EXPECT_FALSE(s.valid) << c.name << ": a bypassed block reads cleared";
        EXPECT_EQ(s.lastNoteNumber, -1) << c.name;

        juce::MidiBuffer none;
        processSilence(f.p, snapshotBlockSize, none);
        s = f.p.getAudioEngine().readModulationDisplayBlock();
        ASSERT_TRUE(s.valid) << c.name;
        EXPECT_EQ(s.lastNoteNumber, c.lastNote) << c.name;
        EXPECT_EQ(s.lastNoteChannel, c.lastChannel) << c.name;
        EXPECT_EQ(s.heldNoteCount, c.heldCount) << c.name;
    }
}

TEST(ModulationSnapshotKeyTrack, AClearRightAfterANoteReadsClearedAtOnce)
{
    KeyTrackSnapshotFixture f;
    // No block runs between the clear and the read, so even the held count is 0. The notes are not
    // released by this: the same clear followed by a block shows 3 again in the test of the
    // clears.
    f.p.getAudioEngine().clearModulationSnapshot();
    const auto s = f.p.getAudioEngine().readModulationDisplayBlock();
    EXPECT_FALSE(s.valid);
    EXPECT_EQ(s.lastNoteNumber, -1);
    EXPECT_EQ(s.lastNoteChannel, 0);
    EXPECT_EQ(s.heldNoteCount, 0);
    EXPECT_EQ(s.keyTrackLaneDisplayValues[0], 0.0f);
    EXPECT_FALSE(s.keyTrackLaneNoteFlags[0]);
}
