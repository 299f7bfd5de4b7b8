#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A kept picture of a painting that covers its whole area with opaque pixels
// and depends on nothing but a key of plain values: painting it again costs one
// copy of the picture instead of its fills and strokes. The picture is painted
// anew whenever the key or the area changes. Because the painting is opaque, a
// copy of its pixels is exactly what painting it straight onto any target
// would give there; a context that does not draw one picture pixel onto one
// target pixel (a scaled window) gets the painting itself, so no pixel is ever
// resampled. Message thread only.
namespace jorv::qnt::ui
{
// True when `g` draws one unit onto exactly one target pixel.
bool drawsPixelForPixel(juce::Graphics& g) noexcept;

// A picture sorted once into rectangles of one colour, set as plain fills
// (a fraction of a copy's cost per pixel), and the rest, which is copied.
struct PictureRuns
{
    struct Fill
    {
        juce::Rectangle<int> area;
        juce::Colour colour;
    };
    struct Copy
    {
        juce::Image part; // shares the picture's pixels
        juce::Point<int> at;
    };
    std::vector<Fill> fills;
    std::vector<Copy> copies; // together with the fills, every pixel once
};

// Sorts an RGB picture's pixels: long enough runs of one colour become fills.
// The runs are placed for drawing the picture at `origin`.
PictureRuns runsOf(const juce::Image& picture, juce::Point<int> origin);

// Sets every pixel of the picture the runs were sorted from, where they place it.
void drawThroughRuns(juce::Graphics& g, const PictureRuns& runs);

template <typename Key>
class OpaquePicture
{
public:
    // Draws `paint`'s painting of `area` into `g`; `paint(juce::Graphics&)`
    // must fill every pixel of `area` opaquely, from `key` alone.
    template <typename Paint>
    void draw(juce::Graphics& g, juce::Rectangle<int> area, const Key& key, Paint&& paint)
    {
        if (area.isEmpty() || ! drawsPixelForPixel(g))
        {
            paint(g);
            return;
        }
        if (! picture.isValid() || pictureArea != area || ! (pictureKey == key))
        {
            // RGB: the painting is opaque, and an RGB pixel copies onto either
            // kind of target without blending.
            picture = juce::Image(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
            {
                juce::Graphics pictureGraphics(picture);
                pictureGraphics.setOrigin(-area.getPosition());
                paint(pictureGraphics);
            }
            runs = runsOf(picture, area.getPosition());
            pictureArea = area;
            pictureKey = key;
        }
        drawThroughRuns(g, runs);
    }

    // Lets the picture go (it is painted again on the next draw).
    void release()
    {
        picture = {};
        runs = {};
    }

private:
    juce::Image picture;
    PictureRuns runs;
    juce::Rectangle<int> pictureArea;
    Key pictureKey {};
};
} // namespace jorv::qnt::ui
