#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/Rounding.h"
#include "plugin/engine/ChannelEngine.h"
#include "plugin/engine/TapTables.h"
#include "plugin/taps/CustomTapRules.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

using namespace jorv::qnt;

namespace
{
using jorv::qnt::test::testSampleRate;

// An engine pair prepared at 48 kHz.
struct EngineFixture : ::testing::Test
{
    ChannelEngines engines;
    CustomTapSnapshot taps = defaultCustomTapMap();
    std::array<float, 2> noFeedback {};

    void SetUp() override { engines.prepare(testSampleRate); }

    // Plain values: unity input, fixed delay, no modulation, no feedback.
    static ChannelProcessValues plainValues(float delayMs)
    {
        ChannelProcessValues v;
        v.inputGain = 1.0f;
        v.delayMs = delayMs;
        v.depthMs = 0.0f;
        v.speedAmount = 0.0f;
        v.feedbackLowpassHz = 20000.0f;
        v.feedbackHighpassHz = 18.0f;
        return v;
    }

    // Runs one engine (side 0 unless right) over an input and returns its wet output.
    std::vector<float> run(const ChannelProcessValues& v, const std::vector<float>& left, const std::vector<float>& right, bool rightSide = false)
    {
        std::vector<float> out;
        for (size_t n = 0; n < left.size(); ++n)
        {
            const auto feedback = engines.feedbackMemory;
            out.push_back(engines.processChannel(rightSide ? 1 : 0, left[n], right[n], v, taps, feedback, rightSide));
        }
        return out;
    }

    static std::vector<float> impulse(size_t length)
    {
        std::vector<float> x(length, 0.0f);
        x[0] = 1.0f;
        return x;
    }
};

float softClip(float x) { return x / (1.0f + 0.72f * std::fabs(x)); }

// What an input sample of 1 becomes in the delay line with feedback off.
const float writtenImpulse = softClip(1.02f);
} // namespace

//==============================================================================
TEST(ChannelValues, DelayDepthAndFilterEdges)
{
    ChannelValueBuilder builder;
    builder.prepare(testSampleRate);

    struct Case { float delay, depth, lowpass, highpass; bool sync; double bpm; float delayMs, depthMs, lowpassHz, highpassHz; };
    const Case cases[] {
        { 0.0f, 0.0f, 0.0f, 0.0f, false, 120.0, 0.68f, 0.0f, 180.0f, 18.0f },
        { 127.0f, 127.0f, 127.0f, 127.0f, false, 120.0, 36.68f, 11.9f, 20640.0f, 3200.0f },
        // Synced: delay 127 is row 19 (1/32), 62.5 ms at 120 BPM, clamped to the longest delay.
        { 127.0f, 0.0f, 127.0f, 0.0f, true, 120.0, 36.68f, 0.0f, 20640.0f, 18.0f },
        // Row 13 (1/128) at 120 BPM: 15.625 ms.
        { 13.0f * 127.0f / 19.0f, 0.0f, 127.0f, 0.0f, true, 120.0, 15.625f, 0.0f, 20640.0f, 18.0f },
        // A non-finite tempo counts as 120 BPM.
        { 13.0f * 127.0f / 19.0f, 0.0f, 127.0f, 0.0f, true, std::numeric_limits<double>::quiet_NaN(), 15.625f, 0.0f, 20640.0f, 18.0f },
    };
    // Each case on either side, the other side far from it: no side reads the other's values.
    for (const auto& c : cases)
        for (const size_t side : { size_t { 0 }, size_t { 1 } })
        {
            ChannelControlInputs in;
            in.sides[side].delay = c.delay;
            in.sides[side].depth = c.depth;
            in.sides[1 - side].delay = 127.0f - c.delay;
            in.sides[1 - side].depth = 127.0f - c.depth;
            in.lowpass = c.lowpass;
            in.highpass = c.highpass;
            in.syncOn = c.sync;
            in.bpm = c.bpm;
            const auto v = builder.make(in)[side];
            EXPECT_NEAR(v.delayMs, c.delayMs, 1e-3) << c.delay << " side " << side;
            EXPECT_NEAR(v.depthMs, c.depthMs, 1e-3) << c.depth << " side " << side;
            EXPECT_NEAR(v.feedbackLowpassHz, c.lowpassHz, 0.05) << c.lowpass;
            EXPECT_NEAR(v.feedbackHighpassHz, c.highpassHz, 1e-3) << c.highpass;
        }
}

TEST(ChannelValues, FeedbackGainTamingAndCrossFeed)
{
    ChannelValueBuilder builder;
    builder.prepare(testSampleRate);

    struct Case { float feedback, tame, superTame, cross, crossWild, comp; float tameDrive, crossAmount, feedbackGain; };
    const Case cases[] {
        // Feedback 0: no gain, no taming, no cross amount without the switch.
        { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f },
        // Full feedback alone: 1.07 + 0.24 = 1.31.
        { 127.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.31f },
        // Tame alone at full feedback: E = 1, gain 1.31 / (1 + 0.92).
        { 127.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.31f / 1.92f },
        // Super tame: tau = 0.72 + 1 = 1.72.
        { 127.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.72f, 0.0f, 1.31f / (1.0f + 0.92f * 1.72f) },
        // Taming starts above feedback 0.43.
        { 0.43f * 127.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, std::pow(0.43f, 1.35f) * (1.07f + 0.24f * 0.43f) },
        // Cross feedback at feedback 0: 0.12.
        { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.12f, 0.0f },
        // Wild cross feedback at full feedback: 0.54, capped at 0.52; without taming
        // or compensation the cross switch leaves the gain alone.
        { 127.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.52f, 1.31f },
        // Cross feedback with compensation: 1.31 / (1 + 0.74 + 0.18).
        { 127.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.30f, 1.31f / 1.92f },
        // Gain compensation at full feedback: 1.31 / (1 + 0.74).
        { 127.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.31f / 1.74f },
    };
    for (const auto& c : cases)
        for (const size_t side : { size_t { 0 }, size_t { 1 } })
        {
            ChannelControlInputs in;
            in.sides[side].feedback = c.feedback;
            in.sides[1 - side].feedback = 127.0f - c.feedback;
            in.feedbackTame = c.tame;
            in.feedbackSuperTame = c.superTame;
            in.crossFeedback = c.cross;
            in.crossFeedbackWild = c.crossWild;
            in.gainCompensation = c.comp;
            const auto v = builder.make(in)[side];
            EXPECT_NEAR(v.tameDrive, c.tameDrive, 1e-5) << c.feedback << " tame " << c.tame << " side " << side;
            EXPECT_NEAR(v.crossAmount, c.crossAmount, 1e-5) << c.feedback << " side " << side;
            EXPECT_NEAR(v.feedbackGain, c.feedbackGain, 1e-5) << c.feedback << " side " << side;
            EXPECT_FLOAT_EQ(v.crossWild, c.crossWild);
        }
}

// The feedback terms, every bit as the whole formula gives them, signed
// zeros, subnormals, bounds and non-finite switches included.
TEST(ChannelValues, FeedbackTermsMatchTheWholeFormulaBitForBit)
{
    const auto unit = [](float v) { return clampFinite(v, 0.0f, 1.0f, 0.0f); };
    const auto bits = [](float x) { std::uint32_t b; std::memcpy(&b, &x, sizeof(b)); return b; };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float feedbacks[] { 0.0f, -0.0f, tiny, 0.43f * 127.0f, 54.61f, 63.5f, 100.0f, 127.0f, 200.0f, -5.0f, nan, inf };
    const float switches[] { 0.0f, -0.0f, tiny, -tiny, 0.5f, 1.0f, 2.0f, -1.0f, nan, inf, -inf };

    ChannelValueBuilder builder;
    builder.prepare(testSampleRate);
    // The right side plays the list backwards, so the sides differ in most cases.
    const size_t count = std::size(feedbacks);
    for (size_t k = 0; k < count; ++k)
        for (const float tame : switches)
            for (const float superTame : { 0.0f, -0.0f, 1.0f })
                for (const float cross : { 0.0f, -0.0f, 1.0f })
                    for (const float comp : switches)
                    {
                        ChannelControlInputs in;
                        in.sides[0].feedback = feedbacks[k];
                        in.sides[1].feedback = feedbacks[count - 1 - k];
                        in.feedbackTame = tame;
                        in.feedbackSuperTame = superTame;
                        in.crossFeedback = cross;
                        in.gainCompensation = comp;
                        const auto both = builder.make(in);
                        for (size_t side = 0; side < 2; ++side)
                        {
                            const auto& v = both[side];
                            const float feedback = in.sides[side].feedback;
                            const float f = mapping::fraction(feedback);
                            const float t = unit(tame), s = unit(superTame), x = unit(cross), c = unit(comp), w = unit(in.crossFeedbackWild);
                            const float tau = std::clamp(0.72f * s + std::max(s, t), 0.0f, 1.72f);
                            const auto power = [](float base, float exponent) { return fastmath::powOfPositive(base, exponent); };
                            const float tameDrive = power(std::clamp(2.0f * (f - 0.43f), 0.0f, 1.0f), 1.18f) * tau;
                            const float gain = power(f, 1.35f) * (1.07f + 0.24f * f)
                                             / (1.0f + (0.24f + 0.68f * f + 0.2f * x) * tameDrive + (0.74f * power(f, 1.8f) + 0.18f * x) * c);
                            EXPECT_EQ(bits(v.tameDrive), bits(tameDrive)) << feedback << ' ' << tame << ' ' << superTame;
                            EXPECT_EQ(bits(v.feedbackGain), bits(gain)) << feedback << ' ' << tame << ' ' << cross << ' ' << comp;
                            EXPECT_EQ(bits(v.crossAmount), bits(std::clamp((0.12f + 0.18f * f + (0.12f + 0.12f * f) * w) * x, 0.0f, 0.32f + 0.2f * w)))
                                << feedback << ' ' << cross;
                        }
                    }
}

