/*
 * Checks how a whole tap map is randomised, reset, built from a recipe and switched on or off,
 * both in the model and in the state tree that stores it. The first two tests call
 * randomCustomTapMap directly with seeded generators, count the draws used and recompute the first
 * tap from them. The others work through a processor's getCustomTapMap() and look at one or more
 * of the snapshot, the map node, the undo history and the wet flush request. Each test builds its
 * own generators and processors, so no state passes from one test to the next.
 */
#include "plugin/core/JorvQNTProcessor.h"
#include "support/RandomDraws.h"
#include "support/StateTestSupport.h"
#include "plugin/taps/CustomTapMapRandom.h"
#include "plugin/taps/CustomTapRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using jorv::qnt::test::drawsBetween;
using jorv::qnt::test::customTapMapNodeOf;
using Processor = JorvQNTAudioProcessor;
using jorv::qnt::sameTapMap;

// Exactly twelve Tap children, one per index in index order, nothing else.
void expectTwelveFreshTaps(const juce::ValueTree& node)
{
    // An ASSERT leaves only this helper, not the test that called it. It still keeps the loop
    // below from asking for children that do not exist.
    ASSERT_TRUE(node.isValid());
    ASSERT_EQ(node.getNumChildren(), 12);
    for (int t = 0; t < 12; ++t)
    {
        const auto tap = node.getChild(t);
        EXPECT_TRUE(tap.hasType("Tap"));
        EXPECT_EQ((int) tap.getProperty("index"), t);
        // Indices 0 to 5 belong to side 0 and 6 to 11 to side 1, so tap 5 is the last of the first
        // side.
        EXPECT_EQ((int) tap.getProperty("side"), t < 6 ? 0 : 1);
        for (const char* property : { "position", "level", "phase", "polarity", "movementShape", "muted" })
            EXPECT_TRUE(tap.hasProperty(property)) << property;
    }
}

// A map node made untidy by hand: a duplicate, an index out of range and a stranger.
void clutterTheMapNode(Processor& processor)
{
    processor.getCustomTapMap().setCustomTapLevel(2, 0.5f);
    auto node = customTapMapNodeOf(processor);
    juce::ValueTree duplicate("Tap");
    duplicate.setProperty("index", 2, nullptr);
    // A ValueTree is a handle to shared data, so appending through this local changes the
    // processor's own node. The null undo manager keeps these edits out of the undo history.
    node.appendChild(duplicate, nullptr);
    juce::ValueTree outside("Tap");
    // Valid indices run from 0 to 11, so 40 can match no tap.
    outside.setProperty("index", 40, nullptr);
    node.appendChild(outside, nullptr);
    node.appendChild(juce::ValueTree("Stranger"), nullptr);
}

//==============================================================================
TEST(CustomTapRandomMap, DrawCountsRangesAndScopes)
{
    for (bool split : { false, true })
        for (juce::int64 seed : { 1, 2, 99, 12345, 777777 })
        {
            SCOPED_TRACE(std::string(split ? "split " : "linked ") + std::to_string(seed));
            juce::Random random(seed);
            // A juce::Random copies by value, so this keeps the state from before the call while
            // the original is advanced by it.
            const auto start = random;
            const auto map = jorv::qnt::randomCustomTapMap(random, split);
            // Four draws for the map and seven for each of twelve taps give 4 + 12 * 7 = 88. A
            // split map takes two more.
            EXPECT_EQ(drawsBetween(start, random), split ? 90 : 88);

            EXPECT_TRUE(map.active);
            for (const auto& tap : map.taps)
            {
                // The level is 0.88 * f^1.55 + 0.05 with f from 0 up to 1, which gives the bounds
                // 0.05 and 0.93.
                EXPECT_TRUE(tap.level >= 0.05f && tap.level <= 0.93f) << tap.level;
                EXPECT_TRUE(std::abs(tap.polarity) >= 0.45f && std::abs(tap.polarity) <= 1.0f) << tap.polarity;
                // The exponential part runs from about 0.18 to 2.2 and the second draw shifts it
                // by up to 0.08 either way, hence 0.10 and 2.28.
                EXPECT_TRUE(tap.position >= 0.10f && tap.position <= 2.28f) << tap.position;
                EXPECT_FALSE(tap.muted);
            }
            EXPECT_LE(map.alternatePolarity, 0.95f);
            EXPECT_LE(map.jitter, 0.82f);

            if (split)
            {
                // A split map carries its spread and skew in the per-side offsets, so the shared
                // values must stay at exactly zero.
                EXPECT_EQ(map.spread, 0.0f);
                EXPECT_EQ(map.skew, 0.0f);
                EXPECT_EQ(map.spreadScope, 2);
                EXPECT_EQ(map.skewScope, 2);
                EXPECT_LE(std::abs(map.spreadLeftOffset), 0.72f);
                EXPECT_LE(std::abs(map.skewRightOffset), 0.62f);
            }
            else
            {
                // A linked map is the reverse: the shared spread and skew carry the amounts, under
                // the same limits, and no side has an offset.
                for (float offset : { map.spreadLeftOffset, map.spreadRightOffset, map.skewLeftOffset, map.skewRightOffset })
                    EXPECT_EQ(offset, 0.0f);
                EXPECT_EQ(map.spreadScope, 0);
                EXPECT_EQ(map.skewScope, 0);
                EXPECT_LE(std::abs(map.spread), 0.72f);
                EXPECT_LE(std::abs(map.skew), 0.62f);
            }
        }
}

