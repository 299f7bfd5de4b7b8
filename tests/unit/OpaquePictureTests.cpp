// A kept opaque picture drawn as fills of its one-colour runs plus copies of
// the rest: every pixel of the painting lands where painting it straight puts
// it, on either kind of target, at any place, whatever runs of one colour
// (long, short, stacked or ragged) the painting holds; through a clip, the
// whole painting's pixels inside it (no seams at a partial repaint's edges)
// and the target untouched outside it.
#include <gtest/gtest.h>

#include "editor/style/OpaquePicture.h"
#include "support/ImageDifference.h"

#include <cstring>
#include <functional>

namespace ui = jorv::qnt::ui;

namespace
{
struct Key
{
    int variant = 0;
    bool operator==(const Key& other) const noexcept { return variant == other.variant; }
};

// Runs around every threshold: stripes 1 to 12 px wide, a ragged edge, blocks
// of one colour just above and below the smallest fill, noise, and antialiased
// shapes over all of it.
void paintMixture(juce::Graphics& g, juce::Rectangle<int> area, int variant)
{
    juce::Random random(17 + variant);
    g.setColour(juce::Colour(0xff203040).withRotatedHue(0.1f * (float) variant));
    g.fillRect(area);
    int x = area.getX() + 3;
    for (int w = 1; w <= 12 && x < area.getRight(); ++w)
    {
        g.setColour(juce::Colour(0xff000000 | (0x101010u * (juce::uint32) w)));
        g.fillRect(x, area.getY() + 2, w, area.getHeight() / 3);
        x += w + 1;
    }
    for (int y = area.getY() + area.getHeight() / 2; y < area.getBottom() - 4; ++y)
    {
        g.setColour(juce::Colour(0xffe0c070));
        g.fillRect(area.getX() + 5, y, 20 + random.nextInt(40), 1);
    }
    g.setColour(juce::Colour(0xff708090));
    g.fillRect(area.getCentreX(), area.getY() + 4, 11, 11); // 121 px
    g.fillRect(area.getCentreX() + 14, area.getY() + 4, 12, 11); // 132 px
    for (int i = 0; i < 400; ++i)
    {
        g.setColour(juce::Colour(0xff000000 | (juce::uint32) random.nextInt(0xffffff)));
        g.fillRect(area.getRight() - 30 + random.nextInt(24), area.getY() + 20 + random.nextInt(24), 1, 1);
    }
    g.setColour(juce::Colours::white.withAlpha(0.35f));
    g.fillRoundedRectangle(area.toFloat().reduced(9.3f), 7.0f);
    g.setColour(juce::Colours::orange);
    g.drawEllipse(area.toFloat().withSizeKeepingCentre(61.0f, 37.0f), 1.7f);
}

juce::Image targetFor(juce::Image::PixelFormat format, juce::Rectangle<int> bounds)
{
    juce::Image image(format, bounds.getWidth(), bounds.getHeight(), true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colours::magenta.withAlpha(0.5f), 0.0f, 0.0f, juce::Colours::lime,
                                           (float) bounds.getWidth(), (float) bounds.getHeight(), false));
    g.fillAll();
    return image;
}

juce::Image painted(juce::Image::PixelFormat format, juce::Rectangle<int> bounds, juce::Rectangle<int> clip,
                    const std::function<void(juce::Graphics&)>& paint)
{
    auto image = targetFor(format, bounds);
    juce::Graphics g(image);
    g.reduceClipRegion(clip);
    paint(g);
    return image;
}

} // namespace

TEST(OpaquePicture, DrawnThroughItsRunsGivesThePaintingsPixelsAnywhereThroughAnyClip)
{
    const juce::Rectangle<int> target { 0, 0, 260, 170 };
    struct Case
    {
        juce::Rectangle<int> area, clip;
        int variant;
    };
    // Through one picture in this order: moved, repainted and clipped in turn.
    const Case cases[] {
        { { 0, 0, 260, 170 }, { 0, 0, 260, 170 }, 0 },
        { { 37, 23, 190, 120 }, { 0, 0, 260, 170 }, 0 },
        { { 37, 23, 190, 120 }, { 50, 31, 97, 64 }, 0 },
        { { 37, 23, 190, 120 }, { 0, 0, 260, 170 }, 1 },
        { { 5, 41, 241, 99 }, { 120, 0, 9, 170 }, 1 },
    };
    ui::OpaquePicture<Key> picture;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        {
            auto straight = painted(format, target, target, [&](juce::Graphics& g) { paintMixture(g, c.area, c.variant); });
            {
                const auto untouched = targetFor(format, target);
                const juce::Image::BitmapData from(untouched, juce::Image::BitmapData::readOnly);
                juce::Image::BitmapData to(straight, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < target.getHeight(); ++y)
                    for (int x = 0; x < target.getWidth(); ++x)
                        if (! c.clip.contains(x, y))
                            std::memcpy(to.getPixelPointer(x, y), from.getPixelPointer(x, y), (size_t) from.pixelStride);
            }
            const auto fromPicture = painted(format, target, c.clip, [&](juce::Graphics& g) {
                g.setColour(juce::Colours::red.withAlpha(0.3f)); // whatever the context carries
                picture.draw(g, c.area, Key { c.variant }, [&c](juce::Graphics& p) { paintMixture(p, c.area, c.variant); });
            });
            EXPECT_EQ(firstImageDifference(fromPicture, straight), "") << "case " << i << (format == juce::Image::RGB ? ", RGB" : ", ARGB");
        }
    }
}

TEST(OpaquePicture, RunsCoverEveryPixelOnceAndFillOnlyOneColourEach)
{
    juce::Image image(juce::Image::RGB, 190, 120, false);
    {
        juce::Graphics g(image);
        paintMixture(g, image.getBounds(), 0);
    }
    const juce::Point<int> origin { 37, 23 };
    const auto runs = ui::runsOf(image, origin);
    ASSERT_FALSE(runs.fills.empty());

    std::vector<int> cover((size_t) (image.getWidth() * image.getHeight()), 0);
    const auto mark = [&](juce::Rectangle<int> placed) {
        const auto local = placed - origin;
        ASSERT_TRUE(image.getBounds().contains(local)) << local.toString();
        for (int y = local.getY(); y < local.getBottom(); ++y)
            for (int x = local.getX(); x < local.getRight(); ++x)
                ++cover[(size_t) (y * image.getWidth() + x)];
    };
    for (const auto& fill : runs.fills)
    {
        mark(fill.area);
        const auto local = fill.area - origin;
        for (int y = local.getY(); y < local.getBottom(); ++y)
            for (int x = local.getX(); x < local.getRight(); ++x)
                ASSERT_EQ(image.getPixelAt(x, y).getARGB(), fill.colour.getARGB()) << x << "," << y;
    }
    for (const auto& copy : runs.copies)
        mark(copy.part.getBounds() + copy.at);
    for (size_t i = 0; i < cover.size(); ++i)
        ASSERT_EQ(cover[i], 1) << "pixel " << (int) i % image.getWidth() << "," << (int) i / image.getWidth();
}
