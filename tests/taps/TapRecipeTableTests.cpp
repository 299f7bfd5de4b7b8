/*
 * Checks generateTapRecipeMap in two ways that share one independent reference generator. The
 * first two tests run the generator and the reference from one seed and hold both to the same
 * table, so a failure shows which of them moved. The third compares the two directly over many
 * seeds, with every tap included. Results are passed around as recipe_ref::Map, and
 * recipeTableSnapshotOf turns the starting map into the CustomTapSnapshot that the generator
 * takes. Besides the values, the number of random draws and the description text must match.
 */
#include "plugin/taps/TapRecipeGenerator.h"
#include "support/RandomDraws.h"
#include "support/RecipeReference.h"
#include "support/ReferenceTapMapExpectations.h"

#include <gtest/gtest.h>

#include <string>

// Every recipe against values worked out without the generator: a table of tap
// 0, the globals and the draw count at one seed (the rows come from the recipe
// reference in support/RecipeReference.h, written from the recipe rules alone),
// and every tap of every recipe against that reference at further seeds.
namespace
{
using namespace jorv::qnt;
namespace recipe_ref = jorv::qnt::test::recipe_reference;

constexpr juce::int64 recipeTableSeed = 2718;

// The map Mutate Current perturbs: active, every value away from its default,
// one tap muted.
recipe_ref::Map recipeTableCurrentMap()
{
    // Values sit away from their defaults so that a mutation which dropped a field, or started
    // from a fresh map, would give different numbers. Changing any of them means working out the
    // MutateCurrent row again.
    recipe_ref::Map m;
    m.active = true;
    m.spread = 0.21f;
    m.skew = -0.17f;
    m.spreadLeftOffset = 0.05f;
    m.spreadRightOffset = -0.12f;
    m.skewLeftOffset = 0.08f;
    m.skewRightOffset = -0.03f;
    m.alternatePolarity = 0.4f;
    m.jitter = 0.3f;
    // Positions run from 0.5 to 1.93 and phases from 0 to 0.77 over the twelve taps, while levels
    // repeat from 0.2 to 0.45 on each side.
    for (int t = 0; t < 12; ++t)
    {
        auto& tap = m.taps[(size_t) t];
        tap.position = 0.5f + 0.13f * (float) t;
        tap.level = 0.2f + 0.05f * (float) (t % 6);
        tap.phase = 0.07f * (float) t;
        // Alternating signs with unequal sizes show whether a mutation starts from the tap's own
        // polarity or from a common one.
        tap.polarity = t % 2 == 0 ? 0.8f : -0.6f;
        tap.shape = t % 3;
        tap.muted = t == 4;
    }
    return m;
}

// Gives the generator the same starting map that the reference gets directly. A field left out
// here would keep its default and make the two disagree for MutateCurrent.
CustomTapSnapshot recipeTableSnapshotOf(const recipe_ref::Map& m)
{
    CustomTapSnapshot s;
    s.active = m.active;
    s.spread = m.spread;
    s.skew = m.skew;
    s.spreadLeftOffset = m.spreadLeftOffset;
    s.spreadRightOffset = m.spreadRightOffset;
    s.skewLeftOffset = m.skewLeftOffset;
    s.skewRightOffset = m.skewRightOffset;
    // The reference keeps one scope for spread and skew together. The first test checks that a
    // generated map has both equal, so nothing is lost in going from two fields to one.
    s.spreadScope = s.skewScope = m.scope;
    s.alternatePolarity = m.alternatePolarity;
    s.jitter = m.jitter;
    for (size_t t = 0; t < 12; ++t)
    {
        const auto& r = m.taps[t];
        // The values are given by position, so their order must follow the members of the tap
        // type. The last one is the side: 0 for slots 0 to 5 and 1 for slots 6 to 11.
        s.taps[t] = { r.position, r.level, r.phase, r.polarity, r.shape, r.muted, t < 6 ? 0 : 1 };
    }
    return s;
}

// Tap 0 stands for the whole map in the table; the other eleven taps are covered by the seed
// sweep. Polarity in the table changes sign from row to row, positive for CentredGrid and negative
// for HarmonicRatio, so a recipe moved to another place in the order would show up here.
struct RecipeTapFields
{
    float position, level, phase, polarity;
    int shape;
};

// In the table a recipe fills either the common spread and skew or the four side offsets, and
// leaves the rest at 0. MutateCurrent is the exception: it perturbs a map that already has all
// six.
struct RecipeGlobals
{
    float spread, skew, spreadLeftOffset, spreadRightOffset, skewLeftOffset, skewRightOffset;
};

// Rows are filled by position, and several neighbouring members are floats, so swapping two
// members here would still compile and silently change what the table means.
struct RecipeRow
{
    CustomTapRecipe recipe;
    RecipeTapFields tap0;
    RecipeGlobals globals;
    // Rows with scope 0 hold the common spread and skew; rows with scope 1 or 2 hold side offsets
    // and have " / side split" in their text.
    int scope;
    float alternatePolarity, jitter;
    // How many numbers the recipe takes from the generator: 72 to 84 in these rows, and 163 for
    // MutateCurrent. One extra or missing draw shifts every later value, so the count helps to
    // tell a changed order of steps from a changed formula.
    int draws;
    // The text follows the values. " / jitter" appears where jitter is not 0, and " + cluster" in
    // the two rows with a negative spread, SpliceCluster and LogisticClamp. CentredGrid and
    // CombMicroscope add nothing.
    const char* variations; // what follows "<name> tap generation"
};

// From juce::Random(2718); Mutate Current perturbs recipeTableCurrentMap().
const RecipeRow recipeRowsFromSeed2718[] {
    { CentredGrid, { 0.8283592f, 0.473959f, 0.6601142f, 0.8601673f, 0 }, { 0.00674117f, 0.1362726f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.0f, 79, "" },
    { HarmonicRatio, { 0.8130958f, 0.3172202f, 0.6652315f, -0.9541399f, 2 }, { 0.0f, 0.0f, 0.1885871f, 0.1778147f, -0.3712629f, -0.1084948f }, 1, 0.5772734f, 0.0f, 80, " / side split" },
    { EuclideanGrid, { 0.8659801f, 0.4706638f, 0.9964833f, 0.8700124f, 0 }, { 0.0f, 0.0f, 0.1778147f, -0.4442462f, -0.1084948f, 0.1933077f }, 2, 0.7346377f, 0.0f, 84, " / side split" },
    { Polyrhythm, { 0.7784232f, 0.3193048f, 0.65608f, -0.9541399f, 1 }, { 0.0f, 0.0f, 0.1885871f, 0.1778147f, -0.3712629f, -0.1084948f }, 1, 0.5772734f, 0.0f, 80, " / side split" },
    { MirroredGrid, { 0.7627338f, 0.3180808f, 0.6518041f, 0.9541399f, 0 }, { 0.0f, 0.0f, 0.1885871f, 0.1778147f, -0.3712629f, -0.1084948f }, 1, 0.5772734f, 0.0f, 80, " / side split" },
    { EqualTempered, { 0.4593196f, 0.2648674f, 0.5452999f, -0.9541399f, 2 }, { 0.0f, 0.0f, 0.1885871f, 0.1778147f, -0.3712629f, -0.1084948f }, 1, 0.5772734f, 0.0f, 80, " / side split" },
    { GoldenRatio, { 0.6217627f, 0.3634061f, 0.2859414f, 0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { PrimeRatio, { 0.6724517f, 0.3761992f, 0.3023995f, -0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { QuartalStack, { 0.5414783f, 0.3554068f, 0.2569078f, 0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { PentatonicSpread, { 0.5073668f, 0.3449633f, 0.2432433f, -0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { MinorNine, { 0.4827951f, 0.3271771f, 0.2328185f, 0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { WholeTone, { 0.5639275f, 0.3582773f, 0.2654385f, -0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { Diminished, { 0.6291986f, 0.3634023f, 0.288438f, 0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { Suspended, { 0.4850809f, 0.334091f, 0.2338104f, -0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { Overtone, { 0.4973668f, 0.3382428f, 0.239063f, 0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { Undertone, { 0.5173668f, 0.352757f, 0.2473421f, -0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { Tresillo, { 0.42f, 0.3082884f, 0.7271836f, 0.8558363f, 2 }, { 0.0f, 0.0f, 0.1521594f, 0.1111663f, 0.08726037f, 0.155909f }, 2, 0.1631962f, 0.0f, 74, " / side split" },
    { Clave, { 0.36f, 0.2948897f, 0.694812f, -0.8558363f, 2 }, { 0.0f, 0.0f, 0.1521594f, 0.1111663f, 0.08726037f, 0.155909f }, 2, 0.1631962f, 0.0f, 74, " / side split" },
    { BellPattern, { 0.4f, 0.2868564f, 0.7169377f, 0.8558363f, 2 }, { 0.0f, 0.0f, 0.1521594f, 0.1111663f, 0.08726037f, 0.155909f }, 2, 0.1631962f, 0.0f, 74, " / side split" },
    { Polymetre3x5, { 0.458295f, 0.3509473f, 0.2218819f, -0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { Polymetre5x7, { 0.6031255f, 0.364908f, 0.2795504f, 0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { Polymetre7x12, { 0.34f, 0.2999034f, 0.3518174f, -0.9714098f, 1 }, { 0.0f, 0.0f, 0.1111663f, 0.1055499f, 0.155909f, 0.1480141f }, 2, 0.0f, 0.3494475f, 79, " / side split / jitter" },
    { TupletCloud, { 0.5178415f, 0.2763581f, 0.5704837f, 0.9541399f, 2 }, { 0.0f, 0.0f, 0.1885871f, 0.1778147f, -0.3712629f, -0.1084948f }, 1, 0.5772734f, 0.0f, 80, " / side split" },
    { Fibonacci, { 0.3626529f, 0.3191005f, 0.1727279f, -0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { PrimeLadder, { 0.3983387f, 0.3427023f, 0.1924377f, 0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { FareyFractions, { 0.5219384f, 0.3543524f, 0.2491895f, -0.7976164f, 2 }, { 0.09499484f, 0.1437333f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.03930797f, 74, " / jitter" },
    { VanDerCorput, { 0.44f, 0.3259839f, 0.4059615f, 0.9714098f, 1 }, { 0.0f, 0.0f, 0.1111663f, 0.1055499f, 0.155909f, 0.1480141f }, 2, 0.0f, 0.3494475f, 79, " / side split / jitter" },
    { Halton, { 0.4575f, 0.3307249f, 0.414152f, -0.9714098f, 1 }, { 0.0f, 0.0f, 0.1111663f, 0.1055499f, 0.155909f, 0.1480141f }, 2, 0.0f, 0.3494475f, 79, " / side split / jitter" },
    { Chebyshev, { 1.41314f, 0.4080735f, 0.6509884f, 0.9714098f, 1 }, { 0.0f, 0.0f, 0.1111663f, 0.1055499f, 0.155909f, 0.1480141f }, 2, 0.0f, 0.3494475f, 79, " / side split / jitter" },
    { ModuloRings, { 0.52f, 0.3482258f, 0.4410428f, -0.9714098f, 1 }, { 0.0f, 0.0f, 0.1111663f, 0.1055499f, 0.155909f, 0.1480141f }, 2, 0.0f, 0.3494475f, 79, " / side split / jitter" },
    { PrecisionLattice, { 0.465f, 0.2660787f, 0.5478811f, 0.9541399f, 2 }, { 0.0f, 0.0f, 0.1885871f, 0.1778147f, -0.3712629f, -0.1084948f }, 1, 0.5772734f, 0.0f, 80, " / side split" },
    { PrimeMicroShift, { 0.562f, 0.3567252f, 0.9056877f, -0.8700124f, 0 }, { 0.0f, 0.0f, 0.1778147f, -0.4442462f, -0.1084948f, 0.1933077f }, 2, 0.7346377f, 0.0f, 84, " / side split" },
    { CombMicroscope, { 0.98f, 0.5477231f, 0.6954165f, 0.8601673f, 2 }, { 0.006808796f, 0.1407995f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.0f, 79, "" },
    { ThreeHead, { 0.68f, 0.3351983f, 0.3047436f, -0.7976164f, 0 }, { 0.0f, 0.0f, 0.1556394f, 0.1145978f, 0.08906615f, 0.1591354f }, 2, 0.5606095f, 0.04925303f, 72, " / side split / jitter" },
    { SixHead, { 0.48f, 0.3094218f, 0.2315992f, 0.7976164f, 0 }, { 0.0f, 0.0f, 0.1556394f, 0.1145978f, 0.08906615f, 0.1591354f }, 2, 0.5606095f, 0.04925303f, 72, " / side split / jitter" },
    { CassetteWear, { 0.6f, 0.325794f, 0.2784594f, -0.7976164f, 0 }, { 0.0f, 0.0f, 0.1556394f, 0.1145978f, 0.08906615f, 0.1591354f }, 2, 0.5606095f, 0.08123063f, 72, " / side split / jitter" },
    { SpliceCluster, { 0.78f, 0.3422961f, 0.3335558f, 0.7976164f, 0 }, { -0.195526f, -0.148286f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.5606095f, 0.08123063f, 72, " + cluster / jitter" },
    { AzimuthDrift, { 0.56f, 0.3173886f, 0.2639709f, -0.7976164f, 0 }, { 0.0f, 0.0f, 0.1556394f, 0.1145978f, 0.08906615f, 0.1591354f }, 2, 0.5606095f, 0.08123063f, 72, " / side split / jitter" },
    { CapstanSlip, { 0.52f, 0.3169647f, 0.2484082f, 0.7976164f, 2 }, { 0.0f, 0.0f, 0.1556394f, 0.1145978f, 0.08906615f, 0.1591354f }, 2, 0.5606095f, 0.08123063f, 72, " / side split / jitter" },
    { ReelFlange, { 0.44f, 0.3084742f, 0.2133268f, -0.7976164f, 0 }, { 0.0f, 0.0f, 0.1556394f, 0.1145978f, 0.08906615f, 0.1591354f }, 2, 0.5606095f, 0.08123063f, 72, " / side split / jitter" },
    { DubHeadStack, { 0.5f, 0.3127921f, 0.2401718f, 0.7976164f, 0 }, { 0.0f, 0.0f, 0.1556394f, 0.1145978f, 0.08906615f, 0.1591354f }, 2, 0.5606095f, 0.04925303f, 72, " / side split / jitter" },
    { Cellular, { 0.3104534f, 0.3148587f, 0.1400912f, -0.7976164f, 2 }, { 0.09860642f, 0.1501862f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.04156092f, 74, " / jitter" },
    { GrayCode, { 0.5711531f, 0.3685827f, 0.2681122f, 0.7976164f, 2 }, { 0.09860642f, 0.1501862f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.04156092f, 74, " / jitter" },
    { LogisticClamp, { 1.293493f, 0.4592216f, 0.63241f, -0.9714098f, 1 }, { -0.1805527f, 0.005619357f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.3804453f, 79, " + cluster / jitter" },
    { Attractor, { 0.7166606f, 0.4016815f, 0.3157706f, 0.7976164f, 2 }, { 0.09860642f, 0.1501862f, 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0.0f, 0.04156092f, 74, " / jitter" },
    { BlueNoise, { 0.31f, 0.2860181f, 0.6634103f, -0.8558363f, 2 }, { 0.0f, 0.0f, 0.1521594f, 0.1111663f, 0.08726037f, 0.155909f }, 2, 0.1631962f, 0.0f, 74, " / side split" },
    { PhaseLattice, { 0.5849819f, 0.3537514f, 0.7918616f, 0.9601017f, 2 }, { 0.0f, 0.0f, 0.1778147f, -0.4442462f, -0.1084948f, 0.1933077f }, 2, 0.7346377f, 0.2515608f, 84, " / side split / jitter" },
    { MutateCurrent, { 0.5219502f, 0.1458461f, 0.04784863f, -0.8982188f, 0 }, { 0.1958711f, -0.136352f, -0.01249548f, -0.1349612f, 0.0633048f, -0.007971045f }, 0, 0.4616756f, 0.3445415f, 163, " / jitter" },
};

constexpr float recipeTolerance = 2.0e-5f;

// Takes the reference's map type, so the generator's result, once converted, and the reference's
// own result go through exactly the same checks.
void expectRecipeRow(const RecipeRow& row, const recipe_ref::Map& map, int draws, const std::string& description)
{
    const auto& tap = map.taps[0];
    EXPECT_NEAR(tap.position, row.tap0.position, recipeTolerance);
    EXPECT_NEAR(tap.level, row.tap0.level, recipeTolerance);
    EXPECT_NEAR(tap.phase, row.tap0.phase, recipeTolerance);
    EXPECT_NEAR(tap.polarity, row.tap0.polarity, recipeTolerance);
    // Shape, scope, draw count and description are compared exactly: they are whole numbers or
    // text, where rounding plays no part.
    EXPECT_EQ(tap.shape, row.tap0.shape);
    EXPECT_NEAR(map.spread, row.globals.spread, recipeTolerance);
    EXPECT_NEAR(map.skew, row.globals.skew, recipeTolerance);
    EXPECT_NEAR(map.spreadLeftOffset, row.globals.spreadLeftOffset, recipeTolerance);
    EXPECT_NEAR(map.spreadRightOffset, row.globals.spreadRightOffset, recipeTolerance);
    EXPECT_NEAR(map.skewLeftOffset, row.globals.skewLeftOffset, recipeTolerance);
    EXPECT_NEAR(map.skewRightOffset, row.globals.skewRightOffset, recipeTolerance);
    EXPECT_EQ(map.scope, row.scope);
    EXPECT_NEAR(map.alternatePolarity, row.alternatePolarity, recipeTolerance);
    EXPECT_NEAR(map.jitter, row.jitter, recipeTolerance);
    EXPECT_EQ(draws, row.draws);
    // For HarmonicRatio the expected text is its name followed by " tap generation / side split".
    // The name comes from customTapRecipeName, so renaming a recipe does not touch the table.
    EXPECT_EQ(description, std::string(customTapRecipeName(row.recipe)) + " tap generation" + row.variations);
}

TEST(TapRecipeTable, EveryRecipeFromOneSeed)
{
    // A new recipe needs a row, or the test stops here before comparing anything.
    ASSERT_EQ(std::size(recipeRowsFromSeed2718), (size_t) numCustomTapRecipes);
    for (const auto& row : recipeRowsFromSeed2718)
    {
        SCOPED_TRACE(customTapRecipeName(row.recipe));
        // Each row starts a new generator from the same seed, so rows do not depend on their order
        // or on how many draws an earlier recipe took.
        juce::Random random(recipeTableSeed);
        // The copy keeps the state from before the call. Generating moves random forward, and
        // drawsBetween then counts the steps from one state to the other.
        const auto start = random;
        // Every recipe receives the current map, though it is there for MutateCurrent, which
        // starts from it: spread goes from 0.21 to about 0.196, and the position of tap 0 from 0.5
        // to about 0.522.
        const auto result = generateTapRecipeMap(row.recipe, random, recipeTableSnapshotOf(recipeTableCurrentMap()));
        EXPECT_TRUE(result.map.active);
        // Must hold before the conversion on the next line, because the reference map has room for
        // a single scope.
        EXPECT_EQ(result.map.spreadScope, result.map.skewScope);
        expectRecipeRow(row, jorv::qnt::test::referenceMapOf(result.map), jorv::qnt::test::drawsBetween(start, random), result.description.toStdString());
    }
}

// The table's rows are what the reference gives, so they can be traced to the
// rules and rebuilt from them.
TEST(TapRecipeTable, TheReferenceGivesTheTable)
{
    for (const auto& row : recipeRowsFromSeed2718)
    {
        SCOPED_TRACE(customTapRecipeName(row.recipe));
        juce::Random random(recipeTableSeed);
        // The reference reads its own map type directly and counts its draws itself, so neither
        // recipeTableSnapshotOf nor drawsBetween takes part in this check.
        const auto expected = recipe_ref::generate(row.recipe, random, recipeTableCurrentMap());
        expectRecipeRow(row, expected.map, expected.draws, expected.description);
    }
}

// All twelve taps of every recipe at many seeds, so that each chance of the
// shared steps is met by draws on both sides of it, some of them close.
TEST(TapRecipeTable, EveryTapOfEveryRecipeFollowsTheReference)
{
    // 200 seeds times the 48 recipes of the table make 9600 maps. Seeds are in the outer loop, so
    // one seed is tried on every recipe before the next.
    for (juce::int64 k = 1; k <= 200; ++k)
        for (int recipe = 0; recipe < numCustomTapRecipes; ++recipe)
        {
            // Neighbouring small seeds start juce::Random with nearly equal first
            // draws; spreading them over the 48-bit state gives every v.
            const juce::int64 seed = (k * 0x5DEECE66DLL + 0xBLL) & 0xFFFFFFFFFFFFLL;
            // Names the seed after the spreading, not k, so that the number in a failure message
            // can be given straight to juce::Random. For k = 1 it is 25214903928.
            SCOPED_TRACE(std::string(customTapRecipeName((CustomTapRecipe) recipe)) + " seed " + std::to_string(seed));
            // Two generators with the same seed, one for each side, so that a wrong number of
            // draws on one side cannot disturb the other.
            juce::Random actualRandom(seed), expectedRandom(seed);
            const auto start = actualRandom;
            // The starting map is built anew for each call, so no recipe sees changes made by an
            // earlier one.
            const auto actual = generateTapRecipeMap((CustomTapRecipe) recipe, actualRandom, recipeTableSnapshotOf(recipeTableCurrentMap()));
            const auto expected = recipe_ref::generate(recipe, expectedRandom, recipeTableCurrentMap());

            // Checked as well as the values, because an extra draw at the very end would leave
            // this map unchanged and still alter whatever the caller draws next.
            EXPECT_EQ(jorv::qnt::test::drawsBetween(start, actualRandom), expected.draws);
            EXPECT_EQ(actual.description.toStdString(), expected.description);
            // Works on the generator's own snapshot, without the conversion the table test makes,
            // and with the same margin.
            jorv::qnt::test::expectTapMapFollowsReference(actual.map, expected.map, recipeTolerance);
        }
}
} // namespace
