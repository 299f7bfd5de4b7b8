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
namespace
{
struct Difference
{
    double largest = 0.0, rms = 0.0, signalRms = 0.0;
};

Difference compare(const PatchRender& a, const PatchRender& b)
{
    Difference d;
    size_t n = 0;
    for (size_t channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < std::min(a.output[channel].size(), b.output[channel].size()); ++i, ++n)
        {
            const double x = a.output[channel][i], y = b.output[channel][i];
            d.largest = std::max(d.largest, std::fabs(x - y));
            d.rms += (x - y) * (x - y);
            d.signalRms += y * y;
        }
    d.rms = std::sqrt(d.rms / std::max<size_t>(n, 1));
    d.signalRms = std::sqrt(d.signalRms / std::max<size_t>(n, 1));
    return d;
}
} // namespace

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
                const auto d = compare(render, reference);
                const auto where = std::string(patch) + " at " + std::to_string(static_cast<int>(rate)) + " Hz, blocks of "
                                 + std::to_string(blockSize);
                EXPECT_GT(d.signalRms, 0.01) << where;
                EXPECT_LE(d.largest, 1.0e-5) << where;
            }
        }
}