// The chorus phase's step per sample of each side's "speed": free
// 0.035 x 320^(s/127) Hz, synced one cycle per tempo division (at most
// 80 Hz), stopped at 0 or below; the two sides apart in every case.
TEST(ChannelValues, TapMotionStepOfEachSide)
{
    ChannelValueBuilder builder;
    builder.prepare(testSampleRate);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float quarterRow = 17.0f * 127.0f / 32.0f; // row 17 (1/4): 0.5 s a cycle at 120 BPM

    struct Case { float left, right; bool sync; double leftHz, rightHz; };
    const Case cases[] {
        { 127.0f, 63.5f, false, 11.2, 0.035 * std::sqrt(320.0) },
        { 63.5f, 127.0f, false, 0.035 * std::sqrt(320.0), 11.2 },
        { 0.0f, nan, false, 0.0, 0.0 },
        { 127.0f, quarterRow, true, 80.0, 2.0 }, // 1/128T: 96 Hz, held at 80
        { -1.0f, quarterRow, true, 0.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        ChannelControlInputs in;
        in.sides[0].speed = c.left;
        in.sides[1].speed = c.right;
        in.syncOn = c.sync;
        in.bpm = 120.0;
        const auto v = builder.make(in);
        const double expected[] { c.leftHz / testSampleRate, c.rightHz / testSampleRate };
        for (size_t side = 0; side < 2; ++side)
            EXPECT_NEAR(v[side].tapMotionIncrement, expected[side], 2e-6 * expected[side]) << c.left << ' ' << c.right << " side " << side;
    }
}

TEST(ChannelValues, SwitchesAndSanitising)
{
    ChannelValueBuilder builder;
    builder.prepare(testSampleRate);
    ChannelControlInputs in;
    in.twelveTap = 0.5f;
    in.drift = 0.3f;
    in.driftWild = 0.6f;
    in.sides[0].speed = 63.5f;
    in.customBlend = 0.25f;
    in.chorusPhase = 0.4f;
    in.driftPhase = 0.7f;
    in.sides[0].feedback = std::numeric_limits<float>::quiet_NaN();
    in.sides[0].delay = std::numeric_limits<float>::infinity();
    in.sides[1] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), -1.0f,
                    std::numeric_limits<float>::infinity() };
    const auto both = builder.make(in);
    const auto& v = both[0];
    EXPECT_FLOAT_EQ(v.denseBlend, 0.5f);
    EXPECT_FLOAT_EQ(v.driftAmount, 0.6f);
    EXPECT_FLOAT_EQ(v.driftWildAmount, 0.6f);
    EXPECT_FLOAT_EQ(v.speedAmount, 0.5f);
    EXPECT_FLOAT_EQ(v.customBlend, 0.25f);
    EXPECT_FLOAT_EQ(v.chorusPhase, 0.4f);
    EXPECT_FLOAT_EQ(v.driftPhase, 0.7f);
    EXPECT_EQ(v.feedbackAmount, 0.0f);
    EXPECT_EQ(v.feedbackGain, 0.0f);
    EXPECT_NEAR(v.delayMs, 0.68f, 1e-6);
    // Non-finite or negative side values read as 0: no NaN gets through.
    const auto& r = both[1];
    EXPECT_NEAR(r.delayMs, 0.68f, 1e-6);
    EXPECT_EQ(r.depthMs, 0.0f);
    EXPECT_EQ(r.speedAmount, 0.0f);
    EXPECT_EQ(r.tapMotionIncrement, 0.0f);
    EXPECT_EQ(r.feedbackAmount, 0.0f);
    EXPECT_EQ(r.feedbackGain, 0.0f);
}

//==============================================================================
TEST(TapGlideRule, RampLengthIsFourAndAHalfMilliseconds)
{
    EXPECT_EQ(TapGlide::rampLengthFor(44100.0), 198);
    EXPECT_EQ(TapGlide::rampLengthFor(48000.0), 216);
    EXPECT_EQ(TapGlide::rampLengthFor(96000.0), 432);
    EXPECT_EQ(TapGlide::rampLengthFor(100.0), 1);
}

TEST(TapGlideRule, JumpsRampSmallChangesPass)
{
    struct Case { float from, to; bool ramps; };
    const Case cases[] {
        { 10.0f, 10.1f, false },  // 0.1 ms: passes
        { 10.0f, 10.15f, true },  // over 0.14 ms: ramps
        { 10.0f, 9.8f, true },
        { 0.2f, 0.24f, true },    // 0.04 ms across 0.22 ms: ramps
        { 0.23f, 0.26f, false },  // 0.03 ms, no crossing
        { 0.1f, 0.13f, false },   // below the floor, no crossing
    };
    for (const auto& c : cases)
    {
        TapGlide glide;
        glide.rampLength = 100;
        EXPECT_EQ(glide.next(c.from), c.from);
        const float first = glide.next(c.to);
        if (! c.ramps)
        {
            EXPECT_EQ(first, c.to) << c.from << " -> " << c.to;
            continue;
        }
        // Linear over the ramp: 1/100 of the way per sample, landing on the target.
        EXPECT_NEAR(first, c.from + (c.to - c.from) / 100.0f, 1e-5) << c.from << " -> " << c.to;
        float value = first;
        for (int n = 2; n <= 50; ++n)
            value = glide.next(c.to);
        EXPECT_NEAR(value, c.from + (c.to - c.from) * 0.5f, 1e-4);
        for (int n = 51; n <= 100; ++n)
            value = glide.next(c.to);
        EXPECT_EQ(value, c.to);
        EXPECT_EQ(glide.remaining, 0);
    }
}

// A ramp ends where it meets its target, also where the target moves across
// it faster than the 0.00005 ms window could catch: from then on the output
// is the target itself. A target that moves on ahead of the ramp never meets
// it, and the ramp runs its whole length.
TEST(TapGlideRule, ARampEndsWhereAMovingTargetCrossesIt)
{
    struct Case
    {
        const char* what;
        float from, to, targetStep; // the jump, then the target's move per sample
        bool meets;
    };
    const Case cases[] {
        { "target falling onto a rising ramp", 10.0f, 11.0f, -0.03f, true },
        { "target rising onto a falling ramp", 11.0f, 10.0f, 0.03f, true },
        { "target rising ahead of a rising ramp", 10.0f, 11.0f, 0.001f, false },
    };
    for (const auto& c : cases)
    {
        TapGlide glide;
        glide.rampLength = 100;
        glide.next(c.from);
        const float direction = c.to > c.from ? 1.0f : -1.0f;
        int met = -1;
        for (int n = 0; n < 100; ++n)
        {
            const float target = c.to + c.targetStep * static_cast<float>(n);
            const float out = glide.next(target);
            if (met < 0 && out == target)
                met = n;
            if (met < 0)
                EXPECT_LT((out - target) * direction, 0.0f) << c.what << ", sample " << n << ": the ramp lags behind its target";
            else
                EXPECT_EQ(out, target) << c.what << ", sample " << n << ": met at " << met;
        }
        if (c.meets)
        {
            // The ramp closes 1/100 of the distance and the target 0.03 ms per
            // sample: they meet after about 1 / 0.04 = 25 samples.
            EXPECT_GE(met, 20) << c.what;
            EXPECT_LE(met, 30) << c.what;
        }
        else
            EXPECT_EQ(met, 99) << c.what << ": the ramp lands on its target at its last sample";
    }
}

TEST(TapGlideRule, ClearForgetsEverythingButTheRampLength)
{
    TapGlide glide;
    glide.rampLength = 7;
    glide.next(5.0f);
    glide.next(9.0f);
    glide.clear();
    EXPECT_FALSE(glide.initialised);
    EXPECT_EQ(glide.remaining, 0);
    EXPECT_EQ(glide.current, 0.0f);
    EXPECT_EQ(glide.rampLength, 7);
    EXPECT_EQ(glide.next(3.0f), 3.0f); // first target after a clear is taken at once
}

namespace
{
// The glide's rules, sample by sample in double: a step over 0.14 ms, or over
// 0.035 ms across 0.22 ms, starts a ramp of rampLength samples; the ramp
// closes 1/r of the distance to its (moving) target at each sample, r
// counting down from rampLength to 1, and ends on its target where it comes
// within 0.00005 ms of it or passes it. Without a ramp the output is the
// target. `passes` says the sample neither ran nor started a ramp.
struct GlideReference
{
    int rampLength = 1;
    double current = 0.0, last = 0.0;
    int remaining = 0;
    bool started = false;
    bool passes = true;

