/*
 * Answers questions about a slider from its live JUCE state and works out the square and radius of
 * a knob's face. Nothing is cached.
 */
#include "editor/style/SliderGeometry.h"

#include "editor/style/ComponentProperties.h"

namespace jorv::qnt::ui
{
bool isRotarySlider(const juce::Slider& slider)
{
    const auto style = slider.getSliderStyle();
    return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag
        || style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
}

bool isWidthSlider(const juce::Slider& slider)
{
    return slider.getName().trim().equalsIgnoreCase("WIDTH");
}

int sliderTextBoxHeight(const juce::Slider& slider)
{
    // The position is tested first because a slider can keep a stored box height while it shows no
    // box.
    return slider.getTextBoxPosition() == juce::Slider::NoTextBox ? 0 : slider.getTextBoxHeight();
}

float enabledAlphaScale(const juce::Component& component)
{
    return component.isEnabled() ? 1.0f : 0.38f;
}

RotaryFaceGeometry rotaryFaceGeometryFor(juce::Rectangle<float> bounds, const juce::Component& knob)
{
    // Bounds of 100 by 80 leave 94 by 74, so the face is 74 square, 13 px in from the left and 3
    // px from the top, with radius 33.3, or 35.52 for the large glyph.
    const float bw = std::max(bounds.getWidth() - 6.0f, 0.0f), bh = std::max(bounds.getHeight() - 6.0f, 0.0f);
    const float size = std::min(bw, bh);
    RotaryFaceGeometry face;
    face.square = { bounds.getX() + 3.0f + (bw - size) / 2.0f, bounds.getY() + 3.0f + (bh - size) / 2.0f, size, size };
    face.centre = face.square.getCentre();
    const bool large = static_cast<bool>(knob.getProperties()[rotaryUsesLargeGlyphProperty]);
    face.radius = size * (large ? 0.48f : 0.45f);
    return face;
}
} // namespace jorv::qnt::ui
