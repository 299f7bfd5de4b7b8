#include "support/EngineTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{

// Peak output of a sine through the filter once it has settled.
float settledSineGain(InputSculptFilter& filter, float frequency, double rate)
{
    const int settle = static_cast<int>(rate); // one second
    float peak = 0.0f;
    for (int i = 0; i < settle + static_cast<int>(rate / frequency) * 4; ++i)
    {
        const float y = filter.process(std::sin(6.283185307f * frequency * static_cast<float>(i / rate)));
        if (i >= settle)
            peak = std::max(peak, std::fabs(y));
    }
    return peak;
}
} // namespace

TEST(InputStage, InputGainFollowsItsDecibelCurve)
{
    struct Case
    {
        float value;
        float gain; // 10^(dB / 20), dB = 72 x^0.454 - 60, x = min(v / 127, 1)
    };
    const Case cases[] {
        { 0.0f, 0.0f },          // "MUTE"
        { 0.00001f, 0.0f },      // the mute threshold itself
        { -5.0f, 0.0f },
        { notANumber, 0.0f },
        { 0.001f, 0.001f },      // -60 dB, not silence
        { 42.5f, 0.15491776f },  // -16.2 dB
        { 85.0f, 1.0001678f },   // 0 dB
        { 100.0f, 1.6974612f },  // +4.6 dB
        { 127.0f, 3.9810717f },  // +12 dB
        { 200.0f, 3.9810717f },  // held at the top of the curve
    };
    for (const auto& c : cases)
        EXPECT_NEAR(inputGainOf(c.value), c.gain, c.gain * 2e-5f + 1e-9f) << "input " << c.value;
}

TEST(InputStage, EdgeValuesMapOntoTheFilterWindow)
{
    struct Case
    {
        float value;
        double rate;
        float hz; // 8 x (max(0.43 rate, 9) / 8)^(x^0.75)
    };
    const Case cases[] {
        { 127.0f, 44100.0, 18963.0f },
        { 0.0f, 44100.0, 8.0f },
        { notANumber, 44100.0, 8.0f },
        { 63.5f, 44100.0, 812.3968f },
        { 127.0f, 48000.0, 20640.0f },
        { 100.0f, 96000.0, 10149.462f },
        { 300.0f, 48000.0, 20640.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(inputEdgeHzOf(c.value, c.rate), c.hz, c.hz * 1e-4f) << c.value << " at " << c.rate;
}

TEST(InputStage, FilterEdgesAreHeldInsideTheirLimits)
{
    struct Case
    {
        float lowpassHz, highpassHz;
        float lowCutoff, highCutoff;
    };
    // At 44100 Hz: low-pass 2 .. 19845 Hz (0.45 rate), high-pass 12 .. 15435 Hz (0.35 rate).
    const Case cases[] {
        { 1000.0f, 100.0f, 1000.0f, 100.0f },
        { 1.0f, 8.0f, 2.0f, 12.0f },
        { 30000.0f, 50000.0f, 19845.0f, 15435.0f },
        { notANumber, infinity, 18963.0f, 12.0f }, // non-finite edges leave the prepared window
    };
    for (const auto& c : cases)
    {
        InputSculptFilter filter;
        filter.prepare(44100.0);
        filter.setParameters(c.lowpassHz, c.highpassHz);
        EXPECT_NEAR(filter.lowA.cutoffHz, c.lowCutoff, 0.01f) << c.lowpassHz;
        EXPECT_NEAR(filter.lowB.cutoffHz, c.lowCutoff, 0.01f) << c.lowpassHz;
        EXPECT_NEAR(filter.high.cutoffHz, c.highCutoff, 0.01f) << c.highpassHz;
        EXPECT_FLOAT_EQ(filter.lowA.coefficient, onePoleCoefficient(filter.lowA.cutoffHz, 44100.0));
    }
}

// A repeated call returns early; a new rate or a fresh prepare must still
// let the same edges through again, and a sign of zero must tune the same.
TEST(InputStage, RepeatedEdgesKeepTheSectionsAsTheFirstCallLeftThem)
{
    InputSculptFilter filter;
    filter.prepare(44100.0);
    filter.setParameters(2000.0f, 300.0f);
    filter.prepare(48000.0); // back to the wide-open window at the new rate
    EXPECT_NEAR(filter.lowA.cutoffHz, 0.43f * 48000.0f, 0.01f);
    filter.setParameters(2000.0f, 300.0f);
    EXPECT_EQ(filter.lowA.cutoffHz, 2000.0f);
    EXPECT_EQ(filter.lowB.cutoffHz, 2000.0f);
    EXPECT_EQ(filter.high.cutoffHz, 300.0f);
    EXPECT_EQ(filter.lowA.coefficient, onePoleCoefficient(2000.0f, 48000.0));

    // A non-finite edge leaves its sections; the next finite one still moves them.
    filter.setParameters(notANumber, notANumber);
    filter.setParameters(notANumber, notANumber);
    EXPECT_EQ(filter.lowA.cutoffHz, 2000.0f);
    filter.setParameters(3000.0f, 300.0f);
    EXPECT_EQ(filter.lowA.cutoffHz, 3000.0f);

    // -0 and 0 both sit at the floors.
    for (const float zero : { 0.0f, -0.0f, 0.0f })
    {
        filter.setParameters(zero, zero);
        EXPECT_EQ(filter.lowA.cutoffHz, 2.0f);
        EXPECT_EQ(filter.high.cutoffHz, 12.0f);
    }
}

// Every section ends exactly where the edge rules put it, with exactly the
// coefficient of its own cutoff and rate: checked over every pair of hostile
// edges in turn, at several rates.
TEST(InputStage, EverySectionEndsExactlyWhereItsEdgesPutIt)
{
    const float edges[] { 1000.0f, 1000.5f, 2.0f, 1.9999999f, 0.0f, -0.0f, 1.0e-40f, -5.0f, 12.0f, 11.999999f, 19845.0f,
                          20639.5f, 1.0e30f, std::numeric_limits<float>::max(), infinity, -infinity, notANumber };
    const auto bitsOf = [](float x) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof(bits));
        return bits;
    };
    for (const double sampleRate : { 44100.0, 48000.0, 8000.0 })
    {
        InputSculptFilter filter;
        filter.prepare(sampleRate);
        const auto rate = static_cast<float>(sampleRate);
        float low = 0.43f * rate, high = 12.0f; // the prepared window
        for (const float l : edges)
            for (const float h : edges)
            {
                filter.setParameters(l, h);
                if (std::isfinite(l))
                    low = l < 2.0f ? 2.0f : std::min(0.45f * rate, l);
                if (std::isfinite(h))
                    high = h < 12.0f ? 12.0f : std::min(0.35f * rate, h);

                const OnePoleSection* sections[] { &filter.lowA, &filter.lowB, &filter.high };
                const float cutoffs[] { low, low, high };
                for (int k = 0; k < 3; ++k)
                {
                    ASSERT_EQ(bitsOf(sections[k]->cutoffHz), bitsOf(cutoffs[k])) << sampleRate << " " << l << " " << h << " section " << k;
                    ASSERT_EQ(bitsOf(sections[k]->coefficient), bitsOf(onePoleCoefficient(cutoffs[k], sampleRate)))
                        << sampleRate << " " << l << " " << h << " section " << k;
                }
            }
    }
}

