#include "plugin/core/ParameterIds.h"
#include "plugin/engine/ControlInterval.h"
#include "plugin/modulation/LfoOscillator.h"
#include "plugin/modulation/LfoColumnRanges.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using namespace jorv::qnt;

namespace
{
using jorv::qnt::test::testSampleRate;
using jorv::qnt::test::bitsOf;

LfoStepRates ratesAt(double sampleRate)
{
    const auto c = [sampleRate](double seconds) { return std::clamp(1.0f - std::exp(-1.0f / static_cast<float>(seconds * sampleRate)), 0.0f, 1.0f); };
    return { sampleRate, c(0.0025), c(0.024), c(0.040) };
}

LfoRuntimeValues lfo(int wave, float speed, float depth = 127.0f, int trigger = triggerFree)
{
    LfoRuntimeValues v;
    v.page = 1.0f;
    v.wave = static_cast<float>(wave);
    v.speed = speed;
    v.depth = depth;
    v.trigger = static_cast<float>(trigger);
    return v;
}

// Runs an LFO for n samples and returns its outputs.
struct LfoRun
{
    LfoOscillatorState state = freshLfoState(0);
    LfoStepRates rates = ratesAt(testSampleRate);
    HostTiming timing;
    int index = 0;

    float step(const LfoRuntimeValues& v, bool trigger = false, bool playReset = false, double beat = 0.0)
    {
        return stepLfo(state, index, v, timing, v.sync >= 0.5f, trigger, playReset, beat, rates);
    }

    std::vector<float> run(const LfoRuntimeValues& v, int n)
    {
        std::vector<float> out;
        for (int i = 0; i < n; ++i)
            out.push_back(step(v));
        return out;
    }
};

// Cycles per second of a run: sign changes of (output - mid) over time.
double measuredHz(const std::vector<float>& out, double sampleRate, float mid = 0.0f)
{
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < out.size(); ++i)
        if ((out[i - 1] <= mid) != (out[i] <= mid))
        {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    if (crossings < 3)
        return 0.0;
    return (crossings - 1) / 2.0 / ((last - first) / sampleRate);
}

float freeRate(float speed) { return 0.035f * std::pow(320.0f, speed / 127.0f); }

// How far a float one-pole y += c (x - y) stepped sample by sample can stop
// short of a value x in [-1, 1]: once c |x - y| is under half an ulp of y
// (epsilon / 4 below 1), a step rounds to nothing. A closed form may go on to
// x; the de-click's landing within 1e-6 comes on top.
float stalledOnePoleBound(float c)
{
    return std::numeric_limits<float>::epsilon() / (2.0f * c) + 1.0e-6f;
}
} // namespace

