#include "plugin/engine/FastMath.h"
#include "plugin/engine/OutputChain.h"
#include "plugin/engine/OutputGrit.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace jorv::qnt;

namespace
{
using jorv::qnt::test::testSampleRate;

constexpr double pi = 3.14159265358979323846;

// Dry-only inputs: mix 0, no compensation, unity output.
OutputSampleInputs dryOnly(float l, float r)
{
    OutputSampleInputs in;
    in.dryL = l;
    in.dryR = r;
    in.mixN = 0.0f;
    in.comp = 0.0f;
    in.outputGain = 1.0f;
    in.feedbackN = 0.2f;
    in.rawPeak = std::min(1.0f, std::max(std::fabs(l), std::fabs(r)));
    return in;
}

float limitWet(float wet, float k) { const float y = wet * k * 1.05f; return y / (std::fabs(y) * 0.72f + 1.0f); }

struct OutputFixture : ::testing::Test
{
    OutputChain chain;
    void SetUp() override
    {
        chain.prepare(testSampleRate);
        chain.beginBlock(true);
    }
};
} // namespace

//==============================================================================
TEST(OutputGritRule, OffPassesTheClampedInput)
{
    OutputGrit grit;
    grit.prepare(testSampleRate);
    for (const float x : { 0.5f, -0.25f, 7.9f, 10.0f, -100.0f })
    {
        const float expected = std::clamp(x, -8.0f, 8.0f);
        EXPECT_EQ(grit.processOutputGritSample(0, x, 0.0f), expected);
        EXPECT_EQ(grit.state(0).heldSample, expected);
    }
    EXPECT_EQ(grit.processOutputGritSample(1, std::numeric_limits<float>::quiet_NaN(), 0.0f), 0.0f);
    EXPECT_EQ(grit.processOutputGritSample(1, 0.3f, std::numeric_limits<float>::quiet_NaN()), 0.3f);
}

TEST(OutputGritRule, SilenceStaysSilentAtAnyGrit)
{
    OutputGrit grit;
    grit.prepare(testSampleRate);
    for (const float amount : { 0.0f, 40.0f, 127.0f })
    {
        grit.processOutputGritSample(0, 0.7f, amount);
        for (const float x : { 0.0f, 0.000003f, -0.000002f, 1e-30f })
        {
            EXPECT_EQ(grit.processOutputGritSample(0, x, amount), 0.0f);
            EXPECT_EQ(grit.state(0).holdPhase, 1.0f);
            EXPECT_EQ(grit.state(0).heldSample, 0.0f);
            EXPECT_TRUE(grit.state(0).holdStarted);
        }
    }
}

TEST(OutputGritRule, FullGritQuantisesBlendsAndDrives)
{
    OutputGrit grit;
    grit.prepare(44100.0);
    // 2^8.5 = 362.04 levels: 0.3 x 362.04 = 108.61 -> 109; blend 0.92, drive 1.18, soft clip.
    const float levels = std::pow(2.0f, 8.5f);
    const float q = 109.0f / levels;
    float y = 0.3f + (q - 0.3f) * 0.92f;
    y *= 1.18f;
    y = y / (1.0f + 0.72f * y);
    EXPECT_NEAR(grit.processOutputGritSample(0, 0.3f, 127.0f), y, 1e-6);

    // Every result stays within 1.8 while grit is active.
    for (const float x : { 8.0f, -8.0f, 3.0f })
        EXPECT_LE(std::fabs(grit.processOutputGritSample(1, x, 90.0f)), 1.8f);
}

TEST(OutputGritRule, HoldRateFollowsGritAndSampleRate)
{
    struct Case { double sampleRate; float grit; double heldPerSecond; };
    const Case cases[] {
        { 44100.0, 127.0f, 4200.0 },  // the bottom rate: every 10.5 samples
        { 44100.0, 0.02f, 35700.0 },  // the top rate
        { 96000.0, 0.02f, 35700.0 },  // higher sample rates do not raise the top
        { 22050.0, 127.0f, 4200.0 },
    };
    for (const auto& c : cases)
    {
        OutputGrit grit;
        grit.prepare(c.sampleRate);
        const int length = static_cast<int>(c.sampleRate);
        int renewals = 0;
        float lastHeld = 0.0f;
        for (int n = 0; n < length; ++n)
        {
            // A rising input makes every new held sample distinguishable.
            grit.processOutputGritSample(0, 0.1f + 0.5f * static_cast<float>(n) / static_cast<float>(length), c.grit);
            if (grit.state(0).heldSample != lastHeld)
                ++renewals;
            lastHeld = grit.state(0).heldSample;
        }
        EXPECT_NEAR(renewals, c.heldPerSecond, c.heldPerSecond * 0.002 + 1.0) << c.sampleRate << " grit " << c.grit;
    }
}

