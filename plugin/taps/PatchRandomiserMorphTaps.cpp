// The XY morph and the custom tap map of a randomised patch.
#include "plugin/taps/PatchRandomiser.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
namespace
{
// By profile; Mutate's entry is unused (its sequence has a chance of its own).
constexpr std::array<float, 8> recipeChances { 0.24f, 0.22f, 0.26f, 0.20f, 0.24f, 0.18f, 0.26f, 0.28f };

// Maps a 0..1 draw to -1..1, so 0.25 gives -0.5 and 0.5 gives no shift.
float flipped(float centred) noexcept { return 2.0f * centred - 1.0f; }
} // namespace

float randomTapMapChance(const RandomiserFrame& f, bool twelveTapPick) noexcept
{
    // Balanced starts at 0.56, or 0.74 with a twelve-tap pick. Chaos and then order each close
    // part of the gap to 1: order 1 alone takes 0.56 to 0.56 + 0.44 * 0.22 = 0.657.
    float p = f.unsafe() ? 0.82f : clamp01((twelveTapPick ? 0.74f : 0.56f) * f.likelihood);
    if (f.chaosActive)
        p = p + (1.0f - p) * std::min(1.0f, 0.18f * f.settings.chaos);
    if (f.orderActive)
        p = clamp01(p) + (1.0f - clamp01(p)) * std::min(1.0f, 0.22f * f.settings.order);
    return clamp01(p);
}

// Makes no lock test of its own, so the caller has to decide whether the morph may change.
void PatchRandomiser::randomiseMorph()
{
    write("morphActive", 1.0f);
    // The inner range is drawn before the excursion's own draws. Here it is 20..112 at S = 1, and
    // chaos may pull the result toward either end of 0..127.
    write("morphPerlinRate", draws.excursion(draws.range(66.0f, 46.0f), 0.20f));
    write("morphPerlinDepth", draws.excursion(draws.range(69.5f, 57.5f), 0.28f));
    write("morphPerlinRoughness", draws.excursion(draws.range(63.0f, 55.0f), 0.22f));
}

void PatchRandomiser::randomiseTapMap()
{
    // A miss both deactivates and resets the map, so no earlier custom map survives a
    // randomisation that chose none.
    if (draws.u() >= randomTapMapChance(frame, twelveTapPick))
    {
        processor.getCustomTapMap().setCustomTapMapActive(false);
        processor.getCustomTapMap().resetCustomTapMap(false);
        return;
    }

    // Indexed without a clamp, so the profile must already be in 0..7, as randomProfileFromRaw()
    // ensures.
    float q = recipeChances[(size_t) frame.settings.profile];
    // Order favours recipes over free maps: Balanced's 0.22 becomes 0.22 + 0.78 * 0.72 = 0.78 at
    // order 1.
    if (frame.orderActive)
        q = q + (1.0f - q) * std::min(1.0f, 0.72f * frame.settings.order);
    if (draws.u() < clamp01(q))
    {
        const auto recipe = static_cast<JorvQNTAudioProcessor::CustomTapRecipe>(draws.nextInt(numCustomTapRecipes));
        // The map draws from the same generator as everything else, which keeps it reproducible
        // from the seed.
        processor.getCustomTapMap().generateCustomTapRecipe(recipe, false, &generator);
        // The recipe call is not told about the split, so it is applied afterwards; the free
        // randomiser below takes it as an argument.
        if (decisions.tapSplit)
            splitTapMap();
    }
    else
        processor.getCustomTapMap().randomiseCustomTapMap(false, &generator, decisions.tapSplit);

    // Runs last because it reads the finished map and shifts the values found there.
    tapChaos();
}

// Moves spread and skew to offsets of the right side; the left side keeps the map's own values.
void PatchRandomiser::splitTapMap()
{
    const float u1 = draws.u();
    const float u2 = draws.u();
    // Guarantees an audible minimum difference between the sides: a draw of 0.51 gives a spread
    // offset of 0.0144, which is raised to 0.035.
    auto awayFromZero = [](float offset) { return std::abs(offset) < 0.035f ? (offset < 0.0f ? -0.035f : 0.035f) : offset; };
    const float spreadOffset = awayFromZero(0.72f * flipped(u1));
    const float skewOffset = awayFromZero(0.62f * flipped(u2));

    // Both scopes are set along with the offsets. jitterTapMap() treats any non-zero scope as
    // per-side and then nudges the side offsets instead of the shared value.
    processor.getCustomTapMap().setCustomTapSpreadScope(2);
    processor.getCustomTapMap().setCustomTapSkewScope(2);
    processor.getCustomTapMap().setCustomTapSpreadLeftOffset(0.0f);
    processor.getCustomTapMap().setCustomTapSkewLeftOffset(0.0f);
    processor.getCustomTapMap().setCustomTapSpreadRightOffset(spreadOffset);
    processor.getCustomTapMap().setCustomTapSkewRightOffset(skewOffset);
}