    double next(double target)
    {
        passes = true;
        if (! started)
        {
            started = true;
            current = last = target;
            return target;
        }
        const double jump = std::abs(target - last);
        const bool crossing = (last < 0.22 && target > 0.22) || (last > 0.22 && target < 0.22);
        const bool starts = jump > 0.14 || (jump > 0.035 && crossing);
        if (starts)
            remaining = rampLength;
        const double gapBefore = current - last;
        last = target;
        if (remaining == 0)
        {
            current = target;
            return target;
        }
        passes = false;
        current += (target - current) / remaining;
        --remaining;
        const double gap = current - target;
        if (std::abs(gap) <= 0.00005 || (! starts && gap * gapBefore < 0.0))
        {
            current = target;
            remaining = 0;
        }
        return current;
    }
};

// A TapGlide driven over a sequence of targets: one sample at a time, or in
// chunks of four or eight lanes whose lengths cycle through `lengths`. The
// lanes beyond a chunk's length hold a target far away, which must neither
// start a ramp nor come out changed.
struct GlideDrive
{
    const char* name;
    int width;
    std::vector<int> lengths;
};

const GlideDrive glideDrives[] {
    { "sample by sample", 1, { 1 } },
    { "chunks of four lanes", 4, { 4, 1, 3, 4, 2 } },
    { "chunks of eight lanes", 8, { 8, 5, 8, 7, 1, 3, 8 } },
};

template <typename S>
void glideChunk(TapGlide& glide, const float* targets, int length, std::vector<float>& out)
{
    constexpr int width = static_cast<int>(sizeof(S) / sizeof(float));
    S lanes {};
    for (int k = 0; k < width; ++k)
        lanes[k] = k < length ? targets[k] : 500.0f;
    const S glided = glide.nextChunk(lanes, length, lanesFrom<fastmath::LaneMask<S>>(length));
    for (int k = 0; k < width; ++k)
        if (k < length)
            out.push_back(glided[k]);
        else
            EXPECT_EQ(glided[k], 500.0f) << "lane " << k << " beyond a chunk of " << length;
}

std::vector<float> glideOver(TapGlide& glide, const std::vector<float>& targets, const GlideDrive& drive)
{
    std::vector<float> out;
    size_t i = 0;
    for (size_t n = 0; i < targets.size(); ++n)
    {
        const int length = std::min(drive.lengths[n % drive.lengths.size()], static_cast<int>(targets.size() - i));
        if (drive.width == 1)
            out.push_back(glide.next(targets[i]));
        else if (drive.width == 4)
            glideChunk<fastmath::Float4>(glide, targets.data() + i, length, out);
        else
            glideChunk<fastmath::Float8>(glide, targets.data() + i, length, out);
        i += static_cast<size_t>(length);
    }
    return out;
}
} // namespace

// Every way of driving the glide follows its rules: each output within
// 0.0002 ms of the reference's (the chunks sum a ramp across their lanes and
// round differently), and exactly the target wherever no ramp runs.
TEST(TapGlideRule, EveryDriveFollowsTheRulesOfEverySample)
{
    const auto sequence = [](int count, const std::function<float(int)>& at) {
        std::vector<float> targets;
        for (int k = 0; k < count; ++k)
            targets.push_back(at(k));
        return targets;
    };
    const auto held = [&sequence](std::vector<std::pair<float, int>> steps) {
        std::vector<float> targets;
        for (const auto& [value, count] : steps)
            for (const float x : sequence(count, [value](int) { return value; }))
                targets.push_back(x);
        return targets;
    };
    // Jumps of random size (a fixed linear congruential sequence) every 128
    // samples onto a vibrato, as automation moves a voice's delay block by block.
    const auto jumpsOntoVibrato = [&sequence](float depth) {
        std::uint32_t seed = 12345u;
        float offset = 0.0f;
        return sequence(3000, [&](int k) {
            if (k % 128 == 0)
            {
                seed = seed * 1664525u + 1013904223u;
                offset = static_cast<float>(seed >> 8) / 16777216.0f * 4.0f;
            }
            return 6.0f + offset + depth * std::sin(static_cast<float>(k) * 0.02f);
        });
    };

    struct Case
    {
        const char* what;
        int rampLength;
        std::vector<float> targets;
        bool ramps;
    };
    const Case cases[] {
        { "held", 216, held({ { 10.0f, 40 } }), false },
        { "slow motion passes", 216, sequence(400, [](int k) { return 10.0f + 0.03f * static_cast<float>(k); }), false },
        { "steps of 0.1 ms both ways pass", 216, sequence(400, [](int k) { return 10.0f + 0.1f * static_cast<float>(k % 2); }), false },
        { "a jump up ramps its whole length", 216, held({ { 10.0f, 5 }, { 11.0f, 400 } }), true },
        { "a jump down, rounded ramp length", 198, held({ { 11.0f, 3 }, { 10.0f, 400 } }), true },
        { "over and under 0.14 ms", 216, held({ { 10.0f, 9 }, { 10.141f, 300 }, { 10.002f, 300 }, { 10.0f, 50 } }), true },
        { "short ramps ending inside chunks", 6, held({ { 10.0f, 3 }, { 12.0f, 9 }, { 11.0f, 4 }, { 13.0f, 13 }, { 12.5f, 20 } }), true },
        { "0.036 ms across the floor ramps", 216, held({ { 0.2f, 7 }, { 0.236f, 300 }, { 0.2f, 300 } }), true },
        { "0.034 ms across the floor passes", 216, held({ { 0.2f, 7 }, { 0.234f, 30 }, { 0.2f, 30 } }), false },
        { "0.036 ms below the floor passes", 216, held({ { 0.1f, 7 }, { 0.136f, 30 }, { 0.1f, 30 } }), false },
        { "a jump in the middle of a ramp starts it again", 216, held({ { 10.0f, 5 }, { 11.0f, 100 }, { 9.0f, 300 } }), true },
        { "target falling onto a rising ramp", 216, sequence(300, [](int k) { return k < 3 ? 10.0f : 11.0f - 0.03f * static_cast<float>(k - 3); }), true },
        { "target rising onto a falling ramp", 216, sequence(300, [](int k) { return k < 3 ? 11.0f : 10.0f + 0.03f * static_cast<float>(k - 3); }), true },
        { "target moving on ahead of the ramp", 216, sequence(300, [](int k) { return k < 3 ? 10.0f : 11.0f + 0.001f * static_cast<float>(k - 3); }), true },
        { "jumps every block onto a vibrato", 216, jumpsOntoVibrato(1.5f), true },
        { "jumps every block, still", 216, jumpsOntoVibrato(0.0f), true },
    };
    for (const auto& c : cases)
        for (const auto& drive : glideDrives)
        {
            TapGlide glide;
            glide.rampLength = c.rampLength;
            GlideReference reference { c.rampLength };
            const std::vector<float> out = glideOver(glide, c.targets, drive);
            ASSERT_EQ(out.size(), c.targets.size());
            int ramped = 0;
            for (size_t k = 0; k < out.size(); ++k)
            {
                const double expected = reference.next(c.targets[k]);
                if (reference.passes)
                    ASSERT_EQ(out[k], c.targets[k]) << c.what << ", " << drive.name << ", sample " << k;
                else
                    ASSERT_NEAR(out[k], expected, 2e-4) << c.what << ", " << drive.name << ", sample " << k;
                ramped += reference.passes ? 0 : 1;
            }
            EXPECT_EQ(glide.remaining, reference.remaining) << c.what << ", " << drive.name;
            EXPECT_EQ(glide.lastTarget, c.targets.back()) << c.what << ", " << drive.name;
            EXPECT_EQ(ramped > 0, c.ramps) << c.what;
        }
}

//==============================================================================
// Two voice lists are equal when they hold the same voices in the same
// order; what an earlier, longer list left behind its end does not count.
TEST(VoiceListRule, EqualOnlyOverTheVoicesThatPlay)
{
    struct Case
    {
        const char* name;
        std::vector<int> firstBefore, first, secondBefore, second;
        bool equal;
    };
    const Case cases[] {
        { "both empty", {}, {}, {}, {}, true },
        { "empty, stale voices differ", { 0, 1, 2 }, {}, { 3, 4, 5 }, {}, true },
        { "same voices", {}, { 0, 1, 2 }, {}, { 0, 1, 2 }, true },
        { "same voices, stale tails differ", { 0, 1, 2, 3, 4, 5 }, { 0, 2 }, { 5, 4, 3, 2, 1, 0 }, { 0, 2 }, true },
        { "all six", {}, { 0, 1, 2, 3, 4, 5 }, {}, { 0, 1, 2, 3, 4, 5 }, true },
        { "one voice more", {}, { 0, 1, 2 }, {}, { 0, 1, 2, 3 }, false },
        { "one voice more, stale tail matches", { 0, 1, 2, 3 }, { 0, 1, 2 }, {}, { 0, 1, 2, 3 }, false },
        { "last voice differs", {}, { 0, 1, 2, 3, 4, 5 }, {}, { 0, 1, 2, 3, 4, 4 }, false },
        { "first voice differs", {}, { 1, 2 }, {}, { 0, 2 }, false },
        { "same voices, other order", {}, { 0, 1 }, {}, { 1, 0 }, false },
        { "empty against one", { 3 }, {}, {}, { 3 }, false },
    };
    const auto build = [](const std::vector<int>& before, const std::vector<int>& voices) {
        VoiceList list;
        for (const int v : before)
            list.add(v);
        list.clear();
        for (const int v : voices)
            list.add(v);
        return list;
    };
    for (const auto& c : cases)
    {
        const VoiceList a = build(c.firstBefore, c.first);
        const VoiceList b = build(c.secondBefore, c.second);
        EXPECT_EQ(a == b, c.equal) << c.name;
        EXPECT_EQ(b == a, c.equal) << c.name << " (swapped)";
        EXPECT_TRUE(a == a) << c.name;
    }
}

