#pragma once

#include <juce_graphics/juce_graphics.h>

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
            juce::Graphics pictureGraphics(picture);
            pictureGraphics.setOrigin(-area.getPosition());
            paint(pictureGraphics);
            pictureArea = area;
            pictureKey = key;
        }
        juce::Graphics::ScopedSaveState saved(g);
        g.setOpacity(1.0f);
        g.drawImageAt(picture, area.getX(), area.getY());
    }

    // Lets the picture go (it is painted again on the next draw).
    void release() { picture = {}; }

private:
    juce::Image picture;
    juce::Rectangle<int> pictureArea;
    Key pictureKey {};
};
} // namespace jorv::qnt::ui
