#include "editor/style/OpaquePicture.h"

#include <algorithm>
#include <cstring>

namespace jorv::qnt::ui
{
namespace
{
// Runs shorter than this are copied: a fill's own cost outweighs what it saves.
constexpr int shortestRun = 8;
// Rectangles smaller than this are copied too.
constexpr int smallestFill = 128;

struct Span
{
    int x0 = 0, x1 = 0;
    juce::Colour colour;
    int top = 0; // the first row of the rectangle this span extends

    bool continues(const Span& above) const noexcept { return x0 == above.x0 && x1 == above.x1 && colour == above.colour; }
};

// Stacks each row's spans (left to right) onto the same spans of the row
// above, and hands on every finished rectangle with its colour.
template <typename SpansOfRow, typename Finished>
void stackRows(int height, SpansOfRow&& spansOfRow, Finished&& finished)
{
    std::vector<Span> open, row;
    for (int y = 0; y <= height; ++y)
    {
        row.clear();
        if (y < height)
            spansOfRow(y, row);
        size_t above = 0;
        for (auto& span : row)
        {
            span.top = y;
            while (above < open.size() && open[above].x0 < span.x0)
                finished(open[above++], y);
            if (above < open.size() && span.continues(open[above]))
                span.top = open[above++].top;
        }
        while (above < open.size())
            finished(open[above++], y);
        std::swap(open, row);
    }
}

juce::Rectangle<int> rectangleOf(const Span& span, int bottom)
{
    return juce::Rectangle<int>::leftTopRightBottom(span.x0, span.top, span.x1, bottom);
}
} // namespace

bool drawsPixelForPixel(juce::Graphics& g) noexcept
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}

PictureRuns runsOf(const juce::Image& picture, juce::Point<int> origin)
{
    PictureRuns runs;
    const int width = picture.getWidth(), height = picture.getHeight();
    if (width <= 0 || height <= 0)
        return runs;

    {
        const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::readOnly);
        const auto stride = (size_t) pixels.pixelStride;
        stackRows(
            height,
            [&](int y, std::vector<Span>& row) {
                const auto* line = pixels.getLinePointer(y);
                for (int x = 0; x < width;)
                {
                    int end = x + 1;
                    while (end < width && std::memcmp(line + (size_t) end * stride, line + (size_t) x * stride, stride) == 0)
                        ++end;
                    if (end - x >= shortestRun)
                        row.push_back({ x, end, pixels.getPixelColour(x, y) });
                    x = end;
                }
            },
            [&runs](const Span& span, int bottom) {
                const auto area = rectangleOf(span, bottom);
                if (area.getWidth() * area.getHeight() >= smallestFill)
                    runs.fills.push_back({ area, span.colour });
            });
    }

    // What the fills leave of each row is copied, stacked the same way.
    std::vector<std::vector<std::pair<int, int>>> filledOfRow((size_t) height);
    for (const auto& fill : runs.fills)
        for (int y = fill.area.getY(); y < fill.area.getBottom(); ++y)
            filledOfRow[(size_t) y].emplace_back(fill.area.getX(), fill.area.getRight());
    stackRows(
        height,
        [&](int y, std::vector<Span>& row) {
            auto& filled = filledOfRow[(size_t) y];
            std::sort(filled.begin(), filled.end());
            int x = 0;
            for (const auto& [x0, x1] : filled)
            {
                if (x0 > x)
                    row.push_back({ x, x0 });
                x = x1;
            }
            if (x < width)
                row.push_back({ x, width });
        },
        [&](const Span& span, int bottom) {
            const auto area = rectangleOf(span, bottom);
            runs.copies.push_back({ picture.getClippedImage(area), area.getPosition() + origin });
        });

    for (auto& fill : runs.fills)
        fill.area += origin;
    return runs;
}

void drawThroughRuns(juce::Graphics& g, const PictureRuns& runs)
{
    juce::Graphics::ScopedSaveState saved(g);
    for (const auto& fill : runs.fills)
    {
        g.setColour(fill.colour);
        g.fillRect(fill.area);
    }
    g.setOpacity(1.0f);
    for (const auto& copy : runs.copies)
        g.drawImageAt(copy.part, copy.at.x, copy.at.y);
}
} // namespace jorv::qnt::ui
