// Knob faces: the ring face with its value arc and ticks, the centre icons
// chosen by face code, and the die pips. Everything is rendered into images
// and probed on lines and dots, never on glyphs; every face is also written
// as PNG files next to the test binary.
#include <gtest/gtest.h>

#include "editor/style/CentreIcons.h"
#include "editor/style/DicePips.h"
#include "editor/style/Fonts.h"
#include "editor/style/PixelFaceGlyphs.h"
#include "editor/style/RotaryFaceGlyph.h"
#include "editor/style/ThemePalette.h"
#include "support/RenderProbes.h"
#include "support/ThemePaletteFixture.h"

#include <set>
#include <vector>

using namespace jorv::qnt::ui;
using namespace jorv::qnt::test;

namespace
{
// A centre icon drawn over the whole of a square image, at a pinned time.
juce::Image iconImage(const juce::String& face, float value, int size = 200, int diceFace = 0, double nowMs = 1.0e6,
                      bool engaged = false)
{
    auto image = blankImage(size, size);
    juce::Graphics g(image);
    drawRotaryCentreIconAt(g, face, image.getBounds().toFloat(), testAccent, value, engaged, diceFace, nowMs);
    return image;
}

// A point given in the unit coordinates of a square image.
juce::Point<float> unit(const juce::Image& image, float x, float y)
{
    return { x * static_cast<float>(image.getWidth()), y * static_cast<float>(image.getHeight()) };
}

juce::Colour pixel(const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y));
}

// The wave icon's inner rectangle in an image of `size` pixels.
struct WaveFrame
{
    explicit WaveFrame(float size) : x(0.13f * size), width(0.74f * size), height(0.56f * size), mid(0.22f * size + height / 2.0f) {}
    float xAt(float p) const { return x + p * width; }
    float x, width, height, mid;
};

float triangle(float p)
{
    return p < 0.25f ? 4.0f * p : (p < 0.75f ? 2.0f - 4.0f * p : 4.0f * p - 4.0f);
}
} // namespace

using DicePips = ThemePaletteTest;

TEST_F(DicePips, CountIsLimitedToOneToSixAndEachFaceShowsItsPips)
{
    enum Pip { centre, topLeft, bottomRight, topRight, bottomLeft, middleLeft, middleRight };
    const std::vector<juce::Point<float>> where { { 0.5f, 0.5f }, { 0.3f, 0.3f }, { 0.7f, 0.7f }, { 0.7f, 0.3f },
                                                   { 0.3f, 0.7f }, { 0.3f, 0.5f }, { 0.7f, 0.5f } };
    const struct
    {
        int count;
        std::set<int> pips;
    } cases[] = {
        { -3, { centre } },
        { 0, { centre } },
        { 1, { centre } },
        { 2, { topLeft, bottomRight } },
        { 3, { centre, topLeft, bottomRight } },
        { 4, { topLeft, bottomRight, topRight, bottomLeft } },
        { 5, { centre, topLeft, bottomRight, topRight, bottomLeft } },
        { 6, { topLeft, bottomRight, topRight, bottomLeft, middleLeft, middleRight } },
        { 9, { topLeft, bottomRight, topRight, bottomLeft, middleLeft, middleRight } },
    };
    for (const auto& c : cases)
    {
        auto image = blankImage(100, 100);
        {
            juce::Graphics g(image);
            g.setColour(juce::Colours::white);
            drawDicePips(g, image.getBounds().toFloat(), c.count, 12.0f);
        }
        for (int pip = 0; pip < static_cast<int>(where.size()); ++pip)
            EXPECT_EQ(isDrawn(image, unit(image, where[(size_t) pip].x, where[(size_t) pip].y)), c.pips.count(pip) == 1)
                << "count " << c.count << ", pip " << pip;
    }
}

using CentreIcon = ThemePaletteTest;

