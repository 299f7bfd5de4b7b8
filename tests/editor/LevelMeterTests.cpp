// The level meter on its own: the 60 dB level scale, the smoothing and the
// over lamps' hold, fed with synthetic snapshots; and its picture painted
// into images on a palette whose slots are easy to tell apart (written as
// PNG artefacts), probed where a bar, a lamp and the handle must be.
#include <gtest/gtest.h>

#include "editor/JorvQNTEditor.h"
#include "editor/style/ThemePalette.h"
#include "support/RenderProbes.h"
#include "support/ThemePaletteFixture.h"

#include <cmath>
#include <limits>

namespace jorv::qnt::test
{
namespace
{
using MeterWidget = JorvQNTEditorTypes::LevelMeter;

// A 41 x 110 meter: columns 19 px wide (left from x 0.5, right from 21.5),
// 6 px lamps, a 4 px gap, then the bar area from y 10 to its bottom at 110.
constexpr int meterWidth = 41, meterHeight = 110;

jorv::qnt::LevelMeterSnapshot meterReading(float left, float right, bool leftOver = false, bool rightOver = false)
{
    return { left, right, leftOver, rightOver };
}

juce::Image paintLevelMeter(MeterWidget& meter, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image(juce::Image::ARGB, meterWidth, meterHeight, true);
    juce::Graphics g(image);
    g.fillAll(background);
    meter.paint(g);
    return image;
}

// `top` at `alpha` over `bottom`, composited by the graphics context itself.
juce::Colour meterOver(juce::Colour bottom, juce::Colour top, int alpha)
{
    juce::Image image(juce::Image::ARGB, 1, 1, true);
    juce::Graphics g(image);
    g.setColour(bottom);
    g.fillAll();
    g.setColour(top.withAlpha((juce::uint8) alpha));
    g.fillAll();
    return image.getPixelAt(0, 0);
}

::testing::AssertionResult meterPixelNear(juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const int d[] { actual.getRed() - expected.getRed(), actual.getGreen() - expected.getGreen(),
                    actual.getBlue() - expected.getBlue(), actual.getAlpha() - expected.getAlpha() };
    for (const int x : d)
        if (std::abs(x) > tolerance)
            return ::testing::AssertionFailure() << actual.toDisplayString(true) << " against " << expected.toDisplayString(true);
    return ::testing::AssertionSuccess();
}

// A palette whose bar, hot bar and lamp colours are pure and far apart.
class LevelMeterPicture : public ::testing::Test
{
protected:
    LevelMeterPicture()
    {
        auto palette = ui::defaultThemePalette;
        ui::colourForSlot(palette, ui::ColourSlot::linkedBlob) = juce::Colour(0xff00ff00);
        ui::colourForSlot(palette, ui::ColourSlot::rightBlob) = juce::Colour(0xff0000ff);
        ui::colourForSlot(palette, ui::ColourSlot::warning) = juce::Colour(0xffff00ff);
        ui::setCurrentPalette(palette);
        meter.setBounds(0, 0, meterWidth, meterHeight);
    }

    juce::Colour barBackground() const { return ui::cream.withAlpha((juce::uint8) 0x1b); }