TEST(LfoWaves, ValuesAtKnownPhases)
{
    struct Case { int wave; float x; float expected; };
    const Case cases[] {
        { waveTri, 0.0f, 0.0f }, { waveTri, 0.25f, 1.0f }, { waveTri, 0.5f, 0.0f }, { waveTri, 0.75f, -1.0f }, { waveTri, 0.125f, 0.5f },
        { waveSin, 0.25f, 1.0f }, { waveSin, 0.75f, -1.0f },
        { waveSaw, 0.0f, -1.0f }, { waveSaw, 0.5f, 0.0f }, { waveSaw, 0.75f, 0.5f },
        { waveSqr, 0.0f, 1.0f }, { waveSqr, 0.49f, 1.0f }, { waveSqr, 0.5f, -1.0f },
        { waveExp, 0.0f, 0.0f }, { waveExp, 0.5f, 1.0f - std::pow(0.5f, 2.25f) },
        { waveRmp, 0.3f, 0.3f }, { waveRnd, 0.9f, 0.25f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(lfoWaveValue(c.wave, c.x, 0.25f), c.expected, 1.0e-5f) << c.wave << " at " << c.x;
}

TEST(LfoWaves, RandomStepsAreSeededPerLfo)
{
    // frac(sin(12.9898 + 78.233) x 43758.5453123) x 2 - 1, in double precision.
    const double x = std::sin(12.9898 + 78.233) * 43758.5453123;
    EXPECT_FLOAT_EQ(lfoRandom(1, 0), static_cast<float>((x - std::floor(x)) * 2.0 - 1.0));
    EXPECT_NE(lfoRandom(1, 0), lfoRandom(1, 1));
    EXPECT_EQ(freshLfoState(3).randomValue, lfoRandom(1, 3));
    EXPECT_EQ(freshLfoState(3).output, lfoRandom(1, 3));
}

TEST(LfoOneShot, StartsFromZeroAndHoldsItsEnd)
{
    struct Case { int wave; float progress; float offset; float expected; };
    const Case cases[] {
        { waveSin, 1.0f, 0.0f, 0.0f }, { waveRmp, 1.0f, 0.0f, 1.0f }, { waveExp, 1.0f, 0.0f, 1.0f },
        { waveSaw, 0.5f, 0.0f, 1.0f }, { waveSaw, 0.25f, 0.0f, 0.5f }, { waveSqr, 0.5f, 0.0f, -1.0f },
        { waveSqr, 0.25f, 0.0f, 0.0f }, { waveTri, 0.0f, 0.0f, 0.0f },
        { waveRmp, 1.0f, 64.0f / 127.0f, 0.0f }, { waveTri, 0.0f, 0.3f, 0.0f }, { waveRnd, 0.4f, 0.0f, -0.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(oneShotWaveValue(c.wave, c.progress, c.offset, -0.5f), c.expected, 1.0e-5f) << c.wave << " " << c.progress;
}

TEST(LfoSettings, SanitisingClampsAndDefaults)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    LfoRuntimeValues raw;
    raw.page = 1.0f;
    raw.dest = 40.0f;
    raw.multiplier = nan;
    raw.speed = -3.0f;
    raw.depth = 300.0f;
    raw.offset = nan;
    raw.sync = 0.5f;
    raw.playReset = 7.0f;
    const auto v = sanitiseLfoRuntimeValues(raw);
    EXPECT_EQ(v.dest, 27.0f);
    EXPECT_EQ(v.multiplier, 4.0f);
    EXPECT_EQ(v.speed, 0.0f);
    EXPECT_EQ(v.depth, 127.0f);
    EXPECT_EQ(v.offset, 0.0f);
    EXPECT_EQ(v.sync, 1.0f);
    EXPECT_EQ(v.playReset, 2.0f);

    raw.page = 8.0f;
    EXPECT_EQ(sanitiseLfoRuntimeValues(raw).dest, 5.0f);
    raw.page = 9.0f;
    EXPECT_EQ(sanitiseLfoRuntimeValues(raw).dest, 7.0f);
    raw.page = 3.0f;
    EXPECT_EQ(sanitiseLfoRuntimeValues(raw).dest, 10.0f);
}

// The router sanitises a record only where a step moves it: a record that is
// in range must come back bit for bit, whatever it was sanitised from.
TEST(LfoSettings, SanitisingTwiceChangesNoBit)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto record = [](std::initializer_list<std::pair<int, float>> columns, float sync, float playReset) {
        LfoRuntimeValues v;
        for (const auto& [column, value] : columns)
            v.column(column) = value;
        v.sync = sync;
        v.playReset = playReset;
        return v;
    };
    const LfoRuntimeValues cases[] {
        record({ { lfoPage, 8.5f }, { lfoDest, 27.0f }, { lfoSpeed, -0.0f }, { lfoPhase, -0.0f } }, 0.49f, -1.0f),
        record({ { lfoPage, 9.5f }, { lfoDest, 8.0f }, { lfoDepth, -inf }, { lfoOffset, inf } }, nan, nan),
        record({ { lfoPage, nan }, { lfoDest, 40.0f }, { lfoWave, 6.5f }, { lfoMult, 12.0f }, { lfoTrig, -2.0f } }, inf, 2.5f),
        record({ { lfoPage, 1.0f }, { lfoDest, 26.99f }, { lfoSlew, 127.0001f }, { lfoInterlace, 1.0e30f } }, -0.0f, 1.0f),
        record({ { lfoPage, -3.0f }, { lfoDest, nan }, { lfoMult, nan }, { lfoPhase, -500.0f } }, 1.0f, 0.0f),
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto once = sanitiseLfoRuntimeValues(cases[i]);
        const auto twice = sanitiseLfoRuntimeValues(once);
        for (int column = 0; column < numLfoColumns; ++column)
            EXPECT_EQ(bitsOf(twice.column(column)), bitsOf(once.column(column)))
                << "case " << i << ", column " << column;
        EXPECT_EQ(bitsOf(twice.sync), bitsOf(once.sync)) << "case " << i;
        EXPECT_EQ(bitsOf(twice.playReset), bitsOf(once.playReset)) << "case " << i;
    }
}

// The routing moves one column of an in-range record and brings only that
// column back; over hostile values of every column it must give exactly what
// sanitising the whole record gives.
TEST(LfoSettings, SanitisingOneMovedColumnMatchesSanitisingTheRecord)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float hostile[] { nan, -nan, inf, -inf, 0.0f, -0.0f, 1.0e-45f, -1.0e-45f, 0.5f, -0.5f, 126.99999f, 127.0f,
                            127.00001f, -127.0f, -127.00001f, 128.0f, -128.0f, 1.0e30f, -1.0e30f, 63.5f, -63.5f, 4.0f, 11.5f };
    std::vector<LfoRuntimeValues> records;
    for (int k = 0; k < 40; ++k)
    {
        LfoRuntimeValues v;
        for (int c = 0; c < numLfoColumns; ++c)
            v.column(c) = hostile[(size_t) (k * 7 + c * 3) % std::size(hostile)] * (k % 3 == 0 ? 0.37f : 1.0f);
        v.sync = hostile[(size_t) k % std::size(hostile)];
        v.playReset = static_cast<float>(k % 4) - 0.5f;
        records.push_back(sanitiseLfoRuntimeValues(v));
    }

    for (const auto& inRange : records)
        for (int column = 0; column < numLfoColumns; ++column)
            for (const float value : hostile)
            {
                auto moved = inRange;
                moved.column(column) = value;
                const auto whole = sanitiseLfoRuntimeValues(moved);
                sanitiseLfoColumn(moved, column);
                for (int c = 0; c < numLfoColumns; ++c)
                    ASSERT_EQ(bitsOf(moved.column(c)), bitsOf(whole.column(c))) << "column " << column << " to " << value << ", field " << c;
                ASSERT_EQ(bitsOf(moved.sync), bitsOf(whole.sync));
                ASSERT_EQ(bitsOf(moved.playReset), bitsOf(whole.playReset));
            }
}

TEST(LfoRate, FreeRatesAndMultipliers)
{
    struct Case { float speed; int multiplier; double expectedHz; };
    const Case cases[] {
        { 127.0f, 4, 11.2 }, { 64.0f, 4, freeRate(64.0f) }, { 40.0f, 6, 2.0 * freeRate(40.0f) }, { 90.0f, 2, 0.5 * freeRate(90.0f) },
    };
    for (const auto& c : cases)
    {
        LfoRun r;
        auto v = lfo(waveSqr, c.speed);
        v.multiplier = static_cast<float>(c.multiplier);
        const int n = static_cast<int>(testSampleRate * std::max(2.0, 8.0 / c.expectedHz));
        EXPECT_NEAR(measuredHz(r.run(v, n), testSampleRate), c.expectedHz, c.expectedHz * 0.01) << c.speed << " x" << c.multiplier;
    }
}

TEST(LfoRate, SyncedRatesFollowTempoDivisionAndMultiplier)
{
    // Speed 67 picks row nearest((67 - 1) x 32/126) = 17: "1/4".
    struct Case { double bpm; int multiplier; double expectedHz; };
    const Case cases[] { { 120.0, 4, 2.0 }, { 60.0, 4, 1.0 }, { 90.0, 6, 3.0 }, { 150.0, 2, 1.25 }, { 500.0, 4, 5.0 } };
    for (const auto& c : cases)
    {
        LfoRun r;
        r.timing.bpm = c.bpm;
        auto v = lfo(waveSqr, 67.0f);
        v.sync = 1.0f;
        v.multiplier = static_cast<float>(c.multiplier);
        EXPECT_NEAR(measuredHz(r.run(v, static_cast<int>(testSampleRate * 6)), testSampleRate), c.expectedHz, c.expectedHz * 0.01) << c.bpm;
    }
    EXPECT_DOUBLE_EQ(lfoDivisionWholeNotes(67.0f), 0.25);
    EXPECT_DOUBLE_EQ(lfoDivisionWholeNotes(0.5f), 16.0);
    EXPECT_DOUBLE_EQ(lfoDivisionWholeNotes(0.0f), 0.0);
}

TEST(LfoRate, FastestRateIsClampedAndSpeedZeroStops)
{
    LfoRun r;
    auto v = lfo(waveSqr, 127.0f);
    v.multiplier = 11.0f; // 716.8 Hz before the clamp
    r.run(v, 10);
    EXPECT_FLOAT_EQ(r.state.smoothedRateHz, 80.0f);

    // Speed 0 glides to 0 Hz within about 40 ms and freezes the phase.
    LfoRun s;
    s.run(lfo(waveTri, 64.0f), 1000);
    s.run(lfo(waveTri, 0.0f), static_cast<int>(testSampleRate));
    EXPECT_EQ(s.state.smoothedRateHz, 0.0f);
    const float frozen = s.state.cyclePhase;
    s.run(lfo(waveTri, 0.0f), 1000);
    EXPECT_EQ(s.state.cyclePhase, frozen);
}

TEST(LfoOutput, DepthOffsetAndStartingHalf)
{
    // A square starts with its positive half; depth -127 inverts; depth 0 gives nothing.
    struct Case { float depth; float offset; int wave; float firstExpected; };
    const Case cases[] {
        { 127.0f, 0.0f, waveSqr, 1.0f }, { -127.0f, 0.0f, waveSqr, -1.0f }, { 0.0f, 0.0f, waveSqr, 0.0f },
        { 63.5f, 0.0f, waveSqr, 0.5f }, { 127.0f, -63.5f, waveSqr, 0.5f }, { 127.0f, 63.5f, waveTri, 0.5f },
    };
    for (const auto& c : cases)
    {
        LfoRun r;
        auto v = lfo(c.wave, 64.0f, c.depth);
        v.offset = c.offset;
        EXPECT_NEAR(r.step(v), c.firstExpected, 1.0e-5f) << c.depth << " " << c.offset;
    }

    // A negative depth does not invert RND.
    LfoRun a, b;
    const auto up = a.run(lfo(waveRnd, 100.0f, 127.0f), 4000);
    const auto down = b.run(lfo(waveRnd, 100.0f, -127.0f), 4000);
    for (size_t i = 0; i < up.size(); i += 97)
        EXPECT_FLOAT_EQ(up[i], down[i]);
}

TEST(LfoTriggers, ModesAnswerTriggers)
{
    // Trig is silent at its offset until the first trigger, then restarts at phase 0.
    {
        LfoRun r;
        auto v = lfo(waveSaw, 64.0f, 127.0f, triggerTrig);
        v.offset = 31.75f;
        EXPECT_NEAR(r.step(v), 0.25f, 1.0e-6f);
        r.run(v, 100);
        EXPECT_EQ(r.state.cyclePhase, 0.0f);
        r.step(v, true);
        EXPECT_TRUE(r.state.triggered);
        r.run(v, 2000);
        EXPECT_GT(r.state.cyclePhase, 0.0f);
        r.step(v, true);
        EXPECT_NEAR(r.state.cyclePhase, freeRate(64.0f) / testSampleRate, 1.0e-7);
        EXPECT_EQ(r.state.restartMarkerHold, lfoRestartHoldSamples(testSampleRate));
    }
    // Hold outputs the value sampled at the trigger while its phase runs on.
    {
        LfoRun r;
        const auto v = lfo(waveSin, 127.0f, 127.0f, triggerHold);
        r.run(v, 1000);
        EXPECT_EQ(r.step(v), 0.0f);
        r.run(v, 250); // 1250 samples at 11.2 Hz
        const float sampled = std::sin(6.2831855f * r.state.cyclePhase);
        const float held = r.step(v, true);
        EXPECT_NEAR(held, sampled, 1.0e-4f);
        for (const float x : r.run(v, 3000))
            EXPECT_NEAR(x, held, 1.0e-6f);
        EXPECT_NEAR(r.state.sampleMarkerValue, held, 1.0e-6f);
        EXPECT_EQ(r.state.sampleMarkerHold, lfoSampleHoldSamples(testSampleRate) - 3000);
    }
    // One runs a single cycle from 0 and holds its end; Half stops after half a cycle.
    struct Case { int trigger; int wave; float end; };
    const Case oneShots[] { { triggerOne, waveSin, 0.0f }, { triggerOne, waveRmp, 1.0f }, { triggerHalf, waveSqr, -1.0f }, { triggerHalf, waveSaw, 1.0f } };
    for (const auto& c : oneShots)
    {
        LfoRun r;
        const auto v = lfo(c.wave, 127.0f, 127.0f, c.trigger);
        r.run(v, 100);
        r.step(v, true);
        EXPECT_TRUE(r.state.oneShotRunning);
        r.run(v, static_cast<int>(testSampleRate / 11.2) + 10);
        EXPECT_FALSE(r.state.oneShotRunning);
        const auto tail = r.run(v, static_cast<int>(testSampleRate * 0.3));
        EXPECT_NEAR(tail.back(), c.end, 1.0e-4f) << c.trigger << " " << c.wave;
    }
    // Free ignores triggers.
    LfoRun r;
    const auto v = lfo(waveTri, 64.0f);
    r.run(v, 500);
    const float before = r.state.cyclePhase;
    r.step(v, true);
    EXPECT_GT(r.state.cyclePhase, before);
}

TEST(LfoPlayReset, StartAndCenterRestartTheCycle)
{
    LfoRun r;
    auto v = lfo(waveSaw, 64.0f);
    v.playReset = 1.0f;
    r.run(v, 3000);
    r.step(v, false, true);
    EXPECT_NEAR(r.state.cyclePhase, freeRate(64.0f) / testSampleRate, 1.0e-7);
    EXPECT_EQ(r.state.restartMarkerHold, lfoRestartHoldSamples(testSampleRate));

    // Center on a saw starts at phase 0.5, so the output starts at the offset.
    LfoRun c;
    v.playReset = 2.0f;
    v.offset = 25.4f;
    c.run(v, 3000);
    EXPECT_NEAR(c.step(v, false, true), 0.2f, 1.0e-3f);
    EXPECT_NEAR(c.state.cyclePhase, 0.5 + freeRate(64.0f) / testSampleRate, 1.0e-6);

    // The centre point is taken back by the phase offset: a TRI a quarter
    // cycle ahead restarts its cycle at 0.75, where the visible phase is 0.
    LfoRun t;
    auto tri = lfo(waveTri, 64.0f);
    tri.playReset = 2.0f;
    tri.phase = 31.75f;
    t.run(tri, 3000);
    t.step(tri, false, true);
    EXPECT_NEAR(t.state.cyclePhase, 0.75 + freeRate(64.0f) / testSampleRate, 1.0e-6);
    EXPECT_NEAR(t.state.restartMarkerPhase, 0.0f, 1.0e-6f);

    // Off ignores the restart.
    LfoRun o;
    v.playReset = 0.0f;
    o.run(v, 3000);
    const float before = o.state.cyclePhase;
    o.step(v, false, true);
    EXPECT_GT(o.state.cyclePhase, before);
}

TEST(LfoInterlace, GatesTheSecondHalfOfEachInterlaceCycle)
{
    // Interlace 127 at a 1 Hz LFO gates at 32 Hz: off half of the time.
    LfoRun r;
    auto v = lfo(waveRmp, 127.0f * std::log(1.0f / 0.035f) / std::log(320.0f));
    v.interlace = 127.0f;
    v.offset = 127.0f; // a constant 1 so only the gate shows
    const auto out = r.run(v, static_cast<int>(testSampleRate));
    EXPECT_NEAR(measuredHz(out, testSampleRate, 0.5f), 32.0, 0.5);
    // After the first tenth of a second (the de-click starts from 1) the gate is shut half of the time.
    int low = 0;
    for (size_t i = 4800; i < out.size(); ++i)
        low += out[i] < 0.5f ? 1 : 0;
    EXPECT_NEAR(low / (testSampleRate - 4800.0), 0.5, 0.01);
}

TEST(LfoSlew, SlewSlowsJumps)
{
    LfoRun plain, slewed;
    auto v = lfo(waveSqr, 127.0f);
    auto s = v;
    s.slew = 127.0f; // 0.5 s
    plain.run(v, 2142);
    slewed.run(s, 2142);
    // 2000 samples after the first fall the plain square is well on its way
    // down (24 ms de-click), the one slewed over 0.5 s has barely moved.
    const float a = plain.run(v, 2000).back();
    const float b = slewed.run(s, 2000).back();
    EXPECT_LT(a, -0.5f);
    EXPECT_GT(b, 0.5f);
}

// The slew is a one-pole of time 1.5 ms + 498.5 ms x (slew / 127)^2 on the
// unslewed output; its weight is kept between samples, so it must follow a
// new slew setting or sample rate at the very next sample. Compared bit for
// bit with the one-pole worked out afresh at every sample.
TEST(LfoSlew, FollowsItsOnePoleExactlyAsTheSettingAndTheSampleRateChange)
{
    struct Segment
    {
        float slew;
        double sampleRate;
        int samples;
    };
    const Segment segments[] {
        { 30.0f, 48000.0, 3000 },  { 30.5f, 48000.0, 1500 }, // the setting moves
        { 30.5f, 44100.0, 1500 },                            // only the sample rate moves
        { 127.0f, 44100.0, 1500 }, { 0.0f, 44100.0, 300 },   // off, then on again
        { 64.0f, 96000.0, 3000 },  { 1.0f, 96000.0, 1500 },
    };
    for (const int wave : { waveTri, waveSqr })
    {
        LfoRun plain, slewed;
        float reference = 0.0f;
        bool referenceStarted = false;
        int sample = 0;
        for (const auto& segment : segments)
        {
            plain.rates = slewed.rates = ratesAt(segment.sampleRate);
            auto unslewed = lfo(wave, 100.0f);
            auto withSlew = unslewed;
            withSlew.slew = segment.slew;
            const float k = segment.slew / 127.0f;
            const float time = k <= 1.0e-4f ? 0.0f : 0.0015f + 0.4985f * k * k;
            const float rate = static_cast<float>(segment.sampleRate);
            for (int i = 0; i < segment.samples; ++i, ++sample)
            {
                const float x = plain.step(unslewed);
                if (time > 0.0f && referenceStarted)
                {
                    reference += (x - reference) * (1.0f - std::exp(-1.0f / (rate * time)));
                    if (std::fabs(x - reference) <= 1.0e-6f)
                        reference = x;
                }
                else
                {
                    reference = x;
                    referenceStarted = true;
                }
                const float y = slewed.step(withSlew);
                ASSERT_EQ(y, std::clamp(reference, -1.0f, 1.0f)) << "wave " << wave << ", sample " << sample << ", slew " << segment.slew;
            }
        }
    }
}

TEST(LfoPreview, MatchesTheNextStepWithoutAdvancing)
{
    LfoRun r;
    const auto v = lfo(waveTri, 90.0f, 100.0f);
    r.run(v, 777);
    const auto before = r.state;
    const float preview = previewLfoOutput(r.state, v, r.rates);
    EXPECT_EQ(r.state.cyclePhase, before.cyclePhase);
    EXPECT_FLOAT_EQ(preview, r.step(v));
}

TEST(LfoTransport, SyncedFreeLfoSnapsToTheGridOnAJump)
{
    LfoRun r;
    r.timing.bpm = 120.0;
    r.timing.ppqValid = true;
    r.timing.playing = true;
    r.timing.beatsPerSample = 120.0 / (60.0 * testSampleRate);
    auto v = lfo(waveSaw, 67.0f); // 1/4: one beat per cycle
    v.sync = 1.0f;
    double beat = 10.3;
    for (int i = 0; i < 100; ++i, beat += r.timing.beatsPerSample)
        r.step(v, false, false, beat);
    // The first locked sample only records: the phase is the LFO's own.
    EXPECT_NEAR(r.state.cyclePhase, 100 * 2.0 / testSampleRate, 1.0e-5);
    r.step(v, false, false, 37.75); // a locate forward
    EXPECT_NEAR(r.state.cyclePhase, 0.75 + 2.0 / testSampleRate, 1.0e-5);
}

// A step remembers what it works out from the settings; a step whose settings,
// tempo, sync or sample rate moved must give exactly what a step working
// everything out afresh gives, whichever input moved.
TEST(LfoOscillator, RememberedSettingsFollowEveryInputBitForBit)
{
    struct Change
    {
        const char* name;
        void (*apply)(LfoRuntimeValues&, HostTiming&, LfoStepRates&, int k);
    };
    const Change changes[] {
        { "speed", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.speed = 40.0f + static_cast<float>(k % 7) * 9.5f; } },
        { "multiplier", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.multiplier = static_cast<float>(k % 12); } },
        { "wave", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.wave = static_cast<float>(k % 7); } },
        { "trigger", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.trigger = static_cast<float>(k % 5); } },
        { "phase", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.phase = static_cast<float>(k % 9) * 14.0f; } },
        { "offset", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.offset = static_cast<float>(k % 5) * 30.0f - 60.0f; } },
        { "interlace", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.interlace = static_cast<float>(k % 4) * 40.0f; } },
        { "slew", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.slew = static_cast<float>(k % 3) * 60.0f; } },
        { "depth", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.depth = static_cast<float>(k % 5) * 60.0f - 127.0f; } },
        { "play reset", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.playReset = static_cast<float>(k % 3); } },
        { "sync", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.sync = static_cast<float>(k % 2); } },
        { "tempo", [](LfoRuntimeValues& v, HostTiming& t, LfoStepRates&, int k) { v.sync = 1.0f; v.interlace = 70.0f; t.bpm = 60.0 + 17.0 * (k % 6); } },
        { "sample rate", [](LfoRuntimeValues&, HostTiming&, LfoStepRates& r, int k) { r.sampleRate = k % 2 == 0 ? 48000.0 : 96000.0; } },
        // The wave moves parts worked out with other fields: the depth (RND drops its sign)
        // and the centre a play reset starts from.
        { "wave under a negative depth", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.depth = -90.0f; v.wave = static_cast<float>(k % 7); } },
        { "wave with a centre reset", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) {
              v.playReset = 2.0f;
              v.phase = 33.0f;
              v.wave = static_cast<float>(k % 7);
          } },
        // Inputs that move together, each now and then, the way routed modulation moves them.
        { "synced interlace", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) { v.sync = 1.0f; v.interlace = static_cast<float>(k % 4) * 40.0f + 10.0f; } },
        { "depth, then speed", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates&, int k) {
              v.depth = static_cast<float>(k % 5) * 60.0f - 127.0f;
              v.speed = 40.0f + static_cast<float>(k / 3 % 4) * 9.5f;
          } },
        { "tempo with speed and interlace", [](LfoRuntimeValues& v, HostTiming& t, LfoStepRates&, int k) {
              v.sync = 1.0f;
              v.speed = 50.0f + static_cast<float>(k % 3) * 20.0f;
              v.interlace = static_cast<float>(k / 2 % 3) * 30.0f + 5.0f;
              t.bpm = 60.0 + 17.0 * (k / 5 % 6);
          } },
        { "slew with the sample rate", [](LfoRuntimeValues& v, HostTiming&, LfoStepRates& r, int k) {
              v.slew = static_cast<float>(k % 3) * 60.0f;
              r.sampleRate = k / 4 % 2 == 0 ? 48000.0 : 44100.0;
          } },
    };

    for (const auto& change : changes)
    {
        LfoRuntimeValues v = lfo(waveSin, 70.0f, 100.0f);
        v.slew = 30.0f;
        v.interlace = 20.0f;
        LfoRun remembered, afresh;
        for (int n = 0; n < 4000; ++n)
        {
            const int k = n / 97; // every input holds for a while, then moves
            change.apply(v, remembered.timing, remembered.rates, k);
            change.apply(v, afresh.timing, afresh.rates, k);
            const bool trigger = n % 331 == 0, playReset = n % 503 == 0;
            afresh.state.derived.valid = false;
            const float a = remembered.step(v, trigger, playReset, n * 0.001);
            const float b = afresh.step(v, trigger, playReset, n * 0.001);
            ASSERT_EQ(bitsOf(a), bitsOf(b)) << change.name << " at sample " << n;
        }
    }
}

