/*
 * Feeds MIDI messages to the held-note table and checks, stage by stage, what a key-track lane
 * makes of them. The table keeps counts and stamps per channel row, with row 0 for all channels
 * together; the selection picks one note from the lane's row, the mapping turns it into a goal
 * between the lane's min and max, and the lane glides the target towards that goal. The early
 * tests call these stages directly, the lane tests run them together sample by sample on state
 * that must live on between samples, and the last ones go through the whole processor and judge by
 * output level and stamps. Where random traffic is used the seed is fixed, so a failure repeats.
 */
#include "plugin/modulation/KeyTracking.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{

// Channels are numbered from 1 here, like the table's rows, while the status byte carries one
// less: noteOnStatus(3) is 0x92. Channel 0 is not valid input, since it would OR in -1 and give
// 0xFF.
std::uint8_t noteOnStatus(int channel) { return static_cast<std::uint8_t>(0x90 | (channel - 1)); }
std::uint8_t noteOffStatus(int channel) { return static_cast<std::uint8_t>(0x80 | (channel - 1)); }
std::uint8_t controlStatus(int channel) { return static_cast<std::uint8_t>(0xB0 | (channel - 1)); }

// Page and destination are the only settings given; the rest keep their defaults, and many
// expectations below rest on those: range 36..84 mapped onto 0..127, all channels, last-note
// priority.
KeyTrackRuntimeValues chorusLane(float dest = 11.0f)
{
    KeyTrackRuntimeValues v;
    v.page = 1.0f;
    v.dest = dest;
    return v;
}

// Runs a lane for a number of samples on a fixed target value and returns
// what the target became in the last sample.
struct LaneRunner
{
    // Notes and state outlive a call to run, so a test can change the held notes or the settings
    // between calls and watch the same lane carry on from where its glide stood.
    HeldNoteTable notes;
    KeyTrackLaneState state;
    float display = 0.0f;
    bool displayNote = false;

    float run(const KeyTrackRuntimeValues& values, float targetValue, int samples = 1, bool hold = false)
    {
        float target = targetValue;
        for (int i = 0; i < samples; ++i)
        {
            // The lane writes its result into target, so the plain value has to be put back before
            // the next sample. Otherwise a released lane would glide towards its own last output
            // instead of towards targetValue.
            target = targetValue;
            evaluateKeyTrackLane(notes, state, values, hold, testSampleRate, target, display, displayNote);
        }
        return target;
    }
};
} // namespace

//==============================================================================
TEST(HeldNoteTable, CountsNotesPerChannelAndOverAllChannels)
{
    HeldNoteTable table;
    EXPECT_TRUE(table.handle(noteOnStatus(1), 60, 100));
    EXPECT_TRUE(table.handle(noteOnStatus(1), 60, 90));
    EXPECT_TRUE(table.handle(noteOnStatus(3), 60, 90));
    // The first index is the row and the second the note. Two note-ons on channel 1 and one on
    // channel 3 give 2 and 1 in their own rows and 3 in row 0.
    EXPECT_EQ(table.counts[1][60], 2);
    EXPECT_EQ(table.counts[3][60], 1);
    EXPECT_EQ(table.counts[0][60], 3);

    // Two note-ons on one channel need two note-offs; a velocity-0 note-on is a note-off.
    table.handle(noteOffStatus(1), 60, 0);
    EXPECT_EQ(table.counts[1][60], 1);
    // The return value tells a real note-on from the rest: the three strikes above give true,
    // while this message has a note-on status but releases the note and gives false.
    EXPECT_FALSE(table.handle(noteOnStatus(1), 60, 0));
    EXPECT_EQ(table.counts[1][60], 0);
    EXPECT_EQ(table.counts[0][60], 1);
    EXPECT_EQ(table.stamps[0][60], table.stamps[3][60]) << "row 0 keeps the stamp of the channel still holding the note";

    // A note-off without a note-on changes nothing; notes above 127 count as 127.
    table.handle(noteOffStatus(5), 61, 0);
    // The count has to stop at 0. At -1 the next note-on would only bring it back to 0 and the
    // note would be missed.
    EXPECT_EQ(table.counts[5][61], 0);
    table.handle(noteOnStatus(2), 200, 10);
    EXPECT_EQ(table.counts[2][127], 1);
}

