#include "editor/creature/CreatureMaths.h"
#include "support/CreatureFixture.h"
#include "support/TestNumbers.h"

#include <vector>

namespace jorv::qnt::test
{
namespace
{
constexpr float tick = 1.0f / 60.0f;
constexpr float turn = 6.283185307f;

// Every number a field holds, in member order, so two fields compare to the bit.
std::vector<std::uint32_t> fieldBits(const SlimeField& f)
{
    std::vector<float> v { f.pull.x, f.pull.y, f.masterPhase, f.stickiness, f.energy, f.damping, f.lean, f.ripple, f.agitation,
                           f.pulse, f.squeeze, f.twist, f.excitation, f.lastDelay, f.lastDepth, f.lastSpeed, f.lastFeedback,
                           f.lastWidth, f.lastArea, f.lastOrientation, f.lastSpread, f.lastSkew, f.drift.x, f.drift.y };
    for (const auto& p : f.trail)
    {
        v.push_back(p.x);
        v.push_back(p.y);
    }
    v.insert(v.end(), f.trailEnergy.begin(), f.trailEnergy.end());
    v.push_back(f.trailReady ? 1.0f : 0.0f);
    v.push_back(f.historyReady ? 1.0f : 0.0f);
    v.push_back(f.orientationReady ? 1.0f : 0.0f);
    std::vector<std::uint32_t> bits;
    for (float x : v)
        bits.push_back(bitsOf(x));
    return bits;
}

class SlimeFieldTest : public CreatureTest
{
protected:
    // Both sides' control values (plain 0..127, core order) as the step reads them.
    void setControls(std::array<float, 12> values)
    {
        panel->leftCoreValues = values;
        panel->rightCoreValues = values;
    }

    // The left side's outline as an ellipse of half-axes a and b around c, its long axis at `angle`.
    void setEllipse(juce::Point<float> c, float a, float b, float angle)
    {
        panel->bodyCentres[0] = c;
        panel->bodyBounds[0] = juce::Rectangle<float>(2.0f * a, 2.0f * a).withCentre(c);
        for (size_t i = 0; i < CreaturePlayPanel::numOutlinePoints; ++i)
        {
            const float u = turn * (float) i / (float) CreaturePlayPanel::numOutlinePoints;
            const float x = a * std::cos(u), y = b * std::sin(u);
            panel->bodyOutlinePoints[0][i] = { c.x + x * std::cos(angle) - y * std::sin(angle), c.y + x * std::sin(angle) + y * std::cos(angle) };
        }
        panel->bodyOutlinePointsValid[0] = true;
    }

