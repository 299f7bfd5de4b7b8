#include "plugin/modulation/EnvelopeFollower.h"
#include "support/EnvelopeFollowerReference.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{

float poleOf(double ms) { return static_cast<float>(std::exp(-1.0 / (ms / 1000.0 * testSampleRate))); }

EnvRuntimeValues settingsWith(float threshold = 0.0f, float attack = 0.0f, float release = 0.0f, float hold = 0.0f)
{
    EnvRuntimeValues s;
    s.threshold = threshold;
    s.attack = attack;
    s.release = release;
    s.hold = hold;
    return s;
}

struct Detector
{
    EnvelopeDetector detector;
    int hits = 0;

    Detector()
    {
        detector.prepare(testSampleRate);
        detector.reset();
    }

    float run(float level, int samples, const EnvRuntimeValues& settings)
    {
        float out = 0.0f;
        for (int i = 0; i < samples; ++i)
        {
            const auto r = detector.process(level, level, settings);
            hits += r.hit ? 1 : 0;
            out = r.output;
        }
        return out;
    }
};
} // namespace

//==============================================================================
TEST(EnvelopeTimes, AttackReleaseAndSensitivityCoverTheirRanges)
{
    struct Case
    {
        float value;
        double attackMs, releaseMs, gainDb;
    };
    for (const auto& c : { Case { 0.0f, 0.25, 6.0, -24.0 }, Case { 127.0f, 250.0, 1500.0, 24.0 }, Case { 63.5f, 0.25 + 249.75 * std::pow(0.5, 2.15), 6.0 + 1494.0 * 0.25, 0.0 } })
    {
        EXPECT_NEAR(envelopeAttackCoefficient(c.value, testSampleRate), poleOf(c.attackMs), 2.0e-6f) << c.value;
        EXPECT_NEAR(envelopeReleaseCoefficient(c.value, testSampleRate), poleOf(c.releaseMs), 2.0e-6f) << c.value;
        EXPECT_NEAR(20.0 * std::log10(envelopeSensitivityGain(c.value)), c.gainDb, 1.0e-4) << c.value;
    }
    // A non-finite time counts as 1 ms; a rate that is no rate as 44.1 kHz.
    EXPECT_NEAR(envelopeAttackCoefficient(notANumber, testSampleRate), poleOf(1.0), 2.0e-6f);
    EXPECT_NEAR(envelopeAttackCoefficient(0.0f, 0.0), std::exp(-1.0 / (0.00025 * 44100.0)), 2.0e-6);
}

TEST(EnvelopeSettings, ClampPassBringsEveryFieldIntoRange)
{
    EnvRuntimeValues s;
    s.source = 9.4f;
    s.destinations = { -3.0f, 70.6f, notANumber, 12.5f };
    s.amounts = { 300.0f, -300.0f, notANumber, 5.0f };
    s.threshold = 200.0f; // a motion lane pushed it past the top
    s.sensitivity = notANumber;
    s.attack = notANumber;
    s.hold = -1.0f;
    s.release = notANumber;
    s.trigger = 3.0f;
    s.clampToRanges();
    EXPECT_EQ(s.source, 6.0f);
    EXPECT_EQ(s.destinations, (std::array<float, 4> { 0.0f, 70.0f, 0.0f, 12.0f }));
    EXPECT_EQ(s.amounts, (std::array<float, 4> { 127.0f, -127.0f, 0.0f, 5.0f }));
    EXPECT_EQ(s.threshold, 127.0f);
    EXPECT_EQ(s.sensitivity, 63.5f);
    EXPECT_EQ(s.attack, 18.0f);
    EXPECT_EQ(s.hold, 0.0f);
    EXPECT_EQ(s.release, 54.0f);
    EXPECT_EQ(s.trigger, 1.0f);
}

