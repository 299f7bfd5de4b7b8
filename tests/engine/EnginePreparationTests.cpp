/*
 * Prepares the plugin's processor at chosen host rates and compares the resulting engine and
 * chorus state with expected numbers written in tables. The engine tests follow one path: set
 * parameters, call prepareToPlay, perhaps process audio and reset or prepare again, then read the
 * state through getAudioEngine. The smoothing coefficients and the control interval are plain
 * functions of the rate, so their tests call them directly without a processor. The order of calls
 * matters, because a parameter set before preparation must become a ramp's starting value, while
 * one set afterwards starts a glide.
 */
#include "plugin/engine/ControlInterval.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{
// One row pairs the rate a host passes in with the rate the engine settles on. The lengths follow
// from preparedRate, not hostRate.
struct PreparationCase
{
    double hostRate;
    double preparedRate;
    // The float 0.28f is slightly above 0.28, so even whole products round up by one: at 8000 the
    // product is just over 2240, the ceiling is 2241, and adding 8 gives 2249.
    size_t delayLineLength; // ceil(rate x 0.28f) + 8
    // Both ramp lengths drop the fraction while the tap glide rounds: at 44100, 793.8 becomes 793,
    // 1984.5 becomes 1984 and 198.45 becomes 198.
    int shortRamp;          // floor(0.018 x rate)
    int longRamp;           // floor(0.045 x rate)
    int tapGlide;           // rate x 0.0045, nearest
};

// Zero and negative rates are raised to 8000, NaN and infinity fall back to 44100, and a rate
// above 768000 is held there. Rates in between are kept as they are.
const PreparationCase preparationCases[] {
    { 0.0, 8000.0, 2249, 144, 360, 36 },
    { -44100.0, 8000.0, 2249, 144, 360, 36 },
    { std::numeric_limits<double>::quiet_NaN(), 44100.0, 12357, 793, 1984, 198 },
    { std::numeric_limits<double>::infinity(), 44100.0, 12357, 793, 1984, 198 },
    { 22050.0, 22050.0, 6183, 396, 992, 99 },
    { 44100.0, 44100.0, 12357, 793, 1984, 198 },
    { 48000.0, 48000.0, 13449, 863, 2160, 216 }, // 0.018 x 48000 falls just below 864
    { 96000.0, 96000.0, 26889, 1727, 4320, 432 },
    { 192000.0, 192000.0, 53769, 3455, 8640, 864 },
    { 1000000.0, 768000.0, 215049, 13823, 34560, 3456 },
};

// The range test relies on the order of the ramp indices: a ramp inserted between twelveTap and
// dryAuditionGate is expected to be long, and one placed elsewhere short.
bool isLongRamp(int index)
{
    return index == ramp::feedbackTame || index == ramp::feedbackSuperTame || (index >= ramp::twelveTap && index <= ramp::dryAuditionGate);
}
} // namespace

TEST(EnginePreparation, SizesBuffersRampsAndGlidesForTheRate)
{
    for (const auto& c : preparationCases)
    {
        SCOPED_TRACE(testing::Message() << "host rate " << c.hostRate);
        // A new processor for each row keeps buffers and tuning from the previous rate out of the
        // result.
        JorvQNTAudioProcessor processor;
        processor.prepareToPlay(c.hostRate, 512);

        const auto& engine = processor.getAudioEngine().getEngineState();
        EXPECT_EQ(engine.sampleRate, c.preparedRate);

        const auto& chorus = processor.getAudioEngine().getChorusEngine();
        for (const auto& line : chorus.engines.delayLines)
        {
            EXPECT_EQ(line.buffer.size(), c.delayLineLength);
            EXPECT_EQ(line.writeIndex, 0);
        }

        for (int i = 0; i < ramp::count; ++i)
            EXPECT_EQ(engine.ramps[i].rampLength, isLongRamp(i) ? c.longRamp : c.shortRamp) << "ramp " << i;

        // The braces hold pointers, so the loop visits the two glide sets in place; both must have
        // the same type for this to compile.
        for (const auto* glides : { &chorus.engines.customTapGlides, &chorus.engines.patternTapGlides })
            for (const auto& side : *glides)
                for (const auto& glide : side)
                    EXPECT_EQ(glide.rampLength, c.tapGlide);
    }
}

