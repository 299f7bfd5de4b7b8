// How a side pad and the readout line look, probed at points inside single
// layers and compared with the layers composed by hand from their colours
// and alphas; plus PNGs of the pad's states for a person to look at.
#include <gtest/gtest.h>

#include "editor/JorvQNTEditor.h"
#include "support/ImageDifference.h"
#include "support/LayerProbes.h"
#include "support/PadMouse.h"
#include "support/RenderProbes.h"
#include "support/ThemePaletteFixture.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
namespace ui = jorv::qnt::ui;
using Pad = JorvQNTEditorTypes::CoreSidePad;
using jorv::qnt::test::brighterByRule;
using jorv::qnt::test::composed;
using jorv::qnt::test::Layer;
using jorv::qnt::test::near;
using jorv::qnt::test::paintOnBlack;
using jorv::qnt::test::probePalette;

// On a 108 px square pad the columns are (108 - 22) / 3 px apart plus 5, their
// tracks start at x 9 + c * pitch, y 7, and are 94 px high.
constexpr float columnPitch = (108.0f - 22.0f) / 3.0f + 5.0f;
constexpr float trackWidth = (108.0f - 22.0f) / 3.0f - 6.0f;
// The result is cut to a whole pixel: x 20 for the left column, about 54 for the linked one and 87
// for the right one, each near the middle of a track about 22.7 px wide.
int columnMiddle(int column) { return (int) (9.0f + (float) column * columnPitch + trackWidth / 2.0f); }

struct Probe
{
    const char* what;
    int controlIndex;
    // Values run from 0 to 127. column picks among them: 0 is left, 1 linked, 2 right.
    float linked, left, right;
    bool leftActive, rightActive, dragging;
    int column, y;
    // The column's intensity k and whether it is lit, by hand from the rules.
    float k;
    bool lit;
    // Which of the fill and the feedback band cover the probe point. No probe lies in both, so the
    // table does not test which of the two is painted first.
    bool insideFill, insideBand;
};
} // namespace

class SidePadPaint : public jorv::qnt::test::ThemePaletteTest
{
};

// In the table, k and lit follow from the split: unsplit, the selected linked column has 1.0 and
// the others 0.46; once a side is split, both sides have 0.92 and are lit, while the linked column
// drops to 0.42. A running drag changes none of these.
TEST_F(SidePadPaint, ColumnProbesAreTheLayersComposed)
{
    ui::setCurrentPalette(probePalette());
    const auto surface = ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::surface);
    // The left, linked and right blob colours and the warning colour of the probe palette,
    // repeated by hand; a change to that palette has to be made here too. Each blob has a channel
    // of its own, so a swapped column shows up.
    const std::array<juce::Colour, 3> blobs { juce::Colour(0xffff0000), juce::Colour(0xff00ff00), juce::Colour(0xff0000ff) };
    const juce::Colour warning(0xffff00ff);

    // Fill tops for value v: 7 + 94 - v / 127 * 94; probes at y 90 sit inside
    // every fill above 20, probes at y 12 above every fill below 105 and
    // inside the feedback band (top 26 % of the track, y 7..31).
    const Probe probes[] {
        { "unsplit, linked column selected", 0, 60.0f, 60.0f, 60.0f, false, false, false, 1, 90, 1.0f, true, true, false },
        { "unsplit, left column at rest", 0, 60.0f, 60.0f, 60.0f, false, false, false, 0, 90, 0.46f, false, true, false },
        { "unsplit, right column at rest", 0, 60.0f, 60.0f, 60.0f, false, false, false, 2, 90, 0.46f, false, true, false },
        { "split left, left column", 0, 60.0f, 30.0f, 60.0f, true, false, false, 0, 90, 0.92f, true, true, false },
        { "split left, right column is a split side too", 0, 60.0f, 30.0f, 60.0f, true, false, false, 2, 90, 0.92f, true,
          true, false },
        { "split left, linked column waits", 0, 60.0f, 30.0f, 60.0f, true, false, false, 1, 90, 0.42f, false, true, false },
        { "split left, dragging the left", 0, 60.0f, 30.0f, 60.0f, true, false, true, 1, 90, 0.42f, false, true, false },
        { "unsplit, dragging linked", 0, 60.0f, 60.0f, 60.0f, false, false, true, 0, 90, 0.46f, false, true, false },
        { "FEEDBACK 110, band lit", 3, 110.0f, 110.0f, 110.0f, false, false, false, 1, 12, 1.0f, true, false, true },
        { "FEEDBACK 60, band dim", 3, 60.0f, 60.0f, 60.0f, false, false, false, 1, 12, 1.0f, true, false, true },
        { "FEEDBACK 110, outer band", 3, 110.0f, 110.0f, 110.0f, false, false, false, 2, 12, 0.46f, false, false, true },
        { "DELAY 110 has no band", 0, 110.0f, 110.0f, 110.0f, false, false, false, 1, 12, 1.0f, true, false, false },
    };

    for (const auto& p : probes)
    {
        // A new pad for each probe, so no hover, value or drag flag carries over from the one
        // before.
        Pad pad;
        pad.controlIndex = p.controlIndex;
        pad.setBounds(0, 0, 108, 108);
        pad.setValues(p.linked, p.left, p.right, p.leftActive, p.rightActive);
        pad.setVirtualSideValues(p.left, p.right);
        pad.gestureRunning = p.dragging;

        const float value = p.column == 0 ? p.left : (p.column == 1 ? p.linked : p.right);
        // Layers are listed from the bottom up. A resting column with k 0.46 gets its track at
        // (0.76 + 0.24 * 0.46) * 0.54, about 0.47, and its fill at 0.28 * 0.46, about 0.13; the
        // selected one with k 1 gets 0.68 and 0.40.
        std::vector<Layer> layers { { surface, (float) 0x57 / 255.0f },
                                    { brighterByRule(surface, p.lit ? 0.08f : 0.04f),
                                      (0.76f + 0.24f * p.k) * (p.lit ? 0.68f : 0.54f) } };
        // The band turns strong above 0.72 * 127 = 91.44: a value of 110 gives 0.20 and one of 60
        // gives 0.07, both then multiplied by k, so the outer column at 110 gets about 0.09.
        if (p.insideBand)
            layers.push_back({ warning, (value > 0.72f * 127.0f ? 0.20f : 0.07f) * p.k });
        if (p.insideFill)
            layers.push_back({ blobs[(size_t) p.column], (p.lit ? 0.40f : 0.28f) * p.k });

        const auto image = paintOnBlack(pad);
        EXPECT_TRUE(near(image.getPixelAt(columnMiddle(p.column), p.y), composed(layers))) << p.what;
    }
}

