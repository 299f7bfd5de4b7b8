/*
 * Exercises MIDI controllers as modulation sources from the raw event to the rendered sound. Early
 * tests call the free functions directly: an event fills a table and a MidiControlRuntime, a lane
 * maps its source value onto a range, and a glide moves the result towards that target. The glide
 * is checked against references kept here, stepped in float and in double. Later tests use a whole
 * processor: lane targets and macro modes acting on one sample's values, lanes saved to and
 * restored from state, then audio blocks carrying MIDI. In those, lanes, modes and parameters are
 * set before prepareToPlay, and events go in with the block.
 */
#include "plugin/engine/PerSideValues.h"
#include "plugin/modulation/MidiControlSources.h"
#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Processor = JorvQNTAudioProcessor;

namespace
{
using CoreValues = std::array<float, numCoreParameters>;
using PerSide = std::array<std::array<float, numMainSideControls>, 2>;

// The custom map with lane 1 following controller cc of any channel onto a target.
void chooseControllerLane(Processor& processor, int cc, int target, float glide = 24.0f)
{
    // The lane's channel, min and max stay as a fresh lane has them. Tests that need the value to
    // arrive within one block pass a glide of 0, since 24 ms is a time constant of 1152 samples at
    // 48 kHz, longer than a 512-sample block.
    jorv::qnt::AudioEngine::MidiControlLane lane;
    lane.source = jorv::qnt::AudioEngine::midiSourceCc;
    lane.cc = cc;
    lane.target = target;
    lane.glide = glide;
    processor.getAudioEngine().setMidiControlLane(0, lane);
    processor.getAudioEngine().setMidiControlMode(jorv::qnt::AudioEngine::midiControlCustomMap);
}

// One sample's core values, with delay at index 0, depth at 1, speed at 2, mix at 3, feedback at 4
// and width at 5. Those six lie strictly inside 0..127, so a macro can move them either way: mix
// at 100 has 27 left above it. Index 7 starts at 0 and can therefore only show a rise.
CoreValues someCore()
{
    return { 54, 42, 38, 100, 22, 88, 112, 0, 127, 85, 0, 85 };
}

// Tables as they stand after reset(), where controller 11 already reads 0.5 on a channel that has
// had no event.
MidiControlSourceTables freshTables()
{
    MidiControlSourceTables tables;
    tables.reset();
    return tables;
}
} // namespace

//==============================================================================
TEST(MidiControlSources, PitchBendReachesBothEndsExactly)
{
    // Two data bytes form a 14-bit number, d2 * 128 + d1, with its centre at 8192. Bytes 0 and 32
    // give 4096, which is 4096 below the centre and so -0.5. The upper half has one step fewer:
    // 127 and 127 give 16383, 8191 above the centre, and must still come out as 1 and not as
    // 8191/8192.
    struct Case
    {
        int d1, d2;
        float bend;
    };
    for (const auto& c : { Case { 0, 64, 0.0f }, Case { 127, 127, 1.0f }, Case { 0, 0, -1.0f }, Case { 0, 32, -0.5f } })
        EXPECT_FLOAT_EQ(pitchBendOf(c.d1, c.d2), c.bend) << c.d1 << "," << c.d2;

    // The low four bits of the status hold the channel counted from 0, so 0xE3 is channel 4 and
    // fills row 4, while row 0 takes events of any channel. The tables keep the bend as 0..1, with
    // 0.5 at the centre, whereas the macro input keeps it as -1..1.
    auto tables = freshTables();
    MidiControlRuntime input;
    captureMidiControlEvent(tables, input, 0xE3, 0, 64);
    EXPECT_FLOAT_EQ(tables.pitchBends[4], 0.5f);
    captureMidiControlEvent(tables, input, 0xE3, 127, 127);
    EXPECT_FLOAT_EQ(tables.pitchBends[4], 1.0f);
    EXPECT_FLOAT_EQ(tables.pitchBends[0], 1.0f);
    EXPECT_FLOAT_EQ(input.pitchBend, 1.0f);
}

// The return value tells learn what moved: kind 1 is a controller, 2 pitch bend, 3 channel
// pressure, 4 polyphonic aftertouch and 0 nothing to learn. The number is the controller or the
// note, and it is 0 for bend and channel pressure, whose first data byte is part of the value:
// 0xD0 with 100 gives number 0, not 100.
TEST(MidiControlSources, EventsFillTheirChannelRowAndTheAnyChannelRow)
{
    struct Case
    {
        std::uint8_t status, d1, d2;
        int kind, number, channel;
    };
    const Case cases[] {
        { 0xB4, 7, 127, 1, 7, 5 },    // control change, channel 5
        { 0xA1, 60, 64, 4, 60, 2 },   // polyphonic aftertouch on note 60, channel 2
        { 0xD0, 100, 0, 3, 0, 1 },    // channel pressure
        { 0xE2, 0, 64, 2, 0, 3 },     // pitch bend
        { 0x90, 60, 100, 0, 0, 1 },   // a note is no control source
        { 0xC0, 3, 0, 0, 0, 1 },      // nor is a program change
    };
    for (const auto& c : cases)
    {
        auto tables = freshTables();
        MidiControlRuntime input;
        const auto learned = captureMidiControlEvent(tables, input, c.status, c.d1, c.d2);
        EXPECT_EQ(learned.kind, c.kind) << std::hex << (int) c.status;
        // With kind 0 there is no source to name, so the number and channel are left unchecked.
        if (c.kind != 0)
        {
            EXPECT_EQ(learned.number, c.number);
            EXPECT_EQ(learned.channel, c.channel);
        }
    }

    // valueOf takes the kind, the number and the channel, with channel 0 standing for any. One
    // event on channel 5 has to reach rows 5 and 0 and leave the other channels as they were.
    auto tables = freshTables();
    MidiControlRuntime input;
    captureMidiControlEvent(tables, input, 0xB4, 7, 127);
    EXPECT_EQ(tables.valueOf(1, 7, 5), 1.0f);
    EXPECT_EQ(tables.valueOf(1, 7, 0), 1.0f) << "a lane on any channel follows it";
    EXPECT_EQ(tables.valueOf(1, 7, 3), 0.0f) << "a lane on channel 3 does not";

    captureMidiControlEvent(tables, input, 0xA1, 60, 127);
    // The event came on note 60 but the value is read with number 0: aftertouch is followed per
    // channel, whichever note sent it.
    EXPECT_EQ(tables.valueOf(4, 0, 2), 1.0f);
    EXPECT_EQ(input.pressure, 1.0f) << "polyphonic aftertouch also drives the pressure macro";

    // Data bytes above 127 count as 127.
    captureMidiControlEvent(tables, input, 0xB0, 200, 255);
    EXPECT_EQ(tables.valueOf(1, 127, 1), 1.0f);
}

