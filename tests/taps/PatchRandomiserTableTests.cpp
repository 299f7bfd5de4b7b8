#include "plugin/core/JorvQNTProcessor.h"
#include "support/PatchRandomiserFixture.h"
#include "support/RandomiserReference.h"
#include "support/ReferenceTapMapExpectations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The patch randomiser against the reference in support/RandomiserReference.h,
// written from the randomiser's rules alone: for a few settings (profiles,
// amounts, seeds, order, split and locks), every parameter the call writes and
// the tap map it leaves.
namespace
{
using namespace jorv::qnt;
using namespace jorv::qnt::test;
namespace randomiser_ref = jorv::qnt::test::randomiser_reference;

struct RandomiserCase
{
    const char* name;
    int profile;
    float amount;
    int seed;
    float order;
    float chaos;
    bool split;
    std::vector<int> locks;
    bool locksEnabled = true;
    bool activeMap = false; // start from a free random map instead of the default one
};

// The parameters the normal sequence writes, besides the six LFOs' columns.
const char* const randomisedIds[] {
    "syncMode", "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass", "inputFilter", "inputHighpass",
    "input", "outputGain", "twelveTap", "crossFeedback", "drift", "gainCompensation", "feedbackSuperTame", "crossFeedbackWild",
    "driftWild", "outputGrit", "envSource", "envThreshold", "envAttack", "envHold", "envRelease", "envTrigger", "envTriggerLfo1",
    "envTriggerLfo2", "envTriggerLfo3", "envTriggerLfo4", "envTriggerLfo5", "envTriggerLfo6", "envDest", "envAmount", "envDest2",
    "envAmount2", "envDest3", "envAmount3", "envDest4", "envAmount4", "morphActive", "morphX", "morphY", "morphDepth", "morphPerlinRate",
    "morphPerlinDepth", "morphPerlinRoughness", "rndSeed",
};

std::vector<std::string> randomisedParameterIds()
{
    std::vector<std::string> ids(std::begin(randomisedIds), std::end(randomisedIds));
    for (int lfo = 1; lfo <= 6; ++lfo)
        for (const char* column : { "Page", "Dest", "Trig", "Wave", "Mult", "Speed", "Interlace", "Offset", "Slew", "Depth", "Phase" })
            ids.push_back("lfo" + std::to_string(lfo) + column);
    return ids;
}

// The parameters keep their values on a grid of hundredths; a side value is
// pulled from a shared value already on that grid and lands on it again.
constexpr float parameterGrid = 0.0051f;
constexpr float sideGrid = 0.0101f;

// One call from the default patch, against the reference from the same start.
void expectCallFollowsTheReference(const RandomiserCase& c)
{
    JorvQNTAudioProcessor processor;
    if (c.activeMap)
    {
        juce::Random mapRandom(99);
        processor.getCustomTapMap().randomiseCustomTapMap(false, &mapRandom, false);
    }
    setUpRandomiser(processor, { c.profile, c.amount, c.seed, c.order, c.chaos });
    processor.getPatchRandomiser().randomPreclusions.fill(false);
    for (int lock : c.locks)
        processor.getPatchRandomiser().randomPreclusions[(size_t) lock] = true;
    processor.getPatchRandomiser().randomPreclusionsEnabled = c.locksEnabled;
    processor.getPatchRandomiser().writeRandomPreclusionMaskToState();

    randomiser_ref::Settings settings;
    settings.profile = c.profile;
    settings.amount = c.amount;
    settings.seed = c.seed;
    settings.order = c.order;
    settings.chaos = c.chaos;
    settings.split = c.split;
    for (int lock : c.locks)
        settings.locks[(size_t) lock] = c.locksEnabled;

    const auto before = parameterValuesOf(processor);
    std::map<std::string, randomiser_ref::Range> ranges;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            ranges[ranged->getParameterID().toStdString()] = { range.start, range.end, range.interval };
        }
    const auto startMap = referenceMapOf(processor.getCustomTapMap().getCustomTapSnapshot());
    randomiser_ref::Run run(settings, { before.begin(), before.end() });
    run.startFrom(ranges, startMap);
    const auto expected = run.run();
    ASSERT_TRUE(processor.getPatchRandomiser().randomisePatch(c.split));
    const auto after = parameterValuesOf(processor);