TEST(HeldNoteTable, AllNotesOffAndAllSoundOffClearOnlyTheirChannel)
{
    // 123 is MIDI's all notes off and 120 all sound off; the table treats both alike.
    for (const int controller : { 123, 120 })
    {
        HeldNoteTable table;
        table.handle(noteOnStatus(1), 60, 100);
        table.handle(noteOnStatus(2), 64, 100);
        table.handle(noteOnStatus(2), 60, 100);
        table.handle(controlStatus(1), static_cast<std::uint8_t>(controller), 0);
        EXPECT_EQ(table.counts[1][60], 0) << controller;
        EXPECT_EQ(table.counts[2][64], 1) << controller;
        // Note 60 was held on channels 1 and 2, so row 0 goes from 2 to 1 rather than to 0.
        // Clearing a channel must take away that channel's share and no more.
        EXPECT_EQ(table.counts[0][60], 1) << controller;
        EXPECT_EQ(table.counts[0][64], 1) << controller;

        // Other controllers leave the notes alone.
        table.handle(controlStatus(2), 121, 0);
        EXPECT_EQ(table.counts[2][64], 1);
    }
}

TEST(HeldNoteTable, CountsStayWithinTheirBoundsUnderRandomTraffic)
{
    HeldNoteTable table;
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 10000; ++i)
    {
        // 0x90 stands twice among the four kinds, so about half the messages are note-ons and
        // counts have a chance to build up.
        const auto kind = static_cast<std::uint8_t>(std::array<int, 4> { 0x80, 0x90, 0x90, 0xB0 }[(size_t) (byte(random) % 4)]);
        const auto status = static_cast<std::uint8_t>(kind | (byte(random) & 0x0F));
        // Controllers are narrowed to the two that clear a channel. For notes the whole byte range
        // is used, so numbers above 127 also reach the table and must not index past its last
        // note.
        const auto d1 = static_cast<std::uint8_t>(kind == 0xB0 ? (byte(random) % 2 == 0 ? 123 : 120) : byte(random));
        // About a third of the velocities are forced to 0, which turns those note-ons into
        // releases, many of them for notes that are not held.
        table.handle(status, d1, static_cast<std::uint8_t>(byte(random) % 3 == 0 ? 0 : byte(random)));
    }
    for (int row = 0; row < numHeldNoteRows; ++row)
        for (int note = 0; note < numMidiNotes; ++note)
        {
            ASSERT_GE(table.counts[(size_t) row][(size_t) note], 0);
            ASSERT_LE(table.counts[(size_t) row][(size_t) note], maxHeldNoteCount);
        }
    for (int note = 0; note < numMidiNotes; ++note)
    {
        int sum = 0;
        for (int row = 1; row < numHeldNoteRows; ++row)
            sum += table.counts[(size_t) row][(size_t) note];
        // Row 0 must agree with the channel rows after any mix of strikes, releases and clears.
        // The sum is capped because row 0 has the same limit as a single channel's row.
        EXPECT_EQ(table.counts[0][(size_t) note], std::min(sum, maxHeldNoteCount)) << note;
    }
}