//==============================================================================
TEST_F(OutputFixture, OutputGainTable)
{
    struct Case { float value; float gain; };
    const Case cases[] {
        { 0.0f, 0.0f },
        { 0.000005f, 0.0f },
        { 85.0f, 1.0f },
        { 127.0f, std::pow(10.0f, 18.0f / 20.0f) },
        { 42.5f, std::pow(10.0f, (60.0f * std::pow(0.5f, 0.454f) - 60.0f) / 20.0f) }, // about -16.2 dB
        { 200.0f, std::pow(10.0f, 18.0f / 20.0f) },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    for (const auto& c : cases)
    {
        auto in = dryOnly(0.1f, -0.1f);
        in.outputGain = outputGainOf(c.value);
        const auto out = chain.process(in, false);
        EXPECT_NEAR(out.left, 0.1f * c.gain, 1e-6) << c.value;
        EXPECT_NEAR(out.right, -0.1f * c.gain, 1e-6) << c.value;
    }
    EXPECT_NEAR(20.0 * std::log10(std::pow(10.0f, (60.0f * std::pow(0.5f, 0.454f) - 60.0f) / 20.0f)), -16.2, 0.05);
}

TEST_F(OutputFixture, FullScaleDryAtPlusEighteenClipsBothSides)
{
    auto in = dryOnly(1.0f, -1.0f);
    in.outputGain = outputGainOf(127.0f);
    const auto out = chain.process(in, false);
    EXPECT_NEAR(out.left, 7.943f, 0.001f);
    EXPECT_NEAR(out.right, -7.943f, 0.001f);

    // Above unity input the clamp of 8 holds.
    auto hot = dryOnly(3.0f, -3.0f);
    hot.outputGain = outputGainOf(127.0f);
    const auto clamped = chain.process(hot, false);
    EXPECT_EQ(clamped.left, 8.0f);
    EXPECT_EQ(clamped.right, -8.0f);

    chain.publish(2, true);
    const auto meter = chain.readOutputLevelMeter();
    EXPECT_EQ(meter.left, 1.0f);
    EXPECT_EQ(meter.right, 1.0f);
    EXPECT_TRUE(meter.leftClipped);
    EXPECT_TRUE(meter.rightClipped);
}

TEST_F(OutputFixture, WithoutCompensationTheChainIsLimitGritSoftClip)
{
    for (const float wet : { 0.05f, 0.5f, -1.3f })
    {
        OutputSampleInputs in;
        in.wetL = wet;
        in.wetR = -wet;
        in.mixN = 1.0f;
        in.comp = 0.0f;
        in.feedbackN = 1.0f;
        in.depthN = 1.0f;
        in.rawPeak = 0.5f;
        const auto out = chain.process(in, false);
        const float expected = std::tanh(0.92f * limitWet(wet, 1.0f));
        EXPECT_NEAR(out.left, expected, 1e-6) << wet;
        EXPECT_NEAR(out.right, -expected, 1e-6) << wet;
        EXPECT_EQ(chain.getMakeupGain(), 1.0f);
    }
}

TEST_F(OutputFixture, CompensationTrimsTheWetLevel)
{
    // comp 1, mix 1, no feedback, depth, twelve or cross, quiet wet envelope: k = 1 / 1.22.
    OutputSampleInputs in;
    in.wetL = 0.01f;
    in.wetR = 0.01f;
    in.mixN = 1.0f;
    in.comp = 1.0f;
    in.rawPeak = 0.01f;
    const auto out = chain.process(in, false);
    EXPECT_NEAR(out.left, std::tanh(0.92f * limitWet(0.01f, 1.0f / 1.22f)), 1e-7);

    // Feedback, depth, twelve taps and cross feedback all trim further.
    in.feedbackN = 1.0f;
    in.depthN = 1.0f;
    in.twelveN = 1.0f;
    in.crossN = 1.0f;
    const auto trimmed = chain.process(in, false);
    const float k = 1.0f / (1.0f + 0.22f + 1.05f + 0.18f + 0.24f + 0.30f);
    EXPECT_NEAR(trimmed.left, std::tanh(0.92f * limitWet(0.01f, k)), 1e-7);
}

TEST_F(OutputFixture, MakeupFollowsTheDryToWetRatioUpToItsCeiling)
{
    // Constant dry 0.2 and a wet level that measures 0.1 after trim and limit (6 dB quieter).
    const float k = 1.0f / 1.22f;
    const auto wetFor = [k](float measured) { return measured / (1.0f - 0.72f * measured) / (k * 1.05f); };

    struct Case { float measured; float settled; };
    const Case cases[] {
        { 0.1f, 2.0f },   // ratio 2
        { 0.05f, 2.75f }, // ratio 4, capped by maxBoost = 1 + 1.75
        { 0.22f, 1.0f },  // wet louder than dry: no boost
    };
    for (const auto& c : cases)
    {
        chain.prepare(testSampleRate);
        chain.beginBlock(true);
        OutputSampleInputs in;
        in.dryL = in.dryR = 0.2f;
        in.wetL = in.wetR = wetFor(c.measured);
        in.mixN = 1.0f;
        in.comp = 1.0f;
        in.rawPeak = 0.2f;
        float previous = 1.0f;
        bool monotonic = true;
        for (int n = 0; n < 96000; ++n)
        {
            chain.process(in, false);
            monotonic = monotonic && chain.getMakeupGain() >= previous;
            previous = chain.getMakeupGain();
        }
        EXPECT_TRUE(monotonic);
        EXPECT_NEAR(chain.getMakeupGain(), c.settled, 0.01f) << c.measured;
    }
}

TEST_F(OutputFixture, MatchRequestHoldsTheMakeupUntilAPlainClick)
{
    OutputSampleInputs in;
    in.dryL = in.dryR = 0.2f;
    in.wetL = in.wetR = 0.15f;
    in.mixN = 1.0f;
    in.comp = 1.0f;
    in.rawPeak = 0.2f;

    chain.requestMakeupMatch();
    chain.process(in, false); // envelopes still below their thresholds: the request waits
    EXPECT_FALSE(chain.isMakeupHeld());
    for (int n = 0; n < 48000; ++n)
        chain.process(in, false);
    EXPECT_TRUE(chain.isMakeupHeld());

    // Held: the gain rises to the held ceiling, min(6, 1.42 x maxBoost 2.75).
    for (int n = 0; n < 96000; ++n)
        chain.process(in, false);
    EXPECT_NEAR(chain.getMakeupGain(), 1.42f * 2.75f, 0.01f);

    chain.requestMakeupReset();
    chain.process(in, false);
    EXPECT_FALSE(chain.isMakeupHeld());

    // Mix at zero also ends a hold.
    chain.requestMakeupMatch();
    chain.process(in, false);
    EXPECT_TRUE(chain.isMakeupHeld());
    in.mixN = 0.0f;
    chain.process(in, false);
    EXPECT_FALSE(chain.isMakeupHeld());
}

TEST_F(OutputFixture, FullScaleSinePassesUnchangedWithTheSlewGuardSet)
{
    for (const bool guard : { false, true })
    {
        chain.prepare(testSampleRate);
        chain.beginBlock(true);
        for (int n = 0; n < 4800; ++n)
        {
            const float x = static_cast<float>(std::sin(2.0 * pi * 5000.0 * n / testSampleRate));
            const auto out = chain.process(dryOnly(x, -x), guard);
            ASSERT_EQ(out.left, x) << n;
            ASSERT_EQ(out.right, -x) << n;
        }
    }
}

TEST_F(OutputFixture, MixBlendsDryAndWetAndTheGateMutesWet)
{
    OutputSampleInputs in;
    in.dryL = 0.4f;
    in.dryR = 0.4f;
    in.wetL = in.wetR = 0.3f;
    in.mixN = 0.5f;
    in.comp = 0.0f;
    in.rawPeak = 0.4f;
    const float c = std::tanh(0.92f * limitWet(0.3f, 1.0f));
    EXPECT_NEAR(chain.process(in, false).left, 0.4f + (c - 0.4f) * 0.5f, 1e-6);
    in.gate = 0.0f;
    EXPECT_NEAR(chain.process(in, false).left, 0.4f, 1e-7);
}

TEST_F(OutputFixture, IdleRuleFlushesOnceAfterQuietInputAndTail)
{
    // 250 ms of quiet input and 350 ms of quiet tail at 48 kHz.
    EXPECT_EQ(chain.getQuietHoldInput(), 12000);
    EXPECT_EQ(chain.getQuietHoldTail(), 16800);

    auto sound = dryOnly(0.5f, 0.5f);
    sound.wetL = sound.wetR = 0.1f; // a wet tail while the input plays
    sound.feedbackN = 0.5f;
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(chain.process(sound, false).idle, IdleAction::none);

    auto quiet = dryOnly(0.0f, 0.0f);
    quiet.feedbackN = 0.5f;
    int flushAt = -1;
    for (int n = 1; n <= 20000 && flushAt < 0; ++n)
        if (chain.process(quiet, false).idle == IdleAction::flushWetPath)
            flushAt = n;
    EXPECT_EQ(flushAt, 16800);

    chain.markWetPathFlushed();
    EXPECT_TRUE(chain.isWetPathFlushed());
    EXPECT_FALSE(chain.isInputActive());
    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ(chain.process(quiet, false).idle, IdleAction::none);

    // A ringing tail (feedback memory) holds the flush off although the input is quiet.
    chain.process(sound, false);
    auto ringing = quiet;
    ringing.fbMemL = 0.01f;
    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ(chain.process(ringing, false).idle, IdleAction::none);
}

TEST_F(OutputFixture, FeedbackOffClearsTheFeedbackPathInsteadOfFlushing)
{
    auto in = dryOnly(0.0f, 0.0f);
    in.feedbackN = 0.0f;
    in.fbMemL = 0.3f;
    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ(chain.process(in, false).idle, IdleAction::clearFeedbackPath);
    EXPECT_EQ(chain.getTailQuietCount(), chain.getQuietHoldTail());
}

TEST_F(OutputFixture, MetersAndActivity)
{
    chain.analyseInput(0.0f, 0.0f, true); // settle nothing; the sums start at the block start
    chain.beginBlock(true);
    const int n = 480;
    for (int i = 0; i < n; ++i)
    {
        chain.analyseInput(0.5f, -0.5f, true);
        chain.meterInput(0.5f, -0.99f);
        auto in = dryOnly(0.5f, 0.0f);
        chain.process(in, false);
    }
    chain.publish(n, true);

    const auto input = chain.readInputLevelMeter();
    EXPECT_FLOAT_EQ(input.left, 0.5f);
    EXPECT_FLOAT_EQ(input.right, 0.99f);
    EXPECT_FALSE(input.leftClipped);
    EXPECT_TRUE(input.rightClipped);

    const auto activity = chain.readAudioActivity();
    EXPECT_TRUE(activity.valid);
    EXPECT_NEAR(activity.inputRms, 0.5f, 1e-6);
    EXPECT_NEAR(activity.outputRms, std::sqrt(0.25f / 2.0f), 1e-6);
    EXPECT_NEAR(activity.outputBalance, -1.0f, 1e-5); // all output energy on the left
    EXPECT_EQ(activity.lowRms, 0.0f);                 // the mid signal is 0
    EXPECT_EQ(activity.tilt, 0.0f);
    EXPECT_EQ(activity.wetRms, 0.0f);

    // Without a right output the left counts as both sides: balance 0.
    chain.beginBlock(false);
    for (int i = 0; i < n; ++i)
        chain.process(dryOnly(0.5f, 0.0f), false);
    chain.publish(n, true);
    EXPECT_NEAR(chain.readAudioActivity().outputBalance, 0.0f, 1e-6);
    EXPECT_NEAR(chain.readAudioActivity().outputRms, 0.5f, 1e-6);

    chain.publishEmpty();
    EXPECT_FALSE(chain.readAudioActivity().valid);
    EXPECT_EQ(chain.readOutputLevelMeter().left, 0.0f);
}

TEST_F(OutputFixture, TransientRisesOnAnOnsetAndDecays)
{
    for (int i = 0; i < 4800; ++i)
        chain.analyseInput(0.0f, 0.0f, true);
    EXPECT_EQ(chain.getTransient(), 0.0f);
    for (int i = 0; i < 480; ++i)
        chain.analyseInput(0.8f, 0.8f, true);
    const float peak = chain.getTransient();
    EXPECT_GT(peak, 0.5f);
    for (int i = 0; i < 48000; ++i)
        chain.analyseInput(0.0f, 0.0f, true);
    EXPECT_LT(chain.getTransient(), 0.01f);
    EXPECT_TRUE(chain.isInputActive());
}

TEST_F(OutputFixture, NonFiniteWetNeverReachesTheOutput)
{
    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1e30f };
    for (const float x : bad)
    {
        OutputSampleInputs in;
        in.wetL = in.wetR = x;
        in.fbMemL = x;
        in.mixN = 1.0f;
        in.comp = 1.0f;
        in.feedbackN = 0.5f;
        in.rawPeak = 0.5f;
        for (int n = 0; n < 100; ++n)
        {
            const auto out = chain.process(in, true);
            ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << x;
            ASSERT_LE(std::fabs(out.left), 8.0f);
        }
        in.wetL = in.wetR = 0.1f;
        in.fbMemL = 0.0f;
        const auto recovered = chain.process(in, true);
        EXPECT_TRUE(std::isfinite(recovered.left));
        EXPECT_TRUE(std::isfinite(chain.getMakeupGain()));
    }
}

