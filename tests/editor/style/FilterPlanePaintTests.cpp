// How the filter planes look, probed inside single layers and compared with
// the layers composed by hand from the colours and alphas of the drawing:
// the response fill in the colour of the window's kind, the pass bar of an
// inverted window; plus PNGs of the planes' and the main pads' states for a
// person to look at.
#include <gtest/gtest.h>

#include "editor/JorvQNTEditor.h"
#include "support/ImageDifference.h"
#include "support/LayerProbes.h"
#include "support/PadMouse.h"
#include "support/RenderProbes.h"
#include "support/ThemePaletteFixture.h"

#include <vector>

namespace
{
namespace ui = jorv::qnt::ui;
namespace test = jorv::qnt::test;
using PaintedPlane = JorvQNTEditorTypes::FilterPlane;
using PaintedInputPlane = JorvQNTEditorTypes::InputFilterPlane;

// A 118 x 116 feedback plane has its plot at x 9..109, y 8..108, baseline 101;
// the input plane's 118 x 112 plot is y 6..106.
void sizePlane(PaintedPlane& plane, bool input) { plane.setBounds(0, 0, 118, input ? 112 : 116); }

// A feedback or an input plane, sized as above and showing a window.
struct WindowPlane
{
    // Both arms of the choice are lvalues of the base type, so `plane` binds to the chosen member
    // itself and not to a copy. Both planes are built, but only the chosen one is sized and given
    // a window.
    WindowPlane(bool input, float lowPass, float highPass) : plane(input ? (PaintedPlane&) inputPlane : feedbackPlane)
    {
        sizePlane(plane, input);
        plane.lowPass = lowPass;
        plane.highPass = highPass;
    }
    PaintedInputPlane inputPlane;
    PaintedPlane feedbackPlane;
    // Refers into this same object, so it must not be used after the WindowPlane is gone.
    PaintedPlane& plane;
};

// The expected colour and alpha are written out for each window and not asked of the plane, so a
// wrong choice of colour in the drawing can't slip into the expectation too.
struct FillProbe
{
    const char* what;
    bool input;
    float lowPass, highPass;
    juce::Colour curve; // by hand from the kind of window
    int fillAlpha;
};
} // namespace

class FilterPlanePaint : public jorv::qnt::test::ThemePaletteTest
{
};

TEST_F(FilterPlanePaint, TheResponseFillIsTheLayersComposedInTheWindowsColour)
{
    // Comes before the surface colour is read, because that lookup goes through the current
    // palette.
    ui::setCurrentPalette(test::probePalette());
    const auto surface = ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::surface);
    const juce::Colour red(0xffff0000), green(0xff00ff00), blue(0xff0000ff);
    // Full range: green moved 30 % of the way to blue.
    const juce::Colour greenToBlue(0, (juce::uint8) 178, (juce::uint8) 76);

    // At (30, 80) every window below is at full response (or rising past 80
    // for the high-pass one), away from the edges, handles and centre dot.
    const FillProbe probes[] {
        { "full range is green with 30 % blue", false, 127.0f, 0.0f, greenToBlue, 0x2e },
        { "low-pass only is blue", false, 80.0f, 0.0f, blue, 0x2e },
        { "high-pass only is red", false, 127.0f, 40.0f, red, 0x2e },
        { "band-pass is green", false, 100.0f, 20.0f, green, 0x2e },
        { "input full range", true, 127.0f, 0.0f, greenToBlue, 0x2b },
        { "input low-pass only", true, 80.0f, 0.0f, blue, 0x2b },
    };
    for (const auto& p : probes)
    {
        WindowPlane window(p.input, p.lowPass, p.highPass);
        auto& plane = window.plane;
        // Layers run from bottom to top, each blended over the result so far, so their order
        // matters. The fill's alpha of 0x2e is 46 of 255, about 18 %, and the input plane's 0x2b
        // is 43, about 17 %.
        const auto expected = test::composed({ { surface, (float) 0x57 / 255.0f },
                                               { test::brighterByRule(surface, 0.04f), (float) 0x85 / 255.0f },
                                               { p.curve, (float) p.fillAlpha / 255.0f } });
        // With the plot starting at x 9 and 100 wide for 0 to 127, x 30 stands for about 26.7.
        // That is above the band-pass row's lower edge of 20, but below the high-pass row's 40,
        // where the curve is still rising.
        EXPECT_TRUE(test::near(test::paintOnBlack(plane).getPixelAt(30, 80), expected)) << p.what;
    }
}

TEST_F(FilterPlanePaint, AnInvertedWindowDrawsNoResponseAndAMagentaPassBar)
{
    ui::setCurrentPalette(test::probePalette());
    const auto surface = ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::surface);
    const juce::Colour magenta(0xffff00ff);
    PaintedPlane plane;
    sizePlane(plane, false);
    // The low-pass value lies below the high-pass one, which is what makes the window inverted.
    plane.lowPass = 40.0f;
    plane.highPass = 80.0f;
    const auto image = test::paintOnBlack(plane);

    const std::vector<test::Layer> plot { { surface, (float) 0x57 / 255.0f },
                                          { test::brighterByRule(surface, 0.04f), (float) 0x85 / 255.0f } };
    // The same point that carries the fill in the test above shows just the two plot layers here.
    EXPECT_TRUE(test::near(image.getPixelAt(30, 80), test::composed(plot))) << "no fill above the baseline";
    // The bar runs from x(40) = 40.5 to x(80) = 72, y 99..103; row 99 lies above the baseline's stroke.
    auto bar = plot;
    // The bar goes on top of the plot layers, at 61 of 255 while idle.
    bar.push_back({ magenta, (float) 0x3d / 255.0f });
    EXPECT_TRUE(test::near(image.getPixelAt(55, 99), test::composed(bar))) << "idle bar";
    plane.dragging = true;
    // Only the top layer changes: dragging raises the bar from 61 to 87 of 255. The plane is
    // painted again for the check, since the earlier image is a snapshot.
    bar.back().alpha = (float) 0x57 / 255.0f;
    EXPECT_TRUE(test::near(test::paintOnBlack(plane).getPixelAt(55, 99), test::composed(bar))) << "bar while dragging";
}

