#include "plugin/engine/ControlInterval.h"
#include "support/BenchmarkPatchRender.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// The controls are worked out every few samples and interpolated between:
// these tests hold that against the same code working them out at every
// sample (an interval of 1).
namespace
{
std::string describe(const std::string& patch, double rate, int blockSize)
{
    return patch + " at " + std::to_string(static_cast<int>(rate)) + " Hz, blocks of " + std::to_string(blockSize);
}

// Energy above 10 kHz: the signal through an eighth-order Butterworth high
// pass at 10 kHz (four bilinear-transform biquads, the cookbook's high pass
// with the Butterworth pole Qs), which takes a 1 kHz tone down by some 160 dB.
double energyAbove10kHz(const std::vector<float>& signal, double rate, size_t skip)
{
    const double w0 = 2.0 * juce::MathConstants<double>::pi * 10000.0 / rate;
    const double cosw = std::cos(w0), sinw = std::sin(w0);
    std::vector<double> x(signal.begin(), signal.end());
    for (const double q : { 0.50979558, 0.60134489, 0.89997622, 2.56291545 })
    {
        const double alpha = sinw / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 + cosw) / 2.0 / a0, b1 = -(1.0 + cosw) / a0, b2 = b0;
        const double a1 = -2.0 * cosw / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (auto& v : x)
        {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double energy = 0.0;
    for (size_t i = skip; i < x.size(); ++i)
        energy += x[i] * x[i];
    return energy;
}

// A 1 kHz sine through a patch, `change` called before each block with the
// block's index; returns the left and right output.
std::array<std::vector<float>, 2> renderSine(int controlInterval, double rate, int blockSize, int blocks,
                                             const std::function<void(JorvQNTAudioProcessor&, int)>& setUp,
                                             const std::function<void(JorvQNTAudioProcessor&, int)>& change)
{
    JorvQNTAudioProcessor processor;
    processor.setPlayConfigDetails(2, 2, rate, blockSize);
    FakePlayHead playHead;
    playHead.set(120.0, 0.0, true);
    processor.setPlayHead(&playHead);
    processor.getAudioEngine().setControlInterval(controlInterval);
    setUp(processor, 0);
    processor.prepareToPlay(rate, blockSize);

    std::array<std::vector<float>, 2> output;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    long n = 0;
    for (int block = 0; block < blocks; ++block)
    {
        change(processor, block);
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            const auto x = static_cast<float>(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * static_cast<double>(n) / rate));
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        processor.processBlock(buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                output[static_cast<size_t>(channel)].push_back(buffer.getSample(channel, i));
    }
    processor.setPlayHead(nullptr);
    return output;
}
} // namespace

// The interval keeps the control rate between 2 and 4 kHz: 16 samples at 44.1
// and 48 kHz, twice that at twice the rate.
TEST(ControlRate, IntervalFollowsTheSampleRate)
{
    struct Case
    {
        double rate;
        int interval;
    };
    for (const auto& c : { Case { 22050.0, 8 }, Case { 44100.0, 16 }, Case { 48000.0, 16 }, Case { 88200.0, 32 }, Case { 96000.0, 32 },
                           Case { 176400.0, 64 }, Case { 192000.0, 64 } })
    {
        EXPECT_EQ(controlIntervalFor(c.rate), c.interval) << c.rate;
        const double controlRate = c.rate / controlIntervalFor(c.rate);
        EXPECT_GE(controlRate, 2000.0) << c.rate;
        EXPECT_LE(controlRate, 4000.0) << c.rate;
    }
}

namespace
{
struct MovingPatch
{
    const char* patch;
    bool switchesMove;
};

// The shipped interval against an interval of 1, at three rates and four
// block sizes: the difference stays 60 dB below the signal; where only
// continuous values move no sample is off by more than 2e-3. Where switches
// (voice lists, modes, feedback off) move too, a switch lands on the control
// point at or after its sample, so only the level of the difference is held.
void expectCloseToControlsAtEverySample(std::initializer_list<MovingPatch> patches)
{
    for (const auto& c : patches)
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const int blockSize : { 1, 17, 128, 512 })
            {
                const auto where = describe(c.patch, rate, blockSize);
                const auto reference = renderBenchmarkPatch(c.patch, rate, blockSize, 0.5, 1);
                const auto render = renderBenchmarkPatch(c.patch, rate, blockSize, 0.5, 0);
                ASSERT_TRUE(reference.made && render.made) << where;
                const auto d = compareRenders(render, reference);
                EXPECT_GT(d.signalRms, 0.01) << where;
                EXPECT_GE(d.decibelsBelowSignal(), 60.0) << where << ": difference " << d.rms << " against " << d.signalRms;
                if (! c.switchesMove)
                    EXPECT_LE(d.largest, 2.0e-3) << where;
            }
}
} // namespace

