/*
 * Tests the patch randomiser at two levels. The first group calls its free functions with worked
 * numbers: raw values are read and clamped into settings, settings become a frame of derived
 * quantities, and the frame leads to yes-or-no decisions and chances. The second group runs whole
 * calls on a processor, often checked through snapshots of parameters, tap map and root properties
 * taken before and after. In those tests the locks, side values and settings must be in place
 * before the snapshot, or the set-up's own writes would count as the randomiser's. Where two
 * processors are compared, both get the same start, so a difference can only come from what the
 * test varies.
 */
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/taps/CustomTapRules.h"
#include "plugin/taps/PatchRandomiser.h"
#include "support/PatchRandomiserFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Processor = JorvQNTAudioProcessor;

namespace
{
// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that doesn't scan the rest of the string.
bool startsWith(const std::string& id, const char* prefix) { return id.rfind(prefix, 0) == 0; }

//==============================================================================
TEST(PatchRandomiserFrame, ReadsProfileAndSeedRoundingHalvesAwayAndClamping)
{
    // One raw value is read both as a profile and as a seed, so each row shows two ranges at once:
    // 0 to 7 for the profile, 1 to 9999 for the seed.
    struct Case
    {
        float raw;
        int profile, seed;
    };
    // 2.5 reads as 3, which rounding to even would make 2. -1 clamps to profile 0 but to seed 1,
    // since 0 isn't a valid seed. Infinity isn't clamped to the top of the range: like NaN it
    // gives the defaults, 1 and 271.
    const Case cases[] {
        { 3.4f, 3, 3 },     { -1.0f, 0, 1 },   { 9.0f, 7, 9 },         { 2.5f, 3, 3 },
        { 0.4f, 0, 1 },     { 9998.6f, 7, 9999 }, { 270.5f, 7, 271 },  { NAN, 1, 271 },
        { INFINITY, 1, 271 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(randomProfileFromRaw(c.raw), c.profile);
        EXPECT_EQ(randomSeedFromRaw(c.raw), c.seed);
    }

    // The arguments are profile, amount, seed, order and chaos. Each falls back by itself when it
    // is not a number, so a NaN never reaches the arithmetic of the frame.
    const auto fallback = readRandomiserSettings(NAN, NAN, NAN, NAN, NAN);
    EXPECT_EQ(fallback.profile, 1);
    EXPECT_FLOAT_EQ(fallback.amount, 0.74f);
    EXPECT_EQ(fallback.seed, 271);
    EXPECT_FLOAT_EQ(fallback.order, 0.0f);
    EXPECT_FLOAT_EQ(fallback.chaos, 0.0f);
    // Finite values outside the range go to the nearest end instead of to the default: amount 1.5
    // becomes 1, seed 20000 becomes 9999 and order -0.5 becomes 0.
    const auto clamped = readRandomiserSettings(1.0f, 1.5f, 20000.0f, -0.5f, 3.0f);
    EXPECT_FLOAT_EQ(clamped.amount, 1.0f);
    EXPECT_EQ(clamped.seed, 9999);
    EXPECT_FLOAT_EQ(clamped.order, 0.0f);
    EXPECT_FLOAT_EQ(clamped.chaos, 1.0f);
}

TEST(PatchRandomiserFrame, SeedAdvancesAndWraps)
{
    // The successor of 9999 is 1, not 0, which keeps the advanced seed inside the range that the
    // reading side accepts.
    const std::pair<int, int> cases[] { { 1, 2 }, { 271, 272 }, { 9998, 9999 }, { 9999, 1 } };
    for (const auto& [seed, next] : cases)
    {
        EXPECT_EQ(nextRandomSeed(seed), next) << seed;
    }
}

TEST(PatchRandomiserFrame, GeneratorSeedAndSeedHashFromWorkedValues)
{
    // The expected seed is 64 bits wide because juce::Random takes a juce::int64. With profile 0
    // the product vanishes, so seed 1 merely flips the lowest bit of the constant: 1374772973
    // becomes 1374772972.
    struct Case
    {
        int profile, seed;
        juce::int64 generatorSeed;
    };
    // ((profile * 40503) XOR seed) XOR 0x51F15EED.
    const Case cases[] { { 3, 271, 1374717255 }, { 0, 1, 1374772972 }, { 1, 271, 1374798293 }, { 7, 9999, 1375021667 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ(randomGeneratorSeed(randomSeedKey(c.profile, c.seed)), c.generatorSeed) << c.profile << " " << c.seed;
    }

    // Zero is a fixed point of this hash. The result for 1 is 0x688990C0 in hexadecimal, the
    // number the seed hash below is worked out from.
    EXPECT_EQ(lowbias32(0u), 0u);
    EXPECT_EQ(lowbias32(1u), 1753845952u);
    EXPECT_EQ(lowbias32(0x12345678u), 4125564054u);
    // The hash keeps the low 24 bits: 0x688990C0 & 0xFFFFFF = 0x8990C0.
    EXPECT_FLOAT_EQ(seedHash(1u, 0u), (float) 0x8990C0 / 16777216.0f);
}

// Amount, order and chaos turn into the four numbers checked here. The seed stays at 271
// throughout, as none of the expected values is worked out from it.
TEST(PatchRandomiserFrame, QuantitiesOfOneCall)
{
    struct Case
    {
        int profile;
        float amount, order, chaos;
        float pull, range, likelihood, decision;
    };
    // Balanced at amount 0.5 pulls by 0.39, half of the 0.78 it has at full amount. Chaos 0.5
    // multiplies the range by 1.22 and the likelihood by 1.24, on top of the profile's own
    // factors. It also raises the decision amount of profile 4 from 0.5 to 0.5 + 0.5·0.35 = 0.675,
    // while profile 2 is already at 1 and stays there.
    const Case cases[] {
        { 0, 1.0f, 0.0f, 0.0f, 0.45f, 0.56f, 0.58f, 1.0f },
        { 1, 0.5f, 0.0f, 0.0f, 0.39f, 1.0f, 1.0f, 0.5f },
        { 2, 1.0f, 0.0f, 0.5f, 0.94f, 1.22f * 1.22f, 1.23f * 1.24f, 1.0f },
        { 4, 0.5f, 0.0f, 0.5f, 0.39f, 0.92f * 1.22f, 0.90f * 1.24f, 0.5f + 0.5f * (0.18f + 0.17f) },
        { 1, 0.5f, 0.0f, 0.0001f, 0.39f, 1.0f, 1.0f, 0.5f }, // chaos at the threshold is inactive
    };
    for (const auto& c : cases)
    {
        // The braces hold profile, amount, seed, order and chaos in that order; the seed sits in
        // the middle, unlike in the case rows, which have none.
        const auto f = makeRandomiserFrame({ c.profile, c.amount, 271, c.order, c.chaos });
        EXPECT_NEAR(f.pull, c.pull, 1e-6f);
        EXPECT_NEAR(f.rangeScale, c.range, 1e-5f);
        EXPECT_NEAR(f.likelihood, c.likelihood, 1e-5f);
        EXPECT_NEAR(f.decisionAmount, c.decision, 1e-6f);
    }

    // Mutate: m = 0.5; small 0.5·4.5, wide 0.5·8, step 0.5·0.25.
    const auto mutate = makeRandomiserFrame({ 5, 0.5f, 1, 0.0f, 0.0f });
    EXPECT_NEAR(mutate.smallJitter, 2.25f, 1e-6f);
    EXPECT_NEAR(mutate.wideJitter, 4.0f, 1e-6f);
    EXPECT_NEAR(mutate.stepChance, 0.125f, 1e-6f);
}

// Here decideRandomiser takes the frame, the split flag and a third flag, which matters for
// Mutate: without split, that flag alone turns on the sides and the side routing.
TEST(PatchRandomiserFrame, SplitForcesTheSideDecisionsAndUnsafeAllFour)
{
    for (int seed : { 1, 17, 271, 4000, 9999 })
    {
        const auto balanced = makeRandomiserFrame({ 1, 0.74f, seed, 0.0f, 0.0f });
        const auto split = decideRandomiser(balanced, true, false);
        const auto plain = decideRandomiser(balanced, false, false);
        EXPECT_TRUE(split.sides && split.tapSplit && split.sideRouting);
        EXPECT_EQ(split.fullModulation, plain.fullModulation) << "D follows the seed hash alone";

        // The amount is only 0.2 and split is off, so a decision left to chance would be expected
        // to fail for some of these seeds. All four must hold for each seed.
        const auto unsafe = decideRandomiser(makeRandomiserFrame({ 3, 0.2f, seed, 0.0f, 0.0f }), false, false);
        EXPECT_TRUE(unsafe.sides && unsafe.tapSplit && unsafe.sideRouting && unsafe.fullModulation);

        // Mutate differs from the other profiles: split forces three decisions but full modulation
        // stays off. With the third flag alone the tap split stays off too, and with neither flag
        // the sides do as well.
        const auto mutate = makeRandomiserFrame({ 5, 0.74f, seed, 0.0f, 0.0f });
        const auto mutateSplit = decideRandomiser(mutate, true, false);
        EXPECT_TRUE(mutateSplit.sides && mutateSplit.tapSplit && mutateSplit.sideRouting);
        EXPECT_FALSE(mutateSplit.fullModulation);
        const auto mutateSides = decideRandomiser(mutate, false, true);
        EXPECT_TRUE(mutateSides.sides && mutateSides.sideRouting);
        EXPECT_FALSE(mutateSides.tapSplit);
        EXPECT_FALSE(decideRandomiser(mutate, false, false).sides);
    }

    // Light never takes the full-modulation decision without chaos.
    for (int seed = 1; seed < 200; ++seed)
    {
        // Amount 1 is the setting most favourable to a positive decision, so a chance above zero
        // would have a good opportunity to show up somewhere in these 199 seeds.
        EXPECT_FALSE(decideRandomiser(makeRandomiserFrame({ 0, 1.0f, seed, 0.0f, 0.0f }), false, false).fullModulation);
    }
}

TEST(PatchRandomiserFrame, CoreIndexOfParameterIds)
{
    // The match is exact and case-sensitive. \"delayLeft\" begins with a known id but isn't one,
    // and both the empty string and a null pointer give -1, so a caller may pass either.
    const std::pair<const char*, int> cases[] { { "delay", 0 }, { "Delay", -1 }, { "inputHighpass", 10 }, { "outputGain", 11 },
                                                { "delayLeft", -1 }, { "", -1 }, { nullptr, -1 } };
    for (const auto& [id, index] : cases)
    {
        EXPECT_EQ(coreParameterIndexForId(id), index) << (id != nullptr ? id : "null");
    }
}

TEST(PatchRandomiserFrame, MultiplierBandsOfTheOneDrawProfiles)
{
    struct Case
    {
        int profile;
        float u;
        int index;
    };
    // The draw picks a band, and each profile reaches further than the one before: indices 3 to 5,
    // 2 to 6 and 1 to 8. A generator draw stays below 1, but a draw of exactly 1 must still land
    // on the last index, 8, and not one past it.
    const Case cases[] {
        { 0, 0.0f, 3 }, { 0, 0.34f, 4 }, { 0, 0.9999999f, 5 },
        { 1, 0.0f, 2 }, { 1, 0.5f, 4 },  { 1, 0.9999999f, 6 },
        { 2, 0.0f, 1 }, { 2, 0.5f, 5 },  { 2, 0.9999999f, 8 }, { 2, 1.0f, 8 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(randomLfoMultiplierFromDraw(c.profile, c.u), c.index) << c.profile << " " << c.u;
    }
}

// Whether the twelve-tap switch is on changes the chance for Balanced, 0.74 against 0.56, but not
// for Unsafe, which has 0.82 in both cases.
TEST(PatchRandomiserFrame, TapMapChance)
{
    for (bool twelve : { false, true })
    {
        EXPECT_FLOAT_EQ(randomTapMapChance(makeRandomiserFrame({ 3, 0.74f, 271, 0.0f, 0.0f }), twelve), 0.82f);
        EXPECT_FLOAT_EQ(randomTapMapChance(makeRandomiserFrame({ 1, 0.74f, 271, 0.0f, 0.0f }), twelve), twelve ? 0.74f : 0.56f);
    }
    // Order 1 adds 22 % of what is left: 0.82 + 0.18·0.22.
    EXPECT_FLOAT_EQ(randomTapMapChance(makeRandomiserFrame({ 3, 0.74f, 271, 1.0f, 0.0f }), false), 0.82f + 0.18f * 0.22f);
}

//==============================================================================
// Through the processor.
class PatchRandomiserTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for every test, so each one starts from a fresh processor.
    // Inside one test the patch carries over from call to call.
    Processor processor;

    // An ASSERT returns only from the function it stands in, here this helper. A refused call is
    // reported as a failure, but the calling test still runs on.
    void randomise(const RandomiserSetup& setup, bool split = false)
    {
        setUpRandomiser(processor, setup);
        ASSERT_TRUE(processor.getPatchRandomiser().randomisePatch(split));
    }
};

TEST_F(PatchRandomiserTest, TooSmallAnAmountChangesNothing)
{
    // 0.0001 itself is still refused: the amount has to be greater than the threshold.
    for (float amount : { 0.0f, 0.0001f })
    {
        setUpRandomiser(processor, { 1, 0.5f, 271, 0.0f, 0.0f });
        // The set-up's 0.5 is overwritten afterwards, because the amount under test has to arrive
        // exactly as written. The snapshots come after this line, so they hold the small amount
        // already.
        storeRawParameter(processor, "rndAmount", amount);
        const auto before = parameterValuesOf(processor);
        const auto tree = processor.getValueTreeState().state.toXmlString();
        const auto undoSteps = processor.getUndoManager().getNumActionsInCurrentTransaction();

        EXPECT_FALSE(processor.getPatchRandomiser().randomisePatch(false));
        EXPECT_FALSE(processor.getPatchRandomiser().randomisePatch(true));
        EXPECT_TRUE(changedIds(before, parameterValuesOf(processor)).empty());
        EXPECT_EQ(processor.getValueTreeState().state.toXmlString(), tree);
        // A refused call must not leave undo actions behind either, or the user would get an undo
        // step that does nothing.
        EXPECT_EQ(processor.getUndoManager().getNumActionsInCurrentTransaction(), undoSteps);
        EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 0);
    }

    // Just above the threshold the call runs and the seed advances.
    storeRawParameter(processor, "rndAmount", 0.00011f);
    // Seed 272 also shows that the four refused calls before this one didn't advance the seed: it
    // was still 271 here.
    EXPECT_TRUE(processor.getPatchRandomiser().randomisePatch(false));
    EXPECT_FLOAT_EQ(plainValueOf(processor, "rndSeed"), 272.0f);
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 2);
}

TEST_F(PatchRandomiserTest, OutOfGridRandomiserValuesAreRoundedAsRead)
{
    setUpRandomiser(processor, { 1, 1.0f, 271, 0.0f, 0.0f });
    struct Case
    {
        float rawSeed;
        float nextSeed;
    };
    // The next seed is counted from the rounded value, not the raw one: 0.4 reads as 1 and gives
    // 2, 9998.6 reads as 9999 and wraps to 1, 4.5 reads as 5 and gives 6. The processor is shared,
    // so only the seed is set anew for each case.
    for (const auto& c : { Case { 0.4f, 2.0f }, Case { 9998.6f, 1.0f }, Case { 9999.0f, 1.0f }, Case { 4.5f, 6.0f } })
    {
        storeRawParameter(processor, "rndSeed", c.rawSeed);
        ASSERT_TRUE(processor.getPatchRandomiser().randomisePatch(false));
        EXPECT_FLOAT_EQ(plainValueOf(processor, "rndSeed"), c.nextSeed) << c.rawSeed;
    }
}

// Delay's target is the twelfth draw of a Balanced call when only delay is
// unlocked and the switches are locked: six picks, the feedback ceiling,
// feedback, depth, mix and the gain-compensation pick come first.
TEST_F(PatchRandomiserTest, DelayFollowsTheSeededGeneratorInDrawOrder)
{
    processor.getPatchRandomiser().randomPreclusions.fill(true);
    processor.getPatchRandomiser().randomPreclusions[0] = false;
    processor.getPatchRandomiser().randomPreclusionsEnabled = true;

    randomise({ 1, 1.0f, 271, 0.0f, 0.0f });

    // This is the generator seed for profile 1 and seed 271 from the worked values above. The
    // first draw is kept because it decides the sync mode; the loop then discards draws 2 to 11,
    // which leaves the twelfth for the delay.
    juce::Random expected(1374798293);
    const float d1 = expected.nextFloat();
    for (int i = 0; i < 10; ++i)
        expected.nextFloat();
    const float u = expected.nextFloat();
    // The sync switch is locked and doesn't move, yet its draw still decides which range the delay
    // target comes from.
    const bool sync = d1 < 0.26f;
    const float lo = sync ? 34.0f : 20.0f, hi = sync ? 82.0f : 84.0f;
    const float target = lo + (hi - lo) * u;
    // Delay moves from its starting value, 54, towards the target by the Balanced pull of 0.78 at
    // full amount. A target of 84 would give 54 + 30·0.78 = 77.4. The tolerance below leaves room
    // for rounding to hundredths.
    const float pulled = 54.0f + (target - 54.0f) * 0.78f;
    EXPECT_NEAR(plainValueOf(processor, "delay"), pulled, 0.006f);
    // The depth draw was taken among the eleven, but its lock keeps the value at 42.
    EXPECT_FLOAT_EQ(plainValueOf(processor, "depth"), 42.0f);
}

TEST_F(PatchRandomiserTest, SameSeedSettingsAndStartGiveTheSamePatch)
{
    for (int profile = 0; profile < 8; ++profile)
        for (bool split : { false, true })
            for (float chaos : { 0.0f, 0.6f })
                for (float order : { 0.0f, 0.5f })
                {
                    SCOPED_TRACE(std::to_string(profile) + (split ? " split" : "") + " chaos " + std::to_string(chaos)
                                 + " order " + std::to_string(order));
                    const RandomiserSetup setup { profile, 0.9f, 40 + profile, order, chaos };
                    Processor first, second;
                    for (auto* p : { &first, &second })
                    {
                        // A start with an active map and a side override, so every step has something to move.
                        juce::Random start(7);
                        // Each processor gets its own generator with the same seed, as sharing one
                        // would give the second processor a different map.
                        p->getCustomTapMap().randomiseCustomTapMap(false, &start, false);
                        p->getMainSideControlStore().setMainSideControlValueForScope(1, 1, 90.0f, true);
                        setUpRandomiser(*p, setup);
                        ASSERT_TRUE(p->getPatchRandomiser().randomisePatch(split));
                    }
                    EXPECT_TRUE(changedIds(parameterValuesOf(first), parameterValuesOf(second)).empty());
                    EXPECT_EQ(subtreeXml(first, "CustomTapMap"), subtreeXml(second, "CustomTapMap"));
                    EXPECT_EQ(rootPropertiesOf(first), rootPropertiesOf(second));
                }
}

//==============================================================================
TEST_F(PatchRandomiserTest, AllLocksEnabledChangeOnlyTheSeed)
{
    juce::Random start(3);
    processor.getCustomTapMap().randomiseCustomTapMap(false, &start, true);
    processor.getMainSideControlStore().setMainSideControlValueForScope(0, 2, 30.0f, true);
    // The arguments after the processor are the lock state and whether locks are enabled. The map
    // and side value above are set first, so the locks have something to protect.
    setAllRandomLocks(processor, true, true);

    for (int profile = 0; profile < 8; ++profile)
        for (bool split : { false, true })
        {
            setUpRandomiser(processor, { profile, 1.0f, 500, 0.7f, 0.7f });
            const auto before = parameterValuesOf(processor);
            const auto tree = subtreeXml(processor, "CustomTapMap");
            const auto root = rootPropertiesOf(processor);

            ASSERT_TRUE(processor.getPatchRandomiser().randomisePatch(split));
            // The call still succeeds and still advances the seed, from 500 to 501, even with
            // nothing else free to move.
            EXPECT_EQ(changedIds(before, parameterValuesOf(processor)), std::vector<std::string> { "rndSeed" }) << profile;
            EXPECT_EQ(subtreeXml(processor, "CustomTapMap"), tree);
            EXPECT_EQ(rootPropertiesOf(processor), root);
        }
}

TEST_F(PatchRandomiserTest, DisabledLocksAreIgnoredAndKept)
{
    Processor unlocked;
    setAllRandomLocks(processor, true, false);
    const RandomiserSetup setup { 2, 0.9f, 123, 0.3f, 0.4f };
    randomise(setup);
    setUpRandomiser(unlocked, setup);
    ASSERT_TRUE(unlocked.getPatchRandomiser().randomisePatch(false));

    EXPECT_TRUE(changedIds(parameterValuesOf(unlocked), parameterValuesOf(processor)).empty());
    EXPECT_EQ(subtreeXml(unlocked, "CustomTapMap"), subtreeXml(processor, "CustomTapMap"));
    for (bool lock : processor.getPatchRandomiser().randomPreclusions)
    {
        EXPECT_TRUE(lock);
    }
    EXPECT_FALSE(processor.getPatchRandomiser().randomPreclusionsEnabled);
    // 8388607 is 2^23 - 1, all 23 lock bits set: turning the locks off leaves their pattern in the
    // state, ready to be turned on again.
    EXPECT_EQ((int) processor.getValueTreeState().state.getProperty("randomPrecludeMask"), 8388607);
    EXPECT_FALSE((bool) processor.getValueTreeState().state.getProperty("randomPreclusionsEnabled"));
}

// The locked run keeps delay, its sides and its override; every other value
// is what the unlocked run gives, since the locked draws are still taken.
TEST_F(PatchRandomiserTest, DelayLockKeepsDelayAndItsSidesWithoutShiftingOtherDraws)
{
    for (int profile : { 0, 1, 2, 3, 4, 6, 7 })
        for (bool split : { false, true })
        {
            SCOPED_TRACE(std::to_string(profile) + (split ? " split" : ""));
            Processor locked, free;
            for (auto* p : { &locked, &free })
            {
                // Control 0 is delay and scope 1 its left side, which the check on
                // delayLeftEnabled below confirms. Both processors get the override, so the lock
                // is the only difference between them.
                p->getMainSideControlStore().setMainSideControlValueForScope(0, 1, 100.0f, true);
                setUpRandomiser(*p, { profile, 0.95f, 77 + profile, 0.4f, 0.5f });
            }
            setOnlyRandomLocks(locked, { 0 });
            const auto before = parameterValuesOf(locked);
            const auto rootBefore = rootPropertiesOf(locked);
            ASSERT_TRUE(locked.getPatchRandomiser().randomisePatch(split));
            ASSERT_TRUE(free.getPatchRandomiser().randomisePatch(split));

            const auto after = parameterValuesOf(locked);
            const auto unlocked = parameterValuesOf(free);
            for (const char* id : { "delay", "delayLeft", "delayRight", "delayLeftEnabled", "delayRightEnabled" })
            {
                EXPECT_FLOAT_EQ(after.at(id), before.at(id)) << id;
            }
            // Equality with the earlier value would also hold if the override had never been on,
            // so its presence is checked separately.
            EXPECT_FLOAT_EQ(after.at("delayLeftEnabled"), 1.0f);
            for (const auto& id : changedIds(after, unlocked))
            {
                EXPECT_TRUE(startsWith(id, "delay")) << id << " differs from the unlocked run";
            }

            const auto rootAfter = rootPropertiesOf(locked);
            // Side values live in the root properties as well as in parameters, and the lock has
            // to hold both copies.
            for (const char* property : { "delaySideScope", "delayLeftValue", "delayLeftActive", "delayRightActive" })
            {
                EXPECT_EQ(rootAfter.at(property), rootBefore.at(property)) << property;
            }
            EXPECT_EQ(subtreeXml(locked, "CustomTapMap"), subtreeXml(free, "CustomTapMap"));
        }
}

TEST_F(PatchRandomiserTest, LfoLockKeepsEveryLfoAndTheTriggersStayOff)
{
    setOnlyRandomLocks(processor, { 12 });
    for (int profile = 0; profile < 8; ++profile)
        for (int seed = 1; seed <= 6; ++seed)
        {
            // Set again on each pass and before the snapshot, so there is a known LFO value that
            // the lock must keep.
            setPlainParameter(processor, "lfo3Speed", 99.0f);
            const auto before = parameterValuesOf(processor);
            randomise({ profile, 1.0f, seed * 31, 0.5f, 0.8f });
            const auto after = parameterValuesOf(processor);
            for (const auto& id : changedIds(before, after))
            {
                EXPECT_FALSE(startsWith(id, "lfo")) << id;
            }
            // The trigger ids begin with \"env\", so the prefix check above doesn't cover them.
            // With the LFOs locked, the other profiles must leave these triggers at 0; Mutate is
            // exempt from that rule.
            if (profile != randomMutate)
                for (const char* id : envLfoTriggerIds)
                {
                    EXPECT_EQ(after.at(id), 0.0f) << id;
                }
        }
}

TEST_F(PatchRandomiserTest, GroupLocksKeepEnvelopeTapMapMorphAndSwitches)
{
    juce::Random start(11);
    processor.getCustomTapMap().randomiseCustomTapMap(false, &start, false);
    // One value from each locked group is set by hand, so a call that put a group back to its
    // defaults could be noticed as well as one that randomised it.
    setPlainParameter(processor, "envThreshold", 101.0f);
    setPlainParameter(processor, "morphX", 12.0f);
    setPlainParameter(processor, "outputGrit", 44.0f);
    setPlainParameter(processor, "drift", 1.0f);
    setOnlyRandomLocks(processor, { 13, 14, 21, 22 });

    // Lock 22 covers the output grit along with the switches, though grit is a continuous value.
    // These ids share no prefix, hence the set.
    const std::set<std::string> switchesAndGrit { "syncMode", "twelveTap", "crossFeedback", "crossFeedbackWild", "drift",
                                                  "driftWild", "gainCompensation", "feedbackSuperTame", "outputGrit" };
    for (int profile = 0; profile < 8; ++profile)
        for (bool split : { false, true })
        {
            const auto before = parameterValuesOf(processor);
            const auto map = subtreeXml(processor, "CustomTapMap");
            randomise({ profile, 1.0f, 900 + profile, 0.6f, 0.9f }, split);
            for (const auto& id : changedIds(before, parameterValuesOf(processor)))
            {
                EXPECT_FALSE(startsWith(id, "env")) << id;
                EXPECT_FALSE(startsWith(id, "morph")) << id;
                EXPECT_EQ(switchesAndGrit.count(id), 0u) << id;
            }
            EXPECT_EQ(subtreeXml(processor, "CustomTapMap"), map);
        }
}

//==============================================================================
TEST_F(PatchRandomiserTest, OneUndoTakesBackParametersAndTheTapMap)
{
    juce::Random start(5);
    processor.getCustomTapMap().randomiseCustomTapMap(false, &start, false);
    processor.getMainSideControlStore().setMainSideControlValueForScope(2, 1, 20.0f, true);
    setUpRandomiser(processor, { 2, 1.0f, 64, 0.5f, 0.5f });
    processor.getValueTreeState().copyState(); // the set-up's own values reach the tree first
    // Flushing first and clearing second matters: values still waiting to be flushed would
    // otherwise enter the undo history later, together with the call's own changes.
    processor.getUndoManager().clearUndoHistory();

    const auto before = parameterValuesOf(processor);
    const auto map = subtreeXml(processor, "CustomTapMap");
    const auto root = rootPropertiesOf(processor);

    ASSERT_TRUE(processor.getPatchRandomiser().randomisePatch(false));
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 2);
    EXPECT_EQ(processor.getUndoManager().getUndoDescription(), "Randomise patch");
    EXPECT_FALSE(changedIds(before, parameterValuesOf(processor)).empty());

