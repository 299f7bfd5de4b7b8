// The LFO page's preview of one cycle: wave shapes, one-shots, hold, interlace
// gates, RND steps and preview rates, against values worked out by hand and
// against the plain reference in support/LfoPreviewReference.h.
#include <gtest/gtest.h>

#include "editor/panels/LfoPreviewMaths.h"
#include "support/LfoPreviewReference.h"

#include <cmath>
#include <limits>

namespace jorv::qnt::test
{
namespace
{
ui::LfoPreviewSettings previewSettings(int wave, int trigger = 0, float depth = 127.0f)
{
    ui::LfoPreviewSettings s;
    s.wave = wave;
    s.trigger = trigger;
    s.depth = depth;
    return s;
}

// Carries the same case over to the reference. Speed, sync, multiplier, slew and tempo are not
// copied, so a case that varies one of those can't be checked through this; the rate test passes
// its numbers to the reference directly instead.
PreviewReferenceSettings referenceFor(const ui::LfoPreviewSettings& s)
{
    PreviewReferenceSettings r;
    r.wave = s.wave;
    r.trigger = s.trigger;
    r.interlace = s.interlace;
    r.depth = s.depth;
    r.offset = s.offset;
    r.phase = s.phase;
    r.lfo = s.lfoIndex;
    return r;
}
} // namespace

// Pins the wave numbering and range of each shape at full depth. EXP and RMP stay at or above zero
// while the others go negative, and SQR already counts 0.5 as its low half.
TEST(LfoPreview, EachWaveAtItsQuarterPoints)
{
    struct Case
    {
        const char* name;
        int wave;
        std::array<double, 4> values; // at 0, 0.25, 0.5, 0.75
    };
    // EXP: 1 - 0.75^2.25, 1 - 0.5^2.25, 1 - 0.25^2.25.
    const Case cases[] {
        { "TRI", 0, { 0.0, 1.0, 0.0, -1.0 } },      { "SIN", 1, { 0.0, 1.0, 0.0, -1.0 } },
        { "SAW", 2, { -1.0, -0.5, 0.0, 0.5 } },     { "SQR", 3, { 1.0, 1.0, -1.0, -1.0 } },
        { "EXP", 4, { 0.0, 0.47653, 0.78978, 0.95581 } }, { "RMP", 5, { 0.0, 0.25, 0.5, 0.75 } },
    };
    for (const auto& c : cases)
        for (int q = 0; q < 4; ++q)
        {
            const auto s = previewSettings(c.wave);
            EXPECT_NEAR(ui::lfoPreviewValue(s, 0.25f * (float) q, false), c.values[(size_t) q], 2e-4) << c.name << " at " << q;
        }
}

TEST(LfoPreview, ShapesFollowTheReferenceAcrossTheCycle)
{
    struct Case
    {
        const char* name;
        int wave, trigger;
        float depth, offset, phase, interlace;
    };
    const Case cases[] {
        { "SIN mirrored by depth", 1, 0, -127.0f, 0.0f, 0.0f, 0.0f },
        { "SAW with offset and half depth", 2, 0, 63.5f, 40.0f, 0.0f, 0.0f },
        { "TRI one-shot from a phase start", 0, 3, 127.0f, 0.0f, 64.0f, 0.0f },
        { "EXP half one-shot", 4, 4, 127.0f, 0.0f, 0.0f, 0.0f },
        { "SQR one-shot", 3, 3, 127.0f, 0.0f, 0.0f, 0.0f },
        { "RMP trig with interlace", 5, 1, 100.0f, -20.0f, 30.0f, 70.0f },
        { "SIN holding", 1, 2, 127.0f, 63.5f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto s = previewSettings(c.wave, c.trigger, c.depth);
        s.offset = c.offset;
        s.phase = c.phase;
        s.interlace = c.interlace;
        const auto r = referenceFor(s);
        for (int j = 0; j < 200; ++j)
        {
            // The 0.37 keeps samples off the points where a wave jumps, since the preview gets x
            // as a float and the reference as a double, and rounding could put them on different
            // sides. Around the middle, j = 99 gives 0.49685 and j = 100 gives 0.50185, so 0.5
            // itself is never sampled.
            const double x = (j + 0.37) / 200.0;
            // Both hold states run for every trigger, not just the holding one, so the flag has to
            // agree with the reference where the trigger is something else too.
            for (const bool hold : { false, true })
                EXPECT_NEAR(ui::lfoPreviewValue(s, (float) x, hold), previewRefValue(r, x, hold), 2e-4)
                    << c.name << " at " << x << (hold ? " with hold" : "");
        }
    }
}

// Trigger 3 plays the wave once over the cycle and trigger 4 only its first half, after which the
// level rests. A one-shot may also differ from the looping wave: SAW starts from zero and climbs
// as 2x, giving 0.5 at 0.25, and at 0.75 it is held at 1 instead of reaching 1.5.
TEST(LfoPreview, OneShotsAndHoldShapeTheCycle)
{
    struct Case
    {
        const char* name;
        int wave, trigger;
        float x;
        double expected;
    };
    const Case cases[] {
        { "Half TRI rises to the top at a quarter", 0, 4, 0.25f, 1.0 },
        { "Half TRI back at zero at half", 0, 4, 0.5f, 0.0 },
        { "Half TRI holds zero after half", 0, 4, 0.6f, 0.0 },
        { "Half TRI holds zero near the end", 0, 4, 0.95f, 0.0 },
        { "One SAW rises twice as fast", 2, 3, 0.25f, 0.5 },
        { "One SAW stays at the top", 2, 3, 0.75f, 1.0 },
        { "One SQR starts at zero", 3, 3, 0.25f, 0.0 },
        { "One SQR drops to -1", 3, 3, 0.75f, -1.0 },
        { "One RMP from the start", 5, 3, 0.4f, 0.4 },
        { "Hold draws the flat offset level", 1, 2, 0.25f, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ui::lfoPreviewValue(previewSettings(c.wave, c.trigger), c.x, false), c.expected, 1e-5) << c.name;

    // RMP and EXP from the very start reach the top at the end; the others wrap to 0.
    auto rmp = previewSettings(5, 3);
    // Asks for x = 1 exactly, the end point of the shot, which a looping wave would treat as the
    // start of the next cycle.
    EXPECT_NEAR(ui::lfoOneShotWaveValueAt(rmp, 1.0f), 1.0, 1e-6);
    auto sine = previewSettings(1, 3);
    EXPECT_NEAR(ui::lfoOneShotWaveValueAt(sine, 1.0f), 0.0, 1e-6);
    // Starting part of the way into the wave must not change where it ends: the sine still
    // finishes at zero.
    sine.phase = 30.0f;
    EXPECT_NEAR(ui::lfoOneShotWaveValueAt(sine, 1.0f), 0.0, 1e-6);
}

TEST(LfoPreview, InterlaceGatesOpenInTheFirstHalfOfEachPeriod)
{
    auto free = previewSettings(0);
    // Full interlace in free mode splits the cycle into 32 periods. The probes sit at a quarter
    // and three quarters of each one, well inside the open and closed halves: for k = 0 these are
    // about 0.0078 and 0.0234.
    free.interlace = 127.0f;
    EXPECT_NEAR(ui::lfoInterlaceGateCount(free), 32.0, 1e-9);
    for (int k = 0; k < 32; ++k)
    {
        EXPECT_TRUE(ui::lfoInterlaceGateOpenAt(free, ((float) k + 0.25f) / 32.0f)) << k;
        EXPECT_FALSE(ui::lfoInterlaceGateOpenAt(free, ((float) k + 0.75f) / 32.0f)) << k;
    }
    // Zero interlace means no gating at all, not one long gate. The probes at 0.76 and 0.99 tell
    // the two apart, because a single gate would be closed there.
    free.interlace = 0.0f;
    for (const float x : { 0.0f, 0.3f, 0.76f, 0.99f })
        EXPECT_TRUE(ui::lfoInterlaceGateOpenAt(free, x)) << x;

    // Synced: the cycle's division over the gate's division times the multiplier.
    // Values on the LFO scale: row r sits at r * 126 / 32 + 1.
    const auto rowValue = [](int row) { return (float) row * 126.0f / 32.0f + 1.0f; };
    struct Case
    {
        const char* name;
        int speedRow, interlaceRow;
        float multiplierIndex;
        double gates;
    };
    // Multiplier index 4 is x1 and 6 is x2. A 1/4 cycle over 1/16 gates gives 0.25 / 0.0625 = 4,
    // and x2 halves that to 2. The outer rows meet the limits: 0.25 / 16 is raised to 1, and 16
    // over 1/192 (a 1/128 triplet) would be 3072 but stops at 192.
    const Case cases[] {
        { "1/4 cycle, 16/1 gate: longer than the cycle", 17, 0, 4.0f, 1.0 },
        { "1/4 cycle, 1/16 gates", 17, 23, 4.0f, 4.0 },
        { "1/4 cycle, 1/16 gates at x2", 17, 23, 6.0f, 2.0 },
        { "16/1 cycle, 1/128T gates: limited to 192", 0, 32, 4.0f, 192.0 },
    };
    for (const auto& c : cases)
    {
        auto s = previewSettings(0);
        s.sync = true;
        s.speed = rowValue(c.speedRow);
        s.interlace = rowValue(c.interlaceRow);
        s.multiplierIndex = c.multiplierIndex;
        EXPECT_NEAR(ui::lfoInterlaceGateCount(s), c.gates, 1e-9) << c.name;
    }
    // With the count held at 1, the gate is drawn as if its period were the cycle itself, so it
    // closes at the halfway point even though a 16/1 gate lasts 64 such cycles.
    auto longGate = previewSettings(0);
    longGate.sync = true;
    longGate.speed = rowValue(17);
    longGate.interlace = rowValue(0);
    EXPECT_TRUE(ui::lfoInterlaceGateOpenAt(longGate, 0.25f));
    EXPECT_FALSE(ui::lfoInterlaceGateOpenAt(longGate, 0.75f));
}

// The random steps are a fixed function of the LFO index and the step, eight to a cycle, so the
// drawing stays the same from one call to the next. The listed values hold for full depth and no
// offset.
TEST(LfoPreview, RndStepsRepeatPerLfoAndFollowOffsetAndDepth)
{
    const std::array<double, 8> lfo1 { 0.480167, 0.128778, -0.090522, -0.455223, 0.646874, 0.505665, 0.0075, 0.046875 };
    const std::array<double, 8> lfo2 { 0.868459, 0.886808, -0.95048, -0.348594, -0.292091, 0.778234, 0.994559, 0.83014 };
    for (int lfo = 0; lfo < 2; ++lfo)
    {
        auto s = previewSettings(6);
        s.lfoIndex = lfo;
        const auto& expected = lfo == 0 ? lfo1 : lfo2;
        const auto stair = ui::lfoRndStairValues(s);
        for (int k = 0; k < 8; ++k)
        {
            // The middle of a step keeps clear of its borders: step 2 is read at 2.5 / 8 = 0.3125.
            // Adding 3 whole cycles below must land on the same step.
            const float middle = ((float) k + 0.5f) / 8.0f;
            EXPECT_NEAR(ui::lfoRndStepValue(s, middle, false), expected[(size_t) k], 2e-6) << lfo << " step " << k;
            EXPECT_NEAR(ui::lfoRndStepValue(s, middle + 3.0f, false), expected[(size_t) k], 2e-6) << "a later cycle";
            EXPECT_NEAR(stair[(size_t) k], expected[(size_t) k], 2e-6);
        }
    }

    struct Case
    {
        const char* name;
        float depth, offset, interlace;
    };
    const Case cases[] { { "negative depth keeps the direction", -127.0f, 0.0f, 0.0f },
                         { "half depth with an offset", 63.5f, 63.5f, 0.0f },
                         { "a full negative offset", 127.0f, -127.0f, 0.0f },
                         { "gated", 127.0f, 10.0f, 90.0f } };
    for (const auto& c : cases)
    {
        auto s = previewSettings(6, 0, c.depth);
        s.offset = c.offset;
        s.interlace = c.interlace;
        const auto r = referenceFor(s);
        for (int j = 0; j < 64; ++j)
        {
            // Eight samples fall in each step and none on a border: 0.125 lies between 7.5 / 64
            // and 8.5 / 64. These fractions are exact in a float, so the cast doesn't move them.
            const double x = (j + 0.5) / 64.0;
            EXPECT_NEAR(ui::lfoRndStepValue(s, (float) x, false), previewRefRndStep(r, x), 2e-6) << c.name << " at " << x;
        }
    }

    // Slew eases into each step from the one before; past the easing the step holds.
    auto slewed = previewSettings(6);
    slewed.slew = 127.0f; // easing over 0.86 of each step
    // Reads step 1 at 0.95 of its length, beyond the 0.86 spent easing, so the value must be that
    // step's own level with nothing left of step 0.
    EXPECT_NEAR(ui::lfoRndStepValue(slewed, 1.0f / 8.0f + 0.95f / 8.0f, true), lfo1[1], 2e-6);
    // 0.43 is half of 0.86, so the easing is at its midpoint and must give the mean of steps 0 and
    // 1: (0.480167 + 0.128778) / 2, about 0.3045. An easing curve that isn't symmetrical would
    // fail here.
    const float midEase = ui::lfoRndStepValue(slewed, 1.0f / 8.0f + 0.43f / 8.0f, true);
    EXPECT_NEAR(midEase, (lfo1[0] + lfo1[1]) / 2.0, 1e-3);
}

TEST(LfoPreview, PreviewRatesFreeAndSynced)
{
    struct Case
    {
        const char* name;
        bool sync;
        float speed, multiplierIndex;
        double bpm, hz, tolerance;
    };
    // The 1/4 row on the LFO scale, 67.9375. At 120 BPM it runs at 120 / 60 = 2 Hz, and at 90 BPM
    // with x2 at 1.5 * 2 = 3 Hz.
    const float quarter = 17.0f * 126.0f / 32.0f + 1.0f;
    // A stopped LFO has tolerance 0 because its rate must be exactly zero. The 0.626 is a rounded
    // figure, hence its wide tolerance; the reference check in the loop is the tight one. At x64,
    // 11.2 * 64 = 716.8 Hz is limited to 80.
    const Case cases[] {
        { "free 127 x1", false, 127.0f, 4.0f, 120.0, 11.2, 1e-6 },
        { "free 63.5 x1", false, 63.5f, 4.0f, 120.0, 0.626, 1e-3 },
        { "free 127 x64 limited", false, 127.0f, 11.0f, 120.0, 80.0, 1e-9 },
        { "free 0 stopped", false, 0.0f, 4.0f, 120.0, 0.0, 0.0 },
        { "synced 1/4 at 120", true, quarter, 4.0f, 120.0, 2.0, 1e-9 },
        { "synced 1/4 at 90 x2", true, quarter, 6.0f, 90.0, 3.0, 1e-9 },
        { "synced stopped", true, 0.0f, 4.0f, 120.0, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto s = previewSettings(0);
        s.sync = c.sync;
        s.speed = c.speed;
        s.multiplierIndex = c.multiplierIndex;
        s.tempoBpm = c.bpm;
        EXPECT_NEAR(ui::lfoPreviewRateHz(s), c.hz, c.tolerance) << c.name;
        if (! c.sync && c.speed > 0.0f)
        {
            // Only index 11 is translated and anything else counts as x1, so a new free case with
            // another multiplier must extend this line. The limited x64 case passes through here
            // too, so the reference has to apply the same 80 Hz limit.
            const double m = c.multiplierIndex == 11.0f ? 64.0 : 1.0;
            EXPECT_NEAR(ui::lfoPreviewRateHz(s), previewRefFreeHz(c.speed, m), 1e-9) << c.name;
        }
        if (c.sync && c.speed > 0.0f)
        {
            // The same shortcut for synced cases: index 6 is x2, the rest x1. The 0.25 passed
            // below is the 1/4 division, so a synced case on another row needs its own value
            // there.
            const double m = c.multiplierIndex == 6.0f ? 2.0 : 1.0;
            EXPECT_NEAR(ui::lfoPreviewRateHz(s), previewRefSyncedHz(0.25, c.bpm, m), 1e-9) << c.name;
        }
    }
}

TEST(LfoPreview, CurveSamplesFollowThePlotWidthAndSlew)
{
    // Both vectors are reused from case to case, so the RND rows also prove that old samples are
    // dropped: the first of them follows a case that left 8193 in each.
    std::vector<float> raw, cached;
    struct Case
    {
        const char* name;
        int wave;
        float width, slew;
        size_t rawCount, cachedCount;
    };
    // Counts are intervals plus one for the closing end point: 868 px * 4 + 1 = 3473, and 100 px *
    // 3 + 1 = 301 for slewed RND. RND leaves raw empty either way, so code that draws it can't
    // rely on raw having samples.
    const Case cases[] {
        { "narrow plot: at least 128 intervals", 0, 10.0f, 0.0f, 129, 129 },
        { "four per pixel", 0, 868.0f, 0.0f, 3473, 3473 },
        { "at most 8192 intervals", 0, 4000.0f, 0.0f, 8193, 8193 },
        { "RND without slew caches nothing", 6, 868.0f, 0.0f, 0, 0 },
        { "RND with slew: three per pixel", 6, 100.0f, 60.0f, 0, 301 },
        { "RND with slew: at most 640", 6, 868.0f, 60.0f, 0, 641 },
    };
    for (const auto& c : cases)
    {
        auto s = previewSettings(c.wave);
        s.slew = c.slew;
        s.speed = 64.0f;
        ui::lfoPreviewSamples(s, c.width, raw, cached);
        EXPECT_EQ(raw.size(), c.rawCount) << c.name;
        EXPECT_EQ(cached.size(), c.cachedCount) << c.name;
    }

    // Slew smooths the square's edges: the sample just after the drop has not
    // reached -1 yet, and the smoothing starts from the first raw sample.
    auto square = previewSettings(3);
    square.slew = 60.0f;
    square.speed = 64.0f;
    ui::lfoPreviewSamples(square, 200.0f, raw, cached);
    // Stops the test here on a mismatch, as the lines below use one index for both vectors.
    ASSERT_EQ(raw.size(), cached.size());
    EXPECT_EQ(cached.front(), raw.front());
    // A 200 px plot gives 801 samples, so index 400 is the drop at x = 0.5 and 401 is the next
    // sample, 1/800 of a cycle later. Much further on, the smoothed curve could already have
    // settled near -1.
    const size_t afterDrop = raw.size() / 2 + 1;
    EXPECT_EQ(raw[afterDrop], -1.0f);
    EXPECT_GT(cached[afterDrop], -0.99f);
}
} // namespace jorv::qnt::test