//==============================================================================
// The output path's lane-wise maths must give the scalar functions' results
// exactly, or moving it onto vectors would change the sound.
TEST(OutputVectorMath, PairTanhMatchesTheScalarBitForBit)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values { 0.0f, -0.0f, 0.0625f, -0.0625f, std::nextafter(0.0625f, 0.0f), std::nextafter(-0.0625f, 0.0f),
                                9.0f, -9.0f, std::nextafter(9.0f, 0.0f), std::nextafter(-9.0f, 0.0f), 1e-30f, -1e-40f,
                                50.0f, -3.68f, inf, -inf, std::numeric_limits<float>::quiet_NaN() };
    for (int i = -60000; i <= 60000; ++i)
        values.push_back(static_cast<float>(i) * 0.000173f);

    const auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (size_t i = 0; i + 1 < values.size(); i += 2)
    {
        const fastmath::Float4 x { values[i], values[i + 1], -values[i], 0.5f };
        const auto any = fastmath::tanh(x);
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_TRUE(sameBits(any[lane], fastmath::tanh(x[lane]))) << x[lane];
        if (std::fabs(values[i]) < 9.0f && std::fabs(values[i + 1]) < 9.0f)
        {
            const auto pair = fastmath::tanhBounded<true>(x);
            ASSERT_TRUE(sameBits(pair[0], fastmath::tanh(x[0]))) << x[0];
            ASSERT_TRUE(sameBits(pair[1], fastmath::tanh(x[1]))) << x[1];
        }
    }
}

TEST(OutputVectorMath, RoundBoundedMatchesStdRound)
{
    for (const float x : { 0.0f, -0.0f, 0.3f, -0.3f, 0.5f, -0.5f, 1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f, 108.61f,
                           -108.5f, 8388607.5f, -8388607.5f, 8388608.0f, 16777215.0f, 1.0e9f, -2.0e9f })
    {
        const float expected = std::round(x);
        EXPECT_EQ(fastmath::roundBounded(x), expected) << x;
        EXPECT_EQ(std::signbit(fastmath::roundBounded(x)), std::signbit(expected)) << x;
    }
}

//==============================================================================
TEST(OutputGritRule, BothSidesAtOnceMatchEachSideAlone)
{
    // The chain feeds the grit both sides of its soft limiter's output (within
    // +-1.8, or NaN) at once; that must equal feeding each side on its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float amount : { 0.0f, 0.01f, 30.0f, 60.0f, 127.0f })
    {
        OutputGrit single, both;
        single.prepare(testSampleRate);
        both.prepare(testSampleRate);
        both.setAmount(amount);
        for (int n = 0; n < 4000; ++n)
        {
            float l = 1.7f * static_cast<float>(std::sin(2.0 * pi * 330.0 * n / testSampleRate));
            float r = 0.4f * static_cast<float>(std::sin(2.0 * pi * 1210.0 * n / testSampleRate));
            if (n % 500 < 40)
                l = 0.0f; // silence restarts the hold
            if (n % 777 == 5)
                r = nan;
            if (n % 1300 < 3)
                l = 0.000002f;
            const auto pair = both.processLimitedPair(fastmath::Float4 { l, r, 0.0f, 0.0f });
            ASSERT_EQ(pair[0], single.processOutputGritSample(0, l, amount)) << amount << " " << n;
            ASSERT_EQ(pair[1], single.processOutputGritSample(1, r, amount)) << amount << " " << n;
            for (int side = 0; side < 2; ++side)
            {
                ASSERT_EQ(both.state(side).heldSample, single.state(side).heldSample) << amount << " " << n;
                ASSERT_EQ(both.state(side).holdPhase, single.state(side).holdPhase) << amount << " " << n;
                ASSERT_EQ(both.state(side).holdStarted, single.state(side).holdStarted) << amount << " " << n;
            }
        }
    }
}

//==============================================================================
namespace
{
// Controls held for a run of samples; the run lengths include single samples.
struct ControlRun
{
    int length;
    OutputControls controls;
};

// Controls taken at a control point of their own, where feedback at or
// below 0.00001 is off.
OutputControls atPoint(OutputControls c)
{
    c.feedbackOff = c.feedbackN <= 0.00001f;
    return c;
}

OutputControls defaultPatch()
{
    OutputControls c;
    c.mixN = 100.0f / 127.0f;
    c.depthN = 42.0f / 127.0f;
    c.feedbackN = 22.0f / 127.0f;
    c.comp = 1.0f;
    c.outputGain = outputGainOf(85.0f);
    return atPoint(c);
}

OutputControls varied(void (*change)(OutputControls&))
{
    auto c = defaultPatch();
    change(c);
    return atPoint(c);
}

// One sample of a loud, ringing, occasionally broken signal.
OutputAudio audioAt(int n)
{
    const double t = n / testSampleRate;
    OutputAudio a;
    a.dryL = 0.6f * static_cast<float>(std::sin(2.0 * pi * 220.0 * t));
    a.dryR = 0.5f * static_cast<float>(std::sin(2.0 * pi * 331.0 * t));
    a.wetL = 0.8f * a.dryL + 0.3f * static_cast<float>(std::sin(2.0 * pi * 997.0 * t));
    a.wetR = 0.8f * a.dryR - 0.2f * static_cast<float>(std::sin(2.0 * pi * 1503.0 * t));
    a.fbMemL = 0.5f * a.wetL;
    a.fbMemR = 0.4f * a.wetR;
    if (n % 997 == 13)
        a.wetL = std::numeric_limits<float>::quiet_NaN();
    if (n % 1499 == 7)
        a.fbMemR = std::numeric_limits<float>::infinity();
    a.rawPeak = std::min(1.0f, std::max(std::fabs(a.dryL), std::fabs(a.dryR)));
    return a;
}

// Lane k of a chunk holds that sample's audio.
void putLane(OutputChunk& chunk, int k, const OutputAudio& audio)
{
    chunk.wetL[k] = audio.wetL;
    chunk.wetR[k] = audio.wetR;
    chunk.dryL[k] = audio.dryL;
    chunk.dryR[k] = audio.dryR;
    chunk.fbMemL[k] = audio.fbMemL;
    chunk.fbMemR[k] = audio.fbMemR;
    chunk.rawPeak[k] = audio.rawPeak;
}
} // namespace

