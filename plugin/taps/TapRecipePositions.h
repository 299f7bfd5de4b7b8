#pragma once

#include "plugin/taps/TapRecipeDraws.h"
#include "plugin/taps/TapRecipeShaping.h"
#include "plugin/taps/TapRecipes.h"

// Each recipe's own rule: the six left and six right tap positions, every side
// finished by arrangeSidePositions. Mutate Current perturbs the current map and
// has its rule in the generator. One file per menu group.
namespace jorv::qnt
{
// Recipes 0..46; draws from the call's generator in the recipe's order.
RecipePositions customTapRecipePositions(CustomTapRecipe recipe, RecipeDraws& draws);

RecipePositions musicalRecipePositions(CustomTapRecipe recipe, RecipeDraws& draws);      // 0..15
RecipePositions rhythmRecipePositions(CustomTapRecipe recipe, RecipeDraws& draws);       // 16..22
RecipePositions sequenceRecipePositions(CustomTapRecipe recipe, RecipeDraws& draws);     // 23..32
RecipePositions tapeRecipePositions(CustomTapRecipe recipe);                             // 33..40, no draws
RecipePositions experimentalRecipePositions(CustomTapRecipe recipe, RecipeDraws& draws); // 41..46

// Raw values (before arranging) of the rules whose draws are indexes or
// starting points, for checking the rules by their inputs.
RecipePositions polymetre7x12RawPositions(int rotLeft, int rotRight) noexcept;
RecipePositions vanDerCorputRawPositions(int offsetLeft, int offsetRight) noexcept;
RecipePositions haltonRawPositions(int offsetLeft, int offsetRight) noexcept;
RecipePositions moduloRingsRawPositions(int m, int n) noexcept;
RecipePositions chebyshevRawPositions(float detuneLeft, float detuneRight) noexcept;
RecipePositions logisticClampRawPositions(float x0) noexcept;
RecipePositions attractorRawPositions(float a, float b, float f, float o) noexcept;

// The ratio table of a recipe that has one (with its row for Harmonic Ratio and Equal Tempered).
SidePositions recipeRatioTable(CustomTapRecipe recipe, int row = 0) noexcept;
} // namespace jorv::qnt
