// Motion strips along a control's top edge, their colours and phases, and the
// clear-cross hit test. Strips are drawn into images at four times their size
// and measured along the track; every strip state is also written as PNG.
#include <gtest/gtest.h>

#include "editor/style/ComponentProperties.h"
#include "editor/style/MotionStrips.h"
#include "editor/style/ThemePalette.h"
#include "support/RenderProbes.h"
#include "support/TestNumbers.h"
#include "support/ThemePaletteFixture.h"

#include <limits>

using namespace jorv::qnt::ui;
using namespace jorv::qnt::test;

namespace
{
// Positions in the tests are in control pixels and are multiplied by this just before a pixel is
// read, so one image pixel is a quarter of a control pixel.
constexpr float stripScale = 4.0f;

// The state of one control's motion indicator, filled by position in the tests: { true } sets only
// active. A new field belongs at the end, or the existing initialisers shift to the wrong fields.
struct Marks
{
    bool active = false, recording = false, muted = false, clear = false;
    double phase = 0.0;
    // Bit k stands for segment k, so 0b101 means the first and third lanes. The single strip is
    // driven by the flags above instead.
    int laneMask = 0, recordingMask = 0, mutedMask = 0;
};

// Writes each of these properties even when it holds its default, so a second call replaces the
// earlier state completely. The phases of single segments are not part of Marks and must be set
// separately.
void apply(juce::Component& c, const Marks& m)
{
    auto& p = c.getProperties();
    p.set(motionIndicatorActiveProperty, m.active);
    p.set(motionIndicatorRecordingProperty, m.recording);
    p.set(motionIndicatorMutedProperty, m.muted);
    p.set(motionIndicatorClearPreviewProperty, m.clear);
    p.set(motionIndicatorPhaseProperty, m.phase);
    p.set(motionIndicatorLaneMaskProperty, m.laneMask);
    p.set(motionIndicatorRecordingMaskProperty, m.recordingMask);
    p.set(motionIndicatorMutedMaskProperty, m.mutedMask);
}

// The component only carries properties here and is never given a size; the strip's extent comes
// from the rectangle passed to the drawing call.
juce::Image strip(const juce::Component& c, float width, float height)
{
    auto image = blankImage(juce::roundToInt(width * stripScale), juce::roundToInt(height * stripScale));
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(stripScale));
    drawMotionTopStrip(g, c, { 0.0f, 0.0f, width, height }, 0.0f);
    return image;
}

// The tracks come from the same function the tests call to find their probe points, so both must
// be given the same width and height.
juce::Image segmentedStrip(const juce::Component& c, float width, float height)
{
    auto image = blankImage(juce::roundToInt(width * stripScale), juce::roundToInt(height * stripScale));
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(stripScale));
    const juce::Rectangle<float> bounds(0.0f, 0.0f, width, height);
    drawSegmentedMotionTopStrip(g, c, bounds, standardMotionSegmentTracks(bounds));
    return image;
}

// The cursor's span along the middle row of the track, in control pixels: the
// pixels brighter than the dim track alone.
juce::Range<float> cursorSpan(const juce::Image& image, float trackMiddle)
{
    const int row = juce::roundToInt(trackMiddle * stripScale);
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, row).getAlpha() > 0x80)
        {
            if (first < 0)
                first = x;
            last = x;
        }
    // The last pixel counts with its full width, hence the + 1: bright pixels 0 to 103 give 0 to
    // 26. With no bright pixel at all the result is -0.25 to 0.
    return { first / stripScale, (last + 1) / stripScale };
}
} // namespace

using MotionStrip = ThemePaletteTest;