TEST_F(CentreIcon, SineWaveIsFlatAtTheMiddleValueAndFlipsBelowIt)
{
    const WaveFrame f(200.0f);
    const float peak = 0.38f * f.height;
    const auto top = juce::Point<float>(f.xAt(0.25f), f.mid - peak);
    const auto bottom = juce::Point<float>(f.xAt(0.25f), f.mid + peak);
    const auto middle = juce::Point<float>(f.xAt(0.25f), f.mid);

    const auto flat = iconImage("LFO.SIN", 0.5f);
    EXPECT_FALSE(isDrawn(flat, top));
    EXPECT_FALSE(isDrawn(flat, bottom));
    // The flat line at 0.86 over the 0.12 midline.
    EXPECT_TRUE(hasAlphaNear(pixel(flat, middle), juce::roundToInt(255.0f * (0.86f + 0.12f * 0.14f)), 4));

    const auto upright = iconImage("LFO.SIN", 1.0f);
    EXPECT_TRUE(hasAlphaNear(pixel(upright, top), juce::roundToInt(0.78f * 255.0f)));
    EXPECT_FALSE(isDrawn(upright, bottom));

    const auto inverted = iconImage("lfo.sin ", 0.0f);
    EXPECT_TRUE(hasAlphaNear(pixel(inverted, bottom), juce::roundToInt(0.78f * 255.0f)));
    EXPECT_FALSE(isDrawn(inverted, top));
}

TEST_F(CentreIcon, OffsetLineIsCoralBelowTheMiddleAndGreenAboveIt)
{
    const WaveFrame f(200.0f);
    // Where the square wave runs along the middle, the offset line stands alone.
    const auto low = iconImage("OFS.SQR", 0.0f);
    const auto lowLine = pixel(low, { f.xAt(0.25f), f.mid + 0.34f * f.height });
    EXPECT_TRUE(nearerTo(lowLine, coral, green));

    const auto high = iconImage("OFS.SQR", 1.0f);
    const auto highLine = pixel(high, { f.xAt(0.75f), f.mid - 0.34f * f.height });
    EXPECT_TRUE(nearerTo(highLine, green, coral));
}

TEST_F(CentreIcon, InterlaceShowsEightBarsAtHalfAndFourteenAtFull)
{
    const float size = 400.0f;
    const WaveFrame f(size);
    const auto halfwayToCurve = [&](float p) {
        return juce::Point<float>(f.xAt(p), f.mid - 0.5f * 0.38f * f.height * triangle(p));
    };
    const auto barPhase = [](int i, int bars) { return (i + 0.5f) / static_cast<float>(bars + 1) + 0.06f; };

    const auto half = iconImage("INTL.TRI", 0.5f, (int) size);
    const auto full = iconImage("INTL.TRI", 1.0f, (int) size);

    // Bar 0 of either count is coral.
    EXPECT_TRUE(nearerTo(pixel(half, halfwayToCurve(barPhase(0, 8))), coral, testAccent));
    EXPECT_TRUE(nearerTo(pixel(full, halfwayToCurve(barPhase(0, 14))), coral, testAccent));
    // Bar 3 of fourteen (coral) falls in a gap between the bars of eight.
    const auto fourteenOnly = halfwayToCurve(barPhase(3, 14));
    EXPECT_TRUE(nearerTo(pixel(full, fourteenOnly), coral, testAccent));
    EXPECT_FALSE(isDrawn(half, fourteenOnly));
    // No bars at rest.
    EXPECT_FALSE(isDrawn(iconImage("INTL.TRI", 0.0f, (int) size), halfwayToCurve(barPhase(0, 2))));
}