TEST(InputStage, PrepareTreatsAnUnusableRateAs44100)
{
    for (const double rate : { 0.0, 1.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        InputSculptFilter filter;
        filter.prepare(rate);
        EXPECT_EQ(filter.lowA.sampleRate, 44100.0);
        EXPECT_NEAR(filter.lowA.cutoffHz, 18963.0f, 0.01f);
        EXPECT_EQ(filter.high.cutoffHz, 12.0f);
    }
}

TEST(InputStage, WindowPassesTheBandAndRejectsOutsideIt)
{
    InputSculptFilter open;
    open.prepare(44100.0);
    const float passband = settledSineGain(open, 1000.0f, 44100.0);
    EXPECT_GT(passband, 0.97f);
    EXPECT_LT(passband, 1.01f);

    // "inputFilter" 0: an 8 Hz low-pass nearly silences what the engines hear.
    InputSculptFilter closed;
    closed.prepare(44100.0);
    closed.setParameters(inputEdgeHzOf(0.0f, 44100.0), inputEdgeHzOf(0.0f, 44100.0));
    EXPECT_LT(settledSineGain(closed, 1000.0f, 44100.0), 0.001f);

    // The high-pass removes DC.
    InputSculptFilter dc;
    dc.prepare(44100.0);
    float y = 1.0f;
    for (int i = 0; i < 44100; ++i)
        y = dc.process(1.0f);
    EXPECT_LT(std::fabs(y), 0.001f);
}

TEST(InputStage, NonFiniteSamplesAreClearedFromTheFilter)
{
    InputSculptFilter filter;
    filter.prepare(48000.0);
    for (int i = 0; i < 100; ++i)
        filter.process(0.5f);

    // The first section drops the sample to 0; the rest of the chain stays finite.
    EXPECT_TRUE(std::isfinite(filter.process(notANumber)));
    EXPECT_EQ(filter.lowA.state1, 0.0f);
    EXPECT_TRUE(std::isfinite(filter.lowB.state1));
    EXPECT_TRUE(std::isfinite(filter.high.state1) && std::isfinite(filter.high.state2));
    EXPECT_TRUE(std::isfinite(filter.process(infinity)));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(std::isfinite(filter.process(0.25f)));
}

// A mono input runs one filter sample by sample, a stereo one both sides as
// lanes of a vector: the two paths give the same bits, non-finite input included.
TEST(InputStage, OneSideAloneFiltersExactlyLikeThePair)
{
    InputSculptFilter pairLeft, pairRight, aloneLeft, aloneRight, singleLeft, singleRight;
    for (auto* filter : { &pairLeft, &pairRight, &aloneLeft, &aloneRight, &singleLeft, &singleRight })
    {
        filter->prepare(48000.0);
        filter->setParameters(3000.0f, 200.0f);
    }
    constexpr int length = 4096;
    std::vector<float> left(length), right(length), outLeft(length), outRight(length);
    for (int i = 0; i < length; ++i)
    {
        // (with now and then a sample far beyond any audio, still finite)
        left[static_cast<size_t>(i)] = std::sin(0.03f * static_cast<float>(i)) + (i % 7 == 0 ? 0.3f : 0.0f) + (i % 997 == 0 ? 9.0e5f : 0.0f);
        right[static_cast<size_t>(i)] = i == 1000 ? notANumber : i == 2000 ? infinity : 0.7f * std::cos(0.011f * static_cast<float>(i));
    }
    left[3000] = -0.0f;
    right[3000] = -infinity;
    left[3001] = std::numeric_limits<float>::denorm_min();
    right[3001] = -notANumber;
    left[3002] = 2.0e7f; // beyond the size that lets a run leave its checks out
    right[3002] = -2.0e7f;
    // in runs of 1 to 40 samples
    for (int i = 0, run = 0; i < length; ++run)
    {
        const int n = std::min(1 + (7 * run) % 40, length - i);
        InputSculptFilter::processPairRun(pairLeft, pairRight, left.data() + i, right.data() + i, outLeft.data() + i, outRight.data() + i, n);
        i += n;
    }
    for (size_t i = 0; i < static_cast<size_t>(length); ++i)
    {
        const float l = aloneLeft.process(left[i]), r = aloneRight.process(right[i]);
        ASSERT_EQ(std::memcmp(&l, &outLeft[i], sizeof(float)), 0) << "left at " << i;
        ASSERT_EQ(std::memcmp(&r, &outRight[i], sizeof(float)), 0) << "right at " << i;

        // Sample by sample, as the sample loop runs the pair while controls move.
        float singleL = 0.0f, singleR = 0.0f;
        InputSculptFilter::processPairRun(singleLeft, singleRight, &left[i], &right[i], &singleL, &singleR, 1);
        ASSERT_EQ(std::memcmp(&l, &singleL, sizeof(float)), 0) << "single left at " << i;
        ASSERT_EQ(std::memcmp(&r, &singleR, sizeof(float)), 0) << "single right at " << i;
    }
}

// Coefficients given sample by sample (as the moving controls give them
// between two points) act as if set before each sample: the same bits as the
// filters run alone after setCoefficients. A sample under coefficients of 1
// gives (about) zero: every section copies its input, so the high-pass takes
// all of it away; that shows that each sample ran under its own
// coefficients, not under its run's first or last.
TEST(InputStage, CoefficientsGivenPerSampleActAsSetBeforeEachSample)
{
    InputSculptFilter pairLeft, pairRight, aloneLeft, aloneRight;
    for (auto* filter : { &pairLeft, &pairRight, &aloneLeft, &aloneRight })
    {
        filter->prepare(48000.0);
        filter->setParameters(3000.0f, 200.0f);
    }
    constexpr int length = 640;
    std::vector<float> left(length), right(length), outLeft(length), outRight(length), lowpass(length), highpass(length);
    for (int i = 0; i < length; ++i)
    {
        const auto k = static_cast<size_t>(i);
        left[k] = std::sin(0.05f * static_cast<float>(i)) + (i == 300 ? 3.0e7f : 0.0f); // one sample that keeps a run's checks
        right[k] = i == 200 ? notANumber : 0.6f * std::cos(0.013f * static_cast<float>(i));
        const bool passing = i % 5 == 3; // i = 300 is not among them
        lowpass[k] = passing ? 1.0f : 0.05f + 0.4f * static_cast<float>(i % 16) / 16.0f;
        highpass[k] = passing ? 1.0f : 0.001f + 0.02f * static_cast<float>(i % 9) / 9.0f;
    }
    for (int i = 0, run = 0; i < length; ++run)
    {
        const int n = std::min(1 + (5 * run) % 8, length - i);
        InputSculptFilter::processPairRun(pairLeft, pairRight, left.data() + i, right.data() + i, outLeft.data() + i, outRight.data() + i,
                                          n, lowpass.data() + i, highpass.data() + i);
        i += n;
    }
    for (size_t i = 0; i < static_cast<size_t>(length); ++i)
    {
        aloneLeft.setCoefficients(lowpass[i], highpass[i]);
        aloneRight.setCoefficients(lowpass[i], highpass[i]);
        const float l = aloneLeft.process(left[i]), r = aloneRight.process(right[i]);
        ASSERT_EQ(std::memcmp(&l, &outLeft[i], sizeof(float)), 0) << "left at " << i;
        ASSERT_EQ(std::memcmp(&r, &outRight[i], sizeof(float)), 0) << "right at " << i;
        if (i % 5 == 3)
            EXPECT_NEAR(outLeft[i], 0.0f, 1.0e-6f) << "at " << i;
    }
}

//==============================================================================
// Through the audio callback with mix at 0: the output is the dry signal.

TEST(InputStage, DrySignalFollowsTheInputControl)
{
    struct Case
    {
        float input;
        float gain;
    };
    const Case cases[] { { 0.0f, 0.0f }, { 0.001f, 0.001f }, { 85.0f, 1.0001678f }, { 127.0f, 3.9810717f } };

    for (const auto& c : cases)
    {
        JorvQNTAudioProcessor processor;
        storeRawParameter(processor, "input", c.input); // below the control's step, as automation can send
        storeRawParameter(processor, "mix", 0.0f);
        processor.prepareToPlay(44100.0, 512);
        const auto out = processConstant(processor, 64, 0.2f, -0.1f);
        EXPECT_NEAR(out.getSample(0, 63), 0.2f * c.gain, 1e-5f) << "input " << c.input;
        EXPECT_NEAR(out.getSample(1, 63), -0.1f * c.gain, 1e-5f) << "input " << c.input;
    }
}

TEST(InputStage, NonFiniteAndHugeSamplesAreSanitised)
{
    JorvQNTAudioProcessor processor;
    storeRawParameter(processor, "mix", 0.0f);
    processor.prepareToPlay(48000.0, 512);

    const float samples[] { notANumber, infinity, -infinity, 100.0f, -100.0f, 8.0f, 0.5f };
    const float expected[] { 0.0f, 0.0f, 0.0f, 8.0f, -8.0f, 8.0f, 0.5f };
    juce::AudioBuffer<float> buffer(2, 7);
    for (int i = 0; i < 7; ++i)
    {
        buffer.setSample(0, i, samples[i]);
        buffer.setSample(1, i, samples[6 - i]);
    }
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    // The output stage clamps to +-8.
    const float unity = inputGainOf(85.0f);
    const auto dry = [unity](float x) { return std::clamp(x * unity, -8.0f, 8.0f); };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_NEAR(buffer.getSample(0, i), dry(expected[i]), 1e-4f) << i;
        EXPECT_NEAR(buffer.getSample(1, i), dry(expected[6 - i]), 1e-4f) << i;
    }
    for (const auto& filter : processor.getAudioEngine().getEngineState().inputFilters)
        EXPECT_TRUE(std::isfinite(filter.lowA.state1) && std::isfinite(filter.high.state2));
}

TEST(InputStage, MonoInputRunsOnlyTheLeftFilter)
{
    JorvQNTAudioProcessor processor;
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference(0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE(processor.setBusesLayout(layout));
    storeRawParameter(processor, "mix", 0.0f);
    processor.prepareToPlay(44100.0, 512);

    juce::AudioBuffer<float> buffer(1, 256);
    for (int i = 0; i < 256; ++i)
        buffer.setSample(0, i, 0.3f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    const auto& filters = processor.getAudioEngine().getEngineState().inputFilters;
    EXPECT_NE(filters[0].lowA.state1, 0.0f);
    EXPECT_EQ(filters[1].lowA.state1, 0.0f);
    EXPECT_NEAR(buffer.getSample(0, 255), 0.3f * inputGainOf(85.0f), 1e-5f);
}