//==============================================================================
TEST(EnvelopeDetector, FollowsTheLevelAboveTheThreshold)
{
    Detector d;
    // Threshold 0, fastest times: the output settles on the level itself.
    EXPECT_NEAR(d.run(0.5f, 4800, settingsWith()), 0.5f, 1.0e-4f);
    EXPECT_LE(d.detector.detectorLevel, 1.0f);

    // Threshold 63.5 (0.5): a level of 0.75 is halfway up the gate.
    Detector gated;
    EXPECT_NEAR(gated.run(0.75f, 4800, settingsWith(63.5f)), 0.5f, 1.0e-3f);

    // Threshold 127 counts as 0.999 of full scale: a full-scale level barely opens it.
    Detector top;
    EXPECT_NEAR(top.run(0.99f, 4800, settingsWith(127.0f)), 0.0f, 1.0e-6f);
    EXPECT_NEAR(top.run(1.0f, 4800, settingsWith(127.0f)), 1.0f, 1.0e-3f);
    Detector nearTop;
    EXPECT_NEAR(nearTop.run(0.9995f, 4800, settingsWith(127.0f)), 0.5f, 1.0e-3f) << "halfway between 0.999 and full scale";
}

// A step from silence to a level, then silence again: the follower's level
// and output after the step and after the release, against the reference.
TEST(EnvelopeDetector, LevelAndOutputAfterAStepAndARelease)
{
    struct Case
    {
        const char* name;
        ReferenceEnvelopeSettings settings;
        float step;
        int stepSamples, releaseSamples;
    };
    const Case cases[] {
        { "middle times, no threshold", { 0.0, 63.5, 0.0, 63.5 }, 0.8f, 2400, 4800 },
        { "fast attack, slow release over a threshold of one half", { 63.5, 30.0, 0.0, 90.0 }, 0.9f, 4800, 9600 },
        { "the longest times", { 0.0, 127.0, 0.0, 127.0 }, 1.0f, 24000, 24000 },
        { "the fastest times", { 0.0, 0.0, 0.0, 0.0 }, 0.5f, 48, 480 },
        { "released inside a hold of a quarter second", { 20.0, 10.0, 63.5, 40.0 }, 0.7f, 4800, 6000 },
        { "released past a hold of a quarter second", { 20.0, 10.0, 63.5, 40.0 }, 0.7f, 4800, 20000 },
    };
    for (const auto& c : cases)
    {
        const auto& r = c.settings;
        const auto settings = settingsWith(static_cast<float>(r.threshold), static_cast<float>(r.attack), static_cast<float>(r.release),
                                           static_cast<float>(r.hold));
        Detector d;
        ReferenceEnvelopeFollower reference { testSampleRate };
        double expected = 0.0;
        for (int i = 0; i < c.stepSamples; ++i)
            expected = reference.step(c.step, -c.step, r);
        float out = d.run(c.step, c.stepSamples, settings);
        EXPECT_NEAR(d.detector.envelopeLevel, reference.level, 2.0e-5) << c.name << ", after the step";
        EXPECT_NEAR(out, expected, 2.0e-5) << c.name << ", after the step";

        for (int i = 0; i < c.releaseSamples; ++i)
            expected = reference.step(0.0, 0.0, r);
        out = d.run(0.0f, c.releaseSamples, settings);
        EXPECT_NEAR(d.detector.envelopeLevel, reference.level, 2.0e-5) << c.name << ", after the release";
        EXPECT_NEAR(out, expected, 2.0e-5) << c.name << ", after the release";
    }

    // The level alone is a one-pole pair worked by hand: D (1 - a^N) after N
    // samples of the step, times r^M after M of silence.
    const double a = std::exp(-1.0 / ((0.25 + 249.75 * std::pow(0.5, 2.15)) / 1000.0 * testSampleRate));
    const double r = std::exp(-1.0 / ((6.0 + 1494.0 * 0.25) / 1000.0 * testSampleRate));
    Detector d;
    d.run(0.8f, 2400, settingsWith(0.0f, 63.5f, 63.5f));
    EXPECT_NEAR(d.detector.envelopeLevel, 0.8 * (1.0 - std::pow(a, 2400)), 1.0e-4);
    d.run(0.0f, 4800, settingsWith(0.0f, 63.5f, 63.5f));
    EXPECT_NEAR(d.detector.envelopeLevel, 0.8 * (1.0 - std::pow(a, 2400)) * std::pow(r, 4800), 1.0e-4);
}