// The macro inputs do not all scale alike. Mod wheel and expression follow the controller value
// divided by 127, while sustain is a switch that turns on at 64: 63 gives 0 and not 63/127.
TEST(MidiControlSources, MacroInputsAndSustainThreshold)
{
    auto tables = freshTables();
    MidiControlRuntime input;
    EXPECT_EQ(input.expression, 0.5f) << "expression starts centred";
    // Read on channel 9, which has had no event, so the tables' centred start must agree with that
    // of the runtime.
    EXPECT_EQ(tables.valueOf(1, 11, 9), 0.5f);

    captureMidiControlEvent(tables, input, 0xB0, 64, 63);
    EXPECT_EQ(input.sustain, 0.0f);
    captureMidiControlEvent(tables, input, 0xB0, 64, 64);
    EXPECT_EQ(input.sustain, 1.0f);
    captureMidiControlEvent(tables, input, 0xB0, 1, 127);
    EXPECT_EQ(input.modWheel, 1.0f);
    captureMidiControlEvent(tables, input, 0xB0, 11, 0);
    EXPECT_EQ(input.expression, 0.0f);
}

// The glide is a one-pole: each step moves the value by k times the remaining distance. With a
// time constant of 30 ms, or 1440 samples, half the way takes 1440 * ln 2, about 998 samples or
// 20.8 ms.
TEST(MidiControlSources, SustainGlideReachesHalfAfterAbout21Milliseconds)
{
    const double rate = 48000.0;
    const float k = 1.0f - std::exp(-1.0f / (0.030f * 48000.0f));
    MidiControlRuntime runtime, input;
    input.sustain = 1.0f;
    int samples = 0;
    // The limit of one second ends the loop if the glide never reaches half, so a failure shows in
    // the timing check below instead of as a hang.
    while (runtime.sustain < 0.5f && samples < 48000)
    {
        glideMidiControlRuntime(runtime, input, k);
        ++samples;
    }
    EXPECT_NEAR(samples / rate * 1000.0, 20.8, 0.2);

    // Once a step no longer moves it (in single precision it may stop a hair
    // short of its input), it reports that it holds still.
    for (int i = 0; i < 48000; ++i)
        glideMidiControlRuntime(runtime, input, k);
    EXPECT_NEAR(runtime.sustain, 1.0f, 1.0e-4f);
    // The state is copied before the next step because the return value alone would not show that
    // the value really stood still.
    const auto settled = runtime;
    EXPECT_TRUE(glideMidiControlRuntime(runtime, input, k));
    EXPECT_EQ(runtime.sustain, settled.sustain);
}

// The five macro sources step together, each by the one-pole rule in its own
// range (pitch bend -1..1, the others 0..1): worked steps from every kind of
// start, input and weight, the five fields alike, then each field alone
// keeping the sources from holding still.
TEST(MidiControlSources, EveryMacroFieldGlidesByItsOwnRule)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // One start, input and weight go to all five fields. unitAfter is what the four 0..1 fields
    // must hold afterwards, bendAfter what pitch bend must hold, and held is the return value,
    // true only if none of the five moved.
    struct Case
    {
        const char* what;
        float k, start, input, unitAfter, bendAfter;
        bool held;
    };
    // In "down to the range's floor" the input -1 is clamped to 0 for the 0..1 fields, which stay
    // at 0, while pitch bend goes to 0 + 0.5 * (-1 - 0) = -0.5. That one movement makes held
    // false. In "a step below the floor is clamped" pitch bend reaches -1.5 + 0.5 * 0.5 = -1.25
    // and ends at -1.
    const Case cases[] {
        { "halfway up", 0.5f, 0.0f, 1.0f, 0.5f, 0.5f, false },
        { "down to the range's floor", 0.5f, 0.0f, -1.0f, 0.0f, -0.5f, false },
        { "an input past the range is clamped first", 0.25f, 0.0f, 3.0e38f, 0.25f, 0.25f, false },
        { "an input that is not a number counts as 0", 0.5f, 0.5f, nan, 0.25f, 0.25f, false },
        { "an infinite input counts as 0, not as the floor", 0.5f, 0.0f, -inf, 0.0f, 0.0f, true },
        { "within a millionth of its input it lands on it", 0.5f, 0.9999995f, 1.0f, 1.0f, 1.0f, false },
        { "a weight that is not a number jumps", nan, 0.2f, 0.7f, 0.7f, 0.7f, false },
        { "a weight above 1 jumps, from out of range", 2.0f, -1.0f, 0.25f, 0.25f, 0.25f, false },
        { "a weight below 0 stands still", -0.25f, 0.3f, 0.9f, 0.3f, 0.3f, true },
        { "a weight of 0 still clamps a value out of range", 0.0f, 1.5f, 1.0f, 1.0f, 1.0f, false },
        { "a step below the floor is clamped", 0.5f, -1.5f, -1.0f, 0.0f, -1.0f, false },
        { "an infinite value lands on its input", 0.5f, inf, 0.5f, 0.5f, 0.5f, false },
        { "a value that is not a number lands on its input", 0.5f, nan, 0.5f, 0.5f, 0.5f, false },
    };
    const auto allFields = [](float x) {
        MidiControlRuntime r;
        r.modWheel = r.expression = r.pressure = r.pitchBend = r.sustain = x;
        return r;
    };
    for (const auto& c : cases)
    {
        // The comparisons are exact. The steps are plain halves and quarters, or jumps that must
        // hand over the input itself, so no rounding has to be allowed for.
        auto runtime = allFields(c.start);
        EXPECT_EQ(glideMidiControlRuntime(runtime, allFields(c.input), c.k), c.held) << c.what;
        for (const float after : { runtime.modWheel, runtime.expression, runtime.pressure, runtime.sustain })
            EXPECT_EQ(after, c.unitAfter) << c.what;
        EXPECT_EQ(runtime.pitchBend, c.bendAfter) << c.what;
    }

    // Every field held, then each field in turn moving while the rest hold.
    {
        auto runtime = allFields(0.5f);
        EXPECT_TRUE(glideMidiControlRuntime(runtime, allFields(0.5f), 0.5f));
    }
    using Field = float MidiControlRuntime::*;
    // Pointers to members let one loop pick out each field in turn. A macro source added to the
    // runtime has to be listed here and in allFields to be covered.
    const Field fields[] { &MidiControlRuntime::modWheel, &MidiControlRuntime::expression, &MidiControlRuntime::pressure,
                           &MidiControlRuntime::pitchBend, &MidiControlRuntime::sustain };
    for (const Field moving : fields)
    {
        // One field steps from 0 towards 1 while the other four already stand on their input. If
        // the check for holding still left that field out, the call would return true and the
        // glide could be put to rest while it still had to move.
        auto runtime = allFields(0.5f), input = allFields(0.5f);
        runtime.*moving = 0.0f;
        input.*moving = 1.0f;
        EXPECT_FALSE(glideMidiControlRuntime(runtime, input, 0.5f));
        // One expected value serves all five: the moving field goes to 0 + 0.5 * (1 - 0) = 0.5,
        // and the others were at 0.5 already.
        for (const Field f : fields)
            EXPECT_EQ(runtime.*f, 0.5f);
    }
}