TEST(EnginePreparation, TunesFeedbackAndInputFilters)
{
    struct Case
    {
        // Only the lowest rate reaches the proportional limit of the feedback lowpass: 0.45 x 8000
        // is 3600, while 0.45 x 44100 is 19845 and is cut to 12000.
        double rate;
        float feedbackLowpassHz; // min(0.45 rate, 12000)
        float inputLowpassHz;    // 0.43 rate
    };
    const Case cases[] { { 8000.0, 3600.0f, 3440.0f }, { 44100.0, 12000.0f, 18963.0f }, { 96000.0, 12000.0f, 41280.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        JorvQNTAudioProcessor processor;
        processor.prepareToPlay(c.rate, 512);

        for (const auto& section : processor.getAudioEngine().getChorusEngine().engines.feedbackLowpass)
            EXPECT_NEAR(section.cutoffHz, c.feedbackLowpassHz, 0.01f);
        // The highpass cutoff is a fixed frequency, so it must come out the same at each rate in
        // the table.
        for (const auto& section : processor.getAudioEngine().getChorusEngine().engines.feedbackHighpass)
            EXPECT_EQ(section.cutoffHz, 24.0f);

        const auto& engine = processor.getAudioEngine().getEngineState();
        // Both filter sets must get identical tuning.
        for (const auto* filters : { &engine.inputFilters, &engine.envelopeInputFilters })
            for (const auto& filter : *filters)
            {
                EXPECT_NEAR(filter.lowA.cutoffHz, c.inputLowpassHz, 0.01f);
                EXPECT_NEAR(filter.lowB.cutoffHz, c.inputLowpassHz, 0.01f);
                EXPECT_EQ(filter.high.cutoffHz, 12.0f);
                // Preparation must leave the filter memory at zero as well as set the cutoffs.
                EXPECT_EQ(filter.lowA.state1, 0.0f);
                EXPECT_EQ(filter.high.state2, 0.0f);
            }
    }
}

TEST(EnginePreparation, ComputesTheSmoothingCoefficientTable)
{
    struct Case
    {
        double rate;
        // The number in each name is the time constant T in milliseconds. For 36 ms at 48000, T x
        // rate is 1728 samples, and 1 - e^(-1/1728) gives 0.0005785.
        float dezipper36ms, glide14ms, lfoEdge2_5ms, inputFastPole4_5ms;
    };
    // c(T) = 1 - e^(-1 / (T rate)), p(T) = e^(-1 / (T rate)), single precision.
    const Case cases[] {
        { 44100.0, 0.00062968326f, 0.0016183844f, 0.0090292837f, 0.99497362f },
        { 48000.0, 0.00057853629f, 0.0014869886f, 0.0082987074f, 0.99538107f },
        { 96000.0, 0.00028930999f, 0.00074377088f, 0.0041579982f, 0.99768786f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        const auto coefficients = SmoothingCoefficients::forSampleRate(c.rate);
        // The tolerance is absolute: 2e-7 is about 0.035 percent of the 48000 value here, but
        // close to single-precision resolution for the pole near 1.
        EXPECT_NEAR(coefficients.levelDezipper, c.dezipper36ms, 2e-7f);
        EXPECT_NEAR(SmoothingCoefficients::smoothing(0.014, c.rate), c.glide14ms, 2e-7f); // the tap-map glide's
        EXPECT_NEAR(coefficients.lfoEdge, c.lfoEdge2_5ms, 2e-7f);
        EXPECT_NEAR(coefficients.inputFastPole, c.inputFastPole4_5ms, 2e-7f);
    }

    // The output stage's level followers take the larger of their rise and
    // fall steps, which needs them to rise at least as fast as they fall; the
    // makeup gain takes the smaller, and falls at least as fast as it rises.
    for (const double rate : { 1.0, 8000.0, 22050.0, 44100.0, 192000.0, 768000.0, 1.0e7 })
    {
        const auto coefficients = SmoothingCoefficients::forSampleRate(rate);
        // With attack 0.5 and release 0.1, a rise from 0 to 1 offers steps 0.5 and 0.1, and the
        // larger is the attack. A fall from 1 to 0 offers -0.5 and -0.1, and the larger is the
        // release. Equal coefficients are allowed, since both steps then agree.
        EXPECT_GE(coefficients.wetPeakAttack, coefficients.wetPeakRelease) << rate;
        EXPECT_GE(coefficients.rmsAttack, coefficients.rmsRelease) << rate;
        EXPECT_GE(coefficients.makeupFall, coefficients.makeupRise) << rate;
    }

    // Before the first preparation every coefficient is 1.
    const SmoothingCoefficients unprepared;
    // A smoothing coefficient of 1 covers the whole distance to the target in one step.
    EXPECT_EQ(unprepared.levelDezipper, 1.0f);
    EXPECT_EQ(unprepared.makeupFall, 1.0f);
}

TEST(EnginePreparation, RampsStartAtTheirTargets)
{
    JorvQNTAudioProcessor processor;
    // Set before preparation, so the ramp has to take 100 as its current value instead of gliding
    // there from the default.
    setPlainParameter(processor, "delay", 100.0f);
    processor.prepareToPlay(48000.0, 512);

    const auto& ramps = processor.getAudioEngine().getEngineState().ramps;
    EXPECT_FALSE(ramps[ramp::delay].isGliding());
    EXPECT_FLOAT_EQ(ramps[ramp::delay].value(), 100.0f);
    EXPECT_FLOAT_EQ(ramps[ramp::dryAuditionGate].value(), 1.0f);
}

TEST(EnginePreparation, ResetReturnsTheEngineToSilenceAndKeepsTheTuning)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);

    // Play something through, leave requests and ramps in flight.
    setPlainParameter(processor, "delay", 10.0f);
    // This run of 256 is shorter than the 863-sample short ramp, so a delay glide begun here is
    // still unfinished when reset is called.
    processConstant(processor, 256, 0.5f, -0.5f);
    processor.getAudioEngine().raiseWetFlushRequest(2);

    processor.reset();

    const auto& engine = processor.getAudioEngine().getEngineState();
    EXPECT_EQ(engine.sampleRate, 48000.0);
    // The rate and ramp length survive the reset, while the glide ends at its target of 10 and
    // does not return to the value it started from.
    EXPECT_EQ(engine.ramps[ramp::delay].rampLength, 863);
    EXPECT_FALSE(engine.ramps[ramp::delay].isGliding());
    EXPECT_FLOAT_EQ(engine.ramps[ramp::delay].value(), 10.0f);
    EXPECT_FALSE(engine.silentChange.valid);
    EXPECT_FALSE(engine.transportWasPlaying);
    // The request raised just before the reset must be dropped, or it would carry over into the
    // next playback.
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 0);

    for (const auto& filter : engine.inputFilters)
    {
        EXPECT_EQ(filter.lowA.state1, 0.0f);
        EXPECT_EQ(filter.lowB.state1, 0.0f);
        EXPECT_EQ(filter.high.state1, 0.0f);
        EXPECT_EQ(filter.high.state2, 0.0f);
        EXPECT_GT(filter.lowA.coefficient, 0.0f); // tuning kept
    }

    const auto& chorus = processor.getAudioEngine().getChorusEngine();
    // The flag reports cleared contents; the sizes checked next show that the lines keep their
    // full length for 48000.
    EXPECT_TRUE(chorus.engines.delayLinesClear);
    for (const auto& line : chorus.engines.delayLines)
        EXPECT_EQ(line.buffer.size(), 13449u);
    EXPECT_EQ(chorus.output.getMakeupGain(), 1.0f);

    const auto input = processor.getAudioEngine().getInputLevelMeter();
    const auto output = processor.getAudioEngine().getOutputLevelMeter();
    EXPECT_EQ(input.left, 0.0f);
    EXPECT_EQ(output.right, 0.0f);
    EXPECT_FALSE(input.leftClipped || input.rightClipped || output.leftClipped || output.rightClipped);
    EXPECT_FALSE(processor.getAudioEngine().getAudioActivity().valid);

    const auto& clock = processor.getAudioEngine().getStandaloneMidiClockState();
    EXPECT_EQ(clock.sampleClock, 0u);
    EXPECT_FALSE(clock.detected);
}

