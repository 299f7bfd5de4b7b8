#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{
LinearRamp rampOfLength(int length, float start)
{
    LinearRamp r;
    r.rampLength = length;
    r.snapTo(start);
    return r;
}
} // namespace

TEST(LinearRamp, ReachesItsTargetExactlyAfterTheRampLength)
{
    auto r = rampOfLength(793, 0.0f);
    r.setTarget(127.0f);
    for (int i = 1; i < 793; ++i)
        ASSERT_LT(r.next(), 127.0f) << "sample " << i;
    EXPECT_EQ(r.next(), 127.0f);
    EXPECT_EQ(r.next(), 127.0f);
    EXPECT_FALSE(r.isGliding());
}

TEST(LinearRamp, NewTargetRestartsAFullRampFromTheValueReached)
{
    auto r = rampOfLength(100, 0.0f);
    r.setTarget(100.0f);
    for (int i = 0; i < 50; ++i)
        r.next();
    EXPECT_NEAR(r.value(), 50.0f, 1e-3f);

    r.setTarget(0.0f);
    for (int i = 1; i < 100; ++i)
        ASSERT_GT(r.next(), 0.0f) << "sample " << i;
    EXPECT_EQ(r.next(), 0.0f);
}

TEST(LinearRamp, NearlyEqualTargetDoesNotRestart)
{
    auto r = rampOfLength(100, 0.0f);
    r.setTarget(100.0f);
    for (int i = 0; i < 60; ++i)
        r.next();

    r.setTarget(std::nextafter(100.0f, 200.0f)); // one step above: within 1.19e-7 relative
    for (int i = 0; i < 40; ++i)
        r.next();
    EXPECT_EQ(r.value(), 100.0f);
    EXPECT_FALSE(r.isGliding());

    r.setTarget(100.001f); // a real change starts a ramp
    EXPECT_TRUE(r.isGliding());
}

TEST(LinearRamp, ZeroLengthJumps)
{
    auto r = rampOfLength(0, 5.0f);
    r.setTarget(9.0f);
    EXPECT_EQ(r.value(), 9.0f);
    EXPECT_FALSE(r.isGliding());
}

// advance(n) lands where the glide's straight line puts the ramp after its
// samples so far (start + (target - start) s / length, the target from the
// glide's last sample on), whether the glide ends before, at or after the
// n-th sample, for glides up and down, a ramp at rest and a ramp of one
// sample; and advance(n) is n calls of next(), bit for bit, so the ramps
// stand on the same values at a control point whatever the interval.
TEST(LinearRamp, AdvanceFollowsTheGlidesLine)
{
    struct Case
    {
        const char* name;
        int length;
        float start, target;
        int stepsBefore; // samples advanced one by one first
        int n;
    };
    const Case cases[] {
        { "glide ends after the advance", 863, 10.0f, 100.0f, 0, 32 },
        { "glide ends inside the advance", 863, 100.0f, 3.3f, 850, 32 },
        { "glide ends at the advance's last sample", 863, 0.0f, 127.0f, 831, 32 },
        { "glide ends at the advance's first sample", 40, 0.0f, 1.0f, 39, 8 },
        { "one-sample ramp", 1, 5.0f, -7.0f, 0, 4 },
        { "at rest", 863, 42.0f, 42.0f, 0, 32 },
        { "finished glide", 16, 1.0f, 0.0f, 20, 5 },
        { "single sample", 2159, 0.0f, 1.0f, 7, 1 },
        { "a long interval", 1727, 0.1f, 99.7f, 11, 256 },
    };
    for (const auto& c : cases)
    {
        auto ramp = rampOfLength(c.length, c.start);
        ramp.setTarget(c.target);
        for (int i = 0; i < c.stepsBefore; ++i)
            ramp.next();
        auto stepped = ramp, once = ramp, oneByOne = ramp;
        const float returned = ramp.advance(c.n);
        float byNext = oneByOne.value();
        for (int i = 0; i < c.n; ++i)
            byNext = oneByOne.next();
        EXPECT_EQ(std::memcmp(&byNext, &returned, sizeof(float)), 0) << c.name << ": " << byNext << " against " << returned;

        const int s = c.stepsBefore + c.n;
        const double line = s >= c.length ? c.target : c.start + (static_cast<double>(c.target) - c.start) * s / c.length;
        EXPECT_NEAR(returned, line, 1.0e-4) << c.name;
        EXPECT_EQ(returned, ramp.value()) << c.name;
        EXPECT_EQ(ramp.isGliding(), s < c.length && c.start != c.target) << c.name;

        const float next = stepped.next(), advanced = once.advance(1);
        EXPECT_EQ(std::memcmp(&next, &advanced, sizeof(float)), 0) << c.name;
        EXPECT_EQ(stepped.countdown, once.countdown) << c.name;
    }
}