namespace
{
// The selection as a plain scan of the row, whatever the table says about
// which rows are empty.
bool referenceSelection(const HeldNoteTable& notes, const KeyTrackLaneSettings& s, float& note)
{
    // lowest and highest start just outside 0..127, so the first note that passes the filters
    // replaces both.
    int count = 0, sum = 0, lowest = 128, highest = -1, latestNote = -1;
    std::uint32_t latestStamp = 0;
    for (int i = 0; i < numMidiNotes; ++i)
    {
        if (notes.counts[(size_t) s.row][(size_t) i] <= 0)
            continue;
        // Transposing and clamping come before the range check, so lo and hi apply to the shifted
        // note. Notes pushed past an end gather there: with -30, notes 10 and 20 both become 0,
        // yet each still counts towards the average.
        const int n = std::clamp(i + s.transpose, 0, 127);
        if (n < s.lo || n > s.hi)
            continue;
        ++count;
        sum += n;
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
        // The stamp belongs to the key as played, so it is looked up under i and not under the
        // transposed n.
        const auto stamp = notes.stamps[(size_t) s.row][(size_t) i];
        // The scan runs upwards and accepts an equal stamp, so of two notes struck with the same
        // stamp the higher one stays.
        if (latestNote < 0 || stamp >= latestStamp)
        {
            latestStamp = stamp;
            latestNote = n;
        }
    }
    // Leaving here avoids a division by zero in the average and keeps the caller's note as it was.
    if (count == 0)
        return false;
    // The order matches the priority number: 0 last, 1 lowest, 2 highest, 3 average. An index
    // outside 0..3 would read past the array.
    const float picks[] { static_cast<float>(latestNote), static_cast<float>(lowest), static_cast<float>(highest),
                          static_cast<float>(sum) / static_cast<float>(count) };
    note = picks[s.priority];
    return true;
}
} // namespace

// The selection skips a row that holds no note; notes come and go on a few
// channels (rows empty out often), with all-notes-off and whole clears.
TEST(HeldNoteTable, SelectionMatchesAPlainScanWhileRowsFillAndEmpty)
{
    HeldNoteTable table;
    std::mt19937 random(77);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int i = 0; i < 6000; ++i)
    {
        // Three channels and six notes (36, 43, 50, 57, 64, 71) are few enough that messages often
        // hit a note that is already held.
        const int channel = 1 + pick(random) % 3;
        const auto note = static_cast<std::uint8_t>(36 + pick(random) % 6 * 7);
        const int what = pick(random);
        // Releases (50 in 100) outnumber strikes (40 in 100), and a further 10 clear a channel or
        // the whole table, so rows keep running empty instead of filling up.
        if (what < 40)
            table.handle(noteOnStatus(channel), note, 100);
        else if (what < 90)
            table.handle(noteOffStatus(channel), note, 0);
        else if (what < 97)
            table.handle(controlStatus(channel), what % 2 == 0 ? 123 : 120, 0);
        else
            table.clear(what % 2 == 0);

        // heldNoteCount is the number of different notes sounding on any channel. A note struck
        // twice, or on two channels, adds 1.
        int held = 0;
        for (int n = 0; n < numMidiNotes; ++n)
            held += table.counts[0][(size_t) n] > 0 ? 1 : 0;
        ASSERT_EQ(table.heldNoteCount(), held) << "message " << i;

        // Row 9 never gets a note in this test, so it stays empty throughout, while row 0 sees all
        // three channels.
        for (const int row : { 0, 1, 2, 3, 9 })
            for (int priority = 0; priority < 4; ++priority)
                for (const int transpose : { 0, 12, -30 })
                {
                    KeyTrackLaneSettings s;
                    s.row = row;
                    s.priority = priority;
                    s.transpose = transpose;
                    // With these bounds the -30 transpose tries the lower edge: 36 and 43 become 6
                    // and 13 and drop out, while 50 becomes 20 and just stays in.
                    s.lo = 20;
                    s.hi = 90;
                    // Both start at the same value, so the comparison below also holds the
                    // selection to leaving note untouched when it finds nothing.
                    float expected = -1.0f, actual = -1.0f;
                    const bool expectedFound = referenceSelection(table, s, expected);
                    ASSERT_EQ(selectKeyTrackNote(table, s, actual), expectedFound) << "message " << i << ", row " << row;
                    ASSERT_EQ(actual, expected) << "message " << i << ", row " << row << ", priority " << priority;
                }
    }
}