void PatchRandomiser::tapChaos()
{
    if (! frame.chaosActive)
        return;
    // One snapshot serves the whole step, so each new value builds on the map as it stood at the
    // start and not on writes made below.
    const auto s = processor.getCustomTapMap().getCustomTapSnapshot();
    if (! s.active)
        return;
    const float c = frame.settings.chaos;

    float u = draws.u();
    // Chaos only ever adds here. At chaos 1 the polarity value rises by 0.05 to 0.78 and the
    // jitter by 0.08 to 0.90, before clamping.
    processor.getCustomTapMap().setCustomTapAlternatePolarity(clamp01(s.alternatePolarity + c * (0.05f + u * (0.37f + 0.36f * c))));
    u = draws.u();
    processor.getCustomTapMap().setCustomTapJitter(clamp01(s.jitter + c * (0.08f + u * (0.48f + 0.34f * c))));

    if (draws.u() < clamp01(0.48f * c))
    {
        processor.getCustomTapMap().setCustomTapSpreadScope(2);
        processor.getCustomTapMap().setCustomTapSkewScope(2);
        const float spreadWidth = 0.10f + 0.44f * c, skewWidth = 0.08f + 0.38f * c;
        u = draws.u();
        // The offsets move from their current values, so a split made earlier is shifted rather
        // than discarded.
        processor.getCustomTapMap().setCustomTapSpreadLeftOffset(s.spreadLeftOffset + spreadWidth * flipped(u));
        u = draws.u();
        processor.getCustomTapMap().setCustomTapSpreadRightOffset(s.spreadRightOffset + spreadWidth * flipped(u));
        u = draws.u();
        processor.getCustomTapMap().setCustomTapSkewLeftOffset(s.skewLeftOffset + skewWidth * flipped(u));
        u = draws.u();
        processor.getCustomTapMap().setCustomTapSkewRightOffset(s.skewRightOffset + skewWidth * flipped(u));
    }

    // Each change has a gate draw and, for all but polarity, a value draw on a hit. The number of
    // draws therefore depends on the outcomes.
    for (int i = 0; i < numCustomTaps; ++i)
    {
        const auto& tap = s.taps[(size_t) i];
        if (draws.u() < clamp01(0.40f * c))
            processor.getCustomTapMap().setCustomTapPosition(i, tap.position + (0.035f + 0.12f * c) * flipped(draws.u()));
        if (draws.u() < clamp01(0.64f * c))
            processor.getCustomTapMap().setCustomTapModulationPhase(i, tap.phase + (0.08f + 0.34f * c) * flipped(draws.u()));
        // Asks for inversion exactly when the tap is not inverted now, which makes this a toggle;
        // zero counts as positive.
        if (draws.u() < clamp01(0.46f * c))
            processor.getCustomTapMap().setCustomTapPolarityInverted(i, tap.polarity >= 0.0f);
        if (draws.u() < clamp01(0.34f * c))
            processor.getCustomTapMap().setCustomTapMovementShape(i, draws.nextInt(3));
    }
}

//==============================================================================
void PatchRandomiser::jitterMorph()
{
    jitter("morphX", 63.5f, frame.smallJitter);
    jitter("morphY", 63.5f, frame.smallJitter);
    jitter("morphDepth", 127.0f, frame.smallJitter);
    jitter("morphPerlinRate", 63.5f, frame.smallJitter);
    jitter("morphPerlinDepth", 0.0f, frame.smallJitter);
    jitter("morphPerlinRoughness", 0.0f, frame.smallJitter);
}

