/*
 * Pins the tap recipes from raw positions to the stored map. The first tests take the rule
 * functions alone: a rule yields six raw positions per side, and arranging them sorts, spaces and
 * limits them. The next tests run the whole generator from fixed seeds and check positions,
 * levels, phases, polarities and the description. The last ones go through the processor and check
 * its snapshot, value tree and undo. The expected numbers depend on the order in which draws leave
 * the juce::Random, so a draw added or moved in the generator shifts the values drawn after it.
 */
#include "plugin/core/JorvQNTProcessor.h"
#include "support/RandomDraws.h"
#include "plugin/engine/TapTables.h"
#include "plugin/taps/CustomTapRules.h"
#include "plugin/taps/TapRecipeGenerator.h"
#include "plugin/taps/TapRecipePositions.h"
#include "plugin/taps/TapRecipeShaping.h"
#include "support/RecipeMapFixture.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <string>

namespace
{
using jorv::qnt::test::drawsBetween;
using jorv::qnt::test::notANumber;
using jorv::qnt::test::customTapMapNodeOf;

using namespace jorv::qnt;
using Processor = JorvQNTAudioProcessor;

// The default tolerance covers expected values written to about seven digits. A tolerance of 0
// demands equality, and a NaN in the actual side fails at any tolerance because no comparison with
// it holds.
void expectSide(const SidePositions& actual, const SidePositions& expected, float tolerance = 1.0e-5f)
{
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "slot " << i;
}

//==============================================================================
TEST(TapRecipeShaping, ArrangeSidePositionsSortsSpacesAndSlidesDown)
{
    struct Case
    {
        // Slots 0 to 2 are the main taps and slots 3 to 5 the extra taps; each trio is sorted and
        // spaced without regard to the other.
        SidePositions in, out;
    };
    // Row one shows the two minimum gaps: equal main taps open to 0.075 apart, equal extra taps to
    // 0.055. In row two NaN becomes 1.0, 3.0 drops to the upper limit 2.35 and 0.01 rises to the
    // lower limit 0.05, and only then are they sorted. In row three the gaps would carry the last
    // tap to 2.5, so the trio sits 0.15 lower and ends at 2.35. Row four does the same for extra
    // taps: 2.3, 2.355, 2.41 move down by 0.06. Row five needs sorting alone.
    const Case cases[] {
        { { 1.0f, 1.0f, 1.0f, 0.3f, 0.3f, 0.3f }, { 1.0f, 1.075f, 1.15f, 0.3f, 0.355f, 0.41f } },
        { { notANumber, 3.0f, 0.01f, 1.0f, 1.0f, 1.0f }, { 0.05f, 1.0f, 2.35f, 1.0f, 1.055f, 1.11f } },
        { { 2.35f, 2.35f, 2.35f, 0.5f, 0.6f, 0.7f }, { 2.2f, 2.275f, 2.35f, 0.5f, 0.6f, 0.7f } },
        { { 1.0f, 1.2f, 1.4f, 2.3f, 2.32f, 2.35f }, { 1.0f, 1.2f, 1.4f, 2.24f, 2.295f, 2.35f } },
        { { 1.4f, 0.2f, 0.9f, 2.0f, 0.6f, 1.2f }, { 0.2f, 0.9f, 1.4f, 0.6f, 1.2f, 2.0f } },
    };
    for (const auto& c : cases)
        expectSide(arrangeSidePositions(c.in), c.out);
}

TEST(TapRecipePositions, RawValuesOfTheRulesFromTheirInputs)
{
    // Golden Ratio, s 0.78, o -0.04: the last extra tap is raised to keep its gap.
    const auto golden = ratioPattern(recipeRatioTable(GoldenRatio), 0.78f, -0.04f, 1.0f, 0.0f, 3);
    expectSide(golden.left, { 0.4420665f, 0.74f, 1.2220665f, 0.5731981f, 0.9521753f, 0.9810333f });
    // Slot 4 is 0.9521753 and raw slot 5 only 0.0289 above it, so slot 5 moves to 0.9521753 +
    // 0.055 = 1.0071753. The other slots already keep their gaps and stay untouched.
    expectSide(arrangeSidePositions(golden.left), { 0.4420665f, 0.74f, 1.2220665f, 0.5731981f, 0.9521753f, 1.0071753f });

    // The left side is the base 2 radical inverse of 1 to 6, scaled by 1.92 and raised by 0.32:
    // 1/2 gives 1.28, 1/4 gives 0.8, 3/4 gives 1.76.
    expectSide(vanDerCorputRawPositions(0, 0).left, { 1.28f, 0.8f, 1.76f, 0.56f, 1.52f, 1.04f });
    // The first argument moves the start of the sequence: with 7 it begins at index 8, whose
    // inverse 1/16 gives 0.12 + 0.32 = 0.44.
    expectSide(vanDerCorputRawPositions(7, 0).left, { 0.44f, 1.4f, 0.92f, 1.88f, 0.68f, 1.64f });
    // The right side starts at index 4 and uses 1.82 and 0.36, so 1/8 gives 0.2275 + 0.36 =
    // 0.5875.
    expectSide(vanDerCorputRawPositions(0, 0).right, { 0.5875f, 1.4975f, 1.0425f, 1.9525f, 0.47375f, 1.38375f });
    // These follow the base 3 inverse, scaled by 1.84 and raised by 0.36: 1/3 gives 0.9733333 and
    // 1/9 gives 0.5644444.
    expectSide(haltonRawPositions(0, 0).right, { 0.9733333f, 1.5866667f, 0.5644444f, 1.1777778f, 1.7911111f, 0.7688889f });

    // The left ring is the multiples of 3 modulo 11, that is 3, 6, 9, 1, 4, 7, in steps of 0.18
    // above 0.34: 3 gives 0.88.
    expectSide(moduloRingsRawPositions(0, 0).left, { 0.88f, 1.42f, 1.96f, 0.52f, 1.06f, 1.6f });
    const auto rightRings = moduloRingsRawPositions(0, 0).right;
    // Multiples of 5 modulo 13: 15 wraps to 2 and 17 to 4. Dividing by 12, the largest residue,
    // spreads them over 0 to 1 before scaling.
    const int rightIndexes[] { 5, 10, 2, 7, 12, 4 };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(rightRings[i], (float) rightIndexes[i] / 12.0f * 1.84f + 0.38f, 1.0e-5f);

    // The left side picks steps 0, 2, 4, 1, 3, 5 of a 1.58 span cut into six, the right side steps
    // 0, 4, 8, 2, 6, 10 of a 1.78 span cut into eleven. Left slot 1 is thus 0.34 + 1.58 * 2 / 6 =
    // 0.8666667.
    const auto polymetre = polymetre7x12RawPositions(0, 0);
    expectSide(polymetre.left, { 0.34f, 0.8666667f, 1.3933333f, 0.6033333f, 1.13f, 1.6566667f });
    expectSide(polymetre.right, { 0.42f, 1.0672727f, 1.7145455f, 0.7436364f, 1.3909091f, 2.0381818f });

    // The residue 6 comes twice, so residues alone do not keep taps apart.
    EXPECT_EQ(primeMicroShiftResidues(5, 17), (std::array<int, 6> { 13, 6, 6, 8, 5, 11 }));
    // The main slots lie a third of the grid apart and the extra slots follow them by a fixed
    // offset: two steps on a grid of 15, one on a grid of 9.
    EXPECT_EQ(stepGridIndexes(15, 0), (std::array<int, 6> { 0, 5, 10, 2, 7, 12 }));
    // The second argument rotates the pattern and wraps at the grid size: 14 + 5 = 19 becomes 4.
    EXPECT_EQ(stepGridIndexes(15, 14), (std::array<int, 6> { 14, 4, 9, 1, 6, 11 }));
    EXPECT_EQ(stepGridIndexes(9, 0), (std::array<int, 6> { 0, 3, 6, 1, 4, 7 }));
    // 16 does not divide by three; the whole parts of 16/3 and 32/3 are 5 and 10, so the result
    // equals that for 15.
    EXPECT_EQ(stepGridIndexes(16, 0), (std::array<int, 6> { 0, 5, 10, 2, 7, 12 }));

    const auto logistic = logisticClampRawPositions(0.5f);
    // 0.935 is one logistic step from 0.5 at a growth rate of 3.74, since 3.74 * 0.5 * 0.5 =
    // 0.935. Scaling by 2 and adding 0.3 gives 2.17.
    EXPECT_NEAR(logistic.left[0], 2.0f * 0.935f + 0.3f, 1.0e-5f);
    for (size_t i = 0; i < 6; ++i)
    {
        // An iterate between 0 and 1 lands between 0.3 and 2.3 under that scaling; a NaN fails
        // both comparisons.
        EXPECT_TRUE(logistic.left[i] >= 0.3f && logistic.left[i] <= 2.3f);
        EXPECT_TRUE(logistic.right[i] >= 0.3f && logistic.right[i] <= 2.3f);
    }

    // Attractor: the first step puts b in the cosine of x and a in the sine of y.
    EXPECT_NE(attractorRawPositions(0.3f, -0.2f, 1.0f, 0.0f).left, attractorRawPositions(-0.2f, 0.3f, 1.0f, 0.0f).left);

    // Chebyshev's extreme nodes stay inside their ranges whatever the detune.
    for (float d : { -0.04f, 0.0f, 0.04f, 0.12f })
        for (float value : chebyshevRawPositions(d, d).left)
            EXPECT_TRUE(value >= 0.34f && value <= 2.14f) << value;

    // Minor Nine with s 1.07, o 0: slot 5 is 2.402 and lands on the limit.
    EXPECT_FLOAT_EQ(arrangeSidePositions(ratioPattern(recipeRatioTable(MinorNine), 1.07f, 0.0f, 1.0f, 0.0f, 2).left)[5], 2.35f);

    // Six Head keeps its ascending rows as main and extra taps.
    expectSide(tapeRecipePositions(SixHead).left, { 0.48f, 0.72f, 0.96f, 1.2f, 1.44f, 1.68f });
}

// The fixed rhythm, head and Blue Noise layouts are written ascending within
// their main and extra taps, with gaps wider than the minimum and inside the
// position range, so they come out exactly as written: a changed table value,
// a clamp or a raised gap shows here.
TEST(TapRecipePositions, FixedLayoutsComeOutAsWritten)
{
    struct Case
    {
        CustomTapRecipe recipe;
        SidePositions left, right;
    };
    // Ascending order holds per trio, not over all six slots: Tresillo's left slot 3 at 0.66 lies
    // between slot 0 at 0.42 and slot 1 at 1.08.
    const Case cases[] {
        { Tresillo, { 0.42f, 1.0804255f, 1.6696013f, 0.6603656f, 1.280533f, 1.86f }, { 0.46f, 0.85718274f, 1.4995067f, 1.0679755f, 1.7188315f, 1.94f } },
        { Clave, { 0.36f, 0.7111222f, 1.0525764f, 1.5025612f, 1.726083f, 1.9488575f }, { 0.38f, 0.8318948f, 1.1797167f, 1.4133883f, 1.7658014f, 2.12f } },
        { BellPattern, { 0.4f, 0.7805765f, 1.0027065f, 1.2158704f, 1.5246902f, 1.7252445f }, { 0.5101842f, 0.8230468f, 1.0445023f, 1.3876374f, 1.6218072f, 1.9793693f } },
        { ThreeHead, { 0.68f, 1.0f, 1.32f, 0.74f, 1.06f, 1.4f }, { 0.72f, 1.04f, 1.38f, 0.8f, 1.12f, 1.48f } },
        { SixHead, { 0.48f, 0.72f, 0.96f, 1.2f, 1.44f, 1.68f }, { 0.52f, 0.78f, 1.04f, 1.3f, 1.56f, 1.82f } },
        { CassetteWear, { 0.6f, 0.96f, 1.34f, 0.67f, 1.07f, 1.51f }, { 0.64f, 1.02f, 1.43f, 0.72f, 1.15f, 1.62f } },
        { SpliceCluster, { 0.78f, 0.98f, 1.18f, 0.94f, 1.03f, 1.12f }, { 0.82f, 1.01f, 1.24f, 0.91f, 1.08f, 1.17f } },
        { AzimuthDrift, { 0.56f, 0.88f, 1.2f, 0.71f, 1.05f, 1.44f }, { 0.62f, 0.94f, 1.32f, 0.8f, 1.17f, 1.58f } },
        { CapstanSlip, { 0.52f, 0.93f, 1.36f, 0.69f, 1.16f, 1.86f }, { 0.57f, 1.01f, 1.49f, 0.76f, 1.28f, 2.02f } },
        { ReelFlange, { 0.44f, 0.86f, 1.22f, 0.51f, 1.48f, 2.1f }, { 0.49f, 0.92f, 1.34f, 0.58f, 1.62f, 2.24f } },
        { DubHeadStack, { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f }, { 0.56f, 0.84f, 1.12f, 1.4f, 1.68f, 2.24f } },
        { BlueNoise, { 0.31f, 0.73f, 1.11f, 1.58f, 1.91f, 2.23f }, { 0.45f, 0.92f, 1.36f, 1.77f, 2.09f, 2.31f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(customTapRecipeName(c.recipe));
        juce::Random random(1);
        RecipeDraws draws(random);
        const auto positions = customTapRecipePositions(c.recipe, draws);
        // getSeed returns the generator's current state, so equality with an untouched generator
        // proves that the layout consumed nothing. A layout that began to draw would shift the
        // shared draws taken after it.
        EXPECT_EQ(random.getSeed(), juce::Random(1).getSeed()) << "no draws of its own";
        // Zero tolerance: even a rounding step added on the way from the table would fail.
        expectSide(positions.left, c.left, 0.0f);
        expectSide(positions.right, c.right, 0.0f);
    }
}

// The precision recipes place every tap on a thousandth, whatever their draws.
TEST(TapRecipePositions, PrecisionRecipesRoundToThousandths)
{
    for (auto recipe : { PrecisionLattice, PrimeMicroShift, CombMicroscope })
        for (juce::int64 seed : { 1, 7, 4242 })
        {
            SCOPED_TRACE(std::string(customTapRecipeName(recipe)) + " " + std::to_string(seed));
            juce::Random random(seed);
            RecipeDraws draws(random);
            const auto positions = customTapRecipePositions(recipe, draws);
            // A float rarely holds a thousandth exactly, so p * 1000 may miss the whole number
            // slightly. The 0.002 allowance covers that, while a stray fourth decimal such as
            // 1.2341 would be off by 0.1.
            for (const auto* side : { &positions.left, &positions.right })
                for (float p : *side)
                    EXPECT_NEAR(p * 1000.0f, std::round(p * 1000.0f), 2.0e-3f) << p;
        }
}

//==============================================================================
TEST(TapRecipeGenerator, ThreeHeadFromSeedOne)
{
    juce::Random random(1);
    // Copied before the call because generation advances the generator in place; the count of
    // draws is measured from this state.
    const auto start = random;
    const auto result = generateTapRecipeMap(ThreeHead, random, {});
    const auto& map = result.map;

    EXPECT_EQ(result.description, "Three Head tap generation / jitter");
    // The count is not the same for every run: Splice Cluster from seed 12345 takes 80. It guards
    // the draw sequence even where the values below would not reveal a change.
    EXPECT_EQ(drawsBetween(start, random), 66);

    EXPECT_TRUE(map.active);
    EXPECT_NEAR(map.spread, -0.10002f, 2.0e-5f);
    EXPECT_NEAR(map.skew, -0.050378f, 2.0e-6f);
    // Without a side split the four offsets are exactly zero and both scopes are 0; only the
    // shared spread and skew carry values.
    for (float offset : { map.spreadLeftOffset, map.spreadRightOffset, map.skewLeftOffset, map.skewRightOffset })
        EXPECT_EQ(offset, 0.0f);
    EXPECT_EQ(map.spreadScope, 0);
    EXPECT_EQ(map.skewScope, 0);
    EXPECT_NEAR(map.alternatePolarity, 0.78832f, 2.0e-5f);
    EXPECT_NEAR(map.jitter, 0.061916f, 2.0e-6f);

    const auto& tap0 = map.taps[0];
    EXPECT_FLOAT_EQ(tap0.position, 0.68f);
    EXPECT_NEAR(tap0.level, 0.28007f, 2.0e-5f);
    EXPECT_NEAR(tap0.phase, 0.47929f, 2.0e-5f);
    EXPECT_NEAR(tap0.polarity, -0.53033f, 2.0e-5f);

    // Taps 0 to 5 are the left side and 6 to 11 the right, so tap 7 is slot 1 on the right.
    for (size_t t = 0; t < 12; ++t)
        EXPECT_EQ(map.taps[t].movementShape, t == 7 ? 1 : 0) << "tap " << t;

    // Both sides were above the budget and now add up to it.
    for (size_t first : { 0u, 6u })
    {
        float sum = 0.0f;
        for (size_t t = first; t < first + 6; ++t)
            sum += map.taps[t].level;
        // The budget here is 1.46 + 0.22 * v, where v is the first draw. Seed 1 makes v about
        // 0.00009, which gives 1.46002.
        EXPECT_NEAR(sum, 1.46002f, 1.0e-4f);
    }
}

TEST(TapRecipeGenerator, SpliceClusterFromSeed12345)
{
    juce::Random random(12345);
    const auto start = random;
    const auto result = generateTapRecipeMap(SpliceCluster, random, {});
    const auto& map = result.map;

    // Each optional part leaves its mark in the description, in this order: cluster, side split,
    // jitter.
    EXPECT_EQ(result.description, "Splice Cluster tap generation + cluster / side split / jitter");
    EXPECT_EQ(drawsBetween(start, random), 80);

    // The clustered right extra taps stand exactly 0.055 apart, the minimum gap, in place of the
    // layout's 0.91, 1.08 and 1.17.
    EXPECT_NEAR(map.taps[9].position, 1.158924f, 2.0e-5f);
    EXPECT_NEAR(map.taps[10].position, 1.213924f, 2.0e-5f);
    EXPECT_NEAR(map.taps[11].position, 1.268924f, 2.0e-5f);
    // With a side split the roles swap: the shared spread and skew are exactly zero, and the
    // per-side offsets carry the values under a nonzero scope.
    EXPECT_EQ(map.spread, 0.0f);
    EXPECT_EQ(map.skew, 0.0f);
    EXPECT_NEAR(map.spreadLeftOffset, -0.13883f, 2.0e-5f);
    EXPECT_NEAR(map.spreadRightOffset, -0.20844f, 2.0e-5f);
    EXPECT_NEAR(map.skewLeftOffset, -0.20070f, 2.0e-5f);
    EXPECT_NEAR(map.skewRightOffset, 0.27159f, 2.0e-5f);
    EXPECT_EQ(map.spreadScope, 2);
    EXPECT_EQ(map.skewScope, 2);
    EXPECT_NEAR(map.alternatePolarity, 0.40629f, 2.0e-5f);
    EXPECT_NEAR(map.jitter, 0.45601f, 2.0e-5f);

    // The left side keeps its head layout.
    EXPECT_FLOAT_EQ(map.taps[3].position, 0.94f);
}

// Tresillo and Clave take no draws of their own: from one generator state they
// take the same shared draws and differ only through their positions.
TEST(TapRecipeGenerator, FixedRhythmRowsDifferOnlyByTheirPositions)
{
    juce::Random a(314), b(314);
    const auto tresillo = generateTapRecipeMap(Tresillo, a, {}).map;
    const auto clave = generateTapRecipeMap(Clave, b, {}).map;
    // Equal end states mean that both runs took the same number of draws, so the shared values
    // compared below came from the same places in the sequence.
    EXPECT_EQ(a.getSeed(), b.getSeed());
    EXPECT_EQ(tresillo.spread, clave.spread);
    EXPECT_EQ(tresillo.skewRightOffset, clave.skewRightOffset);
    EXPECT_EQ(tresillo.alternatePolarity, clave.alternatePolarity);
    EXPECT_EQ(tresillo.jitter, clave.jitter);
    EXPECT_NE(tresillo.taps[1].position, clave.taps[1].position);
    // Odd and even recipe values flip the polarity pattern.
    for (size_t t = 0; t < 12; ++t)
        EXPECT_NE(tresillo.taps[t].polarity < 0.0f, clave.taps[t].polarity < 0.0f) << t;
}

TEST(TapRecipeGenerator, OutOfRangeRecipesClamp)
{
    juce::Random a(77), b(77);
    // Clamping happens before anything depends on the value: -5 becomes 0, Centred Grid, and both
    // description and map match a direct call from the same seed.
    const auto low = generateTapRecipeMap(static_cast<CustomTapRecipe>(-5), a, {});
    const auto centred = generateTapRecipeMap(CentredGrid, b, {});
    EXPECT_TRUE(low.description.startsWith("Centred Grid tap generation"));
    EXPECT_EQ(low.description, centred.description);
    EXPECT_TRUE(sameTapMap(low.map, centred.map));

    // New generators are needed because the calls above advanced a and b.
    juce::Random c(77), d(77);
    // 60 clamps to 47, the last recipe, which is Mutate Current.
    const auto high = generateTapRecipeMap(static_cast<CustomTapRecipe>(60), c, {});
    const auto mutate = generateTapRecipeMap(MutateCurrent, d, {});
    EXPECT_TRUE(high.description.startsWith("Mutate Current tap generation"));
    EXPECT_TRUE(sameTapMap(high.map, mutate.map));
}

// Tap polarities alternate in sign along the slots, the sides in opposite
// order, the whole pattern flipped for odd recipe values; right phases carry
// the extra 0.5245085.
TEST(TapRecipeGenerator, PolaritySignsAndSidePhaseTurn)
{
    // Two even values (0 and 46) and two odd ones (1 and 45), so both forms of the pattern are
    // covered.
    for (auto recipe : { CentredGrid, HarmonicRatio, BlueNoise, PhaseLattice })
    {
        SCOPED_TRACE(customTapRecipeName(recipe));
        juce::Random random(5);
        const auto map = generateTapRecipeMap(recipe, random, {}).map;
        for (int t = 0; t < 12; ++t)
        {
            // t / 6 is the side and t % 6 the slot. For Harmonic Ratio, value 1, tap 0 sums to 1
            // and is negative, while tap 6 sums to 1 + 1 + 0 = 2 and is not.
            const bool odd = ((int) recipe + t / 6 + t % 6) % 2 == 1;
            EXPECT_EQ(map.taps[(size_t) t].polarity < 0.0f, odd) << "tap " << t;
        }
    }

    // Two taps of one slot on the two sides differ in phase by the side turn
    // whenever their positions are equal (the recipe's own layout makes them so).
    juce::Random random(11);
    const auto map = generateTapRecipeMap(Tresillo, random, {}).map;
    // A phase contains 0.21 times the logarithm of its tap's position. Tresillo puts slot 0 at
    // 0.42 on the left and 0.46 on the right, which alone makes a difference of about 0.019, so
    // that part is removed from both sides before comparing.
    const float leftPhase = map.taps[0].phase - 0.21f * std::log(map.taps[0].position);
    const float rightPhase = map.taps[6].phase - 0.21f * std::log(map.taps[6].position);
    const float turn = rightPhase - leftPhase;
    // Phases may have wrapped by a whole turn; subtracting the floor brings -0.4754915 back to
    // 0.5245085.
    EXPECT_NEAR(turn - std::floor(turn), 0.5245085f, 1.0e-4f);
}

TEST(TapRecipeGenerator, MutateCurrentPerturbsTheDefaultsOfAnInactiveMap)
{
    for (juce::int64 seed : { 1, 2, 3, 4, 5 })
    {
        juce::Random random(seed);
        const auto map = generateTapRecipeMap(MutateCurrent, random, defaultCustomTapMap()).map;
        EXPECT_TRUE(map.active);
        for (size_t t = 0; t < 12; ++t)
        {
            // The default tables hold six entries that serve both sides, hence t % 6.
            EXPECT_NEAR(map.taps[t].position, tapRatios[t % 6], 0.2f) << "tap " << t;
            // Only the upper side is bounded, since the level budget can scale a whole side down.
            EXPECT_LE(map.taps[t].level, tapGains[t % 6] + 0.11f) << "tap " << t;
            EXPECT_FALSE(map.taps[t].muted);
        }
    }
}
//==============================================================================
TEST(TapRecipes, NamesValuesGroupsAndMenuIds)
{
    const char* names[] {
        "Centred Grid", "Harmonic Ratio", "Euclidean Grid", "Polyrhythm", "Mirrored Grid", "Equal Tempered", "Golden Ratio",
        "Prime Ratio", "Quartal Stack", "Pentatonic Spread", "Minor Nine", "Whole Tone", "Diminished", "Suspended", "Overtone",
        "Undertone", "Tresillo", "Clave", "Bell Pattern", "3:5 Polymetre", "5:7 Polymetre", "7:12 Polymetre", "Tuplet Cloud",
        "Fibonacci", "Prime Ladder", "Farey Fractions", "Van Der Corput", "Halton", "Chebyshev", "Modulo Rings",
        "Precision Lattice", "Prime Micro Shift", "Comb Microscope", "Three Head", "Six Head", "Cassette Wear",
        "Splice Cluster", "Azimuth Drift", "Capstan Slip", "Reel Flange", "Dub Head Stack", "Cellular", "Gray Code",
        "Logistic Clamp", "Attractor", "Blue Noise", "Phase Lattice", "Mutate Current",
    };
    // The build stops when a recipe is added without a name here; the array index is the recipe's
    // value.
    static_assert(std::size(names) == numCustomTapRecipes);

    for (int value = 0; value < numCustomTapRecipes; ++value)
    {
        const auto recipe = static_cast<CustomTapRecipe>(value);
        // The info table is read by value, so its rows must stay in enum order.
        EXPECT_EQ(customTapRecipeInfos[(size_t) value].recipe, recipe);
        EXPECT_STREQ(customTapRecipeName(recipe), names[value]);
        // Menu ids run without holes from 700 to 747.
        EXPECT_EQ(customTapRecipeMenuId(recipe), 700 + value);
    }
    // Renumbering a recipe would change its menu id and, if its parity changed, the signs of its
    // tap polarities.
    EXPECT_EQ((int) PhaseLattice, 46);
    EXPECT_EQ((int) MutateCurrent, 47);

    // The ranges are inclusive and cover 0 to 46; Mutate Current, 47, is not checked for a
    // submenu.
    struct Group { int first, last; const char* submenu; };
    for (const auto& g : { Group { 0, 15, "MUSICAL / INTERVALS" }, Group { 16, 22, "RHYTHM / GRID" },
                           Group { 23, 32, "MATH / SEQUENCES" }, Group { 33, 40, "TAPE / HEADS" }, Group { 41, 46, "EXPERIMENTAL" } })
        for (int value = g.first; value <= g.last; ++value)
            EXPECT_STREQ(customTapRecipeInfos[(size_t) value].submenu, g.submenu) << value;
    EXPECT_STREQ(customTapRecipeInfos[DubHeadStack].section, "HEAD PLACEMENT");

    // Every recipe once in the menu; Dub Head Stack right after Six Head.
    std::set<int> listed;
    for (auto r : customTapRecipeMenuOrder)
        listed.insert((int) r);
    // The set drops repeats, so this size means that 48 different recipes are listed.
    EXPECT_EQ(listed.size(), (size_t) numCustomTapRecipes);
    const auto* six = std::find(customTapRecipeMenuOrder.begin(), customTapRecipeMenuOrder.end(), SixHead);
    EXPECT_EQ(*(six + 1), DubHeadStack);
}

// Every recipe, run through the processor from two generators in the same state.
TEST(TapRecipeProcessor, EveryRecipeWritesACompleteReproducibleMap)
{
    for (int value = 0; value < numCustomTapRecipes; ++value)
    {
        const auto recipe = static_cast<CustomTapRecipe>(value);
        SCOPED_TRACE(customTapRecipeName(recipe));
        // Each recipe gets its own seed, from 1000 to 1799, so the loop also varies which optional
        // parts occur.
        const juce::int64 seed = 1000 + 17 * value;

        // Two new processors keep the runs independent: nothing but the equal seeds can make them
        // agree.
        Processor first, second;
        juce::Random a(seed), b(seed);
        const auto description = first.getCustomTapMap().generateCustomTapRecipe(recipe, true, &a);
        EXPECT_EQ(second.getCustomTapMap().generateCustomTapRecipe(recipe, true, &b), description);
        EXPECT_TRUE(description.startsWith(juce::String(customTapRecipeName(recipe)) + " tap generation"));
        EXPECT_EQ(a.getSeed(), b.getSeed());

        const auto map = first.getCustomTapMap().getCustomTapSnapshot();
        EXPECT_TRUE(sameTapMap(map, second.getCustomTapMap().getCustomTapSnapshot()));
        // The snapshot and the value tree are compared separately, because a value could be right
        // in one and missing from the other.
        EXPECT_TRUE(customTapMapNodeOf(first).isEquivalentTo(customTapMapNodeOf(second)));
        EXPECT_TRUE(map.active);

        const auto node = customTapMapNodeOf(first);
        ASSERT_EQ(node.getNumChildren(), 12);
        for (int t = 0; t < 12; ++t)
        {
            EXPECT_TRUE(node.getChild(t).hasType("Tap"));
            EXPECT_EQ((int) node.getChild(t).getProperty("index"), t);
            EXPECT_FALSE(map.taps[(size_t) t].muted);
        }
        // This is the property of the map itself; single taps may carry another shape, as tap 7
        // does in the Three Head test.
        EXPECT_EQ((int) node.getProperty("movementShape"), 0);
        EXPECT_TRUE((bool) node.getProperty("active"));
        EXPECT_EQ((int) node.getProperty("spreadScope"), map.spreadScope);
        EXPECT_EQ((int) node.getProperty("skewScope"), map.skewScope);
        EXPECT_EQ(map.spreadScope, map.skewScope);

        // The split either sets side offsets and a side scope, or a shared spread and skew.
        if (description.contains(" / side split"))
        {
            EXPECT_NE(map.spreadScope, 0);
            // Mutate Current starts from the values of the map in force, so its unused spread,
            // skew or offsets need not be zero.
            if (recipe != MutateCurrent)
            {
                EXPECT_TRUE(map.spread == 0.0f && map.skew == 0.0f);
            }
        }
        else
        {
            EXPECT_EQ(map.spreadScope, 0);
            if (recipe != MutateCurrent)
            {
                EXPECT_TRUE(map.spreadLeftOffset == 0.0f && map.spreadRightOffset == 0.0f && map.skewLeftOffset == 0.0f
                            && map.skewRightOffset == 0.0f);
            }
        }
        // Splice Cluster must always cluster and Mutate Current never; other recipes are not held
        // to either.
        if (recipe == SpliceCluster)
        {
            EXPECT_TRUE(description.contains(" + cluster"));
        }
        if (recipe == MutateCurrent)
        {
            EXPECT_FALSE(description.contains(" + cluster"));
        }

        // Each side's levels stay within the budget the first draw sets.
        const float v = juce::Random(seed).nextFloat();
        // As v stays below 1, the budget runs from 1.46 to 1.68 for tape recipes, to 2.04 from
        // 1.72 for experimental ones and to 1.94 from 1.72 for the rest.
        const float budget = (isTapeRecipe(recipe) ? 1.46f : 1.72f) + (isExperimentalRecipe(recipe) ? 0.32f : 0.22f) * v;
        for (size_t firstTap : { 0u, 6u })
        {
            float sum = 0.0f;
            for (size_t t = firstTap; t < firstTap + 6; ++t)
                sum += map.taps[t].level;
            // An upper bound only: a side that starts below its budget is not required to reach
            // it.
            EXPECT_LE(sum, budget + 1.0e-5f);
        }

        EXPECT_EQ(first.getUndoManager().getUndoDescription(), "Generate tap recipe");
        EXPECT_EQ(first.getAudioEngine().getWetFlushRequest(), 1);
    }
}

TEST(TapRecipeProcessor, UndoBringsBackTheMapBeforeTheRecipe)
{
    Processor processor;
    // An edit made first, so undo has to return to this edited map and must not take the edit back
    // along with the recipe.
    processor.getCustomTapMap().setCustomTapPosition(2, 1.9f);
    const auto before = processor.getCustomTapMap().getCustomTapSnapshot();

    juce::Random random(4);
    processor.getCustomTapMap().generateCustomTapRecipe(Clave, true, &random);
    // Without a real change the undo check below would prove nothing.
    ASSERT_FALSE(sameTapMap(processor.getCustomTapMap().getCustomTapSnapshot(), before));

    ASSERT_TRUE(processor.getUndoManager().undo());
    EXPECT_TRUE(sameTapMap(processor.getCustomTapMap().getCustomTapSnapshot(), before));
}

TEST(TapRecipeProcessor, MutateCurrentKeepsTheMutesOfAnActiveMap)
{
    // Off, the map in force is the built-in pattern: mutes set meanwhile do not count.
    Processor processor;
    processor.getCustomTapMap().setCustomTapMuted(5, true);
    juce::Random first(20);
    processor.getCustomTapMap().generateCustomTapRecipe(MutateCurrent, false, &first);
    EXPECT_TRUE(processor.getCustomTapMap().getCustomTapSnapshot().active);
    EXPECT_FALSE(processor.getCustomTapMap().getCustomTapSnapshot().taps[5].muted);

    // The first mutation switched the map on, so mutes set from here belong to the map in force
    // and must survive.
    processor.getCustomTapMap().setCustomTapMuted(3, true);
    processor.getCustomTapMap().setCustomTapMuted(8, true);
    juce::Random random(21);
    processor.getCustomTapMap().generateCustomTapRecipe(MutateCurrent, false, &random);
    const auto map = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_TRUE(map.active);
    for (size_t t = 0; t < 12; ++t)
        EXPECT_EQ(map.taps[t].muted, t == 3 || t == 8) << "tap " << t;

    // Active now: a second mutation perturbs the map in force, not the defaults.
    juce::Random again(22);
    // The result is compared with the previous map, since two mutations in a row may drift further
    // than 0.2 from the defaults.
    processor.getCustomTapMap().generateCustomTapRecipe(MutateCurrent, false, &again);
    const auto next = processor.getCustomTapMap().getCustomTapSnapshot();
    for (size_t t = 0; t < 12; ++t)
        EXPECT_NEAR(next.taps[t].position, map.taps[t].position, 0.2f) << "tap " << t;
}

TEST(TapRecipeProcessor, ANullGeneratorUsesThisThreadsOwn)
{
    Processor processor;
    // The draws cannot be predicted here, so only the fixed start of the description and the
    // active flag are checked.
    const auto description = processor.getCustomTapMap().generateCustomTapRecipe(GoldenRatio, false, nullptr);
    EXPECT_TRUE(description.startsWith("Golden Ratio tap generation"));
    EXPECT_TRUE(processor.getCustomTapMap().getCustomTapSnapshot().active);
}
} // namespace

namespace
{
// The map the host test loads into the bundle is what the recipe writes.
TEST(TapRecipeProcessor, ThreeHeadFromSeedOneWritesTheHostFixture)
{
    JorvQNTAudioProcessor processor;
    // The same recipe and seed as the generator test above: a change in draw order breaks both,
    // and the fixture then has to be regenerated.
    juce::Random random(1);
    processor.getCustomTapMap().generateCustomTapRecipe(jorv::qnt::ThreeHead, true, &random);
    const auto written = processor.getValueTreeState().state.getChildWithName("CustomTapMap").createXml();
    const auto fixture = juce::parseXML(jorv::qnt::test::threeHeadRecipeMapXml);
    // Both pointers are null on failure, for a missing child tree or for XML that does not parse,
    // so they are asserted before being dereferenced.
    ASSERT_NE(written, nullptr);
    ASSERT_NE(fixture, nullptr);
    jorv::qnt::test::expectSameXmlNumbers(*written, *fixture);
}
} // namespace