// The three widths reach both limits and the free range: a fifth of 300 is 60 and is cut to 26, a
// fifth of 30 is 6 and is raised to 8, and a fifth of 100 stays 20.
TEST_F(MotionStrip, CursorIsAFifthOfTheTrackBetweenEightAndTwentySixPixels)
{
    juce::Component c;
    apply(c, { true });
    // Track thickness 2 (0.035 of 40 is below it), 5 px below the top.
    EXPECT_NEAR(cursorSpan(strip(c, 300.0f, 40.0f), 6.0f).getLength(), 26.0f, 0.5f);
    EXPECT_NEAR(cursorSpan(strip(c, 30.0f, 40.0f), 6.0f).getLength(), 8.0f, 0.5f);
    EXPECT_NEAR(cursorSpan(strip(c, 100.0f, 40.0f), 6.0f).getLength(), 20.0f, 0.5f);
}

// The cursor's start is the phase times the free travel. On a 200 px track the cursor is 26 px
// long, so the travel is 174 and phase 0.5 starts it at 87. Phases above 1 stop at 174; negative
// ones and NaN start at 0.
TEST_F(MotionStrip, CursorFollowsThePhaseAndStopsAtTheTrackEnds)
{
    const struct
    {
        double phase;
        float start;
    } cases[] = { { 0.0, 0.0f }, { 0.5, 0.5f * (200.0f - 26.0f) }, { 1.5, 200.0f - 26.0f }, { -0.4, 0.0f }, { notANumber, 0.0f } };
    for (const auto& c : cases)
    {
        juce::Component control;
        Marks marks { true };
        marks.phase = c.phase;
        apply(control, marks);
        EXPECT_NEAR(cursorSpan(strip(control, 200.0f, 40.0f), 6.0f).getStart(), c.start, 0.5f) << c.phase;
    }
}

TEST_F(MotionStrip, NothingIsDrawnWithoutALaneEvenWithTheClearPreview)
{
    juce::Component c;
    Marks marks;
    // The clear preview is the only mark set. It adds a cross to a lane that exists but does not
    // count as a lane itself, in either kind of strip.
    marks.clear = true;
    apply(c, marks);
    EXPECT_TRUE(isBlank(strip(c, 200.0f, 40.0f)));
    EXPECT_TRUE(isBlank(segmentedStrip(c, 200.0f, 40.0f)));
}

TEST_F(MotionStrip, ARecordingLaneLightsItsWholeTrack)
{
    // Inside this loop the name muted is the flag and hides the palette colour of the same name.
    for (bool muted : { false, true })
    {
        juce::Component c;
        Marks marks;
        marks.recording = true;
        marks.muted = muted;
        apply(c, marks);
        const auto image = strip(c, 200.0f, 40.0f);
        // 0xEB over the 0x4C (or muted 0x2E) track, in the warning colour.
        const int under = muted ? 0x2E : 0x4C;
        // Source-over blending of the lit layer on the track: 235 + 76 * 0.078 gives 241, and for
        // the muted track 235 + 46 * 0.078 gives 239.
        const int expected = 0xEB + juce::roundToInt(under * (1.0f - 0xEB / 255.0f));
        // The points are 90 px apart while a cursor is at most 26 px long, so a cursor alone could
        // not light all three.
        for (float x : { 10.0f, 100.0f, 190.0f })
        {
            const auto probed = image.getPixelAt(juce::roundToInt(x * stripScale), juce::roundToInt(6.0f * stripScale));
            EXPECT_TRUE(hasAlphaNear(probed, expected, 2)) << x;
            // Holds in the muted pass as well, because recording takes precedence over muted when
            // the colour is chosen.
            EXPECT_TRUE(nearerTo(probed, coral, green));
        }
    }
}