TEST(DelayLineRead, BoundsOfTheReadTime)
{
    DelayLine line;
    line.prepare(testSampleRate);
    EXPECT_EQ(line.buffer.size(), 13449u);
    DelayLine at44;
    at44.prepare(44100.0);
    EXPECT_EQ(at44.buffer.size(), 12357u);

    // A ramp makes every position distinguishable.
    for (int n = 0; n < 12000; ++n)
        line.write(static_cast<float>(n));
    const float newest = 11999.0f;

    // Times below 0.22 ms read at 0.22 ms (10.56 samples); beyond 78 ms at 78 ms.
    EXPECT_FLOAT_EQ(line.read(-5.0f, 48.0f), line.read(0.22f, 48.0f));
    EXPECT_NEAR(line.read(0.22f, 48.0f), newest - 9.56f, 1e-2);
    EXPECT_FLOAT_EQ(line.read(86.2f, 48.0f), line.read(78.0f, 48.0f));
    EXPECT_NEAR(line.read(78.0f, 48.0f), newest - (78.0f * 48.0f - 1.0f), 1e-2);
    // A delay of one sample reads the sample just written.
    EXPECT_FLOAT_EQ(line.read(1.0f / 48.0f, 1.0f), newest);
    // Catmull-Rom is exact on a straight line between samples.
    EXPECT_NEAR(line.read(20.5f / 48.0f, 48.0f), newest - 19.5f, 1e-2);
}

TEST(DelayLineRead, WrapsAroundTheBufferEnd)
{
    DelayLine line;
    line.prepare(1000.0); // 288 samples
    const int size = static_cast<int>(line.buffer.size());
    for (int n = 0; n < size + 2; ++n)
        line.write(std::sin(0.05f * static_cast<float>(n)));
    // writeIndex is 2: reading 3.5 samples back straddles the wrap.
    const float expected = std::sin(0.05f * (static_cast<float>(size + 1) - 2.5f));
    EXPECT_NEAR(line.read(3.5f, 1.0f), expected, 1e-4);
}

// The engines read four samples at once, each from its own write position:
// every lane must give what a single read from that position gives, the
// clamps and both ends of the buffer included.
TEST(DelayLineRead, FourReadsAtOnceMatchSingleReads)
{
    DelayLine line;
    line.prepare(1000.0); // 288 samples
    const int size = static_cast<int>(line.buffer.size());
    for (int n = 0; n < size; ++n)
        line.write(std::sin(0.37f * static_cast<float>(n)) + 0.001f * static_cast<float>(n));

    const float times[] { -3.0f, 0.1f, 0.22f, 1.0f, 2.5f, 3.99f, 17.25f, 77.9f, 78.0f, 120.0f, 250.0f, 284.6f };
    const auto check = [&](int start, float samplesPerMs, fastmath::Float4 delays) {
        const fastmath::Int4 positions { start, (start + 1) % size, (start + 2) % size, (start + 3) % size };
        const auto four = line.readFour(delays, fastmath::broadcast(samplesPerMs), positions);
        for (int k = 0; k < 4; ++k)
        {
            DelayLine single = line;
            single.writeIndex = positions[k];
            EXPECT_EQ(four[k], single.read(delays[k], samplesPerMs)) << "write position " << positions[k] << ", " << delays[k] << " ms";
        }
    };
    // Starts near both ends of the buffer; four different delays, and one
    // delay for all four (reads of four consecutive samples).
    for (const int start : { 0, 1, 2, 3, 4, 5, 6, size - 9, size - 8, size - 7, size - 6, size - 5, size - 4, size - 3, size - 1 })
        for (const float samplesPerMs : { 1.0f, 3.6f })
            for (const float t : times)
            {
                check(start, samplesPerMs, fastmath::Float4 { t, t + 0.4f, t * 0.5f, t + 1.7f });
                check(start, samplesPerMs, fastmath::broadcast(t));
            }
}

namespace
{
// Two full lines of 288 samples (1 kHz) with different contents.
std::array<DelayLine, 2> twoFilledLines()
{
    std::array<DelayLine, 2> lines;
    for (size_t l = 0; l < lines.size(); ++l)
    {
        lines[l].prepare(1000.0);
        for (int n = 0; n < static_cast<int>(lines[l].buffer.size()); ++n)
            lines[l].write(std::sin((0.37f + 0.2f * static_cast<float>(l)) * static_cast<float>(n)) + 0.001f * static_cast<float>(n));
    }
    return lines;
}
} // namespace

// Chunks of eight samples read eight at once (a part of eight lanes per
// voice), and two such parts side by side from two lines: again every lane
// must give the single read from its own line and write position.
TEST(DelayLineRead, EightReadsAtOnceFromOneOrTwoLinesMatchSingleReads)
{
    using fastmath::Float8;
    using fastmath::Float16;
    const auto lines = twoFilledLines();
    const int size = static_cast<int>(lines[0].buffer.size());

    const auto single = [&](size_t l, int position, float delay, float samplesPerMs) {
        DelayLine one = lines[l];
        one.writeIndex = position;
        return one.read(delay, samplesPerMs);
    };
    const float times[] { -3.0f, 0.22f, 1.0f, 3.99f, 17.25f, 78.0f, 120.0f, 284.6f };
    for (const int start : { 0, 1, 2, 5, 9, 10, size - 11, size - 10, size - 9, size - 8, size - 5, size - 1 })
        for (const float samplesPerMs : { 1.0f, 3.6f })
            for (const float t : times)
                for (const bool spread : { false, true }) // one delay (consecutive reads) or eight
                {
                    Float8 delays;
                    fastmath::Int8 positions;
                    for (int k = 0; k < 8; ++k)
                    {
                        delays[k] = spread ? t + 0.3f * static_cast<float>(k % 3) - 0.2f * static_cast<float>(k / 3) : t;
                        positions[k] = (start + k) % size;
                    }
                    const Float8 perMs = Float8 {} + samplesPerMs;
                    const Float8 eight = DelayLine::readSets<Float8>({ &lines[0] }, delays, perMs, positions);
                    const Float16 sixteen = DelayLine::readSets<Float8>({ &lines[0], &lines[1] }, fastmath::join(delays, delays),
                                                                        fastmath::join(perMs, perMs), fastmath::join(positions, positions));
                    for (int k = 0; k < 8; ++k)
                    {
                        const float wanted = single(0, positions[k], delays[k], samplesPerMs);
                        ASSERT_EQ(eight[k], wanted) << "start " << start << ", " << delays[k] << " ms, lane " << k;
                        ASSERT_EQ(sixteen[k], wanted) << "start " << start << ", " << delays[k] << " ms, lane " << k;
                        ASSERT_EQ(sixteen[8 + k], single(1, positions[k], delays[k], samplesPerMs))
                            << "second line, start " << start << ", " << delays[k] << " ms, lane " << k;
                    }
                }
}

// The fused builds read sets whose reads lie close together (the delay
// moving by up to one or two samples per sample) from a window of the line,
// the others one read at a time: either way each lane must give the Catmull-Rom
// through the four samples around its own position, here worked out in
// double straight from the line. Delays are whole quarters of a sample at
// one sample per ms, so every position is exact.
namespace
{
double catmullRomAt(const DelayLine& line, int writePosition, float delayMs)
{
    const int size = static_cast<int>(line.buffer.size());
    double position = writePosition - static_cast<double>(std::clamp(delayMs, 1.0f, 78.0f));
    if (position < 0.0)
        position += size;
    const int i = static_cast<int>(std::floor(position));
    const double f = position - i;
    const auto at = [&](int n) { return static_cast<double>(line.buffer[static_cast<size_t>((n % size + size) % size)]); };
    const double xm1 = at(i - 1), x0 = at(i), x1 = at(i + 1), x2 = at(i + 2);
    return x0 + 0.5 * f * (x1 - xm1 + f * (2.0 * xm1 - 5.0 * x0 + 4.0 * x1 - x2 + f * (3.0 * (x0 - x1) + x2 - xm1)));
}

// The fused builds' reads, as the engines' builds make them: one line in
// parts of eight or two lines in parts of four (AVX2), two lines in parts of
// eight or four lines in parts of four (AVX-512).
JORV_WIDE_FMA_TARGET void fusedReadsOfEight(const DelayLine& a, const DelayLine& b, const fastmath::Float8& delays, const fastmath::Int8& positions,
                                             fastmath::Float8& ofOne, fastmath::Float8& ofTwo) noexcept
{
    const fastmath::Float8 perMs = fastmath::Float8 {} + 1.0f;
    ofOne = DelayLine::readSets<fastmath::Float8, true>({ &a }, delays, perMs, positions);
    ofTwo = DelayLine::readSets<fastmath::Float4, true>({ &a, &b }, delays, perMs, positions);
}
#if JORVQNT_AVX512
JORV_WIDEST_FMA_TARGET void fusedReadsOfSixteen(const DelayLine& a, const DelayLine& b, const fastmath::Float16& delays,
                                                const fastmath::Int16& positions, fastmath::Float16& inEights, fastmath::Float16& inFours) noexcept
{
    const fastmath::Float16 perMs = fastmath::Float16 {} + 1.0f;
    inEights = DelayLine::readSets<fastmath::Float8, true>({ &a, &b }, delays, perMs, positions);
    inFours = DelayLine::readSets<fastmath::Float4, true>({ &a, &b, &a, &b }, delays, perMs, positions);
}
#endif
} // namespace