// Every sample of a glide lies on its straight line, start + (target -
// start) s / length worked out in double, within a few float steps of the
// values: a glide that added its step once per sample drifts off the line by
// its rounding, sample after sample (by up to 0.01 over the longest glides).
TEST(LinearRamp, EverySampleOfAGlideLiesOnItsLine)
{
    struct Case
    {
        const char* name;
        int length; // the long ramp at 192, 48 and 44.1 kHz, the short one at 22.05 kHz
        float start, target;
    };
    const Case cases[] {
        { "long ramp up at 192 kHz", 8640, 0.1f, 126.9f },
        { "long ramp down at 48 kHz", 2160, 127.0f, 0.3f },
        { "long ramp up a little at 44.1 kHz", 1984, 99.7f, 101.3f },
        { "short ramp down at 22.05 kHz", 396, 64.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto ramp = rampOfLength(c.length, c.start);
        ramp.setTarget(c.target);
        double worst = 0.0;
        for (int s = 1; s < c.length; ++s)
        {
            const double line = c.start + (static_cast<double>(c.target) - c.start) * s / c.length;
            worst = std::max(worst, std::fabs(ramp.next() - line));
        }
        EXPECT_LT(worst, 4.0 * std::max(std::fabs(c.start), std::fabs(c.target)) * std::numeric_limits<float>::epsilon()) << c.name;
        EXPECT_EQ(ramp.next(), c.target) << c.name;
    }
}

// advanceShared moves every shared ramp and leaves the side ramps alone
// (they advance in the per-side merge, and only for an overridden side).
TEST(ParameterRamps, AdvanceSharedMovesTheSharedRampsOnly)
{
    ParameterRamps ramps;
    ramps.setLengths(48000.0);
    for (int i = 0; i < ramp::count; ++i)
        ramps[i].setTarget(static_cast<float>(i % 7) * 13.0f + 20.0f);
    ramps.advanceShared(20);
    for (int i = 0; i < ramp::count; ++i)
        EXPECT_EQ(ramps[i].countdown, ramps[i].rampLength - (i < ramp::firstLeftSide ? 20 : 0)) << "ramp " << i;
}

//==============================================================================
// Through the audio callback.

TEST(ParameterSmoothing, HostParameterGlidesOverTheShortRamp)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "delay", 0.0f);
    processor.prepareToPlay(44100.0, 4096);

    setPlainParameter(processor, "delay", 127.0f);
    processSilence(processor, 792);
    const auto& delayRamp = processor.getAudioEngine().getEngineState().ramps[ramp::delay];
    EXPECT_LT(delayRamp.value(), 127.0f);
    processSilence(processor, 1);
    EXPECT_EQ(delayRamp.value(), 127.0f);
}

TEST(ParameterSmoothing, SwitchesCrossFadeOverTheLongRamp)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 4096);

    setPlainParameter(processor, "twelveTap", 1.0f);
    processSilence(processor, 2159);
    const auto& twelve = processor.getAudioEngine().getEngineState().ramps[ramp::twelveTap];
    EXPECT_GT(twelve.value(), 0.99f);
    EXPECT_LT(twelve.value(), 1.0f);
    processSilence(processor, 1);
    EXPECT_EQ(twelve.value(), 1.0f);
}

