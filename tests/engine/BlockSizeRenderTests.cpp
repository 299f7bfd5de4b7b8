#include "support/BenchmarkPatchRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// The modulation's recurrences (LFO phases, motion clock, Perlin time, ramps
// and glides) advance by the samples they pass, however the host cuts the
// audio into blocks: with a control point at every sample, a patch whose
// controls the host does not move sounds the same, within float rounding, at
// every block size.

TEST(BlockSizeRender, StillPatchesSoundTheSameAtEveryBlockSize)
{
    for (const char* patch : { "default", "modulated", "motion", "sides" })
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            const auto reference = renderBenchmarkPatch(patch, rate, 512, 1.0, 1);
            ASSERT_TRUE(reference.made) << patch;
            for (const int blockSize : { 1, 17, 128 })
            {
                const auto render = renderBenchmarkPatch(patch, rate, blockSize, 1.0, 1);
                const auto d = compareRenders(render, reference);
                const auto where = std::string(patch) + " at " + std::to_string(static_cast<int>(rate)) + " Hz, blocks of "
                                 + std::to_string(blockSize);
                EXPECT_GT(d.signalRms, 0.01) << where;
                EXPECT_LE(d.largest, 1.0e-5) << where;
            }
        }
}

// With the shipped control interval the regular control points fall on whole
// multiples of the interval counted from the stream's first sample, whatever
// the block size, and a block's first sample adds a point of its own (with
// the exact values where the straight line between regular points would
// pass close by). Renders cut into other blocks than 512 samples stay within
// what those extra points make: some 80 dB below the signal, 70 dB with a
// point every 17 samples. Points counted from each block's start instead
// would move with the block size (at 100 or 200 samples, 70 to 77 dB).
TEST(BlockSizeRender, ControlPointsFallOnTheSameSamplesAtEveryBlockSize)
{
    struct Cut
    {
        int blockSize;
        double decibelsBelowSignal;
    };
    for (const char* patch : { "default", "modulated", "motion", "sides" })
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            const auto reference = renderBenchmarkPatch(patch, rate, 512, 1.0, 0);
            ASSERT_TRUE(reference.made) << patch;
            for (const auto& cut : { Cut { 17, 70.0 }, Cut { 100, 80.0 }, Cut { 128, 80.0 }, Cut { 200, 80.0 } })
            {
                const auto render = renderBenchmarkPatch(patch, rate, cut.blockSize, 1.0, 0);
                const auto d = compareRenders(render, reference);
                const auto where = std::string(patch) + " at " + std::to_string(static_cast<int>(rate)) + " Hz, blocks of "
                                 + std::to_string(cut.blockSize);
                EXPECT_GT(d.signalRms, 0.01) << where;
                EXPECT_GE(d.decibelsBelowSignal(), cut.decibelsBelowSignal) << where << ": difference " << d.rms;
            }
        }
}
