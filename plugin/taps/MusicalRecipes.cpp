/*
 * Turns random draws into six tap positions for each side of a musical recipe.
 * musicalRecipePositions picks one builder for the recipe; the builder draws its parameters, forms
 * a raw pattern for each side and has it arranged before returning the pair. All builders read
 * from the same draw sequence, so adding, removing or reordering a draw changes what every later
 * draw feeds. recipeRatioTable gives out the ratio tables without drawing anything, and it shares
 * them with the builders, so an edit to a table shows in both places.
 */
#include "plugin/taps/TapRecipePositions.h"

// MUSICAL / INTERVALS: centred grids, grids, pulses and interval ratio tables.
namespace jorv::qnt
{
namespace
{
// Equal-tempered ratios 2^(n/12) as single-precision constants.
constexpr float st_m11 = 0.5297315f, st_m10 = 0.561231f, st_m9 = 0.59460354f, st_m7 = 0.6674199f, st_m6 = 0.70710677f,
                st_m5 = 0.74915355f, st_m4 = 0.7937005f, st_m3 = 0.8408964f, st_m2 = 0.8908987f, st_2 = 1.122462f,
                st_3 = 1.1892071f, st_4 = 1.2599211f, st_5 = 1.3348398f, st_6 = 1.4142135f, st_7 = 1.4983071f,
                st_9 = 1.6817929f, st_10 = 1.7817974f, st_11 = 1.8877486f, st_14 = 2.244924f, st_15 = 2.3784142f;

// Simple fractions around 1, such as 4/3 stored as 1.3333334. The entries are not in rising order:
// the first row climbs to 1.3333334 and then drops to 0.6666667.
constexpr SidePositions harmonicRows[5] {
    { 0.75f, 1.0f, 1.3333334f, 0.6666667f, 1.25f, 1.5f },
    { 0.6666667f, 1.0f, 1.5f, 0.8333333f, 1.2f, 1.6f },
    { 0.8f, 1.0f, 1.25f, 0.6f, 1.2f, 1.75f },
    { 0.875f, 1.0f, 1.125f, 0.75f, 1.3333334f, 1.75f },
    { 0.71428573f, 1.0f, 1.4f, 0.8888889f, 1.2857143f, 1.8333334f },
};

// Each row is a set of semitone steps around 1, with 0.5 and 2.0 standing for an octave down and
// up. The first row reads -7, 0, 7, -12, 5, 12.
constexpr SidePositions equalTemperedRows[5] {
    { st_m7, 1.0f, st_7, 0.5f, st_5, 2.0f },
    { st_m5, 1.0f, st_5, st_m10, st_3, st_10 },
    { st_m9, 1.0f, st_4, st_m2, st_9, st_14 },
    { 0.5f, st_m3, st_7, st_m7, st_2, 2.0f },
    { st_m4, 1.0f, st_11, st_m11, st_6, st_15 },
};

// The recipes 6..15: a fixed table, a scale range, offset widths and a rotation.
struct RatioRecipe
{
    // The offset widths are half-widths: 0.04 lets the offset fall anywhere from -0.04 to 0.04.
    float scaleLow, scaleHigh, offsetWidth, rightOffsetWidth;
    int rotation;
    SidePositions ratios;
};

// The order is a contract: entries are found by recipe minus GoldenRatio, so they must follow the
// enum from GoldenRatio to Undertone. A recipe inserted in one place only would shift every later
// one to the wrong table.
constexpr RatioRecipe fixedRatioRecipes[10] {
    { 0.78f, 1.12f, 0.04f, 0.06f, 3, { 0.618034f, 1.0f, 1.618034f, 0.7861514f, 1.2720196f, 1.3090171f } }, // Golden Ratio
    { 0.78f, 1.12f, 0.04f, 0.06f, 2, { 0.6666667f, 1.0f, 1.5f, 0.8333333f, 1.25f, 1.5714285f } },          // Prime Ratio
    { 0.84f, 1.06f, 0.045f, 0.055f, 2, { st_m10, st_m5, 1.0f, st_5, st_10, st_15 } },                       // Quartal Stack
    { 0.88f, 1.12f, 0.045f, 0.055f, 3, { 0.5f, st_m7, st_m5, 1.0f, st_2, st_7 } },                          // Pentatonic Spread
    { 0.80f, 1.08f, 0.045f, 0.055f, 2, { 0.5f, st_m3, 1.0f, st_3, st_7, st_14 } },                          // Minor Nine
    { 0.88f, 1.10f, 0.045f, 0.055f, 1, { st_m10, st_m6, st_m2, st_2, st_6, st_10 } },                       // Whole Tone
    { 0.90f, 1.16f, 0.045f, 0.055f, 2, { st_m9, st_m6, st_m3, 1.0f, st_3, st_6 } },                         // Diminished
    { 0.82f, 1.08f, 0.045f, 0.055f, 3, { 0.5f, st_m7, 1.0f, st_2, st_5, 2.0f } },                           // Suspended
    { 0.86f, 1.10f, 0.045f, 0.055f, 2, { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f } },                          // Overtone
    { 0.90f, 1.14f, 0.045f, 0.055f, 3, { 0.5f, 0.67f, 0.8f, 1.0f, 1.33f, 2.0f } },                          // Undertone
};

RecipePositions centredGrid(RecipeDraws& draws)
{
    // The centre and width are drawn once and serve both sides, which keeps left and right
    // related. Each side then takes its own small shifts, and the right side rescales the width by
    // 0.86 to 1.18.
    const float c = draws.uniform(0.86f, 1.14f);
    const float w = draws.uniform(0.18f, 0.38f);
    const float cLeft = c - 0.05f * draws.next();
    const float gLeft = 0.18f * draws.signedUnit();
    const float zLeft = draws.uniform(-0.05f, 0.05f);
    const float cRight = c + 0.05f * draws.next();
    const float wRight = w * draws.uniform(0.86f, 1.18f);
    const float gRight = 0.18f * draws.signedUnit();
    const float zRight = draws.uniform(-0.05f, 0.05f);
    return arrangeBothSides({ centredPattern(cLeft, w, gLeft, zLeft), centredPattern(cRight, wRight, gRight, zRight) });
}

RecipePositions mirroredGrid(RecipeDraws& draws)
{
    const float c = draws.uniform(0.88f, 1.12f);
    const float w = draws.uniform(0.22f, 0.46f);
    const float g = 0.18f * draws.signedUnit();
    const float z = draws.uniform(-0.05f, 0.05f);
    const auto left = arrangeSidePositions(centredPattern(c, w, g, z));

    // The right side mirrors the finished left side, raised gaps included.
    const float f = draws.uniform(0.92f, 1.08f);
    // With f at 1.05 and o at 0.02, a left position of 0.8 becomes 0.86 on the right.
    const float o = draws.uniform(-0.06f, 0.06f);
    SidePositions right {};
    for (std::size_t j = 0; j < 6; ++j)
        right[j] = f * left[j] + o;
    // An f below 1 also shrinks the gaps, from 0.1 to 0.092 at 0.92, so the right side has to be
    // arranged again in its own turn.
    return { left, arrangeSidePositions(right) };
}

// The two sides draw their counts independently and may land on the same one, unlike in
// polyrhythm.
constexpr int euclideanCounts[5] { 8, 10, 12, 15, 16 };

RecipePositions euclideanGrid(RecipeDraws& draws)
{
    const int nLeft = euclideanCounts[draws.nextInt(5)];
    const int nRight = euclideanCounts[draws.nextInt(5)];
    const float span = draws.uniform(1.18f, 1.72f);
    const float low = draws.uniform(0.34f, 0.56f);
    // The rotation is drawn within the side's own step count, so the count has to be known first.
    const int rotLeft = draws.nextInt(nLeft);
    const auto left = stepGrid(nLeft, rotLeft, low, low + span);

    const int rotRight = draws.nextInt(nRight);
    const float lowRight = draws.uniform(0.92f, 1.08f) * low;
    // Only the span is rescaled here; low is added as drawn. With low 0.4 and span 1.5 the left
    // side runs from 0.4 to 1.9, and factors of 1.05 and 0.9 give the right side 0.42 to 1.75.
    // Over the whole of the ranges the right end stays above the right start.
    const float highRight = span * draws.uniform(0.88f, 1.08f) + low;
    return arrangeBothSides({ left, stepGrid(nRight, rotRight, lowRight, highRight) });
}

constexpr int pulseCounts[5] { 3, 4, 5, 7, 9 };

RecipePositions polyrhythm(RecipeDraws& draws)
{
    const int a = pulseCounts[draws.nextInt(5)];
    int b = pulseCounts[draws.nextInt(5)];
    // Redraws until the two sides differ, so the number of draws this recipe uses is not fixed.
    while (b == a)
        b = pulseCounts[draws.nextInt(5)];

    const float s = draws.uniform(0.88f, 1.08f);
    // Dividing by the pulse count packs more pulses closer together: a draw of 1.4 gives 0.35 for
    // 4 pulses, while 9 pulses stay between about 0.11 and 0.19.
    const float d = draws.uniform(1.0f, 1.75f) / static_cast<float>(a);
    const float sRight = draws.uniform(0.92f, 1.12f);
    const float dRight = draws.uniform(1.0f, 1.75f) / static_cast<float>(b);
    return arrangeBothSides({ pulsePattern(s, d), pulsePattern(sRight, dRight) });
}

RecipePositions fixedRatioRecipe(const RatioRecipe& recipe, RecipeDraws& draws)
{
    // All ten table recipes make the same four calls in the same order; only the ranges come from
    // the table.
    const float s = draws.uniform(recipe.scaleLow, recipe.scaleHigh);
    const float o = draws.uniform(-recipe.offsetWidth, recipe.offsetWidth);
    const float t = draws.uniform(0.93f, 1.08f);
    const float oRight = draws.uniform(-recipe.rightOffsetWidth, recipe.rightOffsetWidth);
    return arrangeBothSides(ratioPattern(recipe.ratios, s, o, t, oRight, recipe.rotation));
}

// Harmonic Ratio and Equal Tempered pick their table row and rotation by draws.
RecipePositions ratioRecipeWithRows(bool harmonic, RecipeDraws& draws)
{
    // Each conditional below evaluates one arm only, so both recipes make the same six calls in
    // the same order and differ just in their ranges.
    const int row = draws.nextInt(5);
    const float s = harmonic ? draws.uniform(0.82f, 1.16f) : draws.uniform(0.80f, 1.12f);
    const float o = harmonic ? draws.uniform(-0.05f, 0.05f) : draws.uniform(-0.04f, 0.04f);
    // Harmonic Ratio gets a rotation of 1 to 3, Equal Tempered 2 or 3.
    const int rotation = harmonic ? 1 + draws.nextInt(3) : 2 + draws.nextInt(2);
    const float t = harmonic ? draws.uniform(0.94f, 1.07f) : draws.uniform(0.95f, 1.08f);
    const float oRight = harmonic ? draws.uniform(-0.06f, 0.06f) : draws.uniform(-0.05f, 0.05f);
    return arrangeBothSides(ratioPattern(harmonic ? harmonicRows[row] : equalTemperedRows[row], s, o, t, oRight, rotation));
}
} // namespace

// The row matters only for the two recipes with five rows and is clamped, so -3 reads row 0 and 9
// reads row 4. A recipe without a table gets a value-initialised result.
SidePositions recipeRatioTable(CustomTapRecipe recipe, int row) noexcept
{
    const int clampedRow = row < 0 ? 0 : (row > 4 ? 4 : row);
    if (recipe == HarmonicRatio)
        return harmonicRows[clampedRow];
    if (recipe == EqualTempered)
        return equalTemperedRows[clampedRow];
    if (recipe == Fibonacci)
        return { 0.375f, 0.625f, 1.0f, 1.375f, 1.625f, 2.125f };
    if (recipe == PrimeLadder)
        return { 0.4f, 0.6f, 0.71428573f, 1.4f, 1.5714285f, 1.8571428f };
    if (recipe == FareyFractions)
        return { 0.5f, 0.6666667f, 0.75f, 0.8f, 1.25f, 1.5f };
    if (recipe == Cellular)
        return { 0.33f, 0.55f, 0.87f, 1.13f, 1.62f, 2.21f };
    if (recipe == GrayCode)
        return { 0.575f, 0.81f, 1.28f, 1.045f, 1.985f, 2.22f };
    // The range test guards the subtraction, which would otherwise index outside the ten entries.
    if (recipe >= GoldenRatio && recipe <= Undertone)
        return fixedRatioRecipes[recipe - GoldenRatio].ratios;
    return {};
}

RecipePositions musicalRecipePositions(CustomTapRecipe recipe, RecipeDraws& draws)
{
    if (recipe == CentredGrid)
        return centredGrid(draws);
    if (recipe == HarmonicRatio || recipe == EqualTempered)
        return ratioRecipeWithRows(recipe == HarmonicRatio, draws);
    if (recipe == EuclideanGrid)
        return euclideanGrid(draws);
    if (recipe == Polyrhythm)
        return polyrhythm(draws);
    if (recipe == MirroredGrid)
        return mirroredGrid(draws);
    // Whatever is not handled above must lie between GoldenRatio and Undertone, since the index is
    // not tested here.
    return fixedRatioRecipe(fixedRatioRecipes[recipe - GoldenRatio], draws);
}
} // namespace jorv::qnt