TEST_F(CentreIcon, DieShowsItsFaceAndFiveWithoutOne)
{
    // The die is a square 0.56 of the width, centred; pips at fractions of it.
    const auto pip = [](const juce::Image& image, float fx, float fy) {
        return isDrawn(image, unit(image, 0.22f + 0.56f * fx, 0.22f + 0.56f * fy));
    };
    const auto five = iconImage("SEED", 0.5f, 200, 0);
    EXPECT_TRUE(pip(five, 0.5f, 0.5f));
    EXPECT_TRUE(pip(five, 0.7f, 0.3f));
    EXPECT_TRUE(pip(five, 0.3f, 0.7f));
    EXPECT_FALSE(pip(five, 0.3f, 0.5f));

    const auto three = iconImage("R.AM", 0.5f, 200, 3);
    EXPECT_TRUE(pip(three, 0.5f, 0.5f));
    EXPECT_TRUE(pip(three, 0.3f, 0.3f));
    EXPECT_FALSE(pip(three, 0.7f, 0.3f));
}

TEST_F(CentreIcon, DispatchPicksTheIconByFaceCode)
{
    // The multiplier label is narrow text in the middle; "X" alone is the right arrow.
    ASSERT_LT(std::ceil(textWidth(uiFont(16.2f, true), "X2")), 0.4f * 200.0f);
    const auto label = iconImage("X2", 0.5f);
    const auto arrow = iconImage("X", 0.5f);
    EXPECT_FALSE(isDrawn(label, unit(label, 0.3f, 0.5f)));
    EXPECT_TRUE(isDrawn(arrow, unit(arrow, 0.3f, 0.5f)));
    EXPECT_TRUE(isDrawn(arrow, unit(arrow, 0.5f, 0.5f)));

    // "AMT " and a digit: the depth icon's vertical arrow; "AMT" and a letter: the squiggle.
    const auto depth = iconImage("AMT 5", 0.5f);
    const auto squiggle = iconImage("AMTX", 0.5f);
    EXPECT_TRUE(isDrawn(depth, unit(depth, 0.5f, 0.3f)));
    EXPECT_FALSE(isDrawn(squiggle, unit(squiggle, 0.5f, 0.3f)));
    EXPECT_TRUE(isDrawn(squiggle, unit(squiggle, 0.34f, 0.41f)));

    // Input filter faces by their ending: only the band-pass peaks in the middle.
    const auto peakArea = [](const juce::Image& image) {
        // The filter curve's inner rectangle: the area grown by 8 % and 10 %, then inset.
        const auto grown = image.getBounds().toFloat().expanded(0.08f * 200.0f, 0.10f * 200.0f);
        const auto inner = grown.reduced(0.12f * grown.getWidth(), 0.20f * grown.getHeight());
        const juce::Point<float> peak(inner.getX() + 0.5f * inner.getWidth(), inner.getY() + 0.30f * inner.getHeight());
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (isDrawn(image, peak + juce::Point<float>((float) dx, (float) dy)))
                    return true;
        return false;
    };
    EXPECT_TRUE(peakArea(iconImage("IFLT BP", 0.5f)));
    EXPECT_TRUE(peakArea(iconImage("IFLTBP", 0.5f)));
    EXPECT_FALSE(peakArea(iconImage("IFLT", 0.5f)));
    EXPECT_FALSE(peakArea(iconImage("IFLTHP", 0.5f)));

    EXPECT_FALSE(isDrawn(iconImage("   ", 0.5f), { 100.0f, 100.0f }));
}

TEST_F(CentreIcon, WidthIconPulsesAboveTheMiddleValueAndIsStillAtIt)
{
    // A quarter of the 714 ms cycle apart.
    const double t0 = 1.0e6, t1 = t0 + 1000.0 / 1.4 / 4.0;
    EXPECT_FALSE(sameImage(iconImage("WID", 0.6f, 200, 0, t0), iconImage("WID", 0.6f, 200, 0, t1)));
    EXPECT_TRUE(sameImage(iconImage("WID", 0.5f, 200, 0, t0), iconImage("WID", 0.5f, 200, 0, t1)));
    EXPECT_TRUE(sameImage(iconImage("DEL", 0.9f, 200, 0, t0), iconImage("DEL", 0.9f, 200, 0, t1)));
    // Engaged, every animated icon moves.
    EXPECT_FALSE(sameImage(iconImage("SPD", 0.2f, 200, 0, t0, true), iconImage("SPD", 0.2f, 200, 0, t1, true)));
}