TEST(HeldNoteTable, CountsCapAtTheirLimit)
{
    HeldNoteTable table;
    // 2000 strikes go well past the limit of 1024. The count has to stick there, in the channel's
    // row and in row 0 alike.
    for (int i = 0; i < 2000; ++i)
        table.handle(noteOnStatus(1), 40, 100);
    EXPECT_EQ(table.counts[1][40], 1024);
    EXPECT_EQ(table.counts[0][40], 1024);
}

//==============================================================================
TEST(KeyTrackSelection, PriorityModesPickTheirNote)
{
    struct Case
    {
        float mode;
        float expected;
    };
    // Played in the order 64, 48, 72 on channel 1.
    for (const auto& c : { Case { 0.0f, 72.0f }, Case { 1.0f, 48.0f }, Case { 2.0f, 72.0f }, Case { 3.0f, 184.0f / 3.0f } })
    {
        // A new table for each mode, so the stamps always follow the playing order 64, 48, 72. The
        // average is 184 / 3, about 61.33: a selected note need not be a whole number.
        HeldNoteTable table;
        for (const int note : { 64, 48, 72 })
            table.handle(noteOnStatus(1), static_cast<std::uint8_t>(note), 100);
        auto values = chorusLane();
        values.mode = c.mode;
        float note = -1.0f;
        ASSERT_TRUE(selectKeyTrackNote(table, KeyTrackLaneSettings::of(values), note));
        EXPECT_FLOAT_EQ(note, c.expected) << "mode " << c.mode;
    }
}

// "Last" takes the note with the largest stamp, compared unsigned; of notes
// with equal stamps the higher one.
TEST(KeyTrackSelection, LastPriorityBreaksEqualStampsTowardsTheHigherNote)
{
    struct Case
    {
        std::uint32_t stamp48, stamp60, stamp72;
        float expected;
    };
    // 0x80000000 would be negative as a signed number and lose to 3 and 5; compared unsigned it is
    // the largest, so 48 wins.
    for (const auto& c : { Case { 5, 3, 5, 72.0f }, Case { 5, 5, 4, 60.0f }, Case { 7, 7, 7, 72.0f }, Case { 0x80000000u, 3, 5, 48.0f },
                           Case { 9, 2, 8, 48.0f } })
    {
        HeldNoteTable table;
        for (const int note : { 48, 60, 72 })
            table.handle(noteOnStatus(1), static_cast<std::uint8_t>(note), 100);
        // The stamps are overwritten in row 0 because the lane listens to all channels and reads
        // that row. The note-ons above are still needed, as a note with a count of 0 is passed
        // over whatever its stamp.
        table.stamps[0][48] = c.stamp48;
        table.stamps[0][60] = c.stamp60;
        table.stamps[0][72] = c.stamp72;
        float note = -1.0f;
        ASSERT_TRUE(selectKeyTrackNote(table, KeyTrackLaneSettings::of(chorusLane()), note));
        EXPECT_EQ(note, c.expected) << c.stamp48 << " " << c.stamp60 << " " << c.stamp72;
    }
}

TEST(KeyTrackSelection, LastNoteReturnsToTheEarlierNoteOnRelease)
{
    HeldNoteTable table;
    table.handle(noteOnStatus(1), 60, 100);
    table.handle(noteOnStatus(1), 64, 100);
    const auto settings = KeyTrackLaneSettings::of(chorusLane());
    float note = 0.0f;
    ASSERT_TRUE(selectKeyTrackNote(table, settings, note));
    EXPECT_EQ(note, 64.0f);
    // Releasing 64 leaves the count and stamp of 60 alone, so 60 is again the latest of the notes
    // still held. No separate history of played notes is needed for this.
    table.handle(noteOffStatus(1), 64, 0);
    ASSERT_TRUE(selectKeyTrackNote(table, settings, note));
    EXPECT_EQ(note, 60.0f);
}

