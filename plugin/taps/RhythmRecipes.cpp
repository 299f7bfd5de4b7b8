/*
 * Turns a rhythm recipe into six left and six right tap positions. Fixed rows are used as they
 * stand, while the polymetre and tuplet recipes first take spacings, counts or rotations from the
 * caller's RecipeDraws. Every path ends in arrangeBothSides. The draws are separate statements in
 * a set order, so reordering them changes what a given random sequence produces.
 */
#include "plugin/taps/TapRecipePositions.h"

// RHYTHM / GRID: fixed rhythm rows, polymetres and tuplet grids.
namespace jorv::qnt
{
namespace
{
constexpr RecipePositions rhythmRows[3] {
    { { 0.42f, 1.0804255f, 1.6696013f, 0.6603656f, 1.280533f, 1.86f },                // Tresillo
      { 0.46f, 0.85718274f, 1.4995067f, 1.0679755f, 1.7188315f, 1.94f } },
    { { 0.36f, 0.7111222f, 1.0525764f, 1.5025612f, 1.726083f, 1.9488575f },            // Clave
      { 0.38f, 0.8318948f, 1.1797167f, 1.4133883f, 1.7658014f, 2.12f } },
    { { 0.4f, 0.7805765f, 1.0027065f, 1.2158704f, 1.5246902f, 1.7252445f },            // Bell Pattern
      { 0.5101842f, 0.8230468f, 1.0445023f, 1.3876374f, 1.6218072f, 1.9793693f } },
};

struct PolymetreRecipe
{
    float a, sLow, sHigh, dLow, dHigh;
    float b, sRightLow, sRightHigh, dRightLow, dRightHigh;
};

constexpr PolymetreRecipe polymetres[2] {
    { 3.0f, 0.88f, 1.08f, 1.02f, 1.62f, 5.0f, 0.92f, 1.14f, 1.08f, 1.74f },
    { 5.0f, 0.84f, 1.05f, 1.18f, 1.86f, 7.0f, 0.92f, 1.16f, 1.22f, 1.92f },
};

RecipePositions polymetre(const PolymetreRecipe& recipe, RecipeDraws& draws)
{
    const float s = draws.uniform(recipe.sLow, recipe.sHigh);
    // The drawn length is divided by the pulse count to give a spacing: for the first row, 1.02 to
    // 1.62 over 3 gives 0.34 to 0.54.
    const float d = draws.uniform(recipe.dLow, recipe.dHigh) / recipe.a;
    const float sRight = draws.uniform(recipe.sRightLow, recipe.sRightHigh);
    const float dRight = draws.uniform(recipe.dRightLow, recipe.dRightHigh) / recipe.b;
    return arrangeBothSides({ pulsePattern(s, d), pulsePattern(sRight, dRight) });
}

RecipePositions tupletCloud(RecipeDraws& draws)
{
    const int nLeft = 9 + draws.nextInt(5);
    const int nRight = 11 + draws.nextInt(6);
    // The rotation is bounded by the step count, so the count (9 to 13 here) must be drawn first.
    const int rotLeft = draws.nextInt(nLeft);
    const float highLeft = draws.uniform(1.76f, 2.22f);
    const auto left = stepGrid(nLeft, rotLeft, 0.38f, highLeft);
    const int rotRight = draws.nextInt(nRight);
    const float highRight = draws.uniform(1.82f, 2.28f);
    return arrangeBothSides({ left, stepGrid(nRight, rotRight, 0.40f, highRight) });
}
} // namespace

// Rotations must not be negative, because % keeps the sign. The six left steps are distinct modulo
// 7, so any rotation leaves out just one step. With rotLeft 3 they become 3, 5, 0, 4, 6, 1, and
// the first lands at 0.34 + 1.58 * 3 / 6 = 1.13. The results are unsorted.
RecipePositions polymetre7x12RawPositions(int rotLeft, int rotRight) noexcept
{
    static constexpr int leftSteps[6] { 0, 2, 4, 1, 3, 5 };
    static constexpr int rightSteps[6] { 0, 4, 8, 2, 6, 10 };
    RecipePositions raw;
    for (std::size_t i = 0; i < 6; ++i)
    {
        const int k = (rotLeft + leftSteps[i]) % 7;
        const int h = (rotRight + rightSteps[i]) % 12;
        raw.left[i] = 0.34f + 1.58f * static_cast<float>(k) / 6.0f;
        raw.right[i] = 0.42f + 1.78f * static_cast<float>(h) / 11.0f;
    }
    return raw;
}

RecipePositions rhythmRecipePositions(CustomTapRecipe recipe, RecipeDraws& draws)
{
    // Both table lookups subtract the first enumerator, so each recipe group must stay consecutive
    // and in table order.
    if (recipe >= Tresillo && recipe <= BellPattern)
        return arrangeBothSides(rhythmRows[recipe - Tresillo]);
    if (recipe == Polymetre3x5 || recipe == Polymetre5x7)
        return polymetre(polymetres[recipe - Polymetre3x5], draws);
    if (recipe == Polymetre7x12)
    {
        const int rotLeft = draws.nextInt(7);
        const int rotRight = draws.nextInt(12);
        return arrangeBothSides(polymetre7x12RawPositions(rotLeft, rotRight));
    }
    return tupletCloud(draws);
}
} // namespace jorv::qnt