using RotaryFace = ThemePaletteTest;

namespace
{
constexpr float faceScale = 3.0f;
constexpr float faceRadius = 90.0f;
const juce::Point<float> faceCentre(100.0f, 100.0f);

juce::Image faceImage(const juce::String& face, float value, float zero, bool bipolar, float radius = faceRadius)
{
    auto image = blankImage(600, 600);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(faceScale));
    drawRotaryFaceGlyph(g, face, faceCentre, radius, value, testAccent, zero, bipolar, false, 0);
    return image;
}

// The colour on the value arc's circle at a position along the sweep.
juce::Colour onArc(const juce::Image& image, float position)
{
    const float arcRadius = 0.42f * (2.0f * faceRadius - 2.0f);
    return pixel(image, rotaryPointAt(faceCentre, rotaryAngleFor(position), arcRadius) * faceScale);
}

bool showsArc(const juce::Image& image, float position)
{
    return colourDistance(onArc(image, position), testAccent) < colourDistance(onArc(image, position), surface);
}
} // namespace

TEST_F(RotaryFace, ValueArcRunsFromTheStartOrAroundTheZeroTick)
{
    const struct
    {
        float value, zero;
        bool bipolar;
        std::vector<float> lit, dark;
    } cases[] = {
        { 0.0f, 0.5f, false, {}, { 0.02f, 0.4f, 0.98f } },
        { 1.0f, 0.5f, false, { 0.02f, 0.4f, 0.6f, 0.98f }, {} },
        { 0.4f, 0.5f, false, { 0.05f, 0.35f }, { 0.45f, 0.9f } },
        { 0.5f, 0.5f, true, {}, { 0.3f, 0.45f, 0.55f, 0.7f } },
        { 0.25f, 0.5f, true, { 0.3f, 0.45f }, { 0.2f, 0.55f, 0.8f } },
        { 0.8f, 0.5f, true, { 0.55f, 0.75f }, { 0.45f, 0.85f } },
        { 1.7f, -1.0f, true, { 0.05f, 0.95f }, {} }, // both clamped: the whole sweep
    };
    for (const auto& c : cases)
    {
        const auto image = faceImage("DEL", c.value, c.zero, c.bipolar);
        for (float p : c.lit)
            EXPECT_TRUE(showsArc(image, p)) << "value " << c.value << " at " << p;
        for (float p : c.dark)
            EXPECT_FALSE(showsArc(image, p)) << "value " << c.value << " at " << p;
    }
}

TEST_F(RotaryFace, PointerIsSixPercentOfTheRadiusWideWithinItsLimits)
{
    // A pointer at the top (value 0.5) measured across a row at 0.7 of the arc
    // radius, clear of the centre disc, the track and the zero tick: the summed
    // coverage of the row against the plain back disc beside it.
    const struct
    {
        float radius, width;
    } cases[] = { { 10.0f, 1.4f }, { 30.0f, 1.8f }, { 60.0f, 2.6f } };
    for (const auto& c : cases)
    {
        const float zoom = 16.0f / c.width;
        const int size = juce::roundToInt(2.4f * c.radius * zoom);
        auto image = blankImage(size, size);
        {
            juce::Graphics g(image);
            g.fillAll(juce::Colours::black);
            g.addTransform(juce::AffineTransform::scale(zoom));
            drawRotaryFaceGlyph(g, "DEL", { 1.2f * c.radius, 1.2f * c.radius }, c.radius, 0.5f, testAccent, 0.5f, false,
                                false, 0);
        }
        const float arcRadius = 0.42f * (2.0f * c.radius - 2.0f);
        const int row = juce::roundToInt((1.2f * c.radius - 0.7f * arcRadius) * zoom);
        const int middle = juce::roundToInt(1.2f * c.radius * zoom);
        const float disc = image.getPixelAt(middle - 24, row).getBrightness();
        const float full = image.getPixelAt(middle, row).getBrightness();
        ASSERT_GT(full, disc + 0.1f) << c.radius;
        float covered = 0.0f;
        for (int x = middle - 20; x <= middle + 20; ++x)
            covered += juce::jlimit(0.0f, 1.0f, (image.getPixelAt(x, row).getBrightness() - disc) / (full - disc));
        EXPECT_NEAR(covered / zoom, c.width, 0.1f) << c.radius;
    }
}