TEST(EnginePreparation, SecondPreparationAtAnotherRateRetunesEverything)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(44100.0, 512);
    processConstant(processor, 64, 0.25f, 0.25f);
    processor.prepareToPlay(96000.0, 4096);

    const auto& engine = processor.getAudioEngine().getEngineState();
    EXPECT_EQ(engine.sampleRate, 96000.0);
    EXPECT_EQ(engine.ramps[ramp::mix].rampLength, 1727);
    EXPECT_EQ(processor.getAudioEngine().getChorusEngine().engines.delayLines[1].buffer.size(), 26889u);
}

namespace
{
// Written out by hand: the smallest power of two that brings the control
// rate to 4 kHz or below.
struct IntervalCase
{
    double sampleRate;
    int interval;
};

// A control rate of exactly 4000 is accepted, so 8000 stops at 2 and 64000 at 16. At 11025, an
// interval of 2 would give 5512.5, so it moves on to 4 and gets 2756.25.
constexpr IntervalCase intervalCases[] = {
    { 8000.0, 2 },    { 11025.0, 4 },   { 16000.0, 4 },   { 22050.0, 8 },   { 32000.0, 8 },
    { 44100.0, 16 },  { 48000.0, 16 },  { 64000.0, 16 },  { 88200.0, 32 },  { 96000.0, 32 },
    { 176400.0, 64 }, { 192000.0, 64 }, { 352800.0, 128 }, { 384000.0, 128 }, { 768000.0, 256 },
};
} // namespace

TEST(ControlInterval, EachRateGetsTheIntervalThatKeepsTheControlRateBetweenTwoAndFourKilohertz)
{
    for (const auto& c : intervalCases)
    {
        SCOPED_TRACE(c.sampleRate);
        const int interval = controlIntervalFor(c.sampleRate);
        EXPECT_EQ(interval, c.interval);
        const double controlRate = c.sampleRate / interval;
        EXPECT_LE(controlRate, 4000.0);
        // The lower bound is strict: at 2000 or less, half the interval would already have met the
        // 4000 limit, so the chosen one would not be the smallest.
        EXPECT_GT(controlRate, 2000.0);
    }
}

TEST(ControlInterval, ARequestedIntervalReplacesTheRatesOwnAndZeroOrLessAsksForIt)
{
    EXPECT_EQ(effectiveControlInterval(0, 48000.0), 16);
    EXPECT_EQ(effectiveControlInterval(-3, 96000.0), 32);
    EXPECT_EQ(effectiveControlInterval(1, 48000.0), 1);
    // A positive request is used as given, without rounding to a power of two; only the upper
    // limit changes it, as the next check shows.
    EXPECT_EQ(effectiveControlInterval(7, 48000.0), 7);
    EXPECT_EQ(effectiveControlInterval(100000, 48000.0), maxControlInterval);
}
