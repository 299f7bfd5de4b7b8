// The whole editor painted into an image, for each surface and deep page, at
// the smallest and largest window sizes. The PNGs are kept next to the test
// binary (editor-paint/) for a person to look at.
#include <gtest/gtest.h>

#include "editor/LiveLayerDrawing.h"
#include "support/EditorFixture.h"
#include "support/ImageDifference.h"
#include "support/RenderProbes.h"

using namespace jorv::qnt::test;

TEST_F(EditorTest, TheWholeEditorPaintsOnEverySurfaceAndPage)
{
    auto& e = openEditor();
    const auto folderForPngs = artefactFolder("editor-paint");
    const juce::Point<int> sizes[] { { 1100, 720 }, { 1320, 920 } };
    for (const auto size : sizes)
    {
        e.setSize(size.x, size.y);
        e.setUiMode(Editor::playUiMode, false);
        const auto play = paintWhole(e);
        ASSERT_EQ(play.getWidth(), size.x);
        EXPECT_FALSE(isBlank(play));
        EXPECT_TRUE(writePng(play, folderForPngs.getChildFile("play-" + juce::String(size.x) + ".png")));

        e.setUiMode(Editor::deepUiMode, false);
        juce::Image previous;
        for (int page = 0; page < 6; ++page)
        {
            e.setActiveMode(page, false);
            const auto deep = paintWhole(e);
            EXPECT_FALSE(sameImage(deep, play)) << page;
            if (previous.isValid())
            {
                EXPECT_FALSE(sameImage(deep, previous)) << page; // each page draws its own plate
            }
            previous = deep;
            EXPECT_TRUE(writePng(deep, folderForPngs.getChildFile("deep-" + juce::String(page) + "-"
                                                                   + juce::String(size.x) + ".png")));
        }
    }

    // A readout on screen is part of the picture.
    e.setUiMode(Editor::playUiMode, false);
    const auto before = paintWhole(e);
    e.showReadoutMessage("readout on screen", true);
    const auto after = paintWhole(e);
    EXPECT_FALSE(sameImage(before, after));
    EXPECT_TRUE(writePng(after, folderForPngs.getChildFile("play-readout.png")));
}