// The first tap of seed 1 follows the formulas of its seven draws.
TEST(CustomTapRandomMap, FirstTapFollowsItsDraws)
{
    juce::Random draws(1);
    // The four draws for the map as a whole come before those of the first tap, so they are
    // skipped here.
    for (int i = 0; i < 4; ++i)
        draws.nextFloat();
    // Declarators in one declaration are evaluated from left to right, so f1 to f4 keep the order
    // of the draws.
    const float f1 = draws.nextFloat(), f2 = draws.nextFloat(), f3 = draws.nextFloat(), f4 = draws.nextFloat();
    // This also moves the generator on by one step, so it has to stay between f4 and f6.
    const int shape = draws.nextInt(3);
    const float f6 = draws.nextFloat(), f7 = draws.nextFloat();

    juce::Random random(1);
    const auto tap = jorv::qnt::randomCustomTapMap(random, false).taps[0];
    // The first draw is spread evenly on a logarithmic scale: f1 = 0.5 gives about 0.63, the
    // geometric middle of 0.18 and 2.2. The second then adds an offset between -0.08 and 0.08.
    EXPECT_NEAR(tap.position, std::exp(2.50325584f * f1 - 1.71479833f) + 0.08f * (2.0f * f2 - 1.0f), 1.0e-5f);
    // The exponent favours low levels: f3 = 0.5 gives about 0.35, well under the 0.49 halfway
    // between the bounds.
    EXPECT_NEAR(tap.level, 0.88f * std::pow(f3, 1.55f) + 0.05f, 1.0e-6f);
    EXPECT_FLOAT_EQ(tap.phase, f4);
    EXPECT_EQ(tap.movementShape, shape);
    // The sixth draw sets the size and the seventh the sign, so f6 = 0.5 with f7 = 0.7 gives
    // -0.725.
    EXPECT_FLOAT_EQ(tap.polarity, (f7 < 0.5f ? 1.0f : -1.0f) * (0.45f + 0.55f * f6));
}

TEST(CustomTapWholeMap, RandomisingIsReproducibleAndNamesItsUndoStep)
{
    Processor first, second;
    // Two generators with one seed are needed because each call advances the one it is given.
    juce::Random a(31), b(31);
    first.getCustomTapMap().randomiseCustomTapMap(true, &a, true);
    second.getCustomTapMap().randomiseCustomTapMap(true, &b, true);

    // The models and the trees are compared separately, since equal snapshots alone would not show
    // that the same values were stored.
    EXPECT_TRUE(sameTapMap(first.getCustomTapMap().getCustomTapSnapshot(), second.getCustomTapMap().getCustomTapSnapshot()));
    EXPECT_TRUE(customTapMapNodeOf(first).isEquivalentTo(customTapMapNodeOf(second)));
    // The count proves that the caller's generator was used, and for one split map with no draws
    // beyond it.
    EXPECT_EQ(drawsBetween(juce::Random(31), a), 90);
    EXPECT_EQ(first.getUndoManager().getUndoDescription(), "Randomise tap map");
    EXPECT_EQ(first.getAudioEngine().getWetFlushRequest(), 1);

    const auto node = customTapMapNodeOf(first);
    expectTwelveFreshTaps(node);
    EXPECT_TRUE((bool) node.getProperty("active"));
    EXPECT_EQ((int) node.getProperty("spreadScope"), 2);
    EXPECT_EQ((int) node.getProperty("movementShape"), 0);

    // The tree holds what the model holds: a reload changes nothing.
    const auto model = first.getCustomTapMap().getCustomTapSnapshot();
    first.getCustomTapMap().loadCustomTapMapFromState();
    EXPECT_TRUE(sameTapMap(first.getCustomTapMap().getCustomTapSnapshot(), model));

    // Undo takes the whole randomisation back in one step.
    ASSERT_TRUE(first.getUndoManager().undo());
    EXPECT_TRUE(sameTapMap(first.getCustomTapMap().getCustomTapSnapshot(), jorv::qnt::defaultCustomTapMap()));
}