// The phase wrap skips its floor inside (0, 1); over hostile phases it must
// give exactly x - floor(x) (0 where that rounds up to 1 or x is not finite).
TEST(LfoOscillator, PhaseWrapMatchesTheFloorFormulaBitForBit)
{
    const auto reference = [](float x) {
        if (! std::isfinite(x))
            return 0.0f;
        const float w = x - std::floor(x);
        return w >= 1.0f ? 0.0f : w;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float below1 = std::nextafter(1.0f, 0.0f);
    std::vector<float> phases { 0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, below1, -below1, std::nextafter(1.0f, 2.0f), 1.5f, 2.0f,
                                1.0e-45f, -1.0e-45f, std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(),
                                1.0e-8f, -1.0e-8f, 0.75f + 1.0e-7f, 12345.678f, -12345.678f, 1.0e30f, -1.0e30f, inf, -inf,
                                std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN() };
    for (int k = 0; k < 2000; ++k)
        phases.push_back(std::ldexp(static_cast<float>(k * 7919 % 4093) - 2046.0f, -11 + k % 14));
    for (const float x : phases)
        EXPECT_EQ(bitsOf(wrapLfoPhase(x)), bitsOf(reference(x))) << "phase " << x;
}

// A preview takes its settings-only values from the state when its last step
// had the same settings; with other settings, or none remembered, it works
// them out. Every way must give the same bits.
TEST(LfoPreview, RememberedSettingsGiveTheSameBitsAsWorkingThemOut)
{
    std::vector<LfoRuntimeValues> settings;
    for (int k = 0; k < 60; ++k)
    {
        LfoRuntimeValues v = lfo(k % 7, 20.0f + static_cast<float>(k) * 1.7f, static_cast<float>(k % 9) * 31.75f - 127.0f, k % 5);
        v.phase = static_cast<float>(k % 6) * 25.4f - 20.0f;
        v.offset = static_cast<float>(k % 11) * 23.0f - 127.0f;
        v.interlace = k % 4 == 0 ? 0.0f : static_cast<float>(k % 4) * 40.5f;
        v.slew = k % 3 == 0 ? 0.0f : static_cast<float>(k) * 2.1f;
        v.sync = static_cast<float>(k % 2);
        v.depth = k % 13 == 0 ? -0.0f : v.depth;
        settings.push_back(sanitiseLfoRuntimeValues(v));
    }
    const LfoStepRates rates = ratesAt(testSampleRate);
    for (size_t i = 0; i < settings.size(); ++i)
    {
        LfoRun r;
        const auto& v = settings[i];
        const auto& other = settings[(i + 1) % settings.size()];
        for (int n = 0; n < 300; ++n)
        {
            r.step(n % 2 == 0 ? v : other, n % 37 == 0, n % 101 == 0);
            auto forgotten = r.state;
            forgotten.derived.valid = false;
            const float remembered = previewLfoOutput(r.state, v, rates);
            ASSERT_EQ(bitsOf(remembered), bitsOf(previewLfoOutput(forgotten, v, rates))) << "settings " << i << " sample " << n;
            ASSERT_EQ(bitsOf(previewLfoOutput(r.state, other, rates)), bitsOf(previewLfoOutput(forgotten, other, rates)))
                << "settings " << i << " sample " << n;
        }
    }
}

// Routed modulation hands a preview settings that differ from its last step's
// in a column or two; the parts of the columns that held come from the state,
// the others are worked out. Whichever column moved, by whatever amount, the
// preview must give the bits of one working everything out.
TEST(LfoPreview, SettingsMovedFromTheLastStepGiveTheSameBitsAsWorkingThemOut)
{
    struct Move
    {
        const char* name;
        void (*apply)(LfoRuntimeValues&, LfoStepRates&, int k);
    };
    const Move moves[] {
        { "wave", [](LfoRuntimeValues& v, LfoStepRates&, int k) { v.wave = static_cast<float>((k + 1) % 7); } },
        { "wave, rounding to the same", [](LfoRuntimeValues& v, LfoStepRates&, int k) { v.wave += 0.25f * static_cast<float>(k % 2 + 1); } },
        { "trigger", [](LfoRuntimeValues& v, LfoStepRates&, int k) { v.trigger = static_cast<float>((k + 2) % 5); } },
        { "phase", [](LfoRuntimeValues& v, LfoStepRates&, int k) { v.phase = static_cast<float>(k % 9) * 14.5f - 10.0f; } },
        { "offset", [](LfoRuntimeValues& v, LfoStepRates&, int k) { v.offset = static_cast<float>(k % 5) * 50.0f - 110.0f; } },
        { "interlace", [](LfoRuntimeValues& v, LfoStepRates&, int k) { v.interlace = static_cast<float>(k % 4) * 40.0f; } },
        { "slew", [](LfoRuntimeValues& v, LfoStepRates&, int k) { v.slew = static_cast<float>(k % 4) * 35.0f; } },
        { "depth", [](LfoRuntimeValues& v, LfoStepRates&, int k) { v.depth = static_cast<float>(k % 5) * 60.0f - 127.0f; } },
        { "sample rate", [](LfoRuntimeValues&, LfoStepRates& r, int k) { r = ratesAt(k % 2 == 0 ? 44100.0 : 96000.0); } },
        { "wave and depth", [](LfoRuntimeValues& v, LfoStepRates&, int k) {
              v.wave = static_cast<float>((k + 3) % 7);
              v.depth = -v.depth;
          } },
        { "phase and slew", [](LfoRuntimeValues& v, LfoStepRates&, int k) {
              v.phase = static_cast<float>(k % 7) * 17.0f;
              v.slew = 20.0f + static_cast<float>(k % 3) * 40.0f;
          } },
    };

    for (const auto& move : moves)
        for (int k = 0; k < 14; ++k)
        {
            LfoRuntimeValues v = lfo(k % 7, 45.0f + static_cast<float>(k) * 3.0f, k % 2 == 0 ? 100.0f : -100.0f, k % 5);
            v.phase = 20.0f;
            v.offset = 15.0f;
            v.interlace = k % 3 == 0 ? 0.0f : 50.0f;
            v.slew = k % 4 == 0 ? 0.0f : 45.0f;
            v = sanitiseLfoRuntimeValues(v);
            LfoRun r;
            for (int n = 0; n < 700; ++n)
            {
                r.step(v, n % 97 == 0, n % 211 == 0);
                if (n % 7 != 0)
                    continue;
                LfoRuntimeValues moved = v;
                LfoStepRates rates = r.rates;
                move.apply(moved, rates, k + n);
                moved = sanitiseLfoRuntimeValues(moved);
                auto forgotten = r.state;
                forgotten.derived.valid = false;
                ASSERT_EQ(bitsOf(previewLfoOutput(r.state, moved, rates)), bitsOf(previewLfoOutput(forgotten, moved, rates)))
                    << move.name << ", settings " << k << ", sample " << n;
            }
        }
}

// At a control point the engine advances each LFO over the samples since the
// previous point, whose outputs nobody reads, and the point's own sample with
// its events. Whatever the settings, the point's output and the state left
// behind must be those of stepping every sample: the run may leave out work
// only where no later sample can see it. Over the run lengths points leave
// between them, mixed as a block mixes them (intervals, one a sample short
// before the block's last sample, none after it; odd lengths around MIDI
// events; long ones), at three rates, with the rate gliding now and then and
// triggers and play resets on some points.
TEST(LfoOscillator, AStateOnlyRunBetweenPointsLeavesWhatSteppingEverySampleLeaves)
{
    struct Case
    {
        const char* name;
        int wave;
        float speed, offset, interlace, slew, phase;
        int trigger;
        bool closedForm = false; // the run takes the chain's one-pole in closed form
        float playReset = 0.0f;
    };
    const Case cases[] {
        { "sine", waveSin, 90.0f, 0.0f, 0.0f, 0.0f, 0.0f, triggerFree },
        { "slow sine", waveSin, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f, triggerFree },
        { "triangle with offset and phase", waveTri, 120.0f, 40.0f, 0.0f, 0.0f, 33.0f, triggerFree },
        { "saw (de-clicked)", waveSaw, 110.0f, 0.0f, 0.0f, 0.0f, 0.0f, triggerFree, true },
        { "square (de-clicked), reset to its start", waveSqr, 100.0f, -20.0f, 0.0f, 0.0f, 0.0f, triggerFree, true, 1.0f },
        { "exponential (de-clicked)", waveExp, 95.0f, 0.0f, 0.0f, 0.0f, 0.0f, triggerFree },
        { "ramp (de-clicked), reset to its centre", waveRmp, 95.0f, 0.0f, 0.0f, 0.0f, 90.0f, triggerFree, true, 2.0f },
        { "saw with an offset (clamped: stepped)", waveSaw, 110.0f, 30.0f, 0.0f, 0.0f, 0.0f, triggerFree },
        { "square through a slew", waveSqr, 100.0f, 0.0f, 0.0f, 40.0f, 0.0f, triggerFree },
        { "random steps", waveRnd, 127.0f, 0.0f, 0.0f, 0.0f, 0.0f, triggerFree, true, 1.0f },
        { "sine through the interlace gate", waveSin, 80.0f, 0.0f, 60.0f, 0.0f, 0.0f, triggerFree },
        { "sine through a slew", waveSin, 110.0f, 0.0f, 0.0f, 40.0f, 0.0f, triggerFree },
        { "triangle, retriggered", waveTri, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, triggerTrig },
        { "sine held", waveSin, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, triggerHold, false, 1.0f },
        { "one-shot triangle", waveTri, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, triggerOne },
    };
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const int interval : { 1, 2, 7, 15, 16, 32, 64, 255 })
            for (const auto& c : cases)
            {
                LfoRuntimeValues v = lfo(c.wave, c.speed, 90.0f, c.trigger);
                v.offset = c.offset;
                v.interlace = c.interlace;
                v.slew = c.slew;
                v.phase = c.phase;
                v.playReset = c.playReset;
                LfoRun everySample, runs;
                everySample.rates = runs.rates = ratesAt(sampleRate);
                // The closed form's one-pole up to rounding (the table below holds
                // it to that); everything else bit for bit.
                const float rounding = c.closedForm ? stalledOnePoleBound(runs.rates.fast) : 0.0f;
                const int points = std::min(600, 40000 / interval);
                for (int point = 0; point < points; ++point)
                {
                    // The speed moves now and then, so some runs find the rate still gliding.
                    v.speed = c.speed - static_cast<float>(point / 150 % 2) * 30.0f;
                    const bool trigger = point % 97 == 5, playReset = point % 131 == 70;
                    const int between = point % 9 == 7 ? std::max(interval - 2, 0) : point % 9 == 8 ? 0 : interval - 1;
                    for (int k = 0; k < between; ++k)
                        everySample.step(v);
                    const float expected = everySample.step(v, trigger, playReset);
                    const float got = stepLfoToPoint(runs.state, runs.index, v, runs.timing, false, 0, between, trigger, playReset, 0.0,
                                                     runs.rates);
                    const auto where = [&] {
                        return ::testing::Message() << c.name << " at " << sampleRate << " Hz, interval " << interval << ", point " << point;
                    };
                    const auto& a = runs.state;
                    const auto& b = everySample.state;
                    ASSERT_NEAR(got, expected, rounding) << where();
                    for (const auto& [field, name] : { std::pair { &LfoOscillatorState::smoothedOutput, "de-click" },
                                                       std::pair { &LfoOscillatorState::slewState, "slew" },
                                                       std::pair { &LfoOscillatorState::output, "random smoothing" } })
                        ASSERT_NEAR(a.*field, b.*field, rounding) << where() << ", " << name;
                    for (const auto& [field, name] : { std::pair { &LfoOscillatorState::cyclePhase, "phase" },
                                                       std::pair { &LfoOscillatorState::randomValue, "random value" },
                                                       std::pair { &LfoOscillatorState::interlacePhase, "gate phase" },
                                                       std::pair { &LfoOscillatorState::displayPhase, "shown phase" },
                                                       std::pair { &LfoOscillatorState::smoothedRateHz, "rate" } })
                        ASSERT_EQ(bitsOf(a.*field), bitsOf(b.*field)) << where() << ", " << name;
                    ASSERT_EQ(a.randomStep, b.randomStep) << where();
                    ASSERT_EQ(a.restartMarkerHold, b.restartMarkerHold) << where();
                }
            }
}