TEST(ControlRate, MovingPatchesSoundAsWithControlsAtEverySample)
{
    expectCloseToControlsAtEverySample({ { "automated", false }, { "sides-automated", false }, { "modulated", false }, { "motion", false } });
}

// Everything at once: a switch (a voice list, a mode, feedback off) lands on
// the control point at or after its sample, up to one interval later, so
// only the level of the difference is held.
TEST(ControlRate, PatchWithEverySourceMovingSoundsAsWithControlsAtEverySample)
{
    expectCloseToControlsAtEverySample({ { "full", true } });
}

// Host automation every block on top of six LFOs: the level de-zipper, the
// ramps' steps and the delay time's curve between points must all follow
// the per-sample order closely for this one (each alone misses the bar).
TEST(ControlRate, ModulatedPatchUnderAutomationSoundsAsWithControlsAtEverySample)
{
    expectCloseToControlsAtEverySample({ { "modulated-automated", false } });
}

// The envelope detector hears every sample through the input's level and
// window as their ramps move sample by sample; between two control points it
// must hear them moving from one point's values to the other's, not held at
// the first point's. Here the envelope moves the delay with all it has while
// the host steps the input's level (and its window, for the filtered
// source) every block, so a detector that hears a level lagging behind drives the
// delay elsewhere (holding the first point's level, the difference comes to
// 19 to 22 dB below the signal, -1 dB at 96 kHz with the level stepping
// from silence to full; following the ramps, 66 to 74 dB).
TEST(ControlRate, EnvelopeHearsTheInputAsItsRampsMoveBetweenPoints)
{
    using Change = std::function<void(JorvQNTAudioProcessor&, int)>;
    struct Case
    {
        const char* name;
        float source; // 0 the input, 1 the input through its window
        Change change;
    };
    const Case cases[] {
        { "input level stepping from silence to full", 0.0f,
          [](JorvQNTAudioProcessor& p, int block) { setPlainParameter(p, "input", block / 3 % 2 == 0 ? 0.0f : 127.0f); } },
        { "input level random every block", 0.0f,
          [](JorvQNTAudioProcessor& p, int block) { setPlainParameter(p, "input", 127.0f * juce::Random(block).nextFloat()); } },
        { "input level and window random every block, filtered source", 1.0f,
          [](JorvQNTAudioProcessor& p, int block) {
              juce::Random random(block);
              setPlainParameter(p, "input", 127.0f * random.nextFloat());
              setPlainParameter(p, "inputFilter", 127.0f * random.nextFloat());
              setPlainParameter(p, "inputHighpass", 127.0f * random.nextFloat());
          } },
    };
    for (const auto& c : cases)
        for (const double rate : { 48000.0, 96000.0 })
        {
            const auto setUp = [&c](JorvQNTAudioProcessor& p, int) {
                setPlainParameter(p, "envSource", c.source);
                setPlainParameter(p, "envDest", 1.0f); // delay
                setPlainParameter(p, "envAmount", 127.0f);
                setPlainParameter(p, "envAttack", 0.0f);
                setPlainParameter(p, "envThreshold", 0.0f);
            };
            constexpr int blockSize = 128;
            const int blocks = static_cast<int>(rate * 0.5) / blockSize;
            const PatchRender reference { renderSine(1, rate, blockSize, blocks, setUp, c.change), true };
            const PatchRender render { renderSine(0, rate, blockSize, blocks, setUp, c.change), true };
            const auto d = compareRenders(render, reference);
            const auto where = c.name + std::string(" at ") + std::to_string(static_cast<int>(rate)) + " Hz";
            EXPECT_GE(d.decibelsBelowSignal(), 60.0) << where;
            EXPECT_LE(d.largest, 2.0e-3) << where << ": " << d.decibelsBelowSignal() << " dB below the signal";
        }
}