namespace
{
namespace ui = jorv::qnt::ui;

juce::Colour displayColour(ui::ColourSlot slot) { return ui::colourForSlot(ui::currentDisplayPalette(), slot); }

// `below` with `over` at `alpha` on top, as one source-over fill draws it.
juce::Colour under(juce::Colour below, juce::Colour over, int alpha)
{
    return below.overlaidWith(over.withAlpha((juce::uint8) alpha));
}

::testing::AssertionResult pixelNear(const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 4)
{
    const auto probed = image.getPixelAt(x, y);
    if (colourDistance(probed, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << probed.toDisplayString(false)
                                         << ", expected " << expected.toDisplayString(false);
}
} // namespace

TEST_F(EditorTest, ThePlatesSitUnderTheLayoutInEveryTheme)
{
    auto& e = openEditor();
    e.setSize(1100, 720);
    e.setUiMode(Editor::deepUiMode, false);
    const auto folderForPngs = artefactFolder("editor-paint");

    const auto theDefault = paintWhole(e);
    EXPECT_TRUE(pixelNear(theDefault, 5, 5, juce::Colour(0xff151718)));
    EXPECT_TRUE(pixelNear(theDefault, 20, 20, juce::Colour(0xff191c1c)));
    EXPECT_TRUE(pixelNear(theDefault, 600, 76, juce::Colour(0xff1f2223)));

    e.themeColoursPanel->onPaletteChosen(ui::neonThemePalette);
    e.themeColoursPanel->setVisible(false);
    const auto neon = paintWhole(e);
    EXPECT_TRUE(writePng(neon, folderForPngs.getChildFile("deep-neon-1100.png")));
    EXPECT_TRUE(pixelNear(neon, 5, 5, juce::Colour(0xff06060e)));
    EXPECT_TRUE(pixelNear(neon, 20, 20, juce::Colour(0xff000000)));
    EXPECT_TRUE(pixelNear(neon, 600, 76, juce::Colour(0xff000000)));
    for (const auto slot : ui::allColourSlots)
        EXPECT_TRUE(preferencesText().contains(ui::hexStringForColour(ui::colourForSlot(ui::neonThemePalette, slot))));

    e.themeColoursPanel->onPaletteChosen(ui::defaultThemePalette);
    e.themeColoursPanel->onSlotColourChanged(ui::ColourSlot::leftBlob, juce::Colour(0xff0060ff));
    const auto blue = paintWhole(e);
    EXPECT_TRUE(writePng(blue, folderForPngs.getChildFile("deep-leftblob-1100.png")));
    // The contrast-safe surface and panel move away from the new accent.
    EXPECT_TRUE(pixelNear(blue, 5, 5, juce::Colour(0xff212323)));
    EXPECT_TRUE(pixelNear(blue, 600, 76, juce::Colour(0xff333635)));
}

TEST_F(EditorTest, AnOpenOverlayDimsTheRestAndHidesTheLiveLayer)
{
    auto& e = openEditor();
    const auto folderForPngs = artefactFolder("editor-paint");
    for (const auto size : { juce::Point<int> { 1100, 720 }, juce::Point<int> { 1320, 920 } })
    {
        e.setSize(size.x, size.y);
        const auto surface = displayColour(ui::ColourSlot::surface);
        const auto dimmed = under(under(surface, juce::Colours::black, 0x47), displayColour(ui::ColourSlot::outerBackground), 0x29);
        const std::pair<int, const char*> overlays[] = { { 5, "colours" }, { 7, "midi" }, { 18, "library" } };
        for (const auto& [id, name] : overlays)
        {
            e.handlePresetMenuResult(id);
            const auto image = paintWhole(e);
            EXPECT_TRUE(pixelNear(image, 5, 5, dimmed)) << name;
            EXPECT_TRUE(writePng(image, folderForPngs.getChildFile(juce::String("overlay-") + name + "-"
                                                                   + juce::String(size.x) + ".png")));
        }
        e.handlePresetMenuResult(1);
        EXPECT_TRUE(writePng(paintWhole(e), folderForPngs.getChildFile("overlay-help-" + juce::String(size.x) + ".png")));
        e.helpPopupOverlay.setVisible(false);
    }
}

TEST_F(EditorTest, TheSelectedTabJoinsItsPagePlate)
{
    auto& e = openEditor();
    e.setSize(1100, 720);
    e.setUiMode(Editor::deepUiMode, false);
    e.setActiveMode(Editor::lfoMode, false);
    const auto image = paintWhole(e);
    const auto linked = ui::colourForSlot(ui::currentPalette(), ui::ColourSlot::linkedBlob);
    EXPECT_TRUE(pixelNear(image, 95, 482, under(displayColour(ui::ColourSlot::editorPanel), linked, 0x1c)));

    // Another page moves the connector: the same point is plain panel again.
    e.setActiveMode(Editor::tapsMode, false);
    const auto taps = paintWhole(e);
    EXPECT_TRUE(pixelNear(taps, 95, 482, displayColour(ui::ColourSlot::editorPanel)));
}

TEST_F(EditorTest, VisualAccessFramesEveryCoreControlAndAnOverlaySuppressesThem)
{
    auto& e = openEditor();
    e.setSize(1100, 720);
    e.setUiMode(Editor::deepUiMode, false);
    // The left edge of the DELAY pad and caption's outer ring, and a point of the
    // plate under it; likewise at the left edge of the INPUT meter's frame.
    const std::pair<juce::Point<int>, const char*> ringPoints[] = { { { 284, 150 }, "delay" }, { { 45, 200 }, "input" } };
    const auto plain = paintWhole(e);
    e.themeColoursPanel->onVisualAccessToggled();
    const auto framed = paintWhole(e);
    EXPECT_TRUE(writePng(framed, artefactFolder("editor-paint").getChildFile("deep-visual-access-1100.png")));
    const auto text = displayColour(ui::ColourSlot::text);
    for (const auto& [p, name] : ringPoints)
        EXPECT_TRUE(nearerTo(framed.getPixelAt(p.x, p.y), text, plain.getPixelAt(p.x, p.y))) << name;

    // Under an open overlay the frames give way to the scrim.
    e.handlePresetMenuResult(5);
    const auto dimmed = paintWhole(e);
    const auto surface = displayColour(ui::ColourSlot::surface);
    const auto scrim = under(under(surface, juce::Colours::black, 0x47), displayColour(ui::ColourSlot::outerBackground), 0x29);
    EXPECT_TRUE(pixelNear(dimmed, 5, 5, scrim));
    const auto under284 = dimmed.getPixelAt(284, 150);
    EXPECT_TRUE(nearerTo(under284, under(under(plain.getPixelAt(284, 150), juce::Colours::black, 0x47),
                                         displayColour(ui::ColourSlot::outerBackground), 0x29),
                         text));
}

TEST(EditorFilterGhost, AnEdgeMovedDownIsDrawnInTheWarningColour)
{
    ThemePaletteRestorer restorer;
    const auto warning = ui::colourForSlot(ui::currentPalette(), ui::ColourSlot::warning);
    const auto asked = juce::Colour(0xff00ff00);
    struct Case
    {
        float base, mod;
        bool drawn;
        bool inWarning;
    };
    // Track 0..100 wide over 0..127: the line sits at mod / 127 * 100.
    const Case cases[] = { { 40.0f, 100.0f, true, false }, { 100.0f, 40.0f, true, true }, { 60.0f, 60.2f, false, false } };
    for (const auto& c : cases)
    {
        auto image = blankImage(120, 40);
        {
            juce::Graphics g(image);
            ui::drawGhostModulationForFilterCutoff(g, { 0.0f, 0.0f, 100.0f, 40.0f }, c.base, c.mod, 0.0f, 127.0f, asked, false);
        }
        EXPECT_EQ(! isBlank(image), c.drawn) << c.base << " -> " << c.mod;
        if (c.drawn)
        {
            const auto line = image.getPixelAt(juce::roundToInt(c.mod / 127.0f * 100.0f), 20);
            EXPECT_TRUE(c.inWarning ? nearerTo(line, warning, asked) : nearerTo(line, asked, warning)) << c.mod;
        }
    }
}

TEST_F(EditorTest, DropPreviewsDrawOnlyAboveTheirThreshold)
{
    auto& e = openEditor();
    e.setSize(1100, 720);
    e.setUiMode(Editor::playUiMode, false);
    const auto plain = paintWhole(e);
    const auto pad = e.delayPad.getBounds();
    const auto strip = juce::Rectangle<int>(pad.getX(), pad.getY() - 12, pad.getWidth(), 20);
    const auto stripChanged = [&](const juce::Image& image) {
        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            for (int x = strip.getX(); x < strip.getRight(); ++x)
                if (image.getPixelAt(x, y) != plain.getPixelAt(x, y))
                    return true;
        return false;
    };

    decltype(e.playDropPreviews)::value_type faint;
    faint.coreIndex = 0;
    faint.strength = 0.005f;
    faint.delta = 20.0f;
    e.playDropPreviews[0] = faint;
    EXPECT_FALSE(stripChanged(paintWhole(e)));

    auto strong = faint;
    strong.strength = 0.8f;
    e.playDropPreviews[0] = strong;
    const auto shown = paintWhole(e);
    EXPECT_TRUE(stripChanged(shown));
    EXPECT_TRUE(writePng(shown, artefactFolder("editor-paint").getChildFile("play-drop-preview-1100.png")));

    // The deep view shows no previews.
    e.setUiMode(Editor::deepUiMode, false);
    e.playDropPreviews[0] = {};
    const auto deepPlain = paintWhole(e);
    e.playDropPreviews[0] = strong;
    EXPECT_TRUE(sameImage(deepPlain, paintWhole(e)));
}

namespace
{
// Sits above every other child of the editor and notes, while the editor
// paints it, whether the watched child's plate was painted by the editor.
struct PlateProbe : public juce::Component
{
    explicit PlateProbe(const ui::PlaceholderPlateOwner& owner) : watched(owner) { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics&) override { drawnByEditor = watched.plateDrawnByParent; }

    const ui::PlaceholderPlateOwner& watched;
    bool drawnByEditor = false;
};

// The editor painted as often as its ticks would until every caption has held
// long enough for its plate to go into the backdrop; the last painting.
juce::Image paintForSettledCaptions(Editor& e)
{
    for (int i = 0; i < 30; ++i)
        paintWhole(e);
    return paintWhole(e);
}

// The editor painted into an image of its size, clipped to `clip`.
juce::Image paintClipped(Editor& e, juce::Rectangle<int> clip)
{
    juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    juce::Graphics g(image);
    g.reduceClipRegion(clip);
    e.paintEntireComponent(g, true);
    return image;
}

// The editor painted at 1.5 times its size, as a scaled window paints it.
juce::Image paintScaled(Editor& e)
{
    juce::Image image(juce::Image::ARGB, e.getWidth() * 3 / 2, e.getHeight() * 3 / 2, true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(1.5f));
    e.paintEntireComponent(g, true);
    return image;
}

// `whole` inside `clip`, clear elsewhere.
juce::Image onlyInside(const juce::Image& whole, juce::Rectangle<int> clip)
{
    juce::Image image(juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true);
    juce::Graphics g(image);
    g.drawImageAt(whole.getClippedImage(clip), clip.getX(), clip.getY());
    return image;
}
} // namespace

TEST_F(EditorTest, ChildPlatesInTheBackdropGiveThePixelsOfEachChildPaintingItsOwn)
{
    struct Case
    {
        const char* name;
        int uiMode;
        int page;
        std::function<void(Editor&)> arrange;
        bool plateInBackdrop;
    };
    const auto noChange = [](Editor&) {};
    const Case cases[] = {
        { "main", Editor::mainUiMode, Editor::tapsMode, noChange, true },
        { "play", Editor::playUiMode, Editor::tapsMode, noChange, true },
        { "taps", Editor::deepUiMode, Editor::tapsMode, noChange, true },
        { "lfo", Editor::deepUiMode, Editor::lfoMode, noChange, true },
        { "env", Editor::deepUiMode, Editor::envMode, noChange, true },
        { "xy", Editor::deepUiMode, Editor::xyMode, noChange, true },
        { "ktrack", Editor::deepUiMode, Editor::kTrackMode, noChange, true },
        { "random", Editor::deepUiMode, Editor::randomMode, noChange, true },
        { "another tap", Editor::deepUiMode, Editor::tapsMode, [](Editor& ed) { ed.tapPanel->selectTap(3, false); }, true },
        { "neon theme", Editor::deepUiMode, Editor::lfoMode,
          [](Editor& ed) {
              ed.themeColoursPanel->onPaletteChosen(ui::neonThemePalette);
              ed.themeColoursPanel->setVisible(false);
          },
          true },
        // A child painted before the tap overview now reaches over it: the
        // overview's plate must stay under that child, so it paints it itself.
        { "a header button over the tap overview", Editor::deepUiMode, Editor::lfoMode,
          [](Editor& ed) { ed.undoButton.setBounds(ed.tapOverviewPanel->getBounds().translated(12, 6).withSize(70, 28)); },
          false },
        // Plates painted in order over one another stay in that order.
        { "the randomiser page over the tap overview", Editor::deepUiMode, Editor::randomMode,
          [](Editor& ed) { ed.randomPanel->setBounds(ed.tapOverviewPanel->getBounds().translated(20, 10)); }, true },
        { "a half-transparent tap overview", Editor::deepUiMode, Editor::lfoMode,
          [](Editor& ed) { ed.tapOverviewPanel->setAlpha(0.5f); }, false },
        { "a tap overview painting unclipped", Editor::deepUiMode, Editor::lfoMode,
          [](Editor& ed) { ed.tapOverviewPanel->setPaintingIsUnclipped(true); }, false },
    };
    for (const auto size : { juce::Point<int> { 1100, 720 }, juce::Point<int> { 1280, 760 }, juce::Point<int> { 1320, 920 } })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name + (" at " + std::to_string(size.x)));
            auto& e = openEditor();
            e.setSize(size.x, size.y);
            e.setUiMode(c.uiMode, false);
            if (c.uiMode == Editor::deepUiMode)
                e.setActiveMode(c.page, false);
            c.arrange(e);

            PlateProbe probe(*e.tapOverviewPanel);
            e.addAndMakeVisible(probe);
            probe.setBounds(e.getLocalBounds().removeFromBottom(1));

            e.childPlatesInBackdrop = false;
            const auto own = paintWhole(e);
            e.childPlatesInBackdrop = true;
            const auto settled = paintForSettledCaptions(e);
            EXPECT_EQ(probe.drawnByEditor, c.plateInBackdrop && e.tapOverviewPanel->isVisible());
            const auto kept = paintWhole(e);
            EXPECT_EQ(firstImageDifference(settled, own), "");
            EXPECT_EQ(firstImageDifference(kept, own), "") << "the kept picture copied again";
            // Outside the editor's paint the overview paints its plate again.
            EXPECT_FALSE(e.tapOverviewPanel->plateDrawnByParent);

            // A repaint of part of the overview and its surroundings shows the whole
            // painting's pixels there (as the backdrop's own plates do). Only where
            // it is shown, and opaque: a half-transparent layer cut by a clip
            // rounds its blend a step differently.
            if (e.tapOverviewPanel->isVisible() && e.tapOverviewPanel->getAlpha() == 1.0f)
            {
                const auto clip = e.tapOverviewPanel->getBounds().translated(-7, 9).withSizeKeepingCentre(60, 40);
                EXPECT_EQ(firstImageDifference(paintClipped(e, clip), onlyInside(own, clip)), "");
            }

            // A scaled window gets the painting itself, plates included.
            if (size.x == 1280)
            {
                e.childPlatesInBackdrop = false;
                const auto ownScaled = paintScaled(e);
                e.childPlatesInBackdrop = true;
                EXPECT_EQ(firstImageDifference(paintScaled(e), ownScaled), "") << "scaled";
            }
            e.removeChildComponent(&probe);
        }
}

