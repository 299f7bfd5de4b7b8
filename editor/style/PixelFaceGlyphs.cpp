/*
 * Draws a small glyph on a cell grid whose shape follows a knob's value. drawPixelFaceGlyph clamps
 * the value, derives its nearest sixteenth, picks a recipe by face code and passes it a
 * CellCanvas; the recipe turns the value into cell positions and strengths, and the canvas clips,
 * tints and fills the cells. Rows count downwards, so a smaller row is higher. Cells are painted
 * over one another, so the order of calls within a recipe decides what stays on top. No state
 * survives a call, and the scattered patterns come from integer arithmetic, so equal input gives
 * the same picture.
 */
#include "editor/style/PixelFaceGlyphs.h"
#include "plugin/core/MathBasics.h"

#include "editor/style/ThemePalette.h"
#include "plugin/core/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace jorv::qnt::ui
{
namespace
{
// The form is only drawn for knobs with no ring radius, where the cell size
// floor(max(min(1.78 r / 17, 1.3 r / 13), 1)) is always one pixel.
constexpr float cellSize = 1.0f;

// Nearest whole number, halves to the even neighbour.
int roundEven(float x) noexcept
{
    // 2.5 gives 2 and 3.5 gives 4; recipes rely on this where a value lies halfway between two
    // cells.
    return static_cast<int>(nearestEven(static_cast<double>(x)));
}

// Rounds towards minus infinity, unlike the built-in division: -1 by 5 gives -1, not 0. `b` must
// not be 0.
int floorDiv(int a, int b) noexcept
{
    return static_cast<int>(std::floor(static_cast<double>(a) / static_cast<double>(b)));
}

// For a positive `b` the result lies in 0..b - 1, where the built-in remainder keeps the sign of
// `a`: -6 and 4 give 2, not -2. This keeps it usable as a cell index.
int mod(int a, int b) noexcept
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

// A transparent colour stands for the accent in a cell.
const juce::Colour accentColour {};

// Draws cells onto the grid. A cell outside the grid is skipped, so lines and
// rows may run past its edges.
class CellCanvas
{
public:
    CellCanvas(juce::Graphics& graphics, juce::Point<float> origin, juce::Colour accentIn) noexcept
        : g(graphics), gridOrigin(origin), accent(accentIn)
    {
    }

    // Recipes may pass more than 1. The clamp follows the 0.9 factor, so 1.02 becomes 0.918, or
    // 234 of 255, a little stronger than an alpha of 1.
    void cell(int col, int row, juce::Colour colour, float alpha) const
    {
        // The 0.9 factor and the rounding run in double precision: an alpha of 1
        // must give 230 of 255, which the single-precision product misses.
        const double scaled = juce::jlimit(0.0, 1.0, 0.9 * static_cast<double>(alpha));
        fill(col, row, colour, static_cast<juce::uint8>(juce::roundToInt(scaled * 255.0)));
    }

    // Skips the 0.9 factor so that a marker fully covers the lines already drawn through its cell.
    void opaqueCell(int col, int row, juce::Colour colour) const { fill(col, row, colour, 255); }

    void line(int c0, int r0, int c1, int r1, juce::Colour colour, float alpha) const
    {
        // One cell per step along the longer axis leaves no gaps, and both ends are painted. From
        // (12, 10) to (15, 8) n is 3 and the rows are 10, 9, 9, 8.
        const int n = std::max(std::abs(c1 - c0), std::abs(r1 - r0));
        // Equal ends would divide 0 by 0 below.
        if (n == 0)
        {
            cell(c0, r0, colour, alpha);
            return;
        }
        for (int i = 0; i <= n; ++i)
        {
            const double t = static_cast<double>(i) / static_cast<double>(n);
            cell(static_cast<int>(nearestEven(c0 + (c1 - c0) * t)), static_cast<int>(nearestEven(r0 + (r1 - r0) * t)),
                 colour, alpha);
        }
    }

    // Row y, columns a..b, left to right.
    void row(int y, int a, int b, juce::Colour colour, float alpha) const
    {
        for (int x = a; x <= b; ++x)
            cell(x, y, colour, alpha);
    }

    // Column x, rows `from` to `to` in that order (either direction).
    void column(int x, int from, int to, juce::Colour colour, float alpha) const
    {
        // The end test comes after the cell is drawn, so both ends are painted and equal ends give
        // one cell.
        const int step = to >= from ? 1 : -1;
        for (int y = from;; y += step)
        {
            cell(x, y, colour, alpha);
            if (y == to)
                break;
        }
    }

private:
    void fill(int col, int row, juce::Colour colour, juce::uint8 alpha) const
    {
        if (col < 0 || col >= pixelGlyphColumns || row < 0 || row >= pixelGlyphRows)
            return;
        // The accent is swapped in before the tint, because blending with cream would change the
        // transparent marker colour.
        const auto base = colour.isTransparent() ? accent : colour;
        g.setColour(base.interpolatedWith(cream, 0.08f).withAlpha(alpha));
        // The inset on each side makes a 0.68 px square, leaving 0.32 px between neighbours so
        // that the cells read as separate dots.
        const float inset = 0.16f * cellSize;
        g.fillRect(juce::Rectangle<float>(gridOrigin.x + static_cast<float>(col) * cellSize + inset,
                                          gridOrigin.y + static_cast<float>(row) * cellSize + inset,
                                          std::max(cellSize - 0.32f * cellSize, 0.0f),
                                          std::max(cellSize - 0.32f * cellSize, 0.0f)));
    }

    // Borrowed: the canvas must not outlive the graphics context it draws into.
    juce::Graphics& g;
    juce::Point<float> gridOrigin;
    juce::Colour accent;
};

// The value terms every recipe reads.
struct GlyphValue
{
    float v = 0.0f; // the value clamped to 0..1
    int s = 0;      // round(16 v), 0..16
};

// Lane colours of the three column bands (left, middle, right) of bar faces.
juce::Colour bandColour(int column) noexcept
{
    // Bars stand in columns 1 to 15, which makes three bands of five.
    return column <= 5 ? lfoBlue : (column <= 10 ? green : yellow);
}

void drawFeedback(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    // Top row of the return path: 5 at value 0, rising to 2 at full.
    const int t0 = 2 + roundEven(3.0f * (1.0f - v));
    const float A = 0.3f + 0.7f * v;

    c.row(10, 1, 14, yellow, 0.24f);
    c.row(10, 1, 5, yellow, 0.62f);
    c.cell(5, 10, yellow, 0.92f);

    c.line(5, 10, 12, 10, yellow, 0.5f + 0.28f * v);
    c.line(12, 10, 15, 8, green, 0.66f + 0.24f * v);

    // One to three loops, each a row below the last: at full value their top edges lie in rows 2,
    // 3 and 4. They share the sides in columns 14 and 3, which therefore grow denser.
    for (int j = 0, loops = roundEven(2.0f * v); j <= loops; ++j)
    {
        const int T = t0 + j;
        c.line(14, 8, 14, T, coral, A);
        c.line(14, T, 3, T, coral, A);
        c.line(3, T, 3, 9, coral, 0.82f * A);
    }

    for (int k = 1; k <= 4; ++k)
    {
        // Bars in columns 4, 7, 10 and 13 grow faster the further right they stand. At full value
        // the last has h = 5 and fills rows 9 to 5; at 0 each is a single cell.
        const int h = 1 + roundEven(static_cast<float>(k) * v);
        const auto colour = (k >= 3 && v > 0.65f) ? coral : green;
        c.column(1 + 3 * k, 9, 10 - h, colour, 0.42f + 0.48f * v);
    }

    // Up to eight echoes step left from column 13, alternating between the two rows under the top
    // edge.
    for (int i = 0, echoes = roundEven(8.0f * v); i < echoes; ++i)
    {
        c.cell(13 - i, t0 + 1 + (i % 2), coral, 0.48f + 0.54f * v);
        if (v > 0.72f && i % 2 == 0)
            c.cell(13 - i, t0 + 3, coral, 0.38f + 0.44f * v);
    }

    c.cell(2, 9, cream, 0.78f);
    c.cell(15, 8, cream, 0.92f);

    if (v > 0.82f)
        c.row(1, 4, 13, coral, 0.42f + 0.34f * v);
}

void drawWidth(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    // Half the opening in columns: 0 puts both edges on centre column 8, 7 puts them on columns 1
    // and 15.
    const int s7 = roundEven(7.0f * v);

    c.column(8, 2, 10, cream, 0.18f + 0.48f * (1.0f - v));
    c.row(6, 8 - s7, 8 + s7, cream, 0.18f + 0.24f * v);
    c.line(8, 6, 8 - s7, 3, lfoBlue, 0.3f + 0.42f * v);
    c.line(8, 6, 8 + s7, 9, yellow, 0.3f + 0.42f * v);
    for (int row = 2; row <= 10; ++row)
    {
        c.cell(8 - s7, row, lfoBlue, 0.72f + 0.38f * v);
        c.cell(8 + s7, row, yellow, 0.72f + 0.38f * v);
    }
    // Here the edges are at most one column from the centre, so a short bright bar marks the
    // nearly closed state.
    if (v < 0.18f)
        c.column(8, 4, 8, cream, 0.78f);
    if (v > 0.58f)
    {
        c.cell(7 - s7, 3, lfoBlue, 0.5f + 0.34f * v);
        c.cell(9 + s7, 9, yellow, 0.5f + 0.34f * v);
        // At full width these cells would land on columns -1 and 17 and be clipped away; the
        // limits hold them in the border columns.
        c.cell(std::max(6 - s7, 0), 10, lfoBlue, 0.28f + 0.34f * v);
        c.cell(std::min(10 + s7, 16), 2, yellow, 0.28f + 0.34f * v);
    }
}

void drawLowPass(const CellCanvas& c, GlyphValue value, bool inputFilter)
{
    const float v = value.v;
    // Corner column, 5 to 14. The pass band runs flat up to it and the slope falls from it to the
    // right edge.
    const int cx = 5 + roundEven(9.0f * v);

    // Dots fill the cut side in every second column, starting in a row that depends on the column.
    // The test follows the drawing, so a column ends on row 8, 9 or 10.
    for (int x = cx + 1; x <= 16; x += 2)
        for (int y = 2 + mod(x, 4);; y += 3)
        {
            c.cell(x, y, coral, 0.24f - 0.1f * v);
            if (y >= 8)
                break;
        }
    c.row(2, 0, cx, green, 1.0f);
    c.line(cx, 2, 16, 10, yellow, 0.82f);
    // Drawn after both lines, since it must hide the cell where they meet.
    c.opaqueCell(cx, 2, cream);
    // The extra stroke in row 1 is what sets the input variant apart from the plain glyph.
    if (inputFilter)
        c.row(1, 1, 6, green, 0.36f + 0.2f * v);
}

void drawHighPass(const CellCanvas& c, GlyphValue value, bool inputFilter)
{
    const float v = value.v;
    const int k = roundEven(9.0f * v);
    const int cx = 2 + k;

    // Ends after the first even column that reaches k, so column 0 has dots even at value 0, and
    // at full value, where k is 9, the last is column 10, just left of the corner at 11.
    for (int x = 0, nth = 0;; x += 2, ++nth)
    {
        // Alternate columns use rows 2, 5, 8 and 4, 7, 10, which staggers the dots.
        const int firstRow = nth % 2 == 0 ? 2 : 4;
        for (int y = firstRow; y <= firstRow + 6; y += 3)
            c.cell(x, y, coral, 0.14f + 0.16f * v);
        if (x >= k)
            break;
    }
    c.row(9, 0, cx, yellow, 0.36f);
    c.line(cx, 9, 16, 2, green, 1.0f);
    c.opaqueCell(cx, 9, cream);
    if (inputFilter)
        c.row(1, 10, 15, lfoBlue, 0.36f + 0.2f * v);
}

void drawBandPass(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    const float d = v - 0.5f;
    // 1 in the middle of the range and 0 at both ends. The peak moves from column 5 to 11, in row
    // 1 at the ends and row 5 in the middle.
    const float b = 1.0f - 2.0f * std::abs(d);
    const int ax = 8 + roundEven(6.0f * d);
    const int ay = 1 + roundEven(4.0f * b);

    constexpr std::array<int, 3> dotRows { 8, 9, 7 };
    // Dots within three columns of the peak are left out to keep it clear.
    for (int i = 0; i <= 7; ++i)
        if (std::abs(1 + 2 * i - ax) >= 4)
            c.cell(1 + 2 * i, dotRows[static_cast<size_t>(i % 3)], muted, 0.14f + 0.1f * v);
    c.line(1, 10, ax, ay, yellow, 0.92f);
    c.line(ax, ay, 15, 10, green, 0.92f);
    c.row(11, ax - 2, ax + 2, cream, 0.28f + 0.24f * b);
    c.opaqueCell(ax, ay, cream);
}

void drawSpreadSkew(const CellCanvas& c, GlyphValue value, bool spread)
{
    // Makes the value bipolar: 0.5 becomes 0, the ends -1 and 1. The sign chooses colour and
    // direction, the size `a` chooses strength.
    const float w = 2.0f * value.v - 1.0f;
    const float a = std::abs(w);
    const auto K = w >= 0.0f ? green : coral;
    const int sg = w >= 0.0f ? 1 : -1;

    c.row(6, 2, 14, cream, 0.16f + 0.18f * (1.0f - a));

    for (int i = 0; i <= 6; ++i)
    {
        const int t = i - 3;
        int x = 0, dy = 0;
        if (spread)
        {
            // Spread moves the dots sideways: with t = 3 the offset is 1 column at rest and 7 at
            // full, giving columns 1 to 15. A negative value mirrors them through `sg`.
            x = 8 + roundEven(static_cast<float>(sg * t) * (0.38f + 1.86f * a));
            dy = roundEven(0.72f * std::abs(w * static_cast<float>(t)));
            if (i % 2 == 0)
                dy = -dy;
        }
        else
        {
            // Skew keeps the columns fixed and tilts the row of dots: at w = 1 the outer dots are
            // 3 rows above and below the middle row.
            x = 2 + 2 * i;
            dy = roundEven(0.92f * w * static_cast<float>(t));
        }
        x = juce::jlimit(0, 16, x);
        // Limits the offset to five rows either way, so the dots stay in rows 1 to 11.
        const int row = dy < -5 ? 1 : 6 + std::min(dy, 5);
        c.cell(x, row, i < 3 ? lfoBlue : K, 0.62f + 0.42f * a);
        if (a > 0.46f)
            c.cell(x, juce::jlimit(2, 10, row + sg), cream, 0.24f + 0.38f * a);
    }

    // Uses the dots' own slope at t = -3 and 3, so the line ends on the outer dots.
    if (! spread && a > 0.16f)
        c.line(2, 6 + roundEven(-3.0f * 0.92f * w), 14, 6 + roundEven(3.0f * 0.92f * w), K, 0.18f + 0.4f * a);

    if (spread && a > 0.18f)
    {
        const float alpha = 0.28f + 0.46f * a;
        c.cell(1, w >= 0.0f ? 3 : 9, lfoBlue, alpha);
        c.cell(15, w >= 0.0f ? 9 : 3, K, alpha);
    }
}

void drawDelay(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    // Gap between echoes in columns, 1.15 to 2.77. At full value the fifth echo rounds to 14
    // columns and stands in column 16, which is also where stemColumn stops.
    const float S = 1.15f + 1.62f * v;
    const float H = 2.0f + 6.0f * v;
    const auto stemColumn = [S](int k) { return 2 + std::min(roundEven(static_cast<float>(k) * S), 14); };

    c.row(10, 1, 15, cream, 0.18f);
    c.row(12, 1, 15, muted, 0.1f);
    for (int x : { 1, 4, 7, 10, 13 })
        c.cell(x, 11, cream, 0.18f + 0.1f * v);

    for (int k = 0; k <= 5; ++k)
    {
        const int x = stemColumn(k);
        // Each echo is 5.2 % of H lower than the one before: at full value h falls from 8 for the
        // first stem to 6 for the last.
        const int h = roundEven((1.0f - 0.052f * static_cast<float>(k)) * H);
        c.column(x, 10, 9 - h, k == 0 ? yellow : green, 0.48f + 0.42f * v - 0.028f * static_cast<float>(k));
        // A side cell halfway up the stem; the column test leaves room for it on the grid.
        if (v > 0.42f && x <= 15)
            c.cell(x + 1, 10 - std::min((h + 2) / 2, 9), green, 0.22f + 0.26f * v);
    }

    // The line over the stems ends at the last echo, so it lengthens as the echoes move apart.
    const int e = stemColumn(5);
    c.line(1, 4, e, 4, yellow, 0.2f + 0.3f * v);
    c.cell(1, 4, cream, 0.82f);
    c.cell(e, 4, green, 0.68f + 0.28f * v);
    if (v > 0.7f)
        c.line(e - 2, 2, e, 4, green, 0.38f + 0.34f * v);
}

void drawMorphDepth(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    c.row(6, 1, 15, cream, 0.12f);
    c.column(8, 1, 11, cream, 0.11f);

    constexpr std::array<std::array<int, 2>, 4> corners { { { 2, 2 }, { 14, 2 }, { 2, 10 }, { 14, 10 } } };
    for (const auto& corner : corners)
    {
        c.cell(corner[0], corner[1], muted, 0.34f + 0.34f * v);
        if (v > 0.38f)
            c.line(8, 6, corner[0], corner[1], green, 0.08f + 0.18f * v);
    }

    // Half diagonal of the diamond, 1 to 6 cells; the four lines below share their corner cells.
    const int k = 1 + roundEven(5.0f * v);
    const float alpha = 0.28f + 0.54f * v;
    c.line(8 - k, 6, 8, 6 - k, lfoBlue, alpha);
    c.line(8, 6 - k, 8 + k, 6, green, alpha);
    c.line(8 + k, 6, 8, 6 + k, yellow, alpha);
    c.line(8, 6 + k, 8 - k, 6, green, alpha);

    // A marker that jumps with each sixteenth: the column is s and the row is 1 + 6 s mod 11. For
    // s = 8 that is 48 mod 11 = 4, so row 5.
    c.cell(value.s, 1 + mod(6 * value.s, 11), v > 0.56f ? yellow : green, 0.48f + 0.38f * v);
    c.cell(8, 6, cream, 0.94f);
}

void drawDepth(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    const float A = 1.0f + 5.0f * v;
    c.row(6, 0, 16, cream, 0.14f);
    for (int x = 0; x <= 16; ++x)
    {
        // One wave spans 12 columns and the amplitude is 1 to 6 rows. Rows count downwards, so the
        // first crest, at column 3, lies below the middle line.
        const int y = 6 + roundEven(A * std::sin(twoPi * static_cast<float>(x) / 12.0f));
        c.cell(x, y, green, 0.76f + 0.2f * v);
        if (v > 0.28f && x % 3 == 0)
            c.line(x, 6, x, y, green, 0.16f + 0.22f * v);
    }
    // The guide rows use the rounded amplitude and therefore touch the crests and troughs.
    const int e = roundEven(A);
    c.row(6 - e, 2, 14, green, 0.14f + 0.2f * v);
    c.row(6 + e, 2, 14, green, 0.14f + 0.2f * v);
}

void drawSpeed(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    const int R = 2 + roundEven(4.0f * v);
    // From 5 dots on radius 2 to 13 dots on radius 6.
    const int n = 5 + roundEven(8.0f * v);

    c.row(6, 1, 15, cream, 0.1f + 0.08f * v);
    for (int j = 0; j < n; ++j)
    {
        // Even spacing plus a turn by the value; at full value that is one whole turn, so the ring
        // is back at its starting angle.
        const float q = twoPi * static_cast<float>(j) / static_cast<float>(n) + twoPi * v;
        const int x = 8 + roundEven(static_cast<float>(R) * std::cos(q));
        const int y = 6 + roundEven(static_cast<float>(R) * std::sin(q));
        // The last dot is the bright head, and being painted last it wins where rounding puts two
        // dots in one cell.
        if (j == n - 1)
            c.cell(x, y, yellow, 0.52f + 0.52f * v);
        else
            c.cell(x, y, lfoBlue, 0.28f + 0.52f * v);
    }
    c.line(8, 6, 8 + R, 6, cream, 0.14f + 0.14f * v);
    c.cell(8, 6, cream, 0.42f);

    if (v > 0.58f)
    {
        // Tick spacing is 3 columns here and drops to 2 above a value of about 0.83.
        int p = 5 - roundEven(3.0f * v);
        if (p < 3)
            p = 2;
        for (int x = 2; x < 15; x += p)
            c.cell(x, 11, green, 0.16f + 0.26f * v);
    }
}

void drawInterlace(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    // The run length P goes from 5 down to 1. It must stay above 0, as it divides below and is the
    // step of a loop.
    const int q = roundEven(4.0f * v);
    int P = 5 - q;
    if (P < 2)
        P = 1;
    // Each lane is shifted by half a run against the one above, but by at least one column;
    // otherwise runs of length 1 would line up.
    const int hs = std::max(P / 2, 1);
    const std::array<juce::Colour, 3> laneColours { lfoBlue, green, yellow };

    for (int r = 0; r < 3; ++r)
    {
        const int y = 3 + 3 * r;
        const int o = r * hs;
        const auto colour = laneColours[static_cast<size_t>(r)];
        c.row(y, 1, 15, cream, 0.18f - 0.06f * v);
        if (v > 0.02f)
        {
            for (int x = 1; x <= 15; ++x)
            {
                // Runs of P lit columns alternate with P dim ones. With P = 2 the top lane lights
                // column 1, dims 2 and 3, and lights 4 and 5.
                if (((o + x) / P) % 2 == 0)
                {
                    c.cell(x, y, colour, 0.42f + 0.5f * v);
                    if (v > 0.46f)
                    {
                        c.cell(x, y - 1, colour, 0.08f + 0.22f * v);
                        c.cell(x, y + 1, colour, 0.08f + 0.18f * v);
                    }
                }
                else
                {
                    c.cell(x, y, muted, 0.1f + 0.08f * (1.0f - v));
                }
            }
        }
        else
        {
            // Close to 0 there is no pattern: the lanes are plain lines and the marks below are
            // left out.
            c.row(y, 1, 15, colour, 0.26f);
        }
    }

    if (v <= 0.02f)
        return;
    // Marks at run distance, in the rows beside the lanes only, so the lanes themselves stay
    // uncovered.
    for (int x = P + 1; x < 16; x += P)
        for (int row : { 2, 4, 5, 7, 8, 10 })
            c.cell(x, row, coral, 0.08f + 0.28f * v);
    // A step of 2 P is one full lit and dim period.
    for (int x = 1; x < 16; x += 2 * P)
    {
        c.cell(x, 1, cream, 0.22f + 0.3f * v);
        c.cell(x, 11, cream, 0.18f + 0.24f * v);
    }
}

void drawOffset(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    // 0.5 gives column 8, the centre, where the marker meets the reference cell.
    const int b = 1 + roundEven(14.0f * v);
    const auto K = v < 0.5f ? coral : green;
    const float a = std::abs(v - 0.5f);

    c.row(6, 1, 15, cream, 0.22f);
    c.column(b, 1, 11, K, 0.74f + 0.48f * a);
    // row() draws nothing when its ends are reversed, so they are put in order for markers left of
    // the centre.
    c.row(10, std::min(b, 8), std::max(b, 8), K, 0.44f + 0.58f * a);
    c.cell(8, 6, cream, 0.62f);
}

void drawRandomAmount(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    const int s = value.s;
    // Number of active bars, 1 to 15; those to the right stay as faint stubs.
    const int n = 1 + roundEven(14.0f * v);

    c.row(11, 1, 15, cream, 0.12f + 0.1f * v);

    for (int b = 1; b <= 15; ++b)
    {
        float f = 0.0f, barAlpha = 0.0f, topAlpha = 0.0f;
        if (b <= n)
        {
            // A repeatable number from 0 to 12 for this column and sixteenth, so the bars keep
            // their pattern across repaints and change it when s does.
            const int j = mod(41 * b + 23 * s + 17 * (b % 4), 13);
            f = 0.28f + v * (0.72f + 0.38f * static_cast<float>(j) / 12.0f);
            barAlpha = 0.2f + 0.42f * v;
            topAlpha = 0.42f + 0.48f * v;
        }
        else
        {
            f = 0.06f + 0.12f * v;
            barAlpha = 0.08f;
            topAlpha = 0.1f;
        }
        // At full value f lies between 1 and 1.38, so H can reach 15 and is cut to the 11 rows
        // available.
        const int H = roundEven(11.0f * f);
        const int h = H < 2 ? 1 : std::min(H, 11);
        const auto colour = bandColour(b);
        c.column(b, 11, 12 - h, colour, barAlpha);
        // The cap sits one row above its bar, except on a full bar, which already reaches row 1.
        c.cell(b, H >= 11 ? 1 : 11 - h, colour, topAlpha);
    }

    const int tenV = roundEven(10.0f * v);
    // 6 to 48 dots. m lies in 0..220 and supplies both the column, 1 to 15, and the row, 1 to 11.
    for (int k = 0, last = roundEven(42.0f * v) + 5; k <= last; ++k)
    {
        const int g = 31 * s + 86 * k - 95 * floorDiv(k, 5);
        const int m = mod(g, 221);
        const int row = 1 + mod(floorDiv(m, 15), 11);
        const int tint = mod(m + s + k, 3);
        // The cloud rises with the value: at 0 only rows from 8, 9 or 10 down are drawn, at 0.5
        // from 3, 4 or 5, and above 0.74 all of them. The varying term frays its upper edge.
        if (v > 0.74f || row >= 10 - tenV - mod(m + k, 3))
            c.cell(1 + mod(m, 15), row, tint == 0 ? lfoBlue : (tint == 1 ? green : yellow), 0.18f + 0.38f * v);
    }

    // Top of the rising line, row 10 at value 0; full value would give row 0, so it is held at 1.
    const int t = tenV == 10 ? 1 : 10 - tenV;
    c.line(1, 11, n, t, v > 0.72f ? yellow : green, 0.22f + 0.38f * v);
    c.cell(n, t, cream, 0.96f);
}

void drawAmount(const CellCanvas& c, GlyphValue value)
{
    const float w = 2.0f * value.v - 1.0f;
    const int m = std::min(roundEven(6.0f * std::abs(w)), 6);

    c.row(6, 2, 14, cream, 0.18f);
    for (int x = 3; x <= 13; x += 2)
    {
        // The integer division makes the outer two bars on each side one cell shorter than the
        // middle ones. The minimum of 1 keeps a neutral value visible.
        const int L = std::max(m - std::abs(x - 8) / 3, 1);
        const float alpha = 0.56f + 0.07f * static_cast<float>(L);
        // Negative values hang down from row 7 and others rise from row 5; row 6 stays free for
        // the zero line.
        if (w < 0.0f)
            c.column(x, 7, 6 + L, coral, alpha);
        else
            c.column(x, 5, 6 - L, green, alpha);
    }
}

void drawAttack(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    // The peak moves from column 2 to 12, which makes the rise flatter as the value grows.
    const int cx = 2 + roundEven(10.0f * v);
    c.line(1, 10, cx, 3, yellow, 0.96f);
    c.line(cx, 3, 15, 3, green, 0.66f);
    // The dots climb one row every two columns at a fixed slope; only their number follows the
    // value.
    for (int x = 1; x <= cx; x += 2)
        c.cell(x, 11 - (x - 1) / 2, cream, 0.34f + 0.34f * v);
}

void drawHold(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    // End of the plateau, column 6 to 14. The rise always ends at column 4, so the plateau is at
    // least two columns long.
    const int h = 6 + roundEven(8.0f * v);
    c.line(1, 10, 4, 3, yellow, 0.78f);
    c.line(4, 3, h, 3, green, 0.54f + 0.34f * v);
    c.line(h, 3, 15, 10, yellow, 0.8f - 0.28f * v);
    c.row(11, 1, 15, cream, 0.12f);
    // Every second column under the plateau is filled, and its top cell is painted over the
    // plateau line.
    for (int x = 4; x <= h; x += 2)
    {
        c.column(x, 10, 4, green, 0.16f + 0.3f * v);
        c.cell(x, 3, cream, 0.72f + 0.22f * v);
    }
}

void drawRelease(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    const int tenV = roundEven(10.0f * v);
    // Foot of the fall, column 4 to 14.
    const int e = 4 + tenV;
    c.row(3, 1, 6, green, 0.6f);
    c.line(6, 3, e, 10, yellow, 0.96f);
    // The trail begins at column 6, which the foot reaches once tenV is 2.
    if (tenV >= 2)
        for (int x = 6; x <= e; x += 2)
            c.cell(x, 2 + x / 3, cream, 0.4f + 0.38f * v);
}

void drawThreshold(const CellCanvas& c, GlyphValue value)
{
    // The line moves from row 10 at value 0 up to row 2 at full.
    const int t = 10 - roundEven(8.0f * value.v);
    c.row(t, 1, 15, coral, 0.84f);
    for (int x : { 2, 5, 8, 11, 14 })
    {
        // Stems stop short of the line, two rows below it or three in columns 5 and 11. Near the
        // bottom the limit of 11 leaves each a single cell.
        const int reach = (x == 5 || x == 11) ? t + 3 : t + 2;
        c.column(x, 11, std::min(reach, 11), green, 0.44f);
    }
}

void drawSeed(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    const int s = value.s;

    c.row(0, 0, 16, muted, 0.12f + 0.06f * v);
    c.row(12, 0, 16, muted, 0.12f + 0.06f * v);
    for (int row = 1; row <= 11; row += 2)
    {
        c.cell(0, row, muted, 0.12f + 0.04f * v);
        c.cell(16, row, muted, 0.12f + 0.04f * v);
    }
    for (int row : { 2, 6, 10 })
        c.row(row, 1, 15, cream, 0.05f + 0.04f * v);

    // The scatter depends on s alone, so a seed shows the same pattern
    // wherever the knob rests within one sixteenth.
    for (int i = 0; i <= 57; ++i)
    {
        // For s = 0 and i = 1, g is 70, so q is 0 and m is 70; the tint is 71 mod 4 = 3, green. p
        // is then 70, which is column 2, row 4.
        const int g = 29 * s + 11 * (s % 5) + 53 * i + 17 * (i % 7);
        const int q = g / 221;
        const int m = g % 221;
        const int tint = mod(m + s + i, 4);
        const auto colour = tint == 0 ? yellow : (tint == 1 ? lfoBlue : green);
        const int p = mod(35 * q + 40 * s - 55 * (s / 5) + 70 * i - 119 * (i / 7), 256);
        // p can reach 255, which is row 15; fill drops the dots that fall outside the grid.
        c.cell(p % 17, p / 17, colour, 0.16f + 0.08f * static_cast<float>(mod(m + s, 9)));
    }

    // The seed's sixteenth is also shown as a bright column at s. It comes after the scatter so
    // that no dot covers it.
    for (int row = 1; row <= 11; ++row)
        c.cell(s, row, cream, row % 2 == 1 ? 0.28f + 0.28f * v : 0.18f + 0.18f * v);
    c.cell(s, 1, cream, 0.72f);
    c.cell(s, 6, cream, 1.0f);
    c.cell(s, 11, cream, 0.72f);
}

void drawMorphPosition(const CellCanvas& c, GlyphValue value, bool horizontal)
{
    const float v = value.v;
    // The guide along the direction of movement is the brighter one.
    c.row(6, 1, 15, cream, horizontal ? 0.22f : 0.11f);
    c.column(8, 1, 11, cream, horizontal ? 0.11f : 0.22f);
    constexpr std::array<std::array<int, 2>, 4> corners { { { 1, 1 }, { 15, 1 }, { 1, 11 }, { 15, 11 } } };
    for (const auto& corner : corners)
        c.cell(corner[0], corner[1], muted, 0.2f + 0.1f * v);

    if (horizontal)
    {
        const int b = 1 + roundEven(14.0f * v);
        c.row(9, 1, b, lfoBlue, 0.22f + 0.28f * v);
        c.column(b, 1, 11, lfoBlue, 0.92f);
        c.cell(b, 6, cream, 1.0f);
    }
    else
    {
        // Rows count downwards, so the value is subtracted: 0 is row 11 and 1 is row 1.
        const int t = 11 - roundEven(10.0f * v);
        c.row(t, 2, 14, green, 0.92f);
        c.column(12, t, 11, green, 0.2f + 0.26f * v);
        c.cell(8, t, cream, 1.0f);
    }
}

void drawPerlinDepth(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    const int s = value.s;
    const int tenV = roundEven(10.0f * v);
    const int t = tenV == 10 ? 1 : 10 - tenV;

    c.row(11, 1, 15, cream, 0.18f);
    c.row(t, 1, 15, green, 0.08f + 0.22f * v);

    for (int b = 1; b <= 15; ++b)
    {
        // Distance from the middle of an 11-step pattern, 0 to 5; it lifts the bar's level from
        // 0.7 to as much as 1.1 times the value before the clamp.
        const int d = std::abs(mod(19 * b + 5 * s + 13 * (b % 5), 11) - 5);
        const float L = juce::jlimit(0.0f, 1.0f, (0.7f + 0.08f * static_cast<float>(d)) * v);
        // The value acts twice, through the range and through L, so bars grow faster than
        // linearly. Ten is the limit because the cap above the bar then lies in row 1.
        int H = std::min(roundEven((3.0f + 7.0f * v) * L), 10);
        if (H < 2)
            H = 1;
        const auto colour = bandColour(b);
        c.column(b, 11, 12 - H, colour, 0.1f + 0.26f * L);
        c.cell(b, 11 - H, colour, 0.4f + 0.48f * v);
        if (v > 0.54f && b % 3 == 0)
        {
            // Keeps the cream cell, one row above u, from rising past row 1.
            int u = 11 - H;
            if (u < 3)
                u = 2;
            c.cell(b, u - 1, cream, 0.14f + 0.26f * v);
        }
    }

    c.cell(1, 11, cream, 0.86f);
    c.cell(15, t, cream, 0.88f);
}

void drawPerlinTrace(const CellCanvas& c, GlyphValue value, bool noise)
{
    const float v = value.v;
    const int s = value.s;
    const int a = roundEven(7.0f * v);
    const float G = noise ? 1.4f + 4.2f * v : 1.6f + 1.2f * v;
    // Column distance of the stems, 6 down to 1; it is used as a divisor, so it must not reach 0.
    const int p = 6 - roundEven(5.0f * v);
    const int c1 = noise ? 31 : 19;
    const int c2 = noise ? 23 : 13;

    c.row(6, 0, 16, cream, 0.1f);
    for (int x = 0; x <= 16; ++x)
    {
        // Two repeatable offsets, -5..5 and -4..4. They depend on the sixteenth and on `a`, so the
        // trace changes in steps as the knob turns.
        const int u1 = mod(c1 * x + (a + 2) * s + c2 * (x % 5), 11) - 5;
        const int u2 = mod((a + 6) * s + 47 * x + 29 * (x % 3), 9) - 4;
        // The noise form mixes in more of the second offset as the value grows; the other form
        // uses the first alone.
        const float tv = noise ? static_cast<float>(u1) * (0.72f - 0.18f * v) + 0.48f * v * static_cast<float>(u2)
                               : static_cast<float>(u1);
        const int traceRow = 6 + juce::jlimit(-6, 6, roundEven(tv / 5.0f * G));
        c.cell(x, traceRow, noise ? yellow : lfoBlue, 0.48f + 0.4f * v);

        // The plain form is finished here; the second trace and the links belong to the noise
        // form.
        if (! noise)
        {
            if (x % p == 0)
                c.line(x, 2, x, 10, lfoBlue, 0.08f + 0.2f * v);
            continue;
        }
        const int secondRow = 6 + juce::jlimit(-6, 6, roundEven(0.25f * static_cast<float>(u2) * (1.0f + 4.0f * v)));
        if (v > 0.18f && x % 2 == 0)
            c.cell(x, secondRow, lfoBlue, 0.18f + 0.42f * v);
        if (v > 0.55f)
            c.line(x, traceRow, x, secondRow, yellow, 0.08f + 0.18f * v);
    }
}

void drawInput(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    c.row(11, 1, 15, cream, 0.16f);
    c.line(1, 10, 4, 8, yellow, 0.48f + 0.26f * v);

    for (int i = 0; i <= 6; ++i)
    {
        // Each bar to the right gets 0.06 less level. At value 0.5 the first has 0.63 and is
        // yellow, the second 0.57 and is green.
        const float L = juce::jlimit(0.0f, 1.0f, 1.26f * v - 0.36f * static_cast<float>(i) / 6.0f);
        const auto colour = L > 0.86f ? coral : (L > 0.58f ? yellow : green);
        const int H = roundEven(10.0f * L);
        c.column(2 * i + 3, 11, 11 - H, colour, 0.34f + 0.66f * L);
        if (v > 0.62f)
            c.cell(2 * i + 4, 10 - std::min(H, 9), colour, 0.22f + 0.3f * v);
    }

    // End row of the rising line, 10 at value 0 and 2 at full.
    const int e = 10 - roundEven(8.0f * v);
    c.line(4, 9, 14, e, v > 0.74f ? coral : yellow, 0.42f + 0.42f * v);
    c.cell(14, e, cream, 0.88f);

    if (v > 0.72f)
    {
        c.row(2, 2, 14, coral, 0.36f + 0.42f * v);
        // The count grows from the threshold on: at full value 16 x 0.28 = 4.48 gives four sparks,
        // in columns 3 to 6 of row 1.
        for (int j = 0, sparks = roundEven(16.0f * (v - 0.72f)); j < sparks; ++j)
            c.cell(3 + j % 12, 1 + (j / 4) % 2, coral, 0.38f + 0.36f * v);
    }
}

void drawMix(const CellCanvas& c, GlyphValue value)
{
    const float v = value.v;
    const float d = 1.0f - v;
    // Heights fall by 5.5 % of the first bar from the outer edge towards the centre.
    constexpr std::array<float, 6> factors { 1.0f, 0.945f, 0.89f, 0.835f, 0.78f, 0.725f };

    c.row(11, 1, 7, yellow, 0.16f + 0.22f * d);
    c.row(11, 9, 15, green, 0.16f + 0.22f * v);
    c.cell(8, 11, cream, 0.36f);

    // A side keeps its full colour above a share of 0.62; at an even mix both are dulled.
    const auto dryColour = d > 0.62f ? yellow : yellow.interpolatedWith(muted, 0.3f);
    const auto wetColour = v > 0.62f ? green : green.interpolatedWith(muted, 0.3f);
    // Dry bars fill columns 1 to 6 and wet bars mirror them in 15 to 10. At v = 0.25 the outer
    // bars get 7.5 and 2.5, which round to 8 and 2 rows.
    for (size_t i = 0; i < factors.size(); ++i)
        c.column(1 + static_cast<int>(i), 11, 11 - roundEven(10.0f * factors[i] * d), dryColour, 0.24f + 0.56f * d);
    for (size_t i = 0; i < factors.size(); ++i)
        c.column(15 - static_cast<int>(i), 11, 11 - roundEven(10.0f * factors[i] * v), wetColour, 0.24f + 0.56f * v);

    // Both lines slope down to the right at value 0 and up at 1, crossing over in between.
    c.line(1, 2 + roundEven(7.0f * v), 15, 10 - roundEven(7.0f * v), green, 0.32f + 0.34f * v);
    c.line(1, 10 - roundEven(7.0f * d), 15, 2 + roundEven(7.0f * d), yellow, 0.32f + 0.34f * d);
    c.column(1 + roundEven(14.0f * v), 2, 10, cream, 0.42f + 0.32f * std::abs(v - 0.5f));
}

} // namespace

juce::Point<float> pixelGlyphOrigin(juce::Point<float> centre) noexcept
{
    // Half the grid is subtracted so that its middle lies on `centre`; the result is not rounded
    // to whole pixels.
    return centre - juce::Point<float>(static_cast<float>(pixelGlyphColumns) * cellSize / 2.0f,
                                       static_cast<float>(pixelGlyphRows) * cellSize / 2.0f);
}

void drawPixelFaceGlyph(juce::Graphics& g, const juce::String& faceCode, juce::Point<float> centre, float value,
                        juce::Colour accent)
{
    const CellCanvas canvas(g, pixelGlyphOrigin(centre), accent);
    GlyphValue terms;
    // NaN would pass through the clamp and reach a cast to int, which is undefined, so it is drawn
    // as 0.
    terms.v = std::isnan(value) ? 0.0f : juce::jlimit(0.0f, 1.0f, value);
    terms.s = juce::jlimit(0, 16, roundEven(16.0f * terms.v));
    const auto& code = faceCode;

    // Codes are matched with case. One that fits no branch draws a single accent cell at column 8,
    // row 6.
    if (code == "FB")
        drawFeedback(canvas, terms);
    else if (code == "WID")
        drawWidth(canvas, terms);
    else if (code == "LP" || code == "HP" || code.startsWith("IFLT"))
    {
        // The ending of an input filter code chooses the shape; without HP or BP there it gets the
        // low-pass glyph.
        const bool inputFilter = code.startsWith("IFLT");
        if (code == "HP" || (inputFilter && code.endsWith("HP")))
            drawHighPass(canvas, terms, inputFilter);
        else if (inputFilter && code.endsWith("BP"))
            drawBandPass(canvas, terms);
        else
            drawLowPass(canvas, terms, inputFilter);
    }
    else if (code == "SPR" || code == "SKW")
        drawSpreadSkew(canvas, terms, code == "SPR");
    else if (code == "DEL")
        drawDelay(canvas, terms);
    else if (code == "M.DP")
        drawMorphDepth(canvas, terms);
    else if (code == "DEP")
        drawDepth(canvas, terms);
    else if (code == "SPD")
        drawSpeed(canvas, terms);
    else if (code == "INTL")
        drawInterlace(canvas, terms);
    else if (code == "OFS")
        drawOffset(canvas, terms);
    else if (code == "R.AM")
        drawRandomAmount(canvas, terms);
    else if (code.startsWith("AMT"))
        drawAmount(canvas, terms);
    else if (code == "ATK")
        drawAttack(canvas, terms);
    else if (code == "HLD")
        drawHold(canvas, terms);
    else if (code == "REL")
        drawRelease(canvas, terms);
    else if (code == "THR")
        drawThreshold(canvas, terms);
    else if (code == "SEED")
        drawSeed(canvas, terms);
    else if (code == "X" || code == "Y")
        drawMorphPosition(canvas, terms, code == "X");
    else if (code == "P.DP")
        drawPerlinDepth(canvas, terms);
    else if (code == "P.RT" || code == "P.NZ")
        drawPerlinTrace(canvas, terms, code == "P.NZ");
    else if (code == "INP")
        drawInput(canvas, terms);
    else if (code == "MIX")
        drawMix(canvas, terms);
    else
        canvas.cell(8, 6, accentColour, 1.0f);
}
} // namespace jorv::qnt::ui
