// What every randomised patch satisfies, whatever the seed.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/taps/CustomTapRules.h"
#include "plugin/taps/PatchRandomiser.h"
#include "support/PatchRandomiserFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Processor = JorvQNTAudioProcessor;

namespace
{
// With the 32 runs of allRuns() this makes 768 randomised patches. Seeds are spaced 397 apart,
// from 1 to 9132.
constexpr int seedsPerCase = 24;

bool isTempoProfile(int profile) { return profile == randomSlow || profile == randomMedium || profile == randomFast; }

// Parameters no profile ever writes, and the randomiser settings but the seed.
std::vector<std::string> neverWrittenIds()
{
    std::vector<std::string> ids { "inputFilterMode", "monoMode", "feedbackTame", "keyTrackHold", "envSensitivity",
                                   "rndScope", "rndAmount", "rndOrder", "rndChaos" };
    // The lane arrays are flattened whole, so an id added to one of them is checked here without a
    // change to this list.
    for (const auto& lane : keyTrackParameterIds)
        ids.insert(ids.end(), lane.begin(), lane.end());
    for (const auto& lane : keyTrackExtendedParameterIds)
        ids.insert(ids.end(), lane.begin(), lane.end());
    ids.insert(ids.end(), lfoSyncIds.begin(), lfoSyncIds.end());
    ids.insert(ids.end(), lfoPlaybackResetIds.begin(), lfoPlaybackResetIds.end());
    return ids;
}

// Root properties that hold MIDI control lanes and the locks.
bool isLaneOrLockProperty(const std::string& name)
{
    // rfind with position 0 can match only at the start of the name, so this is a prefix test that
    // does not search the rest.
    return name.rfind("midiControl", 0) == 0 || name.rfind("randomPreclu", 0) == 0;
}

struct Run
{
    int profile;
    bool split;
    float chaos, order;
};

// GoogleTest builds a new fixture for each Run, so the processor is shared by the seeds of one run
// but not between runs. Each patch after the first therefore starts from what the previous one
// left.
class PatchRandomiserInvariants : public ::testing::TestWithParam<Run>
{
protected:
    Processor processor;