// A lane first maps its source value, 0..1, onto the line from min to max, then glides towards the
// result. Min may lie above max, which turns the lane round: on 100..20 a source at 1 gives 20. A
// source outside 0..1 is clamped first, so 2 on 10..90 gives 90 and not 170.
TEST(MidiControlLanes, TargetAndGlideOfOneLane)
{
    struct Case
    {
        float raw, min, max, expected;
    };
    for (const auto& c : { Case { 0.0f, 100.0f, 20.0f, 100.0f }, Case { 1.0f, 100.0f, 20.0f, 20.0f }, Case { 0.5f, 0.0f, 127.0f, 63.5f },
                           Case { -1.0f, 10.0f, 90.0f, 10.0f }, Case { 2.0f, 10.0f, 90.0f, 90.0f } })
        EXPECT_FLOAT_EQ(midiControlLaneTarget(c.raw, c.min, c.max), c.expected) << c.raw << " " << c.min << ".." << c.max;

    // A fresh lane or a glide of 0 jumps; 500 ms gives a 0.5 s time constant.
    EXPECT_EQ(glideMidiControlLane(3.0f, 100.0f, 24.0f, false, 48000.0), 100.0f);
    EXPECT_EQ(glideMidiControlLane(3.0f, 100.0f, 0.0f, true, 48000.0), 100.0f);
    // 24000 samples at 48 kHz are 0.5 s, exactly one time constant, so the value has covered 1 -
    // 1/e of the way: about 80.3 of 127.
    float value = 0.0f;
    for (int i = 0; i < 24000; ++i)
        value = glideMidiControlLane(value, 127.0f, 500.0f, true, 48000.0);
    EXPECT_NEAR(value, 127.0f * (1.0f - std::exp(-1.0f)), 0.05f);
    // Glides beyond half a second are held at half a second.
    EXPECT_EQ(glideMidiControlLane(0.0f, 127.0f, 5000.0f, true, 48000.0), glideMidiControlLane(0.0f, 127.0f, 500.0f, true, 48000.0));
}

// Stepped while the glide time and the sample rate jump, a lane gives the
// bits of the glide formula at every step.
TEST(MidiControlLaneGlide, EveryStepFollowsTheGlideFormula)
{
    // The reference works out the weight anew at each step and keeps nothing between calls, so any
    // state that glideMidiControlLane might carry over from an earlier glide time or rate would
    // show as a difference.
    const auto freshStep = [](float value, float target, float glideMs, double sampleRate) {
        // Written as a negated "both hold" so that a glide or a rate that is not a number also
        // takes the jump: comparisons with it are false.
        if (! (glideMs > 0.0001f && sampleRate > 0.0))
            return target;
        const double g = std::clamp(static_cast<double>(glideMs) * 0.001, 0.0, 0.5);
        // The product is formed in double and narrowed to float only for the division. Another
        // order or precision can change the last bit, and the test compares bits.
        const float a = 1.0f - std::exp(-1.0f / static_cast<float>(g * sampleRate));
        float next = value + std::clamp(a, 0.0f, 1.0f) * (target - value);
        if (! std::isfinite(next) || std::fabs(next - target) < 0.000001f)
            next = target;
        return std::clamp(next, 0.0f, 127.0f);
    };
    // The list straddles the limit for jumping: 0.0001 ms is not above it and jumps, while 0.00011
    // ms goes through the formula, where at 48 kHz the time constant of about 0.005 samples makes
    // the weight 1. Values of 0, -0 and 1e-30 jump as well, and 5000 is held to the same half
    // second as 500.
    const float glides[] { 24.0f, 24.0f, std::nextafter(24.0f, 30.0f), 0.0f, -0.0f, 0.0001f, 0.00011f, 500.0f, 5000.0f, 1.0e-30f, 0.5f };
    const double rates[] { 48000.0, 48000.0, 44100.0, 96000.0, 1.0, std::nextafter(48000.0, 0.0) };
    const float targets[] { 127.0f, 0.0f, 63.5f, -0.0f, 1.0e-40f, 126.99999f };
    float kept = 0.0f, fresh = 0.0f;
    for (int i = 0; i < 3000; ++i)
    {
        // Different divisors make the three inputs change at different steps: the glide at
        // multiples of 3 or 7, the rate every 11 and the target every 13. The glide time, rate and
        // target thus jump on their own as well as together.
        const float glide = glides[(size_t) (i / 7 + i / 3) % std::size(glides)];
        const double rate = rates[(size_t) (i / 11) % std::size(rates)];
        const float target = targets[(size_t) (i / 13) % std::size(targets)];
        // Each value is fed back into its own next step, so a difference in one step is carried on
        // into the following ones.
        kept = glideMidiControlLane(kept, target, glide, true, rate);
        fresh = freshStep(fresh, target, glide, rate);
        // Comparing the bits tells -0 from 0, which == would call equal, and -0 is among the
        // targets. memcpy is the way to read a float's bits without breaking the aliasing rules.
        std::uint32_t keptBits = 0, freshBits = 0;
        std::memcpy(&keptBits, &kept, sizeof(kept));
        std::memcpy(&freshBits, &fresh, sizeof(fresh));
        ASSERT_EQ(keptBits, freshBits) << "step " << i << ", glide " << glide << " ms at " << rate;
    }
}

