// The live modulation overlay, drawn by a control's parent over a knob, a
// slider, the stereo-width aperture or a side pad. Each control sits away from
// the parent's origin so the overlay must use its bounds in the parent.
#include <gtest/gtest.h>

#include "editor/style/ComponentProperties.h"
#include "editor/style/ModulationOverlay.h"
#include "editor/style/RotaryFaceGlyph.h"
#include "editor/style/ThemePalette.h"
#include "support/RenderProbes.h"
#include "support/ThemePaletteFixture.h"

using namespace jorv::qnt::ui;
using namespace jorv::qnt::test;

namespace
{
// Four image pixels per control pixel, so probes at fractional positions such as y 42.8 land on
// their own row instead of being blended into a neighbour.
constexpr float overlayScale = 4.0f;

// The image stands for the parent's surface, with its origin at the parent's origin. A control's
// bounds must fit in 320 x 240, because a probe beyond the image reads as transparent. Segment -1
// asks for the whole control; other values matter to the side pad test.
juce::Image overlay(const juce::Component& control, float base, float modulated, float minimum, float maximum,
                    int segment = -1, juce::Colour colour = lfoBlue)
{
    auto image = blankImage(320 * (int) overlayScale, 240 * (int) overlayScale);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(overlayScale));
    drawPixelModulationForComponent(g, control, base, modulated, minimum, maximum, colour, false, segment);
    return image;
}

// Takes a point in parent coordinates and does the scaling itself. isDrawn expects image pixels
// instead, which is why its callers multiply by overlayScale; a point scaled before it comes here
// would be scaled twice.
juce::Colour at(const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt(juce::roundToInt(p.x * overlayScale), juce::roundToInt(p.y * overlayScale));
}

// A horizontal slider 200 x 40 at (20, 30) without a text box: its bar runs
// from x 28 to 212 between y 42.8 and 57.2.
juce::Slider& bar(juce::Slider& slider)
{
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setBounds(20, 30, 200, 40);
    return slider;
}
// Derived from the bounds set in bar(): 20 + 8 = 28, 200 - 2 * 8 = 184 and 30 + 12.8 = 42.8.
// Changing those bounds means changing these too.
constexpr float barLeft = 28.0f, barWidth = 184.0f, barTop = 30.0f + 0.32f * 40.0f;
} // namespace

using ModulationOverlay = ThemePaletteTest;

TEST_F(ModulationOverlay, NothingIsDrawnForNoChangeATinyChangeOrAnEmptyControl)
{
    juce::Slider slider;
    bar(slider);
    EXPECT_TRUE(isBlank(overlay(slider, 40.0f, 40.0f, 0.0f, 127.0f)));
    // 1 % of 0.22 of the range is 0.279.
    EXPECT_TRUE(isBlank(overlay(slider, 40.0f, 40.27f, 0.0f, 127.0f)));
    // Brackets the threshold from above: 0.3 / 27.94 is 1.07 % of full strength, while the 0.27
    // before it is 0.97 %.
    EXPECT_FALSE(isBlank(overlay(slider, 40.0f, 40.3f, 0.0f, 127.0f)));
    // Minimum equals maximum, so there is no range to place either value in, however far apart
    // they are.
    EXPECT_TRUE(isBlank(overlay(slider, 40.0f, 80.0f, 127.0f, 127.0f)));
    // Only the width becomes zero. The value range below is valid again, so a blank result can
    // only come from the size.
    slider.setSize(0, 40);
    EXPECT_TRUE(isBlank(overlay(slider, 40.0f, 80.0f, 0.0f, 127.0f)));
}