TEST(EnvelopeDetector, DetectorLevelNeverExceedsOne)
{
    Detector d;
    d.run(8.0f, 100, settingsWith());
    EXPECT_EQ(d.detector.detectorLevel, 1.0f);
    EXPECT_LE(d.detector.display().envelopeLevel, 1.0f);
}

// The level of a pair: the larger magnitude up to 1, a non-finite value
// heard as silence (the detector goes on, nothing is cleared).
TEST(EnvelopeDetector, DetectorLevelOfAPairHearsNonFiniteValuesAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float a, b, level;
    };
    for (const auto& c : { Case { -0.75f, 0.5f, 0.75f }, Case { 0.25f, -3.0f, 1.0f }, Case { nan, 0.25f, 0.25f },
                           Case { -0.5f, inf, 0.5f }, Case { -inf, nan, 0.0f }, Case { 1.0e30f, -0.0f, 1.0f } })
    {
        Detector d;
        d.run(0.5f, 10, settingsWith());
        const float before = d.detector.envelopeLevel;
        d.detector.process(c.a, c.b, settingsWith());
        EXPECT_EQ(d.detector.detectorLevel, c.level) << c.a << ", " << c.b;
        EXPECT_GT(d.detector.envelopeLevel, 0.0f) << "not cleared: " << c.a << ", " << c.b;
        EXPECT_EQ(d.detector.envelopeLevel > before, c.level > before) << c.a << ", " << c.b;
    }
}

TEST(EnvelopeDetector, OneHitPerTransientWithLockoutAndRearm)
{
    Detector d;
    const auto settings = settingsWith(20.0f);
    d.run(0.0f, 100, settings);
    d.run(1.0f, 240, settings); // 5 ms of a loud hit
    EXPECT_EQ(d.hits, 1);
    EXPECT_TRUE(d.detector.display().hit);

    // Silence for 20 ms, then a second hit inside the 60 ms lockout: nothing.
    d.run(0.0f, 960, settings);
    d.run(1.0f, 240, settings);
    EXPECT_EQ(d.hits, 1);

    // Long silence lets the transient fall and the lockout run out: a new hit fires.
    d.run(0.0f, 48000, settings);
    EXPECT_FALSE(d.detector.display().hit);
    d.run(1.0f, 240, settings);
    EXPECT_EQ(d.hits, 2);
}

// The lockout runs 60 ms from the hit (which fires within the first
// millisecond of a full-scale burst): a short burst starting 50 ms after the
// first one, when the transient has long fallen and the detector is armed
// again, fires nothing; one starting 70 ms after it fires.
TEST(EnvelopeDetector, TheLockoutLastsSixtyMillisecondsFromTheHit)
{
    struct Case
    {
        int secondBurstStartMs, secondBurstMs, hits;
    };
    for (const auto& c : { Case { 30, 2, 1 }, Case { 50, 2, 1 }, Case { 70, 2, 2 } })
    {
        Detector d;
        const auto settings = settingsWith(20.0f);
        d.run(0.0f, 100, settings);
        d.run(1.0f, 240, settings);
        ASSERT_EQ(d.hits, 1);
        d.run(0.0f, (c.secondBurstStartMs - 5) * 48, settings);
        d.run(1.0f, c.secondBurstMs * 48, settings);
        d.run(0.0f, 4800, settings);
        EXPECT_EQ(d.hits, c.hits) << "second burst at " << c.secondBurstStartMs << " ms";
    }
}

namespace
{
// The detector and the reference fed the same samples, attack 10 and release 40.
struct DetectorBesideReference
{
    EnvelopeDetector detector;
    ReferenceEnvelopeFollower reference { testSampleRate };
    EnvRuntimeValues settings;
    ReferenceEnvelopeSettings referenceSettings;

    explicit DetectorBesideReference(float threshold)
        : settings(settingsWith(threshold, 10.0f, 40.0f)), referenceSettings { threshold, 10.0, 0.0, 40.0 }
    {
        detector.prepare(testSampleRate);
        detector.reset();
    }

    EnvelopeDetector::Result step(double x)
    {
        reference.step(static_cast<float>(x), 0.0, referenceSettings);
        return detector.process(static_cast<float>(x), 0.0f, settings);
    }
};
} // namespace