// A run up to a point with no edge inside takes a square, a random step, a
// saw or a ramp through the chain's one-pole in closed form; a run with an
// edge inside steps. Against stepping every sample, over every run length the
// interval leaves (the point included; and 1, 2, 3 and 256) at four rates, over three
// cycles so edges, wraps and draws fall inside runs: phase, draws and shown
// phase bit for bit, the one-pole within what float stepping rounds away. A
// power one off moves the one-pole by c |x - y| (up to 2c after an edge), an
// edge missed on a run's last sample by 2c: both many times the bound.
TEST(LfoOscillator, ARunTakesHeldAndClimbingWavesThroughTheOnePoleAsSteppingDoes)
{
    struct Case
    {
        const char* name;
        int wave;
        float speed, offset, phase;
    };
    const Case cases[] {
        { "square", waveSqr, 127.0f, 0.0f, 0.0f },
        { "square with offset and phase", waveSqr, 118.0f, -20.0f, 33.0f },
        { "saw", waveSaw, 127.0f, 0.0f, 0.0f },
        { "saw with phase", waveSaw, 112.0f, 0.0f, 50.0f },
        { "ramp", waveRmp, 124.0f, 0.0f, 90.0f },
        { "random steps", waveRnd, 127.0f, 0.0f, 0.0f },
        { "random steps with offset", waveRnd, 115.0f, 30.0f, 0.0f },
    };
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const int stretch : { 0, 1, 2, 7, 15, 31, 63, 255 })
            for (const auto& c : cases)
            {
                LfoRuntimeValues v = lfo(c.wave, c.speed, 127.0f);
                v.offset = c.offset;
                v.phase = c.phase;
                LfoRun everySample, runs;
                everySample.rates = runs.rates = ratesAt(sampleRate);
                const float bound = stalledOnePoleBound(c.wave == waveRnd ? runs.rates.edge : runs.rates.fast);
                // Three cycles, so every edge falls in some run.
                const int points = static_cast<int>(3.0 * sampleRate / freeRate(c.speed)) / (stretch + 1) + 1;
                for (int point = 0; point < points; ++point)
                {
                    for (int k = 0; k < stretch; ++k)
                        everySample.step(v);
                    const float expected = everySample.step(v);
                    const float got = stepLfoToPoint(runs.state, runs.index, v, runs.timing, false, 0, stretch, false, false, 0.0, runs.rates);
                    const auto& a = runs.state;
                    const auto& b = everySample.state;
                    const auto where = [&] {
                        return ::testing::Message() << c.name << " at " << sampleRate << " Hz, runs of " << stretch << ", point " << point;
                    };
                    ASSERT_EQ(bitsOf(a.cyclePhase), bitsOf(b.cyclePhase)) << where();
                    ASSERT_EQ(a.randomStep, b.randomStep) << where();
                    ASSERT_EQ(bitsOf(a.randomValue), bitsOf(b.randomValue)) << where();
                    ASSERT_EQ(bitsOf(a.displayPhase), bitsOf(b.displayPhase)) << where();
                    ASSERT_NEAR(a.smoothedOutput, b.smoothedOutput, bound) << where();
                    ASSERT_NEAR(a.output, b.output, bound) << where();
                    ASSERT_NEAR(a.slewState, b.slewState, bound) << where();
                    ASSERT_NEAR(got, expected, bound) << where();
                }
            }
}