TEST(DelayLineRead, FusedReadsOfMovingDelaysMatchTheInterpolationAtEachPosition)
{
    const auto lines = twoFilledLines();
    const int size = static_cast<int>(lines[0].buffer.size());

    struct Case
    {
        const char* what;
        float slope; // the delay's change per sample (samples)
        float wobble; // a quarter-sample zigzag on top
    };
    const Case cases[] {
        { "still (consecutive reads)", 0.0f, 0.0f },
        { "growing by half a sample", 0.5f, 0.0f },
        { "growing by a sample (reads stand still)", 1.0f, 0.0f },
        { "growing by 1.25 samples (reads go back)", 1.25f, 0.0f },
        { "shrinking by a quarter", -0.25f, 0.0f },
        { "shrinking by 0.5", -0.5f, 0.0f },
        { "shrinking by 0.75", -0.75f, 0.0f },
        { "shrinking by 2", -2.0f, 0.0f },
        { "shrinking by 3.5 (far apart)", -3.5f, 0.0f },
        { "growing by 2.5 (far back)", 2.5f, 0.0f },
        { "zigzag", 0.25f, 0.75f },
    };
    for (const auto& c : cases)
        for (const int start : { 0, 1, 2, 7, 12, 13, 14, 40, size - 17, size - 16, size - 15, size - 9, size - 3, size - 1 })
            for (const float base : { 1.5f, 3.25f, 9.75f, 30.0f, 77.5f })
            {
                // Sixteen lanes: the second eight go on from the first.
                std::array<float, 16> delays;
                std::array<int, 16> positions;
                for (int k = 0; k < 16; ++k)
                {
                    const float zig = (k % 2 == 0 ? c.wobble : -c.wobble);
                    delays[static_cast<size_t>(k)] = std::max(1.0f, base + c.slope * static_cast<float>(k % 8) + zig);
                    positions[static_cast<size_t>(k)] = (start + k) % size;
                }
                const auto wanted = [&](size_t line, int k) { return catmullRomAt(lines[line], positions[static_cast<size_t>(k)], delays[static_cast<size_t>(k)]); };
                const auto check = [&](float got, size_t line, int k, const char* build) {
                    ASSERT_NEAR(got, wanted(line, k), 2e-6)
                        << c.what << ", " << build << ", start " << start << ", " << base << " ms, lane " << k << ", line " << line;
                };
                if (fastmath::hasAvx2Fma())
                {
                    fastmath::Float8 d, ofOne, ofTwo;
                    fastmath::Int8 p;
                    std::memcpy(&d, delays.data(), sizeof(d));
                    std::memcpy(&p, positions.data(), sizeof(p));
                    fusedReadsOfEight(lines[0], lines[1], d, p, ofOne, ofTwo);
                    for (int k = 0; k < 8; ++k)
                    {
                        check(ofOne[k], 0, k, "AVX2, eight lanes");
                        check(ofTwo[k], static_cast<size_t>(k / 4), k, "AVX2, two lines of four");
                    }
                }
#if JORVQNT_AVX512
                if (fastmath::hasAvx512())
                {
                    fastmath::Float16 d, inEights, inFours;
                    fastmath::Int16 p;
                    std::memcpy(&d, delays.data(), sizeof(d));
                    std::memcpy(&p, positions.data(), sizeof(p));
                    fusedReadsOfSixteen(lines[0], lines[1], d, p, inEights, inFours);
                    for (int k = 0; k < 16; ++k)
                    {
                        check(inEights[k], static_cast<size_t>(k / 8), k, "AVX-512, two lines of eight");
                        check(inFours[k], static_cast<size_t>(k / 4 % 2), k, "AVX-512, four parts of four");
                    }
                }
#endif
            }
}

TEST(DelayLineRead, EmptyLineIsSilent)
{
    DelayLine line;
    line.write(1.0f);
    EXPECT_EQ(line.read(10.0f, 48.0f), 0.0f);
}

//==============================================================================
TEST_F(EngineFixture, ImpulseShowsTheThreeClassicVoices)
{
    // 12.5 ms at 48 kHz: the voices sit on whole samples (432, 600, 822).
    const auto v = plainValues(12.5f);
    const auto left = run(v, impulse(1000), std::vector<float>(1000, 0.0f));

    const int delays[] { 432, 600, 822 };
    for (int i = 0; i < 3; ++i)
    {
        const float expected = softClip(tapGains[static_cast<size_t>(i)] * leftTapPolarity[static_cast<size_t>(i)] * writtenImpulse);
        EXPECT_NEAR(left[static_cast<size_t>(delays[i] - 1)], expected, 1e-5) << "voice " << i;
    }
    // Nothing anywhere else.
    for (size_t n = 0; n < left.size(); ++n)
    {
        if (n != 431 && n != 599 && n != 821)
        {
            EXPECT_NEAR(left[n], 0.0f, 1e-6) << n;
        }
    }
}

TEST_F(EngineFixture, RightEngineUsesRightTablesAndRightInput)
{
    engines.prepare(testSampleRate);
    const auto v = plainValues(12.5f);
    // The left input does not reach the right engine while feedback (and so the cross-input term) is 0.
    const auto right = run(v, impulse(1000), impulse(1000), true);
    EXPECT_NEAR(right[599], softClip(tapGains[1] * rightTapPolarity[1] * writtenImpulse), 1e-5);

    engines.prepare(testSampleRate);
    const auto onlyLeftIn = run(v, impulse(1000), std::vector<float>(1000, 0.0f), true);
    for (const float y : onlyLeftIn)
        EXPECT_EQ(y, 0.0f);
}

TEST_F(EngineFixture, TwelveTapsAddTheDenseVoices)
{
    auto v = plainValues(12.5f);
    v.denseBlend = 1.0f;
    const auto left = run(v, impulse(1000), std::vector<float>(1000, 0.0f));

    // Voice 3 at 0.54 x 600 = 324 samples; voice 0 now at 0.92; everything divided by 1.25.
    EXPECT_NEAR(left[323], softClip(tapGains[3] * leftTapPolarity[3] * writtenImpulse / 1.25f), 1e-5);
    EXPECT_NEAR(left[431], softClip(0.92f * tapGains[0] * leftTapPolarity[0] * writtenImpulse / 1.25f), 1e-5);
    // Voice 4: 1.18 x 600 = 708.
    EXPECT_NEAR(left[707], softClip(tapGains[4] * leftTapPolarity[4] * writtenImpulse / 1.25f), 1e-5);
}

// A group of built-in voices plays while its weight lies above the floor of
// 0.0001 and the blend leaves the built-in pattern audible (below 0.9999): at
// the floor and one step above it the group goes silent or sounds. (Every
// custom tap muted: only the built-in voices sound.)
TEST_F(EngineFixture, BuiltInVoiceGroupsPlayAboveTheWeightFloor)
{
    const float floor = 0.0001f, patternOff = 0.9999f;
    const float aboveFloor = std::nextafter(floor, 1.0f), belowOff = std::nextafter(patternOff, 0.0f);
    struct Case
    {
        const char* name;
        float dense, blend;
        bool classicPlays, densePlays;
    };
    const Case cases[] {
        { "classic only", 0.0f, 0.0f, true, false },
        { "dense weight at the floor", floor, 0.0f, true, false },
        { "dense weight one step above the floor", aboveFloor, 0.0f, true, true },
        { "all six", 1.0f, 0.0f, true, true },
        { "blend one step below the pattern's end", 1.0f, belowOff, true, true },
        { "blend one step below the end, dense at the floor", floor, belowOff, true, false },
        { "blend at the pattern's end", 1.0f, patternOff, false, false },
        { "blend at the end, classic only", 0.0f, patternOff, false, false },
    };
    for (auto& tap : taps.taps)
        tap.muted = true;
    for (const auto& c : cases)
    {
        engines.prepare(testSampleRate);
        auto v = plainValues(12.5f);
        v.denseBlend = c.dense;
        v.customBlend = c.blend;
        const auto left = run(v, impulse(1000), std::vector<float>(1000, 0.0f));
        // Classic voice 0 at 0.72 x 600 = 432 samples, dense voices 3 and 4 at 324 and 708.
        EXPECT_EQ(left[431] != 0.0f, c.classicPlays) << c.name;
        EXPECT_EQ(left[323] != 0.0f, c.densePlays) << c.name;
        EXPECT_EQ(left[707] != 0.0f, c.densePlays) << c.name;
    }
}

