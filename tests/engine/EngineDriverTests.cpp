#include "plugin/engine/ChorusEngine.h"
#include "plugin/taps/CustomTapRules.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

using namespace jorv::qnt;

namespace
{
using jorv::qnt::test::testSampleRate;

struct DriverFixture : ::testing::Test
{
    ChorusEngine chorus;
    CustomTapSnapshot map = defaultCustomTapMap();
    std::atomic<int> request { 0 };
    ChorusBlockContext block;

    void SetUp() override
    {
        chorus.prepare(testSampleRate);
        block.wetFlushRequest = &request;
        chorus.beginBlock(block);
    }

    // One sample of a playing input (or silence) with the default patch values.
    ChorusSampleInputs sample(float x) const
    {
        ChorusSampleInputs in;
        in.inL = in.inR = x;
        in.filteredL = in.filteredR = x;
        in.rawPeak = std::fabs(x);
        in.tapMap = &map;
        return in;
    }

    std::array<float, 2> play(const ChorusSampleInputs& in)
    {
        chorus.output.analyseInput(in.inL, in.inR, true);
        return chorus.processSample(in);
    }
};
} // namespace

//==============================================================================
TEST(WetPlacement, SourceModesAndLanes)
{
    const float l = 0.6f, r = -0.2f, m = 0.2f;
    struct Case { float mode, laneL, laneR, outL, outR; };
    const Case cases[] {
        { 0.0f, 127.0f, 127.0f, l, r },        // Stereo, lanes at their own sides
        { 0.0f, 0.0f, 0.0f, r, l },            // lanes at the opposite sides: swapped
        { 0.0f, 63.5f, 63.5f, m, m },          // centred
        { 1.0f, 127.0f, 127.0f, m, m },        // Mono
        { 2.0f, 127.0f, 0.0f, l, l },          // L Mono
        { 3.0f, 127.0f, 0.0f, r, r },          // R Mono
        { 1.5f, 127.0f, 127.0f, (m + l) / 2, (m + l) / 2 }, // half way from Mono to L Mono
        { 0.0f, -5.0f, 300.0f, 0.0f, l + r },  // a negative lane is the opposite edge, above 127 the own side
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        const auto out = placeWet(l, r, c.mode, c.laneL, c.laneR);
        EXPECT_NEAR(out[0], c.outL, 1e-6) << i;
        EXPECT_NEAR(out[1], c.outR, 1e-6) << i;
    }

    // A non-finite lane counts as the centre.
    const auto centred = placeWet(l, r, 0.0f, std::numeric_limits<float>::quiet_NaN(), 127.0f);
    const auto reference = placeWet(l, r, 0.0f, 63.5f, 127.0f);
    EXPECT_EQ(centred, reference);

    // The default width (lane 19.5) puts most of each engine on the opposite side.
    const float lane = (1.0f - 88.0f / 127.0f) * 63.5f;
    const auto leftOnly = placeWet(1.0f, 0.0f, 0.0f, lane, lane);
    EXPECT_GT(leftOnly[1], leftOnly[0]);
    EXPECT_NEAR(leftOnly[0] + leftOnly[1], 1.0f, 1e-6);
}