// A custom MIDI map lane glides over all the samples since the previous
// control point in one go; it must end where the one-pole, stepped sample by
// sample, ends.
namespace lane_glide_tests
{
namespace
{
// The per-sample weight as the glide formula gives it in single precision:
// 1 - e^(-1 / (g * rate)), g the glide in seconds, held to at most 0.5 s.
float weightOf(float glideMs, double rate)
{
    // For example, 24 ms at 48 kHz is 1152 samples and a weight of about 0.000868. A glide of 0
    // divides by zero and comes out as weight 1, but stepped() takes its heading directly in that
    // case and does not use the weight.
    const double g = std::min(static_cast<double>(glideMs) / 1000.0, 0.5);
    return 1.0f - std::exp(-1.0f / static_cast<float>(g * rate));
}

// One sample of the glide in double precision, so that the reference never
// stalls short of the target: it moves by weight times the distance, lands on
// the target within 1e-6 and stays inside 0..127.
double stepOnce(double value, double target, float weight)
{
    double next = value + weight * (target - value);
    // Landing comes before the clamp. With a target out of range, such as 200, the value does not
    // come near enough to land; the clamp stops it at 127 and holds it there on each later sample.
    if (std::fabs(next - target) < 1.0e-6)
        next = target;
    return std::clamp(next, 0.0, 127.0);
}

// `samples` samples from value: a fresh lane takes its target on the first
// sample, a glide of 0 jumps; the first `towardBefore` samples head for
// `before`, the rest for `target`.
double stepped(double value, double before, int towardBefore, double target, float glideMs, double rate, bool initialised, int samples)
{
    const float weight = weightOf(glideMs, rate);
    for (int k = 0; k < samples; ++k)
    {
        const double heading = k < towardBefore ? before : target;
        // A fresh lane takes the heading of its very first sample, which is the old target if any
        // samples head for it. From the second sample on it glides, because the flag is set below.
        value = (glideMs == 0.0f || ! initialised) ? heading : stepOnce(value, heading, weight);
        initialised = true;
    }
    return value;
}

// The same samples in the calls the engine makes at a point.
float atOnce(float value, float before, int towardBefore, float target, float glideMs, double rate, bool initialised, int samples)
{
    // The first call is left out when no samples head for the old target; otherwise a fresh lane
    // would be marked as started without having taken a value. After a first call the flag must be
    // true, or the second call would jump to the new target instead of gliding. towardBefore has
    // to stay below samples so that the second call has at least one sample to cover.
    if (towardBefore > 0)
    {
        value = glideMidiControlLane(value, before, glideMs, initialised, rate, towardBefore);
        initialised = true;
    }
    return glideMidiControlLane(value, target, glideMs, initialised, rate, samples - towardBefore);
}

// Three single-precision rounding steps of a value up to 127 (the weight over
// the samples, its product with the distance, the sum), with room for the
// distance's own rounding.
constexpr double tolerance = 2.5e-5;
} // namespace

// The engine's closed form has to agree with sample-by-sample stepping for each combination of
// glide, rate, length and distance, including lengths on both sides of 16, the number of samples
// taken at a point.
TEST(MidiControlLaneGlideOverSamples, EndsWhereSteppingSampleBySampleEnds)
{
    struct Pair
    {
        float from, to;
    };
    const float glides[] { 0.0f, 0.00011f, 0.05f, 1.0f, 24.0f, 150.0f, 500.0f, 5000.0f };
    const double rates[] { 44100.0, 48000.0, 96000.0 };
    const int lengths[] { 1, 2, 15, 16, 17, 64, 1000, 100000 };
    // The out-of-range pairs check where the closed form clamps. From 100 towards 200 with 24 ms
    // at 48 kHz the value passes 127 after about 363 samples, so 64 samples end near 105.4 and
    // 1000 samples end on 127.
    const Pair pairs[] {
        { 50.0f, 50.0f },   // already there
        { 0.0f, 127.0f },   // the whole range up
        { 127.0f, 0.0f },   // and down
        { 5.0e-7f, 0.0f },  // inside the landing distance: lands at once
        { 2.0e-5f, 0.0f },  // just outside it
        { 126.99f, 127.0f },
        { 100.0f, 200.0f }, // targets out of range: the glide stops at the end of the range
        { 20.0f, -50.0f },
    };
    for (const float glide : glides)
        for (const double rate : rates)
            for (const int n : lengths)
                for (const auto& p : pairs)
                {
                    // The old target is passed only to fill the argument: with 0 samples heading
                    // for it, neither function reads it.
                    const double expected = stepped(p.from, p.to, 0, p.to, glide, rate, true, n);
                    EXPECT_NEAR(atOnce(p.from, p.to, 0, p.to, glide, rate, true, n), expected, tolerance)
                        << p.from << " -> " << p.to << " over " << n << " samples, glide " << glide << " ms at " << rate;
                }
}

// Where a controller moved the source on the point's own sample, the samples
// before it head for the old target and the last for the new one; a fresh
// lane takes the old target first.
TEST(MidiControlLaneGlideOverSamples, SamplesBeforeAnEventHeadForTheOldTarget)
{
    // Take 30, then 90, then 60 over 16 samples with 0.05 ms at 48 kHz, a weight of about 0.341.
    // Fifteen samples bring the value to about 89.88 and the last one moves it to about 79.7.
    // Heading for 60 throughout would end near 59.96, so dropping the old target would be plain to
    // see.
    struct Case
    {
        float from, before, target;
        bool initialised;
    };
    const Case cases[] {
        { 0.0f, 127.0f, 0.0f, true },   { 127.0f, 0.0f, 127.0f, true }, { 30.0f, 90.0f, 60.0f, true },
        { 64.0f, 64.0f, 10.0f, true },  { 10.0f, 90.0f, 60.0f, false }, { 0.0f, 127.0f, 126.0f, true },
    };
    const float glides[] { 0.05f, 1.0f, 24.0f, 500.0f };
    const double rates[] { 44100.0, 48000.0, 96000.0 };
    // Lengths start at 2 because the last sample belongs to the new target and at least one must
    // be left for the old one.
    const int lengths[] { 2, 3, 15, 16, 17, 64 };
    for (const auto& c : cases)
        for (const float glide : glides)
            for (const double rate : rates)
                for (const int n : lengths)
                {
                    const double expected = stepped(c.from, c.before, n - 1, c.target, glide, rate, c.initialised, n);
                    EXPECT_NEAR(atOnce(c.from, c.before, n - 1, c.target, glide, rate, c.initialised, n), expected, tolerance)
                        << c.from << " -> " << c.before << " then " << c.target << " over " << n << " samples, glide " << glide
                        << " ms at " << rate << (c.initialised ? "" : ", fresh lane");
                }
}

// Cases in which there is nothing to glide from or no usable time constant, so the target is taken
// exactly. An ordinary 24 ms glide from 3 to 100 would be at only about 4.34 after 16 samples, far
// from the 100 expected here.
TEST(MidiControlLaneGlideOverSamples, FreshLanesGlidesOfZeroAndBadInputsLandOnTheTarget)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        float value, target, glideMs;
        bool initialised;
        int samples;
        float expected;
    };
    const Case cases[] {
        { "a fresh lane takes its target", 3.0f, 100.0f, 24.0f, false, 16, 100.0f },
        { "a fresh lane over one sample", 3.0f, 100.0f, 24.0f, false, 1, 100.0f },
        { "a glide of 0 jumps", 3.0f, 100.0f, 0.0f, true, 16, 100.0f },
        { "a value that is no number takes the target", nan, 100.0f, 24.0f, true, 16, 100.0f },
        { "an infinite value takes the target", std::numeric_limits<float>::infinity(), 100.0f, 24.0f, true, 16, 100.0f },
        { "a glide time that is no number jumps", 3.0f, 100.0f, nan, true, 16, 100.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(glideMidiControlLane(c.value, c.target, c.glideMs, c.initialised, 48000.0, c.samples), c.expected) << c.what;

    // A sample rate that is no rate jumps rather than dividing by it.
    EXPECT_EQ(glideMidiControlLane(3.0f, 100.0f, 24.0f, true, 0.0, 16), 100.0f);
    // A negative rate would turn the sign of the exponent and make the weight negative, moving the
    // value away from its target.
    EXPECT_EQ(glideMidiControlLane(3.0f, 100.0f, 24.0f, true, -48000.0, 16), 100.0f);
}

// Stepped one float sample at a time, a long glide stops where a step is
// under half an ulp of the value (0.09 short of 127 for 0.5 s at 48 kHz);
// taken a point's 16 samples at a time it stops 16 times nearer. Over the
// whole glide it strays from the glide in exact arithmetic no farther than
// stepping in float does.
TEST(MidiControlLaneGlideOverSamples, StraysFromTheExactGlideNoMoreThanFloatStepping)
{
    struct Case
    {
        float from, to, glideMs;
        double rate;
        float lastGapAtMost; // from the target, after 30000 points
    };
    // The last number is the allowed stall. Above 64 half an ulp is about 3.8e-6, and a step moves
    // by the gap divided by the time constant. At 96 kHz with 0.5 s, 48000 samples, single steps
    // stall at a gap of about 0.18; steps of 16 samples stall at a sixteenth of that, about
    // 0.0114, under the limit of 0.012.
    for (const auto& c : { Case { 0.0f, 127.0f, 500.0f, 48000.0, 0.006f }, Case { 0.0f, 127.0f, 500.0f, 96000.0, 0.012f },
                           Case { 127.0f, 64.0f, 150.0f, 44100.0, 0.002f }, Case { 10.0f, 100.0f, 24.0f, 48000.0, 0.0003f } })
    {
        // The float stepping and the exact reference share this single-precision weight, so what
        // separates them is the rounding of the steps and not a different speed.
        const float weight = weightOf(c.glideMs, c.rate);
        float single = c.from, points = c.from;
        double exact = c.from, worstPoints = 0.0, worstSingle = 0.0;
        for (int point = 0; point < 30000; ++point)
        {
            for (int k = 0; k < 16; ++k)
            {
                float next = single + weight * (c.to - single);
                single = std::fabs(next - c.to) < 1.0e-6f ? c.to : std::clamp(next, 0.0f, 127.0f);
                exact = stepOnce(exact, c.to, weight);
            }
            points = glideMidiControlLane(points, c.to, c.glideMs, true, c.rate, 16);
            // The worst distance is taken at every point and not just at the end, since rounding
            // may stray most in the middle of the glide.
            worstPoints = std::max(worstPoints, std::fabs(points - exact));
            worstSingle = std::max(worstSingle, std::fabs(single - exact));
        }
        EXPECT_LE(worstPoints, worstSingle + tolerance) << c.glideMs << " ms at " << c.rate;
        EXPECT_LE(std::fabs(points - c.to), c.lastGapAtMost) << c.glideMs << " ms at " << c.rate;
    }
    // 10 s of a 0.5 s glide in one go: stepping stops about 0.09 short of 127
    // at 48 kHz; the closed form lands on it.
    float single = 0.0f;
    const float weight = weightOf(500.0f, 48000.0);
    for (int k = 0; k < 480000; ++k)
        single = std::clamp(single + weight * (127.0f - single), 0.0f, 127.0f);
    // The stall has to be there, or the exact landing checked next would prove nothing about the
    // closed form.
    EXPECT_LT(single, 126.95f);
    // 480000 samples are 20 time constants. What remains of the distance is 127 * e^-20, about
    // 2.6e-7, which is inside the landing distance of 1e-6, so the result is 127 exactly.
    EXPECT_EQ(glideMidiControlLane(0.0f, 127.0f, 500.0f, true, 48000.0, 480000), 127.0f);
}
} // namespace lane_glide_tests

