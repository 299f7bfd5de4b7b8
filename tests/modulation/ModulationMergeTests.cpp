// The modulation merge from the smoothed shared values to the two sides'
// values, checked with worked values: the core clamp, the level and tone
// de-zipper, the per-side merge, the lanes and the per-side feedback de-zipper.
#include "plugin/engine/ControlInterval.h"
#include "support/EngineTestSupport.h"
#include "support/ModulationMergeStages.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using PerSideAccess = ModulationMergeStages;
using Processor = JorvQNTAudioProcessor;
using Frame = PerSideAccess::SampleFrame;
using Block = PerSideAccess::BlockContext;

namespace
{
constexpr size_t delay = 0, depth = 1, speed = 2, mix = 3, feedback = 4, width = 5, outputGain = 11;

constexpr unsigned bit(int side, int control) { return 1u << (side * 5 + control); }

// The defaults of the twelve core values.
std::array<float, 12> defaultCore() { return { 54.0f, 42.0f, 38.0f, 100.0f, 22.0f, 88.0f, 112.0f, 0.0f, 127.0f, 85.0f, 0.0f, 85.0f }; }

class ModulationMerge : public ::testing::Test
{
protected:
    void SetUp() override { p.prepareToPlay(48000.0, 64); }

    // One sample of the merge: base values, what the shared sources made of them, per-side offsets.
    Frame run(const std::array<float, 12>& base, const std::array<float, 12>& modulated,
              const std::array<std::array<float, 5>, 2>& perSide = {})
    {
        Frame frame;
        frame.coreBase = base;
        frame.coreModulated = modulated;
        frame.perSideModulation = perSide;
        PerSideAccess::merge(p, frame, block);
        return frame;
    }

