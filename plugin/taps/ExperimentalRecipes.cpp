/*
 * Works out tap positions for one family of recipes from iterated formulas, a sine lattice, ratio
 * tables or fixed numbers. experimentalRecipePositions picks the branch, the random draws vary the
 * pattern's parameters, and arrangeBothSides turns the raw positions into the result. In the
 * iterated and lattice patterns the right side is computed from the left side's values, so the two
 * stay related.
 */
#include "plugin/taps/TapRecipePositions.h"
#include "plugin/core/MathBasics.h"

#include <cmath>

// EXPERIMENTAL: deterministic maps, orbits and lattices. Sines and cosines in
// single precision.
namespace jorv::qnt
{
namespace
{
constexpr float goldenMultiples[6] { 0.618034f, 1.236068f, 1.854102f, 2.472136f, 3.09017f, 3.708204f };

RecipePositions ratioRecipe(CustomTapRecipe recipe, float scaleLow, float scaleHigh, int rotation, RecipeDraws& draws)
{
    // Separate statements fix the draw order; as call arguments their evaluation order would be
    // unspecified, so one seed could give different maps.
    const float s = draws.uniform(scaleLow, scaleHigh);
    const float o = draws.uniform(-0.045f, 0.045f);
    const float t = draws.uniform(0.93f, 1.08f);
    const float oRight = draws.uniform(-0.055f, 0.055f);
    return arrangeBothSides(ratioPattern(recipeRatioTable(recipe), s, o, t, oRight, rotation));
}

RecipePositions phaseLattice(RecipeDraws& draws)
{
    float lattice[6] {};
    for (std::size_t k = 0; k < 6; ++k)
    {
        const float wobble = draws.uniform(-0.015f, 0.015f);
        lattice[k] = (std::sin((goldenMultiples[k] + wobble) * twoPi) * 0.5f + 0.5f) * 1.94f + 0.35f;
    }
    const float f = draws.uniform(0.94f, 1.08f);
    const float o = draws.uniform(-0.04f, 0.04f);

    RecipePositions raw;
    for (std::size_t j = 0; j < 6; ++j)
    {
        raw.left[j] = lattice[j];
        raw.right[j] = lattice[(j + 3) % 6] * f + o;
    }
    return arrangeBothSides(raw);
}

constexpr RecipePositions blueNoise { { 0.31f, 0.73f, 1.11f, 1.58f, 1.91f, 2.23f }, { 0.45f, 0.92f, 1.36f, 1.77f, 2.09f, 2.31f } };
} // namespace

// x0 must lie strictly between 0 and 1: from either end x stays at 0 and every left position is
// 0.3. From 0.5 the first step gives x 0.935, left 2.17 and right about 2.01.
RecipePositions logisticClampRawPositions(float x0) noexcept
{
    RecipePositions raw;
    float x = x0;
    for (std::size_t i = 0; i < 6; ++i)
    {
        x = 3.74f * x * (1.0f - x);
        const float lambda = 2.0f * x + 0.3f;
        raw.left[i] = lambda;
        raw.right[i] = std::fmod(0.618034f * lambda + 0.37f, 2.0f) + 0.3f;
    }
    return raw;
}

RecipePositions attractorRawPositions(float a, float b, float f, float o) noexcept
{
    float x = b, y = a;
    SidePositions alpha {};
    for (std::size_t k = 0; k < 6; ++k)
    {
        // Both new coordinates are computed from the old pair before either is replaced.
        const float nextX = std::sin(1.3f * y) - std::cos(1.9f * x);
        const float nextY = std::sin(1.7f * x) - std::cos(1.2f * y);
        x = nextX;
        y = nextY;
        // Folds the sum into 0.34 up to 2.34: x + y of -2 gives 1.22, wraps to 0.22 and lands on
        // 0.78.
        alpha[k] = 2.0f * std::fmod(0.61f * std::abs(x + y), 1.0f) + 0.34f;
    }

    RecipePositions raw;
    for (std::size_t j = 0; j < 6; ++j)
    {
        raw.left[j] = alpha[j];
        raw.right[j] = alpha[(j + 2) % 6] * f + o;
    }
    return raw;
}

RecipePositions experimentalRecipePositions(CustomTapRecipe recipe, RecipeDraws& draws)
{
    if (recipe == Cellular)
        return ratioRecipe(recipe, 0.94f, 1.04f, 2, draws);
    if (recipe == GrayCode)
        return ratioRecipe(recipe, 0.96f, 1.06f, 3, draws);
    if (recipe == LogisticClamp)
    {
        const float x0 = draws.uniform(0.21f, 0.79f);
        return arrangeBothSides(logisticClampRawPositions(x0));
    }
    if (recipe == Attractor)
    {
        const float a = draws.uniform(-0.45f, 0.45f);
        const float b = draws.uniform(-0.45f, 0.45f);
        const float f = draws.uniform(0.94f, 1.08f);
        const float o = draws.uniform(-0.05f, 0.05f);
        return arrangeBothSides(attractorRawPositions(a, b, f, o));
    }
    if (recipe == BlueNoise)
        return arrangeBothSides(blueNoise);
    // Any recipe without a branch above ends here, so a new one needs its own test to avoid the
    // lattice.
    return phaseLattice(draws);
}
} // namespace jorv::qnt
