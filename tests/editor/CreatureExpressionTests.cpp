#include "support/CreatureFixture.h"

namespace jorv::qnt::test
{
namespace
{
using CreatureExpression = CreatureTest;

// At rest: bodyAngle = s (0.05 D - 0.034 Wd + 0.036 spread) + 0.28 s, with s
// -1 on the left and +1 on the right, so its size stays within 0.21..0.366.
TEST_F(CreatureExpression, TheRestingBodyAngleLeansEachSideOutwards)
{
    for (const float delay : { 0.0f, 63.5f, 127.0f })
        for (const float width : { 0.0f, 88.0f, 127.0f })
            for (const float spread : { -1.0f, 0.0f, 0.5f, 1.0f })
            {
                *source = FakeCreatureSource();
                source->parameters["delay"] = delay;
                source->parameters["width"] = width;
                source->setSideValues(0, delay, delay);
                source->taps.effectiveSpreadLeft = source->taps.effectiveSpreadRight = spread;
                auto& p = makePanel();
                p.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
                const float D = delay / 127.0f, Wd = width / 127.0f;
                for (const float s : { -1.0f, 1.0f })
                {
                    const float expected = s * (0.05f * D - 0.034f * Wd + 0.036f * spread) + 0.28f * s;
                    const auto& x = p.expressions[s < 0.0f ? 0 : 1];
                    EXPECT_NEAR(x.bodyAngle, expected, 1.0e-6f) << delay << " " << width << " " << spread;
                    EXPECT_GE(std::abs(x.bodyAngle), 0.21f - 1.0e-6f);
                    EXPECT_LE(std::abs(x.bodyAngle), 0.366f + 1.0e-6f);
                }
            }
}

TEST_F(CreatureExpression, WithoutAudioModulationOrTapsTheExpressionRests)
{
    auto& p = makePanel();
    p.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
    for (const auto& x : p.expressions)
    {
        EXPECT_EQ(x.transient, 0.0f);
        EXPECT_EQ(x.energyLevel, 0.0f);
        EXPECT_EQ(x.motion, 0.0f);
        EXPECT_EQ(x.tapPresence, 0.0f);
        EXPECT_EQ(x.tapGlow, 0.0f);
        EXPECT_EQ(x.morphX, 0.5f);
        EXPECT_EQ(x.morphY, 0.5f);
        EXPECT_EQ(x.tapLeanX, 0.0f);
        EXPECT_EQ(x.tapLeanY, 0.0f);
    }
    // Default patch worked by hand: depth 42, mix 100, no level.
    const float Dp = 42.0f / 127.0f, M = 100.0f / 127.0f, W = std::pow(M, 0.72f);
    EXPECT_NEAR(p.expressions[0].fullness, 0.14f * Dp + (0.46f + 0.24f * M) * W, 1.0e-5f);
    // highpass 0, input filter 127, input highpass 0, lowpass 112.
    EXPECT_NEAR(p.expressions[0].filterShape, 0.22f + 0.16f * (1.0f - 112.0f / 127.0f), 1.0e-5f);
}

// The two sides of a linked patch differ only where the side's sign enters:
// bodyAngle and the balance term of the horizontal gaze.
TEST_F(CreatureExpression, ALinkedPatchsSidesDifferOnlyInTheSignedTerms)
{
    source->activity = { 0.2f, 0.1f, 0.3f, 0.4f, 0.6f, 0.3f, 0.2f, -0.3f, true };
    auto& p = makePanel();
    p.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
    const auto& l = p.expressions[0];
    const auto& r = p.expressions[1];
    const float same[][2] { { l.arousal, r.arousal }, { l.transient, r.transient }, { l.energyLevel, r.energyLevel },
                            { l.fullness, r.fullness }, { l.tension, r.tension }, { l.filterShape, r.filterShape },
                            { l.resonance, r.resonance }, { l.balance, r.balance }, { l.motion, r.motion },
                            { l.motionDrive, r.motionDrive }, { l.tapPresence, r.tapPresence }, { l.tapGlow, r.tapGlow },
                            { l.tapSpread, r.tapSpread }, { l.tapSkew, r.tapSkew }, { l.morphX, r.morphX }, { l.morphY, r.morphY },
                            { l.lowGlow, r.lowGlow }, { l.highGlow, r.highGlow }, { l.gazeY, r.gazeY }, { l.glow, r.glow },
                            { l.sparkle, r.sparkle }, { l.throb, r.throb }, { l.tapLeanX, r.tapLeanX }, { l.tapLeanY, r.tapLeanY } };
    for (size_t i = 0; i < std::size(same); ++i)
        EXPECT_EQ(same[i][0], same[i][1]) << "field " << i;
    EXPECT_EQ(l.bodyAngle, -r.bodyAngle);
    // gx differs by 2 x (0.3 balance + 0.2 x 0.28) between the sides.
    EXPECT_NEAR(r.gazeX - l.gazeX, 2.0f * (0.3f * 0.6f + 0.2f * r.bodyAngle), 1.0e-5f);
}

// Modulation activity: a delta under 0.006 of the range counts nothing, one
// of 0.16 or more counts fully; motion = count / 12 x 4.2.
TEST_F(CreatureExpression, SmallModulationDeltasAddNoActivity)
{
    const float mid = 0.006f + 0.154f * 0.5f; // smoothstep 0.5
    const struct { float delta, motion; } cases[] {
        { 0.005f, 0.0f }, { 0.006f, 0.0f }, { mid, 0.5f / 12.0f * 4.2f }, { 0.16f, 4.2f / 12.0f }, { -0.3f, 4.2f / 12.0f },
    };
    for (const auto& c : cases)
    {
        *source = FakeCreatureSource();
        source->block.valid = true;
        source->block.xyModulated = { 63.5f, 63.5f };
        for (size_t i = 0; i < 12; ++i)
            source->block.coreBase[i] = source->block.coreModulated[i] = 60.0f;
        source->block.coreModulated[6] = 60.0f + c.delta * 127.0f;
        auto& p = makePanel();
        p.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
        EXPECT_NEAR(p.expressions[0].motion, c.motion, 2.0e-4f) << c.delta;
        // lowpass drives with weight 0.45: R / 12 x 3.2.
        EXPECT_NEAR(p.expressions[1].motionDrive, std::clamp(0.45f * c.delta / 12.0f * 3.2f, -1.0f, 1.0f), 2.0e-5f) << c.delta;
    }
}
} // namespace
} // namespace jorv::qnt::test