    // The value-tree state hands parameter values to the undo manager when it
    // flushes them into the tree.
    processor.getValueTreeState().copyState();
    ASSERT_TRUE(processor.getUndoManager().undo());

    // The comparison includes rndSeed, so the undo must also bring the seed back to 64; repeating
    // the call would then give the same patch.
    EXPECT_TRUE(changedIds(before, parameterValuesOf(processor)).empty());
    EXPECT_EQ(subtreeXml(processor, "CustomTapMap"), map);
    EXPECT_EQ(rootPropertiesOf(processor), root);
    EXPECT_FALSE(processor.getUndoManager().canUndo()) << "one step";
}

// Records every value change together with whether its parameter was inside a gesture.
class GestureRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    // The recorder registers itself with every parameter and keeps only a reference to the
    // processor, so the processor must outlive it. The destructor unregisters, which keeps the
    // parameters from calling a dead listener.
    explicit GestureRecorder(Processor& p) : processor(p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener(this);
    }
    ~GestureRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener(this);
    }

    // A change counts as outside when its own parameter has no open gesture; a gesture open on
    // another parameter doesn't help.
    void parameterValueChanged(int index, float) override
    {
        ++changes;
        if (open.count(index) == 0)
            ++changesOutsideGesture;
    }
    void parameterGestureChanged(int index, bool starting) override
    {
        if (starting)
        {
            ++gestures;
            // The insert reports false when the index is already present, which means a second
            // gesture began before the first one ended.
            if (! open.insert(index).second)
                ++nestedGestures;
        }
        else
            open.erase(index);
    }

    Processor& processor;
    // Indices of the parameters whose gesture has begun and not yet ended. Neither this set nor
    // the counters are guarded, so the callbacks must arrive on the test's own thread.
    std::set<int> open;
    int changes = 0, changesOutsideGesture = 0, gestures = 0, nestedGestures = 0;
};

