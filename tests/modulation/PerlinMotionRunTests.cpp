#include "plugin/modulation/PerlinMotion.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
// Names one by one, not the namespace: the tests are compiled in batches, and
// a whole namespace brought in here would make other files' fixture names ambiguous.
using jorv::qnt::advancePerlinMotion;
using jorv::qnt::advancePerlinMotionHeld;
using jorv::qnt::PerlinMotionState;
using jorv::qnt::PerlinRates;
using jorv::qnt::test::bitsOf;
using jorv::qnt::test::infinity;
using jorv::qnt::test::notANumber;

struct PerlinStretch
{
    float rate, depth, roughness;
    int samples;
};

struct PerlinRunCase
{
    const char* what;
    double sampleRate;
    double startTime; // the noise time both motions start from
    float startOffset; // and the offsets
    std::vector<PerlinStretch> stretches;
};

// Every field of the two motions, to the last bit; empty when they agree.
std::string perlinStateDifference(const PerlinMotionState& run, const PerlinMotionState& stepped)
{
    std::string difference;
    const auto check = [&difference](bool same, const char* field) {
        if (! same)
            difference += std::string(field) + " ";
    };
    check(bitsOf(run.perlinTime) == bitsOf(stepped.perlinTime), "time");
    check(bitsOf(run.perlinFrequency) == bitsOf(stepped.perlinFrequency), "frequency");
    check(bitsOf(run.perlinOffsetX) == bitsOf(stepped.perlinOffsetX), "offsetX");
    check(bitsOf(run.perlinOffsetY) == bitsOf(stepped.perlinOffsetY), "offsetY");
    check(bitsOf(run.perlinLastRate) == bitsOf(stepped.perlinLastRate), "lastRate");
    check(bitsOf(run.perlinLastDepth) == bitsOf(stepped.perlinLastDepth), "lastDepth");
    check(bitsOf(run.perlinLastRoughness) == bitsOf(stepped.perlinLastRoughness), "lastRoughness");
    check(run.perlinRateRiseHold == stepped.perlinRateRiseHold, "riseHold");
    check(run.perlinChangeHold == stepped.perlinChangeHold, "changeHold");
    check(run.perlinFrequencyInitialised == stepped.perlinFrequencyInitialised, "frequencyInitialised");
    check(run.perlinSettingsInitialised == stepped.perlinSettingsInitialised, "settingsInitialised");
    return difference;
}
} // namespace

