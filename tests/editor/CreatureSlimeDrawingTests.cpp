#include "support/CreatureFixture.h"
#include "support/FillRecorder.h"
#include "support/RenderProbes.h"

namespace jorv::qnt::test
{
namespace
{
constexpr float fullTurn = 6.283185307f;

class SlimeDrawing : public CreatureTest
{
protected:
    // The left side's slime drawn alone into a blank image, every fill kept.
    std::vector<juce::ColourGradient> drawLeftSlime(float opacity, juce::Image& image)
    {
        FillRecorder recorder(image);
        {
            juce::Graphics g(recorder);
            panel->drawSlimeField(g, 0, panel->bodyBounds[0], panel->bodyCentres[0], juce::Colour(0xff4080c0), opacity, 0.3f, 0.2f, 1.0f);
        }
        return recorder.gradients();
    }

    void build()
    {
        hearAllTaps(0.5f);
        auto& p = makePanel();
        p.setSize(660, 460);
        p.rebuildModel(juce::Rectangle<float>(1.0f, 1.0f, 658.0f, 458.0f));
        p.updateSlimeFields(1.0f / 60.0f);
        p.updateSlimeFields(1.0f / 60.0f);
    }
};

// The film and three bands, two with visual access, the film 0.7 times as strong.
TEST_F(SlimeDrawing, VisualAccessDrawsTwoBandsAndAFainterFilm)
{
    build();
    auto image = blankImage(660, 460);
    const auto plain = drawLeftSlime(1.0f, image);
    panel->visualAccessibilityMode = true;
    const auto access = drawLeftSlime(1.0f, image);
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(access.size(), 3u);
    const int plainAlpha = plain[0].getColour(0).getAlpha(), accessAlpha = access[0].getColour(0).getAlpha();
    EXPECT_GT(plainAlpha, 10);
    EXPECT_NEAR(accessAlpha, 0.7f * (float) plainAlpha, 1.0f);
    // Each band is clear at both ends of its axis.
    for (size_t i = 1; i < plain.size(); ++i)
    {
        EXPECT_EQ(plain[i].getNumColours(), 5);
        EXPECT_EQ(plain[i].getColour(0).getAlpha(), 0);
        EXPECT_EQ(plain[i].getColour(4).getAlpha(), 0);
    }
}

// At opacity 0 the film and bands are filled fully transparent.
TEST_F(SlimeDrawing, NoOpacityLeavesNoMark)
{
    build();
    auto image = blankImage(660, 460);
    const auto fills = drawLeftSlime(0.0f, image);
    EXPECT_EQ(fills.size(), 4u);
    for (const auto& gradient : fills)
        for (int i = 0; i < gradient.getNumColours(); ++i)
            EXPECT_EQ(gradient.getColour(i).getAlpha(), 0);
    EXPECT_TRUE(isBlank(image));
}

// The slime reads its rings by angle: 2 pi reads entry 0, a negative angle the
// ring's end, and between two entries the value runs straight.
TEST(SlimeRing, AnglesWrapOntoTheRing)
{
    std::array<float, SlimeField::numPoints> ring {};
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = (float) i;
    const float step = fullTurn / 128.0f;
    const struct { float angle; float expected; } cases[] {
        { 0.0f, 0.0f },
        { fullTurn, 0.0f },
        { 10.5f * step, 10.5f },
        { fullTurn + 3.0f * step, 3.0f },
        { -0.5f * step, 63.5f }, // halfway from entry 127 back to entry 0
        { -2.0f * step, 126.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ui::creature::sampleRing(ring, c.angle), c.expected, 2.0e-3f) << c.angle;

    std::array<juce::Point<float>, SlimeField::numPoints> points {};
    points[5] = { 10.0f, -4.0f };
    const auto p = ui::creature::sampleRing(points, 4.25f * step);
    EXPECT_NEAR(p.x, 2.5f, 1.0e-3f);
    EXPECT_NEAR(p.y, -1.0f, 1.0e-3f);
}
} // namespace
} // namespace jorv::qnt::test