TEST(KeyTrackSelection, RangeTransposeAndChannelFilter)
{
    struct Case
    {
        int played, channel;
        float laneChannel, transpose;
        bool selected;
        float note;
    };
    // A lane channel of 0 listens to all channels. The range applies after transposing: 30 + 12 =
    // 42 lies inside 36..84, whereas 80 + 12 = 92 lies above it.
    const Case cases[] {
        { 60, 1, 0.0f, 0.0f, true, 60.0f },
        { 30, 1, 0.0f, 0.0f, false, 0.0f },   // below the 36..84 range
        { 30, 1, 0.0f, 12.0f, true, 42.0f },  // transposed into it
        { 80, 1, 0.0f, 12.0f, false, 0.0f },  // transposed out of it
        { 60, 3, 2.0f, 0.0f, false, 0.0f },   // another channel
        { 60, 2, 2.0f, 0.0f, true, 60.0f },
    };
    for (const auto& c : cases)
    {
        HeldNoteTable table;
        table.handle(noteOnStatus(c.channel), static_cast<std::uint8_t>(c.played), 100);
        auto values = chorusLane();
        values.channel = c.laneChannel;
        values.transpose = c.transpose;
        float note = 0.0f;
        EXPECT_EQ(selectKeyTrackNote(table, KeyTrackLaneSettings::of(values), note), c.selected) << c.played << " ch " << c.channel;
        if (c.selected)
        {
            EXPECT_EQ(note, c.note);
        }
    }
}

TEST(KeyTrackMapping, MapsTheNoteRangeOntoTheOutputRange)
{
    struct Case
    {
        float low, high, min, max, note, expected;
    };
    // The mapping is linear: 60 is (60 - 36) / 48 = 0.5 of the way, which gives 63.5. A
    // single-note range has no width to divide by, hence its own rule. Settings that are not
    // numbers give the result of the first row, as the default range and output would.
    const Case cases[] {
        { 36, 84, 0, 127, 60, 63.5f },
        { 36, 84, 0, 127, 36, 0.0f },
        { 36, 84, 0, 127, 84, 127.0f },
        { 84, 36, 0, 127, 60, 63.5f },      // low and high swapped
        { 36, 84, 127, 0, 36, 127.0f },     // inverted output
        { 60, 60, 10, 90, 60, 90.0f },      // a single note gives max
        { 60, 61, 10, 90, 60, 10.0f },      // two notes span the whole output
        { 60, 61, 10, 90, 61, 90.0f },
        { std::nanf(""), std::nanf(""), std::nanf(""), std::nanf(""), 60, 63.5f },
    };
    for (const auto& c : cases)
    {
        KeyTrackRuntimeValues v = chorusLane();
        v.low = c.low;
        v.high = c.high;
        v.min = c.min;
        v.max = c.max;
        EXPECT_NEAR(mapKeyTrackNote(KeyTrackLaneSettings::of(v), c.note), c.expected, 1.0e-4f) << c.low << ".." << c.high << " note " << c.note;
    }
}

TEST(KeyTrackGlide, TimeRunsFromTwoAndAHalfMillisecondsToOneSecond)
{
    struct Case
    {
        float glide, ms;
    };
    // The time grows with the square of the setting: 63.5 is half of 127, so 1 + 999 * 0.25 =
    // 250.75 ms. At 0 that curve would give 1 ms, but 2.5 ms is the floor. The factor 48 is
    // samples per millisecond, so the expected pole fits a 48 kHz test rate.
    for (const auto& c : { Case { 0.0f, 2.5f }, Case { 127.0f, 1000.0f }, Case { 63.5f, 1.0f + 999.0f * 0.25f } })
        EXPECT_NEAR(keyTrackGlidePole(c.glide, testSampleRate), std::exp(-1.0f / (c.ms * 48.0f)), 1.0e-6f) << c.glide;
}