TEST(CustomTapWholeMap, ResetKeepsTheOnOffStateAndInitEndsOff)
{
    Processor processor;
    juce::Random random(8);
    processor.getCustomTapMap().randomiseCustomTapMap(false, &random, false);
    // A mute on top of the random values gives the reset one more edit to clear.
    processor.getCustomTapMap().setCustomTapMuted(4, true);

    processor.getCustomTapMap().resetCustomTapMap(true);
    // The default map is off, but randomising has switched this one on. The expected map is
    // therefore the default with only the active flag changed.
    auto expected = jorv::qnt::defaultCustomTapMap();
    expected.active = true;
    EXPECT_TRUE(sameTapMap(processor.getCustomTapMap().getCustomTapSnapshot(), expected));
    EXPECT_EQ(processor.getUndoManager().getUndoDescription(), "Reset tap map");
    expectTwelveFreshTaps(customTapMapNodeOf(processor));
    EXPECT_TRUE((bool) customTapMapNodeOf(processor).getProperty("active"));
    EXPECT_EQ((double) customTapMapNodeOf(processor).getProperty("jitter"), 0.0);

    // The INIT sequence.
    processor.getCustomTapMap().setCustomTapMapActive(false);
    processor.getCustomTapMap().resetCustomTapMap(true);
    processor.getCustomTapMap().setCustomTapMapActive(false);
    EXPECT_TRUE(sameTapMap(processor.getCustomTapMap().getCustomTapSnapshot(), jorv::qnt::defaultCustomTapMap()));
    EXPECT_FALSE((bool) customTapMapNodeOf(processor).getProperty("active"));
}

TEST(CustomTapWholeMap, ExtraOrDuplicateTapChildrenEndAsTwelve)
{
    for (int operation = 0; operation < 3; ++operation)
    {
        SCOPED_TRACE(operation);
        // A new processor for each operation, because the one before has already tidied its node.
        Processor processor;
        clutterTheMapNode(processor);
        juce::Random random(3);
        if (operation == 0)
            processor.getCustomTapMap().resetCustomTapMap(false);
        else if (operation == 1)
            processor.getCustomTapMap().randomiseCustomTapMap(false, &random, false);
        else
            processor.getCustomTapMap().generateCustomTapRecipe(jorv::qnt::Halton, false, &random);
        expectTwelveFreshTaps(customTapMapNodeOf(processor));
    }
}

TEST(CustomTapWholeMap, SwitchingOnAnActiveMapStillRaisesTheFlush)
{
    // The map arrives switched on from the tree (as from a restore), which raises nothing.
    Processor processor;
    juce::ValueTree node("CustomTapMap");
    node.setProperty("active", true, nullptr);
    processor.getValueTreeState().state.appendChild(node, nullptr);
    // Both checks set the ground for the call below: the model must already be on and the request
    // still at 0, or the later 1 would prove nothing.
    ASSERT_TRUE(processor.getCustomTapMap().getCustomTapSnapshot().active);
    ASSERT_EQ(processor.getAudioEngine().getWetFlushRequest(), 0);

    // The model's flag does not change here, so a setter that returned early on an equal value
    // would fail the next check.
    processor.getCustomTapMap().setCustomTapMapActive(true);
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 1);
    EXPECT_TRUE((bool) customTapMapNodeOf(processor).getProperty("active"));

    processor.getCustomTapMap().setCustomTapMapActive(false);
    EXPECT_FALSE(processor.getCustomTapMap().getCustomTapSnapshot().active);
    EXPECT_FALSE((bool) customTapMapNodeOf(processor).getProperty("active"));
}
} // namespace
