#include "plugin/core/Rounding.h"
#include "plugin/modulation/KeyTracking.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// A lane keeps its settings, selected note and mapped goal while its values
// and the held notes stand still. These tests run it against a lane that works
// everything out afresh in every sample and demand the same bits.
using namespace jorv::qnt;

namespace
{
using jorv::qnt::test::bitsOf;
using jorv::qnt::test::notANumber;
using jorv::qnt::test::infinity;
using jorv::qnt::test::smallestSubnormal;

// The lane as plain per-sample arithmetic, nothing kept between samples but the glide.
struct FreshLane
{
    float glideValue = 0.0f;
    float lastOutput = 0.0f;
    float heldNoteValue = -1.0f;
    int heldNoteRow = 0;
    int channelAtReset = 0;
    int transposeAtReset = 0;
    bool glideInitialised = false;
    bool active = false;

    void evaluate(const HeldNoteTable& notes, const KeyTrackRuntimeValues& values, bool hold, double sampleRate, float& target,
                  float& displayValue, bool& displayNote)
    {
        const int page = discreteIndex(values.page, -1000, 1000);
        if (page < 1 || page > 7)
        {
            *this = FreshLane {};
            displayValue = 0.0f;
            displayNote = false;
            return;
        }
        const auto s = KeyTrackLaneSettings::of(values);
        if (s.row != channelAtReset || s.transpose != transposeAtReset)
        {
            *this = FreshLane {};
            channelAtReset = s.row;
            transposeAtReset = s.transpose;
        }

        float note = 0.0f;
        bool hasNote = selectKeyTrackNote(notes, s, note);
        if (hasNote)
        {
            heldNoteValue = note;
            heldNoteRow = s.row;
        }
        else if (hold && heldNoteRow == s.row && heldNoteValue >= static_cast<float>(s.lo) && heldNoteValue <= static_cast<float>(s.hi))
        {
            note = heldNoteValue;
            hasNote = true;
        }

        float goal = target;
        if (hasNote)
            goal = mapKeyTrackNote(s, note);
        else if (! active)
        {
            displayValue = lastOutput;
            displayNote = false;
            return;
        }

        if (! glideInitialised)
        {
            glideValue = goal;
            glideInitialised = true;
        }
        float next = goal + (glideValue - goal) * keyTrackGlidePole(s.glide, sampleRate);
        if (! std::isfinite(next))
            next = target;
        glideValue = std::clamp(next, -127.0f, 127.0f);
        target = glideValue;
        lastOutput = glideValue;
        active = hasNote || std::fabs(glideValue - goal) > 0.0005f;
        displayValue = glideValue;
        displayNote = hasNote;
    }
};

// Values each setting is pushed to: in range, halves, signed zeros, subnormals, bounds and beyond, non-finite.
const std::vector<float>& hostileValuesOf(int field)
{
    static const std::vector<float> page { 0.0f, 1.0f, 1.0f, 1.0f, 2.0f, 7.0f, 8.0f, -0.0f, 0.5f, 1.5f, notANumber };
    static const std::vector<float> range { 36.0f, 84.0f, 60.0f, 60.5f, 0.0f, -0.0f, 127.0f, 200.0f, -5.0f, smallestSubnormal, notANumber, infinity, -infinity };
    static const std::vector<float> glide { 0.0f, 20.0f, 127.0f, 63.5f, -0.0f, smallestSubnormal, 500.0f, notANumber, -infinity };
    static const std::vector<float> mode { 0.0f, 1.0f, 2.0f, 3.0f, 2.5f, -0.0f, 9.0f, notANumber };
    static const std::vector<float> channel { 0.0f, 0.0f, 1.0f, 2.0f, 16.0f, -0.0f, 0.5f, notANumber };
    static const std::vector<float> transpose { 0.0f, 12.0f, -12.0f, 48.0f, -48.0f, 0.5f, -0.0f, 99.0f, notANumber };
    static const std::vector<float> dest { 0.0f, 11.0f, 27.0f, notANumber };
    switch (field)
    {
        case 0: return page;
        case 1: return dest;
        case 2: case 3: case 4: case 5: return range;
        case 6: return glide;
        case 7: return mode;
        case 8: return channel;
        default: return transpose;
    }
}

float& fieldOf(KeyTrackRuntimeValues& v, int field)
{
    float* fields[] { &v.page, &v.dest, &v.low, &v.high, &v.min, &v.max, &v.glide, &v.mode, &v.channel, &v.transpose };
    return *fields[field];
}
} // namespace

