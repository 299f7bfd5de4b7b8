/*
 * Checks how tap peaks are coloured, sized and faded, first through the free functions in
 * ui::creature and then through real drawing. The first half compares those functions with fixed
 * numbers and runs seeded random inputs against their ranges. The second half builds a panel,
 * changes hover, sculpt, mute or glow fields directly on it, and draws one side into a blank image
 * whose pixels are probed. build() has to run before the drawing helpers, because they use the
 * panel it makes. Fields that describe a peak are set after the last rebuild, so that the picture
 * shows the values the test chose.
 */
#include "editor/creature/CreatureTapPaint.h"
#include "editor/style/DisplayPalette.h"
#include "support/CreatureFixture.h"
#include "support/RenderProbes.h"

#include <random>

namespace jorv::qnt::test
{
namespace
{
namespace cr = ui::creature;

// The boost worked by hand from the luminances: equal colours are flat,
// white over black differs fully, black over white is the darker tap, and
// two vivid equal reds add the vivid term until the limit.
TEST(TapPeakColours, VisibilityBoostWorkedByHand)
{
    const juce::Colour black(0xff000000), white(0xffffffff), red(0xffff0000);
    // Comparing rows isolates each term: on black, full grab lifts 1.44 to 1.62 and access adds
    // 0.24, giving 1.86. Red on red at full grab sums to 1.92 and is cut to 1.82. With access it
    // is 1.92 + 0.24 = 2.16, so the 0.24 joins the sum before the limit, and the limit itself is
    // higher in that mode.
    const struct { juce::Colour tap, background; float grab; bool access; float expected; } cases[] {
        { black, black, 0.0f, false, 1.44f },
        { black, black, 1.0f, false, 1.62f },
        { black, black, 1.0f, true, 1.86f },
        { white, black, 0.5f, false, 1.0f },
        { white, black, 0.5f, true, 1.24f },
        { black, white, 1.0f, false, 1.44f },
        { black, white, 1.0f, true, 1.68f },
        { red, red, 0.0f, false, 1.62f },
        { red, red, 1.0f, false, 1.82f }, // 1.92 held at the limit
        { red, red, 1.0f, true, 2.16f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(cr::tapGrabVisibilityBoost(c.tap, c.background, c.grab, c.access), c.expected, 1.0e-5f)
            << c.tap.toDisplayString(false) << " on " << c.background.toDisplayString(false) << " grab " << c.grab << " access " << c.access;
}

TEST(TapPeakColours, VisibilityBoostStaysInItsRangeForAnyColours)
{
    // The fixed seed makes a failure repeatable with the same standard library. The distributions
    // may turn the same engine output into other values elsewhere, so the checks below rely on
    // ranges and not on particular draws.
    std::mt19937 random(61);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float highest[2] { 0.0f, 0.0f };
    for (int i = 0; i < 4000; ++i)
    {
        const juce::Colour tap((juce::uint8) byte(random), (juce::uint8) byte(random), (juce::uint8) byte(random));
        const juce::Colour background((juce::uint8) byte(random), (juce::uint8) byte(random), (juce::uint8) byte(random));
        const float grab = unit(random);
        // Both modes see the same colours and grab, so a difference between the two maxima comes
        // from the access flag alone.
        for (int access = 0; access < 2; ++access)
        {
            const float boost = cr::tapGrabVisibilityBoost(tap, background, grab, access == 1);
            ASSERT_GE(boost, 1.0f);
            ASSERT_LE(boost, access == 1 ? 2.25f : 1.82f);
            highest[access] = std::max(highest[access], boost);
        }
    }
    // Exact equality shows that the random inputs really reach the ordinary limit and that the
    // clamp returns the constant itself. The next check shows that access mode is allowed past it;
    // without these two, the range checks would also pass for a function that returned 1 every
    // time.
    EXPECT_EQ(highest[0], 1.82f);
    EXPECT_GT(highest[1], 1.82f);
}

// The filter state worked by hand: smoothstep of how far each filter is pulled in.
TEST(TapPeakColours, FilterPaintStateWorkedByHand)
{
    // Feedback and mix scale the strength: with both at 1, full shades give 1, while with both at
    // 0 the last row keeps only 0.84375 x 0.18 = 0.151875. That shade is smoothstep(0.75) = 3 x
    // 0.5625 - 2 x 0.421875. Two half shades give 0.7296, which is more than either shade but less
    // than their sum.
    const struct { float lowPass, highPass, feedback, mixCurve, lowShade, highShade, strength; } cases[] {
        { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 0.5f, 0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 0.7296f },
        { 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { 0.34f, 0.18f, 0.0f, 0.0f, 0.84375f, 0.0f, 0.151875f }, // low shade of x = 0.75, strength x 0.18
    };
    for (const auto& c : cases)
    {
        const auto s = cr::makeTapFilterPaintState(c.lowPass, c.highPass, c.feedback, c.mixCurve);
        EXPECT_NEAR(s.lowPassShade, c.lowShade, 1.0e-5f) << c.lowPass;
        EXPECT_NEAR(s.highPassShade, c.highShade, 1.0e-5f) << c.highPass;
        EXPECT_NEAR(s.filterStrength, c.strength, 1.0e-5f) << c.lowPass << " " << c.highPass;
    }
}

TEST(TapPeakColours, FilterPaintLeavesAColourAloneAtNoStrength)
{
    // The alpha of 0x9a is neither clear nor opaque, so a paint step that reset it would fail the
    // alpha checks further down.
    const juce::Colour colour(0x9a3c78b4);
    // Strength times amount is 0, 0.0001, 0.00005 and 0 in these rows. The colour must come back
    // bit for bit, even though both shades are fully on.
    const struct { float strength, amount; } quiet[] { { 0.0f, 1.0f }, { 0.0001f, 1.0f }, { 0.0005f, 0.1f }, { 1.0f, 0.0f } };
    for (const auto& c : quiet)
    {
        cr::TapFilterPaintState state { 1.0f, 1.0f, c.strength };
        EXPECT_EQ(cr::applyTapFilterPaint(colour, 0, state, c.amount, 0.5f, 0.5f), colour) << c.strength << " " << c.amount;
    }

    // A closed low-pass darkens, an open high-pass lightens; the alpha stays.
    const auto luminance = [](juce::Colour c) { return ui::luminanceGap(c, juce::Colours::black); };
    // The braces fill the low-pass shade, the high-pass shade and the strength in that order. Each
    // call turns on one shade at full strength, so the two effects cannot cancel each other.
    const auto darkened = cr::applyTapFilterPaint(colour, 0, { 1.0f, 0.0f, 1.0f }, 1.0f, 0.34f, 0.24f);
    const auto lightened = cr::applyTapFilterPaint(colour, 1, { 0.0f, 1.0f, 1.0f }, 1.0f, 0.34f, 0.24f);
    // The helper measures the luminance gap to black, so a larger value means a lighter colour.
    EXPECT_LT(luminance(darkened), luminance(colour));
    EXPECT_GT(luminance(lightened), luminance(colour));
    EXPECT_EQ(darkened.getAlpha(), colour.getAlpha());
    EXPECT_EQ(lightened.getAlpha(), colour.getAlpha());
}

// One peak's emphasis worked by hand: a hovered side, and a fading release.
TEST(TapPeakColours, PeakEmphasisWorkedByHand)
{
    cr::PeakTouch side;
    side.weight = 1.0f;
    side.level = 1.0f;
    side.position = 1.2f;
    side.sideEmphasis = true;
    const auto e = cr::peakEmphasis(side);
    EXPECT_FALSE(e.skipped);
    // Position 1.2 lies halfway along the span from 0.05 to 2.35 that the random test below draws
    // from: (1.2 - 0.05) / 2.3 = 0.5.
    EXPECT_NEAR(e.sp, 0.5f, 1.0e-6f);
    EXPECT_EQ(e.so, 1.0f);
    EXPECT_EQ(e.tf, 0.0f);
    EXPECT_NEAR(e.pk, 0.78f, 1.0e-6f);
    EXPECT_NEAR(e.emph, 0.38f, 1.0e-6f);
    EXPECT_NEAR(e.sizeScale, 0.5652f, 1.0e-6f);
    EXPECT_NEAR(e.grab, 0.7224f, 1.0e-6f);
    EXPECT_NEAR(e.mixA, 0.46f, 1.0e-6f);

    // Focus takes precedence over side emphasis: sideEmphasis is still true in this copy, yet so
    // falls to 0 and tf rises to 1. The two are never both on for these inputs.
    cr::PeakTouch focused = side;
    focused.focused = true;
    EXPECT_EQ(cr::peakEmphasis(focused).so, 0.0f);
    EXPECT_EQ(cr::peakEmphasis(focused).tf, 1.0f);

    cr::PeakTouch release;
    release.weight = 0.5f;
    release.releasePulse = 0.25f;
    const auto r = cr::peakEmphasis(release);
    // A release pulse is enough to keep a peak from being skipped, with no focus or side emphasis
    // set. The default touch at the end is skipped.
    EXPECT_FALSE(r.skipped);
    EXPECT_NEAR(r.R, 0.5f, 1.0e-6f);
    EXPECT_NEAR(r.emph, 0.115f, 1.0e-6f);

    EXPECT_TRUE(cr::peakEmphasis(cr::PeakTouch {}).skipped);
}

// However the inputs fall, no shape is more opaque than its limit.
TEST(TapPeakColours, AlphaCapsHoldOverRandomInputs)
{
    std::mt19937 random(1961);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float highest[5] {};
    for (int i = 0; i < 20000; ++i)
    {
        cr::PeakTouch t;
        t.weight = unit(random);
        t.level = unit(random);
        t.position = 0.05f + 2.3f * unit(random);
        t.grabGlow = unit(random);
        t.grabHalo = unit(random);
        t.releasePulse = unit(random);
        t.inverted = unit(random) < 0.5f;
        t.focused = unit(random) < 0.5f;
        t.sideEmphasis = unit(random) < 0.5f;
        t.feedbackLight = unit(random);
        t.filterStrength = unit(random);
        t.visualAccess = unit(random) < 0.5f;
        // The factor covers 1 to 2.25, the whole range that the visibility boost may return with
        // access on.
        const float vis = 1.0f + 1.25f * unit(random), opacity = unit(random);
        const auto a = cr::peakAlphas(cr::peakEmphasis(t), opacity, t.weight, vis);
        const float marker = cr::focusMarkerAlpha(vis, unit(random) < 0.5f, t.visualAccess, opacity, unit(random) < 0.5f);
        // The order here fixes what each index means in the limit checks after the loop and in the
        // k printed on failure.
        const float values[5] { a.peak, a.band, a.glow, a.halo, marker };
        for (int k = 0; k < 5; ++k)
        {
            ASSERT_GE(values[k], 0.0f) << k;
            highest[k] = std::max(highest[k], values[k]);
        }
    }
    // Only the peak must actually reach its limit in the random run. The other four are upper
    // bounds, which the draws need not touch.
    EXPECT_EQ(highest[0], 0.92f);
    EXPECT_LE(highest[1], 0.72f);
    EXPECT_LE(highest[2], 0.3f);
    EXPECT_LE(highest[3], 0.72f);
    EXPECT_LE(highest[4], 0.54f);
    // Pushed past every limit: the peak holds at its cap, and the shapes
    // drawn from it stay within theirs.
    cr::PeakEmphasis full {};
    // Setting the emphasis fields directly bypasses peakEmphasis, and the weight of 40 below is
    // far outside the 0 to 1 used above. That forces the clamps to act instead of leaving them to
    // chance.
    full.e2 = full.Hw = full.R = full.invQ = full.tint = full.so = full.tf = full.gB = 1.0f;
    const auto capped = cr::peakAlphas(full, 1.0f, 40.0f, 2.25f);
    EXPECT_EQ(capped.peak, 0.92f);
    EXPECT_LE(capped.band, 0.72f);
    EXPECT_LE(capped.glow, 0.3f);
    EXPECT_LE(capped.halo, 0.72f);
    EXPECT_EQ(cr::focusMarkerAlpha(2.0f, true, true, 40.0f, false), 0.54f);
}

TEST(TapPeakColours, FocusMarkerAlphaWorkedByHand)
{
    // The rows fit a base alpha times boost, opacity and a muted factor of 0.55. The base is 0.07
    // when not sculpting, 0.12 when sculpting and 0.22 when sculpting with access. So 0.07 x 1.3 =
    // 0.091, 0.22 x 1.58 = 0.3476, and 0.12 x 0.5 x 0.55 = 0.033.
    const struct { float vis; bool sculpting, access; float opacity; bool muted; float expected; } cases[] {
        { 1.3f, false, false, 1.0f, false, 0.091f },
        { 1.3f, false, false, 1.0f, true, 0.05005f },
        { 2.0f, true, true, 1.0f, false, 0.3476f }, // boost held at 1.58
        { 0.5f, true, false, 1.0f, false, 0.12f },  // boost held at 1
        { 1.0f, true, false, 0.5f, true, 0.033f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(cr::focusMarkerAlpha(c.vis, c.sculpting, c.access, c.opacity, c.muted), c.expected, 1.0e-6f) << c.vis;
}

//==============================================================================
class TapPeakDrawing : public CreatureTest
{
protected:
    // A panel whose every tap is heard, its geometry built for 660 x 460.
    CreaturePlayPanel& build()
    {
        hearAllTaps(0.8f);
        auto& p = makePanel();
        p.setSize(660, 460);
        p.animationTime = 2.0f;
        rebuild();
        return p;
    }

    // Recomputes the peak geometry from the current bounds less one pixel on each edge. It may
    // replace what a test wrote into tapPeaks, so such edits belong after it.
    void rebuild() { panel->rebuildModel(panel->getLocalBounds().toFloat().reduced(1.0f)); }

    // Makes a side's look from four controls, with the filter state derived from the same values
    // so the two cannot disagree. Fields not set here, such as visualAccess, keep their defaults.
    static cr::PeakSideLook look(float lowPass, float highPass, float feedback, float mixCurve)
    {
        cr::PeakSideLook l;
        l.body = juce::Colour(0xff406080);
        l.opacity = 0.9f;
        l.mixCurve = mixCurve;
        l.feedback = feedback;
        l.phase = 0.4f;
        l.filter = cr::makeTapFilterPaintState(lowPass, highPass, feedback, mixCurve);
        return l;
    }

    // Draws the existing model without calling rebuild(), so hover and mute values set by the test
    // are still there when the peaks are drawn.
    juce::Image peaksAlone(int side, const cr::PeakSideLook& l)
    {
        auto image = blankImage(660, 460);
        juce::Graphics g(image);
        panel->drawTapPeaks(g, side, l);
        return image;
    }

    juce::Image markerAlone(int side, const cr::PeakSideLook& l)
    {
        auto image = blankImage(660, 460);
        juce::Graphics g(image);
        panel->drawTapFocusMarker(g, side, l);
        return image;
    }

    // Returns 0 to 255, and 0 for a blank image, by reading every pixel.
    static int highestAlpha(const juce::Image& image)
    {
        int highest = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                highest = std::max(highest, (int) image.getPixelAt(x, y).getAlpha());
        return highest;
    }

    // The most opaque pixel's colour.
    static juce::Colour strongestPixel(const juce::Image& image)
    {
        // A default colour is fully transparent, so a blank image returns that. The strict
        // comparison keeps the first pixel in row order when several share the highest alpha.
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt(x, y);
        return best;
    }

    // Returns the peak's tapIndex, which callers then use as a position in tapPeaks. They assert
    // that it is not negative first, because -1 cast to size_t would index far outside the array.
    int firstPeakOn(int side) const
    {
        for (const auto& peak : panel->tapPeaks)
            if (peak.present && peak.side == side)
                return peak.tapIndex;
        return -1;
    }
};

// A quiet side shows no peaks; with feedback and mix at 0 and the low-pass
// open, the high-pass alone brings them from about 31 % of its range.
TEST_F(TapPeakDrawing, AQuietSideShowsPeaksOnlyOnceItsFiltersBite)
{
    build();
    ASSERT_GE(firstPeakOn(0), 0);
    const struct { float highPass; bool shown; } cases[] { { 0.0f, false }, { 0.2f, false }, { 0.30f, false }, { 0.32f, true }, { 0.6f, true } };
    for (const auto& c : cases)
    {
        const auto l = look(1.0f, c.highPass, 0.0f, 0.0f);
        // With feedback and mix at 0 the strength is 0.18 of the shade, so passing 0.018 needs a
        // high-pass shade above 0.1. The 0.30 and 0.32 rows sit just either side of that point.
        EXPECT_EQ(l.filter.filterStrength > 0.018f, c.shown) << c.highPass;
        EXPECT_EQ(! isBlank(peaksAlone(0, l)), c.shown) << c.highPass;
    }
    // Pointing at the side shows them whatever the filters.
    panel->hoverBodySide = 0;
    EXPECT_FALSE(isBlank(peaksAlone(0, look(1.0f, 0.0f, 0.0f, 0.0f))));
    EXPECT_TRUE(isBlank(peaksAlone(1, look(1.0f, 0.0f, 0.0f, 0.0f))));
}

// Muted peaks draw no spike; a hovered muted peak still gets its marker, in
// the muted text colour at 0.55 of the alpha.
TEST_F(TapPeakDrawing, MutedPeaksShowOnlyTheirMarker)
{
    build();
    const int tap = firstPeakOn(0);
    ASSERT_GE(tap, 0);
    const auto l = look(1.0f, 0.0f, 0.0f, 0.0f);
    // Hovering the side would show its peaks even with this quiet look, so the blank image below
    // can only come from muting.
    panel->hoverBodySide = 0;
    for (auto& peak : panel->tapPeaks)
        if (peak.side == 0)
            peak.muted = true;
    EXPECT_TRUE(isBlank(peaksAlone(0, l)));

    panel->hoverBodySide = -1;
    panel->sculptTapIndex = tap;
    // The panel flag stays on for the rest of the test. Only the flag in the look is switched off
    // later, so the ring's presence is tied to the look.
    panel->visualAccessibilityMode = true;
    auto accessLook = l;
    accessLook.visualAccess = true;
    const auto muted = markerAlone(0, accessLook);
    panel->tapPeaks[(size_t) tap].muted = false;
    const auto plain = markerAlone(0, accessLook);
    ASSERT_FALSE(isBlank(muted));

    // Without the text ring the strongest pixels carry the marker's gradient.
    accessLook.visualAccess = false;
    panel->tapPeaks[(size_t) tap].muted = true;
    const auto mutedFill = markerAlone(0, accessLook);
    panel->tapPeaks[(size_t) tap].muted = false;
    const auto plainFill = markerAlone(0, accessLook);
    // The tolerance of two alpha steps allows for rounding to 8 bits in both images.
    EXPECT_NEAR((float) highestAlpha(mutedFill), 0.55f * (float) highestAlpha(plainFill), 2.0f);
    const auto mutedText = ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::mutedText);
    const auto accent = strongestPixel(plainFill);
    EXPECT_TRUE(nearerTo(strongestPixel(mutedFill), mutedText, accent));
    EXPECT_GT(highestAlpha(plain), highestAlpha(plainFill)); // the ring of visual access
}

// The marker marks only a tap of its own side.
TEST_F(TapPeakDrawing, TheMarkerStaysOnItsTapsSide)
{
    build();
    const int left = firstPeakOn(0), right = firstPeakOn(1);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    const auto l = look(1.0f, 0.0f, 0.0f, 0.0f);
    // An index of -1 means no tap. When both are set the sculpted tap wins over the hovered one,
    // so hovering left while sculpting right marks only the right side.
    const struct { int hover, sculpt; bool leftMarked, rightMarked; } cases[] {
        { -1, -1, false, false }, { left, -1, true, false }, { right, -1, false, true }, { left, right, false, true }, { 12, -1, false, false },
    };
    for (const auto& c : cases)
    {
        panel->hoverTapIndex = c.hover;
        panel->sculptTapIndex = c.sculpt;
        EXPECT_EQ(! isBlank(markerAlone(0, l)), c.leftMarked) << c.hover << " " << c.sculpt;
        EXPECT_EQ(! isBlank(markerAlone(1, l)), c.rightMarked) << c.hover << " " << c.sculpt;
    }
}

//==============================================================================
using TapPeakPicture = TapPeakDrawing;

// The pictures a person looks at, at a fixed clock.
TEST_F(TapPeakPicture, PicturesOfThePeaks)
{
    const auto folder = artefactFolder("creature-peaks");
    struct Case
    {
        const char* name;
        std::function<void(FakeCreatureSource&)> setSource;
        std::function<void(CreaturePlayPanel&, int leftTap)> setPanel;
        bool visualAccess;
    };
    const Case cases[] {
        { "hovered", [](FakeCreatureSource&) {}, [](CreaturePlayPanel& p, int t) { p.hoverTapIndex = t; p.hoverBodySide = 0; p.tapGrabGlow[(size_t) t] = 0.7f; }, false },
        { "sculpted", [](FakeCreatureSource&) {}, [](CreaturePlayPanel& p, int t) {
              p.sculptTapIndex = t;
              p.gestureBodySide = 0;
              p.tapGrabGlow[(size_t) t] = 1.0f;
              p.tapGrabHalo[(size_t) t] = 0.8f;
          }, false },
        { "filter-tinted", [](FakeCreatureSource& s) { s.parameters["highpass"] = 110.0f; s.parameters["lowpass"] = 30.0f; },
          [](CreaturePlayPanel&, int) {}, false },
        { "visual-access", [](FakeCreatureSource&) {}, [](CreaturePlayPanel& p, int t) { p.sculptTapIndex = t; p.tapGrabHalo[(size_t) t] = 0.6f; p.hoverBodySide = 1; }, true },
    };
    for (const auto& c : cases)
    {
        *source = FakeCreatureSource();
        c.setSource(*source);
        auto& p = build();
        // Thirty steps of 1/60 s give the slime half a second to move before the geometry is
        // rebuilt from it. Hover and glow are applied after this loop, as further updates could
        // change the chosen values.
        for (int i = 0; i < 30; ++i)
        {
            p.refreshFromProcessor();
            p.updateSlimeFields(1.0f / 60.0f);
        }
        rebuild();
        const int tap = firstPeakOn(0);
        ASSERT_GE(tap, 0) << c.name;
        c.setPanel(p, tap);
        p.visualAccessibilityMode = c.visualAccess;
        // This checks only that the file was written; the look itself is left to the viewer.
        EXPECT_TRUE(writePng(renderPanel(), folder.getChildFile(juce::String(c.name) + ".png")));
    }

    // A muted peak does not come out of the geometry by itself: its flag is
    // set on the built model and the two sides are drawn over the panel colour.
    *source = FakeCreatureSource();
    auto& p = build();
    const int tap = firstPeakOn(0);
    ASSERT_GE(tap, 0);
    p.tapPeaks[(size_t) tap].muted = true;
    p.hoverTapIndex = tap;
    p.hoverBodySide = 0;
    juce::Image image(juce::Image::ARGB, 660, 460, true);
    {
        // The inner scope ends the Graphics object before the image is saved, so any drawing it
        // still holds is finished first.
        juce::Graphics g(image);
        g.fillAll(ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::playPanel));
        p.drawCreature(g, 0);
        p.drawCreature(g, 1);
    }
    EXPECT_TRUE(writePng(image, folder.getChildFile("muted-hovered.png")));
}

// Left peaks take rightBlob: with a red left and a blue right, hovering a
// left peak makes it bluer than it was.
TEST_F(TapPeakPicture, AHoveredLeftPeakTakesTheRightBlobsColour)
{
    setBlobColours(juce::Colour(0xffff0000), juce::Colour(0xff0000ff));
    auto& p = build();
    const int tap = firstPeakOn(0);
    ASSERT_GE(tap, 0);
    const auto blueness = [](juce::Colour c) { return (int) c.getBlue() - (int) c.getRed(); };
    const auto probe = [&p, tap] {
        const auto& peak = p.tapPeaks[(size_t) tap];
        // Samples 8 pixels from the tip towards the body centre, where the spike has some width.
        // At a distance of 40 the factor is 0.2, which is 8 pixels; at 4 it is 8/8, the centre
        // itself. The max also prevents division by zero.
        return peak.peakPoint + (peak.bodyCentre - peak.peakPoint) * (8.0f / std::max(8.0f, peak.peakPoint.getDistanceFrom(peak.bodyCentre)));
    };
    const auto plain = renderPanel();
    // The probe runs after each render because the tip may move when the peak is hovered, and each
    // image must be sampled at its own position.
    const auto plainAt = probe();
    p.hoverTapIndex = tap;
    p.hoverBodySide = 0;
    const auto hovered = renderPanel();
    const auto hoveredAt = probe();
    const auto before = plain.getPixelAt(juce::roundToInt(plainAt.x), juce::roundToInt(plainAt.y));
    const auto after = hovered.getPixelAt(juce::roundToInt(hoveredAt.x), juce::roundToInt(hoveredAt.y));
    EXPECT_GT(blueness(after), blueness(before)) << before.toDisplayString(true) << " then " << after.toDisplayString(true);
}
} // namespace
} // namespace jorv::qnt::test