// An LFO advanced point by point, with the runs between points as blocks
// leave them, against a reference that steps every sample in double from the
// oscillator's rules alone (rate glide, modes, gate, smoothings, markers,
// transport lock), while the rate glides up and down most of the time.
namespace lfo_runs
{
namespace qnt = jorv::qnt;

constexpr double pi = 3.14159265358979323846;

double unitClamp(double x) { return std::clamp(x, -1.0, 1.0); }
double wrap(double x) { return x - std::floor(x); }
double coefficient(double seconds, double fs) { return 1.0 - std::exp(-1.0 / (seconds * fs)); }

// frac(sin(k 12.9898 + (i + 1) 78.233) 43758.5453123) 2 - 1, kept as a float.
double randomDraw(std::int64_t k, int lfo)
{
    const double x = std::sin(static_cast<double>(k) * 12.9898 + (lfo + 1) * 78.233) * 43758.5453123;
    return static_cast<float>((x - std::floor(x)) * 2.0 - 1.0);
}

struct ReferenceSettings
{
    int wave = qnt::waveSin, trigger = qnt::triggerFree;
    double offset = 0.0, interlace = 0.0, slewSeconds = 0.0, depth = 1.0, phase = 0.0, multiplier = 1.0;
    bool synced = false;
    double divisionWholeNotes = 0.25, gateDivisionWholeNotes = 0.25; // synced
};

struct ReferenceLfo
{
    ReferenceSettings set;
    double fs = 48000.0;
    int index = 0;