    void noPeaks()
    {
        for (auto& peak : panel->tapPeaks)
            peak = CreaturePlayPanel::TapPeak {};
    }
};

// The integer hash worked by hand, and the seeds it gives the two sides.
TEST_F(SlimeFieldTest, SeedsComeFromTheCreaturesHash)
{
    const struct { std::uint32_t key; float expected; } cases[] {
        { 50021u, 14082239.0f / 16777216.0f },
        { 51520u, 2014071.0f / 16777216.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::creature::hash01(c.key), c.expected) << c.key;

    auto& p = makePanel();
    p.initialiseSlimeFields();
    EXPECT_NEAR(p.slimeFields[0].masterPhase, 5.2739f, 1.0e-4f);
    EXPECT_NEAR(p.slimeFields[1].masterPhase, 0.7543f, 1.0e-4f);
    EXPECT_EQ(p.slimeFields[0].damping, 0.92f);

    // Apart from the phase the two seeds are the same.
    auto left = p.slimeFields[0], right = p.slimeFields[1];
    left.masterPhase = right.masterPhase = 0.0f;
    EXPECT_EQ(fieldBits(left), fieldBits(right));
}

TEST_F(SlimeFieldTest, TwoPanelsBuiltInTurnHoldTheSameFields)
{
    hearAllTaps(0.6f);
    source->activity = { 0.4f, 0.5f, 0.5f, 0.7f, 0.3f, 0.4f, 0.2f, 0.1f, true };
    const auto run = [this] {
        auto& p = makePanel();
        for (int i = 0; i < 40; ++i)
        {
            p.refreshFromProcessor();
            p.rebuildModel(juce::Rectangle<float>(0.0f, 0.0f, 640.0f, 440.0f));
            p.updateSlimeFields(tick);
        }
        return std::array<std::vector<std::uint32_t>, 2> { fieldBits(p.slimeFields[0]), fieldBits(p.slimeFields[1]) };
    };
    const auto first = run();
    const auto second = run();
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[1], second[1]);
    EXPECT_NE(first[0], first[1]);
}

// A step of no time changes nothing; a panel not yet seeded is seeded by it.
TEST_F(SlimeFieldTest, AStepOfNoTimeChangesNothing)
{
    auto& p = makePanel();
    p.rebuildModel(juce::Rectangle<float>(0.0f, 0.0f, 640.0f, 440.0f));
    p.updateSlimeFields(tick);
    p.updateSlimeFields(tick);
    for (float dt : { 0.0f, -0.5f, notANumber, infinity, -infinity })
    {
        const auto before = std::array { fieldBits(p.slimeFields[0]), fieldBits(p.slimeFields[1]) };
        p.updateSlimeFields(dt);
        EXPECT_EQ(fieldBits(p.slimeFields[0]), before[0]) << dt;
        EXPECT_EQ(fieldBits(p.slimeFields[1]), before[1]) << dt;
    }

    p.slimeFieldsInitialised = false;
    p.slimeFields = {};
    p.updateSlimeFields(notANumber);
    EXPECT_TRUE(p.slimeFieldsInitialised);
    EXPECT_EQ(p.slimeFields[0].masterPhase, turn * 14082239.0f / 16777216.0f);
    EXPECT_EQ(p.slimeFields[1].damping, 0.92f);
}

// The idle catch-up step of 0.25 s lands on a target at most, never past it.
TEST_F(SlimeFieldTest, TheLongestStepOvershootsNoTarget)
{
    auto& p = makePanel();
    noPeaks();
    // Loud with a full kick: the energy's rate is 7.8 per second, 1.95 of the way in one step.
    p.levelEnergy = 0.2f;
    p.transientKick = 1.0f;
    p.outputBalance = 0.0f;
    setControls({ 127.0f, 127.0f, 0.0f, 127.0f, 127.0f, 63.5f, 127.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f });
    for (auto& f : p.slimeFields)
    {
        f.energy = 0.0f;
        f.stickiness = 0.0f;
        f.damping = 0.0f;
        f.pull = { 0.9f, -0.9f };
    }
    p.updateSlimeFields(0.25f);

    // Targets from the rules: energy (1 + 0) x clamp(0.2 + 0.58); stickiness
    // 1 x 1 x (0.62 + 0.22 + 0.16); damping clamp(0.88 + 0.1 + 0.05 - 0 - 0.05).
    for (const auto& f : p.slimeFields)
    {
        EXPECT_NEAR(f.energy, 0.78f, 1.0e-6f);
        EXPECT_NEAR(f.stickiness, 1.0f, 1.0e-6f);
        EXPECT_GT(f.damping, 0.0f);
        EXPECT_LE(f.damping, 0.98f);
        // No peaks: the pull relaxes towards the centre at 2.15 + 2.1 per second, 1.06 of the way.
        EXPECT_NEAR(f.pull.x, 0.0f, 1.0e-6f);
        EXPECT_NEAR(f.pull.y, 0.0f, 1.0e-6f);
        EXPECT_GE(f.ripple, 0.0f);
        EXPECT_LE(f.ripple, 1.0f);
    }
}

// Without a lit peak the pull relaxes at 2.15 + 2.1 x delay per second.
TEST_F(SlimeFieldTest, WithoutPeaksThePullRelaxesAtTheDelaysRate)
{
    auto& p = makePanel();
    noPeaks();
    for (float delay : { 0.0f, 63.5f, 127.0f })
    {
        setControls({ delay, 42.0f, 38.0f, 100.0f, 22.0f, 88.0f, 112.0f, 0.0f, 127.0f, 85.0f, 0.0f, 85.0f });
        for (auto& f : p.slimeFields)
            f.pull = { 0.5f, -0.4f };
        p.updateSlimeFields(tick);
        const float keep = 1.0f - (2.15f + 2.1f * delay / 127.0f) / 60.0f;
        for (const auto& f : p.slimeFields)
        {
            EXPECT_NEAR(f.pull.x, 0.5f * keep, 1.0e-6f) << delay;
            EXPECT_NEAR(f.pull.y, -0.4f * keep, 1.0e-6f) << delay;
        }
    }
}

// A lit peak draws the pull towards itself, in side widths and heights.
TEST_F(SlimeFieldTest, ALitPeakDrawsThePullTowardsIt)
{
    auto& p = makePanel();
    noPeaks();
    setEllipse({ 200.0f, 200.0f }, 100.0f, 60.0f, 0.0f);
    auto& peak = p.tapPeaks[2];
    peak.tapIndex = 2;
    peak.side = 0;
    peak.present = true;
    peak.level = 1.0f;
    peak.position = 1.0f;
    peak.peakPoint = { 150.0f, 140.0f }; // (-50, -60) from the centre of a 200 x 200 side
    p.tapGrabHalo[2] = 1.0f;
    p.slimeFields[0].pull = {};
    p.updateSlimeFields(0.25f);
    // One lit peak: the target is its own offset, reached at once by a rate above 4 per second.
    EXPECT_NEAR(p.slimeFields[0].pull.x, -0.25f, 1.0e-5f);
    EXPECT_NEAR(p.slimeFields[0].pull.y, -0.3f, 1.0e-5f);
}

// The first valid outline is copied exactly and the wobble starts still;
// after the outline vanished, pulse and excitation restart from the controls.
TEST_F(SlimeFieldTest, AFreshOutlineSeedsTheTrailAndRestartsTheShape)
{
    auto& p = makePanel();
    noPeaks();
    p.slimeFields[0].ripple = 0.5f;
    p.slimeFields[0].trailEnergy.fill(0.3f);
    ASSERT_FALSE(p.slimeFields[0].trailReady);
    setEllipse({ 200.0f, 210.0f }, 90.0f, 50.0f, 0.3f);
    p.updateSlimeFields(tick);
    const auto& f = p.slimeFields[0];
    EXPECT_TRUE(f.trailReady);
    for (size_t i = 0; i < f.trail.size(); ++i)
    {
        ASSERT_EQ(bitsOf(f.trail[i].x), bitsOf(p.bodyOutlinePoints[0][i].x)) << i;
        ASSERT_EQ(bitsOf(f.trail[i].y), bitsOf(p.bodyOutlinePoints[0][i].y)) << i;
        ASSERT_EQ(f.trailEnergy[i], 0.0f) << i;
    }
    EXPECT_EQ(f.ripple, 0.0f);
    EXPECT_EQ(f.drift, juce::Point<float>());

    // Mix and feedback full, depth and delay 0: stickiness target 0.62;
    // spread 0.5 and skew -0.25 on the left.
    p.bodyOutlinePointsValid[0] = false;
    p.updateSlimeFields(tick);
    EXPECT_FALSE(f.trailReady);
    EXPECT_FALSE(f.orientationReady);
    setControls({ 0.0f, 0.0f, 0.0f, 127.0f, 127.0f, 63.5f, 127.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f });
    p.tapSnapshot.effectiveSpreadLeft = 0.5f;
    p.tapSnapshot.effectiveSkewLeft = -0.25f;
    p.slimeFields[0].twist = 0.6f;
    p.slimeFields[0].squeeze = -0.4f;
    p.bodyOutlinePointsValid[0] = true;
    p.updateSlimeFields(tick);
    const float restart = 0.38f * 0.62f + 0.18f * 0.5f + 0.22f * 0.25f;
    EXPECT_NEAR(f.pulse, restart, 1.0e-6f);
    EXPECT_NEAR(f.excitation, restart, 1.0e-6f);
    EXPECT_EQ(f.twist, 0.0f);
    EXPECT_EQ(f.squeeze, 0.0f);
    EXPECT_TRUE(f.trailReady);
}

// The trail follows a moved outline part of the way, remembers how far it
// lagged, and the mean lag becomes the drift. Speed, energy, agitation and
// peaks all 0: follow = (1.1 - 0.34 damping) x 1.65 x dt, damping having
// moved from 0.5 towards 0.88 by 1.7 x dt first.
TEST_F(SlimeFieldTest, TheTrailFollowsTheOutlineLate)
{
    auto& p = makePanel();
    noPeaks();
    p.levelEnergy = p.transientKick = 0.0f;
    setControls({});
    setEllipse({ 200.0f, 200.0f }, 100.0f, 60.0f, 0.0f);
    p.updateSlimeFields(tick);
    p.updateSlimeFields(tick);
    auto& f = p.slimeFields[0];
    ASSERT_TRUE(f.trailReady);
    const auto before = f.trail;
    f.energy = f.agitation = 0.0f;
    f.damping = 0.5f;
    f.drift = {};
    f.trailEnergy.fill(0.0f);
    setEllipse({ 206.0f, 200.0f }, 100.0f, 60.0f, 0.0f);
    p.updateSlimeFields(tick);

    const float damping = 0.5f + (0.88f - 0.5f) * 1.7f / 60.0f;
    const float follow = (1.1f - 0.34f * damping) * 1.65f / 60.0f;
    const float lag = 6.0f / 200.0f; // in the side's smaller dimension
    for (size_t i = 0; i < f.trail.size(); ++i)
    {
        ASSERT_NEAR(f.trail[i].x, before[i].x + follow * 6.0f, 1.0e-3f) << i;
        ASSERT_NEAR(f.trail[i].y, before[i].y, 1.0e-3f) << i;
        ASSERT_NEAR(f.trailEnergy[i], 0.45f * lag, 1.0e-5f) << i;
    }
    EXPECT_NEAR(f.drift.x, lag * 4.0f / 60.0f, 1.0e-6f);
    EXPECT_NEAR(f.drift.y, 0.0f, 1.0e-6f);
}

// An axis has no direction: a turn of slightly more than a quarter is read as
// slightly less than a quarter the other way, and one step moves the twist
// only part of the way.
TEST_F(SlimeFieldTest, AQuarterTurnAndABitTwistsTheOtherWay)
{
    auto& p = makePanel();
    noPeaks();
    setControls({ 54.0f, 42.0f, 0.0f, 100.0f, 22.0f, 88.0f, 112.0f, 0.0f, 127.0f, 85.0f, 0.0f, 85.0f });
    const float start = -0.8f, quarterAndABit = turn / 4.0f + 0.05f;
    struct { float turnBy; float sign; } cases[] { { quarterAndABit, -1.0f }, { -quarterAndABit, 1.0f }, { 0.3f, 1.0f } };
    for (const auto& c : cases)
    {
        p.slimeFields[0] = {};
        p.slimeFields[0].damping = 0.92f;
        setEllipse({ 200.0f, 200.0f }, 100.0f, 40.0f, start);
        p.updateSlimeFields(tick);
        ASSERT_TRUE(p.slimeFields[0].orientationReady);
        ASSERT_EQ(p.slimeFields[0].twist, 0.0f);
        setEllipse({ 200.0f, 200.0f }, 100.0f, 40.0f, start + c.turnBy);
        p.updateSlimeFields(tick);
        const float twist = p.slimeFields[0].twist;
        EXPECT_GT(twist * c.sign, 0.0f) << c.turnBy;
        // At speed 0 a step adds at most 5.2 per second of a full twist.
        EXPECT_LE(std::abs(twist), 5.2f / 60.0f + 1.0e-6f) << c.turnBy;
    }
}

// However long the panel runs, the phase stays within 0..200 pi; with every
// control still it still turns at 0.02 a second, and a control's kick fades.
TEST_F(SlimeFieldTest, TheMasterPhaseStaysInRangeAndNeverStops)
{
    auto& p = makePanel();
    noPeaks();
    setControls({ 0.0f, 0.0f, 127.0f, 127.0f, 127.0f, 63.5f, 127.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f });
    for (int i = 0; i < 20000; ++i)
    {
        p.updateSlimeFields(0.25f);
        for (const auto& f : p.slimeFields)
            ASSERT_TRUE(f.masterPhase >= 0.0f && f.masterPhase <= 200.0f * 3.14159265f + 1.0e-3f) << i;
    }

    setControls({});
    p.levelEnergy = p.transientKick = 0.0f;
    for (auto& f : p.slimeFields)
        f.agitation = 1.0f;
    for (int i = 0; i < 600; ++i)
        p.updateSlimeFields(tick);
    for (size_t s = 0; s < 2; ++s)
    {
        auto& f = p.slimeFields[s];
        EXPECT_LT(f.agitation, 1.0e-3f) << s;
        f.masterPhase = 1.0f;
    }
    p.updateSlimeFields(tick);
    for (const auto& f : p.slimeFields)
        EXPECT_GE(f.masterPhase - 1.0f, turn * 0.02f * tick * 0.999f);

    for (auto& f : p.slimeFields)
        f.masterPhase = 200.0f * 3.14159265f - 1.0e-4f;
    p.updateSlimeFields(tick);
    for (const auto& f : p.slimeFields)
        EXPECT_LT(f.masterPhase, 0.1f);
}
} // namespace
} // namespace jorv::qnt::test