    Processor p;
    Block block;
};

TEST_F(ModulationMerge, PerSideValuesTable)
{
    struct Case
    {
        const char* what;
        unsigned overrides;
        std::array<std::pair<int, float>, 2> sideRamps; // ramp index, value
        size_t core;
        float base, modulated;
        std::array<std::array<float, 5>, 2> perSide;
        float left, right;
    };
    const Case cases[] {
        { "left delay override follows the shared modulation", bit(0, 0), { { { ramp::delayLeft, 80.0f }, { ramp::delayRight, 10.0f } } },
          delay, 54.0f, 64.0f, {}, 90.0f, 64.0f },
        { "right depth override with its own offset", bit(1, 1), { { { ramp::depthLeft, 0.0f }, { ramp::depthRight, 20.0f } } },
          depth, 42.0f, 42.0f, { { { 0, 0, 0, 0, 0 }, { 0, 7.0f, 0, 0, 0 } } }, 42.0f, 27.0f },
        { "offset on a linked side adds to the shared value", 0u, { { { ramp::speedLeft, 100.0f }, { ramp::speedRight, 100.0f } } },
          speed, 38.0f, 48.0f, { { { 0, 0, -60.0f, 0, 0 }, { 0, 0, 0, 0, 0 } } }, 0.0f, 48.0f },
        { "an override plus modulation clamps at 127", bit(0, 0) | bit(1, 0), { { { ramp::delayLeft, 120.0f }, { ramp::delayRight, 3.0f } } },
          delay, 54.0f, 74.0f, {}, 127.0f, 23.0f },
        { "a non-overridden side ignores its own ramp", bit(1, 2), { { { ramp::speedLeft, 5.0f }, { ramp::speedRight, 5.0f } } },
          speed, 38.0f, 38.0f, {}, 38.0f, 5.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        block.sideOverrides = c.overrides;
        for (const auto& [index, value] : c.sideRamps)
            PerSideAccess::ramps(p)[index].snapTo(value);
        auto base = defaultCore(), modulated = defaultCore();
        base[c.core] = c.base;
        modulated[c.core] = c.modulated;
        const auto frame = run(base, modulated, c.perSide);
        EXPECT_FLOAT_EQ(frame.channelCore[0][c.core], c.left);
        EXPECT_FLOAT_EQ(frame.channelCore[1][c.core], c.right);
        EXPECT_FLOAT_EQ(frame.coreModulated[c.core], c.modulated) << "the shared value is left as it was";
    }
}

TEST_F(ModulationMerge, LanesFollowTheWidthUnlessOverridden)
{
    struct Case
    {
        const char* what;
        unsigned overrides;
        float baseWidth, modulatedWidth, leftRamp, rightRamp;
        std::array<float, 2> laneOffsets;
        float left, right;
    };
    const Case cases[] {
        { "linked lanes take the modulated width", 0u, 88.0f, 127.0f, 40.0f, 40.0f, {}, 0.0f, 0.0f },
        { "width 0 centres both", 0u, 0.0f, 0.0f, 40.0f, 40.0f, {}, 63.5f, 63.5f },
        { "an overridden lane ignores the width modulation", bit(0, 4), 88.0f, 127.0f, 30.0f, 40.0f, {}, 30.0f, 0.0f },
        { "lane offsets still move an overridden lane", bit(0, 4) | bit(1, 4), 88.0f, 0.0f, 30.0f, 40.0f, { 5.0f, 100.0f }, 35.0f, 127.0f },
        { "an offset on a linked lane", 0u, 127.0f, 127.0f, 0.0f, 0.0f, { 0.0f, -3.0f }, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        block.sideOverrides = c.overrides;
        PerSideAccess::ramps(p)[ramp::laneLeft].snapTo(c.leftRamp);
        PerSideAccess::ramps(p)[ramp::laneRight].snapTo(c.rightRamp);
        auto base = defaultCore(), modulated = defaultCore();
        base[width] = c.baseWidth;
        modulated[width] = c.modulatedWidth;
        std::array<std::array<float, 5>, 2> perSide {};
        perSide[0][4] = c.laneOffsets[0];
        perSide[1][4] = c.laneOffsets[1];
        const auto frame = run(base, modulated, perSide);
        EXPECT_FLOAT_EQ(frame.perSideLane[0], c.left);
        EXPECT_FLOAT_EQ(frame.perSideLane[1], c.right);
    }
}

TEST_F(ModulationMerge, CoreValuesAreClampedBeforeTheSidesReadThem)
{
    auto modulated = defaultCore();
    modulated[mix] = 140.0f;
    modulated[delay] = -12.0f;
    modulated[outputGain] = 400.0f;
    block.sideOverrides = bit(0, 0);
    PerSideAccess::ramps(p)[ramp::delayLeft].snapTo(80.0f);
    const auto frame = run(defaultCore(), modulated);
    EXPECT_FLOAT_EQ(frame.coreModulated[mix], 127.0f);
    EXPECT_FLOAT_EQ(frame.coreModulated[delay], 0.0f);
    EXPECT_FLOAT_EQ(frame.coreModulated[outputGain], 127.0f);
    EXPECT_FLOAT_EQ(frame.channelCore[1][delay], 0.0f);
    EXPECT_FLOAT_EQ(frame.channelCore[0][delay], 80.0f - 54.0f) << "the clamped shared modulation (0 - 54) moves the override";
}

// Side ramps advance only in samples where their side is overridden, and go
// on from where they were when the override starts.
TEST_F(ModulationMerge, SideRampsWaitWhileTheirSideIsLinked)
{
    auto& r = PerSideAccess::ramps(p)[ramp::depthLeft];
    r.snapTo(0.0f);
    r.setTarget(100.0f);
    const int length = r.countdown;
    ASSERT_GT(length, 10);

    block.sideOverrides = 0;
    for (int i = 0; i < 5; ++i)
        run(defaultCore(), defaultCore());
    EXPECT_EQ(r.countdown, length);

    block.sideOverrides = bit(0, 1);
    const auto frame = run(defaultCore(), defaultCore());
    EXPECT_EQ(r.countdown, length - 1);
    EXPECT_NEAR(frame.channelCore[0][depth], 100.0f / (float) length, 1.0e-4f);
}

TEST_F(ModulationMerge, LevelDezipperSmoothsOnlyLevelAndToneValues)
{
    const float c = p.getAudioEngine().getEngineState().coefficients.levelDezipper;
    ASSERT_GT(c, 0.0f);
    ASSERT_LT(c, 0.01f);

    block.levelModulation = true;
    block.slewGuard = true;
    auto modulated = defaultCore();
    run(defaultCore(), modulated); // primes every smoother

    modulated[mix] = 0.0f;
    modulated[delay] = 10.0f;
    modulated[feedback] = 122.0f;
    auto frame = run(defaultCore(), modulated);
    EXPECT_FLOAT_EQ(frame.coreModulated[mix], 100.0f - 100.0f * c);
    EXPECT_FLOAT_EQ(frame.coreModulated[feedback], 22.0f + 100.0f * c);
    EXPECT_FLOAT_EQ(frame.coreModulated[delay], 10.0f) << "delay is left to the tap glide";
    EXPECT_FLOAT_EQ(frame.channelCore[0][feedback], frame.coreModulated[feedback]);
    EXPECT_FALSE(PerSideAccess::levelModulationAtRest(p, block));

    // Within 0.000001 of its input, or once its step falls below float
    // resolution (122 would otherwise stall near 121.993), the state lands on it.
    for (int i = 0; i < 48000; ++i)
        frame = run(defaultCore(), modulated);
    EXPECT_EQ(frame.coreModulated[mix], 0.0f);
    EXPECT_EQ(frame.coreModulated[feedback], 122.0f);
    EXPECT_TRUE(PerSideAccess::levelModulationAtRest(p, block));

    // Without level modulation the values pass unchanged and the smoothers follow them.
    block.levelModulation = false;
    modulated[mix] = 90.0f;
    frame = run(defaultCore(), modulated);
    EXPECT_FLOAT_EQ(frame.coreModulated[mix], 90.0f);
    block.levelModulation = true;
    frame = run(defaultCore(), modulated);
    EXPECT_FLOAT_EQ(frame.coreModulated[mix], 90.0f) << "the smoother followed, so nothing is left to glide";
    EXPECT_TRUE(PerSideAccess::levelModulationAtRest(p, block));

    // A reset marks them unprimed: the first smoothed sample takes its value.
    p.reset();
    modulated[mix] = 10.0f;
    frame = run(defaultCore(), modulated);
    EXPECT_FLOAT_EQ(frame.coreModulated[mix], 10.0f);
}

TEST(LevelDezipperRule, OneSampleOfTheSmoother)
{
    constexpr float c = 0.01f;
    struct Case
    {
        const char* what;
        bool primed;
        double state;
        float input, coefficient;
        double expected;
    };
    const Case cases[] {
        { "an unprimed smoother takes its input", false, 5.0, 80.0f, c, 80.0 },
        { "one step of the pole", true, 100.0, 0.0f, c, 99.0 },
        { "a non-finite input counts as 0", true, 100.0, std::numeric_limits<float>::quiet_NaN(), c, 99.0 },
        { "an input above the range counts as 127", true, 27.0, 500.0f, c, 28.0 },
        { "within 0.000001 it lands", true, 50.0000005, 50.0f, c, 50.0 },
        // 0.000001 a step: below half the float resolution at 122, yet the
        // state moves on instead of stalling (or landing) short of its input.
        { "a step below float resolution still closes in", true, 121.99, 122.0f, 0.0001f, 121.990001 },
    };
    for (const auto& k : cases)
    {
        DezipperSmoother smoother;
        smoother.state = k.state;
        smoother.initialised = k.primed;
        EXPECT_EQ(smoother.smooth(k.input, k.coefficient), static_cast<float>(k.expected)) << k.what;
        EXPECT_NEAR(smoother.state, k.expected, 1.0e-7) << k.what;
    }
}

// Several samples at once, as a control point takes them: towards a held
// input the state lands where n single steps put it, v + (s - v)(1 - c)^n
// (worked out here in double), also where each single step would fall
// below float resolution.
TEST(LevelDezipperRule, SeveralSamplesAtOnce)
{
    struct Case
    {
        const char* what;
        double state;
        float input, c;
        int samples;
    };
    const Case cases[] {
        { "sixteen samples down", 100.0, 0.0f, 0.0005f, 16 },
        { "thirty-two samples up", 3.0, 90.0f, 0.0005f, 32 },
        { "one sample", 40.0, 41.0f, 0.0005f, 1 },
        { "sixty-four samples, a small gap", 64.0, 64.5f, 0.0005f, 64 },
        { "thirty-two steps each below float resolution", 120.0, 120.01f, 0.00029f, 32 },
    };
    for (const auto& k : cases)
    {
        DezipperSmoother smoother;
        smoother.state = k.state;
        smoother.input = k.input;
        smoother.initialised = true;
        const double expected = k.input + (k.state - k.input) * std::pow(1.0 - static_cast<double>(k.c), k.samples);
        smoother.smooth(k.input, coefficientOver(k.c, k.samples), 0.0f);
        EXPECT_NEAR(smoother.state, expected, 1.0e-6 * std::fabs(k.state - k.input) + 1.0e-9) << k.what;
    }
}

// Between control points every level value moves linearly, so a point's
// smoother takes its samples towards an input that moved from the value it
// was last given to the new one. Held against the one-pole step applied in
// double sample by sample to that moving input, landing within 0.000001.
TEST(LevelDezipperRule, SeveralSamplesTowardsAMovingInput)
{
    struct Case
    {
        const char* what;
        double state;
        float lastInput, input, c;
        int samples;
    };
    const Case cases[] {
        { "a ramp up, the state well behind", 40.0, 60.0f, 100.0f, 0.0005f, 32 },
        { "a ramp down past the state", 70.0, 80.0f, 20.0f, 0.0005f, 64 },
        { "a slow input passing the state", 97.6, 97.75f, 97.45f, 0.00029f, 32 },
        { "a held input the state is still some way off", 97.61, 97.22f, 97.22f, 0.00029f, 31 },
        { "an input moving 0.002 a sample at 120, the state on it", 120.0, 120.0f, 120.064f, 0.0005f, 32 },
    };
    for (const auto& k : cases)
    {
        double expected = k.state;
        for (int n = 1; n <= k.samples; ++n)
        {
            const double x = k.lastInput + (static_cast<double>(k.input) - k.lastInput) * n / k.samples;
            expected += (x - expected) * static_cast<double>(k.c);
            if (std::fabs(expected - x) <= 0.000001)
                expected = x;
        }
        DezipperSmoother smoother;
        smoother.state = k.state;
        smoother.input = k.lastInput;
        smoother.initialised = true;
        smoother.smooth(k.input, coefficientOver(k.c, k.samples), rampCoefficientOver(k.c, k.samples));
        EXPECT_NEAR(smoother.state, expected, 2.0e-5) << k.what;
    }
}

// A smoother resting on its input skips its step: every sample must still
// give the bits of the step, whether the input holds, jumps, lands exactly on
// a state still gliding, or arrives out of range or non-finite.
TEST_F(ModulationMerge, LevelDezipperAtRestGivesTheBitsOfItsStep)
{
    const float c = p.getAudioEngine().getEngineState().coefficients.levelDezipper;
    block.levelModulation = true;
    block.slewGuard = true;

    constexpr float gliding = -1000.0f; // the input is the reference's state as it stands
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<float, int> script[] { { 64.0f, 10 }, { 0.0f, 40 }, { gliding, 10 }, { 127.0f, 20 }, { 300.0f, 5 },
                                           { gliding, 3 }, { nan, 3 }, { 0.0f, 5 }, { -0.0f, 3 }, { inf, 3 }, { 90.0f, 30 }, { gliding, 5 } };

    DezipperSmoother reference;
    auto modulated = defaultCore();
    int n = 0;
    for (const auto& [input, count] : script)
        for (int k = 0; k < count; ++k, ++n)
        {
            const float value = input == gliding ? static_cast<float>(reference.state) : input;
            modulated[mix] = value;
            const auto frame = run(defaultCore(), modulated);
            const float expected = reference.smooth(std::clamp(value, 0.0f, 127.0f), c);
            ASSERT_EQ(std::memcmp(&frame.coreModulated[mix], &expected, sizeof(float)), 0)
                << "sample " << n << ": " << frame.coreModulated[mix] << " against " << expected;
        }
}

TEST_F(ModulationMerge, SideFeedbackDezipper)
{
    const float c = p.getAudioEngine().getEngineState().coefficients.levelDezipper;
    block.slewGuard = true;
    block.levelModulation = true;
    block.sideOverrides = bit(0, 3);
    PerSideAccess::ramps(p)[ramp::feedbackLeft].snapTo(100.0f);

    auto frame = run(defaultCore(), defaultCore());
    EXPECT_FLOAT_EQ(frame.channelCore[0][feedback], 100.0f) << "an unprimed side takes its value";
    EXPECT_FLOAT_EQ(frame.channelCore[1][feedback], 22.0f);

    PerSideAccess::ramps(p)[ramp::feedbackLeft].snapTo(50.0f);
    frame = run(defaultCore(), defaultCore());
    EXPECT_FLOAT_EQ(frame.channelCore[0][feedback], 100.0f - 50.0f * c);
    EXPECT_FALSE(PerSideAccess::levelModulationAtRest(p, block));

    // Back on the shared value: the smoother sits on it at once.
    block.sideOverrides = 0;
    EXPECT_FALSE(PerSideAccess::levelModulationAtRest(p, block)) << "the overridden sides changed since the merge last ran";
    frame = run(defaultCore(), defaultCore());
    EXPECT_FLOAT_EQ(frame.channelCore[0][feedback], 22.0f);
    EXPECT_TRUE(PerSideAccess::levelModulationAtRest(p, block));

    // Without the slew guard a differing side passes unchanged.
    block.slewGuard = false;
    block.levelModulation = false;
    block.sideOverrides = bit(0, 3);
    frame = run(defaultCore(), defaultCore());
    EXPECT_FLOAT_EQ(frame.channelCore[0][feedback], 50.0f);
}

// With nothing modulating, the modulated values are the base values and the
// sides differ only where they are overridden.
TEST_F(ModulationMerge, NothingModulatingLeavesTheBaseValues)
{
    block.sideOverrides = bit(1, 3);
    PerSideAccess::ramps(p)[ramp::feedbackRight].snapTo(70.0f);
    const auto frame = run(defaultCore(), defaultCore());
    EXPECT_EQ(frame.coreModulated, defaultCore());
    auto expectedRight = defaultCore();
    expectedRight[feedback] = 70.0f;
    EXPECT_EQ(frame.channelCore[0], defaultCore());
    EXPECT_EQ(frame.channelCore[1], expectedRight);
    EXPECT_FLOAT_EQ(frame.perSideLane[0], laneOf(88.0f));
}
} // namespace