    ThemePaletteRestorer restorer;
    MeterWidget meter;
};
} // namespace

TEST(LevelMeterLevels, APeakReadsOnASixtyDecibelScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // (20 log10 c + 60) / 60, worked by hand: 0.1 is -20 dB, 0.5 is -6.0206 dB.
    const std::pair<float, float> cases[] { { 0.0f, 0.0f },       { -0.5f, 0.0f },  { 0.001f, 0.0f }, { 0.0001f, 0.0f },
                                            { 0.1f, 2.0f / 3.0f }, { 0.5f, 0.899657f }, { 1.0f, 1.0f },   { 3.0f, 1.0f },
                                            { nan, 0.0f },        { inf, 0.0f } };
    for (const auto& [peak, expected] : cases)
        EXPECT_NEAR(MeterWidget::normalisedLevel(peak), expected, 1.0e-5f) << peak;
}

TEST(LevelMeterLevels, EachUpdateMovesAQuarterOfTheWayAndABadReadingDoesNotFreezeTheBar)
{
    MeterWidget meter;
    meter.setSnapshot(meterReading(0.5f, 1.0f));
    EXPECT_NEAR(meter.levelLeft, 0.26f * 0.899657f, 1.0e-5f);
    EXPECT_NEAR(meter.levelRight, 0.26f, 1.0e-6f);
    meter.setSnapshot(meterReading(0.5f, 1.0f));
    EXPECT_NEAR(meter.levelRight, 0.26f + 0.74f * 0.26f, 1.0e-6f);

    MeterWidget damaged;
    damaged.setSnapshot(meterReading(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()));
    damaged.setSnapshot(meterReading(0.5f, 0.5f));
    EXPECT_TRUE(std::isfinite(damaged.levelLeft));
    EXPECT_TRUE(std::isfinite(damaged.levelRight));
    EXPECT_NEAR(damaged.levelLeft, 0.26f * 0.899657f, 1.0e-5f);
}

TEST(LevelMeterLevels, AnOverKeepsItsLampLitThroughTwentyNineQuietUpdates)
{
    struct Side
    {
        const char* name;
        jorv::qnt::LevelMeterSnapshot over;
        int MeterWidget::*hold;
        int MeterWidget::*otherHold;
    };
    const Side sides[] { { "left", meterReading(1.0f, 0.0f, true, false), &MeterWidget::overHoldLeft, &MeterWidget::overHoldRight },
                         { "right", meterReading(0.0f, 1.0f, false, true), &MeterWidget::overHoldRight, &MeterWidget::overHoldLeft } };
    for (const auto& side : sides)
    {
        MeterWidget meter;
        meter.setSnapshot(side.over);
        EXPECT_EQ(meter.*side.hold, 30) << side.name;
        EXPECT_EQ(meter.*side.otherHold, 0) << side.name;
        for (int i = 1; i <= 29; ++i)
        {
            meter.setSnapshot(meterReading(0.2f, 0.2f));
            EXPECT_GT(meter.*side.hold, 0) << side.name << " after " << i;
        }
        meter.setSnapshot(meterReading(0.2f, 0.2f));
        EXPECT_EQ(meter.*side.hold, 0) << side.name << ": dark on the 30th";
        meter.setSnapshot(meterReading(0.2f, 0.2f));
        EXPECT_EQ(meter.*side.hold, 0) << side.name << ": never below 0";
    }
}

TEST(LevelMeterLevels, TheLayoutLeavesALampRowAndAGapAboveTheBars)
{
    struct Case
    {
        int w, h;
        float column, lamp, barTop, barHeight;
    };
    const Case cases[] { { 41, 110, 19.0f, 6.0f, 10.0f, 100.0f },
                         { 9, 50, 3.0f, 3.0f, 7.0f, 43.0f },   // the lamp shrinks to the column
                         { 41, 8, 19.0f, 6.0f, 8.0f, 0.0f },   // only 2 px left for the gap
                         { 41, 4, 19.0f, 6.0f, 4.0f, 0.0f } }; // the lamp row takes everything
    for (const auto& c : cases)
    {
        const auto g = MeterWidget::geometryFor(c.w, c.h);
        EXPECT_FLOAT_EQ(g.column, c.column) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(g.lamp, c.lamp) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(g.barTop, c.barTop) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(g.barHeight, c.barHeight) << c.w << "x" << c.h;
    }
}

TEST_F(LevelMeterPicture, BarsTakeTheirColourAndAlphaFromTheLevel)
{
    struct Case
    {
        const char* name;
        float peak;
        juce::Colour colour;
        int alpha; // round(255 (0.38 + 0.36 L)), L the settled level
    };
    const Case cases[] { { "quiet", 0.1f, juce::Colour(0xff00ff00), 158 }, // L = 2/3
                         { "hot", 1.0f, juce::Colour(0xff0000ff), 189 } };  // L = 1
    for (const auto& c : cases)
    {
        MeterWidget fed;
        fed.setBounds(0, 0, meterWidth, meterHeight);
        for (int i = 0; i < 40; ++i)
            fed.setSnapshot(meterReading(c.peak, 0.0f));
        const auto image = paintLevelMeter(fed);
        EXPECT_TRUE(writePng(image, artefactFolder("level-meter").getChildFile(juce::String("bar-") + c.name + ".png")));
        // The left column's middle, 3 px above the bar's bottom.
        EXPECT_TRUE(meterPixelNear(image.getPixelAt(10, 107), meterOver(barBackground(), c.colour, c.alpha), 1)) << c.name;
        // The right column shows no level: the bar background alone.
        EXPECT_TRUE(meterPixelNear(image.getPixelAt(31, 107), barBackground())) << c.name;
    }
}

TEST_F(LevelMeterPicture, ALitLampIsTheWarningColourAndADarkOneIsNot)
{
    meter.setSnapshot(meterReading(1.0f, 0.0f, true, false));
    const auto image = paintLevelMeter(meter);
    EXPECT_TRUE(writePng(image, artefactFolder("level-meter").getChildFile("lamp-left-lit.png")));
    // The left lamp is a 6 px circle around (10, 3), the right one around (31, 3).
    EXPECT_TRUE(meterPixelNear(image.getPixelAt(9, 2), juce::Colour(0xffff00ff).withAlpha((juce::uint8) 0xdb)));
    EXPECT_TRUE(meterPixelNear(image.getPixelAt(30, 2), ui::muted.withAlpha((juce::uint8) 0x4c)));

    // Visual access marks the lit lamp with a ring and a cross in the text colour.
    meter.visualAccessibilityMode = true;
    const auto marked = paintLevelMeter(meter);
    EXPECT_TRUE(writePng(marked, artefactFolder("level-meter").getChildFile("lamp-left-lit-visual-access.png")));
    EXPECT_NE(marked.getPixelAt(9, 2), image.getPixelAt(9, 2)) << "the cross crosses the lamp's middle";
    EXPECT_EQ(marked.getPixelAt(30, 2), image.getPixelAt(30, 2)) << "a dark lamp carries no marks";
}

TEST_F(LevelMeterPicture, VisualAccessMarksAHotBarsTop)
{
    meter.setFaderState(85.0f, 0.0f, 127.0f, 85.0f, juce::Colour(0xffff0000));
    for (int i = 0; i < 40; ++i)
        meter.setSnapshot(meterReading(0.7f, 0.1f, true, false));
    const auto plain = paintLevelMeter(meter);
    meter.visualAccessibilityMode = true;
    const auto marked = paintLevelMeter(meter);
    const auto folder = artefactFolder("level-meter");
    EXPECT_TRUE(writePng(plain, folder.getChildFile("hot-left-lit-handle.png")));
    EXPECT_TRUE(writePng(marked, folder.getChildFile("hot-left-lit-handle-visual-access.png")));
    // The hot left bar (0.7 is -3.1 dB: L = 0.948) has its top at y 15.2: a
    // line in the text colour across it pulls that row towards the text colour.
    const auto distance = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) + std::abs(a.getBlue() - b.getBlue());
    };
    EXPECT_LT(distance(marked.getPixelAt(10, 15), ui::cream) + 60, distance(plain.getPixelAt(10, 15), ui::cream));
}

