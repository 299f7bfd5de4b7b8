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