// A run of held samples takes the work that depends only on its inputs (and
// each octave's lattice gradients) once, yet must leave the motion where
// stepping every sample leaves it. Runs of every length 1..64 in turn, through
// rate rises and falls (the rise hold and the frequency glide), depth and
// roughness moves (the fast offset glide), the depth going off (offsets
// decaying to rest, also from leftovers at the start) and coming back,
// noise times crossing lattice cells and the wrap at 100000, and inputs no
// host should send.
TEST(PerlinMotion, HeldRunsOfEveryLengthEndWhereSteppingEverySampleEnds)
{
    const std::vector<PerlinRunCase> cases {
        { "smooth drift, the rate rising then falling", 48000.0, 0.0, 0.0f,
          { { 60.0f, 100.0f, 0.0f, 3000 }, { 110.0f, 100.0f, 0.0f, 9000 }, { 20.0f, 100.0f, 0.0f, 9000 } } },
        { "rough drift, roughness and depth moving", 44100.0, 3.0, 0.0f,
          { { 127.0f, 127.0f, 127.0f, 5000 }, { 127.0f, 127.0f, 30.0f, 6000 }, { 127.0f, 40.0f, 30.0f, 6000 } } },
        { "depth off: offsets decay to rest, a rise holds at rest, the depth returns", 96000.0, 11.0, 0.0f,
          { { 90.0f, 90.0f, 60.0f, 6000 }, { 90.0f, 0.0f, 60.0f, 12000 }, { 120.0f, 0.0f, 60.0f, 3000 },
            { 120.0f, 70.0f, 60.0f, 9000 } } },
        { "a noise time just below a lattice edge", 48000.0, 5.9999, 0.0f,
          { { 127.0f, 127.0f, 90.0f, 12000 } } },
        // 8 Hz from 99999.96 wraps on sample 240, inside the run of 22 from 231.
        { "the noise time wrapping at 100000", 48000.0, 99999.96, 0.0f,
          { { 127.0f, 127.0f, 127.0f, 6000 }, { 127.0f, 127.0f, 0.0f, 6000 } } },
        { "a depth below the threshold, then up at once", 22050.0, 40.0, 0.0f,
          { { 127.0f, 0.00005f, 10.0f, 3000 }, { 127.0f, 127.0f, 10.0f, 3000 } } },
        { "non-finite inputs", 48000.0, 0.5, 0.0f,
          { { notANumber, 100.0f, infinity, 4000 }, { 127.0f, infinity, notANumber, 4000 }, { -infinity, 127.0f, 127.0f, 4000 } } },
        { "offsets left from an earlier drift", 44100.0, 0.0, -50.0f, { { 60.0f, 0.0f, 0.0f, 3000 } } },
        { "no usable sample rate", 0.0, 7.0, 20.0f, { { 127.0f, 127.0f, 127.0f, 500 } } },
    };
    for (const auto& c : cases)
    {
        const auto rates = c.sampleRate > 0.0 ? PerlinRates::forSampleRate(c.sampleRate) : PerlinRates {};
        PerlinMotionState run, stepped;
        run.perlinTime = stepped.perlinTime = c.startTime;
        run.perlinOffsetX = run.perlinOffsetY = stepped.perlinOffsetX = stepped.perlinOffsetY = c.startOffset;
        int length = 1;
        for (size_t stretch = 0; stretch < c.stretches.size(); ++stretch)
        {
            const auto& st = c.stretches[stretch];
            const std::array<float, 6> pad { 64.0f, 64.0f, 0.0f, st.rate, st.depth, st.roughness };
            for (int done = 0; done < st.samples; done += length, length = length % 64 + 1)
            {
                for (int k = 0; k < length; ++k)
                {
                    auto copy = pad;
                    advancePerlinMotion(stepped, copy, rates);
                }
                advancePerlinMotionHeld(run, pad, rates, length);
                const auto difference = perlinStateDifference(run, stepped);
                ASSERT_TRUE(difference.empty()) << c.what << ", stretch " << stretch << ", sample " << done << ", a run of "
                                                << length << ": " << difference;
            }
        }
    }
}

// What the table above must pass through, or it proves little: the wrap, a
// hold counting down inside a run, offsets decaying to rest.
TEST(PerlinMotion, HeldRunTableReachesTheWrapTheHoldsAndRest)
{
    const auto rates = PerlinRates::forSampleRate(48000.0);
    PerlinMotionState s;
    s.perlinTime = 99999.96;
    advancePerlinMotionHeld(s, { 64.0f, 64.0f, 0.0f, 127.0f, 127.0f, 127.0f }, rates, 6000);
    EXPECT_LT(s.perlinTime, 1000.0) << "8 Hz for 1/8 s passes 100000";

    advancePerlinMotionHeld(s, { 64.0f, 64.0f, 0.0f, 60.0f, 127.0f, 127.0f }, rates, 1);
    advancePerlinMotionHeld(s, { 64.0f, 64.0f, 0.0f, 110.0f, 0.0f, 127.0f }, rates, 64);
    EXPECT_EQ(s.perlinRateRiseHold, 4320 - 64) << "90 ms at 48 kHz, counted from the run's first sample";
    EXPECT_EQ(s.perlinChangeHold, 4320 - 64);
    EXPECT_NE(s.perlinOffsetX, 0.0f);
    advancePerlinMotionHeld(s, { 64.0f, 64.0f, 0.0f, 110.0f, 0.0f, 127.0f }, rates, 48000);
    EXPECT_EQ(bitsOf(s.perlinOffsetX), bitsOf(0.0f));
    EXPECT_EQ(bitsOf(s.perlinOffsetY), bitsOf(0.0f));
    EXPECT_EQ(s.perlinRateRiseHold, 0);
}