TEST_F(EngineFixture, DelayJumpGlidesWhileSlowChangeFollows)
{
    auto v = plainValues(12.5f);
    std::vector<float> silence(10, 0.0f);
    run(v, silence, silence);
    auto& glide = engines.patternTapGlides[0][1]; // ratio 1.0: its target is the delay itself
    EXPECT_FLOAT_EQ(glide.current, 12.5f);

    // A jump of 0.5 ms ramps over 216 samples (4.5 ms).
    v.delayMs = 12.0f;
    std::vector<float> one(1, 0.0f);
    for (int n = 1; n <= 216; ++n)
    {
        run(v, one, one);
        EXPECT_NEAR(glide.current, 12.5f - 0.5f * static_cast<float>(n) / 216.0f, 1e-4) << n;
    }
    EXPECT_EQ(glide.current, 12.0f);

    // 0.01 ms per sample is a slow change: no ramp.
    for (int n = 1; n <= 50; ++n)
    {
        v.delayMs = 12.0f + 0.01f * static_cast<float>(n);
        run(v, one, one);
        EXPECT_EQ(glide.current, v.delayMs);
        EXPECT_EQ(glide.remaining, 0);
    }
}

TEST_F(EngineFixture, ShortestDelayStillReadsBehindTheWrite)
{
    auto v = plainValues(0.68f);
    v.denseBlend = 1.0f;
    const auto left = run(v, impulse(100), std::vector<float>(100, 0.0f));
    // Voice 3 aims at 0.54 x 0.68 = 0.367 ms; nothing reads the sample being written.
    EXPECT_EQ(left[0], 0.0f);
    for (const auto& glide : engines.patternTapGlides[0])
        EXPECT_GE(glide.current, 0.22f);
}

TEST_F(EngineFixture, FeedbackComesBackAsEchoes)
{
    ChannelValueBuilder builder;
    builder.prepare(testSampleRate);
    ChannelControlInputs in;
    in.sides[0] = { 60.0f, 0.0f, 0.0f, 100.0f };
    in.lowpass = 127.0f;
    in.highpass = 0.0f;
    const auto v = builder.make(in)[0];

    const size_t length = 6000;
    const auto withFeedback = run(v, impulse(length), std::vector<float>(length, 0.0f));
    in.sides[0].feedback = 0.0f;
    engines.prepare(testSampleRate);
    const auto without = run(builder.make(in)[0], impulse(length), std::vector<float>(length, 0.0f));

    // Beyond the longest voice's first echo (1.37 x delay) only the feedback can sound.
    const auto lastDirect = static_cast<size_t>(std::ceil(1.37f * v.delayMs * 48.0f)) + 4;
    double echoEnergy = 0.0, directEnergy = 0.0;
    for (size_t n = lastDirect; n < length; ++n)
    {
        echoEnergy += withFeedback[n] * withFeedback[n];
        directEnergy += without[n] * without[n];
    }
    EXPECT_EQ(directEnergy, 0.0);
    EXPECT_GT(echoEnergy, 1e-4);
    EXPECT_EQ(engines.feedbackMemory[0], without.back()); // no taming: the memory is the output
}

TEST_F(EngineFixture, CrossFeedEntersWithOppositeSigns)
{
    auto v = plainValues(12.5f);
    v.feedbackGain = 1.0f;
    v.crossAmount = 0.3f;
    v.crossWild = 0.0f;
    const std::array<float, 2> feedbackIn { 0.0f, 1.0f };
    engines.processChannel(0, 0.0f, 0.0f, v, taps, feedbackIn, false);
    const float lowpassCoefficient = engines.feedbackLowpass[0].coefficient;
    EXPECT_NEAR(engines.feedbackLowpass[0].state1, 0.82f * 0.3f * lowpassCoefficient, 1e-6);

    const std::array<float, 2> mirrored { 1.0f, 0.0f };
    engines.processChannel(1, 0.0f, 0.0f, v, taps, mirrored, true);
    EXPECT_NEAR(engines.feedbackLowpass[1].state1, -0.82f * 0.3f * lowpassCoefficient, 1e-6);

    // Wild cross feedback adds 0.16 to the 0.82.
    engines.prepare(testSampleRate);
    v.crossWild = 1.0f;
    engines.processChannel(0, 0.0f, 0.0f, v, taps, feedbackIn, false);
    EXPECT_NEAR(engines.feedbackLowpass[0].state1, 0.98f * 0.3f * lowpassCoefficient, 1e-6);
}

TEST_F(EngineFixture, FeedbackFiltersShapeWhatIsWritten)
{
    auto v = plainValues(12.5f);
    v.feedbackGain = 1.0f;
    const auto newestWrite = [this] {
        const auto& line = engines.delayLines[0];
        const int index = line.writeIndex == 0 ? static_cast<int>(line.buffer.size()) - 1 : line.writeIndex - 1;
        return line.buffer[static_cast<size_t>(index)];
    };

    // The high-pass (18 Hz) removes a constant feedback signal.
    const std::array<float, 2> constant { 0.5f, 0.0f };
    float firstWrite = 0.0f;
    for (int n = 0; n < 48000; ++n)
    {
        engines.processChannel(0, 0.0f, 0.0f, v, taps, constant, false);
        if (n == 0)
            firstWrite = newestWrite();
    }
    EXPECT_GT(std::fabs(firstWrite), 0.0f);
    EXPECT_LT(std::fabs(newestWrite()), 1e-4f);

    // The low-pass at its 180 Hz bottom nearly silences a signal alternating every sample.
    const auto alternatingPeak = [&](float lowpassHz) {
        engines.prepare(testSampleRate);
        v.feedbackLowpassHz = lowpassHz;
        float peak = 0.0f;
        for (int n = 0; n < 4800; ++n)
        {
            const std::array<float, 2> in { n % 2 == 0 ? 0.5f : -0.5f, 0.0f };
            engines.processChannel(0, 0.0f, 0.0f, v, taps, in, false);
            if (n > 2400)
                peak = std::max(peak, std::fabs(newestWrite()));
        }
        return peak;
    };
    const float open = alternatingPeak(20640.0f);
    const float closed = alternatingPeak(180.0f);
    EXPECT_GT(open, 0.2f);
    EXPECT_LT(closed, 0.02f);
}

TEST_F(EngineFixture, TamingReducesOnlyTheFedBackSignal)
{
    auto v = plainValues(1.0f);
    v.feedbackAmount = 1.0f;
    v.tameDrive = 1.0f;
    // A loud, steady input gives a large wet output.
    float y = 0.0f;
    for (int n = 0; n < 200; ++n)
        y = engines.processChannel(0, 1.0f, 0.0f, v, taps, noFeedback, false);
    const float b = std::clamp((std::fabs(y) - 0.24f) * 2.15f, 0.0f, 1.0f);
    ASSERT_GT(b, 0.1f);
    EXPECT_NEAR(engines.feedbackMemory[0], y / (1.0f + (0.34f + 0.48f) * 1.0f * b), 1e-6);

    // Below the onset the memory is the output itself.
    engines.prepare(testSampleRate);
    float quiet = 0.0f;
    for (int n = 0; n < 200; ++n)
        quiet = engines.processChannel(0, 0.01f, 0.0f, v, taps, noFeedback, false);
    EXPECT_EQ(engines.feedbackMemory[0], quiet);
}

TEST_F(EngineFixture, NonFiniteFeedbackResetsTheFiltersAndRecovers)
{
    auto v = plainValues(12.5f);
    v.feedbackGain = 1.0f;
    const std::array<float, 2> bad { std::numeric_limits<float>::quiet_NaN(), 0.0f };
    const float y = engines.processChannel(0, 0.5f, 0.0f, v, taps, bad, false);
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_EQ(engines.feedbackLowpass[0].state1, 0.0f);
    EXPECT_EQ(engines.feedbackHighpass[0].state1, 0.0f);
    EXPECT_EQ(engines.feedbackHighpass[0].state2, 0.0f);

    const std::array<float, 2> good { 0.25f, 0.0f };
    engines.processChannel(0, 0.5f, 0.0f, v, taps, good, false);
    EXPECT_GT(engines.feedbackLowpass[0].state1, 0.0f);
    for (const float s : engines.delayLines[0].buffer)
        ASSERT_TRUE(std::isfinite(s));
}

TEST_F(EngineFixture, DefaultCustomMapSoundsLikeTheBuiltInPattern)
{
    auto v = plainValues(9.3f);
    v.depthMs = 2.0f;
    v.speedAmount = 0.6f;
    v.denseBlend = 1.0f;
    v.driftAmount = 1.0f;
    v.driftWildAmount = 1.0f;
    std::vector<float> input(3000);
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = std::sin(0.013f * static_cast<float>(n)) * 0.5f;

    const auto render = [&](float blend) {
        engines.prepare(testSampleRate);
        std::vector<float> out;
        for (size_t n = 0; n < input.size(); ++n)
        {
            auto values = v;
            values.customBlend = blend;
            values.chorusPhase = std::fmod(0.00037f * static_cast<float>(n), 1.0f);
            values.driftPhase = std::fmod(0.00011f * static_cast<float>(n), 1.0f);
            out.push_back(engines.processChannel(0, input[n], 0.0f, values, taps, noFeedback, false));
        }
        return out;
    };
    const auto pattern = render(0.0f);
    const auto custom = render(1.0f);
    for (size_t n = 0; n < input.size(); ++n)
        ASSERT_NEAR(custom[n], pattern[n], 2e-5) << n;
}

