#pragma once

#include "plugin/taps/CustomTapTypes.h"
#include "plugin/taps/TapRecipes.h"

#include <juce_core/juce_core.h>

namespace jorv::qnt
{
struct GeneratedTapMap
{
    CustomTapSnapshot map;   // active, every value through its rule
    juce::String description; // "<name> tap generation" and the variations applied
};

// Builds the map a recipe makes from the generator's current state. `current`
// is the map in force, which only Mutate Current reads. Deterministic: the same
// generator state, recipe and current map give the same result. The recipe is
// clamped to 0..47 first.
GeneratedTapMap generateTapRecipeMap(CustomTapRecipe recipe, juce::Random& random, const CustomTapSnapshot& current);
} // namespace jorv::qnt