void PatchRandomiser::jitterTapMap()
{
    const auto s = processor.getCustomTapMap().getCustomTapSnapshot();
    // An inactive map is left alone and takes no draws.
    if (! s.active)
        return;
    // Full mutation moves a value by at most 0.05 or 0.08, far less than tapChaos() can.
    const float k = 0.05f * frame.mutation, k2 = 0.08f * frame.mutation;
    auto nudged = [this](float value, float width) { return std::clamp(value + width * flipped(draws.u()), -1.0f, 1.0f); };

    // A per-side map gets an independent nudge for each side, and a shared one a single nudge, so
    // the scope also sets the number of draws.
    if (s.spreadScope != 0)
    {
        processor.getCustomTapMap().setCustomTapSpreadLeftOffset(nudged(s.spreadLeftOffset, k));
        processor.getCustomTapMap().setCustomTapSpreadRightOffset(nudged(s.spreadRightOffset, k));
    }
    else
        processor.getCustomTapMap().setCustomTapSpread(nudged(s.spread, k));

    if (s.skewScope != 0)
    {
        processor.getCustomTapMap().setCustomTapSkewLeftOffset(nudged(s.skewLeftOffset, k));
        processor.getCustomTapMap().setCustomTapSkewRightOffset(nudged(s.skewRightOffset, k));
    }
    else
        processor.getCustomTapMap().setCustomTapSkew(nudged(s.skew, k));

    processor.getCustomTapMap().setCustomTapAlternatePolarity(clamp01(s.alternatePolarity + k2 * flipped(draws.u())));
    processor.getCustomTapMap().setCustomTapJitter(clamp01(s.jitter + k2 * flipped(draws.u())));

    // At full mutation without chaos stepChance is 0.4, giving each tap a 12% flip chance and an
    // 8% mute chance.
    const float flipChance = clamp01(0.3f * frame.stepChance), muteChance = clamp01(0.2f * frame.stepChance);
    for (int i = 0; i < numCustomTaps; ++i)
    {
        const auto& tap = s.taps[(size_t) i];
        // Position, level and phase are nudged on every tap; the switches that follow change only
        // on a hit.
        processor.getCustomTapMap().setCustomTapPosition(i, tap.position + k * flipped(draws.u()));
        processor.getCustomTapMap().setCustomTapLevel(i, tap.level + k2 * flipped(draws.u()));
        processor.getCustomTapMap().setCustomTapModulationPhase(i, tap.phase + k * flipped(draws.u()));
        if (draws.u() < flipChance)
            processor.getCustomTapMap().setCustomTapPolarityInverted(i, tap.polarity >= 0.0f);
        if (draws.u() < flipChance)
            processor.getCustomTapMap().setCustomTapMovementShape(i, draws.u() < 0.5f ? tap.movementShape + 1 : tap.movementShape - 1);
        if (draws.u() < muteChance)
            processor.getCustomTapMap().setCustomTapMuted(i, ! tap.muted);
    }
}

void PatchRandomiser::mutateTapRecipeAndChaos()
{
    const float m = frame.mutation;
    // The chance scales with mutation, so a mutation of 0 never replaces the map, though the draw
    // is still taken. Full mutation gives 0.18 without order and 0.18 + 0.82 * 0.68 = 0.74 at
    // order 1.
    const float q = frame.orderActive ? (0.18f + 0.82f * std::min(1.0f, 0.68f * frame.settings.order)) * m : 0.18f * m;
    if (draws.u() < clamp01(q))
    {
        const auto recipe = static_cast<JorvQNTAudioProcessor::CustomTapRecipe>(draws.nextInt(numCustomTapRecipes));
        processor.getCustomTapMap().generateCustomTapRecipe(recipe, false, &generator);
        // Under Mutate, tapSplit comes only from the split argument of decideRandomiser(), as that
        // profile makes no seeded choice.
        if (decisions.tapSplit)
            splitTapMap();
    }
    // Runs whether or not a recipe was made, and so acts on either the new map or the existing
    // one.
    tapChaos();
}

void PatchRandomiser::jitterPerlin()
{
    // Wider than the nudges in jitterMorph(): at a mutation of 0.5 without chaos the three widths
    // are 7.9, 5.6 and 4, against 2.25 there.
    jitter("morphPerlinRate", 63.5f, 3.5f * frame.smallJitter);
    jitter("morphPerlinDepth", 0.0f, 1.4f * frame.wideJitter);
    jitter("morphPerlinRoughness", 0.0f, frame.wideJitter);
}
} // namespace jorv::qnt
