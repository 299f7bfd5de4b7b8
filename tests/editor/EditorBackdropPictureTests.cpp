// The editor's backdrop drawn from its kept picture: the same pixels as
// painting it straight onto the target, on either kind of target, after every
// change of what it is worked out from, whatever colour the context carries,
// and through a scaled context.
#include <gtest/gtest.h>

#include "editor/EditorBackdrop.h"
#include "editor/style/OpaquePicture.h"
#include "editor/style/ThemePalette.h"
#include "support/ImageDifference.h"

#include <functional>
#include <vector>

namespace ui = jorv::qnt::ui;
using ui::ColourSlot;

namespace
{
ui::EditorBackdrop backdropFor(int width, int height, bool playView, const ui::ThemePalette& palette,
                               juce::Rectangle<int> selectedTab)
{
    ui::EditorBackdrop b;
    b.width = width;
    b.height = height;
    b.playView = playView;
    b.surface = ui::colourForSlot(palette, ColourSlot::surface);
    b.panel = ui::colourForSlot(palette, ColourSlot::editorPanel);
    b.panelEdge = ui::colourForSlot(palette, ColourSlot::editorPanelEdge);
    b.text = ui::colourForSlot(palette, ColourSlot::text);
    b.outerBackground = ui::colourForSlot(palette, ColourSlot::outerBackground);
    b.linkedBlob = ui::colourForSlot(palette, ColourSlot::linkedBlob);
    b.selectedTab = selectedTab;
    return b;
}

// A target that already holds something else, as a window's buffer does.
juce::Image targetFor(juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image(format, width, height, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colours::magenta.withAlpha(0.5f), 0.0f, 0.0f, juce::Colours::lime,
                                           (float) width, (float) height, false));
    g.fillAll();
    return image;
}

juce::Image painted(juce::Image::PixelFormat format, const ui::EditorBackdrop& b,
                    const std::function<void(juce::Graphics&)>& paint)
{
    auto image = targetFor(format, b.width, b.height);
    juce::Graphics g(image);
    paint(g);
    return image;
}

} // namespace

TEST(EditorBackdropPicture, EveryChangeOfItsValuesGivesTheSamePixelsAsPaintingStraight)
{
    const auto ocean = ui::oceanThemePalette;
    auto oneEdge = ui::defaultThemePalette;
    ui::colourForSlot(oneEdge, ColourSlot::editorPanelEdge) = juce::Colour(0xff8090a0);
    auto oneBlob = ui::defaultThemePalette;
    ui::colourForSlot(oneBlob, ColourSlot::linkedBlob) = juce::Colour(0xff20e0c0);

    // In this order through one picture, so each case also shows that the
    // picture of the case before does not stand in for it.
    const std::vector<ui::EditorBackdrop> cases {
        backdropFor(1100, 700, true, ui::defaultThemePalette, {}),
        backdropFor(1100, 700, false, ui::defaultThemePalette, { 32, 420, 64, 28 }),
        backdropFor(1100, 700, false, ui::defaultThemePalette, { 32, 470, 64, 28 }),
        backdropFor(1100, 700, false, ui::defaultThemePalette, {}),
        backdropFor(1100, 700, false, ocean, { 32, 470, 64, 28 }),
        backdropFor(1100, 700, false, oneEdge, { 32, 470, 64, 28 }),
        backdropFor(1100, 700, false, oneBlob, { 32, 470, 64, 28 }),
        backdropFor(1320, 860, false, oneBlob, { 32, 470, 64, 28 }),
        backdropFor(1320, 860, true, oneBlob, {}),
    };

    ui::OpaquePicture<ui::EditorBackdrop> picture;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& b = cases[i];
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        {
            const auto straight = painted(format, b, [&](juce::Graphics& g) { ui::paintEditorBackdrop(g, b); });
            const auto fromPicture = painted(format, b, [&](juce::Graphics& g) {
                g.setColour(juce::Colours::red.withAlpha(0.3f)); // whatever the context carries
                picture.draw(g, { 0, 0, b.width, b.height }, b, [&b](juce::Graphics& p) { ui::paintEditorBackdrop(p, b); });
            });
            EXPECT_EQ(firstImageDifference(fromPicture, straight), "") << "case " << i << (format == juce::Image::RGB ? ", RGB" : ", ARGB");
        }
    }
}

// Inside a repaint's clip the pixels of the whole painting (so partial
// repaints leave no seams at their edges), outside it the target untouched.
TEST(EditorBackdropPicture, AClippedRepaintDrawsTheWholePaintingsPixelsInsideItsClipOnly)
{
    const auto b = backdropFor(1100, 700, false, ui::defaultThemePalette, { 32, 420, 64, 28 });
    const juce::Rectangle<int> clip { 300, 200, 180, 90 };
    const auto whole = painted(juce::Image::ARGB, b, [&](juce::Graphics& g) { ui::paintEditorBackdrop(g, b); });
    auto expected = targetFor(juce::Image::ARGB, b.width, b.height);
    expected.clear(clip);
    {
        juce::Graphics g(expected);
        g.drawImage(whole.getClippedImage(clip), clip.toFloat());
    }

    ui::OpaquePicture<ui::EditorBackdrop> picture;
    const auto fromPicture = painted(juce::Image::ARGB, b, [&](juce::Graphics& g) {
        g.reduceClipRegion(clip);
        picture.draw(g, { 0, 0, b.width, b.height }, b, [&b](juce::Graphics& p) { ui::paintEditorBackdrop(p, b); });
    });
    EXPECT_EQ(firstImageDifference(fromPicture, expected), "");
}

TEST(EditorBackdropPicture, AScaledContextGetsThePaintingItselfNotAResampledPicture)
{
    const auto b = backdropFor(550, 350, false, ui::defaultThemePalette, { 32, 250, 64, 28 });
    const auto scaled = [&](const std::function<void(juce::Graphics&)>& paint) {
        auto image = targetFor(juce::Image::ARGB, 2 * b.width, 2 * b.height);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        paint(g);
        return image;
    };
    ui::OpaquePicture<ui::EditorBackdrop> picture;
    const auto straight = scaled([&](juce::Graphics& g) { ui::paintEditorBackdrop(g, b); });
    const auto fromPicture = scaled([&](juce::Graphics& g) {
        picture.draw(g, { 0, 0, b.width, b.height }, b, [&b](juce::Graphics& p) { ui::paintEditorBackdrop(p, b); });
    });
    EXPECT_EQ(firstImageDifference(fromPicture, straight), "");
}
