#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's colour model: thirteen named colour slots, the four built-in
// palettes, the two process-wide palettes every painting class reads (what the
// user chose, and its contrast-safe display form) and the "#RRGGBB" text form.
// Message thread only.
namespace jorv::qnt::ui
{
enum class ColourSlot
{
    surface,
    editorPanel,
    playPanel,
    editorPanelEdge,
    playPanelEdge,
    text,
    mutedText,
    warning,
    outerBackground,
    inkDetail,
    leftBlob,
    linkedBlob,
    rightBlob
};

inline constexpr int numColourSlots = 13;

// Every slot in the order code that visits all of them must use.
inline constexpr std::array<ColourSlot, numColourSlots> allColourSlots {
    ColourSlot::surface,    ColourSlot::editorPanel,     ColourSlot::playPanel, ColourSlot::editorPanelEdge,
    ColourSlot::playPanelEdge, ColourSlot::text,         ColourSlot::mutedText, ColourSlot::warning,
    ColourSlot::outerBackground, ColourSlot::inkDetail,  ColourSlot::leftBlob,  ColourSlot::linkedBlob,
    ColourSlot::rightBlob
};

// One colour per slot, in slot order; a plain value copied and compared whole.
struct ThemePalette
{
    std::array<juce::Colour, numColourSlots> colours;

    bool operator==(const ThemePalette& other) const noexcept { return colours == other.colours; }
    bool operator!=(const ThemePalette& other) const noexcept { return ! (*this == other); }
};

juce::Colour& colourForSlot(ThemePalette& palette, ColourSlot slot) noexcept;
const juce::Colour& colourForSlot(const ThemePalette& palette, ColourSlot slot) noexcept;

// The key the preferences file stores a slot under, and its row caption.
const char* colourSlotKey(ColourSlot slot) noexcept;
const char* colourSlotCaption(ColourSlot slot) noexcept;

// The built-in palettes (DEF is the default one).
extern const ThemePalette defaultThemePalette;
extern const ThemePalette neonThemePalette;
extern const ThemePalette oceanThemePalette;
extern const ThemePalette emberThemePalette;

// The user's palette and its display form; both start as the default palette.
ThemePalette& currentPalette();
ThemePalette& currentDisplayPalette();

// Replaces the user's palette and recomputes the display form. Notifies nobody.
void setCurrentPalette(const ThemePalette& palette);

// Recomputes the display form from the user's palette, after a single slot of
// the user's palette was written.
void refreshDisplayPalette();

// "#RRGGBB", upper case; alpha is not written.
juce::String hexStringForColour(juce::Colour colour);

// Reads "#RRGGBB" or "RRGGBB" (white space around it allowed, any case) as an
// opaque colour; on any other text returns false and leaves `colour` alone.
bool parseHexColour(const juce::String& text, juce::Colour& colour);

// The common colours by name. They are references into the two palettes, so
// they always show the current content of their slot.
extern const juce::Colour& surface;   // display surface
extern const juce::Colour& panel;     // display editorPanel
extern const juce::Colour& panelEdge; // display editorPanelEdge
extern const juce::Colour& cream;     // display text
extern const juce::Colour& muted;     // display mutedText
extern const juce::Colour& green;     // user linkedBlob
extern const juce::Colour& yellow;    // user rightBlob
extern const juce::Colour& coral;     // user warning
extern const juce::Colour& lfoBlue;   // user leftBlob
} // namespace jorv::qnt::ui
