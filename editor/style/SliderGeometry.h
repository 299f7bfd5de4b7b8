#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Facts about a slider that the look-and-feel and the modulation overlay both
// draw from, so the overlay lands exactly on what the slider painted.
namespace jorv::qnt::ui
{
// One of the four rotary styles.
bool isRotarySlider(const juce::Slider& slider);

// The slider is the stereo-width control (its name, trimmed, is WIDTH in any case).
bool isWidthSlider(const juce::Slider& slider);

// The height of the slider's text box, 0 without one.
int sliderTextBoxHeight(const juce::Slider& slider);

// 1 when the component and every parent are enabled, else 0.38: the factor
// every alpha of a disabled control is drawn with.
float enabledAlphaScale(const juce::Component& component);

// The knob's face square inside `bounds` (3 px in on every side, centred), its
// centre and its face radius, which the large-glyph property enlarges.
struct RotaryFaceGeometry
{
    juce::Rectangle<float> square;
    juce::Point<float> centre;
    float radius = 0.0f;
};
RotaryFaceGeometry rotaryFaceGeometryFor(juce::Rectangle<float> bounds, const juce::Component& knob);
} // namespace jorv::qnt::ui