//==============================================================================
TEST(KeyTrackLane, FollowsTheNoteAndGlidesBackAfterRelease)
{
    LaneRunner lane;
    const auto values = chorusLane();
    EXPECT_EQ(lane.run(values, 42.0f), 42.0f) << "without a note the target is left alone";
    EXPECT_FALSE(lane.state.active);

    lane.notes.handle(noteOnStatus(1), 84, 100);
    EXPECT_EQ(lane.run(values, 42.0f), 127.0f) << "a fresh lane jumps to its first goal";
    EXPECT_TRUE(lane.displayNote);

    lane.notes.handle(noteOffStatus(1), 84, 0);
    // With no note left the goal is the target's own value, so the lane moves from 127 towards 42.
    // One sample must neither stay put nor arrive.
    const float afterOne = lane.run(values, 42.0f);
    EXPECT_LT(afterOne, 127.0f);
    EXPECT_GT(afterOne, 42.0f);
    EXPECT_TRUE(lane.state.active);

    // One second of samples gives the glide time to come within the threshold.
    lane.run(values, 42.0f, 48000);
    EXPECT_FALSE(lane.state.active) << "within 0.0005 of the target's value the lane lets go";
    EXPECT_EQ(lane.run(values, 20.0f), 20.0f) << "a later change of the target is followed at once";
}

TEST(KeyTrackLane, HoldKeepsTheLastNoteUntilTheChannelFilterChanges)
{
    LaneRunner lane;
    auto values = chorusLane();
    lane.notes.handle(noteOnStatus(1), 60, 100);
    // The lane has to run while the key is down, because that is when it takes note of what to
    // hold later.
    lane.run(values, 0.0f, 10, true);
    lane.notes.handle(noteOffStatus(1), 60, 0);
    // Note 60 maps to 63.5, and the lane must still be there 0.1 s after the release instead of
    // gliding back to 0.
    EXPECT_NEAR(lane.run(values, 0.0f, 4800, true), 63.5f, 1.0e-3f);
    EXPECT_TRUE(lane.displayNote);

    // The note was played on channel 1, but its key is already up, so the new row is empty too.
    // What was held under the old filter must not carry over; -1 marks that nothing is held.
    values.channel = 1.0f;
    lane.run(values, 0.0f, 1, true);
    EXPECT_FALSE(lane.state.active) << "a new channel filter clears the held note";
    EXPECT_EQ(lane.state.heldNoteValue, -1.0f);
}

TEST(KeyTrackLane, PageOffClearsTheLane)
{
    LaneRunner lane;
    lane.notes.handle(noteOnStatus(1), 60, 100);
    lane.run(chorusLane(), 0.0f, 10);
    ASSERT_TRUE(lane.state.active);
    // Note 60 stays down here, so it is the page alone that stops the lane. The target must come
    // through unchanged at once, without a glide back.
    KeyTrackRuntimeValues off = chorusLane();
    off.page = 0.0f;
    EXPECT_EQ(lane.run(off, 5.0f), 5.0f);
    EXPECT_FALSE(lane.state.active);
    EXPECT_EQ(lane.display, 0.0f);
}

TEST(KeyTrackLane, GlideOfZeroStillSmoothsOverTwoAndAHalfMilliseconds)
{
    LaneRunner lane;
    auto values = chorusLane();
    lane.notes.handle(noteOnStatus(1), 36, 100);
    // This sample puts the glide at 0, the goal of note 36. Without it the lane would be fresh at
    // note 84 and jump straight to 127, leaving no glide to measure.
    lane.run(values, 0.0f);
    lane.notes.handle(noteOffStatus(1), 36, 0);
    lane.notes.handle(noteOnStatus(1), 84, 100);
    // One time constant (120 samples at 48 kHz) covers 1 - 1/e of the way.
    EXPECT_NEAR(lane.run(values, 0.0f, 120), 127.0f * (1.0f - std::exp(-1.0f)), 0.05f);
}