TEST_F(EditorTest, APlateWhoseCaptionKeepsChangingIsPaintedByItsChildUntilTheCaptionHolds)
{
    auto& e = openEditor();
    e.setSize(1280, 760);
    e.setUiMode(Editor::deepUiMode, false);
    PlateProbe probe(*e.tapOverviewPanel);
    e.addAndMakeVisible(probe);
    probe.setBounds(e.getLocalBounds().removeFromBottom(1));
    ASSERT_TRUE(e.tapOverviewPanel->isVisible());

    // A caption moving on every tick, as a value's readout under automation.
    for (int i = 0; i < 40; ++i)
    {
        e.tapOverviewPanel->setName("TAPS " + juce::String(i));
        const auto image = paintWhole(e);
        EXPECT_FALSE(probe.drawnByEditor) << i;
        if (i % 13 == 0)
        {
            e.childPlatesInBackdrop = false;
            EXPECT_EQ(firstImageDifference(image, paintWhole(e)), "") << i;
            e.childPlatesInBackdrop = true;
        }
    }

    // Once the readout rests, its plate joins the backdrop, with the same pixels.
    const auto settled = paintForSettledCaptions(e);
    EXPECT_TRUE(probe.drawnByEditor);
    e.childPlatesInBackdrop = false;
    EXPECT_EQ(firstImageDifference(settled, paintWhole(e)), "");
    e.removeChildComponent(&probe);
}