// A reader tells a new event from one it has already seen by the sequence, which rises by one with
// each store and does not change on reading. Before the first store the capture reads as invalid,
// with sequence 0.
TEST(MidiControlLearn, CaptureCarriesASequenceAndNeverMixesEvents)
{
    LearnedMidiControlCapture capture;
    auto first = capture.read();
    EXPECT_FALSE(first.valid);
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.sequence, 0u);

    // The last two fields go in as sequence 0 and not valid, yet come back as 1 and valid: the
    // capture sets them itself and ignores what the caller put there.
    capture.store({ 4, 60, 2, 0, false });
    const auto second = capture.read();
    EXPECT_TRUE(second.valid);
    EXPECT_EQ(second.kind, 4);
    EXPECT_EQ(second.number, 60);
    EXPECT_EQ(second.channel, 2);
    EXPECT_EQ(second.sequence, 1u);

    // Storing again replaces the earlier event and moves the sequence on, so even the same
    // controller moved twice would be seen as two events.
    capture.store({ 1, 7, 16, 0, false });
    EXPECT_EQ(capture.read().sequence, 2u);
}

//==============================================================================
// The targets and macros on a sample's values.
TEST(MidiControlTargets, DirectTargetsReplaceTheirCoreValue)
{
    Processor processor;
    // The direct targets are numbered without gaps in the order of the core values, so the target
    // minus midiTargetDelay is the index. Reordering either one without the other breaks this.
    for (int target = jorv::qnt::AudioEngine::midiTargetDelay; target <= jorv::qnt::AudioEngine::midiTargetHighpass; ++target)
    {
        // Each target starts from new values, so a write to the wrong index cannot be covered up
        // by an earlier one. The 30 written below occurs nowhere in someCore(), which makes the
        // replacement visible.
        auto core = someCore();
        PerSide perSide {};
        CustomTapSnapshot map;
        processor.getAudioEngine().applyMidiControlLaneTarget(target, 30.0f, core, perSide, map);
        EXPECT_EQ(core[(size_t) (target - jorv::qnt::AudioEngine::midiTargetDelay)], 30.0f) << target;
        EXPECT_FALSE(map.active);
    }
}

TEST(MidiControlTargets, SpreadAndSkewSwitchTheTapMapOn)
{
    Processor processor;
    struct Case
    {
        int target;
        float u, expected;
    };
    for (const auto& c : { Case { jorv::qnt::AudioEngine::midiTargetSpread, 63.5f, 0.0f }, Case { jorv::qnt::AudioEngine::midiTargetSpread, 127.0f, 1.0f },
                           Case { jorv::qnt::AudioEngine::midiTargetSkew, 0.0f, -1.0f } })
    {
        auto core = someCore();
        PerSide perSide {};
        CustomTapSnapshot map;
        processor.getAudioEngine().applyMidiControlLaneTarget(c.target, c.u, core, perSide, map);
        // The map is switched on even where the spread comes out as 0: it is the lane that turns
        // it on, not the size of its value.
        EXPECT_TRUE(map.active);
        EXPECT_FLOAT_EQ(c.target == jorv::qnt::AudioEngine::midiTargetSpread ? map.spread : map.skew, c.expected);
    }
}

// A cross lane does not store its value outright. It stores an offset per side in
// perSide[side][4], measured from the lane that the shared width gives, so that the two together
// land on the wanted value. The width must therefore be in core before the lanes are applied.
TEST(MidiControlTargets, CrossLanesPlaceTheSideLane)
{
    Processor processor;
    for (const float width : { 0.0f, 88.0f, 127.0f })
    {
        auto core = someCore();
        core[5] = width;
        PerSide perSide {};
        CustomTapSnapshot map;
        processor.getAudioEngine().applyMidiControlLaneTarget(jorv::qnt::AudioEngine::midiTargetLeftCross, 30.0f, core, perSide, map);
        // The right side gets another value than the left, so swapped sides or one side
        // overwriting the other would fail below.
        processor.getAudioEngine().applyMidiControlLaneTarget(jorv::qnt::AudioEngine::midiTargetRightCross, 63.5f, core, perSide, map);
        EXPECT_NEAR(laneOf(width) + perSide[0][4], 30.0f, 1.0e-4f) << width;
        EXPECT_NEAR(laneOf(width) + perSide[1][4], 63.5f, 1.0e-4f) << width;
    }
}