TEST(FeedbackDuck, PullsStrongTamedFeedbackDownOnTransients)
{
    struct Case { float feedback, tame, superTame, transient, factor; };
    const Case cases[] {
        { 1.0f, 1.0f, 0.0f, 1.0f, 0.28f },   // k = 1
        { 1.0f, 0.0f, 1.0f, 1.0f, 0.18f },   // k = 1.72: floor
        { 1.0f, 0.0f, 0.0f, 1.0f, 1.0f },    // taming off
        { 0.43f, 1.0f, 0.0f, 1.0f, 1.0f },   // below the onset
        { 1.0f, 1.0f, 0.0f, 0.0f, 1.0f },    // no transient
        { 1.0f, 1.0f, 0.0f, 0.25f, 1.0f - 0.72f * 0.295f },
        { 0.715f, 1.0f, 0.0f, 1.0f, 1.0f - 0.72f * std::pow(0.57f, 1.18f) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(feedbackDuckFactor(feedbackDuckOnsetPower(c.feedback), c.tame, c.superTame, c.transient), c.factor, 1e-5)
            << c.feedback << " " << c.transient;
}

//==============================================================================
TEST_F(DriverFixture, CustomBlendGlidesWithFourteenMilliseconds)
{
    // The first sample after preparation takes the blend at once.
    play(sample(0.1f));
    EXPECT_EQ(chorus.customBlendState, 0.0f);

    map.active = true;
    for (int n = 0; n < 672; ++n) // 14 ms
        play(sample(0.1f));
    EXPECT_NEAR(chorus.customBlendState, 1.0f - std::exp(-1.0f), 0.002f);

    for (int n = 0; n < 48000; ++n)
        play(sample(0.1f));
    EXPECT_EQ(chorus.customBlendState, 1.0f);

    // After a new preparation the blend is taken without a glide.
    chorus.prepare(testSampleRate);
    chorus.beginBlock(block);
    play(sample(0.1f));
    EXPECT_EQ(chorus.customBlendState, 1.0f);
}

TEST_F(DriverFixture, MutedTapFadesOutBeforeItIsSkipped)
{
    play(sample(0.1f));
    map.taps[2].muted = true;
    play(sample(0.1f));
    EXPECT_FALSE(chorus.glidedTapMap.taps[2].muted);
    EXPECT_LT(chorus.glidedTapMap.taps[2].level, tapGains[2]);
    for (int n = 0; n < 48000; ++n)
        play(sample(0.1f));
    EXPECT_TRUE(chorus.glidedTapMap.taps[2].muted);
    EXPECT_EQ(chorus.glidedTapMap.taps[2].level, 0.0f);

    // Unmuting starts at level 0 and fades in.
    map.taps[2].muted = false;
    play(sample(0.1f));
    EXPECT_FALSE(chorus.glidedTapMap.taps[2].muted);
    EXPECT_GT(chorus.glidedTapMap.taps[2].level, 0.0f);
    EXPECT_LT(chorus.glidedTapMap.taps[2].level, 0.01f);
}

TEST_F(DriverFixture, TapPhaseGlidesTheShortWay)
{
    map.taps[0].phase = 0.95f;
    play(sample(0.1f));
    map.taps[0].phase = 0.05f;
    play(sample(0.1f));
    const float first = chorus.glidedTapMap.taps[0].phase;
    EXPECT_GT(first, 0.95f);
    bool wrapped = false;
    for (int n = 0; n < 48000; ++n)
    {
        play(sample(0.1f));
        const float p = chorus.glidedTapMap.taps[0].phase;
        ASSERT_TRUE(p >= 0.95f || p <= 0.05f) << n; // never through 0.5
        wrapped = wrapped || p < 0.5f;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(chorus.glidedTapMap.taps[0].phase, 0.05f);
}

TEST_F(DriverFixture, GlidedGlobalsGiveEffectiveValues)
{
    play(sample(0.1f));
    map.spread = 0.8f;
    map.spreadLeftOffset = 0.5f;
    updateCustomTapEffectiveValues(map);
    for (int n = 0; n < 48000; ++n)
        play(sample(0.1f));
    EXPECT_EQ(chorus.glidedTapMap.spread, 0.8f);
    EXPECT_EQ(chorus.glidedTapMap.effectiveSpreadLeft, 1.0f);
    EXPECT_NEAR(chorus.glidedTapMap.effectiveSpreadRight, 0.8f, 1e-6);
}

TEST_F(DriverFixture, ChorusRatesFollowSpeedAndTempo)
{
    struct Case { float speed; bool sync; double bpm; double hz; };
    const Case cases[] {
        { 0.0f, false, 120.0, 0.0 },
        { 127.0f, false, 120.0, 11.2 },
        { 43.66f, true, 120.0, 0.5 },   // row 11 (1/1) at 120 BPM
        { 43.66f, true, 60.0, 0.25 },
        { std::numeric_limits<float>::quiet_NaN(), false, 120.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        chorus.prepare(testSampleRate);
        block.syncOn = c.sync;
        block.bpm = c.bpm;
        chorus.beginBlock(block);
        auto in = sample(0.1f);
        in.sides[0].speed = in.sides[1].speed = c.speed;
        for (int n = 0; n < 24000; ++n) // half a second
            play(in);
        const double expected = std::fmod(c.hz * 0.5, 1.0);
        EXPECT_NEAR(chorus.chorusPhases[0], expected, 2e-3) << c.speed;
        EXPECT_NEAR(chorus.chorusPhases[1], expected, 2e-3) << c.speed;
    }
    // One drift cycle every 14.08 s.
    EXPECT_NEAR(chorus.driftPhase, 0.071 * 0.5, 1e-4);
}

TEST_F(DriverFixture, SilentInputSinceTheFlushSkipsTheEngines)
{
    // Nothing has been heard since preparation: the engines stay idle, the phases run.
    for (int n = 0; n < 480; ++n)
        play(sample(0.0f));
    EXPECT_TRUE(chorus.engines.delayLinesClear);
    EXPECT_EQ(chorus.engines.feedbackMemory[0], 0.0f);
    EXPECT_GT(chorus.chorusPhases[0], 0.0f);

    // A sample above 0.0001 starts them.
    play(sample(0.00011f));
    EXPECT_FALSE(chorus.engines.delayLinesClear);

    // Below the threshold they keep running (the input was active).
    play(sample(0.00005f));
    EXPECT_FALSE(chorus.engines.delayLinesClear);
}

TEST_F(DriverFixture, FeedbackOffClearsTheFeedbackPathEverySample)
{
    auto in = sample(0.5f);
    in.sides[0].feedback = in.sides[1].feedback = 0.0f;
    for (int n = 0; n < 1000; ++n)
    {
        play(in);
        ASSERT_EQ(chorus.engines.feedbackMemory[0], 0.0f);
        ASSERT_EQ(chorus.engines.feedbackMemory[1], 0.0f);
    }
    EXPECT_FALSE(chorus.engines.delayLinesClear); // the lines keep their contents
}

// Feedback below the off threshold but not 0 (a ramp on its way down): chunks
// of samples clear the feedback path between their samples as sample-by-sample
// processing does, so both give the same output bit for bit.
TEST_F(DriverFixture, FeedbackOffChunksGiveWhatSamplesGive)
{
    ChorusEngine chunked;
    chunked.prepare(testSampleRate);
    chunked.beginBlock(block);

    const auto at = [this](int n) {
        auto in = sample(0.5f * static_cast<float>(std::sin(0.0576 * n)) + 0.2f * static_cast<float>(std::sin(0.31 * n)));
        in.sides[0].feedback = in.sides[1].feedback = 0.001f; // of 127: off, but feeding back a little
        return in;
    };
    chunked.beginRun(at(0), 1.0f);

    int n = 0, inMultiSampleChunks = 0;
    while (n < 9600)
    {
        const int length = chunked.chunkLength(ChannelEngines::maxChunkLength, 0);
        inMultiSampleChunks += length > 1 ? length : 0;
        ChorusChunkAudio audio;
        audio.length = length;
        std::array<float, 2> expected[ChannelEngines::maxChunkLength];
        float inL[ChannelEngines::maxChunkLength] {}, inR[ChannelEngines::maxChunkLength] {}, peaks[ChannelEngines::maxChunkLength] {},
              transients[ChannelEngines::maxChunkLength] {};
        for (int k = 0; k < length; ++k)
        {
            const auto in = at(n + k);
            audio.inL[k] = audio.filteredL[k] = inL[k] = in.inL;
            audio.inR[k] = audio.filteredR[k] = inR[k] = in.inR;
            expected[k] = play(in);
        }
        chunked.output.analyseInputRun(inL, inR, length, true, peaks, transients);
        audio.rawPeak = fastmath::loadLanes<fastmath::Float8>(peaks, length);
        audio.transient = fastmath::loadLanes<fastmath::Float8>(transients, length);
        chunked.output.noteInputPeaks(audio.rawPeak, 0, length);
        chunked.driveRunChunk(audio);
        chunked.queueRunChunk();
        float left[ChannelEngines::maxChunkLength], right[ChannelEngines::maxChunkLength];
        chunked.finishQueuedChunks(left, right);
        for (int k = 0; k < length; ++k)
        {
            ASSERT_EQ(std::memcmp(&left[k], &expected[k][0], sizeof(float)), 0) << n + k;
            ASSERT_EQ(std::memcmp(&right[k], &expected[k][1], sizeof(float)), 0) << n + k;
        }
        n += length;
    }
    EXPECT_GT(inMultiSampleChunks, 9000);
}

// A segment between a control point with feedback off and one with it on
// plays under its first point's decision, in the output stage as in the
// engines, however its feedback amount moves towards the other end: from a
// point with feedback off the feedback path is clear after the segment's
// last sample, from one with feedback on it carries the engines' output.
TEST_F(DriverFixture, ASegmentAcrossFeedbackOffTakesItsFirstPointsDecision)
{
    for (int n = 0; n < 2000; ++n)
        play(sample(0.5f * static_cast<float>(std::sin(0.0576 * n))));

    struct Case
    {
        const char* what;
        float from, to; // both sides' feedback at the segment's ends
        bool cleared;
    };
    const Case cases[] { { "off to on", 0.0f, 60.0f, true }, { "on to off", 60.0f, 0.0f, false } };
    for (const auto& c : cases)
    {
        // A point's set-up as the block driver takes it: the segment's end
        // is set up last.
        const auto pointOf = [this](float feedback) {
            auto in = sample(0.5f);
            in.sides[0].feedback = in.sides[1].feedback = feedback;
            ChorusEngine::PointValues point;
            chorus.takePoint(point, in);
            return point;
        };
        const auto from = pointOf(c.from);
        const auto to = pointOf(c.to);
        ASSERT_NE(from.feedbackOff, to.feedbackOff) << c.what;

        constexpr int length = ChannelEngines::maxChunkLength;
        chorus.beginSegment(from, to);
        fastmath::Float8 t {};
        ChorusChunkAudio audio;
        audio.length = length;
        for (int k = 0; k < length; ++k)
        {
            t[k] = static_cast<float>(k) / static_cast<float>(length);
            audio.inL[k] = audio.inR[k] = audio.filteredL[k] = audio.filteredR[k] = 0.4f;
            audio.rawPeak[k] = 0.4f;
        }
        chorus.setSegmentLanes(from, to, t, length);
        chorus.output.noteInputPeaks(audio.rawPeak, 0, length);
        std::array<float, length> left {}, right {};
        chorus.driveMovingChunk(audio, left.data(), right.data());

        for (size_t side = 0; side < 2; ++side)
        {
            if (c.cleared)
                EXPECT_EQ(chorus.engines.feedbackMemory[side], 0.0f) << c.what << ", side " << side;
            else
                EXPECT_NE(chorus.engines.feedbackMemory[side], 0.0f) << c.what << ", side " << side;
        }
    }
}

TEST_F(DriverFixture, FlushRequestWaitsUntilItCannotBeHeard)
{
    for (int n = 0; n < 4800; ++n)
        play(sample(0.5f));
    ASSERT_FALSE(chorus.engines.delayLinesClear);

    // Request 1 in a silent block while feedback, input gain and mix are up: it waits.
    request = 1;
    block.flushLevel = block.flushRequestSeen = 1;
    block.inputSilent = true;
    chorus.beginBlock(block);
    play(sample(0.0f));
    EXPECT_EQ(request.load(), 1);
    EXPECT_EQ(chorus.getFlushLevel(), 1);

    // Feedback reaching 0 lets it through.
    auto dry = sample(0.0f);
    dry.sides[0].feedback = dry.sides[1].feedback = 0.0f;
    play(dry);
    EXPECT_EQ(request.load(), 0);
    EXPECT_EQ(chorus.getFlushLevel(), 0);
    EXPECT_TRUE(chorus.output.isWetPathFlushed());

    // Request 2 is served at the first sample of a silent block.
    block.inputSilent = false;
    chorus.beginBlock(block);
    for (int n = 0; n < 4800; ++n)
        play(sample(0.5f));
    request = 2;
    block.flushLevel = block.flushRequestSeen = 2;
    block.inputSilent = true;
    chorus.beginBlock(block);
    play(sample(0.0f));
    EXPECT_EQ(request.load(), 0);
    EXPECT_FALSE(chorus.output.isInputActive());

    // An edit raising the request after the block read it keeps its request.
    for (int n = 0; n < 4800; ++n)
        play(sample(0.5f));
    request = 2;
    block.flushLevel = block.flushRequestSeen = 1;
    block.inputSilent = true;
    chorus.beginBlock(block);
    auto idle = sample(0.0f);
    idle.sides[0].feedback = idle.sides[1].feedback = 0.0f;
    play(idle);
    EXPECT_EQ(chorus.getFlushLevel(), 0);
    EXPECT_EQ(request.load(), 2);

    // A request in a block whose input plays is not served inside the block.
    request = 2;
    block.inputSilent = false;
    chorus.beginBlock(block);
    play(sample(0.5f));
    EXPECT_EQ(request.load(), 2);

    // Mix at zero, dry audition or raw controls at zero also let a request 1 through.
    for (int variant = 0; variant < 3; ++variant)
    {
        request = 1;
        block.flushLevel = block.flushRequestSeen = 1;
        block.inputSilent = true;
        block.dryAudition = variant == 1;
        block.rawWetPathMute = variant == 2;
        chorus.beginBlock(block);
        auto in = sample(0.0f);
        in.mix = variant == 0 ? 0.0f : 100.0f;
        play(in);
        EXPECT_EQ(request.load(), 0) << variant;
    }
}

TEST_F(DriverFixture, WetPathFlushClearsEveryWetState)
{
    for (int n = 0; n < 4800; ++n)
        play(sample(0.5f));
    chorus.output.grit.processOutputGritSample(0, 0.4f, 100.0f);
    chorus.wetPathFlush();
    EXPECT_TRUE(chorus.engines.delayLinesClear);
    for (const auto& line : chorus.engines.delayLines)
        for (const float s : line.buffer)
            ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(chorus.engines.feedbackMemory[0], 0.0f);
    EXPECT_FALSE(chorus.engines.patternTapGlides[1][2].initialised);
    EXPECT_FALSE(chorus.output.grit.state(0).holdStarted);
    EXPECT_EQ(chorus.output.getInputQuietCount(), chorus.output.getQuietHoldInput());
    EXPECT_TRUE(chorus.output.isWetPathFlushed());
}

TEST_F(DriverFixture, ResetKeepsTheGlidedMapAndBlend)
{
    map.active = true;
    play(sample(0.1f));
    for (int n = 0; n < 1000; ++n)
        play(sample(0.1f));
    chorus.reset();
    EXPECT_EQ(chorus.chorusPhases[0], 0.0f);
    EXPECT_EQ(chorus.driftPhase, 0.0f);
    EXPECT_TRUE(chorus.customBlendValid);
    EXPECT_EQ(chorus.customBlendState, 1.0f);
    EXPECT_TRUE(chorus.glidedTapMapValid);
}
