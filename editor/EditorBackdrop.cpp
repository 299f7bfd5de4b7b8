/*
 * Draws the editor's background from the values held in one EditorBackdrop: first the plates and,
 * outside the play view, the tab page area, then a captioned placeholder for each child. Later
 * shapes lie over earlier ones, so the order of the calls shapes the picture. The layout is
 * derived from width, height and view on each paint and is not stored.
 */
#include "editor/EditorBackdrop.h"

#include "editor/EditorGeometry.h"
#include "editor/style/ColourAlpha.h"

#include <optional>

namespace jorv::qnt::ui
{
namespace
{
// A rounded plate; its outline (when given) on the rectangle shrunk by 0.5 px, 1 px wide.
void plate(juce::Graphics& g, juce::Rectangle<int> area, float radius, juce::Colour fill,
           std::optional<juce::Colour> outline = std::nullopt)
{
    if (area.isEmpty())
        return;
    g.setColour(fill);
    g.fillRoundedRectangle(area.toFloat(), radius);
    if (outline.has_value())
    {
        // A 1 px stroke is centred on its path, so the half-pixel inset keeps the outline within
        // the filled area.
        g.setColour(*outline);
        g.drawRoundedRectangle(area.toFloat().reduced(0.5f), radius, 1.0f);
    }
}
} // namespace

bool EditorBackdrop::operator==(const EditorBackdrop& other) const noexcept
{
    // Any field that affects the painting has to be compared here as well; one left out would let
    // two backdrops that look different count as equal.
    return width == other.width && height == other.height && playView == other.playView && surface == other.surface
        && panel == other.panel && panelEdge == other.panelEdge && text == other.text
        && outerBackground == other.outerBackground && linkedBlob == other.linkedBlob
        && selectedTab == other.selectedTab && childPlates == other.childPlates
        && childPlateColours == other.childPlateColours;
}

namespace
{
void paintPlatesAndPage(juce::Graphics& g, const EditorBackdrop& b)
{
    const auto frame = editorFrameFor(b.width, b.height, b.playView);
    const auto edge = atAlphaByte(b.panelEdge, 0x8c);

    g.fillAll(atAlphaByte(b.surface, 0xff));
    plate(g, { 14, 14, b.width - 28, b.height - 28 }, 10.0f, atAlphaByte(b.outerBackground, 0xff));
    plate(g, frame.core, 8.0f, atAlphaByte(b.panel, 0xff), edge);

    const int innerHeight = frame.controls.getHeight();
    const auto columnFill = atAlphaByte(b.surface, 0x2e);
    const auto columnEdge = atAlphaByte(b.text, 0x09);
    const int top = frame.controls.getY();
    plate(g, { 42, top, 102, innerHeight }, 4.0f, columnFill, columnEdge);
    plate(g, { frame.rightColumn.getX() + 2, top, 102, innerHeight }, 4.0f, columnFill, columnEdge);
    // Two rows, each five cells wide with a 4 px margin all round: a cellWidth of 100 gives a
    // plate 492 px wide.
    for (int r = 0; r < 2; ++r)
        plate(g, { frame.centre.getX() + 4, top + 4 + r * frame.rowHeight, 5 * frame.cellWidth - 8, frame.rowHeight - 8 },
              4.0f, columnFill, columnEdge);

    if (frame.playView)
        return;

    const auto& lower = frame.lower;
    plate(g, lower, 8.0f, atAlphaByte(b.panel, 0xff), edge);
    const int a72 = frame.tabStripWidth;
    std::optional<juce::Rectangle<int>> pagePlate;
    juce::Colour pageFill;
    if (frame.coreWidth - 72 > 10 && lower.getHeight() > 16)
    {
        // The tab strip width cancels out of the right edge, which lies at coreWidth + 23: a wider
        // strip moves only the left edge and narrows the page.
        pagePlate = juce::Rectangle<int>(28 + a72 + 5, lower.getY() + 8, frame.coreWidth - a72 - 10, lower.getHeight() - 16);
        pageFill = atAlphaByte(b.panel.interpolatedWith(b.surface, 0.18f), 0x9e);
        plate(g, *pagePlate, 7.0f, pageFill, atAlphaByte(b.panelEdge, 0x6b));
    }

    // The connector from the selected tab into the page plate.
    const auto& tab = b.selectedTab;
    if (pagePlate.has_value() && ! tab.isEmpty() && pagePlate->getX() > tab.getRight())
    {
        const int tr = tab.getRight();
        const int px = pagePlate->getX();
        // The connector follows the tab's centre but stays 20 px clear of the plate's ends, past
        // its rounded corners. On a plate from 300 to 500, a tab centred at 310 gives cy = 320,
        // and the patch below spans 305 to 335.
        const int cy = juce::jlimit(pagePlate->getY() + 20, pagePlate->getBottom() - 20, tab.getCentreY());
        g.setColour(pageFill);
        g.fillRect(px - 1, cy - 15, 3, 30);
        g.setColour(atAlphaByte(b.linkedBlob, 0x1c));
        // The bridge overlaps both sides by 1 px so that no gap shows: with tr = 90 and px = 105
        // it runs from 89 to 106.
        g.fillRoundedRectangle(juce::Rectangle<int>(tr - 1, cy - 4, px - tr + 2, 8).toFloat(), 3.0f);
        g.setColour(atAlphaByte(b.linkedBlob, 0x57));
        g.drawLine((float) tr, (float) (cy - 3), (float) px, (float) (cy - 3), 1.0f);
        g.drawLine((float) tr, (float) (cy + 3), (float) px, (float) (cy + 3), 1.0f);
        g.setColour(atAlphaByte(b.linkedBlob, 0xad));
        g.drawLine((float) px, (float) (cy - 12), (float) px, (float) (cy + 12), 1.6f);
    }

    const auto& page = frame.pageArea;
    plate(g, { page.getX(), page.getY(), page.getWidth(), 30 }, 5.0f, atAlphaByte(b.surface, 0x3d), atAlphaByte(b.text, 0x0e));
    plate(g, frame.tapOverview, 8.0f, atAlphaByte(b.panel, 0xff), edge);
}
} // namespace

void paintEditorBackdrop(juce::Graphics& g, const EditorBackdrop& b)
{
    paintPlatesAndPage(g, b);
    for (const auto& child : b.childPlates)
    {
        // The saved state undoes the clip and origin after each child, also on continue. Clipping
        // comes before setOrigin because the bounds are in the backdrop's coordinates.
        juce::Graphics::ScopedSaveState saved(g);
        if (! g.reduceClipRegion(child.bounds))
            continue;
        g.setOrigin(child.bounds.getPosition());
        drawPlaceholderPlate(g, child.bounds.withZeroOrigin(), child.caption, b.childPlateColours);
    }
}
} // namespace jorv::qnt::ui