// Not met yet, so not run. "automated-all" (every host parameter random every
// block) reaches, in blocks of 17, 128 and 512: 34, 37, 55 dB at 44.1 kHz;
// 37, 47, 51 dB at 48 kHz; 33, 34, 39 dB at 96 kHz (blocks of 1 give the
// same output bit for bit). Letting one group of
// parameters move at a time on top of the core and per-side values (which
// alone reach 82, 75, 91 and 77 dB at 44.1 kHz in blocks of 17 and 512 and
// at 96 kHz in blocks of 17 and 512) gives, in the same four places:
// - output grit 81, 31, 63, 31 dB: its sample-and-hold restarts on a sample
//   within 0.000003 of silence, and a wet sample passing zero lands inside
//   that threshold in one order of rounding and outside it in the other, so
//   every later hold moves by whole samples;
// - the envelope's routing (source, slots' destinations and amounts) 60, 67,
//   70, 59 dB, with its times, threshold, hold and sensitivity too 51, 65,
//   55, 51 dB: the detector is exact at every sample, and what is left is
//   taken to be its output bending between two points (a fast attack or
//   release) where the controls read a straight line, and the threshold's
//   gate and the hold acting as switches. With the envelope's other
//   settings at their defaults (the trigger too), its routing alone gives
//   58, 57, 60, 60 dB; moving attack and release as well 55, 69, 58, 64;
//   the threshold 46, 56, 41, 60; the hold 38, 57, 56, 60; the sensitivity
//   53, 48, 50, 53: the switches cost more than the bending, and no group
//   alone explains the rest (they do not add up);
// - the LFOs' settings 62, 73, 78, 36 dB. The 36 dB at 96 kHz in blocks of 512
//   (39 dB with only the core, per-side and LFO settings moving, the rest at
//   their defaults) is one event: at the first sample of block 63 LFO 2 comes
//   onto the chorus page's depth, both renders apply that on the same sample,
//   and its output there differs by 1.5e-4 (it ran the block before on
//   settings other LFOs moved, which hold between points), putting the
//   modulated depth at 86.43 in one render and 86.44 in the other. That
//   step in depth moves one voice's delay target (at 3.559 ms) by 0.13948 ms
//   at an interval of 1 and by 0.14010 ms at the shipped one, either side of
//   the voice glide's 0.14 ms jump rule, so only the shipped render ramps
//   that voice over 4.5 ms: the outputs differ by 9e-3 at that sample and by
//   up to 4e-2 in the block, ringing on through the feedback (a value on the
//   edge of a switch, as the grit's hold above, not an LFO landing elsewhere;
//   the reads stay 0.22 ms behind the write whatever the depth, so no chunk
//   reads ahead of it). With LFO 2's depth in that block anywhere in 84..87.3
//   or 88..127 instead of 87.56 that render reaches 49 dB; with the LFOs'
//   pages held at their first values 82 dB, their destinations 72 dB;
// - sync, twelve-tap, cross feedback and drift, taming, compensation and
//   mono, key tracking, morph and randomiser settings 75 to 92 dB.
TEST(ControlRate, DISABLED_PatchWithEveryControlMovingSoundsAsWithControlsAtEverySample)
{
    expectCloseToControlsAtEverySample({ { "automated-all", true } });
}