TEST_F(LevelMeterPicture, TheHandleSitsAtItsValueOnALinearScale)
{
    // The handle's line runs 2 px thick around y = bottom - value / 127 x 100.
    const std::pair<float, std::pair<int, int>> cases[] { { 85.0f, { 42, 43 } }, // 43.07
                                                          { 127.0f, { 9, 10 } },  // 10
                                                          { 50.0f, { 70, 71 } } }; // 70.63
    for (const auto& [value, rows] : cases)
    {
        MeterWidget handle;
        handle.setBounds(0, 0, meterWidth, meterHeight);
        handle.visualAccessibilityMode = true; // always the bright handle
        handle.setFaderState(value, 0.0f, 127.0f, 85.0f, juce::Colour(0xffff0000));
        // Over black the line's strong red outshines its faint pad.
        const auto image = paintLevelMeter(handle, juce::Colours::black);
        EXPECT_TRUE(writePng(image, artefactFolder("level-meter").getChildFile("handle-" + juce::String(value) + ".png")));
        int reddest = -1;
        int reddestScore = -1000;
        for (int y = 0; y < meterHeight; ++y)
        {
            const auto p = image.getPixelAt(30, y);
            const int score = (int) p.getRed() - (int) p.getGreen();
            if (score > reddestScore)
            {
                reddestScore = score;
                reddest = y;
            }
        }
        EXPECT_TRUE(reddest == rows.first || reddest == rows.second) << value << ": row " << reddest;
    }

    MeterWidget disabled;
    disabled.setBounds(0, 0, meterWidth, meterHeight);
    const auto image = paintLevelMeter(disabled);
    EXPECT_TRUE(meterPixelNear(image.getPixelAt(30, 43), barBackground())) << "no handle before the first fader state";
}
} // namespace jorv::qnt::test