TEST_F(SidePadPaint, TheHoveredColumnLightsUpAndGoesOutWhenThePointerLeaves)
{
    ui::setCurrentPalette(probePalette());
    const auto surface = ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::surface);
    const std::array<juce::Colour, 3> blobs { juce::Colour(0xffff0000), juce::Colour(0xff00ff00), juce::Colour(0xff0000ff) };
    // An unsplit pad's outer column: k 0.82 and lit while hot, else 0.46 and dim.
    const auto outerColumn = [&](int column, bool hot)
    {
        // Hovering changes several things at once: k, the track and fill alphas, and how far the
        // track is brightened. Hot, the fill has 0.40 * 0.82, about 0.33; at rest it has 0.28 *
        // 0.46, about 0.13.
        const float k = hot ? 0.82f : 0.46f;
        return composed({ { surface, (float) 0x57 / 255.0f },
                          { brighterByRule(surface, hot ? 0.08f : 0.04f), (0.76f + 0.24f * k) * (hot ? 0.68f : 0.54f) },
                          { blobs[(size_t) column], (hot ? 0.40f : 0.28f) * k } });
    };

    Pad pad;
    pad.setBounds(0, 0, 108, 108);
    pad.setValues(60.0f, 60.0f, 60.0f, false, false);
    // The fraction runs across the pad's width, so the 1.2 used for leaving lies beyond the right
    // edge. The event carries no button.
    const auto pointer = [&pad](float fraction) { return jorv::qnt::test::eventOn(pad, { jorv::qnt::test::xAt(fraction), 50.0f }, {}); };

    struct Step
    {
        const char* what;
        std::function<void()> event;
        bool leftHot, rightHot;
    };
    const Step steps[] {
        { "at rest", [] {}, false, false },
        { "entered over the left column", [&] { pad.mouseEnter(pointer(0.1f)); }, true, false },
        { "moved over the right column", [&] { pad.mouseMove(pointer(0.9f)); }, false, true },
        { "moved to the linked column", [&] { pad.mouseMove(pointer(0.5f)); }, false, false },
        { "back over the right column", [&] { pad.mouseMove(pointer(0.9f)); }, false, true },
        { "left the pad", [&] { pad.mouseExit(pointer(1.2f)); }, false, false },
    };
    // The steps share one pad and have to run in this order, each starting from the hover the one
    // before left behind. Both outer columns are checked each time, so a column that stays lit
    // after the pointer has moved on is caught.
    for (const auto& step : steps)
    {
        step.event();
        const auto image = paintOnBlack(pad);
        EXPECT_TRUE(near(image.getPixelAt(columnMiddle(0), 90), outerColumn(0, step.leftHot))) << step.what << ", left";
        EXPECT_TRUE(near(image.getPixelAt(columnMiddle(2), 90), outerColumn(2, step.rightHot))) << step.what << ", right";
    }
}