// A patch whose controls rest has nothing to interpolate: the same output
// whatever the interval, within float rounding. The custom map's per-voice
// options (jitter, shaped movements) included.
TEST(ControlRate, RestingPatchesDoNotDependOnTheInterval)
{
    using Adjust = std::function<void(JorvQNTAudioProcessor&)>;
    struct Case
    {
        const char* name;
        const char* patch;
        Adjust adjust;
    };
    const Case cases[] {
        { "default", "default", {} },
        { "dense", "dense", {} },
        { "custom", "custom", {} },
        { "sides", "sides", {} },
        { "custom with jitter and shaped taps", "custom",
          [](JorvQNTAudioProcessor& p) {
              p.getCustomTapMap().setCustomTapJitter(0.8f);
              p.getCustomTapMap().setCustomTapMovementShape(0, 1);
              p.getCustomTapMap().setCustomTapMovementShape(7, 2);
          } },
    };
    for (const auto& c : cases)
        for (const double rate : { 44100.0, 96000.0 })
            for (const int blockSize : { 17, 512 })
            {
                const auto where = describe(c.name, rate, blockSize);
                const auto reference = renderBenchmarkPatch(c.patch, rate, blockSize, 0.5, 1, c.adjust);
                const auto render = renderBenchmarkPatch(c.patch, rate, blockSize, 0.5, 0, c.adjust);
                ASSERT_TRUE(reference.made && render.made) << where;
                const auto d = compareRenders(render, reference);
                EXPECT_GT(d.signalRms, 0.01) << where;
                EXPECT_LE(d.largest, 1.0e-5) << where;
            }
}

// Controls stepped every control point instead of moved between points would
// put sidebands of the control rate (3 kHz at 48 kHz) around a tone: a 1 kHz
// sine through delay and mix moved by host automation at every block, by one
// per-side edit, or by an LFO at its fastest synced rate keeps its energy
// above 10 kHz within 3 dB of the render with controls at every sample.
TEST(ControlRate, MovingControlsAddNoZipperNoise)
{
    using Change = std::function<void(JorvQNTAudioProcessor&, int)>;
    const Change nothing = [](JorvQNTAudioProcessor&, int) {};
    struct Case
    {
        const char* name;
        Change setUp, change;
    };
    const Case cases[] {
        { "host automation every block", nothing,
          [](JorvQNTAudioProcessor& p, int block) {
              // A slow triangle of steps, one step per block, on delay and mix.
              const float phase = static_cast<float>(block % 64) / 32.0f;
              const float tri = phase < 1.0f ? phase : 2.0f - phase;
              setPlainParameter(p, "delay", 20.0f + 80.0f * tri);
              setPlainParameter(p, "mix", 40.0f + 60.0f * tri);
          } },
        { "one per-side edit", nothing,
          [](JorvQNTAudioProcessor& p, int block) {
              if (block == 40)
              {
                  setPlainParameter(p, "delayLeftEnabled", 1.0f);
                  setPlainParameter(p, "delayLeft", 110.0f);
              }
          } },
        { "an LFO at its fastest synced rate",
          [](JorvQNTAudioProcessor& p, int) {
              setPlainParameter(p, "lfo1Page", 1.0f); // chorus
              setPlainParameter(p, "lfo1Dest", 0.0f); // delay
              setPlainParameter(p, "lfo1Wave", 1.0f); // sine
              setPlainParameter(p, "lfo1Sync", 1.0f);
              setPlainParameter(p, "lfo1Speed", 127.0f);
              setPlainParameter(p, "lfo1Depth", 8.0f); // a small swing: wider ones spread the tone past 10 kHz themselves
          },
          nothing },
    };

    for (const double rate : { 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            constexpr int blockSize = 128;
            const int blocks = static_cast<int>(rate * 0.6) / blockSize;
            const auto reference = renderSine(1, rate, blockSize, blocks, c.setUp, c.change);
            const auto render = renderSine(0, rate, blockSize, blocks, c.setUp, c.change);
            const auto skip = static_cast<size_t>(rate * 0.05); // the filters' start
            for (size_t channel = 0; channel < 2; ++channel)
            {
                const double high = energyAbove10kHz(render[channel], rate, skip);
                const double highReference = energyAbove10kHz(reference[channel], rate, skip);
                const double ratioDb = 10.0 * std::log10(std::max(high, 1.0e-30) / std::max(highReference, 1.0e-30));
                EXPECT_LE(std::fabs(ratioDb), 3.0) << c.name << " at " << rate << " Hz, channel " << channel << ": " << high
                                                   << " against " << highReference;
            }
        }
}
