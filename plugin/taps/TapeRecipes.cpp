#include "plugin/taps/TapRecipePositions.h"

// TAPE / HEADS: fixed head layouts. What makes two calls differ lies wholly in
// the shared variation and shaping steps.
namespace jorv::qnt
{
namespace
{
constexpr RecipePositions headLayouts[8] {
    { { 0.68f, 1.0f, 1.32f, 0.74f, 1.06f, 1.4f }, { 0.72f, 1.04f, 1.38f, 0.8f, 1.12f, 1.48f } },     // Three Head
    { { 0.48f, 0.72f, 0.96f, 1.2f, 1.44f, 1.68f }, { 0.52f, 0.78f, 1.04f, 1.3f, 1.56f, 1.82f } },    // Six Head
    { { 0.6f, 0.96f, 1.34f, 0.67f, 1.07f, 1.51f }, { 0.64f, 1.02f, 1.43f, 0.72f, 1.15f, 1.62f } },   // Cassette Wear
    { { 0.78f, 0.98f, 1.18f, 0.94f, 1.03f, 1.12f }, { 0.82f, 1.01f, 1.24f, 0.91f, 1.08f, 1.17f } },  // Splice Cluster
    { { 0.56f, 0.88f, 1.2f, 0.71f, 1.05f, 1.44f }, { 0.62f, 0.94f, 1.32f, 0.8f, 1.17f, 1.58f } },    // Azimuth Drift
    { { 0.52f, 0.93f, 1.36f, 0.69f, 1.16f, 1.86f }, { 0.57f, 1.01f, 1.49f, 0.76f, 1.28f, 2.02f } },  // Capstan Slip
    { { 0.44f, 0.86f, 1.22f, 0.51f, 1.48f, 2.1f }, { 0.49f, 0.92f, 1.34f, 0.58f, 1.62f, 2.24f } },   // Reel Flange
    { { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f }, { 0.56f, 0.84f, 1.12f, 1.4f, 1.68f, 2.24f } },       // Dub Head Stack
};
} // namespace

RecipePositions tapeRecipePositions(CustomTapRecipe recipe)
{
    return arrangeBothSides(headLayouts[recipe - ThreeHead]);
}
} // namespace jorv::qnt