TEST(ParameterSmoothing, DryAuditionGateFallsOverFortyFiveMilliseconds)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(44100.0, 4096);
    const auto& gate = processor.getAudioEngine().getEngineState().ramps[ramp::dryAuditionGate];
    EXPECT_EQ(gate.value(), 1.0f);

    processor.getAudioEngine().setDryAuditionEnabled(true);
    EXPECT_GE(processor.getAudioEngine().getWetFlushRequest(), 1);

    processSilence(processor, 1983);
    EXPECT_GT(gate.value(), 0.0f);
    processSilence(processor, 1);
    EXPECT_EQ(gate.value(), 0.0f);
}

TEST(ParameterSmoothing, NonFiniteParametersHeadForTheirFallbacks)
{
    struct Case
    {
        const char* id;
        int index;
        float fallback;
    };
    const Case cases[] {
        { "delay", ramp::delay, 54.0f },          { "depth", ramp::depth, 42.0f },
        { "speed", ramp::speed, 38.0f },          { "mix", ramp::mix, 100.0f },
        { "feedback", ramp::feedback, 22.0f },    { "width", ramp::width, 88.0f },
        { "lowpass", ramp::lowpass, 112.0f },     { "inputFilter", ramp::inputFilter, 127.0f },
        { "input", ramp::input, 85.0f },          { "outputGain", ramp::outputGain, 85.0f },
        { "gainCompensation", ramp::gainCompensation, 1.0f },
        { "morphX", ramp::morphX, 63.5f },        { "morphDepth", ramp::morphDepth, 127.0f },
        { "morphPerlinRate", ramp::morphPerlinRate, 63.5f },
    };

    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(44100.0, 512);
    for (const auto& c : cases)
        storeRawParameter(processor, c.id, std::numeric_limits<float>::quiet_NaN());
    processSilence(processor, 1);

    const auto& ramps = processor.getAudioEngine().getEngineState().ramps;
    for (const auto& c : cases)
        EXPECT_EQ(ramps[c.index].target, c.fallback) << c.id;
}

TEST(ParameterSmoothing, SideRampsStayWithinTheirRange)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(44100.0, 512);
    storeRawParameter(processor, "delayLeft", 500.0f);
    storeRawParameter(processor, "feedbackRight", -20.0f);
    processSilence(processor, 1);

    const auto& ramps = processor.getAudioEngine().getEngineState().ramps;
    EXPECT_EQ(ramps[ramp::delayLeft].target, 127.0f);
    EXPECT_EQ(ramps[ramp::feedbackRight].target, 0.0f);
}

TEST(ParameterSmoothing, SnapRequestMakesEveryRampJumpBeforeTheNextBlock)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "depth", 0.0f);
    processor.prepareToPlay(44100.0, 512);

    setPlainParameter(processor, "depth", 100.0f);
    processor.getAudioEngine().requestSmoothedValuesSnap();
    processSilence(processor, 1);

    const auto& depth = processor.getAudioEngine().getEngineState().ramps[ramp::depth];
    EXPECT_EQ(depth.value(), 100.0f);
    EXPECT_FALSE(depth.isGliding());
}

// A side ramp whose side is not overridden waits, mid-glide, until overriding
// starts; it must not count as a moving control meanwhile (that would keep
// the engine off its still path for good after one edit of a side value).
TEST(ParameterSmoothing, WaitingSideRampDoesNotCountAsMoving)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    setPlainParameter(processor, "delayLeft", 100.0f);
    for (int block = 0; block < 10; ++block) // far beyond the 18 ms ramp
        processSilence(processor, 512);

    const auto& ramps = processor.getAudioEngine().getEngineState().ramps;
    EXPECT_TRUE(ramps[ramp::delayLeft].isGliding()) << "a side that is not overridden leaves its ramp where it is";
    EXPECT_TRUE(ramps.advancingRampsAtRest(0u));

    struct Case
    {
        unsigned overrides;
        bool atRest;
    };
    const Case cases[] {
        { 1u << 0, false },                          // left delay overridden: its ramp advances and glides
        { 1u << 5, true },                           // right delay overridden: the left one still waits
        { (1u << 1) | (1u << 9), true },             // other controls
    };
    for (const auto& c : cases)
        EXPECT_EQ(ramps.advancingRampsAtRest(c.overrides), c.atRest) << c.overrides;

    // A shared control's glide always counts.
    setPlainParameter(processor, "depth", 0.0f);
    processSilence(processor, 1);
    EXPECT_FALSE(ramps.advancingRampsAtRest(0u));
}