TEST_F(SidePadPaint, ThemeChangesReachTheNextPaint)
{
    ui::setCurrentPalette(probePalette());
    Pad pad;
    pad.setBounds(0, 0, 108, 108);
    pad.setValues(100.0f, 100.0f, 100.0f, false, false);
    // The same pad is painted again after the palette change, with no new values or bounds in
    // between, so colours kept from the first paint would show up. At value 100 the fill starts
    // near y 27, well above the probe at y 90.
    const auto red = paintOnBlack(pad).getPixelAt(columnMiddle(0), 90);

    auto palette = probePalette();
    ui::colourForSlot(palette, ui::ColourSlot::leftBlob) = juce::Colour(0xff00ffff);
    ui::setCurrentPalette(palette);
    const auto cyan = paintOnBlack(pad).getPixelAt(columnMiddle(0), 90);
    EXPECT_GT(red.getRed(), cyan.getRed());
    EXPECT_LT(red.getGreen(), cyan.getGreen());
}

TEST_F(SidePadPaint, TooSmallPadsDrawNothing)
{
    // One pad is too narrow and the other too low; either alone has to be enough.
    for (const auto& size : { juce::Point<int> { 8, 60 }, juce::Point<int> { 60, 4 } })
    {
        Pad pad;
        pad.setBounds(0, 0, size.x, size.y);
        pad.setValues(100.0f, 30.0f, 100.0f, true, false);
        juce::Image blank(juce::Image::ARGB, size.x, size.y, true);
        juce::Image painted(juce::Image::ARGB, size.x, size.y, true);
        juce::Graphics g(painted);
        pad.paintEntireComponent(g, true);
        EXPECT_EQ(firstImageDifference(blank, painted), "") << size.x << " x " << size.y;
    }
}

TEST_F(SidePadPaint, PadStatesAsPictures)
{
    ui::setCurrentPalette(probePalette());
    const auto folder = jorv::qnt::test::artefactFolder("side-pads");
    struct State
    {
        const char* name;
        float linked, left, right;
        bool leftActive, rightActive, dragging;
        int scope;
        float hoverFraction; // where across the pad the pointer rests; negative: elsewhere
    };
    const State states[] {
        { "linked", 64.0f, 64.0f, 64.0f, false, false, false, 0, -1.0f },
        { "split", 64.0f, 30.0f, 100.0f, true, true, false, 1, -1.0f },
        { "right-selected", 64.0f, 64.0f, 64.0f, false, false, false, 2, -1.0f },
        { "dragged-linked", 90.0f, 90.0f, 90.0f, false, false, true, 0, -1.0f },
        { "hovered-left", 64.0f, 64.0f, 64.0f, false, false, false, 0, 0.1f },
    };
    for (const auto& s : states)
    {
        Pad pad;
        pad.controlIndex = 3;
        pad.setBounds(0, 0, 108, 108);
        pad.setValues(s.linked, s.left, s.right, s.leftActive, s.rightActive);
        pad.scope = s.scope;
        pad.gestureRunning = s.dragging;
        // A negative fraction sends no event at all, so the pad never learns of a pointer.
        if (s.hoverFraction >= 0.0f)
            pad.mouseEnter(jorv::qnt::test::eventOn(pad, { jorv::qnt::test::xAt(s.hoverFraction), 50.0f }, {}));
        // The test fails only if a picture cannot be written; no pixel is checked.
        EXPECT_TRUE(jorv::qnt::test::writePng(paintOnBlack(pad), folder.getChildFile(juce::String(s.name) + ".png")));
    }
}

TEST_F(SidePadPaint, TheReadoutLabelDrawsItsPlateAndFitsItsText)
{
    ui::setCurrentPalette(probePalette());
    const auto surface = ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::surface);

    // Each call paints a new label. Comparing the same width with and without text separates the
    // text from the plate, without knowing the font's pixels.
    const auto paintLabel = [](int width, const juce::String& text)
    {
        JorvQNTEditorTypes::DragReadoutLabel label;
        label.setBounds(0, 0, width, 20);
        label.setText(text, juce::dontSendNotification);
        return paintOnBlack(label);
    };

    // Narrower than 17 px there is no room for text: the plate alone.
    EXPECT_EQ(firstImageDifference(paintLabel(16, "MIX 100.0"), paintLabel(16, "")), "");
    // Wide enough, the text shows.
    EXPECT_NE(firstImageDifference(paintLabel(200, "MIX 100.0"), paintLabel(200, "")), "");
    // The plate between its rounded corners is the display surface at alpha 0xdb.
    EXPECT_TRUE(near(paintLabel(200, "").getPixelAt(100, 10), composed({ { surface, (float) 0xdb / 255.0f } })));
    // One pixel wide: nothing at all.
    const auto sliver = paintLabel(1, "MIX");
    // The picture starts out black, so a black pixel means that nothing was painted there.
    EXPECT_EQ(sliver.getPixelAt(0, 10), juce::Colour(juce::Colours::black));
}