TEST_F(MotionStrip, ColourAndSegmentPhaseFollowTheProperties)
{
    juce::Component c;
    apply(c, {});
    EXPECT_EQ(motionIndicatorColour(c), green.interpolatedWith(cream, 0.18f));
    // The marks are added one at a time and never removed. Muted is still set when recording joins
    // it, so the coral below shows which of them wins.
    c.getProperties().set(motionIndicatorMutedProperty, true);
    EXPECT_EQ(motionIndicatorColour(c), muted);
    c.getProperties().set(motionIndicatorRecordingProperty, true);
    EXPECT_EQ(motionIndicatorColour(c), coral);

    const struct
    {
        // The phase of the whole control and the segment's own. NaN in own means that the segment
        // property is left unset, and the whole phase is then used, as in the first row.
        double whole, own;
        int segment;
        float expected;
    } cases[] = {
        { 0.3, notANumber, 1, 0.3f }, { 0.3, 0.7, 1, 0.7f },  { 0.3, 1.5, 0, 0.999999f },
        { notANumber, notANumber, 2, 0.0f }, { 0.3, 0.6, 7, 0.6f },  { 0.3, -0.2, -1, 0.0f },
    };
    for (const auto& k : cases)
    {
        juce::Component control;
        control.getProperties().set(motionIndicatorPhaseProperty, k.whole);
        // An index outside 0 to 2 reads the last segment's property, so the value is stored there.
        // The -1 row proves it: its -0.2 is clamped to 0, whereas reading an unset slot would have
        // given 0.3.
        const int stored = k.segment < 0 || k.segment > 2 ? 2 : k.segment;
        // The property has to stay absent for the fallback to be tested; storing NaN would be a
        // different case.
        if (! std::isnan(k.own))
            control.getProperties().set(motionIndicatorSegmentPhaseProperties[(size_t) stored], k.own);
        EXPECT_FLOAT_EQ(motionIndicatorSegmentPhase(control, k.segment), k.expected) << k.segment;
    }
}

TEST_F(MotionStrip, SegmentedStripDrawsOnlyThePresentLanesAndLightsARecordingOne)
{
    juce::Component c;
    Marks marks;
    marks.laneMask = 0b101;
    marks.recordingMask = 0b100;
    apply(c, marks);
    const auto image = segmentedStrip(c, 99.0f, 100.0f);
    const auto tracks = standardMotionSegmentTracks({ 0.0f, 0.0f, 99.0f, 100.0f });
    // Reads the centre row of track k at a fraction of its width, so 0.1 is near the left end and
    // 0.9 near the right.
    const auto middleOf = [&](int k, float fraction) {
        const auto& t = tracks[(size_t) k];
        return image.getPixelAt(juce::roundToInt((t.getX() + fraction * t.getWidth()) * stripScale),
                                juce::roundToInt(t.getCentreY() * stripScale));
    };
    EXPECT_GT(middleOf(0, 0.9f).getAlpha(), 0);
    EXPECT_EQ(middleOf(1, 0.5f).getAlpha(), 0);
    // The same blend as for the single strip but over a track of 0x57: 235 + 87 * 0.078 gives 242.
    const int lit = 0xEB + juce::roundToInt(0x57 * (1.0f - 0xEB / 255.0f));
    for (float f : { 0.1f, 0.5f, 0.9f })
        EXPECT_TRUE(hasAlphaNear(middleOf(2, f), lit, 2)) << f;
}