// A filter window a host turned upside down plays as the editor shows it and
// a restore stores it: the high-pass edge on the low-pass edge. The edges
// themselves are not moved, and a window in order is left alone.
TEST(ParameterSmoothing, FilterWindowsPlayInOrder)
{
    struct Case
    {
        const char* what;
        float lowpass, highpass, inputFilter, inputHighpass;
        float playedHighpass, playedInputHighpass;
    };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] {
        { "both in order", 90.0f, 20.0f, 100.0f, 10.0f, 20.0f, 10.0f },
        { "high-pass above low-pass", 112.0f, 122.89f, 127.0f, 0.0f, 112.0f, 0.0f },
        { "input window upside down", 112.0f, 0.0f, 60.0f, 100.0f, 0.0f, 60.0f },
        { "edges equal", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { "a low-pass edge not finite plays its fallback", nan, 127.0f, nan, 127.0f, 112.0f, 127.0f },
    };

    for (const auto& c : cases)
    {
        JorvQNTAudioProcessor processor;
        processor.prepareToPlay(48000.0, 256);
        storeRawParameter(processor, "lowpass", c.lowpass);
        storeRawParameter(processor, "highpass", c.highpass);
        storeRawParameter(processor, "inputFilter", c.inputFilter);
        storeRawParameter(processor, "inputHighpass", c.inputHighpass);
        processSilence(processor, 1);

        const auto& ramps = processor.getAudioEngine().getEngineState().ramps;
        EXPECT_EQ(ramps[ramp::highpass].target, c.playedHighpass) << c.what;
        EXPECT_EQ(ramps[ramp::inputHighpass].target, c.playedInputHighpass) << c.what;
        EXPECT_EQ(ramps[ramp::lowpass].target, std::isfinite(c.lowpass) ? c.lowpass : 112.0f) << c.what;
    }
}

// What is heard: an upside-down window sounds exactly like its ordered twin,
// so the patch a save stores (and a restore gives back) is the patch played.
TEST(ParameterSmoothing, UpsideDownWindowSoundsLikeItsOrderedTwin)
{
    const auto render = [](float highpass, float inputHighpass)
    {
        JorvQNTAudioProcessor processor;
        setPlainParameter(processor, "feedback", 100.0f);
        setPlainParameter(processor, "lowpass", 70.0f);
        setPlainParameter(processor, "highpass", highpass);
        setPlainParameter(processor, "inputFilter", 50.0f);
        setPlainParameter(processor, "inputHighpass", inputHighpass);
        processor.prepareToPlay(48000.0, 256);

        juce::Random random(7);
        std::vector<float> out;
        juce::MidiBuffer midi;
        for (int block = 0; block < 24; ++block)
        {
            juce::AudioBuffer<float> buffer(2, 256);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample(ch, i, random.nextFloat() * 0.5f - 0.25f);
            processor.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + 256);
        }
        return out;
    };

    const auto ordered = render(70.0f, 50.0f);
    const auto upsideDown = render(120.0f, 110.0f);
    ASSERT_EQ(ordered.size(), upsideDown.size());
    EXPECT_EQ(std::memcmp(ordered.data(), upsideDown.data(), ordered.size() * sizeof(float)), 0);
    EXPECT_NE(render(20.0f, 50.0f), ordered) << "the high-pass edge is heard at all";
}
