#pragma once

#include "editor/style/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

// Colours that components cache from the theme palette, and how a theme change
// carries them over. A colour set through setPaletteColour remembers the slot
// (and which palette, raw or display) it came from, so it follows that slot
// even when several slots share one RGB; a colour of unknown origin is matched
// by its RGB against the old palettes, lowest slot first, raw before display.
// Alpha always stays the component's own. Message thread only.
namespace jorv::qnt::ui
{
// The JUCE colour IDs a theme change looks at on every component.
extern const std::array<int, 30> cachedPaletteColourIds;

struct PaletteColourOrigin
{
    ColourSlot slot;
    bool display; // from the contrast-safe display palette, else the user's
};

// Sets `colourId` on `component` to the slot's current colour with `alpha`,
// and records where it came from.
void setPaletteColour(juce::Component& component, int colourId, ColourSlot slot, bool display, juce::uint8 alpha = 0xff);

// The recorded origin of a component's colour, if any.
std::optional<PaletteColourOrigin> paletteColourOrigin(const juce::Component& component, int colourId);

struct PaletteChange
{
    ThemePalette oldRaw, oldDisplay, newRaw, newDisplay;
};

// The colour a cached colour becomes: its recorded slot when the cached RGB
// still is that slot's old colour; otherwise the first slot whose old raw,
// then old display, RGB equals it; otherwise unchanged. Alpha is kept.
juce::Colour remappedPaletteColour(juce::Colour cached, std::optional<PaletteColourOrigin> origin,
                                   const PaletteChange& change) noexcept;
} // namespace jorv::qnt::ui