TEST_F(RotaryFace, CentreIconFillsAnAreaOf146PercentOfTheCentreDiscRadius)
{
    // The "X" arrow starts at 0.24 of the icon area's width: measured along the
    // middle row from the centre disc's own colour.
    const auto image = faceImage("X", 0.5f, 0.5f, false);
    const int row = juce::roundToInt(faceCentre.y * faceScale);
    const auto discColour = image.getPixelAt(juce::roundToInt((faceCentre.x - 30.0f) * faceScale), row);
    int left = juce::roundToInt(faceCentre.x * faceScale);
    while (left > 0 && colourDistance(image.getPixelAt(left - 1, row), discColour) > 40)
        --left;
    const float side = (faceCentre.x - left / faceScale) / 0.26f;
    EXPECT_NEAR(side, 1.46f * 0.25f * (2.0f * faceRadius - 2.0f), 1.5f);
}

TEST_F(RotaryFace, ARadiusThatIsNotPositiveDrawsOnlyThePixelPictogram)
{
    for (float radius : { 0.0f, -4.0f })
    {
        auto pictogram = blankImage(600, 600);
        {
            juce::Graphics g(pictogram);
            g.addTransform(juce::AffineTransform::scale(faceScale));
            drawPixelFaceGlyph(g, "FB", faceCentre, 0.7f, testAccent);
        }
        EXPECT_TRUE(sameImage(faceImage("FB", 0.7f, 0.5f, false, radius), pictogram)) << radius;
    }
}

TEST_F(RotaryFace, EveryFaceIsWrittenAsPngAtRestHalfAndFull)
{
    const auto folder = artefactFolder("rotary-faces");
    const char* faces[] = { "DEL",  "DEP",      "SPD",      "PSET",     "FB",       "WID",      "LP",       "HP",
                            "IFLT", "IFLTBP",   "IFLTHP",   "INP",      "OUT",      "SPR",      "SKW",      "MIX",
                            "P.RT", "P.DP",     "P.NZ",     "AMT",      "AMT 1",    "ATK",      "HLD",      "REL",
                            "THR",  "SEED",     "R.AM",     "M.DP",     "INTL",     "OFS",      "SLW",      "X",
                            "Y",    "PHASE",    "X2",       "X1/4",     "LFO.TRI",  "LFO.SIN",  "LFO.SAW",  "LFO.SQR",
                            "LFO.EXP", "LFO.RMP", "LFO.RND", "DEP.SIN", "INTL.TRI", "INTL.SQR", "OFS.SQR", "OFS.SIN" };
    for (const char* face : faces)
        for (float v : { 0.0f, 0.5f, 1.0f })
        {
            auto image = blankImage(120, 120);
            {
                juce::Graphics g(image);
                g.fillAll(panel);
                drawRotaryFaceGlyph(g, face, { 60.0f, 60.0f }, 54.0f, v, testAccent, 0.5f, false, false, 0);
            }
            EXPECT_TRUE(writePng(image, folder.getChildFile(artefactName(face) + "-"
                                                            + juce::String(juce::roundToInt(v * 100.0f)) + ".png")));
        }
}