TEST(OutputControlRuns, HeldControlsGiveWhatPerSampleProcessingGives)
{
    const std::vector<ControlRun> runs {
        { 128, defaultPatch() },
        { 1, varied([](OutputControls& c) { c.grit = 60.0f; }) },
        { 37, varied([](OutputControls& c) { c.grit = 127.0f; c.slewGuard = true; }) },
        { 1, varied([](OutputControls& c) { c.comp = 0.0f; }) },
        { 300, varied([](OutputControls& c) { c.comp = 0.0f; c.outputGain = outputGainOf(127.0f); }) },
        { 2, varied([](OutputControls& c) { c.mixN = 0.0f; }) },
        { 64, varied([](OutputControls& c) { c.comp = 0.5f; c.gate = 0.25f; c.twelveN = 1.0f; c.crossN = 0.7f; }) },
        { 1, varied([](OutputControls& c) { c.feedbackN = 0.0f; }) },
        { 200, varied([](OutputControls& c) { c.feedbackN = 1.0f; c.depthN = 1.0f; c.outputGain = outputGainOf(40.0f); }) },
        { 90, varied([](OutputControls& c) { c.outputGain = outputGainOf(std::numeric_limits<float>::quiet_NaN()); }) },
        { 500, defaultPatch() },
    };

    OutputChain perSample, held;
    perSample.prepare(testSampleRate);
    held.prepare(testSampleRate);
    int n = 0;
    for (int repeat = 0; repeat < 3; ++repeat)
    {
        const int blockStart = n;
        perSample.beginBlock(true);
        held.beginBlock(true);
        for (const auto& run : runs)
        {
            held.setControls(run.controls);
            for (int i = 0; i < run.length; ++i, ++n)
            {
                if (n % 3000 == 1500)
                {
                    perSample.requestMakeupMatch();
                    held.requestMakeupMatch();
                }
                if (n % 3000 == 2900)
                {
                    perSample.requestMakeupReset();
                    held.requestMakeupReset();
                }
                const auto audio = audioAt(n);
                const auto& c = run.controls;
                OutputSampleInputs in;
                in.wetL = audio.wetL;
                in.wetR = audio.wetR;
                in.dryL = audio.dryL;
                in.dryR = audio.dryR;
                in.fbMemL = audio.fbMemL;
                in.fbMemR = audio.fbMemR;
                in.rawPeak = audio.rawPeak;
                in.mixN = c.mixN;
                in.depthN = c.depthN;
                in.feedbackN = c.feedbackN;
                in.twelveN = c.twelveN;
                in.crossN = c.crossN;
                in.comp = c.comp;
                in.grit = c.grit;
                in.outputGain = c.outputGain;
                in.gate = c.gate;

                const auto expected = perSample.process(in, c.slewGuard);
                const auto actual = held.processSample(audio);
                ASSERT_EQ(actual.left, expected.left) << n;
                ASSERT_EQ(actual.right, expected.right) << n;
                ASSERT_EQ(actual.idle, expected.idle) << n;
                ASSERT_EQ(held.getMakeupGain(), perSample.getMakeupGain()) << n;
                ASSERT_EQ(held.isMakeupHeld(), perSample.isMakeupHeld()) << n;
            }
        }
        const int blockLength = n - blockStart;
        perSample.publish(blockLength, true);
        held.publish(blockLength, true);
        EXPECT_EQ(held.readOutputLevelMeter().left, perSample.readOutputLevelMeter().left);
        EXPECT_EQ(held.readOutputLevelMeter().rightClipped, perSample.readOutputLevelMeter().rightClipped);
        EXPECT_NEAR(held.readAudioActivity().wetRms, perSample.readAudioActivity().wetRms, 1e-6);
        EXPECT_NEAR(held.readAudioActivity().outputBalance, perSample.readAudioActivity().outputBalance, 1e-6);
    }
}

// The feedback power the caller may give (worked out at a control point and
// moved linearly between points) takes the place of feedbackN^1.2: given as
// that power, the output is what feedbackN alone gives; given as a smaller
// feedback's power, the trim is weaker and the output differs.
TEST(OutputControlRuns, AGivenFeedbackTrimTakesThePlaceOfTheFeedbackPower)
{
    for (const float feedback : { 0.1f, 22.0f / 127.0f, 0.5f, 1.0f })
    {
        OutputChain own, given, weaker;
        auto c = defaultPatch();
        c.feedbackN = feedback;
        c = atPoint(c);
        auto g = c, w = c;
        g.feedbackTrim = static_cast<float>(std::pow(static_cast<double>(feedback), 1.2));
        w.feedbackTrim = static_cast<float>(std::pow(0.5 * static_cast<double>(feedback), 1.2));
        const std::array<std::pair<OutputChain*, const OutputControls*>, 3> chains { { { &own, &c }, { &given, &g }, { &weaker, &w } } };
        for (const auto& [chain, controls] : chains)
        {
            chain->prepare(testSampleRate);
            chain->beginBlock(true);
            chain->setControls(*controls);
        }
        float sameGap = 0.0f, weakerGap = 0.0f;
        for (int n = 0; n < 4000; ++n)
        {
            if (n % 997 == 13 || n % 1499 == 7)
                continue; // (the broken samples)
            const auto audio = audioAt(n);
            const auto a = own.processSample(audio), b = given.processSample(audio), d = weaker.processSample(audio);
            sameGap = std::max({ sameGap, std::fabs(a.left - b.left), std::fabs(a.right - b.right) });
            weakerGap = std::max({ weakerGap, std::fabs(a.left - d.left), std::fabs(a.right - d.right) });
        }
        EXPECT_LE(sameGap, 1.0e-5f) << "feedback " << feedback;
        EXPECT_GT(weakerGap, 1.0e-3f) << "feedback " << feedback;
    }
}

TEST(OutputControlRuns, ABlockStartKeepsTheControlsAndRederivesTheGain)
{
    OutputChain chain;
    chain.prepare(testSampleRate);
    chain.beginBlock(true);
    OutputControls c;
    c.mixN = 0.0f;
    c.outputGain = outputGainOf(127.0f); // +18 dB
    c.feedbackN = 0.5f;
    chain.setControls(c);
    OutputAudio audio;
    audio.dryL = 0.1f;
    audio.dryR = -0.1f;
    audio.rawPeak = 0.1f;
    const float plus18 = std::pow(10.0f, 18.0f / 20.0f);
    EXPECT_NEAR(chain.processSample(audio).left, 0.1f * plus18, 1e-6);

    // A new block without new controls runs on under the same ones.
    for (int block = 0; block < 3; ++block)
    {
        chain.beginBlock(true);
        const auto out = chain.processSample(audio);
        EXPECT_NEAR(out.left, 0.1f * plus18, 1e-6);
        EXPECT_NEAR(out.right, -0.1f * plus18, 1e-6);
    }

    // Unchanged controls after a block start, then a changed gain.
    chain.beginBlock(true);
    chain.setControls(c);
    EXPECT_NEAR(chain.processSample(audio).left, 0.1f * plus18, 1e-6);
    c.outputGain = outputGainOf(85.0f);
    chain.setControls(c);
    EXPECT_FLOAT_EQ(chain.processSample(audio).left, 0.1f);
}

namespace
{
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}
} // namespace

