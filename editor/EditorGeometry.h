#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's frame: the areas every child and every plate is placed from,
// worked out from the window size and the surface alone. Layout and painting
// both read it, so the plates always sit under the controls they frame.
// All arithmetic is on integers; a division truncates toward zero.
namespace jorv::qnt::ui
{
struct EditorFrame
{
    int width = 0, height = 0;
    bool playView = true;

    // Content area: 28 px margins left and right, 22 px top and bottom.
    juce::Rectangle<int> content;
    // Header row (the top of the content area, at most 40 px) and the rows
    // its 24-px and 28-px controls sit on.
    juce::Rectangle<int> header;
    int row24Y = 0, row28Y = 0;

    // Core area below the header; the deep view leaves a column on the right
    // for the tap overview. `inner` is the core area shrunk by 12 px.
    int headerGap = 0;
    int coreWidth = 0;
    juce::Rectangle<int> core, inner;
    // The toggle row at the bottom of the inner area, the area above it
    // (8 px apart) and its three columns.
    juce::Rectangle<int> toggleRow, controls, leftColumn, rightColumn, centre;
    int cellWidth = 0, rowHeight = 0;

    // Everything below the core area, 14 px apart.
    juce::Rectangle<int> lower;
    // Deep view: the tab strip's width (at most 72), the page area, the tap
    // overview column.
    int tabStripWidth = 0;
    juce::Rectangle<int> pageArea, tapOverview;

    // Cell (column, row) of the centre grid.
    juce::Rectangle<int> cell(int column, int row) const noexcept;
};

EditorFrame editorFrameFor(int width, int height, bool playView) noexcept;

// A centred overlay: the content area less `margin`, clamped to its size
// range; below the minimum it keeps the minimum and overhangs the content.
struct OverlaySize
{
    int margin, minWidth, maxWidth, minHeight, maxHeight;
};
inline constexpr OverlaySize themeColoursOverlaySize { 36, 360, 470, 470, 540 };
inline constexpr OverlaySize midiControlOverlaySize { 36, 840, 920, 420, 500 };
inline constexpr OverlaySize presetLibraryOverlaySize { 32, 860, 1060, 540, 700 };
juce::Rectangle<int> centredOverlayBounds(const EditorFrame& frame, OverlaySize size) noexcept;

// The preset library: centred like the other overlays, but it never reaches
// above the core area, so the header (and the menu that opened it) stays
// in reach; where it would, its top edge moves down and its bottom stays.
juce::Rectangle<int> presetLibraryOverlayBounds(const EditorFrame& frame) noexcept;

// Width of one sound toggle for the width its text measures: the text clamped
// to 10..34 px plus 24 px of plate.
int soundToggleWidth(float textWidth) noexcept;
} // namespace jorv::qnt::ui
