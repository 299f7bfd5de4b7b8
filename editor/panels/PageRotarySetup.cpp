/*
 * Applies shared drag, reset and colour settings to a slider; its range is left to the caller.
 */
#include "editor/panels/PageRotarySetup.h"

#include "editor/CachedPaletteColours.h"

namespace jorv::qnt::ui
{
void stylePageRotary(juce::Slider& slider, double defaultValue)
{
    constexpr bool display = true, raw = false;
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // JUCE measures these angles clockwise from the top, so the knob sweeps 270 degrees, from
    // lower left to lower right; true stops a drag at either end.
    slider.setRotaryParameters(juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setMouseDragSensitivity(260);
    // Naming Shift replaces JUCE's default swap keys, Ctrl, Alt and Command, so Alt can serve the
    // reset click below.
    slider.setVelocityModeParameters(1.0, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setNumDecimalPlacesToDisplay(2);
    slider.setDoubleClickReturnValue(true, defaultValue, juce::ModifierKeys::altModifier);
    setPaletteColour(slider, juce::Slider::rotarySliderFillColourId, ColourSlot::linkedBlob, raw);
    setPaletteColour(slider, juce::Slider::rotarySliderOutlineColourId, ColourSlot::text, display, 0x1f);
    setPaletteColour(slider, juce::Slider::thumbColourId, ColourSlot::text, display);
    setPaletteColour(slider, juce::Slider::textBoxTextColourId, ColourSlot::text, display);
    slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
}
} // namespace jorv::qnt::ui