// Strength s is the change divided by 0.22 of the range and stops growing at 1. It sets the
// marker's opacity, while the sign of the change picks the colour.
TEST_F(ModulationOverlay, SliderMarkReachesFullStrengthAtTwentyTwoPercentAndTurnsCoralBelowTheBase)
{
    juce::Slider slider;
    bar(slider);
    // The marker line at the modulated position, 2 px above the bar where it stands alone.
    const auto marker = [](float position) { return juce::Point<float>(barLeft + barWidth * position, barTop - 2.0f); };
    // Opacity rises from 0.5 to 0.84 with s: s = 1 gives byte 214 and s = 0.5 gives 171.
    const auto alphaAt = [](float s) { return juce::roundToInt((0.5f + 0.34f * s) * 255.0f); };

    // A change of 0.22 is exactly full strength. The change of 0.5 in the next check must give the
    // same opacity, and 0.11 gives s = 0.5.
    EXPECT_TRUE(hasAlphaNear(at(overlay(slider, 0.2f, 0.42f, 0.0f, 1.0f), marker(0.42f)), alphaAt(1.0f)));
    EXPECT_TRUE(hasAlphaNear(at(overlay(slider, 0.2f, 0.7f, 0.0f, 1.0f), marker(0.7f)), alphaAt(1.0f)));
    EXPECT_TRUE(hasAlphaNear(at(overlay(slider, 0.2f, 0.31f, 0.0f, 1.0f), marker(0.31f)), alphaAt(0.5f)));

    // The same two positions with their roles swapped, so the band covers 0.2 to 0.6 both times
    // and only the direction can change the colour.
    const auto up = overlay(slider, 0.2f, 0.6f, 0.0f, 1.0f);
    const auto down = overlay(slider, 0.6f, 0.2f, 0.0f, 1.0f);
    const juce::Point<float> between(barLeft + barWidth * 0.4f, barTop + 6.0f);
    EXPECT_TRUE(nearerTo(at(up, between), lfoBlue, coral));
    EXPECT_TRUE(nearerTo(at(down, between), coral, lfoBlue));
    // Position 0.8 lies on the bar but beyond the modulated end at 0.6, so the band must have
    // stopped before it.
    EXPECT_FALSE(isDrawn(up, juce::Point<float>(barLeft + barWidth * 0.8f, barTop + 6.0f) * overlayScale));
}

