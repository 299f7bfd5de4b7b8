// What the LFO page and its motion plane paint, probed in offscreen images
// away from edges; the PNGs are kept next to the test binary (lfo-page/) for
// a person to look at.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/EngineTestSupport.h"
#include "support/RenderProbes.h"

#include "editor/style/ThemePalette.h"

namespace jorv::qnt::test
{
namespace
{
using Panel = JorvQNTAudioProcessorEditor::LfoPanel;
using Plane = Panel::LfoMotionPlane;

// One set of values for setValues, in the order that call takes them. The defaults give an
// ungated, full-depth wave 0 without offset or slew, so a test changes just the fields it is
// about.
struct PlaneSetup
{
    float speed = 64.0f, interlace = 0.0f, depth = 100.0f, offset = 0.0f, slew = 0.0f, phase = 0.0f;
    int wave = 0, trigger = 0;
    float multiplier = 4.0f;
    bool accessible = false;
};

// Builds a new plane for each call, so no cycle kept from an earlier paint can reach the picture.
// The default size is the one the page gives its plane at 900 by 500; a test that asks another
// plane for coordinates must give it the same bounds.
juce::Image paintPlane(const PlaneSetup& s, int width = 868, int height = 342)
{
    Plane plane;
    // The clock is frozen because the picture depends on time; with a running clock two paints of
    // equal settings could differ and the comparisons would mean nothing.
    plane.millisecondClock = [] { return 123456.0; };
    plane.setBounds(0, 0, width, height);
    plane.visualAccessibilityMode = s.accessible;
    // Tempo 120, no sync and a last argument of 0 are fixed here and cannot be varied through
    // PlaneSetup.
    plane.setValues(s.speed, s.interlace, s.depth, s.offset, s.slew, s.phase, s.wave, s.trigger, s.multiplier, 120.0, false, 0);
    return paintWhole(plane);
}

// Looks the colour up in the palette that is current at the moment of the call, so a value fetched
// before a theme change no longer matches what is painted after it.
juce::Colour rawColour(ui::ColourSlot slot)
{
    return ui::colourForSlot(ui::currentPalette(), slot);
}
} // namespace

TEST(LfoMotionPlanePicture, EachShapeIsDrawnAndKeptAsAPicture)
{
    ThemePaletteRestorer restorer;
    const auto folder = artefactFolder("lfo-page");
    struct Case
    {
        const char* name;
        PlaneSetup setup;
    };
    // Wave 6 is the random wave, and slew acts on its jumps, so the two are pictured together.
    PlaneSetup rnd;
    rnd.wave = 6;
    rnd.slew = 70.0f;
    PlaneSetup hold;
    hold.trigger = 2;
    hold.offset = 30.0f;
    PlaneSetup gates;
    gates.interlace = 127.0f;
    PlaneSetup accessible;
    accessible.accessible = true;
    PlaneSetup glowing; // 11.2 Hz x4: well above 32 Hz
    glowing.speed = 127.0f;
    // The multiplier is a position in a list, not a factor: 7 stands for X4 and the default 4 for
    // X1. That gives 11.2 x 4 = 44.8 Hz.
    glowing.multiplier = 7.0f;
    glowing.interlace = 60.0f;
    glowing.slew = 40.0f;
    // The order matters, because each picture is compared with the one just before it. A new case
    // should differ visibly from both its neighbours.
    const Case cases[] { { "tri", {} },           { "rnd-slew", rnd },           { "hold", hold },
                         { "interlace-127", gates }, { "visual-access", accessible }, { "glow-32hz", glowing } };
    // Still invalid during the first case, which therefore has nothing to be compared with.
    juce::Image previous;
    for (const auto& c : cases)
    {
        const auto image = paintPlane(c.setup);
        EXPECT_FALSE(isBlank(image)) << c.name;
        if (previous.isValid())
            EXPECT_FALSE(sameImage(image, previous)) << c.name;
        previous = image;
        EXPECT_TRUE(writePng(image, folder.getChildFile(juce::String("plane-") + c.name + ".png"))) << c.name;
        // The same settings on the same clock give the same picture.
        EXPECT_TRUE(sameImage(image, paintPlane(c.setup))) << c.name;
    }
}

// The plane keeps its cycle between paints; a theme change or new settings
// must still show at the next paint, as a fresh plane would draw them.
TEST(LfoMotionPlanePicture, AKeptCycleFollowsTheThemeAndTheSettings)
{
    ThemePaletteRestorer restorer;
    // This one plane lives through the whole test, so whatever it keeps between paints is still
    // there when the theme and the settings change.
    Plane plane;
    plane.millisecondClock = [] { return 5000.0; };
    plane.setBounds(0, 0, 400, 200);
    plane.setValues(64.0f, 40.0f, 100.0f, 20.0f, 0.0f, 0.0f, 1, 0, 4.0f, 120.0, false, 0);
    const auto first = paintWhole(plane);

    // Only the palette changes here and setValues is not called again, so the plane has to notice
    // the new theme by itself when it paints.
    ui::setCurrentPalette(ui::neonThemePalette);
    const auto neon = paintWhole(plane);
    EXPECT_FALSE(sameImage(neon, first));
    // Created after the theme change, so it cannot hold anything drawn in the old colours. That
    // makes it the reference for what the kept plane should look like.
    Plane other;
    other.millisecondClock = [] { return 5000.0; };
    other.setBounds(0, 0, 400, 200);
    other.setValues(64.0f, 40.0f, 100.0f, 20.0f, 0.0f, 0.0f, 1, 0, 4.0f, 120.0, false, 0);
    EXPECT_TRUE(sameImage(neon, paintWhole(other)));

    // Only the sign of the depth changes, from 100 to -100. Both planes get it, and by now both
    // have painted once and may hold a cycle.
    plane.setValues(64.0f, 40.0f, -100.0f, 20.0f, 0.0f, 0.0f, 1, 0, 4.0f, 120.0, false, 0);
    other.setValues(64.0f, 40.0f, -100.0f, 20.0f, 0.0f, 0.0f, 1, 0, 4.0f, 120.0, false, 0);
    const auto mirrored = paintWhole(plane);
    // Needed beside the next check: if both planes had gone on showing their old cycle they would
    // still agree with each other, but they would also equal the earlier picture.
    EXPECT_FALSE(sameImage(mirrored, neon));
    EXPECT_TRUE(sameImage(mirrored, paintWhole(other)));
}

// Probes one pixel where the handle sits and asks which of the two candidate colours it is nearer
// to, which leaves room for blending at the handle's edge or with the background.
TEST(LfoMotionPlanePicture, TheOffsetHandleTakesGreenAboveZeroAndCoralBelow)
{
    ThemePaletteRestorer restorer;
    const auto green = rawColour(ui::ColourSlot::linkedBlob), coral = rawColour(ui::ColourSlot::warning);
    struct Case
    {
        float offset;
        bool greenHandle;
    };
    // A large and a small offset on each side of zero, so the colour is shown to depend on the
    // sign and not on the distance.
    const Case cases[] { { 80.0f, true }, { -80.0f, false }, { 30.0f, true }, { -30.0f, false } };
    for (const auto& c : cases)
    {
        PlaneSetup s;
        s.depth = 0.0f; // the curve lies flat on the centre line, away from the handle
        s.offset = c.offset;
        // Never painted; it only answers where things lie. Its bounds must equal paintPlane's
        // default size or the probe would land elsewhere in the picture.
        Plane geometry;
        geometry.setBounds(0, 0, 868, 342);
        // Offsets run to 127 while yForValue takes a fraction, so 80 is asked for as 80 / 127,
        // about 0.63.
        const float yo = geometry.yForValue(c.offset / 127.0f);
        // The handle is probed 9 pixels in from the plot's right edge, at the height of the
        // offset.
        const auto probe = paintPlane(s).getPixelAt(juce::roundToInt(geometry.plotArea().getRight() - 9.0f), juce::roundToInt(yo));
        if (c.greenHandle)
            EXPECT_TRUE(nearerTo(probe, green, coral)) << c.offset;
        else
            EXPECT_TRUE(nearerTo(probe, coral, green)) << c.offset;
    }
}

// Paints the same flat curve with and without gates and compares them pixel by pixel, so the
// picture without gates supplies the untouched background for both halves.
TEST(LfoMotionPlanePicture, AClosedGateHalfIsTintedAndAnOpenOneIsNot)
{
    ThemePaletteRestorer restorer;
    const auto yellow = rawColour(ui::ColourSlot::rightBlob);
    PlaneSetup gated;
    gated.depth = 0.0f;
    gated.interlace = 127.0f; // 32 gates, each open in its first half
    // A copy with the gates taken out, so interlace is the one setting in which the two pictures
    // differ.
    PlaneSetup open = gated;
    open.interlace = 0.0f;
    const auto withGates = paintPlane(gated), without = paintPlane(open);
    Plane geometry;
    geometry.setBounds(0, 0, 868, 342);
    const auto plot = geometry.plotArea();
    // A quarter of the way down: with depth and offset at zero the curve lies on the centre line,
    // clear of this row.
    const int y = juce::roundToInt(plot.getY() + plot.getHeight() * 0.25f);
    // Gates spread over the width, so an error in the gate width would add up and show at the
    // later ones.
    for (const int k : { 3, 10, 20, 30 })
    {
        // Each gate takes 1/32 of the width. For k = 3 the open half is probed at 3.25 / 32 and
        // the closed half at 3.75 / 32, the middle of each half and so well away from the gate's
        // edges.
        const int openX = juce::roundToInt(plot.getX() + plot.getWidth() * ((float) k + 0.25f) / 32.0f);
        const int closedX = juce::roundToInt(plot.getX() + plot.getWidth() * ((float) k + 0.75f) / 32.0f);
        EXPECT_EQ(withGates.getPixelAt(openX, y), without.getPixelAt(openX, y)) << k;
        // The tint moves the plot's colour a third of the way towards yellow.
        const auto plain = without.getPixelAt(closedX, y), tinted = withGates.getPixelAt(closedX, y);
        // Written as products, this asks for less than three quarters of the untinted distance. A
        // third of the way leaves about two thirds: a distance of 30 that falls to 20 gives 80
        // against 90.
        EXPECT_LT(colourDistance(tinted, yellow) * 4, colourDistance(plain, yellow) * 3) << k;
    }
}

TEST(LfoMotionPlanePicture, UnderSevenByFivePixelsNothingIsDrawn)
{
    // Two sizes miss the limit in just one direction, 6 wide or 4 high, and 7 by 5 sits exactly on
    // it, so a limit that is off by one or checks a single side fails.
    const std::pair<juce::Point<int>, bool> sizes[] {
        { { 6, 40 }, false }, { { 40, 4 }, false }, { { 0, 0 }, false }, { { 7, 5 }, true }, { { 40, 40 }, true },
    };
    for (const auto& [size, drawn] : sizes)
    {
        // An image needs at least one pixel in each direction, so a plane without bounds cannot go
        // through paintPlane. It paints straight into a small clear image instead, which has to
        // stay clear.
        if (size.x == 0)
        {
            Plane plane;
            juce::Image image(juce::Image::ARGB, 4, 4, true);
            juce::Graphics g(image);
            plane.paint(g);
            EXPECT_TRUE(isBlank(image));
            continue;
        }
        EXPECT_EQ(! isBlank(paintPlane({}, size.x, size.y)), drawn) << size.toString();
    }
}

// Counts the repaints that setValues asks for. The cases run on one plane in order, so each starts
// from the values the one before it left behind.
TEST(LfoMotionPlaneValues, ValuesWithinATenThousandthRepaintNothing)
{
    // Notes every repaint the plane asks for.
    struct RepaintRecorder final : juce::CachedComponentImage
    {
        void paint(juce::Graphics&) override {}
        // A component hands its repaint requests to its cached image when it has one, either for
        // the whole area or for a part, so both calls are counted. Returning true lets the request
        // go on as usual.
        bool invalidateAll() override { return ++repaints, true; }
        bool invalidate(const juce::Rectangle<int>&) override { return ++repaints, true; }
        void releaseResources() override {}
        int repaints = 0;
    };
    Plane plane;
    plane.setBounds(0, 0, 200, 100);
    // A hidden component drops its repaint requests before they reach the cached image, and every
    // count would stay at zero.
    plane.setVisible(true);
    // The plane takes ownership in the next call and deletes the recorder, so this pointer is good
    // for as long as the plane lives and must not be deleted here.
    auto* recorder = new RepaintRecorder();
    plane.setCachedComponentImage(recorder);
    plane.setValues(40.0f, 10.0f, 50.0f, 5.0f, 3.0f, 7.0f, 1, 0, 4.0f, 120.0, false, 2);
    recorder->repaints = 0;

    struct Case
    {
        const char* name;
        std::function<void(Plane&)> set;
        bool repaints;
    };
    // The range cases show that limited values are compared: 400 is stored as 127 and differs from
    // 40, while 500 also becomes 127 and changes nothing. Reordering the list would change which
    // cases repaint.
    const Case cases[] {
        { "every value within 1e-4", [](Plane& p) { p.setValues(40.00009f, 10.0f, 50.00009f, 5.0f, 3.0f, 7.0f, 1, 0, 4.0f, 120.00009, false, 2); }, false },
        { "speed moved", [](Plane& p) { p.setValues(40.01f, 10.0f, 50.0f, 5.0f, 3.0f, 7.0f, 1, 0, 4.0f, 120.0, false, 2); }, true },
        { "back", [](Plane& p) { p.setValues(40.0f, 10.0f, 50.0f, 5.0f, 3.0f, 7.0f, 1, 0, 4.0f, 120.0, false, 2); }, true },
        { "the wave", [](Plane& p) { p.setValues(40.0f, 10.0f, 50.0f, 5.0f, 3.0f, 7.0f, 2, 0, 4.0f, 120.0, false, 2); }, true },
        { "sync", [](Plane& p) { p.setValues(40.0f, 10.0f, 50.0f, 5.0f, 3.0f, 7.0f, 2, 0, 4.0f, 120.0, true, 2); }, true },
        { "a value beyond its range, limited to what is stored", [](Plane& p) { p.setValues(400.0f, 10.0f, 50.0f, 5.0f, 3.0f, 7.0f, 2, 0, 4.0f, 120.0, true, 2); }, true },
        { "beyond the range again", [](Plane& p) { p.setValues(500.0f, 10.0f, 50.0f, 5.0f, 3.0f, 7.0f, 2, 0, 4.0f, 120.0, true, 2); }, false },
        { "tempo NaN counts as 120", [](Plane& p) { p.setValues(500.0f, 10.0f, 50.0f, 5.0f, 3.0f, 7.0f, 2, 0, 4.0f, std::nan(""), true, 2); }, false },
    };
    for (const auto& c : cases)
    {
        recorder->repaints = 0;
        c.set(plane);
        // Whether a repaint was asked for is what counts; the number of requests per change is
        // left open.
        EXPECT_EQ(recorder->repaints > 0, c.repaints) << c.name;
    }
    // The speed asked for was 500, so what is stored is the limit and not the raw value.
    EXPECT_EQ(plane.settings.speed, 127.0f);
    EXPECT_EQ(plane.settings.tempoBpm, 120.0);
    plane.setValues(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 4.0f, std::numeric_limits<double>::infinity(), false, 0);
    EXPECT_EQ(plane.settings.tempoBpm, 120.0);
    // A finite tempo outside the range is limited, here from 5 up to 20, whereas NaN and infinity
    // are replaced by 120.
    plane.setValues(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 4.0f, 5.0, false, 0);
    EXPECT_EQ(plane.settings.tempoBpm, 20.0);
}

// Opens the LFO page on a real processor in which one LFO modulates another, so the marks can be
// checked against values the engine itself worked out.
class LfoPageFromABlock : public EditorTest
{
protected:
    // LFO 1 drives LFO 2's DEPTH; the LFO page shows LFO 2.
    Panel& openOnLfo2()
    {
        // Page 3 points at LFO 2 and destination 9 is its depth, the same 9 that indexes the depth
        // in the snapshot's settings.
        setPlainParameter(processor, "lfo1Dest", 9.0f);
        setPlainParameter(processor, "lfo1Page", 3.0f);
        setPlainParameter(processor, "lfo1Depth", 127.0f);
        setPlainParameter(processor, "lfo1Offset", 127.0f); // a constant push upwards
        // A depth of 20 leaves plenty of room above it for the upward push to show.
        setPlainParameter(processor, "lfo2Depth", 20.0f);
        auto& e = openEditor();
        e.setSize(1100, 720);
        e.setUiMode(Editor::deepUiMode, false);
        e.setActiveMode(Editor::lfoMode, false);
        e.setSelectedLfoIndex(1, false);
        // Panels count from zero, so LFO 2 is at index 1, as in the snapshot.
        return *e.lfoPanels[1];
    }