// Notes come and go on a few channels, whole tables clear, every setting jumps
// between hostile values, hold and sample rate switch, and the lane reads one of
// two tables that always carry the same number of changes.
TEST(KeyTrackLaneReuse, EverySampleMatchesAFreshEvaluation)
{
    for (const unsigned seed : { 1u, 2u, 3u, 4u })
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> percent(0, 99);
        HeldNoteTable tables[2];
        KeyTrackLaneState state;
        FreshLane fresh;
        KeyTrackRuntimeValues values;
        values.page = 1.0f;
        bool hold = false;
        double sampleRate = 48000.0;
        int tableIndex = 0;
        const float targets[] { 42.0f, 42.0f, 0.0f, -0.0f, 127.0f, 300.0f, smallestSubnormal, notANumber };
        float targetValue = 42.0f;

        for (int sample = 0; sample < 20000; ++sample)
        {
            const int what = percent(random);
            if (what < 6)
            {
                // The same kind of message on both tables, on different notes.
                // Few notes, so that note-offs often release a held one.
                const int channel = 1 + percent(random) % 2;
                const auto note = static_cast<std::uint8_t>(30 + percent(random) % 12 * 5);
                const int kind = percent(random);
                const auto status = static_cast<std::uint8_t>((kind < 55 ? 0x90 : kind < 95 ? 0x80 : 0xB0) | (channel - 1));
                const auto data1 = kind < 95 ? note : std::uint8_t { 123 };
                tables[0].handle(status, data1, 100);
                tables[1].handle(status, kind < 95 ? static_cast<std::uint8_t>(note + 5) : data1, 100);
            }
            else if (what < 7)
            {
                tables[0].clear(what % 2 == 0);
                tables[1].clear(what % 2 == 0);
            }
            else if (what < 13)
            {
                const int field = percent(random) % 10;
                const auto& choices = hostileValuesOf(field);
                fieldOf(values, field) = choices[(size_t) percent(random) % choices.size()];
            }
            else if (what < 15)
                hold = ! hold;
            else if (what < 16)
                sampleRate = std::array<double, 3> { 44100.0, 48000.0, 96000.0 }[(size_t) percent(random) % 3];
            else if (what < 18)
                tableIndex = 1 - tableIndex;
            else if (what < 20)
                targetValue = targets[(size_t) percent(random) % std::size(targets)];

            const auto& notes = tables[tableIndex];
            float expected = targetValue, actual = targetValue;
            float expectedDisplay = -1.0f, actualDisplay = -1.0f;
            bool expectedNote = false, actualNote = true;
            fresh.evaluate(notes, values, hold, sampleRate, expected, expectedDisplay, expectedNote);
            evaluateKeyTrackLane(notes, state, values, hold, sampleRate, actual, actualDisplay, actualNote);

            ASSERT_EQ(bitsOf(actual), bitsOf(expected)) << "seed " << seed << ", sample " << sample;
            ASSERT_EQ(bitsOf(actualDisplay), bitsOf(expectedDisplay)) << "seed " << seed << ", sample " << sample;
            ASSERT_EQ(actualNote, expectedNote) << "seed " << seed << ", sample " << sample;
            ASSERT_EQ(state.active, fresh.active) << "seed " << seed << ", sample " << sample;
        }
    }
}

// The routing reads a lane's page and destination from what the lane keeps of
// its settings: after any sequence of hostile changes (every field, one at a
// time or all at once) they are the ones its current values give.
TEST(KeyTrackLaneReuse, KeptPageAndDestinationFollowEveryChangeOfTheValues)
{
    const std::vector<float> dests { 0.0f, 5.0f, 5.5f, 6.0f, 11.0f, 12.0f, 27.0f, 27.5f, 40.0f, -0.0f, -3.0f, smallestSubnormal, notANumber, infinity };
    std::mt19937 random(7u);
    std::uniform_int_distribution<int> percent(0, 99);
    KeyTrackLaneSelection selection;
    KeyTrackRuntimeValues values;
    for (int step = 0; step < 5000; ++step)
    {
        const int what = percent(random);
        if (what < 40)
            values.dest = dests[(size_t) percent(random) % dests.size()];
        else if (what < 70)
            values.page = hostileValuesOf(0)[(size_t) percent(random) % hostileValuesOf(0).size()];
        else if (what < 95)
        {
            const int field = 2 + percent(random) % 8;
            fieldOf(values, field) = hostileValuesOf(field)[(size_t) percent(random) % hostileValuesOf(field).size()];
        }
        else
            values = KeyTrackRuntimeValues {};

        const auto& kept = followKeyTrackSettings(selection, values);
        ASSERT_EQ(kept.page, discreteIndex(values.page, -1000, 1000)) << "step " << step;
        ASSERT_EQ(kept.chorusDestination, discreteIndex(values.dest, 0, 27)) << "step " << step;
        ASSERT_EQ(kept.lfoColumn, discreteIndex(values.dest, 0, 5)) << "step " << step;
        ASSERT_EQ(kept.settings.lo, KeyTrackLaneSettings::of(values).lo) << "step " << step;
    }
}
