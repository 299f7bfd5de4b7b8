#pragma once

// Probing a painted control against its layers composed by hand: a test
// palette with pure colours in the blob and warning slots, the colour rules
// of the drawing, and layers laid over opaque black.
#include <gtest/gtest.h>

#include "editor/style/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace jorv::qnt::test
{
// Left red, linked green, right blue, warning magenta: each part's colour is plain to see in a probe.
inline ui::ThemePalette probePalette()
{
    auto palette = ui::defaultThemePalette;
    ui::colourForSlot(palette, ui::ColourSlot::leftBlob) = juce::Colour(0xffff0000);
    ui::colourForSlot(palette, ui::ColourSlot::linkedBlob) = juce::Colour(0xff00ff00);
    ui::colourForSlot(palette, ui::ColourSlot::rightBlob) = juce::Colour(0xff0000ff);
    ui::colourForSlot(palette, ui::ColourSlot::warning) = juce::Colour(0xffff00ff);
    return palette;
}

// brighter(a) takes each channel c to 255 - (255 - c) / (1 + a), truncated.
inline juce::Colour brighterByRule(juce::Colour c, float a)
{
    const auto channel = [a](juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / (1.0f + a)); };
    return juce::Colour(channel(c.getRed()), channel(c.getGreen()), channel(c.getBlue()));
}

// One layer: a colour at an alpha fraction, which the drawing rounds to a byte.
struct Layer
{
    juce::Colour colour;
    float alpha;
};

// Layers laid over opaque black, one after another.
inline juce::Colour composed(const std::vector<Layer>& layers)
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
    for (const auto& layer : layers)
    {
        const float a = (float) juce::roundToInt(juce::jlimit(0.0f, 1.0f, layer.alpha) * 255.0f) / 255.0f;
        r = r * (1.0f - a) + (float) layer.colour.getRed() * a;
        g = g * (1.0f - a) + (float) layer.colour.getGreen() * a;
        b = b * (1.0f - a) + (float) layer.colour.getBlue() * a;
    }
    return juce::Colour((juce::uint8) juce::roundToInt(r), (juce::uint8) juce::roundToInt(g), (juce::uint8) juce::roundToInt(b));
}

inline juce::Image paintOnBlack(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    component.paintEntireComponent(g, true);
    return image;
}

inline ::testing::AssertionResult near(juce::Colour probed, juce::Colour expected, int tolerance = 2)
{
    const int worst = std::max({ std::abs((int) probed.getRed() - (int) expected.getRed()),
                                 std::abs((int) probed.getGreen() - (int) expected.getGreen()),
                                 std::abs((int) probed.getBlue() - (int) expected.getBlue()) });
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "probed " << probed.toDisplayString(false) << ", expected "
                                         << expected.toDisplayString(false);
}
} // namespace jorv::qnt::test