TEST_F(EngineFixture, TheCrossFadeSkipsTheInaudiblePath)
{
    auto v = plainValues(12.5f);
    for (auto& tap : taps.taps)
        tap.muted = true;

    // Blend settled at 0: muted custom taps change nothing and their glides stay untouched.
    const auto pattern = run(v, impulse(1000), std::vector<float>(1000, 0.0f));
    EXPECT_NE(pattern[599], 0.0f);
    for (const auto& glide : engines.customTapGlides[0])
        EXPECT_FALSE(glide.initialised);

    // Blend settled at 1 with every custom tap muted: the built-in pattern is not read.
    engines.prepare(testSampleRate);
    v.customBlend = 1.0f;
    const auto custom = run(v, impulse(1000), std::vector<float>(1000, 0.0f));
    for (const float y : custom)
        EXPECT_EQ(y, 0.0f);
    for (const auto& glide : engines.patternTapGlides[0])
        EXPECT_FALSE(glide.initialised);
}

// A voice's shape is the sine of its phase plus the engine's phase, within
// 1e-6 of the exact function all round the cycle.
TEST_F(EngineFixture, VoiceShapesFollowTheSineOfTheirPhases)
{
    auto v = plainValues(1.0f);
    v.depthMs = 1.0f;
    v.denseBlend = 1.0f;
    for (int step = 0; step < 997; ++step)
    {
        const double m = step / 997.0 * 3.0 - 1.0; // across several cycles, negative ones too
        v.chorusPhase = static_cast<float>(m);
        engines.clearGlides();
        engines.processChannel(0, 0.0f, 0.0f, v, taps, noFeedback, false);
        const auto& glides = engines.patternTapGlides[0];
        for (size_t i = 0; i < numTapsPerSide; ++i)
        {
            const double exact = std::sin(2.0 * 3.141592653589793 * (static_cast<double>(leftTapPhases[i]) + static_cast<double>(v.chorusPhase)));
            const double delayPart = static_cast<double>(tapRatios[i]) * 1.0;
            ASSERT_NEAR(glides[i].current - delayPart, exact, 1e-6) << "voice " << i << " at phase " << v.chorusPhase;
        }
    }
}

TEST_F(EngineFixture, CustomTapPositionShapeAndPolarity)
{
    auto v = plainValues(10.0f);
    v.depthMs = 1.0f;
    v.customBlend = 1.0f;

    // Shape at the tap's phase (chorus phase 0, no wobble): target = position x delay + shape x depth.
    struct Case { int shape; float phase; float expectedShape; };
    const Case cases[] {
        { 0, 0.25f, 1.0f }, { 0, 0.75f, -1.0f }, { 0, 0.0f, 0.0f },
        { 1, 0.0f, 0.0f }, { 1, 0.25f, 1.0f }, { 1, 0.5f, 0.0f }, { 1, 0.75f, -1.0f }, { 1, 0.125f, 0.5f },
        { 2, 0.25f, 1.0f }, { 2, 0.75f, -1.0f }, { 2, 0.0f, 0.0f },
        { 2, 1.0f / 12.0f, std::tanh(2.0f) / std::tanh(4.0f) },
    };
    for (const auto& c : cases)
    {
        engines.prepare(testSampleRate);
        taps.taps[0].position = 1.0f;
        taps.taps[0].movementShape = c.shape;
        taps.taps[0].phase = c.phase;
        engines.processChannel(0, 0.0f, 0.0f, v, taps, noFeedback, false);
        EXPECT_NEAR(engines.customTapGlides[0][0].current, 10.0f + c.expectedShape, 1e-5) << c.shape << " @ " << c.phase;
    }

    // Spread and skew move the position: (1.5 - 1) x (1 + 0.72) + 1 + 0.42 x 0.5 = 2.07.
    engines.prepare(testSampleRate);
    taps.taps[0] = defaultCustomTap(0);
    taps.taps[0].position = 1.5f;
    taps.taps[0].phase = 0.0f;
    taps.spread = 1.0f;
    taps.skew = 0.5f;
    updateCustomTapEffectiveValues(taps);
    engines.processChannel(0, 0.0f, 0.0f, v, taps, noFeedback, false);
    EXPECT_NEAR(engines.customTapGlides[0][0].current, 20.7f, 1e-4);

    // The right side reads taps 6..11 with its own effective values.
    taps.spreadRightOffset = -1.0f;
    updateCustomTapEffectiveValues(taps);
    taps.taps[6].position = 1.5f;
    taps.taps[6].phase = 0.0f;
    engines.processChannel(1, 0.0f, 0.0f, v, taps, noFeedback, true);
    EXPECT_NEAR(engines.customTapGlides[1][0].current, (0.5f + 1.0f + 0.21f) * 10.0f, 1e-4);
}

TEST_F(EngineFixture, AlternatePolarityForcesAlternatingSigns)
{
    auto v = plainValues(12.5f);
    v.customBlend = 1.0f;
    for (auto& tap : taps.taps)
        tap.muted = true;
    // Only tap 0 (even) with a negative polarity: alt = 1 makes it positive, keeping its magnitude.
    taps.taps[0].muted = false;
    taps.taps[0].polarity = -0.5f;
    taps.taps[0].level = 1.0f;
    taps.alternatePolarity = 1.0f;
    const auto positive = run(v, impulse(500), std::vector<float>(500, 0.0f));
    EXPECT_NEAR(positive[431], softClip(0.5f * writtenImpulse), 1e-5);

    // Tap 1 (odd) with a positive polarity becomes negative.
    engines.prepare(testSampleRate);
    taps.taps[0].muted = true;
    taps.taps[1].muted = false;
    taps.taps[1].polarity = 0.8f;
    taps.taps[1].level = 1.0f;
    const auto negative = run(v, impulse(700), std::vector<float>(700, 0.0f));
    EXPECT_NEAR(negative[599], softClip(-0.8f * writtenImpulse), 1e-5);
}

TEST_F(EngineFixture, ResetAndFlushClearTheWetState)
{
    auto v = plainValues(12.5f);
    v.feedbackGain = 1.0f;
    v.feedbackAmount = 0.5f;
    run(v, impulse(50), std::vector<float>(50, 0.0f));
    EXPECT_FALSE(engines.delayLinesClear);

    engines.flush();
    EXPECT_TRUE(engines.delayLinesClear);
    EXPECT_EQ(engines.delayLines[0].writeIndex, 0);
    for (const float s : engines.delayLines[0].buffer)
        ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(engines.feedbackMemory[0], 0.0f);
    EXPECT_FALSE(engines.patternTapGlides[0][0].initialised);
    EXPECT_EQ(engines.patternTapGlides[0][0].rampLength, 216);

    // Feedback-path clearing leaves the lines alone.
    run(v, impulse(50), std::vector<float>(50, 0.0f));
    engines.clearFeedbackPath();
    EXPECT_EQ(engines.feedbackMemory[0], 0.0f);
    EXPECT_EQ(engines.feedbackLowpass[0].state1, 0.0f);
    EXPECT_NE(engines.delayLines[0].writeIndex, 0);
}

// The engines take the builds this processor runs. Under emulation the test
// command names them (JORVQNT_EXPECTED_VECTOR_BUILD), so that a run on an
// emulated processor cannot silently take the host's builds.
TEST(ChannelEngineBuilds, PrepareTakesTheBuildsThisProcessorRuns)
{
    ChannelEngines engines;
    engines.prepare(testSampleRate);
    EXPECT_EQ(engines.wideVectors, fastmath::hasAvx2Fma());
    EXPECT_EQ(engines.widestVectors, fastmath::hasAvx512());
    if (! JORVQNT_AVX512)
    {
        EXPECT_FALSE(fastmath::hasAvx512()); // the AVX-512 build is not compiled in
    }

    const char* expected = std::getenv("JORVQNT_EXPECTED_VECTOR_BUILD");
    if (expected == nullptr)
        return;
    const std::string build = expected;
    if (build == "baseline")
    {
        EXPECT_FALSE(fastmath::hasAvx2());
        EXPECT_FALSE(engines.wideVectors);
        EXPECT_FALSE(engines.widestVectors);
    }
    else if (build == "avx2")
    {
        EXPECT_TRUE(fastmath::hasAvx2());
        EXPECT_TRUE(engines.wideVectors);
        EXPECT_FALSE(engines.widestVectors);
    }
    else
        FAIL() << "unknown build " << build;
}

// The chunk loops are built for the baseline processor and, where the
// processor has them, for AVX2 with fused multiply-add, the voices also for
// AVX-512. Each build must sound the same whatever the chunk lengths; the
// baseline and AVX2 builds agree but for rounding, and the AVX-512 build
// (the same expressions in wider vectors) gives the AVX2 build's result bit for bit.
namespace
{
// A chunk of samples n .. n + chunk.length - 1 of two sines through both
// engines (phases moving steadily; the sines stop at soundUntil), each
// sample's wet pair added to out.
void playChunk(ChannelEngines& engines, ChannelEngines::Chunk& chunk, int n, std::vector<float>& out,
               int soundUntil = std::numeric_limits<int>::max())
{
    for (int k = 0; k < chunk.length; ++k)
    {
        const float t = static_cast<float>(n + k);
        chunk.left[k] = n + k < soundUntil ? 0.6f * std::sin(0.05f * t) : 0.0f;
        chunk.right[k] = n + k < soundUntil ? 0.5f * std::sin(0.031f * t) : 0.0f;
        chunk.duck[k] = 1.0f;
        chunk.chorusPhase[0][k] = 0.0004f * t;
        chunk.chorusPhase[1][k] = 0.25f + 0.00041f * t;
        chunk.driftPhase[k] = 0.00003f * t;
    }
    engines.processChunk(chunk);
    for (int k = 0; k < chunk.length; ++k)
    {
        out.push_back(chunk.wet[0][k]);
        out.push_back(chunk.wet[1][k]);
    }
}
} // namespace

