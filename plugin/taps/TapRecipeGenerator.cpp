/*
 * Turns a recipe number, a random generator and the current map into a finished twelve-tap map
 * with a description. One amount v is drawn first and widens most later ranges. Positions come
 * next, then the map-wide variations, the phase values and the taps one by one, before the level
 * budget and the final sanitising. All randomness passes through one RecipeDraws, so a draw that
 * is added, skipped or moved changes everything drawn after it. Mutate Current shares this path
 * but starts from the current map's values where the other recipes draw new ones.
 */
#include "plugin/taps/TapRecipeGenerator.h"

#include "plugin/engine/TapTables.h"
#include "plugin/taps/CustomTapRules.h"
#include "plugin/taps/TapRecipeDraws.h"
#include "plugin/taps/TapRecipePositions.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
namespace
{
// The map-wide values the variation stage decides.
struct Variations
{
    // Read only by describe; the cluster itself is already written into the positions.
    bool clusterApplied = false;
    bool splitApplied = false;
    float spread = 0.0f, skew = 0.0f;
    float spreadLeftOffset = 0.0f, spreadRightOffset = 0.0f, skewLeftOffset = 0.0f, skewRightOffset = 0.0f;
    // 0 when no side split was drawn, otherwise 1 or 2; the generator copies it to both the spread
    // and the skew scope.
    int scope = 0;
    float alternatePolarity = 0.0f, jitter = 0.0f;
    float phaseStep = 0.0f, phaseOffset = 0.0f;
};

// The tests run in order, so Capstan Slip, excluded from the tape case, falls through to 2, as
// does Mutate Current.
int defaultShapeOf(CustomTapRecipe recipe) noexcept
{
    if (recipe == CentredGrid || recipe == MirroredGrid || (isTapeRecipe(recipe) && recipe != CapstanSlip))
        return 0;
    if (recipe == EuclideanGrid || recipe == Polyrhythm)
        return 1;
    return 2;
}

// Moves each of the twelve positions by a signed step smaller than 0.12. Arranging then sorts
// within the main and the extra group, so a moved position can change slot, while shapeTap still
// takes level, phase and polarity from the tap that held the slot before.
RecipePositions mutatedPositions(const CustomTapSnapshot& current, RecipeDraws& draws)
{
    std::array<float, numCustomTaps> positions {};
    for (std::size_t t = 0; t < positions.size(); ++t)
    {
        // Without an active map both sides start from the same six ratios, because the index wraps
        // per side.
        const float base = current.active ? current.taps[t].position : tapRatios[t % numCustomTapsPerSide];
        const float step = draws.signedStep(0.018f, 0.102f);
        positions[t] = taprule::position(base + step);
    }

    RecipePositions result;
    for (std::size_t j = 0; j < 6; ++j)
    {
        result.left[j] = positions[j];
        result.right[j] = positions[j + 6];
    }
    return arrangeBothSides(result);
}

// One side's extra taps replaced by a tight cluster.
void applyCluster(RecipePositions& positions, float v, RecipeDraws& draws)
{
    // The three offsets have ranges that keep the values ascending, and arranging then enforces
    // the 0.055 gap. With centre 1.0, width 0.02 and offsets 2, 0.5 and 2, the raw 0.96, 1.01 and
    // 1.04 become 0.96, 1.015 and 1.07.
    const float centre = draws.uniform(0.78f, 1.28f);
    const float width = draws.uniform(0.018f, 0.075f + 0.085f * v);
    auto& side = draws.nextInt(2) == 0 ? positions.left : positions.right;
    const float below = draws.uniform(1.0f, 2.4f);
    side[3] = taprule::position(centre - width * below);
    const float near = draws.uniform(0.2f, 1.5f);
    side[4] = taprule::position(centre + width * near);
    const float above = draws.uniform(1.6f, 3.2f);
    side[5] = taprule::position(centre + width * above);
    side = arrangeSidePositions(side);
}

// Sets either the four side offsets or the common spread and skew; the other set stays zero. A
// split takes ten draws in all and the common path five, so the branch also decides what every
// later draw yields.
void drawSpreadAndSkew(CustomTapRecipe recipe, float v, RecipeDraws& draws, Variations& out)
{
    const bool tape = isTapeRecipe(recipe), precision = isPrecisionRecipe(recipe), experimental = isExperimentalRecipe(recipe);
    // The families do not overlap, so at most one bonus applies: a tape recipe at v = 0.5 splits
    // with chance 0.32 + 0.17 + 0.18 = 0.67.
    const float chance = clamp01(0.32f + 0.34f * v + (tape ? 0.18f : 0.0f) + (isRhythmRecipe(recipe) ? 0.08f : 0.0f)
                                 + (precision ? 0.18f : 0.0f) + (experimental ? 0.20f : 0.0f));
    out.splitApplied = draws.next() < chance;

    if (out.splitApplied)
    {
        const float ks = tape ? 0.22f : 0.14f;
        const float kk = tape ? 0.20f : 0.14f;
        auto offset = [&draws](float low, float high)
        {
            // The sign is a factor in [-1, 1), so a result can be smaller than low: 0.2 times 0.3
            // gives 0.06 although low is 0.10.
            const float sign = draws.signedUnit();
            return sign * draws.uniform(low, high);
        };
        out.spreadLeftOffset = offset(0.10f, 0.58f + ks * v);
        out.spreadRightOffset = offset(0.10f, 0.58f + ks * v);
        out.skewLeftOffset = offset(0.08f, 0.48f + kk * v);
        out.skewRightOffset = offset(0.08f, 0.48f + kk * v);
        out.scope = draws.nextBool() ? 1 : 2;
        return;
    }

    const float ks = precision ? 0.28f : (experimental ? 0.32f : 0.20f);
    const float kk = precision ? 0.24f : (experimental ? 0.28f : 0.16f);
    const float spreadSign = draws.signedUnit();
    out.spread = spreadSign * draws.uniform(0.10f, 0.48f + ks * v);
    const float skewSign = draws.signedUnit();
    out.skew = skewSign * draws.uniform(0.08f, 0.42f + kk * v);
    out.scope = 0;
}

// Tape recipes always get alternate polarity; the others get it with chance 0.72 and otherwise
// keep zero. Both upper limits reach 0.94 as v approaches 1.
void drawAmounts(CustomTapRecipe recipe, float v, RecipeDraws& draws, Variations& out)
{
    if (isTapeRecipe(recipe))
        out.alternatePolarity = draws.uniform(0.24f, 0.82f + 0.12f * v);
    else if (draws.next() < 0.72f)
        out.alternatePolarity = draws.uniform(0.12f, 0.72f + 0.22f * v);

    // Must be tested before the tape case, since the head stack recipes are tape recipes too and
    // would otherwise take the wider jitter range.
    if (isHeadStackRecipe(recipe))
        out.jitter = draws.uniform(0.04f, 0.18f);
    else if (isTapeRecipe(recipe))
        out.jitter = draws.uniform(0.04f, 0.62f + 0.18f * v);
    else
    {
        const bool precision = isPrecisionRecipe(recipe), experimental = isExperimentalRecipe(recipe);
        const float chance = precision ? 0.42f : (experimental ? 0.72f : 0.58f);
        const float high = precision ? 0.18f + 0.18f * v : (experimental ? 0.30f + 0.48f * v : 0.30f + 0.34f * v);
        if (draws.next() < chance)
            out.jitter = draws.uniform(0.015f, high);
    }
}

// Mutate Current nudges the current globals instead of drawing new ones.
void drawMutatedVariations(const CustomTapSnapshot& current, RecipeDraws& draws, Variations& out)
{
    // Drawn ahead of the nudges but used only for the split below; moving it down would change
    // every nudge.
    const float d = draws.next();
    auto nudged = [&draws](float value, float low, float width) { return taprule::global(value + draws.signedStep(low, width)); };
    // The common values and the side offsets are all nudged whichever scope follows, unlike
    // drawSpreadAndSkew, which fills just one set.
    out.spread = nudged(current.spread, 0.025f, 0.095f);
    out.skew = nudged(current.skew, 0.025f, 0.085f);
    out.spreadLeftOffset = nudged(current.spreadLeftOffset, 0.025f, 0.095f);
    out.spreadRightOffset = nudged(current.spreadRightOffset, 0.025f, 0.095f);
    out.skewLeftOffset = nudged(current.skewLeftOffset, 0.02f, 0.08f);
    out.skewRightOffset = nudged(current.skewRightOffset, 0.02f, 0.08f);

    out.splitApplied = d < 0.42f;
    out.scope = out.splitApplied ? (draws.nextBool() ? 1 : 2) : 0;

    out.alternatePolarity = taprule::amount(current.alternatePolarity + draws.signedStep(0.03f, 0.13f));
    out.jitter = taprule::amount(current.jitter + draws.signedStep(0.02f, 0.12f));
}

juce::String describe(CustomTapRecipe recipe, const Variations& variations)
{
    juce::String text(customTapRecipeName(recipe));
    text << " tap generation";
    if (variations.clusterApplied)
        text << " + cluster";
    if (variations.splitApplied)
        text << " / side split";
    // Jitter of 0.0001 or less counts as none in the text.
    if (variations.jitter > 0.0001f)
        text << " / jitter";
    return text;
}

// Takes one draw when the default is kept and two otherwise. The second can land on the default
// again: at v = 1 a non-tape recipe keeps it with 0.56 and hits it by chance with a third of the
// remaining 0.44.
int drawShape(CustomTapRecipe recipe, float v, RecipeDraws& draws)
{
    const float keepDefault = clamp01((isTapeRecipe(recipe) ? 0.82f : 0.74f) - 0.18f * v);
    if (draws.next() < keepDefault)
        return defaultShapeOf(recipe);
    return draws.nextInt(3);
}

// The parity of recipe, side and slot picks the sign, so neighbouring slots of a side alternate.
// Recipe 1, side 0, slot 2 adds up to 3, which is odd and gives a negative polarity.
float builtPolarity(CustomTapRecipe recipe, int side, int slot, float magnitude) noexcept
{
    const bool odd = ((static_cast<int>(recipe) + side + slot) & 1) != 0;
    return taprule::polarity(odd ? -magnitude : magnitude);
}

// Builds one tap from its arranged position. The number of draws depends on slot and recipe, so
// taps must be shaped in index order.
CustomTap shapeTap(CustomTapRecipe recipe, int t, float position, float v, const Variations& variations,
                   const CustomTapSnapshot& current, RecipeDraws& draws)
{
    const bool mutate = recipe == MutateCurrent;
    const bool tape = isTapeRecipe(recipe), experimental = isExperimentalRecipe(recipe);
    const int side = taprule::sideOfTap(t);
    const int slot = t % numCustomTapsPerSide;
    const float p = taprule::position(position);
    // Zero at position 1, with equal size for p and 1/p. The floor keeps the logarithm finite.
    const float lambda = std::log(std::max(p, 0.001f));

    float extra = 1.0f;
    if (slot >= 3)
        extra = draws.uniform(tape ? 0.36f : 0.45f, experimental ? 0.82f : (tape ? 0.66f : 0.72f));

    // Mutate Current takes these draws as well, although its level is set from the base tap
    // further down; skipping them would shift its later draws.
    const float a = experimental ? draws.uniform(0.24f, 0.48f) : (tape ? draws.uniform(0.24f, 0.38f) : draws.uniform(0.24f, 0.43f));
    const float g = tape ? draws.uniform(0.86f, 1.04f) : draws.uniform(0.86f, 1.14f);
    // Taps lose level with distance from position 1 in either direction: the factor is 1 at
    // position 1 and about 0.5 at 2 or 0.5. With a = 0.3 and g and extra at 1, the level drops
    // from 0.44 to about 0.29.
    const float falloff = 1.0f / (1.0f + 1.45f * std::abs(lambda));

    CustomTap tap;
    tap.position = p;
    tap.side = side;
    tap.level = taprule::level(g * extra * (a * falloff + 0.14f));

    const auto base = current.active ? current.taps[(std::size_t) t] : defaultCustomTap(t);
    if (mutate)
    {
        tap.level = taprule::level(base.level + draws.signedStep(0.015f, 0.095f));
        tap.phase = taprule::phase(base.phase + draws.signedStep(0.015f, 0.08f));
    }
    else
    {
        const float sideTurn = side == 1 ? 0.5245085f : 0.0f;
        // Phase follows the logarithm of the position, so a tap at 2 is about 0.146 ahead of one
        // at 1 before the slot, offset and side terms.
        tap.phase = taprule::phase(0.21f * lambda + (static_cast<float>(slot) * variations.phaseStep + variations.phaseOffset + sideTurn));
    }

    // Drawn even when Mutate Current then keeps the old polarity, so the draw order does not
    // depend on that choice.
    const float magnitude = slot < 3 ? draws.uniform(0.52f, 1.0f) : draws.uniform(0.52f, 0.86f);
    // The short circuit means only Mutate Current spends a draw here; at v = 0.5 it rebuilds the
    // polarity with chance 0.39.
    if (! mutate || draws.next() < clamp01(0.28f + 0.22f * v))
        tap.polarity = builtPolarity(recipe, side, slot, magnitude);
    else
        tap.polarity = taprule::polarity(base.polarity);

    if (mutate && draws.next() < 0.62f)
        tap.movementShape = taprule::shape(base.movementShape);
    else
        tap.movementShape = drawShape(recipe, v, draws);

    tap.muted = mutate ? base.muted : false;
    return tap;
}

// Scales a side down to the budget when its levels add up to more.
void applyLevelBudget(CustomTapSnapshot& map, float budget) noexcept
{
    // Each side is measured on its own, and a side within budget is left as it is, never raised. A
    // sum of 2.0 against a budget of 1.5 scales all six levels by 0.75, which keeps their balance.
    for (std::size_t first : { std::size_t { 0 }, std::size_t { 6 } })
    {
        float sum = 0.0f;
        for (std::size_t t = first; t < first + 6; ++t)
            sum += map.taps[t].level;
        if (sum > budget)
            for (std::size_t t = first; t < first + 6; ++t)
                map.taps[t].level = taprule::level(map.taps[t].level * (budget / sum));
    }
}
} // namespace