// The input side in runs analysed ahead, then played in chunks (activity,
// meter), gives bit for bit what it gives sample after sample: peaks,
// transients, input activity, the input meter and the activity sums. Lanes
// beyond a chunk hold garbage; a NaN inside one is passed over by the meter.
TEST(OutputChunks, InputChunksGiveWhatPerSampleAnalysisGives)
{
    OutputChain perSample, chunked;
    perSample.prepare(testSampleRate);
    chunked.prepare(testSampleRate);
    for (auto* chain : { &perSample, &chunked })
        chain->beginBlock(true);

    const auto input = [](int n) {
        const double t = n / testSampleRate;
        // a burst every 2000 samples for the transient, silence before the first
        const float burst = n > 300 && n % 2000 < 40 ? 0.9f : 0.0f;
        return std::pair { n < 300 ? 0.0f : 0.3f * static_cast<float>(std::sin(2.0 * pi * 180.0 * t)) + burst,
                           n < 300 ? 0.0f : 0.2f * static_cast<float>(std::sin(2.0 * pi * 2500.0 * t)) - burst };
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int n = 0;
    for (int runNumber = 0; n < 12000; ++runNumber)
    {
        // A run is analysed ahead of its chunks, its first sample sometimes on its own.
        const int runLength = 1 + (7 * runNumber) % 40;
        const int first = runNumber % 5 == 0 ? 1 : 0;
        std::vector<float> inL(static_cast<size_t>(runLength)), inR(inL.size()), peaks(inL.size(), nan), transients(inL.size(), nan);
        for (size_t k = 0; k < inL.size(); ++k)
            std::tie(inL[k], inR[k]) = input(n + static_cast<int>(k));
        if (first == 1)
        {
            peaks[0] = chunked.analyseInput(inL[0], inR[0], true);
            transients[0] = chunked.getTransient();
        }
        chunked.analyseInputRun(inL.data() + first, inR.data() + first, runLength - first, true, peaks.data() + first, transients.data() + first);

        for (int start = 0, chunkNumber = 0; start < runLength; ++chunkNumber)
        {
            const int length = std::min(1 + chunkNumber % OutputChunk::maxLength, runLength - start);
            for (int k = start; k < start + length; ++k)
            {
                const auto i = static_cast<size_t>(k);
                ASSERT_TRUE(sameBits(peaks[i], perSample.analyseInput(inL[i], inR[i], true))) << n + k;
                ASSERT_TRUE(sameBits(transients[i], perSample.getTransient())) << n + k;
                perSample.meterInput(inL[i] * 2.0f, k == start + 1 ? nan : inR[i] * 2.0f);
            }
            chunked.noteInputPeaks(fastmath::loadLanes<fastmath::Float8>(peaks.data() + start, length), start == 0 ? first : 0, length);
            // lanes beyond the chunk hold garbage
            fastmath::Float8 meteredL = fastmath::Float8 {} + nan, meteredR = fastmath::Float8 {} + 7.0f;
            for (int k = 0; k < length; ++k)
            {
                meteredL[k] = inL[static_cast<size_t>(start + k)] * 2.0f;
                meteredR[k] = k == 1 ? nan : inR[static_cast<size_t>(start + k)] * 2.0f;
            }
            chunked.meterInputChunk(meteredL, meteredR, length);
            ASSERT_EQ(chunked.isInputActive(), perSample.isInputActive()) << n + start;
            start += length;
        }
        n += runLength;
    }
    for (auto* chain : { &perSample, &chunked })
        chain->publish(n, true);
    const auto a = perSample.readInputLevelMeter(), b = chunked.readInputLevelMeter();
    EXPECT_TRUE(sameBits(a.left, b.left) && sameBits(a.right, b.right));
    EXPECT_GT(a.left, 0.7f); // the bursts reached the meter
    const auto x = perSample.readAudioActivity(), y = chunked.readAudioActivity();
    for (auto [p, q] : { std::pair { x.inputRms, y.inputRms }, { x.transient, y.transient }, { x.lowRms, y.lowRms }, { x.highRms, y.highRms }, { x.tilt, y.tilt } })
        EXPECT_TRUE(sameBits(p, q));
}

// Chunks of 1..8 samples, taken alone or several in a row, give what the
// samples one by one give: outputs, idle actions, makeup, counters, grit,
// meters and the activity. Controls held still go through queued chunks and
// through the chunks of segments between control points, bit for bit.
// Controls that change go through segments between points every 16
// samples, against setControls and processSample sample after sample under
// each sample's controls, the linear blend of its segment's points: there
// the segment moves the terms derived from the controls linearly instead
// (the trim and the makeup ceilings are curves of the controls), which
// keeps the outputs, the makeup gain, grit and the meters within 2.5e-3 of
// the per-sample order where the controls glide (1e-2 where they jump
// between points), and every switch and counter exact.
TEST(OutputChunks, ChunksGiveWhatPerSampleProcessingGives)
{
    struct Case
    {
        const char* name;
        std::function<OutputControls(int n)> at; // sample n's controls
        bool held;                               // the same controls at every sample
        float tolerance = 2.5e-3f;               // moving: how far the segments may be off
    };
    const auto still = [](const char* name, OutputControls c) { return Case { name, [c](int) { return c; }, true }; };
    const auto wave = [](int n, double period) { return static_cast<float>(std::sin(2.0 * pi * n / period)); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Case> cases {
        still("default", defaultPatch()),
        still("grit 60", varied([](OutputControls& c) { c.grit = 60.0f; })),
        still("full grit, slew guard", varied([](OutputControls& c) { c.grit = 127.0f; c.slewGuard = true; })),
        still("no compensation", varied([](OutputControls& c) { c.comp = 0.0f; })),
        still("half compensation, gate", varied([](OutputControls& c) { c.comp = 0.5f; c.gate = 0.25f; c.twelveN = 1.0f; c.crossN = 0.7f; })),
        still("mix 0", varied([](OutputControls& c) { c.mixN = 0.0f; })),
        still("everything full", varied([](OutputControls& c) { c.mixN = 1.0f; c.feedbackN = 1.0f; c.depthN = 1.0f; c.outputGain = outputGainOf(127.0f); })),
        still("feedback off", varied([](OutputControls& c) { c.feedbackN = 0.0f; })), // every sample clears the feedback path
        still("output gain of a NaN value", varied([](OutputControls& c) { c.outputGain = outputGainOf(std::numeric_limits<float>::quiet_NaN()); })),
        { "mix, output gain and gate gliding", [&](int n) {
              auto c = defaultPatch();
              c.mixN = 0.5f + 0.45f * wave(n, 900.0);
              c.outputGain = outputGainOf(85.0f + 40.0f * wave(n, 2500.0));
              c.gate = 0.5f + 0.5f * wave(n, 3100.0);
              return c;
          },
          false },
        { "feedback, depth, twelve taps and cross feedback gliding", [&](int n) {
              auto c = defaultPatch();
              c.feedbackN = 0.5f + 0.49f * wave(n, 700.0);
              c.depthN = 0.5f + 0.5f * wave(n, 1300.0);
              c.twelveN = 0.5f + 0.5f * wave(n, 400.0);
              c.crossN = 0.5f + 0.5f * wave(n, 5000.0);
              return c;
          },
          false },
        // through 0 (the makeup target exactly 1), the compensating threshold and 1
        { "compensation gliding through its switches", [&](int n) {
              auto c = defaultPatch();
              c.comp = std::clamp(0.5f + 0.6f * wave(n, 1700.0), 0.0f, 1.0f);
              c.mixN = 0.6f + 0.3f * wave(n, 300.0);
              return c;
          },
          false },
        { "grit gliding on and off", [&](int n) {
              auto c = defaultPatch();
              c.grit = std::max(0.0f, 90.0f * wave(n, 2300.0));
              c.slewGuard = true;
              return c;
          },
          false },
        // the makeup hold ends where the mix reaches zero
        { "mix gliding to zero and back", [&](int n) {
              auto c = defaultPatch();
              c.mixN = std::max(0.0f, 0.8f * wave(n, 2900.0));
              return c;
          },
          false },
        { "feedback crossing off", [&](int n) {
              auto c = defaultPatch();
              c.feedbackN = std::max(0.0f, 0.6f * wave(n, 1100.0));
              return c;
          },
          false },
        // a few samples at a time: equal neighbours, and broken values now and then
        { "stepping controls, some broken", [&](int n) {
              const int step = n / 3;
              auto c = defaultPatch();
              c.mixN = static_cast<float>(step % 11) / 10.0f;
              c.comp = step % 97 == 5 ? nan : static_cast<float>(step % 7) / 6.0f;
              c.outputGain = outputGainOf(step % 89 == 3 ? nan : static_cast<float>(step % 128));
              c.grit = step % 13 < 6 ? 0.0f : static_cast<float>(step % 128);
              if (n % 613 == 0) // a single broken sample inside a chunk
                  c.mixN = nan;
              return c;
          },
          false, 1.0e-2f },
    };
    // Every sample is a control point of its own here.
    for (auto& c : cases)
        c.at = [at = c.at](int n) { return atPoint(at(n)); };
    constexpr int total = 48000, blockLength = 512, interval = 16;
    // Sample n's controls in a segment: its points' blended linearly (the
    // switches and feedback off are the first point's).
    const auto between = [](const OutputControls& a, const OutputControls& b, float t) {
        auto c = a;
        for (float OutputControls::*field : { &OutputControls::mixN, &OutputControls::depthN, &OutputControls::feedbackN,
                                              &OutputControls::twelveN, &OutputControls::crossN, &OutputControls::comp,
                                              &OutputControls::grit, &OutputControls::outputGain, &OutputControls::gate,
                                              &OutputControls::feedbackTrim })
            c.*field = a.*field + (b.*field - a.*field) * t;
        return c;
    };

    // Both builds of the chunk loop, where this processor runs the AVX2 one.
    for (const bool wide : { false, true })
    {
        if (wide && ! fastmath::hasAvx2())
            continue;
        SCOPED_TRACE(wide ? "AVX2 build" : "baseline build");
        for (const auto& c : cases)
            for (const bool moving : { false, true })
            {
                if (! moving && ! c.held)
                    continue;
                SCOPED_TRACE(std::string(c.name) + (moving ? ", segment chunks" : ", queued chunks"));
                const auto placeOf = [](int n) { return static_cast<float>(n % interval) / interval; };
                const auto controlsAt = [&](int n) {
                    if (! moving)
                        return c.at(n);
                    const int point = n - n % interval;
                    return between(c.at(point), c.at(point + interval), placeOf(n));
                };
                // Exactly, or within 1e-3 where the segment moves its terms.
                const bool exact = c.held || ! moving;
                const auto agree = [exact, tolerance = c.tolerance](float x, float y) {
                    return exact ? sameBits(x, y) : (x == y || std::fabs(x - y) <= tolerance);
                };
                OutputChain perSample, chunked;
                perSample.prepare(testSampleRate);
                chunked.prepare(testSampleRate);
                chunked.useWideVectors(wide);
                int n = 0, chunkNumber = 0, groupNumber = 0;

                // A group of chunks waits and then runs in one call, as the
                // engine driver queues them; a moving chunk runs alone.
                std::array<OutputChunk, OutputChain::maxChunks> group;
                std::array<std::array<OutputSample, OutputChunk::maxLength>, OutputChain::maxChunks> expected;
                fastmath::Float8 places {};
                int queued = 0, queuedSamples = 0, groupSize = 1;
                const auto runGroup = [&] {
                    if (queued == 0)
                        return;
                    if (moving)
                        chunked.processSegmentChunk(group[0], places);
                    else
                        chunked.processChunks(group.data(), queued);
                    for (int g = 0; g < queued; ++g)
                    {
                        const auto& chunk = group[static_cast<size_t>(g)];
                        const auto& wanted = expected[static_cast<size_t>(g)];
                        for (int k = 0; k < chunk.length; ++k)
                        {
                            ASSERT_TRUE(agree(chunk.outL[k], wanted[static_cast<size_t>(k)].left)) << "before " << n;
                            ASSERT_TRUE(agree(chunk.outR[k], wanted[static_cast<size_t>(k)].right)) << "before " << n;
                        }
                        ASSERT_EQ(chunk.idle, wanted[static_cast<size_t>(chunk.length - 1)].idle) << "before " << n;
                    }
                    const IdleAction idle = group[static_cast<size_t>(queued - 1)].idle;
                    queued = queuedSamples = 0;
                    groupSize = moving ? 1 : 1 + groupNumber++ % OutputChain::maxChunks;
                    ASSERT_TRUE(agree(chunked.getMakeupGain(), perSample.getMakeupGain())) << "at " << n;
                    ASSERT_EQ(chunked.isMakeupHeld(), perSample.isMakeupHeld()) << "at " << n;
                    ASSERT_EQ(chunked.getInputQuietCount(), perSample.getInputQuietCount()) << "at " << n;
                    ASSERT_EQ(chunked.getTailQuietCount(), perSample.getTailQuietCount()) << "at " << n;
                    ASSERT_EQ(chunked.isWetPathFlushed(), perSample.isWetPathFlushed()) << "at " << n;
                    for (int side = 0; side < 2; ++side)
                    {
                        ASSERT_TRUE(agree(chunked.grit.state(side).heldSample, perSample.grit.state(side).heldSample)) << "at " << n;
                        ASSERT_TRUE(sameBits(chunked.grit.state(side).holdPhase, perSample.grit.state(side).holdPhase)) << "at " << n;
                    }
                    if (idle == IdleAction::flushWetPath)
                    {
                        perSample.markWetPathFlushed();
                        chunked.markWetPathFlushed();
                    }
                };

                while (n < total)
                {
                    perSample.beginBlock(true);
                    chunked.beginBlock(true);
                    if (! moving)
                    {
                        perSample.setControls(c.at(n));
                        chunked.setControls(c.at(n));
                    }
                    const int blockEnd = std::min(n + blockLength, total);
                    const int blockStart = n;
                    while (n < blockEnd)
                    {
                        // Multi-sample chunks only where no flush can come
                        // inside (with feedback off in every sample, every
                        // sample clears the feedback path, and no flush
                        // comes), and only those queue behind others.
                        int length = std::min(1 + chunkNumber++ % OutputChunk::maxLength, blockEnd - n);
                        if (moving) // a chunk ends at its segment's end
                            length = std::min(length, interval - n % interval);
                        bool feedbackOff = true;
                        for (int k = 0; k < length; ++k)
                            feedbackOff = feedbackOff && controlsAt(n + k).feedbackOff;
                        const int ahead = queuedSamples + length;
                        if (chunked.isWetPathFlushed()
                            || (! feedbackOff && chunked.getInputQuietCount() + ahead >= chunked.getQuietHoldInput()
                                && chunked.getTailQuietCount() + ahead >= chunked.getQuietHoldTail()))
                            length = 1;
                        const bool request = n / 3000 != (n + length) / 3000 || n == 0;
                        if (length == 1 || request)
                            runGroup();
                        if (::testing::Test::HasFatalFailure())
                            return;
                        if (request) // requests now and then, taken mid-chunk
                        {
                            const bool match = (n / 3000) % 2 == 0;
                            for (auto* chain : { &perSample, &chunked })
                                match ? chain->requestMakeupMatch() : chain->requestMakeupReset();
                        }
                        // A segment begins at its first point.
                        if (moving && n % interval == 0)
                            chunked.beginSegment(c.at(n), c.at(n + interval));

                        auto& chunk = group[static_cast<size_t>(queued)];
                        chunk = OutputChunk {};
                        chunk.length = length;
                        // Unused lanes hold garbage.
                        for (auto* lanes : { &chunk.wetL, &chunk.dryR, &chunk.fbMemL, &chunk.rawPeak })
                            *lanes = fastmath::Float8 {} + std::numeric_limits<float>::quiet_NaN();
                        chunk.wetR = fastmath::Float8 {} + std::numeric_limits<float>::infinity();
                        places = fastmath::Float8 {} + std::numeric_limits<float>::quiet_NaN();
                        for (int k = 0; k < length; ++k, ++n)
                        {
                            // Loud stretches and long silences, so the quiet counters reach their holds.
                            auto audio = (n % 24000) < 6000 ? audioAt(n) : OutputAudio {};
                            putLane(chunk, k, audio);
                            const auto controls = controlsAt(n);
                            places[k] = placeOf(n);
                            if (moving)
                                perSample.setControls(controls);
                            auto& wanted = expected[static_cast<size_t>(queued)][static_cast<size_t>(k)];
                            wanted = perSample.processSample(audio);
                            if (k + 1 < length || length > 1)
                            {
                                ASSERT_EQ(wanted.idle, controls.feedbackOff ? IdleAction::clearFeedbackPath : IdleAction::none) << "at " << n;
                            }
                        }
                        ++queued;
                        queuedSamples += length;
                        if (length == 1 || queued == groupSize || n == blockEnd)
                            runGroup();
                        if (::testing::Test::HasFatalFailure())
                            return;
                    }
                    perSample.publish(n - blockStart, true);
                    chunked.publish(n - blockStart, true);
                    const auto a = perSample.readOutputLevelMeter(), b = chunked.readOutputLevelMeter();
                    EXPECT_TRUE(agree(a.left, b.left) && agree(a.right, b.right) && a.leftClipped == b.leftClipped && a.rightClipped == b.rightClipped);
                    const auto x = perSample.readAudioActivity(), y = chunked.readAudioActivity();
                    for (auto [p, q] : { std::pair { x.wetRms, y.wetRms }, { x.outputRms, y.outputRms }, { x.outputBalance, y.outputBalance } })
                        EXPECT_TRUE(agree(p, q)) << "block at " << blockStart;
                }
            }
    }
}

// Between two control points the feedback amount glides, but whether feedback
// is off is the first point's decision for the whole segment, as the engines
// take it: off at a point of feedback 0 however far the next point lifts it,
// and on until the segment ends where it falls to 0. With feedback off every
// sample asks to clear the feedback path and the tail counts as quiet; with
// it on, a ringing tail holds the quiet count at 0. Chunks of one sample
// and of eight (both builds) must agree on that.
TEST(OutputChunks, FeedbackOffIsTheSegmentsFirstPointsDecision)
{
    struct Case
    {
        const char* name;
        float from, to; // feedback at the segment's two points
        IdleAction idle;
        bool tailQuiet;
    };
    const Case cases[] {
        { "off at the first point, on at the next", 0.0f, 0.5f, IdleAction::clearFeedbackPath, true },
        { "on at the first point, off at the next", 0.5f, 0.0f, IdleAction::none, false },
    };
    constexpr int segment = 16;
    for (const auto& c : cases)
        for (const int chunkLength : { 1, OutputChunk::maxLength })
            for (const bool wide : { false, true })
            {
                if (wide && ! fastmath::hasAvx2())
                    continue;
                SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunkLength) + (wide ? ", AVX2 build" : ", baseline build"));
                OutputChain chain;
                chain.prepare(testSampleRate);
                chain.useWideVectors(wide);
                chain.beginBlock(true);
                auto from = defaultPatch(), to = defaultPatch();
                from.feedbackN = c.from;
                from.feedbackOff = c.from == 0.0f;
                to.feedbackN = c.to;
                to.feedbackOff = c.to == 0.0f;
                chain.beginSegment(from, to);
                for (int start = 0; start < segment; start += chunkLength)
                {
                    OutputChunk chunk;
                    chunk.length = chunkLength;
                    fastmath::Float8 places {};
                    for (int k = 0; k < chunkLength; ++k)
                    {
                        places[k] = static_cast<float>(start + k) / segment;
                        // a sounding input and a ringing feedback memory
                        const auto audio = audioAt(1 + start + k);
                        chunk.wetL[k] = audio.dryL;
                        chunk.wetR[k] = audio.dryR;
                        chunk.dryL[k] = audio.dryL;
                        chunk.dryR[k] = audio.dryR;
                        chunk.fbMemL[k] = 0.3f;
                        chunk.fbMemR[k] = -0.3f;
                        chunk.rawPeak[k] = audio.rawPeak;
                    }
                    chain.analyseInput(chunk.dryL[0], chunk.dryR[0], true);
                    chain.processSegmentChunk(chunk, places);
                    ASSERT_EQ(chunk.idle, c.idle) << "at " << start;
                    ASSERT_EQ(chain.getTailQuietCount(), c.tailQuiet ? chain.getQuietHoldTail() : 0) << "at " << start;
                }
            }
}