    void SetUp() override
    {
        // Values the never-written parameters would lose if they were written.
        setPlainParameter(processor, "monoMode", 2.0f);
        setPlainParameter(processor, "keyTrack2Low", 50.0f);
        setPlainParameter(processor, "envSensitivity", 11.0f);
        setPlainParameter(processor, "lfo4Sync", 1.0f);
        setPlainParameter(processor, "lfo2PlayReset", 2.0f);
    }
};

TEST_P(PatchRandomiserInvariants, HoldForEverySeed)
{
    const auto run = GetParam();
    const bool normal = run.profile != randomMutate;
    const bool tempo = isTempoProfile(run.profile);
    const auto neverWritten = neverWrittenIds();
    // Taken once before the loop, so a change made by one seed would still show at all later ones.
    const auto morphCorners = subtreeXml(processor, "MorphCapture");
    auto defaults = defaultCustomTapMap();

    for (int s = 0; s < seedsPerCase; ++s)
    {
        const int seed = 1 + s * 397;
        SCOPED_TRACE("seed " + std::to_string(seed));

        // Every call starts from an active map, so a missed map chance shows.
        juce::Random start(seed);
        processor.getCustomTapMap().randomiseCustomTapMap(false, &start, false);
        // Mutate is tried from both states: even steps start with the map off and odd steps with
        // it on, twelve of each.
        if (! normal && s % 2 == 0)
            processor.getCustomTapMap().setCustomTapMapActive(false);
        const auto mapBefore = subtreeXml(processor, "CustomTapMap");
        const bool mapWasActive = processor.getCustomTapMap().getCustomTapSnapshot().active;

        setUpRandomiser(processor, { run.profile, 0.85f, seed, run.order, run.chaos });
        // The frame is worked out from the same five settings the processor was just given. Keep
        // the two lists equal, or the decisions below would describe a different patch.
        const auto frame = makeRandomiserFrame({ run.profile, 0.85f, seed, run.order, run.chaos });
        const auto decisions = decideRandomiser(frame, run.split, false);
        // Read after the set-up, so that the settings it writes do not count as changes made by
        // the randomiser.
        const auto before = parameterValuesOf(processor);
        const auto rootBefore = rootPropertiesOf(processor);
        ASSERT_TRUE(processor.getPatchRandomiser().randomisePatch(run.split));
        const auto after = parameterValuesOf(processor);
        const auto changed = changedIds(before, after);

        for (const auto& id : neverWritten)
        {
            // at() throws for an id that is not in the map, so a misspelt or removed parameter
            // fails the test instead of being passed over.
            EXPECT_FLOAT_EQ(after.at(id), before.at(id)) << id;
        }
        EXPECT_EQ(subtreeXml(processor, "MorphCapture"), morphCorners);
        const auto rootAfter = rootPropertiesOf(processor);
        for (const auto& [name, value] : rootBefore)
            if (isLaneOrLockProperty(name))
            {
                EXPECT_EQ(rootAfter.at(name), value) << name;
            }

        const auto map = processor.getCustomTapMap().getCustomTapSnapshot();
        if (! normal)
        {
            // Mutate nudges; an inactive map that stays off is not touched.
            if (! mapWasActive && ! map.active)
            {
                EXPECT_EQ(subtreeXml(processor, "CustomTapMap"), mapBefore);
            }
            continue;
        }

        // XY morph only moves with chaos.
        if (! frame.chaosActive)
            for (const auto& id : changed)
            {
                // A result of 0 means the id starts with morph; a match nowhere gives npos, which
                // passes.
                EXPECT_NE(id.rfind("morph", 0), 0u) << id;
            }

        if (! map.active)
        {
            defaults.active = false;
            EXPECT_TRUE(sameTapMap(map, defaults)) << "a missed map chance leaves the map off and reset";
        }
        else if (decisions.tapSplit && ! frame.chaosActive && map.spreadLeftOffset == 0.0f && map.skewLeftOffset == 0.0f)
        {
            // Only a split recipe map has both left offsets at exactly 0.
            EXPECT_EQ(map.spreadScope, 2);
            EXPECT_EQ(map.skewScope, 2);
            // The absolute value allows either sign but not a tiny offset: -0.05 passes and 0.01
            // fails.
            EXPECT_GE(std::abs(map.spreadRightOffset), 0.035f);
            EXPECT_GE(std::abs(map.skewRightOffset), 0.035f);
        }

        // LFOs.
        int active = 0;
        for (int lfo = 0; lfo < numLfos; ++lfo)
        {
            const auto& id = lfoParameterIds[(size_t) lfo];
            const int page = (int) after.at(id[lfoPage]);
            // Page 0 means the LFO is off, and its destination and trigger must then be cleared
            // too.
            if (page == 0)
            {
                EXPECT_EQ(after.at(id[lfoDest]), 0.0f);
                EXPECT_EQ(after.at(id[lfoTrig]), 0.0f);
                continue;
            }
            ++active;
            // An LFO's own page is its zero-based index plus 2, so LFO 1 may not use page 2, nor
            // LFO 4 page 5.
            EXPECT_NE(page, lfo + 2) << "LFO " << lfo + 1 << " routes to itself";
            if (tempo)
            {
                EXPECT_TRUE(page == 1 || page == 8) << page;
                EXPECT_EQ(after.at(id[lfoTrig]), 0.0f);
                EXPECT_EQ(after.at(id[lfoInterlace]), 0.0f);
            }
        }
        if (run.profile == randomLight && ! frame.chaosActive)
        {
            EXPECT_LE(active, 2);
        }
        if (run.profile == randomUnsafe)
        {
            // This holds with and without chaos, as does the minimum for Wild below, while the
            // limit for Light applies only without it.
            EXPECT_EQ(active, 6);
        }
        if (run.profile == randomWild)
        {
            EXPECT_GE(active, 3);
        }

        // Envelope.
        std::set<int> codes;
        int slots = 0;
        for (size_t slot = 0; slot < 4; ++slot)
        {
            const int code = (int) after.at(envDestinationIds[slot]);
            // Empty slots are skipped before the duplicate check, since several of them may share
            // code 0.
            if (code == 0)
            {
                EXPECT_EQ(after.at(envAmountIds[slot]), 0.0f);
                continue;
            }
            ++slots;
            // insert() returns false in second when the code is already in the set, which means an
            // earlier slot has the same destination.
            EXPECT_TRUE(codes.insert(code).second) << "slots share code " << code;
        }
        EXPECT_LE(after.at("envSource"), 1.0f);
        EXPECT_EQ(after.at("envTrigger"), 0.0f);
        // Light keeps to one slot unless chaos or the fullModulation decision lifts the limit, so
        // both must be ruled out first.
        if (run.profile == randomLight && ! frame.chaosActive && ! decisions.fullModulation)
        {
            EXPECT_LE(slots, 1);
        }
        if (run.profile == randomUnsafe)
        {
            EXPECT_EQ(slots, 4);
        }
        // This pass looks only at pages and triggers, and an LFO with its trigger off may be
        // stopped or running.
        for (int lfo = 0; lfo < numLfos; ++lfo)
            if (after.at(envLfoTriggerIds[(size_t) lfo]) > 0.5f)
            {
                EXPECT_NE(after.at(lfoParameterIds[(size_t) lfo][lfoPage]), 0.0f) << "a trigger of a stopped LFO";
            }
    }
}

std::vector<Run> allRuns()
{
    std::vector<Run> runs;
    for (int profile = 0; profile < 8; ++profile)
        for (bool split : { false, true })
            for (float chaos : { 0.0f, 0.7f })
                runs.push_back({ profile, split, chaos, profile % 3 == 0 ? 0.6f : 0.0f });
    return runs;
}

std::string runName(const ::testing::TestParamInfo<Run>& info)
{
    // Indexed by profile number, so the order must match the profile constants. Names must be
    // unique within the suite, and profile, split and chaos are enough for that: profile 5 with
    // both gives MutateSplitChaos. Order needs no part because the profile fixes it.
    static const char* names[] { "Light", "Balanced", "Wild", "Unsafe", "Slow", "Mutate", "Medium", "Fast" };
    return std::string(names[info.param.profile]) + (info.param.split ? "Split" : "") + (info.param.chaos > 0.0f ? "Chaos" : "");
}

INSTANTIATE_TEST_SUITE_P(Profiles, PatchRandomiserInvariants, ::testing::ValuesIn(allRuns()), runName);

// A recipe map split without chaos puts its offsets on the right side only,
// each at least 0.035 from zero.
TEST(PatchRandomiserTapSplit, RecipeMapsSplitToTheRightSide)
{
    Processor processor;
    int recipeMaps = 0;
    // Whether a seed yields a recipe map is up to chance, so seeds are tried until three are found
    // or 120 are used up.
    for (int seed = 1; seed <= 120 && recipeMaps < 3; ++seed)
    {
        // Chaos is 0 here, as the zero left offsets are a sign of a recipe map only without it.
        setUpRandomiser(processor, { randomFast, 0.8f, seed, 0.0f, 0.0f });
        ASSERT_TRUE(processor.getPatchRandomiser().randomisePatch(true));
        const auto map = processor.getCustomTapMap().getCustomTapSnapshot();
        // A free split map draws both left offsets; only a recipe's split leaves them at 0.
        if (! map.active || map.spreadLeftOffset != 0.0f || map.skewLeftOffset != 0.0f)
            continue;
        ++recipeMaps;
        EXPECT_EQ(map.spreadScope, 2);
        EXPECT_EQ(map.skewScope, 2);
        EXPECT_GE(std::abs(map.spreadRightOffset), 0.035f);
        EXPECT_GE(std::abs(map.skewRightOffset), 0.035f);
    }
    // Without this the test would pass even if no seed had reached the checks in the loop.
    EXPECT_GT(recipeMaps, 0);
}
} // namespace
