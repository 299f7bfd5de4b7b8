#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

// The first pixel where two images differ, as text ("" when they are the same).
inline std::string firstImageDifference(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y).getARGB() != b.getPixelAt(x, y).getARGB())
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": "
                     + a.getPixelAt(x, y).toString().toStdString() + " vs " + b.getPixelAt(x, y).toString().toStdString();
    return {};
}
