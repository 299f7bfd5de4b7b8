// The pixel pictograms of knobs too small for a ring. Each face is rendered
// into an image under a scale transform and probed at cell centres; every face
// is also written as PNG files next to the test binary for a person to look at.
#include <gtest/gtest.h>

#include "editor/style/PixelFaceGlyphs.h"
#include "editor/style/ThemePalette.h"
#include "support/ThemePaletteFixture.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace jorv::qnt::ui;
using jorv::qnt::test::argb;
using jorv::qnt::test::testAccent;

namespace
{
constexpr int cellScale = 10;

// The pictogram of one face, each one-pixel cell magnified to cellScale x cellScale.
class Pictogram
{
public:
    Pictogram(const juce::String& code, float value, juce::Colour accent = testAccent)
        : image(juce::Image::ARGB, pixelGlyphColumns * cellScale, pixelGlyphRows * cellScale, true)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale((float) cellScale));
        // Centred so that cell (0, 0) starts at the image's corner.
        drawPixelFaceGlyph(g, code, { pixelGlyphColumns / 2.0f, pixelGlyphRows / 2.0f }, value, accent);
    }

    juce::Colour cell(int col, int row) const { return image.getPixelAt(col * cellScale + cellScale / 2, row * cellScale + cellScale / 2); }
    bool drawn(int col, int row) const { return cell(col, row).getAlpha() > 0; }

    int drawnCellCount() const
    {
        int count = 0;
        for (int row = 0; row < pixelGlyphRows; ++row)
            for (int col = 0; col < pixelGlyphColumns; ++col)
                count += drawn(col, row) ? 1 : 0;
        return count;
    }

    juce::Image image;
};

// A cell's colour is its recipe colour blended 8 % towards cream.
juce::Colour cellColour(juce::Colour colour)
{
    return colour.interpolatedWith(cream, 0.08f);
}

// The probed colour is within rounding of `expected`. Images store colours
// premultiplied, so the fainter the cell the coarser its channels come back.
::testing::AssertionResult showsColour(juce::Colour probed, juce::Colour expected)
{
    const int tolerance = 2 + 255 / std::max((int) probed.getAlpha(), 1);
    const int dr = std::abs((int) probed.getRed() - (int) expected.getRed());
    const int dg = std::abs((int) probed.getGreen() - (int) expected.getGreen());
    const int db = std::abs((int) probed.getBlue() - (int) expected.getBlue());
    if (probed.getAlpha() > 0 && dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "probed " << probed.toDisplayString(true) << ", expected "
                                         << expected.toDisplayString(true);
}

// The probed colour lies nearer `expected` than `other`.
bool nearer(juce::Colour probed, juce::Colour expected, juce::Colour other)
{
    const auto distance = [&probed](juce::Colour c) {
        return std::abs(probed.getRed() - c.getRed()) + std::abs(probed.getGreen() - c.getGreen())
             + std::abs(probed.getBlue() - c.getBlue());
    };
    return distance(expected) < distance(other);
}

// Byte of a cell drawn with the fraction a: 0.9 a of 255, rounded.
int cellAlpha(double a)
{
    return juce::roundToInt(juce::jlimit(0.0, 1.0, 0.9 * a) * 255.0);
}

const std::array<const char*, 27> everyFace { "FB",   "WID",  "LP",   "HP",   "IFLT", "IFLT HP", "IFLT BP",
                                              "SPR",  "SKW",  "DEL",  "M.DP", "DEP",  "SPD",     "INTL",
                                              "OFS",  "R.AM", "AMT",  "ATK",  "HLD",  "REL",     "THR",
                                              "SEED", "X",    "Y",    "P.DP", "P.RT", "P.NZ" };
} // namespace

using PixelFaceGlyph = jorv::qnt::test::ThemePaletteTest;

TEST_F(PixelFaceGlyph, EveryFaceIsWrittenAsPngAtRestHalfAndFull)
{
    // Next to the test binary: always inside the build tree.
    const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile("pixel-face-glyphs");
    ASSERT_TRUE(folder.createDirectory().wasOk());

    std::vector<juce::String> faces(everyFace.begin(), everyFace.end());
    faces.push_back("INP");
    faces.push_back("MIX");
    faces.push_back("OUT");
    for (const auto& face : faces)
        for (float v : { 0.0f, 0.5f, 1.0f })
        {
            const Pictogram pictogram(face, v);
            EXPECT_GT(pictogram.drawnCellCount(), 0) << face;

            const auto file = folder.getChildFile(face.replaceCharacter(' ', '_') + "-" + juce::String(juce::roundToInt(v * 100.0f)) + ".png");
            file.deleteFile();
            juce::FileOutputStream stream(file);
            ASSERT_TRUE(stream.openedOk()) << file.getFullPathName();
            EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(pictogram.image, stream)) << face;
        }
}