// Drum-like bursts of several levels and spacings: the detector fires its
// hits at the same samples as the reference and shows the same transient.
TEST(EnvelopeDetector, HitsFallOnTheReferencesSamples)
{
    struct Burst
    {
        int startMs;
        float level;
    };
    const Burst bursts[] { { 10, 1.0f }, { 40, 0.9f }, { 90, 0.25f }, { 150, 0.6f }, { 185, 0.6f },
                           { 260, 0.12f }, { 330, 0.8f }, { 395, 0.35f }, { 470, 0.05f }, { 540, 1.0f } };
    for (const float threshold : { 20.0f, 5.0f, 0.0f })
    {
        DetectorBesideReference d(threshold);
        int hits = 0;
        for (int n = 0; n < 650 * 48; ++n)
        {
            // Each burst jumps to its level and decays with 8 ms.
            double x = 0.0;
            for (const auto& b : bursts)
                if (n >= b.startMs * 48)
                    x = std::max(x, b.level * std::exp(-(n - b.startMs * 48) / (0.008 * testSampleRate)));
            const auto r = d.step(x);
            ASSERT_EQ(r.hit, d.reference.hit) << "threshold " << threshold << " at sample " << n;
            ASSERT_EQ(d.detector.display().hit, d.reference.display > 0) << "threshold " << threshold << " at sample " << n;
            ASSERT_NEAR(d.detector.transientLevel, d.reference.transient, 1.0e-4) << "threshold " << threshold << " at sample " << n;
            hits += r.hit ? 1 : 0;
        }
        EXPECT_GE(hits, 4) << "threshold " << threshold;
        EXPECT_LT(hits, 10) << "threshold " << threshold << ": some bursts fall inside the lockout or the re-arm";
    }
}

// A steady ramp holds the transient at about its slope x (85 - 4.5) ms. A
// step to 0.3 fires a hit (threshold 20: hit level 20/127); the ramp rising
// on from there holds the transient at 0.048, 0.081, 0.097 or 0.109, that
// is 31 %, 51 %, 61 % or 69 % of the hit level, and a jump to full scale
// after 400 ms fires a second hit only where the detector re-armed below
// 55 %.
TEST(EnvelopeDetector, ReArmsOnlyOnceTheTransientFallsBelowFiftyFivePercent)
{
    struct Case
    {
        double slopePerSecond;
        int hits;
    };
    for (const auto& c : { Case { 0.6, 2 }, Case { 1.0, 2 }, Case { 1.2, 1 }, Case { 1.35, 1 } })
    {
        DetectorBesideReference d(20.0f);
        int hits = 0;
        for (int n = 0; n < 600 * 48; ++n)
        {
            const double t = n / testSampleRate;
            const double x = t < 0.01 ? 0.0 : t < 0.4 ? 0.3 + c.slopePerSecond * (t - 0.01) : 1.0;
            const auto r = d.step(x);
            ASSERT_EQ(r.hit, d.reference.hit) << "slope " << c.slopePerSecond << " at sample " << n;
            hits += r.hit ? 1 : 0;
        }
        EXPECT_EQ(hits, c.hits) << "slope " << c.slopePerSecond;
    }
}