    double phase = 0.0, randomValue = 0.0, output = 0.0, smoothed = 0.0, slewed = 0.0, rate = 0.0, held = 0.0, gate = 0.0;
    double lastBeats = 0.0;
    std::int64_t step = 0;
    int restartHold = 0, sampleHold = 0;
    bool rateKnown = false, smoothedKnown = false, slewKnown = false, locked = false, oneShot = false, triggered = false;
    // Whether a wrap, an edge or an end fell within rounding of its threshold
    // since this was last cleared: a float step may then take it a sample apart.
    bool nearEdge = false;

    double wave(double x) const
    {
        switch (set.wave)
        {
            case qnt::waveTri: return x < 0.25 ? 4.0 * x : (x < 0.75 ? 2.0 - 4.0 * x : 4.0 * x - 4.0);
            case qnt::waveSin: return std::sin(2.0 * pi * x);
            case qnt::waveSaw: return 2.0 * x - 1.0;
            case qnt::waveSqr: return x < 0.5 ? 1.0 : -1.0;
            case qnt::waveExp: return 1.0 - std::pow(1.0 - x, 2.25);
            case qnt::waveRmp: return x;
            default: return unitClamp(randomValue);
        }
    }

    double oneShotValue(double progress) const
    {
        if (set.wave == qnt::waveRnd)
            return unitClamp(randomValue);
        if (set.phase == 0.0)
        {
            if (set.wave == qnt::waveExp || set.wave == qnt::waveRmp)
                return wave(progress);
            return progress >= 1.0 ? 0.0 : unitClamp(wave(progress) - wave(0.0));
        }
        return progress >= 1.0 ? 0.0 : unitClamp(wave(wrap(progress + set.phase)) - wave(set.phase));
    }

