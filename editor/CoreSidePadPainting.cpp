/*
 * Paints a side pad in layers from back to front: the plate, then per column the track, a centre
 * line or warning band where one applies, the value fill, the outline and the rings, and last the
 * motion strip across all three. The pad's state is first boiled down to a few flags per column,
 * and the factor k chosen from them scales the alpha of every layer up to the rings.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/MainViewControls.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/MotionStrips.h"
#include "editor/style/ThemePalette.h"

#include <cmath>

// How a side pad looks: three columns (left, linked, right), each a plate
// with its value filled up from the bottom in its side's colour, rings on the
// selected column and on split sides, a hint on the linked column of a split
// pad (brighter while the sides rejoin) and the motion strip over the tops.
// Colours are read from the theme in force at each paint.

namespace
{
namespace ui = jorv::qnt::ui;

constexpr float trackTop = 7.0f;
constexpr float columnCorner = 4.0f;

struct ColumnGeometry
{
    float x, width, height;
};

ColumnGeometry columnGeometry(int column, int w, int h)
{
    // The tracks keep 9 px free at both sides of the pad: at w = 142 columnWidth is 40, so they
    // start at 9, 54 and 99, each 34 wide, and the last ends at 133. From w = 40 down the track
    // width is held at 0.
    const float columnWidth = ((float) w - 22.0f) / 3.0f;
    return { 9.0f + (float) column * (columnWidth + 5.0f), std::max(0.0f, columnWidth - 6.0f),
             std::max(0.0f, (float) h - 14.0f) };
}

// Column order is left, linked, right; scope 1 is the left column, 0 the middle, 2 the right.
int columnOfScope(int scope)
{
    // The clamp keeps the result usable as an array index: -2 acts as scope 0 and gives column 1,
    // 7 acts as scope 2 and gives column 2.
    const int s = juce::jlimit(0, 2, scope);
    return s == 1 ? 0 : (s == 0 ? 1 : 2);
}
} // namespace

void JorvQNTEditorTypes::CoreSidePad::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (w - 8 <= 0 || h - 4 <= 0)
        return;

    const auto& display = ui::currentDisplayPalette();
    const auto& raw = ui::currentPalette();
    const auto surface = ui::colourForSlot(display, ui::ColourSlot::surface);
    const auto text = ui::colourForSlot(display, ui::ColourSlot::text);
    const std::array<juce::Colour, 3> blobs { ui::colourForSlot(raw, ui::ColourSlot::leftBlob),
                                              ui::colourForSlot(raw, ui::ColourSlot::linkedBlob),
                                              ui::colourForSlot(raw, ui::ColourSlot::rightBlob) };
    const std::array<float, 3> columnValues { leftValue, linkedValue, rightValue };

    g.setColour(ui::atAlphaByte(surface, 0x57));
    g.fillRoundedRectangle(4.0f, 2.0f, (float) w - 8.0f, (float) h - 4.0f, 6.0f);
    g.setColour(ui::atAlphaByte(text, 0x0e));
    g.drawRoundedRectangle(4.5f, 2.5f, (float) w - 9.0f, (float) h - 5.0f, 6.0f, 1.0f);

    const bool split = hasSideSplit();
    const bool dragging = gestureRunning;
    const bool access = visualAccessibilityMode;
    const float fade = rejoinFadeAmount();
    const int scopeColumn = columnOfScope(scope);
    // -1 matches no column. The sign of hoverScope must be tested first, because columnOfScope
    // would turn a negative scope into the linked column.
    const int hotColumn = hoverScope >= 0 && pointerIsOver() ? columnOfScope(hoverScope) : -1;

    for (int column = 0; column < 3; ++column)
    {
        const auto geometry = columnGeometry(column, w, h);
        const float x = geometry.x, tw = geometry.width, th = geometry.height;
        const bool outer = column != 1;
        // On a split pad the linked column counts as selected only during a drag; otherwise,
        // unless hovered, it gets the hint further down.
        const bool selected = column == scopeColumn && (outer || ! split || dragging);
        const bool dragged = dragging && column == scopeColumn;
        const bool hot = column == hotColumn || dragged;
        const bool emphasised = selected || hot;
        const bool splitSide = split && outer;
        const bool lit = emphasised || splitSide;

        // On a split pad the linked column follows the rejoin fade: without emphasis k goes from
        // 0.42 at fade 0 through 0.75 at 0.5 to the cap of 1.0, and accessibility mode lifts the
        // low end to 0.54.
        float k;
        if (split)
            k = outer ? (access ? 0.98f : 0.92f)
                      : std::max(access ? 0.54f : 0.38f, std::min(1.0f, (emphasised ? 0.62f : 0.42f) + 0.66f * fade));
        else
            k = outer ? (emphasised ? 0.82f : (access ? 0.58f : 0.46f)) : (emphasised ? 1.0f : (access ? 0.92f : 0.84f));

        const auto blob = blobs[(size_t) column];
        const juce::Rectangle<float> track { x, trackTop, tw, th };

        g.setColour(ui::atAlpha(surface.brighter(lit ? 0.08f : 0.04f), (0.76f + 0.24f * k) * (lit ? 0.68f : 0.54f)));
        g.fillRoundedRectangle(track, columnCorner);

        const float middle = trackTop + th / 2.0f;
        if (laneMode && outer)
        {
            g.setColour(ui::atAlpha(text, (lit ? 0.20f : 0.12f) * k));
            g.drawLine(x + 4.0f, middle, x + tw - 4.0f, middle, access ? 1.1f : 0.8f);
        }

        const float value = columnValues[(size_t) column];
        if (controlIndex == 3 && ! laneMode)
        {
            // The band covers the top 26 % of the track, which the fill enters at about 94, and it
            // brightens slightly earlier, above 91.44. It goes down before the fill, which then
            // tints it.
            const auto band = ui::colourForSlot(raw, ui::ColourSlot::warning);
            g.setColour(ui::atAlpha(band, (value > 0.72f * 127.0f ? 0.20f : 0.07f) * k));
            g.fillRoundedRectangle(track.withHeight(th * 0.26f), columnCorner);
        }

        // Values outside 0 to 127 show as an empty or full track. With th = 100, a value of 95.25
        // gives filled = 75 and fillTop = 32; at 0 the value line still shows along the bottom
        // edge.
        const float filled = juce::jlimit(0.0f, 1.0f, value / 127.0f) * th;
        const float fillTop = trackTop + th - filled;
        g.setColour(ui::atAlpha(blob, (lit ? 0.40f : 0.28f) * k));
        g.fillRoundedRectangle(x, fillTop, tw, filled, columnCorner);

        g.setColour(ui::atAlpha(blob.brighter(lit ? 0.16f : 0.04f), (0.42f + 0.58f * k) * (lit ? 0.96f : 0.70f)));
        g.drawLine(x + 3.0f, fillTop, x + tw - 3.0f, fillTop, lit ? 2.0f : 1.45f);

        g.setColour(ui::atAlpha(text, (0.62f + 0.38f * k) * 0.08f));
        g.drawRoundedRectangle(x + 0.5f, trackTop + 0.5f, tw - 1.0f, th - 1.0f, columnCorner, 1.0f);

        const juce::Rectangle<float> ring { x + 1.15f, trackTop + 1.15f, tw - 2.3f, th - 2.3f };
        if (selected && ! splitSide)
        {
            g.setColour(ui::atAlpha(blob.brighter(0.18f), (dragging ? 0.62f : 0.46f) * (access ? 1.18f : 1.0f)));
            g.drawRoundedRectangle(ring, columnCorner, dragging ? 1.7f : 1.25f);
        }
        else if (splitSide)
        {
            const bool focus = selected || hot;
            g.setColour(ui::atAlpha(blob.brighter(0.18f), (focus ? 0.58f : 0.46f) * (access ? 1.16f : 1.0f)));
            g.drawRoundedRectangle(ring, columnCorner, focus ? 1.7f : 1.25f);
            g.setColour(ui::atAlpha(blob, (focus ? 0.22f : 0.16f) * (access ? 1.2f : 1.0f)));
            g.drawRoundedRectangle(x + 2.45f, trackTop + 2.45f, tw - 4.9f, th - 4.9f, columnCorner, 0.8f);
        }

        if (split && ! outer && ! emphasised)
        {
            g.setColour(ui::atAlpha(blobs[1], 0.18f * (1.0f + fade) * (access ? 1.35f : 1.0f)));
            g.drawRoundedRectangle(x + 1.5f, trackTop + 1.5f, tw - 3.0f, th - 3.0f, columnCorner, 1.0f);
        }
    }

    ui::MotionSegmentTracks segments {};
    const auto first = columnGeometry(0, w, h);
    // If the tracks have no area, the segments stay zero-sized and the strip is still called with
    // them.
    if (w - 12 > 10 && first.width > 0.0f && first.height > 0.0f)
    {
        // The strip takes 3.5 % of the plate height, held between 2 and 4 px: h = 84 gives 2.8,
        // while h = 44 would give 1.4 and is raised to 2.
        const float stripHeight = std::min(first.height, juce::jlimit(2.0f, 4.0f, 0.035f * ((float) h - 4.0f)));
        for (int column = 0; column < 3; ++column)
        {
            const auto geometry = columnGeometry(column, w, h);
            segments[(size_t) column] = { geometry.x, trackTop, geometry.width, stripHeight };
        }
    }
    ui::drawSegmentedMotionTopStrip(g, *this, getLocalBounds().toFloat(), segments);
}
