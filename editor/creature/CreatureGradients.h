#pragma once

#include <juce_graphics/juce_graphics.h>

// The gradients and strokes the creature's layers are painted with: each
// layer adds its own stops.
namespace jorv::qnt::ui::creature
{
// Centred on `centre`, reaching its last stop at the distance of `edge`.
inline juce::ColourGradient radial(juce::Point<float> centre, juce::Point<float> edge)
{
    juce::ColourGradient gradient;
    gradient.point1 = centre;
    gradient.point2 = edge;
    gradient.isRadial = true;
    return gradient;
}

inline juce::ColourGradient linear(juce::Point<float> from, juce::Point<float> to)
{
    juce::ColourGradient gradient;
    gradient.point1 = from;
    gradient.point2 = to;
    gradient.isRadial = false;
    return gradient;
}

// Curved joints, rounded ends.
inline juce::PathStrokeType roundStroke(float thickness)
{
    return juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Curved joints, butt ends.
inline juce::PathStrokeType buttStroke(float thickness)
{
    return juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
}
} // namespace jorv::qnt::ui::creature
