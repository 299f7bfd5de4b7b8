/*
 * Ties component colours to theme palette slots and recolours them when the palettes change.
 * setPaletteColour writes the colour and stores its slot and palette as one integer in the
 * component's properties, paletteColourOrigin decodes that integer, and remappedPaletteColour uses
 * the result with the old and new palettes to pick the replacement. Record and colour can drift
 * apart, for instance when a plain setColour call replaces the colour later, so the recorded slot
 * counts only while the old colour still matches it.
 */
#include "editor/CachedPaletteColours.h"

namespace jorv::qnt::ui
{
// The size must match the number of IDs listed: with fewer entries the array would end in zeros,
// which would then be taken for colour IDs.
const std::array<int, 30> cachedPaletteColourIds {
    juce::Label::textColourId,
    juce::Label::backgroundColourId,
    juce::Label::outlineColourId,
    juce::Label::textWhenEditingColourId,
    juce::Label::backgroundWhenEditingColourId,
    juce::Label::outlineWhenEditingColourId,
    juce::TextEditor::textColourId,
    juce::TextEditor::backgroundColourId,
    juce::TextEditor::highlightColourId,
    juce::TextEditor::highlightedTextColourId,
    juce::TextEditor::outlineColourId,
    juce::TextEditor::focusedOutlineColourId,
    juce::TextEditor::shadowColourId,
    juce::ComboBox::backgroundColourId,
    juce::ComboBox::textColourId,
    juce::ComboBox::outlineColourId,
    juce::ComboBox::arrowColourId,
    juce::Slider::backgroundColourId,
    juce::Slider::thumbColourId,
    juce::Slider::trackColourId,
    juce::Slider::rotarySliderFillColourId,
    juce::Slider::rotarySliderOutlineColourId,
    juce::Slider::textBoxTextColourId,
    juce::Slider::textBoxBackgroundColourId,
    juce::Slider::textBoxHighlightColourId,
    juce::Slider::textBoxOutlineColourId,
    juce::TextButton::buttonColourId,
    juce::TextButton::buttonOnColourId,
    juce::TextButton::textColourOffId,
    juce::TextButton::textColourOnId,
};

namespace
{
// The origin lives with the component, under one property per colour ID:
// the slot's index times two, plus one for the display palette.
juce::Identifier originKey(int colourId)
{
    return "jorvPaletteOrigin" + juce::String::toHexString(colourId);
}

bool sameRgb(juce::Colour a, juce::Colour b) noexcept
{
    // Both alphas are forced to opaque first, so a half-transparent use of a slot's colour still
    // matches that slot.
    return a.withAlpha((juce::uint8) 0xff) == b.withAlpha((juce::uint8) 0xff);
}
} // namespace

void setPaletteColour(juce::Component& component, int colourId, ColourSlot slot, bool display, juce::uint8 alpha)
{
    const auto& palette = display ? currentDisplayPalette() : currentPalette();
    component.setColour(colourId, colourForSlot(palette, slot).withAlpha(alpha));
    // Slot 3 from the display palette is stored as 3 * 2 + 1 = 7, which decodes as 7 / 2 = 3 and 7
    // % 2 = 1.
    component.getProperties().set(originKey(colourId), (int) slot * 2 + (display ? 1 : 0));
}

std::optional<PaletteColourOrigin> paletteColourOrigin(const juce::Component& component, int colourId)
{
    const auto* stored = component.getProperties().getVarPointer(originKey(colourId));
    if (stored == nullptr || ! stored->isInt())
        return std::nullopt;
    const int code = (int) *stored;
    const int slot = code / 2;
    // The sign is tested on the code itself, because -1 / 2 is 0 in C++ and would pass for slot 0.
    if (code < 0 || slot >= numColourSlots)
        return std::nullopt;
    return PaletteColourOrigin { allColourSlots[(size_t) slot], (code % 2) == 1 };
}

juce::Colour remappedPaletteColour(juce::Colour cached, std::optional<PaletteColourOrigin> origin,
                                   const PaletteChange& change) noexcept
{
    const auto alpha = cached.getAlpha();
    if (origin.has_value())
    {
        const auto& oldPalette = origin->display ? change.oldDisplay : change.oldRaw;
        if (sameRgb(cached, colourForSlot(oldPalette, origin->slot)))
        {
            const auto& newPalette = origin->display ? change.newDisplay : change.newRaw;
            return colourForSlot(newPalette, origin->slot).withAlpha(alpha);
        }
    }
    // Both palettes are tried for one slot before the next slot, so a display match in slot 0
    // beats a raw match in slot 1.
    for (const auto slot : allColourSlots)
    {
        if (sameRgb(cached, colourForSlot(change.oldRaw, slot)))
            return colourForSlot(change.newRaw, slot).withAlpha(alpha);
        if (sameRgb(cached, colourForSlot(change.oldDisplay, slot)))
            return colourForSlot(change.newDisplay, slot).withAlpha(alpha);
    }
    return cached;
}
} // namespace jorv::qnt::ui
