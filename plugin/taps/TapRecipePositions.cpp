/*
 * Picks a recipe's position rule by comparing with the last recipe of each group, so the tests
 * must stay in ascending order and Mutate Current must not arrive here.
 */
#include "plugin/taps/TapRecipePositions.h"

namespace jorv::qnt
{
RecipePositions customTapRecipePositions(CustomTapRecipe recipe, RecipeDraws& draws)
{
    if (recipe <= Undertone)
        return musicalRecipePositions(recipe, draws);
    if (recipe <= TupletCloud)
        return rhythmRecipePositions(recipe, draws);
    if (recipe <= CombMicroscope)
        return sequenceRecipePositions(recipe, draws);
    if (recipe <= DubHeadStack)
        return tapeRecipePositions(recipe);
    return experimentalRecipePositions(recipe, draws);
}
} // namespace jorv::qnt