    double target(double speed, double bpm) const
    {
        if (speed <= 0.0)
            return 0.0;
        const double base =
            set.synced ? std::clamp(bpm / (240.0 * set.divisionWholeNotes), 0.0005, 80.0) : 0.035 * std::pow(320.0, speed / 127.0);
        return std::clamp(base * set.multiplier, 0.0005, 80.0);
    }

    void note(double distance) { nearEdge = nearEdge || std::fabs(distance) < 1.0e-5; }

    void draw()
    {
        ++step;
        randomValue = randomDraw(step + 1, index);
    }

    // One sample; returns the output.
    double advance(double speed, const qnt::HostTiming& timing, double beat, bool trigger)
    {
        const double bpm = timing.bpm;
        const double goal = target(speed, bpm);
        if (! rateKnown)
            rate = goal, rateKnown = true;
        else if (std::fabs(goal - (rate += (goal - rate) * coefficient(0.040, fs))) <= 1.0e-6)
            rate = goal;
        const double r = std::clamp(rate, 0.0, 80.0), inc = r / fs;
        restartHold = std::max(restartHold - 1, 0);
        sampleHold = std::max(sampleHold - 1, 0);

        if (set.trigger == qnt::triggerFree && set.synced && timing.ppqValid && timing.playing)
        {
            const double b = std::max(timing.beatsPerSample, 1.0e-9), jump = beat - lastBeats;
            if (locked && (jump < -4.0 * b || jump > std::max(64.0 * b, 1.0 / 32.0)))
            {
                const double cycle = 4.0 * set.divisionWholeNotes / set.multiplier;
                phase = wrap(beat / cycle);
                gate = 0.0;
                slewKnown = false;
                if (set.wave == qnt::waveRnd)
                {
                    step = static_cast<std::int64_t>(std::floor(beat / cycle));
                    randomValue = randomDraw(step + 1, index);
                }
            }
            lastBeats = beat;
            locked = true;
        }
        else
            locked = false;

        const int restart = static_cast<int>(std::lround(0.18 * fs)), sample = static_cast<int>(std::lround(0.24 * fs));
        if (trigger && set.trigger != qnt::triggerFree)
        {
            triggered = true;
            if (set.trigger == qnt::triggerHold)
            {
                held = wave(wrap(set.phase + phase));
                if (set.wave == qnt::waveRnd)
                    output = unitClamp(held + set.offset);
                sampleHold = sample;
            }
            else
            {
                phase = 0.0;
                oneShot = set.trigger != qnt::triggerTrig;
                restartHold = restart;
                if (set.wave == qnt::waveRnd)
                    draw();
            }
        }

        const auto run = [&]
        {
            const double p = phase + inc;
            note(p - 1.0);
            if (set.wave == qnt::waveRnd && p >= 1.0)
                draw();
            phase = wrap(p);
        };
        double value = held;
        if (set.trigger == qnt::triggerFree || (set.trigger == qnt::triggerTrig && triggered))
        {
            const double shown = wrap(set.phase + phase);
            note(shown - 0.5);
            note(std::min(shown, 1.0 - shown));
            value = wave(wrap(set.phase + phase));
            run();
        }
        else if (set.trigger == qnt::triggerHold)
            run();
        else if (set.trigger != qnt::triggerTrig && oneShot)
        {
            const double end = set.trigger == qnt::triggerOne ? 1.0 : 0.5;
            note(phase + inc - end);
            if (phase + inc >= end)
            {
                phase = end;
                oneShot = false;
                value = held = oneShotValue(end);
            }
            else
            {
                value = oneShotValue(phase);
                phase += inc;
            }
        }

        double x = unitClamp(value + set.offset);
        if (set.interlace > 0.0)
        {
            const double gateHz = set.synced ? std::clamp(bpm / (240.0 * set.gateDivisionWholeNotes), 0.0005, 80.0)
                                             : (31.0 * set.interlace + 1.0) * std::max(r, 0.25);
            const double g = gate + gateHz / fs;
            note(g - 1.0);
            gate = wrap(g);
            note(gate - 0.5);
            if (gate >= 0.5)
                x = 0.0;
        }
        if (set.wave == qnt::waveRnd)
            x = output = output + (x - output) * coefficient(0.0025, fs);
        const bool declick = set.wave == qnt::waveSaw || set.wave == qnt::waveSqr || set.wave == qnt::waveExp || set.wave == qnt::waveRmp
                             || set.interlace > 0.0 || set.trigger == qnt::triggerOne || set.trigger == qnt::triggerHalf;
        if (declick && smoothedKnown)
        {
            smoothed += (x - smoothed) * coefficient(0.024, fs);
            if (std::fabs(x - smoothed) <= 1.0e-6)
                smoothed = x;
        }
        else
            smoothed = x, smoothedKnown = true;
        double s = unitClamp(smoothed);
        if (set.slewSeconds > 0.0 && slewKnown)
        {
            slewed += (s - slewed) * coefficient(set.slewSeconds, fs);
            if (std::fabs(s - slewed) <= 1.0e-6)
                slewed = s;
            s = unitClamp(slewed);
        }
        else
            slewed = s, slewKnown = true;
        return s * set.depth;
    }
};

// The distance of two phases around the cycle.
double cycleDistance(double a, double b)
{
    const double d = std::fabs(wrap(a) - wrap(b));
    return std::min(d, 1.0 - d);
}

// The points of a host's blocks: every interval from the block's start, the
// block's last sample, and now and then an event's own sample.
std::vector<int> pointsOfBlock(int blockSize, int interval, int eventAt)
{
    std::vector<int> points;
    for (int i = 0; i < blockSize; i += interval)
        points.push_back(i);
    if (eventAt > 0 && eventAt < blockSize)
        points.push_back(eventAt);
    points.push_back(blockSize - 1);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}
} // namespace lfo_runs