// A hit's lockout lasts 0.06 s and its display 0.09 s in whole samples of
// the rate the detector was prepared for (44100 Hz for an unusable rate),
// counted here by hand: the sample of a hit is sample 0 of both.
TEST(EnvelopeDetector, LockoutAndDisplayLastTheirTimeInSamplesOfTheRate)
{
    struct Case
    {
        double rate;
        int lockoutSamples; // round(0.06 x rate)
        int displaySamples; // round(0.09 x rate)
    };
    const Case cases[] {
        { 48000.0, 2880, 4320 },
        { 44100.0, 2646, 3969 },
        { 96000.0, 5760, 8640 },
        { 32000.0, 1920, 2880 },
        { 0.0, 2646, 3969 },
    };
    const auto settings = settingsWith(0.0f);
    for (const auto& c : cases)
    {
        EnvelopeDetector detector;
        detector.prepare(c.rate);
        detector.reset();
        const auto step = [&](float level) { return detector.process(level, level, settings).hit; };

        int firstHit = 0;
        while (! step(1.0f))
            ++firstHit;
        ASSERT_LT(firstHit, 100) << c.rate;

        // Silence lets the transient fall and rearms the detector; the display
        // shows the hit until its last sample.
        int sample = 1;
        bool hitAgain = false;
        for (; sample < c.lockoutSamples / 4; ++sample)
            hitAgain = step(0.0f) || hitAgain;
        EXPECT_FALSE(hitAgain) << c.rate;

        // A loud input throughout: the next hit waits for the lockout's end.
        while (! step(1.0f) && sample < c.displaySamples)
            ++sample;
        EXPECT_EQ(sample, c.lockoutSamples) << c.rate;

        // The second hit started a new display: after it, silence shows the
        // hit for displaySamples - 1 more samples.
        for (int k = 1; k < c.displaySamples; ++k)
        {
            step(0.0f);
            ASSERT_TRUE(detector.display().hit) << c.rate << ", sample " << k;
        }
        step(0.0f);
        EXPECT_FALSE(detector.display().hit) << c.rate;
    }
}

TEST(EnvelopeDetector, HoldKeepsThePeakForItsTime)
{
    struct Case
    {
        float hold;
        int heldSamples;
    };
    for (const auto& c : { Case { 127.0f, 48000 }, Case { 63.5f, 12000 } })
    {
        Detector d;
        const auto settings = settingsWith(0.0f, 0.0f, 0.0f, c.hold);
        d.run(0.8f, 4800, settings);
        // The envelope falls within a few ms, but the output holds the peak.
        EXPECT_NEAR(d.run(0.0f, c.heldSamples - 10, settings), 0.8f, 1.0e-3f) << c.hold;
        EXPECT_LT(d.run(0.0f, 2000, settings), 0.01f) << c.hold;
    }
}

// The hold's length follows a new hold setting at once, and a new sample rate.
TEST(EnvelopeDetector, HoldLengthFollowsTheSettingAndTheRate)
{
    Detector d;
    d.run(0.8f, 4800, settingsWith(0.0f, 0.0f, 0.0f, 127.0f));
    // Hold switched off in the middle of a one-second hold: the output falls.
    EXPECT_LT(d.run(0.0f, 2000, settingsWith(0.0f, 0.0f, 0.0f, 0.0f)), 0.01f);

    // At half the rate the longest hold lasts half as many samples.
    d.detector.prepare(testSampleRate / 2.0);
    d.detector.reset();
    const auto settings = settingsWith(0.0f, 0.0f, 0.0f, 127.0f);
    d.run(0.8f, 2400, settings);
    EXPECT_NEAR(d.run(0.0f, 24000 - 10, settings), 0.8f, 1.0e-3f);
    EXPECT_LT(d.run(0.0f, 2000, settings), 0.01f);
}

// The detector's own gain is the sensitivity's gain bit for bit, in any order of settings.
TEST(EnvelopeDetector, SensitivityGainIsTheMappedGainForEverySetting)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EnvelopeDetector detector;
    for (const float s : { 63.5f, 63.5f, 0.0f, -0.0f, 127.0f, 127.5f, -1.0f, nan, nan, inf, -inf, 1.0e-45f, 31.75f, 63.5f })
    {
        const float expected = envelopeSensitivityGain(s), got = detector.sensitivityGain(s);
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof(float)), 0) << s;
    }
}

TEST(EnvelopeDetector, NonFiniteStateIsCleared)
{
    Detector d;
    d.run(0.5f, 100, settingsWith());
    d.detector.envelopeOutput = notANumber; // a state gone bad
    const auto r = d.detector.process(0.5f, 0.5f, settingsWith());
    EXPECT_EQ(r.output, 0.0f);
    EXPECT_FALSE(r.hit);
    EXPECT_EQ(d.detector.envelopeLevel, 0.0f);
    EXPECT_NEAR(d.run(0.25f, 4800, settingsWith()), 0.25f, 1.0e-4f) << "and it recovers";
}

//==============================================================================
// Sources through the processor.
namespace
{
struct EnvelopeProcessor
{
    JorvQNTAudioProcessor processor;

