#include "support/CreatureFixture.h"

#include <limits>

namespace jorv::qnt::test
{
namespace
{
using CreatureInputs = CreatureTest;

// The first refresh shows the plug-in's values exactly; each side takes its
// own main/side value for delay, depth, speed and feedback.
TEST_F(CreatureInputs, TheFirstRefreshCopiesThePluginsValues)
{
    source->parameters["delay"] = 77.0f;
    source->parameters["outputGain"] = 12.5f;
    source->setSideValues(0, 90.0f, 10.0f);
    auto& p = makePanel();
    EXPECT_EQ(p.coreValues[0], 77.0f);
    EXPECT_EQ(p.coreValues[11], 12.5f);
    EXPECT_EQ(p.leftCoreValues[0], 90.0f);
    EXPECT_EQ(p.rightCoreValues[0], 10.0f);
    EXPECT_EQ(p.leftCoreValues[3], 100.0f); // mix is shared
    EXPECT_EQ(p.rightCoreValues[5], 88.0f);
}

// A later change moves 0.22 of the gap a tick: 97 % of the way in 15 ticks, not in 13.
TEST_F(CreatureInputs, APresetChangeGlidesAFifthOfTheGapATick)
{
    auto& p = makePanel();
    source->parameters["mix"] = 0.0f;
    const struct { int ticks; float expected; } cases[] { { 1, 78.0f }, { 2, 60.84f }, { 15, 100.0f * std::pow(0.78f, 15.0f) } };
    int done = 0;
    for (const auto& c : cases)
    {
        refreshTimes(c.ticks - done);
        done = c.ticks;
        EXPECT_NEAR(p.coreValues[3], c.expected, 1.0e-3f) << c.ticks << " ticks";
    }
    EXPECT_LE(p.coreValues[3], 3.0f);
    EXPECT_GT(100.0f * std::pow(0.78f, 13.0f), 3.0f);
}

// With modulation valid the shared value is the modulated one and each side
// is its own value shifted by the same delta, held to 0..127.
TEST_F(CreatureInputs, LiveModulationShiftsEachSideByTheSameDelta)
{
    const struct { size_t core, control; float base, modulated, left, right, expectLeft, expectRight; } cases[] {
        { 0, 0, 54.0f, 64.0f, 120.0f, 30.0f, 127.0f, 40.0f },
        { 1, 1, 42.0f, 22.0f, 10.0f, 60.0f, 0.0f, 40.0f },
        { 4, 3, 22.0f, 22.5f, 50.0f, 0.0f, 50.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        *source = FakeCreatureSource();
        source->block.valid = true;
        for (size_t i = 0; i < 12; ++i)
            source->block.coreBase[i] = source->block.coreModulated[i] = source->parameters[coreParameterIds[i]];
        source->block.coreBase[c.core] = c.base;
        source->block.coreModulated[c.core] = c.modulated;
        source->setSideValues(c.control, c.left, c.right);
        auto& p = makePanel();
        EXPECT_EQ(p.coreValues[c.core], c.modulated);
        EXPECT_FLOAT_EQ(p.leftCoreValues[c.core], c.expectLeft) << "core " << c.core;
        EXPECT_FLOAT_EQ(p.rightCoreValues[c.core], c.expectRight) << "core " << c.core;
    }
}

// A muted tap's level falls 0.18 of the gap a tick and rises 0.34 when unmuted.
TEST_F(CreatureInputs, AMutedTapFadesOutSlowerThanItFadesIn)
{
    hearAllTaps(0.8f);
    auto& p = makePanel();
    ASSERT_FLOAT_EQ(p.tapLevels[2], 0.8f);
    source->taps.taps[2].muted = true;
    refreshTimes(1);
    EXPECT_NEAR(p.tapLevels[2], 0.8f * 0.82f, 1.0e-6f);
    EXPECT_FLOAT_EQ(p.tapLevels[3], 0.8f);
    source->taps.taps[2].muted = false;
    refreshTimes(1);
    EXPECT_NEAR(p.tapLevels[2], 0.656f + 0.34f * (0.8f - 0.656f), 1.0e-6f);
}

// A held key-track note drives its pulse to 1 in three ticks; a new note
// kicks all four to 0.66 or more, the same note again does not.
TEST_F(CreatureInputs, KeyTrackPulsesFollowHeldAndNewNotes)
{
    auto& p = makePanel();
    source->block.keyTrackLaneNoteFlags[1] = true;
    const float afterTicks[] { 0.34f, 0.68f, 1.0f };
    for (const float expected : afterTicks)
    {
        refreshTimes(1);
        EXPECT_NEAR(p.keyTrackPulses[1], expected, 1.0e-6f);
    }
    EXPECT_EQ(p.keyTrackPulses[0], 0.0f);

    source->block.keyTrackLaneNoteFlags[1] = false;
    source->block.lastNoteNumber = 60;
    refreshTimes(1);
    EXPECT_NEAR(p.keyTrackPulses[1], 0.88f, 1.0e-6f);
    for (size_t lane : { size_t(0), size_t(2), size_t(3) })
        EXPECT_NEAR(p.keyTrackPulses[lane], 0.66f, 1.0e-6f);

    refreshTimes(1); // the same note: decay only
    EXPECT_NEAR(p.keyTrackPulses[0], 0.66f * 0.88f, 1.0e-6f);
    source->block.lastNoteNumber = 61;
    refreshTimes(1);
    EXPECT_NEAR(p.keyTrackPulses[0], 0.66f, 1.0e-6f);
}

// A tap's highlight eases toward the target of its state: 0.46 of the gap a
// tick rising and 0.165 falling for the glow, 0.52 and 0.235 for the halo.
TEST_F(CreatureInputs, TapHighlightsEaseTowardTheirStatesTargets)
{
    const struct { const char* state; int CreaturePlayPanel::*member; float glow, halo; } cases[] {
        { "hovered", &CreaturePlayPanel::hoverTapIndex, 0.44f, 0.04f },
        { "pressed", &CreaturePlayPanel::pressedTapIndex, 0.86f, 0.34f },
        { "grabbed", &CreaturePlayPanel::sculptTapIndex, 1.0f, 0.94f },
    };
    for (const auto& c : cases)
    {
        auto& p = makePanel();
        p.*(c.member) = 4;
        refreshTimes(1);
        EXPECT_NEAR(p.tapGrabGlow[4], 0.46f * c.glow, 1.0e-6f) << c.state;
        EXPECT_NEAR(p.tapGrabHalo[4], 0.52f * c.halo, 1.0e-6f) << c.state;
        EXPECT_EQ(p.tapGrabGlow[3], 0.0f) << c.state;
        p.*(c.member) = -1;
        refreshTimes(1);
        EXPECT_NEAR(p.tapGrabGlow[4], 0.46f * c.glow * (1.0f - 0.165f), 1.0e-6f) << c.state;
        EXPECT_NEAR(p.tapGrabHalo[4], 0.52f * c.halo * (1.0f - 0.235f), 1.0e-6f) << c.state;
    }
}

// Silence: each follower decays by its own factor a tick.
TEST_F(CreatureInputs, FollowersDecayInSilence)
{
    source->activity = { 0.25f, 0.04f, 0.36f, 0.9f, 0.5f, 0.2f, 0.1f, 0.3f, true };
    auto& p = makePanel();
    EXPECT_FLOAT_EQ(p.levelEnergy, 0.5f); // sqrt(max(0.25, 0.04))
    EXPECT_FLOAT_EQ(p.outputEnergy, 0.6f);
    EXPECT_FLOAT_EQ(p.transientKick, 0.9f);
    source->activity = {};
    refreshTimes(1);
    EXPECT_NEAR(p.levelEnergy, 0.5f * 0.82f, 1.0e-6f);
    EXPECT_NEAR(p.transientKick, 0.9f * 0.66f, 1.0e-6f);
    EXPECT_NEAR(p.outputEnergy, 0.6f * (1.0f - 0.075f), 1.0e-6f);
    EXPECT_NEAR(p.outputBalance, 0.5f * 0.84f, 1.0e-6f);
    EXPECT_NEAR(p.brightnessTilt, 0.3f * 0.86f, 1.0e-6f);
}

// One bad activity block must not blank the creature: a non-finite value counts as 0.
TEST_F(CreatureInputs, ANonFiniteActivityBlockLeavesTheOutlineFinite)
{
    auto& p = makePanel();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    source->activity = { nan, nan, nan, nan, nan, nan, nan, nan, true };
    refreshTimes(1);
    source->activity = {};
    for (int i = 0; i < 100; ++i)
    {
        p.refreshFromProcessor();
        p.rebuildModel({ 0.0f, 0.0f, 640.0f, 420.0f });
    }
    EXPECT_TRUE(std::isfinite(p.levelEnergy));
    EXPECT_TRUE(outlinesFinite());
}

// Phases stay below 200 pi however fast and long the chorus runs.
TEST_F(CreatureInputs, PhasesStayBelowTwoHundredPi)
{
    source->taps.speedHz = source->taps.speedHzLeft = source->taps.speedHzRight = 1000.0f;
    auto& p = makePanel();
    EXPECT_FLOAT_EQ(p.speedRate, 5.6f);
    float highest = 0.0f;
    for (int i = 0; i < 20000; ++i)
    {
        p.refreshFromProcessor();
        highest = std::max({ highest, p.speedPhase, p.leftSpeedPhase, p.rightSpeedPhase });
    }
    EXPECT_LT(highest, 200.0f * 3.14159265f + 1.0e-3f);
    EXPECT_GT(highest, 600.0f);
}

TEST_F(CreatureInputs, ReadParameterPlainValueResolvesEachKindOfId)
{
    source->mainSide.leftValues[0] = 33.0f;
    source->mainSide.rightValues[4] = 101.0f;
    source->customTaps.skewRightOffset = -0.4f;
    source->customTaps.spread = 0.25f;
    source->parameters["morphX"] = 12.0f;
    source->parameters["broken"] = std::numeric_limits<float>::infinity();
    auto& p = makePanel();
    const struct { const char* id; float expected; } cases[] {
        { "none", 7.0f },          { "delayLeft", 33.0f },     { "laneRight", 101.0f }, { "customTapSkewRight", -0.4f },
        { "customTapSpread", 0.25f }, { "morphX", 12.0f },      { "noSuchParameter", 7.0f }, { "broken", 7.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.readParameterPlainValue(c.id, 7.0f), c.expected) << c.id;
}
} // namespace
} // namespace jorv::qnt::test