TEST(MidiControlMacros, ModesMoveTheirValuesAndRestAtTheirCentre)
{
    Processor processor;
    const auto base = someCore();

    // Expression at its centre changes nothing; down lowers mix, feedback, depth; up raises mix, width, feedback, lowpass.
    {
        auto core = base;
        PerSide perSide {};
        CustomTapSnapshot map;
        // A fresh MidiControlRuntime has expression at 0.5, its centre. The comparison is exact:
        // resting there must not change even the last bit of a value.
        processor.getAudioEngine().applyMidiControlMode(jorv::qnt::AudioEngine::midiControlExpression, MidiControlRuntime {}, core, perSide, map);
        EXPECT_EQ(core, base);

        MidiControlRuntime down;
        down.expression = 0.0f;
        processor.getAudioEngine().applyMidiControlMode(jorv::qnt::AudioEngine::midiControlExpression, down, core, perSide, map);
        EXPECT_LT(core[3], base[3]);
        EXPECT_LT(core[4], base[4]);
        EXPECT_LT(core[1], base[1]);
        // Width is raised by the upper half of the expression range only, so the lower half has to
        // leave it alone.
        EXPECT_EQ(core[5], base[5]);

        // The downward move has changed core, so it is set back before the upward one; otherwise
        // mix would climb from its lowered value. With 100 as the start, 44/64 of the remaining 27
        // gives 118.5625.
        core = base;
        MidiControlRuntime up;
        up.expression = 1.0f;
        processor.getAudioEngine().applyMidiControlMode(jorv::qnt::AudioEngine::midiControlExpression, up, core, perSide, map);
        EXPECT_FLOAT_EQ(core[3], 100.0f + 44.0f / 64.0f * 27.0f) << "mix 44/64 of the way up";
        EXPECT_GT(core[5], base[5]);
        // The same map went through all three calls, so expression leaves the tap map off at its
        // centre and at both ends.
        EXPECT_FALSE(map.active);
    }

    // Mod wheel full: depth 28/64 of the way to the top, and the tap map nudged.
    {
        auto core = base;
        PerSide perSide {};
        CustomTapSnapshot map;
        MidiControlRuntime wheel;
        wheel.modWheel = 1.0f;
        processor.getAudioEngine().applyMidiControlMode(jorv::qnt::AudioEngine::midiControlModWheel, wheel, core, perSide, map);
        // 28/64 of the 85 left above 42 is 37.1875, which puts depth at 79.1875.
        EXPECT_FLOAT_EQ(core[1], 42.0f + 28.0f / 64.0f * 85.0f);
        EXPECT_TRUE(map.active);
        EXPECT_FLOAT_EQ(map.spread, 0.18f);
        EXPECT_FLOAT_EQ(map.spreadLeftOffset, 0.05f);
        EXPECT_FLOAT_EQ(map.spreadRightOffset, -0.05f);
        EXPECT_FLOAT_EQ(map.skewLeftOffset, -0.0275f);
    }

    // Pitch bend down: delay toward 0, depth up by the magnitude.
    {
        auto core = base;
        PerSide perSide {};
        CustomTapSnapshot map;
        MidiControlRuntime bend;
        bend.pitchBend = -1.0f;
        processor.getAudioEngine().applyMidiControlMode(jorv::qnt::AudioEngine::midiControlPitchBend, bend, core, perSide, map);
        // Downwards the room is the value itself: 18/64 of 54 is 15.1875, which leaves 38.8125.
        EXPECT_FLOAT_EQ(core[0], 54.0f - 18.0f / 64.0f * 54.0f);
        EXPECT_GT(core[1], base[1]);
        EXPECT_FLOAT_EQ(map.spread, -0.34f);
    }

    // Sustain: speed down, the rest up.
    {
        auto core = base;
        PerSide perSide {};
        CustomTapSnapshot map;
        MidiControlRuntime sustain;
        sustain.sustain = 1.0f;
        processor.getAudioEngine().applyMidiControlMode(jorv::qnt::AudioEngine::midiControlSustain, sustain, core, perSide, map);
        EXPECT_LT(core[2], base[2]);
        // Index 7 starts at 0 in someCore(), so any share of the way up shows.
        EXPECT_GT(core[7], base[7]);
    }
}

//==============================================================================
// The lanes as state.
TEST(MidiControlLaneState, WritersIndexOutOfRangeLanesAsTheLast)
{
    // One index lies past the end and one before the beginning. Both must write lane index 3,
    // which the state numbers from 1 and so calls lane 4.
    for (const int lane : { 9, -1 })
    {
        Processor processor;
        auto edited = processor.getAudioEngine().getMidiControlLane(3);
        edited.cc = 42;
        // The lane is changed behind the engine's back, so the state does not know of the 42 until
        // writeMidiControlLaneToState copies it there. Lane 1 keeps its controller 1, which shows
        // that -1 did not fall back to the first lane.
        JorvQNTStateTestAccess::midiControlLanes(processor)[3] = edited;
        processor.getAudioEngine().writeMidiControlLaneToState(lane);
        EXPECT_EQ((int) processor.getValueTreeState().state.getProperty("midiControlLane4Cc"), 42) << lane;
        EXPECT_EQ((int) processor.getValueTreeState().state.getProperty("midiControlLane1Cc"), 1) << lane;
    }
}

// Editing a lane also switches the mode to the custom map, so a caller who wants another mode has
// to set it after the lanes. A minimum above the maximum is a valid, reversed lane and has to
// survive saving without being sorted.
TEST(MidiControlLaneState, LaneEditChoosesTheCustomMapAndSurvivesARoundTrip)
{
    Processor processor;
    jorv::qnt::AudioEngine::MidiControlLane lane;
    lane.source = jorv::qnt::AudioEngine::midiSourceBend;
    lane.cc = 7;
    lane.target = jorv::qnt::AudioEngine::midiTargetSkew;
    lane.min = 12.5f;
    lane.max = 3.0f;
    lane.glide = 250.0f;
    lane.channel = 9;
    processor.getAudioEngine().setMidiControlLane(2, lane);
    EXPECT_EQ(processor.getAudioEngine().getMidiControlMode(), jorv::qnt::AudioEngine::midiControlCustomMap);

    const auto saved = hostStateOf(processor);
    Processor restored;
    restored.setStateInformation(saved.getData(), (int) saved.getSize());
    const auto back = restored.getAudioEngine().getMidiControlLane(2);
    EXPECT_EQ(back.source, lane.source);
    EXPECT_EQ(back.target, lane.target);
    EXPECT_EQ(back.min, lane.min);
    EXPECT_EQ(back.max, lane.max);
    EXPECT_EQ(back.glide, lane.glide);
    EXPECT_EQ(back.channel, lane.channel);
    EXPECT_EQ(restored.getAudioEngine().getMidiControlMode(), jorv::qnt::AudioEngine::midiControlCustomMap);
    // Saving the restored processor gives the same bytes, so nothing is lost or rounded on the
    // way, including values not compared above such as the controller number.
    EXPECT_EQ(hostStateOf(restored), saved);
}