TEST_F(FilterPlanePaint, TooSmallPlanesDrawNothing)
{
    struct Size
    {
        bool input;
        int w, h;
        bool drawn;
    };
    // The sizes sit on both sides of the limits: a feedback plane draws nothing at height 8 and
    // draws at 9, an input plane nothing at 4 and draws at 5. A width of 8 is too small for both
    // kinds, however tall they are.
    const Size sizes[] { { false, 8, 60, false }, { false, 60, 8, false }, { false, 60, 9, true },
                         { true, 60, 4, false },  { true, 60, 5, true },   { true, 8, 60, false } };
    for (const auto& size : sizes)
    {
        PaintedInputPlane inputPlane;
        PaintedPlane feedbackPlane;
        PaintedPlane& plane = size.input ? inputPlane : feedbackPlane;
        plane.setBounds(0, 0, size.w, size.h);
        juce::Image painted(juce::Image::ARGB, size.w, size.h, true);
        juce::Graphics g(painted);
        plane.paintEntireComponent(g, true);
        // Blank covers the whole image, so a plane that is too small must leave out its background
        // as well as its curve.
        EXPECT_EQ(test::isBlank(painted), ! size.drawn) << (size.input ? "input " : "feedback ") << size.w << " x " << size.h;
    }
}

TEST_F(FilterPlanePaint, PlaneAndPadStatesAsPictures)
{
    ui::setCurrentPalette(test::probePalette());
    const auto planes = test::artefactFolder("filter-planes");
    struct State
    {
        // Used as the file name, so two states with one name would overwrite each other's picture.
        const char* name;
        bool input;
        float lowPass, highPass;
        bool dragging;
        PaintedPlane::GestureTarget target;
        bool visualAccess;
    };
    const State states[] {
        { "feedback-lpf", false, 80.0f, 0.0f, false, PaintedPlane::band, false },
        { "feedback-bpf", false, 100.0f, 20.0f, false, PaintedPlane::band, false },
        { "feedback-hpf", false, 127.0f, 40.0f, false, PaintedPlane::band, false },
        { "feedback-full-range", false, 127.0f, 0.0f, false, PaintedPlane::band, false },
        { "feedback-inverted", false, 40.0f, 80.0f, false, PaintedPlane::band, false },
        { "feedback-dragging-band", false, 90.0f, 30.0f, true, PaintedPlane::band, false },
        { "feedback-dragging-upper-edge", false, 90.0f, 30.0f, true, PaintedPlane::upperEdge, false },
        { "feedback-visual-access", false, 100.0f, 20.0f, false, PaintedPlane::band, true },
        { "input-window", true, 110.0f, 15.0f, false, PaintedPlane::band, false },
        { "input-dragging-visual-access", true, 110.0f, 15.0f, true, PaintedPlane::lowerEdge, true },
    };
    for (const auto& s : states)
    {
        WindowPlane window(s.input, s.lowPass, s.highPass);
        auto& plane = window.plane;
        // The drag is set through the fields, without mouse events, so each picture shows one
        // exact moment of a gesture.
        plane.dragging = s.dragging;
        plane.gestureTarget = s.target;
        plane.visualAccessibilityMode = s.visualAccess;
        const auto image = test::paintOnBlack(plane);
        // The only check on the looks is that something was drawn; the rest is left to the person
        // viewing the PNGs.
        EXPECT_FALSE(test::isBlank(image)) << s.name;
        EXPECT_TRUE(test::writePng(image, planes.getChildFile(juce::String(s.name) + ".png")));
    }

    const auto pads = test::artefactFolder("main-pads");
    JorvQNTEditorTypes::CoreSidePad width;
    width.setName("WIDTH");
    width.controlIndex = 4;
    width.laneMode = true;
    width.setBounds(0, 0, 108, 108);
    width.setValues(88.0f, 20.0f, 100.0f, true, true);
    width.setVirtualSideValues(20.0f, 100.0f);
    EXPECT_TRUE(test::writePng(test::paintOnBlack(width), pads.getChildFile("width-lanes-split.png")));

    using TapPad = JorvQNTEditorTypes::TapGlobalPad;
    TapPad spread { "SPREAD" }, skew { "SKEW" };
    spread.setBounds(0, 0, 108, 108);
    // All three amounts are equal here, while SKEW below gets 0, -0.4 and 0.3, so the two pictures
    // show values lying together and values split to both sides of zero.
    spread.setValues(TapPad::padValueOfAmount(0.35f), TapPad::padValueOfAmount(0.35f), TapPad::padValueOfAmount(0.35f),
                     false, false);
    skew.setBounds(0, 0, 108, 108);
    skew.setValues(TapPad::padValueOfAmount(0.0f), TapPad::padValueOfAmount(-0.4f), TapPad::padValueOfAmount(0.3f), true,
                   true);
    skew.scope = 1;
    EXPECT_TRUE(test::writePng(test::paintOnBlack(spread), pads.getChildFile("spread-linked.png")));
    EXPECT_TRUE(test::writePng(test::paintOnBlack(skew), pads.getChildFile("skew-split.png")));
}
