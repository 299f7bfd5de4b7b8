// A rounded outline drawn from its kept stroke sets exactly the pixels of
// stroking it afresh: on its first and later draws, at sub-pixel places, for
// thin and thick lines, and through a scaled context whose pixel scale sets
// how finely the corners are flattened.
#include <gtest/gtest.h>

#include "editor/style/RoundedOutline.h"
#include "support/ImageDifference.h"

#include <functional>

namespace ui = jorv::qnt::ui;

namespace
{
juce::Image painted(float scale, const std::function<void(juce::Graphics&)>& paint)
{
    juce::Image image(juce::Image::ARGB, 160, 110, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xff203040));
    g.addTransform(juce::AffineTransform::scale(scale));
    g.setColour(juce::Colour(0xb0e0d0a0));
    paint(g);
    return image;
}

} // namespace

TEST(RoundedOutline, SetsThePixelsOfStrokingTheRoundedRectangle)
{
    struct Case
    {
        juce::Rectangle<float> area;
        float corner, thickness, scale;
    };
    const Case cases[] {
        { { 0.5f, 0.5f, 99.0f, 39.0f }, 6.0f, 1.0f, 1.0f },
        { { 3.0f, 3.0f, 54.0f, 18.0f }, 4.0f, 1.0f, 1.0f },
        { { 1.0f, 1.0f, 120.0f, 70.0f }, 9.5f, 1.8f, 1.0f },
        { { 10.3f, 7.7f, 61.2f, 23.4f }, 11.7f, 1.55f, 1.0f },
        { { 0.5f, 0.5f, 79.0f, 23.0f }, 11.5f, 1.4f, 1.0f },
        { { 0.5f, 0.5f, 79.0f, 53.0f }, 6.0f, 1.0f, 2.0f },
        { { 2.0f, 2.0f, 40.0f, 20.0f }, 3.0f, 1.2f, 1.25f },
        { { 5.0f, 5.0f, 0.0f, 20.0f }, 3.0f, 1.0f, 1.0f },
    };
    for (int pass = 0; pass < 2; ++pass) // the first draw strokes, the second reuses
        for (const auto& c : cases)
        {
            const auto fresh = painted(c.scale, [&](juce::Graphics& g) { g.drawRoundedRectangle(c.area, c.corner, c.thickness); });
            const auto kept = painted(c.scale, [&](juce::Graphics& g) { ui::drawRoundedOutline(g, c.area, c.corner, c.thickness); });
            EXPECT_EQ(firstImageDifference(kept, fresh), "") << c.area.toString() << " corner " << c.corner << " line " << c.thickness
                                                 << " scale " << c.scale << " pass " << pass;
        }
}

TEST(RoundedOutline, ShapesThatDifferOnlyInScaleOrLineDoNotShareAStroke)
{
    const juce::Rectangle<float> area { 4.0f, 4.0f, 70.0f, 40.0f };
    for (const auto& [scale, thickness] : { std::pair { 1.0f, 1.0f }, std::pair { 1.0f, 2.5f }, std::pair { 3.0f, 1.0f },
                                            std::pair { 1.0f, 1.0f } })
    {
        const auto fresh = painted(scale, [&](juce::Graphics& g) { g.drawRoundedRectangle(area, 8.0f, thickness); });
        const auto kept = painted(scale, [&](juce::Graphics& g) { ui::drawRoundedOutline(g, area, 8.0f, thickness); });
        EXPECT_EQ(firstImageDifference(kept, fresh), "") << "scale " << scale << " line " << thickness;
    }
}