TEST_F(PixelFaceGlyph, AnUnknownCodeDrawsOnlyTheMiddleAccentCell)
{
    for (const char* code : { "OUT", "PSET", "", "fb", " FB", "LFO R" })
    {
        const Pictogram pictogram(code, 0.5f);
        EXPECT_EQ(pictogram.drawnCellCount(), 1) << '"' << code << '"';
        EXPECT_EQ(pictogram.cell(8, 6).getAlpha(), 230) << code;
        EXPECT_TRUE(showsColour(pictogram.cell(8, 6), cellColour(testAccent))) << code;
    }
}

TEST_F(PixelFaceGlyph, ThresholdRowFollowsTheValue)
{
    for (const auto& [v, row] : { std::pair { 0.0f, 10 }, std::pair { 0.5f, 6 }, std::pair { 1.0f, 2 } })
    {
        const Pictogram pictogram("THR", v);
        for (int col = 1; col <= 15; ++col)
            EXPECT_TRUE(pictogram.drawn(col, row)) << v << " column " << col;
        // Column 1 carries no stem: only the threshold row.
        EXPECT_EQ(pictogram.cell(1, row).getAlpha(), cellAlpha(0.84)) << v;
        EXPECT_TRUE(showsColour(pictogram.cell(1, row), cellColour(coral))) << v;
        EXPECT_FALSE(pictogram.drawn(1, row - 1)) << v;
        EXPECT_FALSE(pictogram.drawn(0, row)) << v;
        EXPECT_FALSE(pictogram.drawn(16, row)) << v;
    }
}

TEST_F(PixelFaceGlyph, OpaqueCornerOfFiltersAndApexOfTheBandPass)
{
    struct Case
    {
        const char* code;
        float v;
        int col, row;
    };
    const std::array<Case, 8> cases { {
        { "LP", 0.0f, 5, 2 },
        { "LP", 1.0f, 14, 2 },
        { "HP", 0.0f, 2, 9 },
        { "HP", 1.0f, 11, 9 },
        { "IFLT BP", 0.5f, 8, 5 },
        { "IFLT BP", 0.0f, 5, 1 },
        { "IFLT.BP", 1.0f, 11, 1 },
        { "IFLT HP", 1.0f, 11, 9 },
    } };
    for (const auto& row : cases)
    {
        const Pictogram pictogram(row.code, row.v);
        const auto probed = pictogram.cell(row.col, row.row);
        EXPECT_EQ(probed.getAlpha(), 255) << row.code << " at " << row.v;
        EXPECT_TRUE(showsColour(probed, cream)) << row.code << " at " << row.v;
    }
}

TEST_F(PixelFaceGlyph, InputFilterCodesAddTheirRowOneBar)
{
    // Low-pass: green cells 1..6 of row 1 only on the input filter; high-pass: blue cells 10..15.
    EXPECT_FALSE(Pictogram("LP", 0.5f).drawn(3, 1));
    EXPECT_TRUE(showsColour(Pictogram("IFLT", 0.5f).cell(3, 1), cellColour(green)));
    EXPECT_FALSE(Pictogram("HP", 0.5f).drawn(12, 1));
    EXPECT_TRUE(showsColour(Pictogram("IFLT HP", 0.5f).cell(12, 1), cellColour(lfoBlue)));
}

TEST_F(PixelFaceGlyph, DelayTimeLineEndsOnColumnTwelveAtHalf)
{
    // The time line is yellow; its end cell is green drawn over it.
    const Pictogram pictogram("DEL", 0.5f);
    EXPECT_GE(pictogram.cell(12, 4).getAlpha(), cellAlpha(0.68 + 0.28 * 0.5));
    EXPECT_TRUE(nearer(pictogram.cell(12, 4), green, yellow));
    EXPECT_TRUE(nearer(pictogram.cell(11, 4), yellow, green));
    for (int col = 13; col <= 16; ++col)
        EXPECT_FALSE(pictogram.drawn(col, 4)) << col;

    EXPECT_TRUE(Pictogram("DEL", 0.0f).drawn(8, 4));
    EXPECT_FALSE(Pictogram("DEL", 0.0f).drawn(9, 4));
    EXPECT_TRUE(Pictogram("DEL", 1.0f).drawn(16, 4));
}

TEST_F(PixelFaceGlyph, MixDividesOnColumnEightAtHalf)
{
    const Pictogram pictogram("MIX", 0.5f);
    for (int row = 2; row <= 10; ++row)
    {
        EXPECT_TRUE(pictogram.drawn(8, row)) << row;
        if (row == 6) // both blend lines cross here
            continue;
        EXPECT_FALSE(pictogram.drawn(7, row)) << row;
        EXPECT_FALSE(pictogram.drawn(9, row)) << row;
    }
    EXPECT_TRUE(showsColour(pictogram.cell(8, 3), cellColour(cream)));

    EXPECT_TRUE(Pictogram("MIX", 0.0f).drawn(1, 3));
    EXPECT_TRUE(Pictogram("MIX", 1.0f).drawn(15, 3));
}