TEST(KeyTrackLane, AGlideOrSampleRateChangeTakesEffectAtTheNextSample)
{
    struct Case
    {
        float glideBefore, glideAfter;
        double rateAfter;
    };
    // One case each for a longer glide, a shorter glide and a new sample rate; the last changes
    // nothing and shows that the plain step is computed the same way.
    const Case cases[] { { 0.0f, 127.0f, testSampleRate }, { 127.0f, 0.0f, testSampleRate }, { 64.0f, 64.0f, 96000.0 }, { 40.0f, 40.0f, testSampleRate } };
    for (const auto& c : cases)
    {
        HeldNoteTable notes;
        KeyTrackLaneState state;
        auto values = chorusLane();
        values.glide = c.glideBefore;
        float display = 0.0f;
        bool displayNote = false;
        float target = 0.0f;
        notes.handle(noteOnStatus(1), 36, 100);
        evaluateKeyTrackLane(notes, state, values, false, testSampleRate, target, display, displayNote);
        // Note 36 stays held, but the default priority takes the latest note, so the goal moves
        // from 0 to 127.
        notes.handle(noteOnStatus(1), 84, 100);
        target = 0.0f;
        evaluateKeyTrackLane(notes, state, values, false, testSampleRate, target, display, displayNote);
        const float before = target;

        // One step from `before` towards 127 with the new setting's pole.
        values.glide = c.glideAfter;
        target = 0.0f;
        evaluateKeyTrackLane(notes, state, values, false, c.rateAfter, target, display, displayNote);
        // In the first case before is about 1.05. The slow new pole adds less than 0.003, whereas
        // a pole kept from the old setting would take the lane to about 2.10.
        const float expected = 127.0f + (before - 127.0f) * keyTrackGlidePole(c.glideAfter, c.rateAfter);
        EXPECT_FLOAT_EQ(target, expected) << c.glideBefore << " -> " << c.glideAfter << " at " << c.rateAfter;
    }
}

//==============================================================================
// Through the processor: lane 1 on the output level.
namespace
{
struct KeyTrackProcessor
{
    JorvQNTAudioProcessor processor;

    KeyTrackProcessor()
    {
        processor.prepareToPlay(testSampleRate, 512);
        setPlainParameter(processor, "keyTrack1Page", 1.0f);
        setPlainParameter(processor, "keyTrack1Dest", 11.0f); // OUTPUT
        setPlainParameter(processor, "keyTrack1Glide", 0.0f);
        setPlainParameter(processor, "mix", 0.0f);            // dry only: the output level alone shapes the signal
    }

    // The output's RMS over the last 512 samples of a quiet tone (well below
    // the soft clip even 18 dB up), after the notes.
    float levelAfter(juce::MidiBuffer& midi, int blocks = 20)
    {
        // The level is overwritten block by block, so the last block decides. By then 20 blocks,
        // about 213 ms at 48 kHz, have passed, far more than the 2.5 ms glide needs to settle.
        float rms = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer(2, 512);
            for (int i = 0; i < 512; ++i)
                buffer.setSample(0, i, 0.02f * std::sin(0.05f * static_cast<float>(b * 512 + i))), buffer.setSample(1, i, buffer.getSample(0, i));
            processor.processBlock(buffer, midi);
            // The notes go in with the first block and stay held from there; left in the buffer
            // they would be struck again in the next one. It also hands the caller an empty buffer
            // to use again.
            midi.clear();
            rms = buffer.getRMSLevel(0, 0, 512);
        }
        return rms;
    }
};
} // namespace