// Four lanes with seven properties each. Numbers out of range go to the nearest end: source 9
// becomes 4, target 77 becomes 20 and channel 40 becomes 16. A glide that is not a number has no
// nearest end, so it gets the usual 24 ms.
TEST(MidiControlLaneState, TheTwentyEightLanePropertiesAreClampedOnRestore)
{
    Processor source;
    auto tree = source.getValueTreeState().copyState();
    for (int lane = 1; lane <= 4; ++lane)
    {
        // Property names count the lanes from 1, while getMidiControlLane counts them from 0.
        const juce::String l = "midiControlLane" + juce::String(lane);
        tree.setProperty(l + "Source", 9, nullptr);
        tree.setProperty(l + "Cc", -300, nullptr);
        tree.setProperty(l + "Target", 77, nullptr);
        tree.setProperty(l + "Min", -5.0, nullptr);
        tree.setProperty(l + "Max", 1000.0, nullptr);
        tree.setProperty(l + "Glide", std::nan(""), nullptr);
        tree.setProperty(l + "Channel", 40, nullptr);
    }
    const auto chunk = chunkOfTree(tree);
    Processor restored;
    restored.setStateInformation(chunk.getData(), (int) chunk.getSize());
    for (int lane = 0; lane < 4; ++lane)
    {
        const auto back = restored.getAudioEngine().getMidiControlLane(lane);
        EXPECT_EQ(back.source, 4);
        EXPECT_EQ(back.cc, 0);
        EXPECT_EQ(back.target, 20);
        EXPECT_EQ(back.min, 0.0f);
        EXPECT_EQ(back.max, 127.0f);
        EXPECT_EQ(back.glide, 24.0f);
        EXPECT_EQ(back.channel, 16);
    }
}

//==============================================================================
// Through the audio callback.
namespace
{
// A custom lane CC 7 -> Mix loaded from a state, playing a tone.
struct MixLaneProcessor
{
    Processor processor;

    MixLaneProcessor()
    {
        // The state is loaded before prepareToPlay, so the lane is in place from the first block.
        loadControllerSevenOnMix(processor);
        processor.prepareToPlay(48000.0, 512);
    }

    // The largest difference between output and input over the last block.
    float wetnessAfter(juce::MidiBuffer& midi, int blocks = 30)
    {
        // The events go into the first block only, because the buffer is cleared after it; callers
        // can then refill the same buffer for their next call. The remaining blocks, about 0.3 s
        // in all, let the lane and the mix settle. The sine starts over with each call, and any
        // jump that causes has died away by the last block.
        float difference = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer(2, 512);
            std::array<float, 512> dry {};
            for (int i = 0; i < 512; ++i)
            {
                // A copy of the input is kept because processBlock writes its output over the
                // buffer.
                dry[(size_t) i] = 0.2f * std::sin(0.031f * static_cast<float>(b * 512 + i));
                buffer.setSample(0, i, dry[(size_t) i]);
                buffer.setSample(1, i, dry[(size_t) i]);
            }
            processor.processBlock(buffer, midi);
            midi.clear();
            // Reset for each block, so what is returned describes the last one and not the loudest
            // moment of the transition.
            difference = 0.0f;
            for (int i = 0; i < 512; ++i)
                difference = std::max(difference, std::fabs(buffer.getSample(0, i) - dry[(size_t) i]));
        }
        return difference;
    }
};
} // namespace

TEST(MidiControlProcessing, CustomLaneFromALoadedStateFollowsTheController)
{
    MixLaneProcessor p;
    ASSERT_EQ(p.processor.getAudioEngine().getMidiControlMode(), jorv::qnt::AudioEngine::midiControlCustomMap);
    juce::MidiBuffer midi;
    EXPECT_LT(p.wetnessAfter(midi), 1.0e-4f) << "controller 7 at 0: the mix is 0, only the dry signal";

    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 127), 10);
    EXPECT_GT(p.wetnessAfter(midi), 0.01f) << "controller 7 up: the wet signal joins";

    // Channel 3 moves the mix back although channel 1 raised it: the loaded lane follows
    // controller 7 on any channel, and the latest event counts.
    midi.addEvent(juce::MidiMessage::controllerEvent(3, 7, 0), 0);
    EXPECT_LT(p.wetnessAfter(midi), 1.0e-4f);
}

// A custom lane on "XY X" moves the XY value the modulation takes; the
// snapshot's base still shows the smoothed parameter, with and without other
// modulation running.
TEST(MidiControlProcessing, AnXyLaneMovesTheModulatedXyValueAndLeavesItsBase)
{
    struct Case
    {
        const char* name;
        bool lfoRunning;
    };
    for (const auto& c : { Case { "the lane alone", false }, Case { "with an LFO running", true } })
    {
        Processor processor;
        // A glide of 0 lets the XY value arrive within the single block rendered here. The
        // controller at 100 and the parameter at 30 lie far apart, so base and modulated value
        // cannot be confused.
        chooseControllerLane(processor, 20, jorv::qnt::AudioEngine::midiTargetXyX, 0.0f);
        setPlainParameter(processor, "morphX", 30.0f);
        if (c.lfoRunning)
        {
            setPlainParameter(processor, "lfo1Page", 1.0f);
            setPlainParameter(processor, "lfo1Dest", 3.0f);
            setPlainParameter(processor, "lfo1Depth", 10.0f);
        }
        processor.prepareToPlay(48000.0, 512);

        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 100), 0);
        processSilence(processor, 512, midi);
        const auto s = processor.getAudioEngine().readModulationDisplayBlock();
        ASSERT_TRUE(s.valid) << c.name;
        EXPECT_FLOAT_EQ(s.xyBase[0], 30.0f) << c.name << ": the smoothed \"morphX\"";
        EXPECT_FLOAT_EQ(s.xyBase[1], 63.5f) << c.name;
        EXPECT_NEAR(s.xyModulated[0], 100.0f, 1.0e-3f) << c.name << ": controller 20 at 100 of 127 on the range 0..127";
        EXPECT_FLOAT_EQ(s.xyModulated[1], 63.5f) << c.name;
    }
}

// A custom lane on "Hold/Freeze" holds the key-track lanes' last note while
// its controller stands at 63.5 of 127 or more.
TEST(MidiControlProcessing, AHoldLaneKeepsTheKeyTrackNoteFromHalfway)
{
    // On the range 0..127 the controller value is the lane's value, so 63 lies just under the 63.5
    // threshold and 64 just over it.
    struct Case
    {
        int controller;
        bool held;
    };
    for (const auto& c : { Case { 0, false }, Case { 63, false }, Case { 64, true }, Case { 127, true } })
    {
        Processor processor;
        chooseControllerLane(processor, 20, jorv::qnt::AudioEngine::midiTargetHoldFreeze);
        setPlainParameter(processor, "keyTrack1Page", 1.0f);
        setPlainParameter(processor, "keyTrack1Dest", 0.0f);
        processor.prepareToPlay(48000.0, 512);

        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, c.controller), 0);
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
        processSilence(processor, 512, midi);
        // The note must have reached the lane first; otherwise an empty flag after the release
        // would say nothing about holding.
        ASSERT_TRUE(processor.getAudioEngine().readModulationDisplayBlock().keyTrackLaneNoteFlags[0]) << c.controller;

        juce::MidiBuffer release;
        release.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
        processSilence(processor, 512, release);
        const auto s = processor.getAudioEngine().readModulationDisplayBlock();
        // The key is up in every case, so the count of held notes is 0. The lane keeps the note by
        // itself, apart from that count, and only while the controller is at or above halfway.
        EXPECT_EQ(s.keyTrackLaneNoteFlags[0], c.held) << "controller " << c.controller;
        EXPECT_EQ(s.heldNoteCount, 0) << "controller " << c.controller;
    }
}