    for (const auto& id : randomisedParameterIds())
    {
        const float want = expected.values.count(id) != 0 ? expected.values.at(id) : before.at(id);
        EXPECT_NEAR(after.at(id), want, parameterGrid) << id;
    }

    // Side values, where the call gave the control its own: otherwise linked.
    const auto sides = processor.getMainSideControlStore().getMainSideControlSnapshot();
    const char* sideControls[4] { "delay", "depth", "speed", "feedback" };
    for (size_t control = 0; control < 4; ++control)
    {
        const std::string id = sideControls[control];
        const bool own = expected.values.count(id + " left") != 0;
        EXPECT_EQ(sides.leftActive[control], own) << id;
        EXPECT_EQ(sides.rightActive[control], own) << id;
        if (own)
        {
            EXPECT_NEAR(sides.leftEffectiveValues[control], expected.values.at(id + " left"), sideGrid) << id;
            EXPECT_NEAR(sides.rightEffectiveValues[control], expected.values.at(id + " right"), sideGrid) << id;
        }
    }

    // Mutate Current on the default map perturbs the built-in tables, which the
    // reference leaves out; its draws, and so everything before and after it,
    // are the same whatever map it perturbs.
    const auto map = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_EQ(map.active, expected.mapActive);
    if (expected.mapActive && (expected.recipe != 47 || startMap.active))
        expectTapMapFollowsReference(map, expected.map, 1.0e-5f);
}

TEST(PatchRandomiserTable, SettingsAgainstTheReference)
{
    const RandomiserCase cases[] {
        { "Balanced, defaults", 1, 0.74f, 271, 0.0f, 0.0f, false, {} },
        { "Unsafe, delay locked", 3, 0.5f, 42, 0.0f, 0.0f, false, { 0 } },
        { "Wild, order, split", 2, 0.9f, 1234, 0.6f, 0.0f, true, {} },
        { "Slow, order, LFOs locked", 4, 0.6f, 5000, 0.3f, 0.0f, false, { 12 } },
        { "Light, envelope and LFO speed locked", 0, 0.3f, 77, 0.0f, 0.0f, false, { 13, 15 } },
        { "Fast, split", 7, 1.0f, 9999, 0.0f, 0.0f, true, {} },
        { "Balanced, chaos", 1, 0.74f, 271, 0.0f, 0.7f, false, {} },
        { "Wild, chaos and order", 2, 0.5f, 808, 0.4f, 0.35f, false, {} },
        { "Unsafe, full chaos, XY locked", 3, 0.8f, 3, 0.0f, 1.0f, false, { 21 } },
        { "Medium, full amount, switches locked", 6, 1.0f, 314, 0.0f, 0.0f, false, { 22 } },
        { "Balanced, locks set but disabled", 1, 0.74f, 272, 0.0f, 0.0f, false, { 0, 5, 12, 13, 14, 22 }, false },
        { "Balanced from an active map", 1, 0.74f, 500, 0.0f, 0.0f, false, {}, true, true },
        { "Mutate", 5, 0.6f, 17, 0.0f, 0.0f, false, {} },
        { "Mutate an active map, chaos, order, split", 5, 0.8f, 2024, 0.5f, 0.5f, true, {}, true, true },
        { "Mutate, LFOs, XY and delay locked", 5, 1.0f, 64, 0.0f, 0.3f, false, { 0, 12, 21 }, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectCallFollowsTheReference(c);
    }
}

// Every profile at many seeds, with order, chaos, split and the starting map varied, so
// that each chance is met by draws on both sides of it.
TEST(PatchRandomiserTable, SeedsAgainstTheReference)
{
    const float orders[] { 0.0f, 0.5f, 0.0f, 0.9f };
    const float chaoses[] { 0.0f, 0.0f, 0.25f, 0.6f };
    for (int profile = 0; profile < 8; ++profile)
        for (int k = 0; k < 12; ++k)
        {
            const RandomiserCase c { "sweep", profile, 0.2f + 0.07f * (float) k, 1 + (k * 811 + profile * 97) % 9999,
                                     orders[k % 4], chaoses[(k / 2) % 4], k % 3 == 0, {}, true, k % 2 == 1 };
            SCOPED_TRACE("profile " + std::to_string(profile) + " seed " + std::to_string(c.seed));
            expectCallFollowsTheReference(c);
        }
}
} // namespace