// A segment whose two points differ in a switch among the output stage's
// terms goes sample by sample, each sample under the controls of its place
// (the points' blended linearly), so the switch turns on the sample where
// the per-sample order turns it: bit for bit what setControls and
// processSample give. Moving the terms linearly across such a segment would
// let, for one, the makeup target leave exactly 1 a sample early.
TEST(OutputChunks, ASegmentWhosePointsDifferInASwitchGoesSampleBySample)
{
    struct Case
    {
        const char* name;
        void (*from)(OutputControls&);
        void (*to)(OutputControls&);
    };
    const Case cases[] {
        { "compensation turning on", [](OutputControls& c) { c.comp = 0.0f; }, [](OutputControls& c) { c.comp = 1.0f; } },
        { "compensation reaching 1", [](OutputControls& c) { c.comp = 0.5f; }, [](OutputControls& c) { c.comp = 1.0f; } },
        { "grit turning on", [](OutputControls& c) { c.grit = 0.0f; }, [](OutputControls& c) { c.grit = 60.0f; } },
        { "mix reaching zero under compensation", [](OutputControls& c) { c.mixN = 0.3f; }, [](OutputControls& c) { c.mixN = 0.0f; } },
    };
    constexpr int segment = 16;
    for (const auto& c : cases)
        for (const bool wide : { false, true })
        {
            if (wide && ! fastmath::hasAvx2())
                continue;
            SCOPED_TRACE(std::string(c.name) + (wide ? ", AVX2 build" : ", baseline build"));
            auto from = defaultPatch(), to = defaultPatch();
            c.from(from);
            c.to(to);
            OutputChain chunked, perSample;
            for (auto* chain : { &chunked, &perSample })
            {
                chain->prepare(testSampleRate);
                chain->beginBlock(true);
            }
            chunked.useWideVectors(wide);
            // A loud stretch first, so that the followers and the makeup hold values.
            for (int n = 0; n < 2000; ++n)
                for (auto* chain : { &chunked, &perSample })
                {
                    chain->setControls(from);
                    chain->processSample(audioAt(n));
                }
            chunked.beginSegment(from, to);
            for (int start = 0; start < segment; start += OutputChunk::maxLength)
            {
                OutputChunk chunk;
                chunk.length = OutputChunk::maxLength;
                fastmath::Float8 places {};
                std::array<OutputSample, OutputChunk::maxLength> wanted;
                for (int k = 0; k < chunk.length; ++k)
                {
                    const float t = static_cast<float>(start + k) / segment;
                    places[k] = t;
                    auto controls = from;
                    controls.mixN = from.mixN + (to.mixN - from.mixN) * t;
                    controls.comp = from.comp + (to.comp - from.comp) * t;
                    controls.grit = from.grit + (to.grit - from.grit) * t;
                    const auto audio = audioAt(2000 + start + k);
                    putLane(chunk, k, audio);
                    perSample.setControls(controls);
                    wanted[static_cast<size_t>(k)] = perSample.processSample(audio);
                }
                chunked.processSegmentChunk(chunk, places);
                for (int k = 0; k < chunk.length; ++k)
                {
                    EXPECT_TRUE(sameBits(chunk.outL[k], wanted[static_cast<size_t>(k)].left)) << "at " << start + k;
                    EXPECT_TRUE(sameBits(chunk.outR[k], wanted[static_cast<size_t>(k)].right)) << "at " << start + k;
                }
                EXPECT_TRUE(sameBits(chunked.getMakeupGain(), perSample.getMakeupGain())) << "at " << start;
            }
        }
}

