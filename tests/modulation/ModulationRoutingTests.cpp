#include "plugin/modulation/FullRangeModulation.h"
#include "plugin/modulation/LfoColumnRanges.h"
#include "plugin/modulation/MorphBlend.h"
#include "plugin/modulation/PerlinMotion.h"
#include "plugin/taps/PatchRandomiserFrame.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

using namespace jorv::qnt;

namespace
{
using jorv::qnt::test::bitsOf;
using jorv::qnt::test::notANumber;
}

TEST(FullRangeModulation, WorkedValues)
{
    struct Case { float base; float amount; float lo; float expected; };
    const Case cases[] {
        { 64.0f, 64.0f, 0.0f, 127.0f },     // +1 reaches the top from anywhere
        { 64.0f, -64.0f, 0.0f, 0.0f },      // -1 the bottom
        { 64.0f, -32.0f, 0.0f, 32.0f },     // -0.5 halves the distance to 0
        { 100.0f, 32.0f, 0.0f, 113.5f },    // +0.5 halves the distance to 127
        { notANumber, 32.0f, 0.0f, 63.5f },        // a non-finite base counts as the bottom
        { 200.0f, 0.0f, 0.0f, 127.0f },     // no modulation still clamps the base
        { 30.0f, 640.0f, 0.0f, 127.0f },    // the modulation is limited to -1..1
        { 30.0f, notANumber, 0.0f, 30.0f },        // a non-finite amount is no modulation
        { 30.0f, 0.00005f, 0.0f, 30.0f },   // |m| <= 0.000001 leaves the base
        { 0.0f, -64.0f, -127.0f, -127.0f }, // bipolar: -1 reaches -127
        { 0.0f, 32.0f, -127.0f, 63.5f },
        { -27.0f, -32.0f, -127.0f, -77.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(applyBoundedFullRangeModulation(c.base, c.amount, c.lo), c.expected) << c.base << " " << c.amount << " " << c.lo;
    EXPECT_FLOAT_EQ(applyFullRangeModulation(40.0f, 64.0f), 127.0f);
    EXPECT_FLOAT_EQ(applyBipolarFullRangeModulation(-127.0f, 32.0f), 0.0f);
}

TEST(PerlinMotion, NoiseIsZeroOnTheLatticeAndBounded)
{
    for (int u = -3; u < 4; ++u)
        EXPECT_EQ(gradientNoise(u, 79225u), 0.0f);
    float largest = 0.0f;
    for (double u = 0.0; u < 200.0; u += 0.013)
        largest = std::max(largest, std::fabs(gradientNoise(u, 149120u)));
    EXPECT_LE(largest, 1.0f);
    EXPECT_GT(largest, 0.3f);
    EXPECT_NE(gradientNoise(0.4, 79225u), gradientNoise(0.4, 149120u));
}

namespace
{
// Gradient noise as written out plainly, every gradient hashed from its
// lattice point and the cell found by std::floor: the noise the reference
// drift below is made of.
float plainGradientNoise(double u, std::uint32_t seed)
{
    const auto g = [seed](std::uint32_t k) {
        return static_cast<float>(static_cast<double>(lowbias32(k + seed)) / 4294967295.0 * 2.0 - 1.0);
    };
    const double cell = std::floor(u);
    const float f = static_cast<float>(u - cell);
    const auto i = static_cast<std::uint32_t>(static_cast<std::int64_t>(cell));
    const float a = g(i) * f;
    const float b = g(i + 1u) * (f - 1.0f);
    const float fade = f * f * f * (f * (6.0f * f - 15.0f) + 10.0f);
    return std::clamp((a + (b - a) * fade) * 1.85f, -1.0f, 1.0f);
}
} // namespace

TEST(PerlinMotion, SameSettingsGiveTheSameDrift)
{
    const auto rates = PerlinRates::forSampleRate(48000.0);
    PerlinMotionState a, b;
    for (int i = 0; i < 48000; ++i)
    {
        std::array<float, 6> xa { 64.0f, 64.0f, 127.0f, 100.0f, 127.0f, 90.0f };
        auto xb = xa;
        advancePerlinMotion(a, xa, rates);
        advancePerlinMotion(b, xb, rates);
        ASSERT_EQ(xa, xb) << i;
        ASSERT_LE(std::fabs(a.perlinOffsetX), 63.5f);
        ASSERT_GE(xa[0], 0.0f);
        ASSERT_LE(xa[0], 127.0f);
    }
    EXPECT_NE(a.perlinOffsetX, 0.0f);
    EXPECT_NE(a.perlinOffsetX, a.perlinOffsetY);
}

TEST(PerlinMotion, RateDepthAndDecay)
{
    const auto rates = PerlinRates::forSampleRate(48000.0);
    PerlinMotionState s;
    std::array<float, 6> xy { 64.0f, 64.0f, 0.0f, 127.0f, 127.0f, 0.0f };
    advancePerlinMotion(s, xy, rates);
    EXPECT_NEAR(s.perlinFrequency, 8.0f, 1.0e-3f);       // rate 127 is 8 Hz
    EXPECT_NEAR(s.perlinTime, 8.0 / 48000.0, 1.0e-9);
    for (int i = 0; i < 4800; ++i)
    {
        xy = { 64.0f, 64.0f, 0.0f, 127.0f, 127.0f, 0.0f };
        advancePerlinMotion(s, xy, rates);
    }
    const double time = s.perlinTime;

    // Depth 0: the offsets glide out with 12 ms (after the 90 ms fast glide) and the time stands still.
    float previous = std::fabs(s.perlinOffsetX);
    ASSERT_GT(previous, 0.0f);
    int samples = 0;
    while (s.perlinOffsetX != 0.0f && samples < 48000)
    {
        xy = { 64.0f, 64.0f, 0.0f, 127.0f, 0.0f, 0.0f };
        advancePerlinMotion(s, xy, rates);
        ASSERT_LE(std::fabs(s.perlinOffsetX), previous);
        previous = std::fabs(s.perlinOffsetX);
        ++samples;
    }
    EXPECT_EQ(s.perlinOffsetX, 0.0f);
    EXPECT_LT(samples, 48000 / 2);
    EXPECT_EQ(s.perlinTime, time);
    EXPECT_EQ(xy[0], 64.0f);

    // No usable sample rate: off, offsets zero.
    PerlinMotionState off;
    off.perlinOffsetX = 10.0f;
    xy = { 64.0f, 64.0f, 0.0f, 127.0f, 127.0f, 0.0f };
    advancePerlinMotion(off, xy, PerlinRates {});
    EXPECT_EQ(off.perlinOffsetX, 0.0f);
}

namespace
{
// The drift of the pad written out plainly: the noise time runs at the rate's
// frequency from its first sample, the rougher octaves join the base one, and
// each offset follows its target with 12 ms. Settings stay as set, so the
// frequency never glides and no fast glide starts.
struct ReferencePerlinDrift
{
    double sampleRate = 48000.0;
    double time = 0.0;
    float offsetX = 0.0f, offsetY = 0.0f;

    static float noise(double u, float r, std::uint32_t base, std::uint32_t octave717, std::uint32_t octave283)
    {
        const float n = plainGradientNoise(u, base);
        if (r <= 0.0001f)
            return n;
        const float mixed = n + 0.46f * r * plainGradientNoise(2.83 * u + 19.317, octave283)
                          + 0.28f * r * r * plainGradientNoise(7.17 * u + 83.629, octave717);
        return std::clamp(mixed / (1.0f + 0.24f * r + 0.14f * r * r), -1.0f, 1.0f);
    }

    static void follow(float& offset, float target, float glide)
    {
        offset += (target - offset) * glide;
        if (std::fabs(target - offset) <= 0.00001f)
            offset = target;
    }

    // One sample at a rate, depth and roughness (each 0..127); returns the
    // offsets added to "morphX" and "morphY".
    std::pair<float, float> step(float rate, float depth, float roughness)
    {
        const float frequency = 0.002f * std::pow(3999.99976f, rate / 127.0f);
        time += static_cast<double>(frequency) / sampleRate;
        const float r = roughness / 127.0f;
        const float amplitude = std::min(1.0f, depth / 127.0f) * 63.5f;
        const float targetX = std::clamp(amplitude * noise(time, r, 79225u, 85824u, 94296u), -63.5f, 63.5f);
        const float targetY = std::clamp(amplitude * noise(time + 37.173, r, 149120u, 146617u, 132001u), -63.5f, 63.5f);
        const auto glide = static_cast<float>(1.0 - std::exp(-1.0 / (0.012 * sampleRate)));
        follow(offsetX, targetX, glide);
        follow(offsetY, targetY, glide);
        return { offsetX, offsetY };
    }
};
} // namespace

// Two seconds of drift, sample by sample, against the reference: smooth
// noise at roughness 0, the two rougher octaves joining above it.
TEST(PerlinMotion, DriftFollowsTheReferenceAtEveryRoughness)
{
    struct Case
    {
        float rate, depth, roughness;
    };
    for (const auto& c : { Case { 127.0f, 127.0f, 0.0f }, Case { 127.0f, 100.0f, 60.0f }, Case { 110.0f, 127.0f, 127.0f } })
    {
        const auto rates = PerlinRates::forSampleRate(48000.0);
        PerlinMotionState s;
        ReferencePerlinDrift reference;
        for (int i = 0; i < 96000; ++i)
        {
            std::array<float, 6> xy { 64.0f, 60.0f, 0.0f, c.rate, c.depth, c.roughness };
            advancePerlinMotion(s, xy, rates);
            const auto [x, y] = reference.step(c.rate, c.depth, c.roughness);
            const bool agrees = std::fabs(xy[0] - std::clamp(64.0f + x, 0.0f, 127.0f)) <= 1.0e-3f
                             && std::fabs(xy[1] - std::clamp(60.0f + y, 0.0f, 127.0f)) <= 1.0e-3f;
            ASSERT_TRUE(agrees) << "roughness " << c.roughness << " at sample " << i << ": " << xy[0] << ", " << xy[1]
                                << " against " << 64.0f + x << ", " << 60.0f + y;
        }
    }
}

// A rising rate, or depth or roughness moving by more than 0.025, holds the
// fast glides for 90 ms (in whole samples at the rate, counted down from the
// sample that starts them); small moves and a falling rate start nothing.
TEST(PerlinMotion, ChangesStartTheirFastGlideHolds)
{
    struct Case
    {
        const char* what;
        double sampleRate;
        float rate, depth, roughness; // the second sample's, after 60, 50, 40
        std::int32_t riseHold, changeHold;
    };
    const Case cases[] {
        { "the rate rises at 48 kHz", 48000.0, 80.0f, 50.0f, 40.0f, 4319, 0 },
        { "the rate falls", 48000.0, 40.0f, 50.0f, 40.0f, 0, 0 },
        { "the depth moves at 44.1 kHz", 44100.0, 60.0f, 70.0f, 40.0f, 0, 3968 },
        { "the roughness moves at 96 kHz", 96000.0, 60.0f, 50.0f, 10.0f, 0, 8639 },
        { "the rate rises and the depth moves", 44100.0, 61.0f, 49.0f, 40.0f, 3968, 3968 },
        { "moves within 0.025 start nothing", 48000.0, 60.02f, 50.02f, 39.98f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto rates = PerlinRates::forSampleRate(c.sampleRate);
        PerlinMotionState s;
        std::array<float, 6> xy { 64.0f, 64.0f, 0.0f, 60.0f, 50.0f, 40.0f };
        advancePerlinMotion(s, xy, rates);
        ASSERT_EQ(s.perlinRateRiseHold, 0) << c.what;
        ASSERT_EQ(s.perlinChangeHold, 0) << c.what;
        xy = { 64.0f, 64.0f, 0.0f, c.rate, c.depth, c.roughness };
        advancePerlinMotion(s, xy, rates);
        EXPECT_EQ(s.perlinRateRiseHold, c.riseHold) << c.what;
        EXPECT_EQ(s.perlinChangeHold, c.changeHold) << c.what;
    }
}

// Between control points the motion steps once per sample with the pad's
// inputs held; a motion at rest skips those steps. Through rest, depth coming
// on and going off, offsets gliding out and holds counting down, the state
// must end as stepping every sample on a copy of the pad leaves it.
TEST(PerlinMotion, HeldStepsLeaveWhatSteppingEverySampleLeaves)
{
    struct Stretch
    {
        const char* name;
        std::array<float, 6> pad;
        int points;
    };
    const Stretch stretches[] {
        { "at rest from the start", { 64.0f, 64.0f, 0.0f, 63.5f, 0.0f, 0.0f }, 40 },
        { "depth up", { 64.0f, 64.0f, 0.0f, 100.0f, 90.0f, 60.0f }, 200 },
        { "depth off, offsets gliding out", { 64.0f, 64.0f, 0.0f, 100.0f, 0.0f, 60.0f }, 400 },
        { "at rest, the rate raised", { 64.0f, 64.0f, 0.0f, 120.0f, 0.0f, 60.0f }, 400 },
        { "at rest, the roughness moved", { 64.0f, 64.0f, 0.0f, 120.0f, 0.0f, 10.0f }, 400 },
        { "a depth below the threshold", { 64.0f, 64.0f, 0.0f, 120.0f, 0.00005f, 10.0f }, 100 },
        { "a non-finite rate", { 64.0f, 64.0f, 0.0f, notANumber, 0.0f, 10.0f }, 100 },
    };
    for (const double sampleRate : { 48000.0, 96000.0 })
    {
        const auto rates = PerlinRates::forSampleRate(sampleRate);
        const int interval = sampleRate > 50000.0 ? 32 : 16;
        PerlinMotionState everySample, held;
        for (const auto& stretch : stretches)
            for (int point = 0; point < stretch.points; ++point)
            {
                for (int k = 1; k < interval; ++k)
                {
                    auto copy = stretch.pad;
                    advancePerlinMotion(everySample, copy, rates);
                }
                advancePerlinMotionHeld(held, stretch.pad, rates, interval - 1);
                const auto where = std::string(stretch.name) + " at " + std::to_string(sampleRate) + " Hz, point " + std::to_string(point);
                ASSERT_EQ(bitsOf(held.perlinTime), bitsOf(everySample.perlinTime)) << where;
                for (const auto field : { &PerlinMotionState::perlinFrequency, &PerlinMotionState::perlinOffsetX,
                                          &PerlinMotionState::perlinOffsetY, &PerlinMotionState::perlinLastRate,
                                          &PerlinMotionState::perlinLastDepth, &PerlinMotionState::perlinLastRoughness })
                    ASSERT_EQ(bitsOf(held.*field), bitsOf(everySample.*field)) << where;
                ASSERT_EQ(held.perlinRateRiseHold, everySample.perlinRateRiseHold) << where;
                ASSERT_EQ(held.perlinChangeHold, everySample.perlinChangeHold) << where;
                ASSERT_EQ(held.perlinSettingsInitialised, everySample.perlinSettingsInitialised) << where;
                ASSERT_EQ(held.perlinFrequencyInitialised, everySample.perlinFrequencyInitialised) << where;

                // The point's own step, on the pad it moves.
                auto a = stretch.pad, b = stretch.pad;
                advancePerlinMotion(everySample, a, rates);
                advancePerlinMotion(held, b, rates);
                ASSERT_EQ(bitsOf(a[0]), bitsOf(b[0])) << where;
                ASSERT_EQ(bitsOf(a[1]), bitsOf(b[1])) << where;
            }
        EXPECT_EQ(held.perlinOffsetX, 0.0f) << "the offsets glided out by the end";
    }
}

namespace
{
// Four corners whose core values are distinct, and the current sound.
struct MorphFixture
{
    std::array<MorphCapture, numMorphCorners> captures {};
    std::array<bool, numMorphCorners> captured {};
    std::array<float, 12> coreBase {};
    std::array<float, 12> coreModulated {};
    std::array<float, 5> utilityBase { 1.0f, 0.0f, 0.0f, 0.0f, 1.0f };
    std::array<float, 5> utilityModulated = utilityBase;
    std::array<LfoRuntimeValues, 6> lfos {};
    CustomTapSnapshot map;
    CustomTapSnapshot working;

    MorphFixture()
    {
        for (size_t k = 0; k < numMorphCorners; ++k)
        {
            for (int slot = 0; slot < 12; ++slot)
                captures[k][(size_t) slot] = 10.0f + 20.0f * static_cast<float>(k) + static_cast<float>(slot);
            captures[k][morphslot::spread] = -0.5f + 0.25f * static_cast<float>(k);
            captures[k][(size_t) morphslot::firstLfo + lfoSpeed] = 100.0f;
            captures[k][(size_t) morphslot::firstLfo + lfoPage] = 7.0f;
            for (int t = 0; t < numCustomTaps; ++t)
                captures[k][(size_t) (morphslot::firstTap + 4 * t)] = 1.0f;
        }
        coreBase.fill(60.0f);
        coreModulated = coreBase;
        lfos[0].speed = 20.0f;
        working = map;
    }

    bool blend(float x, float y, float depth)
    {
        return applyMorphBlend(captures, captured, { x, y, depth, 0.0f, 0.0f, 0.0f },
                               { coreBase, coreModulated, utilityBase, utilityModulated, lfos, map, working });
    }

    // One slot's blend, scalar, in the order the blend's bits follow: corner
    // 0's value plus each later corner's weighted difference from it (an
    // uncaptured corner counting as the current value), then the cross-fade
    // by t from the sum's side; a sum that is not finite leaves the current value.
    float slotBlend(const std::array<float, numMorphCorners>& w, float t, int slot, float current) const
    {
        const auto value = [&](size_t k) { return captured[k] ? captures[k][(size_t) slot] : current; };
        float blend = value(0);
        for (size_t k = 1; k < numMorphCorners; ++k)
            blend += w[k] * (value(k) - value(0));
        return std::isfinite(blend) ? blend + (1.0f - t) * (current - blend) : current;
    }
};
} // namespace

TEST(MorphBlend, OnlyCornerThreeAtItsCornerGivesItsCapture)
{
    MorphFixture f;
    f.captured[3] = true;
    ASSERT_TRUE(f.blend(127.0f, 127.0f, 127.0f));
    for (size_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(f.coreModulated[i], f.captures[3][i]) << i;
    EXPECT_FLOAT_EQ(f.working.spread, 0.25f);
    EXPECT_FLOAT_EQ(f.lfos[0].speed, 100.0f);
    EXPECT_EQ(f.lfos[0].page, 0.0f) << "discrete LFO columns are not blended";
}

TEST(MorphBlend, CentreAveragesTheCornersWithUncapturedOnesAsTheCurrentSound)
{
    MorphFixture f;
    f.captured = { true, true, false, true };
    ASSERT_TRUE(f.blend(63.5f, 63.5f, 127.0f));
    for (size_t i = 0; i < 12; ++i)
    {
        const float expected = (f.captures[0][i] + f.captures[1][i] + 60.0f + f.captures[3][i]) / 4.0f;
        EXPECT_NEAR(f.coreModulated[i], expected, 1.0e-4f) << i;
    }
    EXPECT_NEAR(f.lfos[0].speed, (100.0f * 3.0f + 20.0f) / 4.0f, 1.0e-4f);
}

TEST(MorphBlend, DepthNarrowsThePadAndCrossFades)
{
    MorphFixture f;
    f.captured = { true, true, true, true };
    // Depth 63.5: t = 0.5, the pad corner (127, 127) lands at 0.75, 0.75.
    ASSERT_TRUE(f.blend(127.0f, 127.0f, 63.5f));
    const auto w = morphCornerWeights(0.75f, 0.75f);
    for (size_t i = 0; i < 12; ++i)
    {
        float blend = 0.0f;
        for (size_t k = 0; k < 4; ++k)
            blend += w[k] * f.captures[k][i];
        EXPECT_NEAR(f.coreModulated[i], 60.0f + 0.5f * (blend - 60.0f), 1.0e-4f) << i;
    }

    // Depth 0, a negative or non-finite depth, or no captured corner: nothing.
    for (const float depth : { 0.0f, -5.0f, notANumber })
    {
        MorphFixture g;
        g.captured = { true, true, true, true };
        EXPECT_FALSE(g.blend(127.0f, 127.0f, depth));
        EXPECT_EQ(g.coreModulated, g.coreBase);
    }
    MorphFixture none;
    EXPECT_FALSE(none.blend(127.0f, 127.0f, 127.0f));
}

TEST(MorphBlend, TapMapValuesAreClampedAndSwitchesDecideAtHalf)
{
    MorphFixture f;
    f.captured[1] = true;
    f.captures[1][morphslot::tapMapActive] = 1.0f;
    f.captures[1][morphslot::jitter] = 5.0f;
    f.captures[1][(size_t) morphslot::firstTap] = notANumber;
    f.captures[1][(size_t) morphslot::firstTap + 3] = 0.00001f;
    f.captures[1][(size_t) morphslot::firstMovementShape] = 2.4f;
    f.captures[1][(size_t) morphslot::firstMuted] = 0.7f;
    ASSERT_TRUE(f.blend(127.0f, 0.0f, 127.0f));
    EXPECT_TRUE(f.working.active);
    EXPECT_EQ(f.working.jitter, 1.0f);
    EXPECT_EQ(f.working.taps[0].position, 1.0f);
    EXPECT_EQ(f.working.taps[0].polarity, 1.0f);
    EXPECT_EQ(f.working.taps[0].movementShape, 2);
    EXPECT_TRUE(f.working.taps[0].muted);
    EXPECT_EQ(f.working.taps[7].side, f.map.taps[7].side);
}

// Corners that hold one value give exactly that value wherever the pad sits:
// at full depth whatever the current sound, and at any depth when the current
// sound holds it too. The values are ones a sum of weight x value misses by
// an ulp at some of these positions.
TEST(MorphBlend, CornersThatAgreeGiveExactlyTheirValue)
{
    struct Position { float x, y, depth; bool currentAgrees; };
    const Position positions[] { { 10.3f, 97.9f, 127.0f, false }, { 63.5f, 63.5f, 127.0f, false }, { 31.1f, 5.2f, 127.0f, false },
                                 { 100.7f, 77.7f, 127.0f, false }, { 127.0f, 0.0f, 127.0f, false }, { 10.3f, 97.9f, 80.2f, true },
                                 { 44.4f, 120.1f, 40.7f, true } };
    const float coreValues[] { 0.1f, 1.0f / 3.0f, 17.3f, 99.9f, 126.7f };
    const float tapPositions[] { 0.1f, 0.7137f, 1.3f, 2.2f };

    for (const auto& p : positions)
        for (size_t v = 0; v < std::size(coreValues); ++v)
        {
            const float core = coreValues[v];
            const float position = tapPositions[v % std::size(tapPositions)];
            const float spread = -0.3f + 0.1f * static_cast<float>(v);
            MorphFixture f;
            f.captured = { true, true, true, true };
            for (auto& capture : f.captures)
            {
                std::fill(capture.begin(), capture.begin() + 12, core);
                capture[morphslot::spread] = spread;
                for (int t = 0; t < numCustomTaps; ++t)
                    capture[(size_t) (morphslot::firstTap + 4 * t)] = position;
            }
            if (p.currentAgrees)
            {
                f.coreBase.fill(core);
                f.map.spread = spread;
                for (auto& tap : f.map.taps)
                    tap.position = position;
                f.working = f.map;
            }
            const std::string where = "x " + std::to_string(p.x) + " y " + std::to_string(p.y) + " depth " + std::to_string(p.depth)
                                      + " value " + std::to_string(core);
            ASSERT_TRUE(f.blend(p.x, p.y, p.depth)) << where;
            for (size_t i = 0; i < 12; ++i)
                EXPECT_EQ(bitsOf(f.coreModulated[i]), bitsOf(core)) << where << " core " << i;
            EXPECT_EQ(bitsOf(f.working.spread), bitsOf(spread)) << where;
            for (int t = 0; t < numCustomTaps; ++t)
                EXPECT_EQ(bitsOf(f.working.taps[(size_t) t].position), bitsOf(position)) << where << " tap " << t;
        }
}

// Distinct corners blend as the bilinear weights say, worked by hand. Core
// slot i of corner k holds 10 + 20k + i, the spread -0.5 + 0.25k; the current
// sound is 60 and spread 0. At full depth (31.75, 95.25) is pad point
// (0.25, 0.75): weights 0.1875, 0.0625, 0.5625, 0.1875, core 45 + i, spread
// -0.0625. At depth 63.5 the point narrows to (0.375, 0.625): weights
// 0.234375, 0.140625, 0.390625, 0.234375, a blend of 42.5 + i and -0.09375,
// half of it cross-faded from the current sound: 51.25 + i / 2 and -0.046875.
TEST(MorphBlend, DistinctCornersBlendAsTheWeightsSay)
{
    struct Case { float x, y, depth, core0, corePerSlot, spread; };
    const Case cases[] { { 31.75f, 95.25f, 127.0f, 45.0f, 1.0f, -0.0625f },
                         { 31.75f, 95.25f, 63.5f, 51.25f, 0.5f, -0.046875f },
                         { 0.0f, 0.0f, 127.0f, 10.0f, 1.0f, -0.5f },
                         { 127.0f, 127.0f, 127.0f, 70.0f, 1.0f, 0.25f },
                         { 63.5f, 63.5f, 127.0f, 40.0f, 1.0f, -0.125f } };
    for (const auto& c : cases)
    {
        MorphFixture f;
        f.captured = { true, true, true, true };
        ASSERT_TRUE(f.blend(c.x, c.y, c.depth));
        const std::string where = "x " + std::to_string(c.x) + " y " + std::to_string(c.y) + " depth " + std::to_string(c.depth);
        for (size_t i = 0; i < 12; ++i)
            EXPECT_NEAR(f.coreModulated[i], c.core0 + c.corePerSlot * static_cast<float>(i), 2.0e-5f) << where << " core " << i;
        EXPECT_NEAR(f.working.spread, c.spread, 1.0e-6f) << where;
    }
}

// The blend of every slot, corner 0 plus the weighted differences of the
// others, an uncaptured corner counting as the current value, then the
// cross-fade by the depth: checked bit for bit for every pattern of captured
// corners, at pad positions off the lattice so that every step rounds.
TEST(MorphBlend, EveryCapturePatternBlendsCornerByCornerBitForBit)
{
    const auto pad = [](float value, float t) {
        const float v = std::clamp(value / 127.0f, 0.0f, 1.0f);
        return std::clamp((2.0f * v - 1.0f) * t * 0.5f + 0.5f, 0.0f, 1.0f);
    };
    struct Position { float x, y, depth; };
    const Position positions[] { { 10.3f, 97.9f, 127.0f }, { 127.0f, 0.0f, 80.2f }, { 63.5f, 41.7f, 40.7f } };

    std::minstd_rand random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int pattern = 0; pattern < 16; ++pattern)
    {
        for (const auto& p : positions)
        {
            MorphFixture f;
            for (size_t k = 0; k < numMorphCorners; ++k)
            {
                f.captured[k] = (pattern & (1 << k)) != 0;
                for (auto& value : f.captures[k])
                    value = 127.0f * unit(random);
            }
            for (auto& value : f.coreBase)
                value = 127.0f * unit(random);
            f.coreModulated = f.coreBase;
            for (auto& lfo : f.lfos)
                for (int c = lfoSpeed; c <= lfoPhase; ++c)
                    lfo.column(c) = 127.0f * unit(random);
            const auto lfosBefore = f.lfos;

            const bool blended = f.blend(p.x, p.y, p.depth);
            ASSERT_EQ(blended, pattern != 0) << pattern;
            if (! blended)
                continue;

            const float t = p.depth / 127.0f;
            const auto w = morphCornerWeights(pad(p.x, t), pad(p.y, t));
            const auto expected = [&](int slot, float current) { return f.slotBlend(w, t, slot, current); };
            const auto clampedOrZero = [](float v, float hi) { return std::isfinite(v) ? std::clamp(v, 0.0f, hi) : 0.0f; };
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(bitsOf(f.coreModulated[(size_t) i]), bitsOf(clampedOrZero(expected(i, f.coreBase[(size_t) i]), 127.0f)))
                    << "pattern " << pattern << " core " << i;
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(bitsOf(f.utilityModulated[(size_t) i]),
                          bitsOf(clampedOrZero(expected(morphslot::firstUtility + i, f.utilityBase[(size_t) i]), i == 0 ? 2.0f : 1.0f)))
                    << "pattern " << pattern << " utility " << i;
            for (int n = 0; n < 6; ++n)
                for (int c = lfoSpeed; c <= lfoPhase; ++c)
                {
                    const float current = lfosBefore[(size_t) n].column(c);
                    const float blend = sanitisedModulatedLfoColumn(expected(morphslot::firstLfo + 11 * n + c, current), c);
                    EXPECT_EQ(bitsOf(f.lfos[(size_t) n].column(c)), bitsOf(blend)) << "pattern " << pattern << " lfo " << n << " column " << c;
                }
        }
    }
}

// The tap map's blend, bit for bit against the rules of each field applied to
// that field's blend alone: the globals and tap values clamped (a non-finite
// blend falling back), the phase wrapped, the polarity kept away from 0, the
// shape rounded and the switches decided at a half; the fields the morph does
// not move are the block map's. Corners and the current map hold values out
// of range and non-finite ones, for every pattern of captured corners.
TEST(MorphBlend, TapMapFieldsFollowTheirRulesBitForBitForEveryCapturePattern)
{
    const auto pad = [](float value, float t) {
        const float v = std::clamp(value / 127.0f, 0.0f, 1.0f);
        return std::clamp((2.0f * v - 1.0f) * t * 0.5f + 0.5f, 0.0f, 1.0f);
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const float odd[] { notANumber, infinity, -infinity, 3.0e38f, -0.0f };

    std::minstd_rand random(11);
    std::uniform_real_distribution<float> wide(-3.0f, 3.0f);
    for (int pattern = 1; pattern < 16; ++pattern)
    {
        MorphFixture f;
        for (size_t k = 0; k < numMorphCorners; ++k)
        {
            f.captured[k] = (pattern & (1 << k)) != 0;
            for (auto& value : f.captures[k])
                value = wide(random);
            // A few slots of each corner take values no control holds.
            for (size_t i = 0; i < std::size(odd); ++i)
                f.captures[k][(size_t) morphslot::tapMapActive + ((size_t) pattern + 13 * i + 5 * k) % 81] = odd[i];
        }
        f.map.active = pattern % 2 == 0;
        f.map.spread = 0.4f;
        f.map.skew = -0.7f;
        f.map.alternatePolarity = 0.3f;
        f.map.jitter = 0.9f;
        f.map.spreadLeftOffset = 0.2f;
        f.map.spreadRightOffset = -0.1f;
        f.map.skewLeftOffset = 0.5f;
        f.map.skewRightOffset = -0.6f;
        f.map.spreadScope = 1;
        for (int k = 0; k < numCustomTaps; ++k)
        {
            auto& tap = f.map.taps[(size_t) k];
            tap = { 0.1f + 0.2f * static_cast<float>(k), 0.08f * static_cast<float>(k), 0.07f * static_cast<float>(k),
                    k % 3 == 0 ? -1.0f : 0.5f, k % 3, k % 4 == 1, k < numCustomTapsPerSide ? 0 : 1 };
        }
        f.working = f.map; // as the merge hands it over: a copy of the block's map

        const float x = 23.7f, y = 101.3f, depth = 93.1f;
        ASSERT_TRUE(f.blend(x, y, depth));

        const float t = depth / 127.0f;
        const auto w = morphCornerWeights(pad(x, t), pad(y, t));
        const auto expected = [&](int slot, float current) { return f.slotBlend(w, t, slot, current); };
        const auto clamped = [&](int slot, float current, float lo, float hi, float fallback) {
            const float v = expected(slot, current);
            return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
        };
        const auto& m = f.map;
        const auto& out = f.working;
        const std::string where = "pattern " + std::to_string(pattern);

        EXPECT_EQ(out.active, expected(morphslot::tapMapActive, m.active ? 1.0f : 0.0f) >= 0.5f) << where;
        struct Global { const char* name; int slot; float CustomTapSnapshot::*field; float lo; };
        const Global globals[] {
            { "spread", morphslot::spread, &CustomTapSnapshot::spread, -1.0f },
            { "skew", morphslot::skew, &CustomTapSnapshot::skew, -1.0f },
            { "alternatePolarity", morphslot::alternatePolarity, &CustomTapSnapshot::alternatePolarity, 0.0f },
            { "jitter", morphslot::jitter, &CustomTapSnapshot::jitter, 0.0f },
            { "spreadLeftOffset", morphslot::spreadLeftOffset, &CustomTapSnapshot::spreadLeftOffset, -1.0f },
            { "spreadRightOffset", morphslot::spreadRightOffset, &CustomTapSnapshot::spreadRightOffset, -1.0f },
            { "skewLeftOffset", morphslot::skewLeftOffset, &CustomTapSnapshot::skewLeftOffset, -1.0f },
            { "skewRightOffset", morphslot::skewRightOffset, &CustomTapSnapshot::skewRightOffset, -1.0f },
        };
        for (const auto& g : globals)
            EXPECT_EQ(bitsOf(out.*g.field), bitsOf(clamped(g.slot, m.*g.field, g.lo, 1.0f, 0.0f))) << where << " " << g.name;
        EXPECT_EQ(out.spreadScope, m.spreadScope) << where;
        EXPECT_EQ(bitsOf(out.effectiveSpreadLeft),
                  bitsOf(std::clamp(out.spread + out.spreadLeftOffset, -1.0f, 1.0f))) << where;

        for (int k = 0; k < numCustomTaps; ++k)
        {
            const auto& from = m.taps[(size_t) k];
            const auto& tap = out.taps[(size_t) k];
            const std::string at = where + " tap " + std::to_string(k);
            EXPECT_EQ(bitsOf(tap.position), bitsOf(clamped(morphslot::firstTap + 4 * k, from.position, 0.05f, 2.35f, 1.0f))) << at;
            EXPECT_EQ(bitsOf(tap.level), bitsOf(clamped(morphslot::firstTap + 4 * k + 1, from.level, 0.0f, 1.0f, 0.0f))) << at;
            const float phase = expected(morphslot::firstTap + 4 * k + 2, from.phase);
            float wrapped = std::isfinite(phase) ? phase - std::floor(phase) : 0.0f;
            if (wrapped >= 1.0f)
                wrapped = 0.0f;
            EXPECT_EQ(bitsOf(tap.phase), bitsOf(wrapped)) << at;
            const float polarity = expected(morphslot::firstTap + 4 * k + 3, from.polarity);
            const float kept = std::isfinite(polarity) && std::fabs(polarity) > 0.0001f ? std::clamp(polarity, -1.0f, 1.0f) : 1.0f;
            EXPECT_EQ(bitsOf(tap.polarity), bitsOf(kept)) << at;
            EXPECT_EQ(tap.movementShape,
                      discreteIndex(expected(morphslot::firstMovementShape + k, static_cast<float>(from.movementShape)), 0, 2)) << at;
            EXPECT_EQ(tap.muted, expected(morphslot::firstMuted + k, from.muted ? 1.0f : 0.0f) >= 0.5f) << at;
            EXPECT_EQ(tap.side, from.side) << at;
        }
    }
}