TEST_F(MotionStrip, EachSegmentTakesItsScopeColourUnlessMutedOrRecording)
{
    // Builds a fresh component for each call, so no mark is left over from the previous check, and
    // returns the pixel at 80 % of track k.
    const auto trackColour = [](int laneMask, int recordingMask, int mutedMask, int k) {
        juce::Component c;
        Marks marks;
        marks.laneMask = laneMask;
        marks.recordingMask = recordingMask;
        marks.mutedMask = mutedMask;
        apply(c, marks);
        const auto image = segmentedStrip(c, 99.0f, 100.0f);
        // Away from the cursor, which sits at the left end.
        const auto t = standardMotionSegmentTracks({ 0.0f, 0.0f, 99.0f, 100.0f })[(size_t) k];
        return image.getPixelAt(juce::roundToInt((t.getX() + 0.8f * t.getWidth()) * stripScale),
                                juce::roundToInt(t.getCentreY() * stripScale));
    };
    // The scope colours are drawn blended 20 % towards cream. The comparisons only ask which of
    // two candidates is nearer, since a faint pixel does not give its colour back exactly.
    const auto scopeColour = [](juce::Colour raw) { return raw.interpolatedWith(cream, 0.2f); };

    EXPECT_TRUE(nearerTo(trackColour(0b111, 0, 0, 0), scopeColour(lfoBlue), scopeColour(yellow)));
    EXPECT_TRUE(nearerTo(trackColour(0b111, 0, 0, 1), scopeColour(green), scopeColour(lfoBlue)));
    EXPECT_TRUE(nearerTo(trackColour(0b111, 0, 0, 2), scopeColour(yellow), scopeColour(lfoBlue)));
    EXPECT_TRUE(hasAlphaNear(trackColour(0b111, 0, 0, 2), 0x47, 2));
    // Bit 1 mutes segment 1 only. Its colour changes from the scope's to the muted one, and its
    // opacity drops from 0x47 to 0x33.
    EXPECT_TRUE(nearerTo(trackColour(0b111, 0, 0b010, 1), muted, scopeColour(green)));
    EXPECT_TRUE(hasAlphaNear(trackColour(0b111, 0, 0b010, 1), 0x33, 2));
    // The recording bit decides the colour before the muted bit.
    EXPECT_TRUE(nearerTo(trackColour(0b111, 0b001, 0b001, 0), coral, scopeColour(lfoBlue)));
}

// The hit test returns the segment's index for a cross and -1 for a miss. The probes sit just
// inside and just outside the box edges, so a shift of a few hundredths of a pixel upwards or
// downwards is noticed.
TEST_F(MotionStrip, ClearCrossesAreHitWhereTheyAreDrawn)
{
    juce::Component c;
    Marks marks;
    marks.laneMask = 0b111;
    marks.clear = true;
    apply(c, marks);
    const juce::Rectangle<float> bounds(0.0f, 0.0f, 99.0f, 100.0f);
    // Hit boxes 19 x 19 at x 11, 40, 69 and y 7.1; left and top edges belong to them.
    const float lefts[] = { 11.0f, 40.0f, 69.0f };
    for (int k = 0; k < 3; ++k)
    {
        const float x = lefts[k];
        EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { x, 7.11f }), k);
        // Near the bottom right corner: the box ends at x + 19 and y 26.1, so both coordinates are
        // 0.01 inside.
        EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { x + 18.99f, 26.09f }), k);
        EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { x + 9.5f, 7.0f }), -1);
        EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { x + 9.5f, 26.12f }), -1);
    }
    EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { 10.9f, 15.0f }), -1);
    // 30 is 11 + 19, the right edge of the first box. That edge no longer belongs to it, and the
    // next box starts only at 40.
    EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { 30.0f, 15.0f }), -1);

    // The drawn cross lies inside its hit box.
    const auto image = segmentedStrip(c, 99.0f, 100.0f);
    // The centres of the three boxes, 11 + 9.5 and so on, at y 7.1 + 9.5 = 16.6.
    for (float x : { 20.5f, 49.5f, 78.5f })
        EXPECT_GT(image.getPixelAt(juce::roundToInt(x * stripScale), juce::roundToInt(16.6f * stripScale)).getAlpha(), 0) << x;

    // Lane mask 0b101: the middle cross is never hit.
    c.getProperties().set(motionIndicatorLaneMaskProperty, 0b101);
    // Sweeps the whole area in half-pixel steps, close to 40,000 points. ASSERT ends the test at
    // the first wrong point instead of reporting each of them.
    for (float y = 0.0f; y < 100.0f; y += 0.5f)
        for (float x = 0.0f; x < 99.0f; x += 0.5f)
            ASSERT_NE(motionClearAffordanceSegmentAtBounds(c, bounds, { x, y }), 1) << x << ", " << y;
    // The third cross keeps its place when the middle lane is missing; the remaining ones do not
    // close up.
    EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { 80.0f, 15.0f }), 2);

    // Without the clear preview nothing is hit.
    c.getProperties().set(motionIndicatorClearPreviewProperty, false);
    // The point lies in the first box and lane 0 is still in the mask, so only the missing preview
    // can explain the miss.
    EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { 20.0f, 15.0f }), -1);
}