// Chunks may wait in a queue, across segments, so that several take the
// stages together (processSegmentChunkInto). What reaches the output, the
// idle actions the caller serves, the makeup gain, the quiet counts and the
// meters are what the chunks taken one at a time give, bit for bit: a chunk
// that could ask for an idle action (feedback off, the quiet counts near
// their holds) does not wait, a segment whose switches differ from the
// queued chunks' (compensation, grit) finishes them first, and so does the
// block's publish.
TEST(OutputChunks, ChunksQueuedAcrossSegmentsGiveWhatOneAtATimeGives)
{
    if (! fastmath::hasAvx2())
        GTEST_SKIP() << "chunks wait only in the AVX2 build";
    struct Case
    {
        const char* name;
        std::vector<int> segments;        // samples between control points, in turn
        float feedback;                   // at every point (0: off)
        int quietFrom;                    // input, wet and feedback memory silent from this sample on
        void (*change)(int, OutputControls&); // the controls of the point at a sample, or null
        bool freshPoints;                 // segments end on the sample before the next one's first point (as before a MIDI event)
        int mostWaiting;                  // the most chunks waiting at once
    };
    const Case cases[] {
        { "two chunks a segment", { 16 }, 0.3f, 1 << 30, nullptr, false, OutputChain::maxChunks - 1 },
        { "uneven segments", { 16, 13, 5, 3, 24, 9 }, 0.3f, 1 << 30, nullptr, false, OutputChain::maxChunks - 1 },
        { "feedback off", { 16 }, 0.0f, 1 << 30, nullptr, false, 0 },
        { "quiet until the wet path is flushed", { 16, 11 }, 0.3f, 3000, nullptr, false, OutputChain::maxChunks - 1 },
        // A switch on at the points of every other stretch of 48 samples.
        // Where a segment's two points differ in a switch, it goes sample by
        // sample: the queue holds the chunks of the segments before.
        { "grit on in every other 48 samples", { 16 }, 0.3f, 1 << 30,
          [](int n, OutputControls& c) { c.grit = n / 48 % 2 == 1 ? 70.0f : 0.0f; }, false, 4 },
        // Segments starting on points of their own: the switch turns between two segments.
        { "compensation off in every other 48 samples, fresh points", { 16 }, 0.3f, 1 << 30,
          [](int n, OutputControls& c) { c.comp = n / 48 % 2 == 1 ? 0.0f : 1.0f; }, true, 6 },
        { "grit on in every other 48 samples, fresh points", { 16, 8 }, 0.3f, 1 << 30,
          [](int n, OutputControls& c) { c.grit = n / 48 % 2 == 1 ? 70.0f : 0.0f; }, true, 6 },
        // Feedback off and the slew guard are each segment's first point's:
        // the first chunk with feedback off finishes the queue; the slew
        // guard leaves the results alone.
        { "feedback off in every other 48 samples", { 16 }, 0.3f, 1 << 30,
          [](int n, OutputControls& c) { c.feedbackN = n / 48 % 2 == 1 ? 0.0f : c.feedbackN; }, false, 6 },
        { "slew guard on in every other 48 samples", { 16, 8 }, 0.3f, 1 << 30,
          [](int n, OutputControls& c) { c.slewGuard = n / 48 % 2 == 1; }, false, OutputChain::maxChunks - 1 },
    };
    constexpr int total = 24000; // the quiet case passes both holds
    for (const auto& c : cases)
        // The quiet start at every place within two segments, so that the
        // holds are reached in every chunk of a segment.
        for (int shift = 0; shift < (c.quietFrom < total ? 32 : 1); ++shift)
        {
            SCOPED_TRACE(std::string(c.name) + ", shifted by " + std::to_string(shift));
            const int quietFrom = c.quietFrom + shift;
            OutputChain queued, alone;
            for (auto* chain : { &queued, &alone })
            {
                chain->prepare(testSampleRate);
                chain->beginBlock(true);
            }
            constexpr float unwritten = -9.0f;
            std::vector<float> outL(total, unwritten), outR(total, unwritten), wantedL(total), wantedR(total);
            int segmentIndex = 0, flushes = 0, mostWaiting = 0;
            std::vector<int> waiting; // where the chunks whose results are not written yet start
            const auto controlsAt = [&c](int n) {
                auto p = defaultPatch();
                p.mixN = 0.5f + 0.4f * static_cast<float>(std::sin(n * 0.002));
                p.depthN = 0.3f + 0.2f * static_cast<float>(std::cos(n * 0.0013));
                p.feedbackN = c.feedback;
                if (c.change != nullptr)
                    c.change(n, p);
                return atPoint(p);
            };
            for (int start = 0; start < total;)
            {
                const int length = std::min(c.segments[static_cast<size_t>(segmentIndex++) % c.segments.size()], total - start);
                const int span = c.freshPoints ? length - 1 : length;
                for (auto* chain : { &queued, &alone })
                    chain->beginSegment(controlsAt(start), controlsAt(start + span));
                for (int first = 0; first < length; first += OutputChunk::maxLength)
                {
                    OutputChunk chunk;
                    chunk.length = std::min(OutputChunk::maxLength, length - first);
                    fastmath::Float8 places {};
                    for (int k = 0; k < chunk.length; ++k)
                    {
                        const int n = start + first + k;
                        places[k] = span > 0 ? static_cast<float>(first + k) / static_cast<float>(span) : 0.0f;
                        putLane(chunk, k, n < quietFrom ? audioAt(n) : OutputAudio {});
                    }
                    for (auto* chain : { &queued, &alone })
                        chain->noteInputPeaks(chunk.rawPeak, 0, chunk.length);
                    auto copy = chunk;
                    const int at = start + first;
                    const IdleAction got = queued.processSegmentChunkInto(chunk, places, outL.data() + at, outR.data() + at);
                    alone.processSegmentChunk(copy, places);
                    waiting.push_back(at);
                    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [&outL](int n) { return outL[static_cast<size_t>(n)] != unwritten; }),
                                  waiting.end());
                    mostWaiting = std::max(mostWaiting, static_cast<int>(waiting.size()));
                    for (int k = 0; k < copy.length; ++k)
                    {
                        wantedL[static_cast<size_t>(at + k)] = copy.outL[k];
                        wantedR[static_cast<size_t>(at + k)] = copy.outR[k];
                    }
                    ASSERT_EQ(got, copy.idle) << "at " << at;
                    // What the caller reads before its next chunk (of up to
                    // maxLength samples) tells the same.
                    const auto nearBothHolds = [](const OutputChain& chain) {
                        return chain.getInputQuietCount() + OutputChunk::maxLength >= chain.getQuietHoldInput()
                               && chain.getTailQuietCount() + OutputChunk::maxLength >= chain.getQuietHoldTail();
                    };
                    ASSERT_EQ(nearBothHolds(queued), nearBothHolds(alone)) << "at " << at;
                    ASSERT_EQ(queued.isWetPathFlushed(), alone.isWetPathFlushed()) << "at " << at;
                    ASSERT_EQ(queued.isInputActive(), alone.isInputActive()) << "at " << at;
                    if (got == IdleAction::flushWetPath)
                    {
                        ++flushes;
                        queued.markWetPathFlushed();
                        alone.markWetPathFlushed();
                    }
                }
                start += length;
            }
            for (auto* chain : { &queued, &alone })
                chain->publish(total, true);

            for (int n = 0; n < total; ++n)
            {
                ASSERT_TRUE(sameBits(outL[static_cast<size_t>(n)], wantedL[static_cast<size_t>(n)])) << "at " << n;
                ASSERT_TRUE(sameBits(outR[static_cast<size_t>(n)], wantedR[static_cast<size_t>(n)])) << "at " << n;
            }
            EXPECT_TRUE(sameBits(queued.getMakeupGain(), alone.getMakeupGain()));
            EXPECT_EQ(queued.getInputQuietCount(), alone.getInputQuietCount());
            EXPECT_EQ(queued.getTailQuietCount(), alone.getTailQuietCount());
            EXPECT_TRUE(sameBits(queued.readOutputLevelMeter().left, alone.readOutputLevelMeter().left));
            EXPECT_TRUE(sameBits(queued.readOutputLevelMeter().right, alone.readOutputLevelMeter().right));
            EXPECT_TRUE(sameBits(queued.readAudioActivity().outputRms, alone.readAudioActivity().outputRms));
            EXPECT_TRUE(sameBits(queued.readAudioActivity().wetRms, alone.readAudioActivity().wetRms));
            EXPECT_TRUE(sameBits(queued.readAudioActivity().outputBalance, alone.readAudioActivity().outputBalance));
            EXPECT_EQ(mostWaiting, c.mostWaiting);
            if (quietFrom < total)
                EXPECT_EQ(flushes, 1);
        }
}
