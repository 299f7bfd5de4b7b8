/*
 * Keeps two process-wide palettes, the one the user chose and the one shown on screen, and
 * converts colours to and from text. Setting the user's palette also derives the display palette
 * from it, while code that writes one slot through a reference has to ask for that step itself.
 * The named colours at the end are references bound once to elements of these two palettes, so
 * both objects must stay in place and change only by assignment. Slot numbers index the words,
 * keys and captions alike, so these tables and the enum must keep one order.
 */
#include "editor/style/ThemePalette.h"

#include "editor/style/DisplayPalette.h"

#include <cstdint>

namespace jorv::qnt::ui
{
namespace
{
using PaletteWords = std::array<std::uint32_t, numColourSlots>;

// The built-in palettes as ARGB words in slot order. The palette objects and the
// first use of the two process-wide palettes are built from these words, so no
// static object depends on the initialisation order of another.
constexpr PaletteWords defaultWords { 0xFF151718, 0xFF1F2223, 0xFF1E2121, 0xFF444947, 0xFF494F4B, 0xFFF2ECDC, 0xFF9A9F97,
                                      0xFFEB6F5C, 0xFF191C1C, 0xFF0A0C0D, 0xFF63B8EE, 0xFF80D6A6, 0xFFECBB5A };
constexpr PaletteWords neonWords { 0xFF000000, 0xFF000000, 0xFF3B3695, 0xFF95FF00, 0xFF00E8B8, 0xFF7958FF, 0xFFAEFF7E,
                                   0xFFFF2200, 0xFF000000, 0xFF000000, 0xFF0060FF, 0xFF00FF7E, 0xFFE4FF00 };
constexpr PaletteWords oceanWords { 0xFF101618, 0xFF162224, 0xFF13202A, 0xFF36727C, 0xFF3B8592, 0xFFE8F4EE, 0xFF8CA9A3,
                                    0xFFFF7A68, 0xFF0B1012, 0xFF05090B, 0xFF4CB5FF, 0xFF5DE0BA, 0xFFF0CF69 };
constexpr PaletteWords emberWords { 0xFF181413, 0xFF231C1A, 0xFF241B20, 0xFF7C5044, 0xFF8E5E4E, 0xFFF4EFE4, 0xFFB09888,
                                    0xFFFF6842, 0xFF100D0C, 0xFF090706, 0xFF70B7FF, 0xFF85DF96, 0xFFFFBD58 };

// Indexed by the enum's value: ColourSlot::text is 5 and finds "text" here. A changed key no
// longer matches colours already stored under the old one, and an entry left out would make the
// last pointer null.
constexpr std::array<const char*, numColourSlots> slotKeys { "surface",  "editorPanel",     "playPanel",  "editorPanelEdge",
                                                             "playPanelEdge", "text",      "mutedText",  "warning",
                                                             "outerBackground", "inkDetail", "leftBlob", "linkedBlob",
                                                             "rightBlob" };

constexpr std::array<const char*, numColourSlots> slotCaptions { "Surface",    "Editor panel",     "Play panel", "Editor edge",
                                                                 "Play edge",  "Text",             "Muted text", "Warning",
                                                                 "Outer background", "Ink detail", "Left blob",  "Linked blob",
                                                                 "Right blob" };

// Each word is 0xAARRGGBB. Word 7 of the default palette, 0xFFEB6F5C, becomes the warning colour
// with alpha FF, red EB, green 6F and blue 5C.
ThemePalette paletteFromWords(const PaletteWords& words)
{
    ThemePalette palette;
    for (size_t i = 0; i < words.size(); ++i)
        palette.colours[i] = juce::Colour(static_cast<juce::uint32>(words[i]));
    return palette;
}

// Keeps every table access in range. An invalid slot asserts in debug builds and otherwise reads
// slot 12, rightBlob; a negative value turns into a huge unsigned index and ends there too.
size_t slotIndex(ColourSlot slot) noexcept
{
    const auto index = static_cast<size_t>(slot);
    jassert(index < static_cast<size_t>(numColourSlots));
    return std::min(index, static_cast<size_t>(numColourSlots - 1));
}

bool isHexDigit(juce::juce_wchar c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

// The reference leads into the given palette, so a write through it changes that palette at once,
// but the display form stays as it was until refreshDisplayPalette runs.
juce::Colour& colourForSlot(ThemePalette& palette, ColourSlot slot) noexcept
{
    return palette.colours[slotIndex(slot)];
}

const juce::Colour& colourForSlot(const ThemePalette& palette, ColourSlot slot) noexcept
{
    return palette.colours[slotIndex(slot)];
}

const char* colourSlotKey(ColourSlot slot) noexcept
{
    return slotKeys[slotIndex(slot)];
}

const char* colourSlotCaption(ColourSlot slot) noexcept
{
    return slotCaptions[slotIndex(slot)];
}

// These four are filled during static initialisation, so another file's static objects must not
// count on them being ready; the functions below start from the words instead.
const ThemePalette defaultThemePalette = paletteFromWords(defaultWords);
const ThemePalette neonThemePalette = paletteFromWords(neonWords);
const ThemePalette oceanThemePalette = paletteFromWords(oceanWords);
const ThemePalette emberThemePalette = paletteFromWords(emberWords);

// Built on the first call, which lets the references at the end of the file bind to it during
// static initialisation.
ThemePalette& currentPalette()
{
    static ThemePalette palette = paletteFromWords(defaultWords);
    return palette;
}

ThemePalette& currentDisplayPalette()
{
    // The default palette is its own display form.
    static ThemePalette palette = paletteFromWords(defaultWords);
    return palette;
}

void setCurrentPalette(const ThemePalette& palette)
{
    // Assigns into the existing object, so references to its slots stay valid. The user's palette
    // must be written before the refresh, which reads it.
    currentPalette() = palette;
    refreshDisplayPalette();
}

void refreshDisplayPalette()
{
    currentDisplayPalette() = contrastSafeDisplayPalette(currentPalette());
}

juce::String hexStringForColour(juce::Colour colour)
{
    // toHexString gives no leading zeros, so each channel is padded to two digits: red 0x0A
    // becomes "a", then "0a", then "0A".
    return "#" + juce::String::toHexString(static_cast<int>(colour.getRed())).paddedLeft('0', 2).toUpperCase()
         + juce::String::toHexString(static_cast<int>(colour.getGreen())).paddedLeft('0', 2).toUpperCase()
         + juce::String::toHexString(static_cast<int>(colour.getBlue())).paddedLeft('0', 2).toUpperCase();
}

bool parseHexColour(const juce::String& text, juce::Colour& colour)
{
    auto digits = text.trim();
    if (digits.startsWithChar('#'))
        digits = digits.substring(1);

    // Refuses short forms such as "#FFF" and eight digits with alpha. Only one '#' was removed, so
    // "##12AB34" still has seven characters and fails here.
    if (digits.length() != 6)
        return false;
    // getHexValue32 skips characters that are not hex digits, so without this check "12G456" would
    // pass as 0x12456.
    for (auto p = digits.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isHexDigit(*p))
            return false;

    // Six digits leave the top byte zero, and the OR fills it with full alpha: "eb6f5c" gives
    // 0xFFEB6F5C.
    colour = juce::Colour(static_cast<juce::uint32>(0xFF000000u | static_cast<juce::uint32>(digits.getHexValue32())));
    return true;
}

const juce::Colour& surface = colourForSlot(currentDisplayPalette(), ColourSlot::surface);
const juce::Colour& panel = colourForSlot(currentDisplayPalette(), ColourSlot::editorPanel);
const juce::Colour& panelEdge = colourForSlot(currentDisplayPalette(), ColourSlot::editorPanelEdge);
const juce::Colour& cream = colourForSlot(currentDisplayPalette(), ColourSlot::text);
const juce::Colour& muted = colourForSlot(currentDisplayPalette(), ColourSlot::mutedText);
// These four read the user's palette, so they show the chosen colour without the contrast step.
const juce::Colour& green = colourForSlot(currentPalette(), ColourSlot::linkedBlob);
const juce::Colour& yellow = colourForSlot(currentPalette(), ColourSlot::rightBlob);
const juce::Colour& coral = colourForSlot(currentPalette(), ColourSlot::warning);
const juce::Colour& lfoBlue = colourForSlot(currentPalette(), ColourSlot::leftBlob);
} // namespace jorv::qnt::ui