    // Silence is enough, since the modulation does not need an input signal. Eight blocks of 512
    // at 48 kHz are 4096 samples, about 85 ms.
    void runBlocks(int blocks)
    {
        processor.prepareToPlay(48000.0, 512);
        for (int i = 0; i < blocks; ++i)
            processSilence(processor, 512);
    }
};

TEST_F(LfoPageFromABlock, ADepthDrivenByAnotherLfoShowsItsMarkerOnlyAfterABlock)
{
    auto& p = openOnLfo2();
    // Has to be painted before the first block runs, as it stands for the chip without a marker.
    const auto before = paintWhole(p);
    runBlocks(8);
    const auto snapshot = p.connection.readModulationDisplayBlock();
    ASSERT_TRUE(snapshot.valid);
    const float base = snapshot.lfoSettingsBase[1][9], effective = snapshot.lfoSettingsEffective[1][9];
    // The marker must be long enough to probe in its middle. On a chip 141 pixels wide 10 units
    // cover 10 / 254 x 134, about 5 pixels.
    ASSERT_GT(std::abs(effective - base), 10.0f) << base << " -> " << effective;
    const auto after = paintWhole(p);
    EXPECT_TRUE(writePng(after, artefactFolder("lfo-page").getChildFile("page-lfo2-depth-marker.png")));

    const auto chip = p.chips[Panel::depthChip].getBounds().toFloat();
    // Maps -127 to 127 onto the chip's width less 3.5 pixels at each end. With a width of 141, the
    // base of 20 lies at 3.5 + 147 / 254 x 134, about 81 pixels from the left.
    const auto xFor = [&](float v) { return chip.getX() + 3.5f + (v + 127.0f) / 254.0f * (chip.getWidth() - 7.0f); };
    const int y = juce::roundToInt(chip.getY() + 4.0f);
    const int between = juce::roundToInt((xFor(base) + xFor(effective)) / 2.0f);
    // Six pixels beyond the base on the side away from the effective value, where no marker may
    // reach, whichever way the modulation went.
    const int outside = juce::roundToInt(base < effective ? xFor(base) - 6.0f : xFor(base) + 6.0f);
    EXPECT_NE(after.getPixelAt(between, y), before.getPixelAt(between, y));
    EXPECT_EQ(after.getPixelAt(outside, y), before.getPixelAt(outside, y));
    // Before any block the marker's place looks like the rest of the chip's body.
    EXPECT_EQ(before.getPixelAt(between, y), before.getPixelAt(outside, y));
}

// Paints the marks alone onto a clear image, so the alpha of a pixel tells whether a mark covers
// it. A real snapshot is the starting point and the wave values are then changed in copies of it.
TEST_F(LfoPageFromABlock, AnEffectiveWaveOtherThanTheSetOneGetsARingAndItsName)
{
    ThemePaletteRestorer restorer;
    auto& p = openOnLfo2();
    runBlocks(2);
    auto snapshot = p.connection.readModulationDisplayBlock();
    ASSERT_TRUE(snapshot.valid);
    const auto yellow = rawColour(ui::ColourSlot::rightBlob), coral = rawColour(ui::ColourSlot::warning);
    const auto marks = [&](const ModulationSnapshot& s) {
        // Cleared to transparent on each call, so nothing of the panel or of an earlier case can
        // be taken for a mark.
        juce::Image image(juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
        juce::Graphics g(image);
        p.paintEffectiveRouteMarks(g, s);
        return image;
    };
    EXPECT_TRUE(isBlank(marks(snapshot))) << "the engine leaves the wave alone";

    const auto wave = p.waveBox.getBounds();
    // Two pixels left of the combo, because the ring runs around the outside of its bounds.
    const int ringX = wave.getX() - 2, ringY = wave.getCentreY();
    struct Case
    {
        const char* name;
        float baseWave, effectiveWave;
        bool raised;
    };
    // Up and down refer to the wave's number: TRI is 0, SIN 1 and SQR 3. Going from 0 to 3 gives
    // yellow, from 3 to 1 coral.
    const Case cases[] { { "TRI raised to SQR", 0.0f, 3.0f, true }, { "SQR lowered to SIN", 3.0f, 1.0f, false } };
    for (const auto& c : cases)
    {
        auto moved = snapshot;
        // Row 1 is LFO 2 and column 3 its wave; all other settings stay as the engine left them.
        moved.lfoSettingsBase[1][3] = c.baseWave;
        moved.lfoSettingsEffective[1][3] = c.effectiveWave;
        const auto image = marks(moved);
        EXPECT_TRUE(writePng(image, artefactFolder("lfo-page").getChildFile(juce::String("wave-ring-") + (c.raised ? "raised" : "lowered") + ".png")));
        const auto ring = image.getPixelAt(ringX, ringY);
        EXPECT_GT(ring.getAlpha(), 0) << c.name;
        if (c.raised)
            EXPECT_TRUE(nearerTo(ring, yellow, coral)) << c.name;
        else
            EXPECT_TRUE(nearerTo(ring, coral, yellow)) << c.name;
        // The ghost text sits on a pill over the combo's own text.
        EXPECT_GT(image.getPixelAt(wave.getX() + 8, wave.getCentreY()).getAlpha(), 0) << c.name;
        // Nothing over the other three combos.
        for (const auto* other : { &p.destinationBox, &p.parameterBox, &p.triggerBox })
            EXPECT_EQ(image.getPixelAt(other->getBounds().getCentreX(), other->getBounds().getCentreY()).getAlpha(), 0) << c.name;
    }

    // The ghost text names the wave in effect.
    const auto ghostFor = [&](float effectiveWave) {
        auto moved = snapshot;
        moved.lfoSettingsBase[1][3] = 0.0f;
        moved.lfoSettingsEffective[1][3] = effectiveWave;
        return marks(moved).getClippedImage(wave.reduced(4));
    };
    EXPECT_FALSE(sameImage(ghostFor(3.0f), ghostFor(6.0f)));
}
} // namespace jorv::qnt::test