TEST_F(PatchRandomiserTest, EveryParameterWriteIsOneGesture)
{
    for (int profile = 0; profile < 8; ++profile)
    {
        setUpRandomiser(processor, { profile, 0.8f, 300 + profile, 0.5f, 0.5f });
        // Created after the set-up so that its writes aren't counted, and inside the loop so that
        // the counters start from zero for each profile.
        GestureRecorder recorder(processor);
        ASSERT_TRUE(processor.getPatchRandomiser().randomisePatch(profile % 2 == 0));
        // Without this lower bound a call that wrote nothing would pass the checks below, since
        // all the counts would be zero.
        EXPECT_GT(recorder.changes, 10);
        EXPECT_EQ(recorder.changesOutsideGesture, 0);
        EXPECT_EQ(recorder.nestedGestures, 0);
        // With no change outside a gesture and no nesting, equal totals mean that writes aren't
        // bundled into one shared gesture; a long gesture around several parameters would break
        // the match.
        EXPECT_EQ(recorder.gestures, recorder.changes) << profile;
        EXPECT_TRUE(recorder.open.empty());
    }
}

TEST_F(PatchRandomiserTest, LockMaskIsWrittenToTheRoot)
{
    struct Case
    {
        std::vector<int> locks;
        bool enabled;
        int mask;
    };
    // Lock n is bit n of the mask: locks 12 and 22 give 4096 + 4194304, and lock 5 gives 32. The
    // last row shows that the mask is written even when the locks are disabled.
    const std::vector<Case> cases { { {}, false, 0 }, { { 0 }, true, 1 }, { { 12, 22 }, true, 4096 + 4194304 }, { { 5 }, false, 32 } };
    for (const auto& c : cases)
    {
        processor.getPatchRandomiser().randomPreclusions.fill(false);
        for (int lock : c.locks)
            processor.getPatchRandomiser().randomPreclusions[(size_t) lock] = true;
        processor.getPatchRandomiser().randomPreclusionsEnabled = c.enabled;
        // Assigning the fields doesn't by itself reach the state tree here; this call writes both
        // the mask and the enabled flag.
        processor.getPatchRandomiser().writeRandomPreclusionMaskToState();
        const auto& root = processor.getValueTreeState().state;
        EXPECT_EQ((int) root.getProperty("randomPrecludeMask"), c.mask);
        EXPECT_EQ((bool) root.getProperty("randomPreclusionsEnabled"), c.enabled);
        EXPECT_EQ(processor.getPatchRandomiser().randomPreclusionsEnabled, c.enabled) << "the listener reads back what was written";
    }

    setAllRandomLocks(processor, true, true);
    EXPECT_EQ((int) processor.getValueTreeState().state.getProperty("randomPrecludeMask"), 8388607);
    EXPECT_TRUE((bool) processor.getValueTreeState().state.getProperty("randomPreclusionsEnabled"));
    for (bool lock : processor.getPatchRandomiser().randomPreclusions)
    {
        EXPECT_TRUE(lock);
    }
}
} // namespace
