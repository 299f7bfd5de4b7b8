#pragma once

// Probing drawings rendered into images: colours read back at named points,
// and PNG copies written next to the test binary (inside the build tree) for a
// person to look at.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace jorv::qnt::test
{
// A transparent ARGB image of the given size.
inline juce::Image blankImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true);
}

inline bool isDrawn(const juce::Image& image, juce::Point<float> point)
{
    return image.getPixelAt(juce::roundToInt(point.x), juce::roundToInt(point.y)).getAlpha() > 0;
}

// Nothing at all was drawn.
inline bool isBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

// Two renders are pixel for pixel the same.
inline bool sameImage(const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Sum of the channel distances between two colours (alpha ignored).
inline int colourDistance(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen())
         + std::abs(a.getBlue() - b.getBlue());
}

// The probed colour lies nearer `expected` than `other`.
inline ::testing::AssertionResult nearerTo(juce::Colour probed, juce::Colour expected, juce::Colour other)
{
    if (probed.getAlpha() > 0 && colourDistance(probed, expected) < colourDistance(probed, other))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "probed " << probed.toDisplayString(true) << " is not nearer "
                                         << expected.toDisplayString(true) << " than " << other.toDisplayString(true);
}

// The alpha byte read back is within `tolerance` of `expected`.
inline ::testing::AssertionResult hasAlphaNear(juce::Colour probed, int expected, int tolerance = 3)
{
    if (std::abs(static_cast<int>(probed.getAlpha()) - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "alpha " << static_cast<int>(probed.getAlpha()) << ", expected " << expected;
}

// A folder next to the test binary, created on first use.
inline juce::File artefactFolder(const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile(name);
    folder.createDirectory();
    return folder;
}

inline ::testing::AssertionResult writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (! stream.openedOk())
        return ::testing::AssertionFailure() << "cannot write " << file.getFullPathName();
    if (! juce::PNGImageFormat().writeImageToStream(image, stream))
        return ::testing::AssertionFailure() << "PNG encoding failed for " << file.getFullPathName();
    return ::testing::AssertionSuccess();
}

// A file-name friendly form of a face code or state name.
inline juce::String artefactName(const juce::String& text)
{
    return text.isEmpty() ? juce::String("empty") : text.replaceCharacters(" ./", "___");
}
} // namespace jorv::qnt::test