// The range is bipolar, so base 0 sits at position 0.5 and the arc grows to either side of it.
// Each direction is probed halfway along the arc and once on the opposite side of the base.
TEST_F(ModulationOverlay, KnobArcRunsFromBaseToModulatedAngle)
{
    juce::Slider knob(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setBounds(40, 20, 200, 200);
    const juce::Point<float> centre(140.0f, 120.0f);
    // About 72.5 px for this 200 px knob; the 194 is the size less 6.
    const float arcRadius = 0.42f * (2.0f * 0.45f * 194.0f - 2.0f);
    const auto onArc = [&](const juce::Image& image, float position) {
        return at(image, rotaryPointAt(centre, rotaryAngleFor(position), arcRadius));
    };

    const auto down = overlay(knob, 0.0f, -40.0f, -127.0f, 127.0f);
    // Position of -40 in the range: 87 / 254 = 0.343. By symmetry +40 sits at 1 - pm = 0.657,
    // which the upward case uses.
    const float pm = (127.0f - 40.0f) / 254.0f;
    EXPECT_TRUE(nearerTo(onArc(down, (pm + 0.5f) / 2.0f), coral, lfoBlue));
    EXPECT_FALSE(isDrawn(down, rotaryPointAt(centre, rotaryAngleFor(0.7f), arcRadius) * overlayScale));

    const auto up = overlay(knob, 0.0f, 40.0f, -127.0f, 127.0f);
    EXPECT_TRUE(nearerTo(onArc(up, (1.0f - pm + 0.5f) / 2.0f), lfoBlue, coral));
    EXPECT_FALSE(isDrawn(up, rotaryPointAt(centre, rotaryAngleFor(0.3f), arcRadius) * overlayScale));

    // A large-glyph knob has a larger arc.
    knob.getProperties().set(rotaryUsesLargeGlyphProperty, true);
    // About 77.4 px, some 5 px outside the normal arc. Position 0.55 lies between the base at 0.5
    // and the modulated 0.657.
    const float largeRadius = 0.42f * (2.0f * 0.48f * 194.0f - 2.0f);
    EXPECT_TRUE(isDrawn(overlay(knob, 0.0f, 40.0f, -127.0f, 127.0f),
                        rotaryPointAt(centre, rotaryAngleFor(0.55f), largeRadius) * overlayScale));
}

TEST_F(ModulationOverlay, WidthApertureShowsBlueAndYellowBandsWhenWideningAndCoralWhenNarrowing)
{
    juce::Slider width(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    width.setName("Width");
    width.setBounds(10, 50, 300, 40);
    const juce::Rectangle<float> bounds(10.0f, 50.0f, 300.0f, 40.0f);
    // Both apertures come from the geometry function itself, so the probes move with the layout
    // instead of repeating its numbers.
    const auto ab = widthApertureGeometryFor(bounds, width, 0.5f).aperture;
    const auto am = widthApertureGeometryFor(bounds, width, 0.8f).aperture;
    // Halfway between the left edges of the two apertures, in the strip that edge sweeps over. The
    // point is the same whichever of the two is the base.
    const juce::Point<float> leftBand((ab.getX() + am.getX()) / 2.0f, ab.getCentreY());
    const juce::Point<float> rightBand((ab.getRight() + am.getRight()) / 2.0f, ab.getCentreY());
    const juce::Point<float> outlineTop(am.getCentreX(), am.getY() + 0.5f);

    const auto widening = overlay(width, 0.5f, 0.8f, 0.0f, 1.0f);
    EXPECT_TRUE(nearerTo(at(widening, leftBand), lfoBlue.interpolatedWith(surface, 0.26f), yellow));
    EXPECT_TRUE(nearerTo(at(widening, rightBand), yellow.interpolatedWith(surface, 0.28f), lfoBlue));
    EXPECT_TRUE(nearerTo(at(widening, outlineTop), lfoBlue.interpolatedWith(green, 0.35f), coral));

    // Base and modulated are swapped, so the band probes still apply, but the modulated outline is
    // now the one at 0.5. That is why its top is taken from ab.
    const auto narrowing = overlay(width, 0.8f, 0.5f, 0.0f, 1.0f);
    const juce::Point<float> narrowTop(ab.getCentreX(), ab.getY() + 0.5f);
    EXPECT_TRUE(nearerTo(at(narrowing, leftBand), coral, lfoBlue));
    EXPECT_TRUE(nearerTo(at(narrowing, rightBand), coral, yellow));
    EXPECT_TRUE(nearerTo(at(narrowing, narrowTop), coral, lfoBlue.interpolatedWith(green, 0.35f)));
}

TEST_F(ModulationOverlay, SidePadDrawsItsColumnsAndNothingWhenTooNarrow)
{
    juce::Component pad;
    pad.setBounds(30, 40, 120, 80);
    // Columns start at x 39, 76.67 and 114.33 and are 26.67 wide; the bipolar
    // centre line is at y 40 + 7 + 33 = 80, the modulated line 0.46 * 66 below the top of the span.
    const float m = (120.0f - 12.0f - 10.0f) / 3.0f;
    // Centre of column k in parent coordinates: 52.33, 90 and 127.67. The step is m + 5 = 37.67
    // and the drawn width is m - 6.
    const auto column = [&](int k) { return 30.0f + 9.0f + (float) k * (m + 5.0f) + (m - 6.0f) / 2.0f; };
    // About 65.7: the full deflection of 30.36 px times 60 / 127, measured up from the centre
    // line.
    const float ym = 80.0f - 0.46f * 66.0f * 60.0f / 127.0f;

    const auto all = overlay(pad, 0.0f, 60.0f, -127.0f, 127.0f, -1);
    const auto middle = overlay(pad, 0.0f, 60.0f, -127.0f, 127.0f, 1);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_TRUE(isDrawn(all, juce::Point<float>(column(k), ym) * overlayScale)) << k;
        // With segment 1 the middle column must be drawn and both others must stay empty, so a
        // single check covers both outcomes.
        EXPECT_EQ(isDrawn(middle, juce::Point<float>(column(k), ym) * overlayScale), k == 1) << k;
    }

    // At width 40 the column formula gives m = 6 and a drawn width of m - 6 = 0. At 41 m is 6.33,
    // which leaves a sliver of 0.33 px to draw.
    pad.setSize(40, 80);
    EXPECT_TRUE(isBlank(overlay(pad, 0.0f, 60.0f, -127.0f, 127.0f)));
    pad.setSize(41, 80);
    EXPECT_FALSE(isBlank(overlay(pad, 0.0f, 60.0f, -127.0f, 127.0f)));
}
