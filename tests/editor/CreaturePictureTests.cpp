/*
 * Renders the creature panel into images and judges it by single pixels or by comparing whole
 * pictures. A test sets up the fake source, makes the panel, sets its clock or display mode, then
 * renders; later changes to the source reach the panel through refreshFromProcessor(). The picture
 * test compares nothing with stored images: it checks that each file is written and that the
 * outlines are finite.
 */
#include "support/CreatureFixture.h"
#include "support/RenderProbes.h"

namespace jorv::qnt::test
{
namespace
{
class CreaturePicture : public CreatureTest
{
protected:
    juce::Image render() { return renderPanel(); }

    juce::Colour at(const juce::Image& image, juce::Point<float> p) const { return image.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y)); }

    // Scans the size of a only, so both images must have the same size for the answer to mean
    // equality.
    static bool identical(const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }
};

// The pictures a person looks at, at a fixed clock.
TEST_F(CreaturePicture, PicturesOfTheCreature)
{
    const auto folder = artefactFolder("creature");
    // visualAccess stands apart from set because it belongs to the panel, which is made only after
    // the source is filled.
    const struct { const char* name; std::function<void(FakeCreatureSource&)> set; bool visualAccess; } cases[] {
        { "rest", [](FakeCreatureSource&) {}, false },
        { "loud", [](FakeCreatureSource& s) { s.activity = { 0.5f, 0.6f, 0.7f, 0.9f, 0.3f, 0.5f, 0.3f, 0.2f, true }; }, false },
        { "visual-access", [](FakeCreatureSource&) {}, true },
        { "mirrored", [](FakeCreatureSource& s) { s.mirrored = true; }, false },
        { "mix-0", [](FakeCreatureSource& s) { s.parameters["mix"] = 0.0f; }, false },
        { "mix-127", [](FakeCreatureSource& s) { s.parameters["mix"] = 127.0f; }, false },
        { "feedback", [](FakeCreatureSource& s) { s.parameters["feedback"] = 96.0f; s.setSideValues(3, 96.0f, 70.0f); }, false },
    };
    // Each case starts from a fresh source, so mirrored or a mix of 0 cannot leak into the next
    // picture.
    for (const auto& c : cases)
    {
        *source = FakeCreatureSource();
        hearAllTaps(0.3f);
        c.set(*source);
        auto& p = makePanel();
        p.visualAccessibilityMode = c.visualAccess;
        p.animationTime = 2.0f;
        const auto image = render();
        EXPECT_TRUE(writePng(image, folder.getChildFile(juce::String(c.name) + ".png")));
        EXPECT_TRUE(outlinesFinite());
    }
}

// The left body takes the hue of leftBlob, the right body of rightBlob; the
// mirror swaps where they stand; a hue change shows at the next paint.
TEST_F(CreaturePicture, EachBodyTakesTheHueOfItsSidesBlobColour)
{
    setBlobColours(juce::Colour(0xFFFF0000), juce::Colour(0xFF0000FF));
    auto& p = makePanel();
    auto image = render();
    // Copied before the mirror is switched, so the later checks read the same two places and see
    // the colours swap there.
    const auto leftSpot = p.bodyCentres[0], rightSpot = p.bodyCentres[1];
    ASSERT_GT(rightSpot.x - leftSpot.x, 100.0f);
    // Comparing channels tests the hue alone; shading may change the exact colour.
    EXPECT_GT(at(image, leftSpot).getRed(), at(image, leftSpot).getBlue());
    EXPECT_GT(at(image, rightSpot).getBlue(), at(image, rightSpot).getRed());

    source->mirrored = true;
    p.refreshFromProcessor();
    image = render();
    EXPECT_GT(at(image, leftSpot).getBlue(), at(image, leftSpot).getRed());
    EXPECT_GT(at(image, rightSpot).getRed(), at(image, rightSpot).getBlue());

    source->mirrored = false;
    p.refreshFromProcessor();
    // Set after the refresh on purpose: the following paint has to pick up the new colour without
    // another one.
    setBlobColours(juce::Colour(0xFF00FF00), juce::Colour(0xFF0000FF));
    image = render();
    EXPECT_GT(at(image, leftSpot).getGreen(), at(image, leftSpot).getRed());
    EXPECT_GT(at(image, leftSpot).getGreen(), at(image, leftSpot).getBlue());
}

// Visual access draws the split between the sides and a stronger frame.
TEST_F(CreaturePicture, VisualAccessDrawsTheCentreLineAndAStrongerFrame)
{
    auto& p = makePanel();
    const auto plain = render();
    p.visualAccessibilityMode = true;
    const auto access = render();
    const auto text = ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::text);
    // Fixed pixels, tied to the size render() draws at: this one must lie on the line between the
    // sides, the other on the left edge.
    const juce::Point<float> onLine { 330.0f, 40.0f };
    EXPECT_LT(colourDistance(at(access, onLine), text), colourDistance(at(plain, onLine), text));
    const juce::Point<float> onFrame { 0.0f, 230.0f };
    EXPECT_GT(at(access, onFrame).getAlpha(), at(plain, onFrame).getAlpha());
}

// The same tick paints the same picture; the next tick moves it.
TEST_F(CreaturePicture, AFrameDependsOnlyOnItsTick)
{
    hearAllTaps();
    auto& p = makePanel();
    p.animationTime = 1.0f;
    const auto first = render();
    const auto again = render();
    EXPECT_TRUE(identical(first, again));
    // One tick of a 60 Hz clock; without this half of the test, a frozen picture would pass too.
    p.animationTime += 1.0f / 60.0f;
    p.refreshFromProcessor();
    const auto next = render();
    EXPECT_FALSE(identical(first, next));
}
} // namespace
} // namespace jorv::qnt::test