    explicit EnvelopeProcessor(float source, bool sidechain = false)
    {
        if (sidechain)
        {
            auto layout = processor.getBusesLayout();
            layout.inputBuses.getReference(1) = juce::AudioChannelSet::stereo();
            EXPECT_TRUE(processor.setBusesLayout(layout));
        }
        setPlainParameter(processor, "envSource", source);
        setPlainParameter(processor, "envThreshold", 0.0f);
        setPlainParameter(processor, "envAttack", 0.0f);
        setPlainParameter(processor, "envRelease", 0.0f);
        // A slot routed to mix, so the follower runs at every sample.
        setPlainParameter(processor, "envDest", 4.0f);
        setPlainParameter(processor, "envAmount", 1.0f);
        processor.prepareToPlay(testSampleRate, 512);
    }

    // The detector after a few blocks of constant levels on the main and the sidechain inputs.
    float detectorAfter(float left, float right, float sideLeft = 0.0f, float sideRight = 0.0f)
    {
        const int channels = processor.getTotalNumInputChannels();
        for (int b = 0; b < 10; ++b)
        {
            juce::AudioBuffer<float> buffer(channels, 512);
            for (int i = 0; i < 512; ++i)
            {
                buffer.setSample(0, i, left);
                buffer.setSample(1, i, right);
                if (channels >= 4)
                {
                    buffer.setSample(2, i, sideLeft);
                    buffer.setSample(3, i, sideRight);
                }
            }
            juce::MidiBuffer midi;
            processor.processBlock(buffer, midi);
        }
        return processor.getAudioEngine().readEnvelopeDisplay().detectorLevel;
    }
};
} // namespace

TEST(EnvelopeSources, EachSourceHearsItsSignal)
{
    const float g = inputGainOf(85.0f);
    struct Case
    {
        float source;
        float expected;
    };
    // Left 0.5, right 0.1.
    const Case cases[] {
        { 0.0f, 0.5f * g }, { 3.0f, 0.3f * g }, { 4.0f, 0.2f * g }, { 5.0f, 0.5f * g }, { 6.0f, 0.1f * g },
        { 2.0f, 0.0f }, // "Sidechain" without a sidechain bus: silence outside the standalone
    };
    for (const auto& c : cases)
    {
        EnvelopeProcessor p(c.source);
        EXPECT_NEAR(p.detectorAfter(0.5f, 0.1f), c.expected, 1.0e-4f) << "source " << c.source;
    }
}

TEST(EnvelopeSources, SidechainFeedsTheDetectorAlone)
{
    EnvelopeProcessor p(2.0f, true);
    EXPECT_NEAR(p.detectorAfter(0.0f, 0.0f, 0.4f, 0.2f), 0.4f, 1.0e-4f) << "signal only on the sidechain";
    EXPECT_NEAR(p.detectorAfter(0.9f, 0.9f, 0.0f, 0.0f), 0.0f, 1.0e-4f) << "the main input is not heard";
    EXPECT_NEAR(p.detectorAfter(0.0f, 0.0f, 20.0f, 0.0f), 1.0f, 1.0e-4f) << "clamped, the level stops at full scale";
}

TEST(EnvelopeSources, SensitivityRaisesTheDetectorInput)
{
    EnvelopeProcessor p(0.0f);
    setPlainParameter(p.processor, "envSensitivity", 127.0f);
    const float g = inputGainOf(85.0f);
    EXPECT_NEAR(p.detectorAfter(0.02f, 0.02f), 0.02f * g * std::pow(10.0f, 24.0f / 20.0f), 1.0e-4f);
}

//==============================================================================
// The working settings of a sample: LFOs on the envelope page, then the
// envelope's motion lanes, then the clamp pass.
namespace
{
struct EnvelopeSettingsCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> parameters;
    std::vector<std::pair<const char*, float>> lanes; // each lane holds one value
    const char* field;                                // "amount1", "amount2", "threshold", "attack", "hold" or "release"
    float expected;
};

float settingsField(const EnvRuntimeValues& v, const std::string& field)
{
    if (field == "amount1") return v.amounts[0];
    if (field == "amount2") return v.amounts[1];
    if (field == "threshold") return v.threshold;
    if (field == "attack") return v.attack;
    if (field == "hold") return v.hold;
    return v.release;
}