// Phases follow the reference to float accumulation (half an ulp of a phase
// below 1, 2^-25, per sample; the gate 2e-3 more, its rate a product of
// rounded terms up to 32 times the LFO's), the rate to 1e-5; the output and
// the smoothings to 0.03: a wrap, edge or gate flip that rounding moves by one
// sample moves a smoothing by at most twice its one-sample weight
// (c(2.5 ms) <= 0.0091 at 44.1 kHz). Draws, markers and the one-shot flag
// exactly, except at a point whose run had one of those within rounding.
TEST(LfoReferenceRuns, PointsOfGlidingRunsFollowTheRulesOfEverySample)
{
    struct Case
    {
        const char* name;
        lfo_runs::ReferenceSettings set;
        float speedLow, speedHigh;
        int triggerEvery; // points between triggers (0: none)
        bool transport = false;
        double startBeat = 3.0; // far beats: the run steps each sample whole
    };
    const auto with = [](int wave, int trigger, double offset, double interlace, double slewSeconds, double phase)
    {
        lfo_runs::ReferenceSettings s;
        s.wave = wave;
        s.trigger = trigger;
        s.offset = offset;
        s.interlace = interlace;
        s.slewSeconds = slewSeconds;
        s.phase = phase;
        s.depth = 0.75;
        return s;
    };
    const Case cases[] {
        { "sine", with(waveSin, triggerFree, 0.0, 0.0, 0.0, 0.0), 70.0f, 127.0f, 0 },
        { "triangle with offset and phase", with(waveTri, triggerFree, 0.2, 0.0, 0.0, 0.3), 80.0f, 120.0f, 0 },
        { "saw", with(waveSaw, triggerFree, 0.0, 0.0, 0.0, 0.0), 90.0f, 127.0f, 0 },
        { "square through gate and slew", with(waveSqr, triggerFree, -0.1, 0.4, 0.02, 0.0), 60.0f, 110.0f, 0 },
        { "exponential through a slew", with(waveExp, triggerFree, 0.0, 0.0, 0.05, 0.5), 80.0f, 127.0f, 0 },
        { "ramp through the gate", with(waveRmp, triggerFree, 0.0, 0.7, 0.0, 0.0), 75.0f, 115.0f, 0 },
        { "random steps", with(waveRnd, triggerFree, 0.0, 0.0, 0.0, 0.0), 100.0f, 127.0f, 0 },
        { "random steps through gate and slew", with(waveRnd, triggerFree, 0.1, 0.3, 0.01, 0.0), 100.0f, 127.0f, 0 },
        { "sine retriggered", with(waveSin, triggerTrig, 0.0, 0.2, 0.004, 0.0), 90.0f, 120.0f, 37 },
        { "random retriggered", with(waveRnd, triggerTrig, 0.0, 0.0, 0.0, 0.0), 90.0f, 120.0f, 23 },
        { "exponential held", with(waveExp, triggerHold, 0.0, 0.5, 0.03, 0.2), 90.0f, 127.0f, 41 },
        { "random held", with(waveRnd, triggerHold, 0.0, 0.0, 0.0, 0.0), 110.0f, 127.0f, 29 },
        { "one-shot saw", with(waveSaw, triggerOne, 0.0, 0.0, 0.0, 0.0), 100.0f, 127.0f, 61 },
        { "one-shot sine with phase through the gate", with(waveSin, triggerOne, 0.0, 0.6, 0.01, 0.4), 100.0f, 127.0f, 53 },
        { "half-shot square", with(waveSqr, triggerHalf, 0.0, 0.0, 0.02, 0.0), 105.0f, 127.0f, 47 },
        { "half-shot random", with(waveRnd, triggerHalf, 0.0, 0.0, 0.0, 0.0), 105.0f, 127.0f, 31 },
        { "idle one-shot through the gate", with(waveTri, triggerOne, 0.3, 0.5, 0.02, 0.0), 90.0f, 127.0f, 0 },
        { "synced sine on a playing transport", with(waveSin, triggerFree, 0.0, 0.0, 0.0, 0.0), 50.0f, 90.0f, 0, true },
        { "synced random on a playing transport", with(waveRnd, triggerFree, 0.0, 0.0, 0.0, 0.0), 70.0f, 90.0f, 0, true },
        { "synced saw two million beats in", with(waveSaw, triggerFree, 0.0, 0.3, 0.0, 0.0), 60.0f, 60.0f, 0, true, 2.0e6 },
    };
    const int blockSizes[] { 128, 17, 1, 64, 512, 100, 33 };

    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        // The rate's own interval, and runs of up to 63 samples as the highest
        // rates leave them.
        for (const int interval : { controlIntervalFor(fs), 64 })
            for (const auto& c : cases)
            {
                const LfoStepRates rates { fs, static_cast<float>(lfo_runs::coefficient(0.0025, fs)),
                                           static_cast<float>(lfo_runs::coefficient(0.024, fs)),
                                           static_cast<float>(lfo_runs::coefficient(0.040, fs)) };
                LfoRuntimeValues v;
                v.page = 1.0f;
                v.wave = static_cast<float>(c.set.wave);
                v.trigger = static_cast<float>(c.set.trigger);
                v.offset = static_cast<float>(c.set.offset * 127.0);
                v.interlace = static_cast<float>(c.set.interlace * 127.0);
                v.depth = static_cast<float>(c.set.depth * 127.0);
                v.phase = static_cast<float>(c.set.phase * 127.0);
                v.sync = c.transport ? 1.0f : 0.0f;
                // Slew k^2 from its seconds, so the reference has the time itself.
                v.slew = c.set.slewSeconds > 0.0 ? static_cast<float>(127.0 * std::sqrt((c.set.slewSeconds - 0.0015) / 0.4985)) : 0.0f;

                lfo_runs::ReferenceLfo reference;
                reference.set = c.set;
                const float k = v.slew / 127.0f;
                reference.set.slewSeconds =
                    c.set.slewSeconds > 0.0 ? 0.0015 + 0.4985 * static_cast<double>(k) * static_cast<double>(k) : 0.0;
                reference.set.synced = c.transport;
                reference.fs = fs;
                reference.index = 2;
                reference.randomValue = reference.output = lfo_runs::randomDraw(1, 2);
                LfoOscillatorState state = freshLfoState(2);

                HostTiming timing;
                timing.bpm = 120.0;
                timing.ppqValid = timing.playing = c.transport;
                timing.beatsPerSample = timing.bpm / (60.0 * fs);
                timing.ppqPosition = c.startBeat;
                if (c.transport)
                {
                    v.speed = c.speedLow;
                    reference.set.divisionWholeNotes = lfoDivisionWholeNotes(v.speed);
                    reference.set.gateDivisionWholeNotes = lfoDivisionWholeNotes(v.interlace);
                }

                int point = 0, checked = 0, samples = 0;
                for (int block = 0; static_cast<double>(block) * 128.0 < 0.6 * fs; ++block)
                {
                    const int size = blockSizes[block % 7];
                    // The rate moves now and then (free LFOs: up and down between
                    // two speeds; synced ones keep their division), and the transport
                    // jumps back once.
                    if (! c.transport)
                        v.speed = (block / 9) % 2 == 0 ? c.speedHigh : c.speedLow;
                    if (c.transport && block == 40)
                        timing.ppqPosition -= 4.0;
                    int previous = -1;
                    for (const int at : lfo_runs::pointsOfBlock(size, interval, block % 5 == 2 ? 5 : -1))
                    {
                        const int between = at - previous - 1;
                        previous = at;
                        const bool trigger = c.triggerEvery > 0 && point % c.triggerEvery == 3;
                        reference.nearEdge = false;
                        double expected = 0.0;
                        for (int n = at - between; n <= at; ++n)
                            expected = reference.advance(v.speed, timing, beatPositionAt(timing, n), n == at && trigger);
                        const float got = stepLfoToPoint(state, 2, v, timing, c.transport, at - between, between, trigger, false,
                                                         beatPositionAt(timing, at), rates);
                        ++point;
                        samples += between + 1;
                        const double phaseBound = samples * 0x1p-25 + 1.0e-6;

                        const auto where = [&]
                        {
                            return ::testing::Message() << c.name << " at " << fs << " Hz, interval " << interval << ", block " << block
                                                        << " of " << size << " samples, point at " << at << " after " << between;
                        };
                        ASSERT_NEAR(got, expected, 0.03) << where();
                        ASSERT_NEAR(state.smoothedRateHz, reference.rate, 1.0e-5 * reference.rate + 1.0e-6) << where();
                        ASSERT_LT(lfo_runs::cycleDistance(state.cyclePhase, reference.phase), phaseBound) << where();
                        ASSERT_LT(lfo_runs::cycleDistance(state.displayPhase, reference.set.phase + reference.phase), phaseBound)
                            << where();
                        ASSERT_LT(lfo_runs::cycleDistance(state.interlacePhase, reference.gate), phaseBound + 2.0e-3) << where();
                        ASSERT_NEAR(state.smoothedOutput, reference.smoothed, 0.03) << where();
                        ASSERT_NEAR(state.slewState, reference.slewed, 0.03) << where();
                        ASSERT_NEAR(state.output, reference.output, 0.03) << where();
                        ASSERT_EQ(state.restartMarkerHold, reference.restartHold) << where();
                        ASSERT_EQ(state.sampleMarkerHold, reference.sampleHold) << where();
                        ASSERT_EQ(state.transportLocked, reference.locked) << where();
                        if (c.transport)
                            ASSERT_DOUBLE_EQ(state.lastTransportBeats, reference.lastBeats) << where();
                        if (reference.nearEdge)
                            continue;
                        ++checked;
                        ASSERT_EQ(state.randomStep, reference.step) << where();
                        ASSERT_FLOAT_EQ(state.randomValue, static_cast<float>(reference.randomValue)) << where();
                        ASSERT_EQ(state.oneShotRunning, reference.oneShot) << where();
                        ASSERT_NEAR(state.heldValue, reference.held, 1.0e-3) << where();
                    }
                    timing.ppqPosition += static_cast<double>(size) * timing.beatsPerSample;
                }
                // Nearly every point compared in full, and the output moved.
                EXPECT_GT(checked, point * 9 / 10) << c.name << " at " << fs;
            }
}