TEST(KeyTrackProcessing, LowestNoteMutesAndHighestNoteRaisesTheOutput)
{
    KeyTrackProcessor plain;
    juce::MidiBuffer none;
    // With no note played the lane leaves the output level alone, so this is the level both other
    // processors are measured against.
    const float reference = plain.levelAfter(none);
    ASSERT_GT(reference, 0.01f);

    KeyTrackProcessor low;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, 0.8f), 0);
    // A thousandth of the reference is 60 dB down. Note 36 is the low end of the default range and
    // maps to 0.
    EXPECT_LT(low.levelAfter(midi), reference * 0.001f) << "note 36 takes the output to its bottom";
    EXPECT_EQ(low.processor.getAudioEngine().readKeyTrackDisplay().lastNoteNumber, 36);

    KeyTrackProcessor high;
    midi.addEvent(juce::MidiMessage::noteOn(1, 84, 0.8f), 0);
    const float raised = high.levelAfter(midi);
    EXPECT_NEAR(juce::Decibels::gainToDecibels(raised / reference), 18.0f, 0.5f) << "note 84 gives +18 dB";
}

TEST(KeyTrackProcessing, ResetRequestReleasesEveryNote)
{
    KeyTrackProcessor p;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, 0.8f), 0);
    // The output has to be muted first, or the level after the request would prove nothing. The
    // call also empties midi, so no note is struck again below.
    ASSERT_LT(p.levelAfter(midi), 0.00001f);
    p.processor.getAudioEngine().requestKeyTrackReset();
    EXPECT_GT(p.levelAfter(midi), 0.01f) << "no note is held after the request; the lane glides back";
    EXPECT_EQ(p.processor.getAudioEngine().readKeyTrackDisplay().lastNoteNumber, -1);
}

// The note-on stamps count on through the editor's key-track reset and start
// again from 0 at the processor's reset.
TEST(KeyTrackProcessing, OnlyTheProcessorsResetStartsTheStampsAgain)
{
    struct Case
    {
        const char* name;
        std::function<void(JorvQNTAudioProcessor&)> clear;
        std::uint32_t counterAfter;
    };
    // The request is followed by a silent block before the table is looked at, while the
    // processor's reset is checked straight after the call.
    const Case cases[] {
        { "the key-track reset request",
          [](JorvQNTAudioProcessor& p) {
              p.getAudioEngine().requestKeyTrackReset();
              processSilence(p, 512);
          },
          3 },
        { "the processor's reset", [](JorvQNTAudioProcessor& p) { p.reset(); }, 0 },
    };
    for (const auto& c : cases)
    {
        KeyTrackProcessor f;
        juce::MidiBuffer midi;
        // Three note-ons take the counter from 0 to 3, which tells a counter that runs on from one
        // that starts again.
        for (const int note : { 40, 50, 60 })
            midi.addEvent(juce::MidiMessage::noteOn(2, note, 0.8f), 0);
        processSilence(f.processor, 512, midi);
        ASSERT_EQ(JorvQNTStateTestAccess::heldNotes(f.processor).stampCounter, 3u) << c.name;

        c.clear(f.processor);
        // The reference is kept across the next block, so the checks at the end see the table as
        // that block left it.
        const auto& notes = JorvQNTStateTestAccess::heldNotes(f.processor);
        EXPECT_EQ(notes.stampCounter, c.counterAfter) << c.name;
        EXPECT_EQ(notes.heldNoteCount(), 0) << c.name << ": both let go of every note";

        juce::MidiBuffer next;
        next.addEvent(juce::MidiMessage::noteOn(2, 45, 0.8f), 0);
        processSilence(f.processor, 512, next);
        // The counter goes up before the stamp is taken, so the new note gets 4 after the request
        // and 1 after the reset, in its channel's row and in row 0 alike.
        EXPECT_EQ(notes.stamps[2][45], c.counterAfter + 1) << c.name;
        EXPECT_EQ(notes.stamps[0][45], c.counterAfter + 1) << c.name;
    }
}