void expectWorkingSettings(const EnvelopeSettingsCase& c)
{
    JorvQNTAudioProcessor processor;
    for (const auto& [id, value] : c.parameters)
        setPlainParameter(processor, id, value);
    int lane = 0;
    for (const auto& [id, value] : c.lanes)
        JorvQNTStateTestAccess::putMotionLane(processor, lane++, id, { { 0.0f, value } });
    processor.prepareToPlay(testSampleRate, 512);
    EXPECT_NEAR(settingsField(JorvQNTStateTestAccess::envelopeStageSettings(processor), c.field), c.expected, 1.0e-3f) << c.name;
}

// A square on the envelope page: it starts at +depth / 127.
std::vector<std::pair<const char*, float>> envelopeLfo(float dest, float depth, float page = 9.0f)
{
    return { { "lfo1Page", page }, { "lfo1Dest", dest }, { "lfo1Wave", 3.0f }, { "lfo1Speed", 64.0f }, { "lfo1Depth", depth } };
}

std::vector<std::pair<const char*, float>> with(std::vector<std::pair<const char*, float>> a, std::vector<std::pair<const char*, float>> b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(EnvelopeSettings, LfosOnTheEnvelopePageMoveTheWorkingSettings)
{
    const EnvelopeSettingsCase cases[] {
        { "threshold to the top", envelopeLfo(4.0f, 127.0f), {}, "threshold", 127.0f },
        { "threshold half way down", envelopeLfo(4.0f, -63.5f), {}, "threshold", 10.0f },
        { "amount 1 is bipolar", with(envelopeLfo(0.0f, -63.5f), { { "envAmount", 10.0f } }), {}, "amount1", -58.5f },
        { "amount 2 to the top", with(envelopeLfo(1.0f, 127.0f), { { "envAmount2", -27.0f } }), {}, "amount2", 127.0f },
        { "attack", envelopeLfo(5.0f, 63.5f), {}, "attack", 72.5f },
        { "hold", envelopeLfo(6.0f, 127.0f), {}, "hold", 127.0f },
        { "release", envelopeLfo(7.0f, 63.5f), {}, "release", 90.5f },
        { "depth 0 does nothing", envelopeLfo(4.0f, 0.0f), {}, "threshold", 20.0f },
        { "an LFO on the chorus page does nothing here", envelopeLfo(4.0f, 127.0f, 1.0f), {}, "threshold", 20.0f },
    };
    for (const auto& c : cases)
        expectWorkingSettings(c);
}

TEST(EnvelopeSettings, MotionLanesMoveTheWorkingSettingsAfterTheEnvelopeLfos)
{
    const EnvelopeSettingsCase cases[] {
        { "threshold up", {}, { { "envThreshold", 30.0f } }, "threshold", 50.0f },
        { "amount 2 stops at -127", { { "envAmount2", 10.0f } }, { { "envAmount2", -200.0f } }, "amount2", -127.0f },
        { "release past the top comes back to 127", {}, { { "envRelease", 100.0f } }, "release", 127.0f },
        { "attack below 0 comes back to 0", {}, { { "envAttack", -30.0f } }, "attack", 0.0f },
        { "two lanes on hold add", {}, { { "envHold", 10.0f }, { "envHold", 5.0f } }, "hold", 15.0f },
        { "the lane lands on the LFO's value", envelopeLfo(4.0f, 127.0f), { { "envThreshold", -30.0f } }, "threshold", 97.0f },
        { "amount 1", { { "envAmount", -5.0f } }, { { "envAmount", 7.5f } }, "amount1", 2.5f },
    };
    for (const auto& c : cases)
        expectWorkingSettings(c);

    // Muted lanes play nothing.
    JorvQNTAudioProcessor processor;
    JorvQNTStateTestAccess::putMotionLane(processor, 0, "envThreshold", { { 0.0f, 30.0f } });
    processor.getMotionRecorder().setMotionMuted(true);
    processor.prepareToPlay(testSampleRate, 512);
    EXPECT_EQ(JorvQNTStateTestAccess::envelopeStageSettings(processor).threshold, 20.0f);
}