TEST(ChannelEngineBuilds, ChunksMatchSingleSamplesInEachBuildAndTheBuildsAgree)
{
    struct Case
    {
        const char* name;
        float twelveTap;
        int mutedTap; // -1: none
    };
    // Six voices a side pair up evenly; three, one of them muted in the map, do not.
    const Case cases[] { { "twelve taps", 1.0f, -1 }, { "six taps, a muted map tap", 0.0f, 1 } };

    ChannelValueBuilder builder;
    builder.prepare(testSampleRate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChannelControlInputs in;
        in.sides = { ChannelControlInputs::Side { 40.0f, 90.0f, 70.0f, 100.0f }, ChannelControlInputs::Side { 40.0f, 90.0f, 70.0f, 100.0f } };
        in.crossFeedback = in.drift = in.driftWild = in.feedbackTame = 1.0f;
        in.twelveTap = c.twelveTap;
        in.customBlend = 0.5f; // both the built-in pattern and the custom map sound
        CustomTapSnapshot taps = defaultCustomTapMap();
        taps.taps[1].movementShape = 1;
        taps.taps[8].movementShape = 2;
        taps.jitter = 0.6f;
        if (c.mutedTap >= 0)
            taps.taps[static_cast<size_t>(c.mutedTap)].muted = true;

        constexpr int total = 9600;
        enum Build { baseline, avx2, avx512 };
        const auto render = [&](Build build, bool chunked) {
            ChannelEngines engines;
            engines.prepare(testSampleRate);
            engines.wideVectors = build != baseline;
            engines.widestVectors = build == avx512;
            const auto values = builder.make(in);
            engines.beginRun(0, values[0], taps, false);
            engines.beginRun(1, values[1], taps, true);
            std::vector<float> out;
            for (int n = 0, chunkNumber = 0; n < total;)
            {
                ChannelEngines::Chunk chunk;
                chunk.length = chunked ? std::min(1 + chunkNumber++ % engines.getChunkLimit(), total - n) : 1;
                playChunk(engines, chunk, n, out, 2400); // then the feedback rings on
                n += chunk.length;
            }
            return out;
        };

        std::vector<std::vector<float>> builds;
        for (const Build build : { baseline, avx2, avx512 })
        {
            if ((build == avx2 && ! fastmath::hasAvx2Fma()) || (build == avx512 && ! fastmath::hasAvx512()))
                continue;
            SCOPED_TRACE(build == baseline ? "baseline build" : build == avx2 ? "AVX2 build" : "AVX-512 build");
            const auto single = render(build, false), chunked = render(build, true);
            ASSERT_EQ(single.size(), chunked.size());
            for (size_t i = 0; i < single.size(); ++i)
                ASSERT_EQ(single[i], chunked[i]) << "sample " << i / 2 << " side " << i % 2;
            builds.push_back(single);
        }

        double energy = 0.0;
        for (const float x : builds[0])
            energy += x * x;
        EXPECT_GT(energy, 1.0);
        if (builds.size() >= 2)
        {
            for (size_t i = 0; i < builds[0].size(); ++i)
                ASSERT_NEAR(builds[0][i], builds[1][i], 1e-4f) << "sample " << i / 2 << " side " << i % 2;
        }
        if (builds.size() == 3)
        {
            for (size_t i = 0; i < builds[1].size(); ++i)
                ASSERT_EQ(builds[1][i], builds[2][i]) << "sample " << i / 2 << " side " << i % 2;
        }
    }
}

// Values that move along straight lines, set at points every eight samples
// (four in the baseline build, whose chunks hold no more), or every two
// chunks (the values that stand still then set once for both),
// and moved between them lane by lane, sound as when every sample is set up
// from its own values; a value that jumps at a point is where the point puts
// it from that point on. Each case moves one group of values; a value that
// leaves 0 at a point switches its voices or term on there (the dense voices,
// the custom map with a triangle tap, drift), or off where it
// comes back. Both sides differ, in the baseline and the AVX2 build.
TEST(ChannelEngineBuilds, LanesBetweenPointsMatchSingleSamplesOfStraightValues)
{
    // Zero up to sample `from` (a point), then a straight rise of `slope` per
    // sample up to `to` (a point), then straight back down to zero.
    const auto rampFrom = [](float n, float from, float to, float slope) {
        return n <= from ? 0.0f : n <= to ? slope * (n - from) : std::max(0.0f, slope * (to - from) - slope * (n - to));
    };
    struct Case
    {
        const char* what;
        std::function<void(ChannelProcessValues&, float)> move; // values at sample n (as a float)
    };
    const Case cases[] {
        { "delay and depth", [](ChannelProcessValues& v, float n) { v.delayMs = 6.0f + 0.002f * n; v.depthMs = 1.5f - 0.0002f * n; } },
        { "feedback gain and input gain", [](ChannelProcessValues& v, float n) { v.feedbackGain = 0.2f + 0.0001f * n; v.inputGain = 1.2f - 0.0001f * n; } },
        { "wobble and cross feed", [](ChannelProcessValues& v, float n) { v.speedAmount = 0.1f + 0.0001f * n; v.crossAmount = 0.0001f * n; } },
        { "dense voices in and out", [&](ChannelProcessValues& v, float n) { v.denseBlend = rampFrom(n, 400.0f, 1200.0f, 0.001f); } },
        { "custom map in and out", [&](ChannelProcessValues& v, float n) { v.customBlend = rampFrom(n, 400.0f, 1200.0f, 0.00125f); } },
        { "drift in and out", [&](ChannelProcessValues& v, float n) { v.driftAmount = rampFrom(n, 800.0f, 1600.0f, 0.001f); v.driftWildAmount = 0.5f; } },
    };
    constexpr int total = 2400, longestInterval = 8;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto valuesAt = [&](int n, int side) {
            ChannelProcessValues v;
            v.delayMs = 8.0f + 1.5f * static_cast<float>(side);
            v.depthMs = 1.0f;
            v.feedbackAmount = 0.3f;
            v.feedbackGain = 0.3f;
            v.inputGain = 1.0f;
            v.feedbackLowpassHz = 6000.0f;
            v.feedbackHighpassHz = 40.0f;
            c.move(v, static_cast<float>(n));
            return v;
        };
        CustomTapSnapshot taps = defaultCustomTapMap();
        taps.taps[1].movementShape = 1;
        const auto render = [&](bool wide, bool betweenPoints, int chunksPerSegment) {
            ChannelEngines engines;
            engines.prepare(testSampleRate);
            engines.wideVectors = wide;
            engines.widestVectors = false;
            const int chunkLength = std::min(longestInterval, engines.getMovingChunkLimit());
            const int interval = chunkLength * chunksPerSegment;
            std::vector<float> out;
            const auto setUp = [&](int n) {
                engines.beginRun(0, valuesAt(n, 0), taps, false);
                engines.beginRun(1, valuesAt(n, 1), taps, true);
            };
            const auto pointAt = [&](ChannelEngines::PointValues& point, int n) {
                engines.setPoint(point, 0, valuesAt(n, 0), taps, false);
                engines.setPoint(point, 1, valuesAt(n, 1), taps, true);
            };
            ChannelEngines::PointValues from, to;
            pointAt(from, 0);
            for (int n = 0; n < total;)
            {
                if (betweenPoints)
                {
                    // A segment of one or more chunks: the values that stand
                    // still between the points are set once for all of them.
                    pointAt(to, n + interval);
                    engines.beginSegment(from, to);
                    for (int start = 0; start < interval; start += chunkLength)
                    {
                        fastmath::Float8 t {};
                        for (int k = 0; k < chunkLength; ++k)
                            t[k] = static_cast<float>(start + k) / static_cast<float>(interval);
                        engines.setSegmentLanes(from, t, chunkLength);
                        ChannelEngines::Chunk chunk;
                        chunk.length = chunkLength;
                        playChunk(engines, chunk, n, out);
                        n += chunk.length;
                    }
                    from = to;
                }
                else
                {
                    setUp(n);
                    ChannelEngines::Chunk chunk;
                    chunk.length = 1;
                    playChunk(engines, chunk, n, out);
                    n += chunk.length;
                }
            }
            return out;
        };
        for (const auto& [wide, chunksPerSegment] : { std::pair(false, 1), std::pair(false, 2), std::pair(true, 1), std::pair(true, 2) })
        {
            if (wide && ! fastmath::hasAvx2Fma())
                continue;
            SCOPED_TRACE(wide ? "AVX2 build" : "baseline build");
            SCOPED_TRACE(chunksPerSegment > 1 ? "segments of two chunks" : "segments of one chunk");
            const auto single = render(wide, false, 1), lanes = render(wide, true, chunksPerSegment);
            ASSERT_EQ(single.size(), lanes.size());
            double energy = 0.0, largest = 0.0;
            for (size_t i = 0; i < single.size(); ++i)
            {
                largest = std::max(largest, static_cast<double>(std::fabs(single[i] - lanes[i])));
                energy += single[i] * single[i];
            }
            EXPECT_GT(energy, 1.0);
            EXPECT_LT(largest, 1.0e-4);
        }
    }
}