// Without a lane mask the control has one strip and one cross, reported as -2 to keep it apart
// from the segment indices and from the -1 of a miss.
TEST_F(MotionStrip, TheSingleCrossReturnsMinusTwo)
{
    juce::Component c;
    Marks marks { true };
    marks.clear = true;
    apply(c, marks);
    // The origin is not zero, so a hit test that ignored the position of the bounds would fail
    // here.
    const juce::Rectangle<float> bounds(10.0f, 20.0f, 200.0f, 100.0f);
    // Cross 16 px at (x + w - 19.52, y + 3.52).
    EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { 10.0f + 200.0f - 11.52f, 20.0f + 11.52f }), -2);
    // This point is 5 px left of the cross and 3.52 px above it and still hits: the sensitive area
    // is larger than the cross.
    EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { 10.0f + 200.0f - 24.52f, 20.0f }), -2);
    EXPECT_EQ(motionClearAffordanceSegmentAtBounds(c, bounds, { 60.0f, 60.0f }), -1);
}

// The check itself covers only that each file is written. What the strips look like is left to a
// person viewing the images.
TEST_F(MotionStrip, EveryStripStateIsWrittenAsPng)
{
    const auto folder = artefactFolder("motion-strips");
    const struct
    {
        const char* name;
        Marks marks;
        // Selects the drawing function. The segmented states therefore leave active and recording
        // false and describe their lanes through the masks.
        bool segmented;
    } states[] = {
        { "active-phase-0", { true, false, false, false, 0.0 }, false },
        { "active-phase-half", { true, false, false, false, 0.5 }, false },
        { "active-phase-end", { true, false, false, false, 1.0 }, false },
        { "recording", { false, true, false, false, 0.3 }, false },
        { "muted", { true, false, true, false, 0.3 }, false },
        { "recording-muted", { false, true, true, false, 0.3 }, false },
        { "clear-preview", { true, false, false, true, 0.3 }, false },
        { "segments-all", { false, false, false, false, 0.0, 0b111 }, true },
        { "segments-outer-clear", { false, false, false, true, 0.0, 0b101 }, true },
        { "segments-recording-muted", { false, false, false, true, 0.0, 0b111, 0b010, 0b100 }, true },
    };
    for (const auto& s : states)
    {
        juce::Component c;
        apply(c, s.marks);
        // Three different phases put the segments' cursors at different places along their tracks.
        // They are set for the single strips too.
        c.getProperties().set(motionIndicatorSegmentPhaseProperties[0], 0.2);
        c.getProperties().set(motionIndicatorSegmentPhaseProperties[1], 0.5);
        c.getProperties().set(motionIndicatorSegmentPhaseProperties[2], 0.8);
        auto image = blankImage(120 * (int) stripScale, 60 * (int) stripScale);
        {
            // The inner scope ends the Graphics object before the image is written, so all drawing
            // has reached the pixels by then.
            juce::Graphics g(image);
            // An opaque background, because the tracks are translucent and would be hard to judge
            // on an empty image.
            g.fillAll(panel);
            g.addTransform(juce::AffineTransform::scale(stripScale));
            const juce::Rectangle<float> bounds(0.0f, 0.0f, 120.0f, 60.0f);
            if (s.segmented)
                drawSegmentedMotionTopStrip(g, c, bounds, standardMotionSegmentTracks(bounds));
            else
                drawMotionTopStrip(g, c, bounds, 0.0f);
        }
        EXPECT_TRUE(writePng(image, folder.getChildFile(juce::String(s.name) + ".png")));
    }
}
