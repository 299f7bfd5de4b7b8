/*
 * Builds left and right tap positions from number families, low-discrepancy sequences, cosine
 * nodes, modular rings and three helper-based precision recipes. sequenceRecipePositions makes or
 * delegates the random draws. The raw-position functions draw nothing, so equal arguments give
 * equal positions. Most recipes pass through arrangeBothSides, but the three precision recipes
 * return their helpers' positions directly.
 */
#include "plugin/taps/TapRecipePositions.h"

#include <cmath>

// MATH / SEQUENCES: number families, low-discrepancy distributions and the
// precision recipes (whose helpers round to three decimals).
namespace jorv::qnt
{
namespace
{
constexpr float pi = 3.14159265f;

// (hi - lo) stays the single-precision difference of the two constants.
float spanBetween(float lo, float hi) noexcept { return hi - lo; }

RecipePositions numberFamily(CustomTapRecipe recipe, RecipeDraws& draws)
{
    struct Row { float scaleLow, scaleHigh; int rotation; };
    static constexpr Row rows[3] { { 0.88f, 1.08f, 2 }, { 0.92f, 1.10f, 3 }, { 0.94f, 1.14f, 1 } };
    // The caller's range check keeps this index within 0 to 2, as long as the three family
    // enumerators stay consecutive and in row order.
    const auto& row = rows[recipe - Fibonacci];

    const float s = draws.uniform(row.scaleLow, row.scaleHigh);
    const float o = draws.uniform(-0.045f, 0.045f);
    const float t = draws.uniform(0.93f, 1.08f);
    const float oRight = draws.uniform(-0.055f, 0.055f);
    return arrangeBothSides(ratioPattern(recipeRatioTable(recipe), s, o, t, oRight, row.rotation));
}

RecipePositions precisionLattice(RecipeDraws& draws)
{
    const float range = draws.uniform(1.48f, 1.92f);
    const float base = draws.uniform(0.32f, 0.44f);
    const float phase = 0.999f * draws.next();
    // The right phase follows the left one at a drawn distance, and fmod wraps it below 1. With
    // draws of 0.9 and then 0.5, the sum is 0.1916 + 0.8991 + 0.113 = 1.2037, which wraps to
    // 0.2037.
    const float rightPhase = std::fmod((0.19f + 0.24f * draws.next()) * 0.618034f + (phase + 0.113f), 1.0f);
    const float tilt = draws.uniform(-0.008f, 0.010f);
    const float rightTilt = draws.uniform(-0.010f, 0.008f);
    // Both sides share base and range and differ only in phase and tilt.
    return { precisionLatticePositions(base, range, phase, tilt), precisionLatticePositions(base, range, rightPhase, rightTilt) };
}

RecipePositions primeMicroShift(RecipeDraws& draws)
{
    const int start = 5 + draws.nextInt(5);
    const float low = draws.uniform(0.31f, 0.40f);
    const float high = draws.uniform(2.05f, 2.27f);
    const float offset = draws.uniform(-0.012f, 0.012f);
    const auto left = primeMicroShiftPositions(start, 17, low, high, offset);

    const int rightStart = 7 + draws.nextInt(7);
    const float rightLow = draws.uniform(0.34f, 0.44f);
    const float rightHigh = draws.uniform(2.10f, 2.32f);
    const float rightOffset = draws.uniform(-0.016f, 0.016f);
    return { left, primeMicroShiftPositions(rightStart, 19, rightLow, rightHigh, rightOffset) };
}

RecipePositions combMicroscope(RecipeDraws& draws)
{
    const float centre = draws.uniform(0.86f, 1.16f);
    const float gap = draws.uniform(0.079f, 0.137f);
    const float width = draws.uniform(0.28f, 0.52f);
    const float shift = draws.uniform(0.010f, 0.034f);
    const float tilt = draws.uniform(-0.018f, 0.018f);
    const auto left = combMicroscopePositions(centre - shift, gap, width, tilt);

    // The right side starts from the unshifted centre. The left moved down by 0.010 to 0.034 and
    // this moves up by 0.018 to 0.046, so the two centres end 0.028 to 0.080 apart. Gap and width
    // are likewise scaled from the left side's draws.
    const float rightCentre = centre + draws.uniform(0.018f, 0.046f);
    const float rightGap = gap * draws.uniform(0.92f, 1.12f);
    const float rightWidth = width * draws.uniform(1.02f, 1.22f);
    const float rightTilt = draws.uniform(-0.024f, 0.024f);
    return { left, combMicroscopePositions(rightCentre, rightGap, rightWidth, rightTilt) };
}
} // namespace

RecipePositions vanDerCorputRawPositions(int offsetLeft, int offsetRight) noexcept
{
    RecipePositions raw;
    for (int i = 0; i < 6; ++i)
    {
        // Indices start at 1 because index 0 would give 0 and pin a tap to the lower bound. With
        // offset 0 the first inverse is 1/2, so the tap lands at 0.32 + 1.92 * 0.5 = 1.28.
        raw.left[(std::size_t) i] = 0.32f + spanBetween(0.32f, 2.24f) * radicalInverse(offsetLeft + 1 + i, 2);
        // Starting at 4 keeps the sides different even when both offsets are equal, since they
        // share base 2.
        raw.right[(std::size_t) i] = 0.36f + spanBetween(0.36f, 2.18f) * radicalInverse(offsetRight + 4 + i, 2);
    }
    return raw;
}

RecipePositions haltonRawPositions(int offsetLeft, int offsetRight) noexcept
{
    RecipePositions raw;
    for (int i = 0; i < 6; ++i)
    {
        raw.left[(std::size_t) i] = 0.34f + spanBetween(0.34f, 2.22f) * radicalInverse(offsetLeft + 1 + i, 2);
        // Base 3 against the left side's base 2 separates the sides, so both can start at the same
        // index.
        raw.right[(std::size_t) i] = 0.36f + spanBetween(0.36f, 2.20f) * radicalInverse(offsetRight + 1 + i, 3);
    }
    return raw;
}

RecipePositions chebyshevRawPositions(float detuneLeft, float detuneRight) noexcept
{
    // The nodes are (2i + 1) / 12, in half turns. With no detune the cosine falls from node to
    // node, so positions run from high to low; the first left one is about 2.11.
    static constexpr float nodes[6] { 0.083333336f, 0.25f, 0.41666666f, 0.5833333f, 0.75f, 0.9166667f };
    RecipePositions raw;
    for (std::size_t i = 0; i < 6; ++i)
    {
        raw.left[i] = (std::cos((detuneLeft + nodes[i]) * pi) * 0.5f + 0.5f) * spanBetween(0.34f, 2.14f) + 0.34f;
        raw.right[i] = (std::cos((detuneRight + nodes[i]) * pi) * 0.5f + 0.5f) * spanBetween(0.40f, 2.22f) + 0.40f;
    }
    return raw;
}

RecipePositions moduloRingsRawPositions(int m, int n) noexcept
{
    RecipePositions raw;
    for (int i = 0; i < 6; ++i)
    {
        // 11 is prime and the multiplier runs 3 to 7 for the m drawn below, so the six rings are
        // distinct and none is 0. With m = 0 they are 3, 6, 9, 1, 4, 7, and the first lands at 0.3
        // * 1.8 + 0.34 = 0.88. The right side works the same way with 13 and multipliers 5 to 10.
        const int leftRing = ((i + 1) * (m + 3)) % 11;
        const int rightRing = ((i + 1) * (n + 5)) % 13;
        raw.left[(std::size_t) i] = (static_cast<float>(leftRing) / 10.0f) * spanBetween(0.34f, 2.14f) + 0.34f;
        raw.right[(std::size_t) i] = (static_cast<float>(rightRing) / 12.0f) * spanBetween(0.38f, 2.22f) + 0.38f;
    }
    return raw;
}

RecipePositions sequenceRecipePositions(CustomTapRecipe recipe, RecipeDraws& draws)
{
    if (recipe >= Fibonacci && recipe <= FareyFractions)
        return numberFamily(recipe, draws);
    if (recipe == VanDerCorput || recipe == Halton)
    {
        // Van Der Corput offsets run 0..7, Halton's 0..6.
        const int count = recipe == VanDerCorput ? 8 : 7;
        // Drawn into locals because the evaluation order of function arguments is not fixed, and
        // swapping the draws would swap the sides.
        const int offsetLeft = draws.nextInt(count);
        const int offsetRight = draws.nextInt(count);
        return arrangeBothSides(recipe == VanDerCorput ? vanDerCorputRawPositions(offsetLeft, offsetRight)
                                                       : haltonRawPositions(offsetLeft, offsetRight));
    }
    if (recipe == Chebyshev)
    {
        const float detuneLeft = draws.uniform(-0.04f, 0.04f);
        // The added 0.08 puts the right detune at 0.04 to 0.12, above the left side's range.
        const float detuneRight = draws.uniform(-0.04f, 0.04f) + 0.08f;
        return arrangeBothSides(chebyshevRawPositions(detuneLeft, detuneRight));
    }
    if (recipe == ModuloRings)
    {
        const int m = draws.nextInt(5);
        const int n = draws.nextInt(6);
        return arrangeBothSides(moduloRingsRawPositions(m, n));
    }
    if (recipe == PrecisionLattice)
        return precisionLattice(draws);
    if (recipe == PrimeMicroShift)
        return primeMicroShift(draws);
    return combMicroscope(draws);
}
} // namespace jorv::qnt
