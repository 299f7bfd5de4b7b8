/*
 * Cuts the window into integer rectangles from its size and the view. editorFrameFor works from
 * the content area inwards, each step taking its share of what the one before left, and the layout
 * and overlay code then read the finished frame. Sizes stop at zero in a window too small for the
 * parts, so a caller never meets a negative width or height.
 */
#include "editor/EditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt::ui
{
juce::Rectangle<int> EditorFrame::cell(int column, int row) const noexcept
{
    return { centre.getX() + column * cellWidth, controls.getY() + row * rowHeight, cellWidth, rowHeight };
}

EditorFrame editorFrameFor(int width, int height, bool playView) noexcept
{
    EditorFrame f;
    f.width = width;
    f.height = height;
    f.playView = playView;

    const int W = std::max(0, width - 56);
    const int H = std::max(0, height - 44);
    f.content = { 28, 22, W, H };

    const int hh = std::min(H, 40);
    f.header = { 28, 22, W, hh };
    f.row24Y = 22 + (hh - 24) / 2;
    f.row28Y = 22 + (hh - 28) / 2;

    // 178 px of tap overview and a 12 px gap.
    const int sideColumn = playView ? 0 : std::min(W, 190);
    f.coreWidth = W - sideColumn;
    f.headerGap = std::min(H, 48);
    const int coreHeight = std::min(H - f.headerGap, 320);
    f.core = { 28, 22 + f.headerGap, f.coreWidth, coreHeight };
    f.inner = { 40, 34 + f.headerGap, std::max(f.coreWidth, 24) - 24, std::max(coreHeight, 24) - 24 };

    auto rest = f.inner;
    f.toggleRow = rest.removeFromBottom(24);
    rest.removeFromBottom(8);
    f.controls = rest;
    f.leftColumn = rest.removeFromLeft(106);
    rest.removeFromLeft(12);
    f.rightColumn = rest.removeFromRight(106);
    rest.removeFromRight(12);
    f.centre = rest;
    // The remainder is dropped: a deep view 1000 px wide has a 494 px centre, so cells are 98 px
    // and 4 px stay free on the right.
    f.cellWidth = f.centre.getWidth() / 5;
    f.rowHeight = f.controls.getHeight() / 2;

    f.lower = { 28, 22 + f.headerGap + coreHeight + 14, f.coreWidth, std::max(0, H - f.headerGap - coreHeight - 14) };

    if (! playView)
    {
        f.tabStripWidth = std::min(f.coreWidth, 72);
        f.pageArea = { 28 + f.tabStripWidth + 12, f.lower.getY() + 15,
                       std::max(0, f.coreWidth - f.tabStripWidth - 24), std::max(0, f.lower.getHeight() - 30) };
        const int overviewWidth = std::min(W, 178);
        f.tapOverview = { 28 + W - overviewWidth, 22 + f.headerGap, overviewWidth, H - f.headerGap };
    }
    return f;
}

juce::Rectangle<int> centredOverlayBounds(const EditorFrame& frame, OverlaySize size) noexcept
{
    const auto& c = frame.content;
    const int ow = std::clamp(c.getWidth() - size.margin, size.minWidth, size.maxWidth);
    const int oh = std::clamp(c.getHeight() - size.margin, size.minHeight, size.maxHeight);
    return { c.getX() + (c.getWidth() - ow) / 2, c.getY() + (c.getHeight() - oh) / 2, ow, oh };
}

juce::Rectangle<int> presetLibraryOverlayBounds(const EditorFrame& frame) noexcept
{
    const auto centred = centredOverlayBounds(frame, presetLibraryOverlaySize);
    if (centred.getY() >= frame.core.getY())
        return centred;
    // In a 600 px high window the centred box spans y 30 to 570 and the core starts at 70, so 500
    // px remain. The min keeps the top from passing the bottom.
    return centred.withTop(std::min(frame.core.getY(), centred.getBottom()));
}

int soundToggleWidth(float textWidth) noexcept
{
    // The cap before the cast keeps the value within int range; NaN or infinity counts as 0 and
    // ends as 10 + 24 = 34.
    const int measured = std::isfinite(textWidth) ? (int) std::ceil(std::max(0.0f, std::min(textWidth, 1000.0f))) : 0;
    return std::clamp(measured, 10, 34) + 24;
}
} // namespace jorv::qnt::ui
