// What the XY page paints, probed in offscreen images: the pad's tint only
// once a corner is captured, the corner dots' colours, and the line from the
// base point to the effective point that Perlin motion drifts away through
// processed blocks. The PNGs are kept next to the test binary (xy-page/) for
// a person to look at.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/EngineTestSupport.h"
#include "support/RenderProbes.h"

#include "editor/panels/MorphPadGeometry.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"

namespace jorv::qnt::test
{
namespace
{
using MorphPage = JorvQNTAudioProcessorEditor::MorphPanel;

class MorphPanelPaintingTest : public EditorTest
{
public:
    MorphPage& page()
    {
        auto& p = *openEditor().morphPanel;
        p.setBounds(0, 0, 1000, 520);
        processor.prepareToPlay(48000.0, 512);
        return p;
    }

    juce::Image paintAs(MorphPage& p, const char* name)
    {
        const auto image = paintWhole(p);
        EXPECT_TRUE(writePng(image, artefactFolder("xy-page").getChildFile(juce::String(name) + ".png"))) << name;
        return image;
    }
};
} // namespace

TEST_F(MorphPanelPaintingTest, ThePadIsTintedOnlyOnceACornerIsCapturedAndCapturedCornersAreGreen)
{
    auto& p = page();
    const auto empty = paintAs(p, "no-corner");
    p.captureButtons[0].onClick();
    const auto one = paintAs(p, "corner-1-captured");

    // Inside the pad, away from the cross-hair and the points: with the point
    // in the middle both tints are green, at 0.05 and then 0.04.
    const int px = 127, py = 128;
    const auto before = empty.getPixelAt(px, py), after = one.getPixelAt(px, py);
    const auto tinted = before.interpolatedWith(ui::green, 0.05f).interpolatedWith(ui::green, 0.04f);
    EXPECT_NE(before, after);
    EXPECT_TRUE(nearerTo(after, tinted, before));
    EXPECT_TRUE(nearerTo(after, tinted, before.interpolatedWith(ui::coral, 0.088f))) << "green, not coral";

    // Corner 1 (bottom-left) captured: its dot is green; corner 2 (bottom-right) stays muted.
    // A dot is green at alpha 0xd1 or muted at 0x42 over what lies under it.
    const auto pad = p.padBounds();
    const auto under = one.getPixelAt(pad.getX() - 4, pad.getBottom() + 4);
    const auto greenDot = under.interpolatedWith(ui::green, 0xd1 / 255.0f);
    const auto mutedDot = under.interpolatedWith(ui::muted, 0x42 / 255.0f);
    const auto corner1 = one.getPixelAt(pad.getX(), pad.getBottom() - 1);
    const auto corner2 = one.getPixelAt(pad.getRight() - 1, pad.getBottom() - 1);
    EXPECT_TRUE(nearerTo(corner1, greenDot, mutedDot));
    EXPECT_TRUE(nearerTo(corner2, mutedDot, greenDot));
    EXPECT_TRUE(nearerTo(empty.getPixelAt(pad.getX(), pad.getBottom() - 1), mutedDot, greenDot)) << "before the capture";
}

TEST_F(MorphPanelPaintingTest, PerlinDriftDrawsAGreenLineFromTheBaseToTheEffectivePoint)
{
    auto& p = page();
    setPlainParameter(processor, "morphPerlinDepth", 127.0f);
    setPlainParameter(processor, "morphPerlinRate", 127.0f);
    const auto pad = p.padBounds();
    juce::Point<float> base, effective;
    for (int tick = 0; tick < 400; ++tick)
    {
        for (int b = 0; b < 4; ++b)
            processSilence(processor, 512);
        p.timerCallback();
        base = ui::morphpad::pixelFor(pad, p.basePosition);
        effective = ui::morphpad::pixelFor(pad, p.follower.displayed);
        if (base.getDistanceFrom(effective) > 60.0f)
            break;
    }
    ASSERT_GT(base.getDistanceFrom(effective), 60.0f) << "the drift never carried the point away";
    const auto drifted = paintAs(p, "perlin-drift");

    // The same picture with the point back on its base: no line.
    p.follower.displayed = p.basePosition;
    for (auto& t : p.trail)
        t.alpha = 0.0f;
    const auto resting = paintAs(p, "perlin-resting");

    // The line is 1.2 px wide: the pixel near its middle that it covers most.
    const auto middle = (base + effective) / 2.0f;
    int mx = juce::roundToInt(middle.x), my = juce::roundToInt(middle.y);
    int most = -1;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int x = juce::roundToInt(middle.x) + dx, y = juce::roundToInt(middle.y) + dy;
            if (const int d = colourDistance(drifted.getPixelAt(x, y), resting.getPixelAt(x, y)); d > most)
            {
                most = d;
                mx = x;
                my = y;
            }
        }
    const auto without = resting.getPixelAt(mx, my);
    EXPECT_TRUE(nearerTo(drifted.getPixelAt(mx, my), without.interpolatedWith(ui::green, 0.28f), without))
        << "at " << mx << ", " << my;
}
} // namespace jorv::qnt::test