GeneratedTapMap generateTapRecipeMap(CustomTapRecipe requested, juce::Random& random, const CustomTapSnapshot& current)
{
    // Clamping comes first because the recipe later indexes the name table and enters the phase
    // and polarity arithmetic.
    const auto recipe = clampedCustomTapRecipe(requested);
    const bool mutate = recipe == MutateCurrent;
    RecipeDraws draws(random);

    const float v = draws.next();

    auto positions = mutate ? mutatedPositions(current, draws) : customTapRecipePositions(recipe, draws);

    Variations variations;
    if (mutate)
        drawMutatedVariations(current, draws, variations);
    else
    {
        // Splice Cluster always clusters and takes no chance draw. At v = 0.5 the chance is 0.39
        // for experimental recipes and 0.29 for the rest.
        variations.clusterApplied = recipe == SpliceCluster
                                 || draws.next() < clamp01(isExperimentalRecipe(recipe) ? 0.24f + 0.30f * v : 0.18f + 0.22f * v);
        if (variations.clusterApplied)
            applyCluster(positions, v, draws);
        drawSpreadAndSkew(recipe, v, draws, variations);
        drawAmounts(recipe, v, draws, variations);
    }

    const float phaseA = draws.next();
    // Recipe 10 with phaseA = 0.5 gives 0.17 + 0.30 = 0.47 of phase per slot.
    variations.phaseStep = 0.017f * static_cast<float>(recipe) + (0.19f + 0.22f * phaseA);
    variations.phaseOffset = draws.next();

    GeneratedTapMap result;
    result.description = describe(recipe, variations);

    auto& map = result.map;
    map.active = true;
    map.spread = variations.spread;
    map.skew = variations.skew;
    map.spreadLeftOffset = variations.spreadLeftOffset;
    map.spreadRightOffset = variations.spreadRightOffset;
    map.skewLeftOffset = variations.skewLeftOffset;
    map.skewRightOffset = variations.skewRightOffset;
    map.spreadScope = map.skewScope = variations.scope;
    map.alternatePolarity = variations.alternatePolarity;
    map.jitter = variations.jitter;

    for (int t = 0; t < numCustomTaps; ++t)
    {
        const auto& side = t < numCustomTapsPerSide ? positions.left : positions.right;
        map.taps[(std::size_t) t] = shapeTap(recipe, t, side[(std::size_t) (t % numCustomTapsPerSide)], v, variations, current, draws);
    }

    // Runs from 1.46 for a tape recipe at v = 0 up to nearly 2.04 for an experimental one as v
    // approaches 1.
    const float budget = (isTapeRecipe(recipe) ? 1.46f : 1.72f) + (isExperimentalRecipe(recipe) ? 0.32f : 0.22f) * v;
    applyLevelBudget(map, budget);

    map = sanitisedCustomTapSnapshot(map);
    return result;
}
} // namespace jorv::qnt
