/*
 * Checks where the creature's bodies, outlines and tap peaks land, against numbers worked by hand
 * or against a second panel with one input changed. The panel tests write parameters, side values
 * and taps into the fixture's shared source, make a panel, call rebuildModel with an area and read
 * the points it leaves behind. The inputs have to be in place before makePanel, because a panel
 * takes the first values exactly but glides toward later ones. Tests that loop over cases reset
 * the source each time so nothing carries over. The last test needs no panel and calls the
 * influence function directly.
 */
#include "support/CreatureFixture.h"

#include "editor/creature/CreatureOutline.h"

#include <limits>

namespace jorv::qnt::test
{
namespace
{
using CreatureGeometry = CreatureTest;
constexpr float pi = 3.14159265f;

TEST_F(CreatureGeometry, LanesAndTheMirrorPlaceTheBodyCentres)
{
    // The shares are offsets from the common centre as fractions of the width. Lane 63.5 is the
    // middle, and the same lane value moves the two sides in opposite directions. Lane 31.75 lies
    // halfway to 0, so it gives half of 0.28; mirroring flips both signs.
    const struct { float laneLeft, laneRight; bool mirrored; float leftShare, rightShare; } cases[] {
        { 63.5f, 63.5f, false, 0.0f, 0.0f },  { 0.0f, 0.0f, false, -0.28f, 0.28f }, { 0.0f, 0.0f, true, 0.28f, -0.28f },
        { 127.0f, 127.0f, false, 0.28f, -0.28f }, { 31.75f, 63.5f, false, -0.14f, 0.0f },
    };
    for (const auto& c : cases)
        for (const auto size : { juce::Point<float>(600.0f, 400.0f), juce::Point<float>(1318.0f, 500.0f) })
        {
            *source = FakeCreatureSource();
            source->setLanes(c.laneLeft, c.laneRight);
            source->mirrored = c.mirrored;
            auto& p = makePanel();
            p.rebuildModel({ 1.0f, 1.0f, size.x, size.y });
            // At width 600 this is 325, so lanes at 0 put the left body at 325 - 168 = 157 and the
            // right one at 493. The area starts at 1 here and at 0 in the next test, yet both
            // expect an offset of 25: the centre follows the size, not the origin.
            const float X = size.x / 2.0f + 25.0f;
            EXPECT_NEAR(p.bodyCentres[0].x, X + c.leftShare * size.x, 1.0e-3f) << c.laneLeft << " " << c.mirrored;
            EXPECT_NEAR(p.bodyCentres[1].x, X + c.rightShare * size.x, 1.0e-3f) << c.laneRight << " " << c.mirrored;
            // Delay 54 lowers both: H / 2 + 19 + 0.08 H x 54 / 127.
            EXPECT_NEAR(p.bodyCentres[0].y, size.y / 2.0f + 19.0f + 0.08f * size.y * 54.0f / 127.0f, 1.0e-3f);
        }
}

// One outline point worked by hand: mix 127, output 127, everything else 0,
// lanes centred. rs = 0.96 r0, Rx = 1.06 rs, tilt psi = 0.04 s; at angle 0
// the radius factor is 1 and the width bulge 1 + 0.13 x 0.35.
TEST_F(CreatureGeometry, AnOutlinePointWorkedByHand)
{
    for (auto& entry : source->parameters)
        entry.second = 0.0f;
    source->parameters["mix"] = 127.0f;
    source->parameters["outputGain"] = 127.0f;
    // Delay, depth, speed and feedback have side values apart from the parameters, so zeroing the
    // parameters alone would leave them in play. Index 4, the lane, is left out because 0 there
    // would push the bodies off centre.
    for (size_t c = 0; c < 4; ++c)
        source->setSideValues(c, 0.0f, 0.0f);
    source->setLanes(63.5f, 63.5f);
    auto& p = makePanel();
    const float W = 600.0f, H = 400.0f;
    p.rebuildModel({ 0.0f, 0.0f, W, H });
    // The tighter dimension decides: 0.135 x 600 = 81 against 0.265 x 400 = 106, so r0 is 81 and a
    // comes to about 86.18.
    const float r0 = std::min(0.135f * W, 0.265f * H);
    const float a = 1.06f * 0.96f * r0 * (1.0f + 0.13f * 0.35f);
    const juce::Point<float> centre { W / 2.0f + 25.0f, H / 2.0f + 19.0f };
    for (int side = 0; side < 2; ++side)
    {
        // The sides tilt in opposite directions. Around the centre (325, 219) both points have x
        // near 411.11, while y is about 215.55 on the left and 222.45 on the right.
        const float psi = (side == 0 ? -1.0f : 1.0f) * 0.04f;
        const auto point = p.bodyOutlinePoints[(size_t) side][0];
        EXPECT_NEAR(point.x, centre.x + a * std::cos(psi), 2.0e-3f) << side;
        EXPECT_NEAR(point.y, centre.y + a * std::sin(psi), 2.0e-3f) << side;
    }
}

// Output 0 shrinks the creature to the size factor's floor: with mix 0 the
// factor is 0.22 against 0.88 at full output, and nothing else changes.
TEST_F(CreatureGeometry, MixAndOutputAtZeroShrinkToTheFloor)
{
    source->parameters["mix"] = 0.0f;
    source->parameters["outputGain"] = 127.0f;
    auto& loud = makePanel();
    loud.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
    // Copied, so the comparison does not depend on the first panel once a second one is made. The
    // centre is reused for the quiet panel, so a body that moved with the output would fail too.
    const auto fullPoints = loud.bodyOutlinePoints;
    const auto centre = loud.bodyCentres[0];
    source->parameters["outputGain"] = 0.0f;
    auto& quiet = makePanel();
    quiet.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
    for (int k : { 0, 17, 64, 100 })
        EXPECT_NEAR(quiet.bodyOutlinePoints[0][(size_t) k].getDistanceFrom(centre),
                    0.25f * fullPoints[0][(size_t) k].getDistanceFrom(centre), 1.0e-3f)
            << k;
}

TEST_F(CreatureGeometry, TheTapCountFieldLimitsThePeaks)
{
    // The field acts as a switch, not a proportion: 0.0005 still counts as off, and 0.5 already
    // gives all six.
    const struct { float twelveTap; int perSide; } cases[] { { 0.0f, 3 }, { 0.0005f, 3 }, { 0.5f, 6 }, { 1.0f, 6 } };
    for (const auto& c : cases)
    {
        *source = FakeCreatureSource();
        hearAllTaps();
        source->taps.twelveTap = c.twelveTap;
        auto& p = makePanel();
        p.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
        int counts[2] {};
        for (const auto& peak : p.tapPeaks)
            if (peak.present)
                ++counts[peak.side];
        EXPECT_EQ(counts[0], c.perSide) << c.twelveTap;
        EXPECT_EQ(counts[1], c.perSide) << c.twelveTap;
        // Taps 0 to 5 belong to the left and 6 to 11 to the right. With three a side, 0, 1, 2 and
        // 6, 7, 8 are present.
        for (int t = 0; t < 12; ++t)
            EXPECT_EQ(p.tapPeaks[(size_t) t].present, t % 6 < c.perSide) << t;
    }
}

TEST_F(CreatureGeometry, GrabRadiiStayWithinElevenToThirtyFour)
{
    for (const auto size : { juce::Point<float>(40.0f, 30.0f), juce::Point<float>(600.0f, 400.0f), juce::Point<float>(3000.0f, 2000.0f) })
        for (const float level : { 0.01f, 1.0f })
        {
            *source = FakeCreatureSource();
            hearAllTaps(level);
            source->parameters["feedback"] = 127.0f;
            source->setSideValues(3, 127.0f, 127.0f);
            auto& p = makePanel();
            p.rebuildModel({ 0.0f, 0.0f, size.x, size.y });
            for (const auto& peak : p.tapPeaks)
                if (peak.present)
                {
                    EXPECT_GE(peak.radius, 11.0f);
                    EXPECT_LE(peak.radius, 34.0f);
                }
            // Only the 40 x 30 area has an exact expectation, the lower limit itself; -1 means
            // that just the range is checked.
            const float expectedSmall = size.x < 100.0f ? 11.0f : -1.0f;
            if (expectedSmall > 0.0f)
                EXPECT_EQ(p.tapPeaks[0].radius, expectedSmall);
        }
}

// Feedback 0 raises no tap spikes: the outline with every tap heard equals
// the outline with none.
TEST_F(CreatureGeometry, FeedbackZeroRaisesNoTapSpikes)
{
    source->parameters["feedback"] = 0.0f;
    source->setSideValues(3, 0.0f, 0.0f);
    auto& bare = makePanel();
    bare.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
    const auto bareRest = bare.bodyRestPoints;
    hearAllTaps();
    auto& tapped = makePanel();
    tapped.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
    // Without this, absent taps would make the comparison below pass while proving nothing.
    ASSERT_TRUE(tapped.tapPeaks[0].present);
    for (size_t s = 0; s < 2; ++s)
        for (size_t k = 0; k < 128; ++k)
            EXPECT_NEAR(tapped.bodyRestPoints[s][k].getDistanceFrom(bareRest[s][k]), 0.0f, 1.0e-3f) << s << " " << k;

    // With feedback the same taps do raise the skin.
    source->parameters["feedback"] = 127.0f;
    source->setSideValues(3, 127.0f, 127.0f);
    auto& spiky = makePanel();
    spiky.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
    // The largest shift over the outline counts, since spikes need not move every point.
    float moved = 0.0f;
    for (size_t k = 0; k < 128; ++k)
        moved = std::max(moved, spiky.bodyRestPoints[0][k].getDistanceFrom(bareRest[0][k]));
    EXPECT_GT(moved, 5.0f);
}

// Without a pull the pulled and unpulled points coincide; a hovered tap pulls.
TEST_F(CreatureGeometry, WithoutPullsBothPointSetsCoincide)
{
    hearAllTaps();
    auto& p = makePanel();
    p.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
    EXPECT_EQ(p.bodyOutlinePoints, p.bodyRestPoints);
    for (const auto& peak : p.tapPeaks)
        if (peak.present)
            EXPECT_EQ(peak.peakPoint, peak.restPoint);

    // The pointer sits exactly on the resting peak, so hovering must pull even at zero distance.
    // The points change only when rebuildModel runs again.
    p.hoverTapIndex = 0;
    p.lastMousePosition = p.tapPeaks[0].restPoint;
    p.rebuildModel({ 0.0f, 0.0f, 600.0f, 400.0f });
    EXPECT_NE(p.tapPeaks[0].peakPoint, p.tapPeaks[0].restPoint);
}

TEST_F(CreatureGeometry, OutlinesStayFiniteAtAnySizeAndInput)
{
    const float huge = 1.0e9f, nan = std::numeric_limits<float>::quiet_NaN();
    const juce::Rectangle<float> areas[] { {}, { 0.0f, 0.0f, 40.0f, 30.0f }, { 0.0f, 0.0f, 3000.0f, 2000.0f } };
    for (int extreme = 0; extreme < 3; ++extreme)
        for (const auto& area : areas)
        {
            *source = FakeCreatureSource();
            hearAllTaps();
            if (extreme > 0)
            {
                // Pass 0 keeps ordinary inputs; passes 1 and 2 use the two signs, with the sides
                // set to opposite extremes.
                const float v = extreme == 1 ? huge : -huge;
                for (auto& entry : source->parameters)
                    entry.second = v;
                for (size_t c = 0; c < 5; ++c)
                    source->setSideValues(c, v, -v);
                source->activity = { huge, huge, huge, huge, huge, huge, huge, huge, true };
                source->block.valid = true;
                source->block.coreModulated.fill(v);
                source->block.xyModulated.fill(v);
                source->taps.spread = source->taps.skew = v;
                source->taps.taps[3].delayMs = nan;
                source->taps.taps[4].polarity = -huge;
            }
            auto& p = makePanel();
            // An active drag brings the pull into the outline as well, with a gesture point that
            // lies outside the smaller areas.
            p.dragMoved = true;
            p.dragStrength = 1.0f;
            p.dragEnergy = 1.0f;
            p.gesturePoint = { 200.0f, 100.0f };
            // Several ticks, because smoothed values carry over and a bad one could surface only
            // later.
            for (int tick = 0; tick < 3; ++tick)
            {
                p.refreshFromProcessor();
                p.rebuildModel(area);
                EXPECT_TRUE(outlinesFinite()) << extreme << " " << area.toString();
                EXPECT_TRUE(p.bodyBounds[0].isFinite());
            }
        }
}

// Where each core control owns the skin, worked from its profile.
TEST(CreatureInfluence, EachControlOwnsItsHomeAngle)
{
    // Falloff from a home angle: 1 at distance 0 and about 0.37 at distance w.
    const auto G = [](float d, float w) { return std::exp(-(d / w) * (d / w)); };
    // Distance is measured the short way round the circle. For core 0 on the right, home is 0.18,
    // so 2 pi - 0.18 is only 0.36 away and gives about 0.825. Core -1 stands for no control and
    // must yield 0.
    const struct { int core, side; float angle, expected; } cases[] {
        { 3, 0, 0.0f, 1.0f },
        { 3, 1, pi, 0.58f + 0.42f * G(pi, 2.0f * pi) },
        { 1, 0, 1.5f * pi, 1.0f },
        { 1, 1, 0.5f * pi, 0.34f + 0.66f * G(pi, 1.18f) },
        { 0, 0, pi - 0.18f, 1.0f },
        { 0, 1, 0.18f, 1.0f },
        { 0, 1, 2.0f * pi - 0.18f, G(0.36f, 0.82f) },
        { 4, 0, pi + 0.08f, 1.0f },
        { 4, 1, 2.0f * pi - 0.08f, 1.0f },
        { 5, 0, 0.0f, 1.0f },
        { 5, 1, pi, 1.0f },
        { 8, 1, pi, 0.56f + 0.34f * G(0.5f * pi, 0.9f) },
        { 10, 0, 0.5f * pi, 0.48f * G(0.5f * pi, 0.68f) + 0.42f },
        { 7, 0, 1.5f * pi, G(pi, 0.66f) },
        { 11, 0, 0.0f, 0.0f },
        { -1, 1, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ui::creature::targetInfluenceForCore(c.core, c.side, c.angle), c.expected, 2.0e-5f)
            << c.core << " side " << c.side << " at " << c.angle;
}
} // namespace
} // namespace jorv::qnt::test