TEST_F(PixelFaceGlyph, InterlaceAtRestDrawsThreeSolidLanesAndNothingElse)
{
    const Pictogram pictogram("INTL", 0.0f);
    const std::array<std::pair<int, juce::Colour>, 3> lanes { { { 3, lfoBlue }, { 6, green }, { 9, yellow } } };
    for (const auto& [row, colour] : lanes)
        for (int col = 1; col <= 15; ++col)
        {
            // A lane cell (alpha 0.26) over the faint cream guide row.
            const auto probed = pictogram.cell(col, row);
            EXPECT_GE(probed.getAlpha(), cellAlpha(0.26)) << row << ", " << col;
            EXPECT_TRUE(nearer(probed, cellColour(colour), cellColour(cream))) << row << ", " << col;
        }

    // No stitches, no ticks, nothing at the edges.
    for (int row = 0; row < pixelGlyphRows; ++row)
        for (int col = 0; col < pixelGlyphColumns; ++col)
        {
            const bool lane = col >= 1 && col <= 15 && (row == 3 || row == 6 || row == 9);
            EXPECT_TRUE(lane || ! pictogram.drawn(col, row)) << col << ", " << row;
        }

    // Moving, it gains stitches and ticks.
    const Pictogram moving("INTL", 0.5f);
    EXPECT_TRUE(moving.drawn(1, 1));
    EXPECT_TRUE(moving.drawn(1, 11));
}

TEST_F(PixelFaceGlyph, SeedScatterDependsOnTheSixteenthOnly)
{
    // Cells only the scatter can reach: not the frame, not the guide rows, not
    // the scan columns of either value.
    const auto scatterMatches = [](const Pictogram& a, int sa, const Pictogram& b, int sb) {
        for (int row = 1; row <= 11; ++row)
            for (int col = 1; col <= 15; ++col)
            {
                if (row == 2 || row == 6 || row == 10 || col == sa || col == sb)
                    continue;
                if (a.cell(col, row) != b.cell(col, row))
                    return false;
            }
        return true;
    };

    // 0.5 and 0.52 both round to s = 8.
    EXPECT_TRUE(scatterMatches(Pictogram("SEED", 0.5f), 8, Pictogram("SEED", 0.52f), 8));
    EXPECT_TRUE(scatterMatches(Pictogram("SEED", 0.0f), 0, Pictogram("SEED", 0.02f), 0));

    std::vector<std::unique_ptr<Pictogram>> perSixteenth;
    for (int s = 0; s <= 16; ++s)
        perSixteenth.push_back(std::make_unique<Pictogram>("SEED", (float) s / 16.0f));
    for (int a = 0; a <= 16; ++a)
        for (int b = a + 1; b <= 16; ++b)
            EXPECT_FALSE(scatterMatches(*perSixteenth[(size_t) a], a, *perSixteenth[(size_t) b], b)) << a << " vs " << b;
}

TEST_F(PixelFaceGlyph, ValuesOutsideTheRangeAreClamped)
{
    for (const char* code : everyFace)
    {
        const auto same = [](const Pictogram& a, const Pictogram& b) {
            for (int row = 0; row < pixelGlyphRows; ++row)
                for (int col = 0; col < pixelGlyphColumns; ++col)
                    if (a.cell(col, row) != b.cell(col, row))
                        return false;
            return true;
        };
        EXPECT_TRUE(same(Pictogram(code, -3.0f), Pictogram(code, 0.0f))) << code;
        EXPECT_TRUE(same(Pictogram(code, 7.0f), Pictogram(code, 1.0f))) << code;
        EXPECT_TRUE(same(Pictogram(code, std::numeric_limits<float>::quiet_NaN()), Pictogram(code, 0.0f))) << code;
        EXPECT_TRUE(same(Pictogram(code, std::numeric_limits<float>::infinity()), Pictogram(code, 1.0f))) << code;
    }
}

TEST_F(PixelFaceGlyph, ColoursComeFromTheCurrentPalettes)
{
    setCurrentPalette(emberThemePalette);
    const Pictogram pictogram("THR", 0.5f);
    EXPECT_TRUE(showsColour(pictogram.cell(1, 6), cellColour(coral)));
    EXPECT_EQ(argb(coral), 0xFFFF6842u);
}

TEST_F(PixelFaceGlyph, NothingIsDrawnOutsideTheGrid)
{
    // Rendered off-centre in a larger image: every inked pixel lies inside the 17 x 13 grid.
    juce::Image image(juce::Image::ARGB, 60, 50, true);
    {
        juce::Graphics g(image);
        for (const char* code : everyFace)
            for (float v : { 0.0f, 0.3f, 0.5f, 0.8f, 1.0f })
                drawPixelFaceGlyph(g, code, { 30.0f, 25.0f }, v, testAccent);
    }
    const auto origin = pixelGlyphOrigin({ 30.0f, 25.0f });
    EXPECT_EQ(origin, juce::Point<float>(21.5f, 18.5f));
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const bool insideGrid = x >= 21 && x <= 21 + pixelGlyphColumns && y >= 18 && y <= 18 + pixelGlyphRows;
            ASSERT_TRUE(insideGrid || image.getPixelAt(x, y).getAlpha() == 0) << x << ", " << y;
        }
}