TEST(MidiControlProcessing, LearnTakesEveryControlEventButNotWhileBypassed)
{
    Processor processor;
    processor.prepareToPlay(48000.0, 256);
    // The sequence before any event is kept so that the check below does not depend on where it
    // starts.
    const auto before = processor.getAudioEngine().getLearnedMidiControlSource();

    juce::MidiBuffer midi;
    // The note comes first in the block and must not be learned. What remains afterwards is the
    // controller on channel 3.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(3, 20, 64), 5);
    processSilence(processor, 256, midi);
    auto learned = processor.getAudioEngine().getLearnedMidiControlSource();
    EXPECT_TRUE(learned.valid);
    EXPECT_NE(learned.sequence, before.sequence);
    EXPECT_EQ(learned.kind, 1);
    EXPECT_EQ(learned.number, 20);
    EXPECT_EQ(learned.channel, 3);

    midi.addEvent(juce::MidiMessage::aftertouchChange(2, 60, 100), 0);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    processor.processBlockBypassed(buffer, midi);
    // An unchanged sequence shows that the bypassed block stored nothing at all. The same
    // aftertouch in a normal block below is learned, so it was the bypass that held it back.
    EXPECT_EQ(processor.getAudioEngine().getLearnedMidiControlSource().sequence, learned.sequence);

    midi.addEvent(juce::MidiMessage::aftertouchChange(2, 60, 100), 0);
    processSilence(processor, 256, midi);
    learned = processor.getAudioEngine().getLearnedMidiControlSource();
    EXPECT_EQ(learned.kind, 4);
    EXPECT_EQ(learned.number, 60);
    EXPECT_EQ(learned.channel, 2);
}

TEST(MidiControlProcessing, HundredsOfEventsPerBlockNeverAllocate)
{
    for (int mode = 0; mode <= 6; ++mode)
    {
        Processor processor;
        processor.getAudioEngine().setMidiControlMode(mode);
        jorv::qnt::AudioEngine::MidiControlLane lane;
        lane.source = jorv::qnt::AudioEngine::midiSourceCc;
        lane.cc = 1;
        // The target moves on with the mode, so the runs also cover several different lane
        // targets.
        lane.target = jorv::qnt::AudioEngine::midiTargetBlobEnergy + mode % 20;
        processor.getAudioEngine().setMidiControlLane(0, lane);
        // Set a second time because setMidiControlLane switches to the custom map; without this
        // line every run would test that one mode.
        processor.getAudioEngine().setMidiControlMode(mode);
        setPlainParameter(processor, "keyTrack1Page", 1.0f);
        setPlainParameter(processor, "envDest", 4.0f);
        setPlainParameter(processor, "envAmount", 64.0f);
        processor.prepareToPlay(48000.0, 512);

        juce::MidiBuffer midi;
        midi.ensureSize(16384);
        std::size_t allocations = 0;
        for (int block = 0; block < 20; ++block)
        {
            midi.clear();
            for (int e = 0; e < 400; ++e)
            {
                // 37 is odd and so shares no factor with 512, which puts the 400 events of a block
                // on 400 different samples, out of order and spread over nearly the whole block.
                const int position = (e * 37 + block) % 512;
                switch (e % 6)
                {
                    // JUCE counts channels from 1, hence 1 + e % 16. The remainder by 6 takes
                    // turns through five kinds of event that feed the control sources or the key
                    // tracking, plus note-offs.
                    case 0: midi.addEvent(juce::MidiMessage::controllerEvent(1 + e % 16, e % 128, (e * 7) % 128), position); break;
                    case 1: midi.addEvent(juce::MidiMessage::pitchWheel(1 + e % 16, (e * 97) % 16384), position); break;
                    case 2: midi.addEvent(juce::MidiMessage::channelPressureChange(1 + e % 16, e % 128), position); break;
                    case 3: midi.addEvent(juce::MidiMessage::aftertouchChange(1 + e % 16, e % 128, (e * 3) % 128), position); break;
                    case 4: midi.addEvent(juce::MidiMessage::noteOn(1 + e % 16, 30 + e % 70, 0.7f), position); break;
                    default: midi.addEvent(juce::MidiMessage::noteOff(1 + e % 16, 30 + (e + 7) % 70), position); break;
                }
            }
            juce::AudioBuffer<float> buffer(2, 512);
            for (int i = 0; i < 512; ++i)
                buffer.setSample(0, i, 0.3f * std::sin(0.02f * static_cast<float>(i))), buffer.setSample(1, i, buffer.getSample(0, i));
            // The guard starts after the MIDI and audio buffers are built, so their own memory is
            // not counted. Frees are added to the count because giving memory back on the audio
            // thread can stall it just as taking it can.
            const ScopedAllocationGuard guard;
            processor.processBlock(buffer, midi);
            allocations += guard.allocations() + guard.deallocations();
        }
        EXPECT_EQ(allocations, 0u) << "mode " << mode;
    }
}

// The macro sources rest once their glide arrives; a controller that moves
// after a long rest must still start them gliding, in every macro mode.
TEST(MidiControlProcessing, MacroSourcesGlideAgainAfterALongRest)
{
    // Each event moves its source away from where it rests: the mod wheel from 0 to full,
    // expression from its centre to 0, and the pitch wheel from its centre to the lowest position.
    struct Case { int mode; juce::MidiMessage event; };
    const Case cases[] {
        { jorv::qnt::AudioEngine::midiControlModWheel, juce::MidiMessage::controllerEvent(1, 1, 127) },
        { jorv::qnt::AudioEngine::midiControlExpression, juce::MidiMessage::controllerEvent(1, 11, 0) },
        { jorv::qnt::AudioEngine::midiControlPitchBend, juce::MidiMessage::pitchWheel(1, 0) },
    };
    for (const auto& c : cases)
    {
        // Two processors get the same audio and the same mode, and one of them gets a single
        // event. The first serves as the reference, so no expected waveform is needed.
        std::array<Processor, 2> processors;
        for (auto& p : processors)
        {
            p.getAudioEngine().setMidiControlMode(c.mode);
            p.prepareToPlay(48000.0, 256);
        }
        float largest = 0.0f;
        for (int b = 0; b < 60; ++b)
        {
            std::array<juce::AudioBuffer<float>, 2> buffers { juce::AudioBuffer<float>(2, 256), juce::AudioBuffer<float>(2, 256) };
            for (size_t k = 0; k < 2; ++k)
            {
                for (int i = 0; i < 256; ++i)
                    for (int channel = 0; channel < 2; ++channel)
                        buffers[k].setSample(channel, i, 0.2f * std::sin(0.031f * static_cast<float>(b * 256 + i)));
                juce::MidiBuffer midi;
                if (k == 1 && b == 40) // after 40 blocks at rest
                    midi.addEvent(c.event, 0);
                processors[k].processBlock(buffers[k], midi);
            }
            for (int i = 0; i < 256; ++i)
                largest = std::max(largest, std::fabs(buffers[0].getSample(0, i) - buffers[1].getSample(0, i)));
            // Up to the event the outputs must match exactly, which leaves the event as the only
            // cause of a later difference. The 20 blocks from the event on are where the glide has
            // to show; a source that stayed at rest would keep the largest difference at 0.
            if (b < 40)
                ASSERT_EQ(largest, 0.0f) << "mode " << c.mode << ": the same input before the event";
        }
        EXPECT_GT(largest, 1.0e-3f) << "mode " << c.mode << ": the controller moved the sound";
    }
}
