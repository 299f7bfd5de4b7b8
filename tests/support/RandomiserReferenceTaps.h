/*
 * Draws the morph settings and the twelve-tap map. The map step first decides whether a map is
 * active, then takes either a numbered recipe or a free random map, and passes both through the
 * chaos step. The jitter step instead nudges the map already held, with strengths that are
 * non-zero only for the Mutate profile. Chaos and jitter both read a copy taken on entry, so their
 * changes start from the values before the step.
 */
#pragma once

#include "support/RandomiserReferenceModulation.h"

// The randomiser reference's XY morph and custom tap map steps, with the split,
// tap chaos and tap jitter sub-steps (see RandomiserReference.h).

namespace jorv::qnt::test::randomiser_reference
{
class TapSteps : public ModulationSteps
{
public:
    using ModulationSteps::ModulationSteps;

protected:
    void morph()
    {
        write("morphActive", 1);
        const float rate = range(66, 46);
        // The base value is drawn first; excursion() then adds draws only under chaos.
        write("morphPerlinRate", excursion(rate, 0.20f));
        const float depthValue = range(69.5f, 57.5f);
        write("morphPerlinDepth", excursion(depthValue, 0.28f));
        const float roughness = range(63, 55);
        write("morphPerlinRoughness", excursion(roughness, 0.22f));
    }

    void tapMap()
    {
        // Chaos and order each close part of the gap to 1: Balanced at 0.56 with order 1 and no
        // chaos becomes 0.56 + 0.44 * 0.22 = 0.657.
        float p = unsafe ? 0.82f : clamp01((twelvePick ? 0.74f : 0.56f) * L);
        if (chaosOn)
            p += (1.0f - p) * std::min(1.0f, 0.18f * c);
        if (orderOn)
            p = clamp01(p) + (1.0f - clamp01(p)) * std::min(1.0f, 0.22f * set.order);
        if (u() >= clamp01(p))
        {
            // Only the flag changes; the map's contents stay as they were.
            mapActive = false;
            return;
        }
        static const float recipeChances[8] { 0.24f, 0.22f, 0.26f, 0.20f, 0.24f, 0.18f, 0.26f, 0.28f };
        float q = recipeChances[set.profile];
        // Order favours recipes: Balanced at order 0.5 rises from 0.22 to 0.22 + 0.78 * 0.36 =
        // 0.50.
        if (orderOn)
            q += (1.0f - q) * std::min(1.0f, 0.72f * set.order);
        mapActive = true;
        if (u() < clamp01(q))
        {
            fromRecipe = true;
            recipe = nextInt(48);
            map = recipe_reference::generate(recipe, random, map).map;
            // Only a recipe needs this step, as the free map below draws its own side offsets. It
            // comes before tapChaos(), which then varies the split offsets.
            if (B)
                splitStep();
            tapChaos();
            return;
        }

        // A free random map, from nothing of the map before.
        map = {};
        map.active = true;
        auto signedUnit = [&](float scale) { return scale * (2.0f * u() - 1.0f); };
        if (B)
        {
            map.spreadLeftOffset = signedUnit(0.72f);
            map.spreadRightOffset = signedUnit(0.72f);
            map.skewLeftOffset = signedUnit(0.62f);
            map.skewRightOffset = signedUnit(0.62f);
            // A non-zero scope makes tapJitter() move the four side offsets instead of spread and
            // skew.
            map.scope = 2;
        }
        else
        {
            map.spread = signedUnit(0.72f);
            map.skew = signedUnit(0.62f);
        }
        map.alternatePolarity = 0.95f * u();
        map.jitter = 0.82f * u();
        for (auto& tap : map.taps)
        {
            // Spreads positions evenly on a logarithmic scale from 0.18 to 2.2; a draw of 0.5
            // gives about 0.63. The next line adds up to 0.08 either way.
            const float base = std::exp(2.50325584f * u() - 1.71479833f);
            tap.position = recipe_reference::positionRule(base + 0.08f * (2.0f * u() - 1.0f));
            // The exponent favours low levels: a draw of 0.5 gives about 0.35, in a span of
            // 0.05..0.93 before the rule.
            tap.level = recipe_reference::levelRule(0.88f * std::pow(u(), 1.55f) + 0.05f);
            tap.phase = recipe_reference::phaseRule(u());
            tap.shape = nextInt(3);
            const float magnitude = 0.45f + 0.55f * u();
            tap.polarity = u() < 0.5f ? magnitude : -magnitude;
        }
        tapChaos();
    }

    void tapChaos()
    {
        if (! chaosOn)
            return;
        const recipe_reference::Map s = map;
        // This and the jitter below can only rise: chaos 0.5 with a draw of 0.5 adds 0.5 * (0.05 +
        // 0.275) = 0.1625, up to the limit of 1.
        map.alternatePolarity = clamp01(s.alternatePolarity + c * (0.05f + u() * (0.37f + 0.36f * c)));
        map.jitter = clamp01(s.jitter + c * (0.08f + u() * (0.48f + 0.34f * c)));
        // A hit turns on side offsets even for a map that was not split.
        if (u() < clamp01(0.48f * c))
        {
            map.scope = 2;
            map.spreadLeftOffset = std::clamp(s.spreadLeftOffset + (0.10f + 0.44f * c) * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.spreadRightOffset = std::clamp(s.spreadRightOffset + (0.10f + 0.44f * c) * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.skewLeftOffset = std::clamp(s.skewLeftOffset + (0.08f + 0.38f * c) * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.skewRightOffset = std::clamp(s.skewRightOffset + (0.08f + 0.38f * c) * (2.0f * u() - 1.0f), -1.0f, 1.0f);
        }
        // Each tap takes four draws for its tests and up to three more on hits, so one tap's
        // outcome shifts the draws of the next. Level and mute are left alone.
        for (size_t i = 0; i < 12; ++i)
        {
            const auto& before = s.taps[i];
            auto& tap = map.taps[i];
            if (u() < clamp01(0.40f * c))
                tap.position = recipe_reference::positionRule(before.position + (0.035f + 0.12f * c) * (2.0f * u() - 1.0f));
            if (u() < clamp01(0.64f * c))
                tap.phase = recipe_reference::phaseRule(before.phase + (0.08f + 0.34f * c) * (2.0f * u() - 1.0f));
            if (u() < clamp01(0.46f * c))
                tap.polarity = -before.polarity;
            if (u() < clamp01(0.34f * c))
                tap.shape = nextInt(3);
        }
    }

    void splitStep()
    {
        float spreadOffset = 0.72f * (2.0f * u() - 1.0f);
        float skewOffset = 0.62f * (2.0f * u() - 1.0f);
        // Keeps both offsets at least 0.035 away from zero so the sides differ: -0.01 becomes
        // -0.035, and exactly 0 becomes 0.035.
        for (float* o : { &spreadOffset, &skewOffset })
            if (std::abs(*o) < 0.035f)
                *o = *o < 0.0f ? -0.035f : 0.035f;
        map.scope = 2;
        // The left side stays at 0 and the right carries the whole difference.
        map.spreadLeftOffset = map.skewLeftOffset = 0.0f;
        map.spreadRightOffset = std::clamp(spreadOffset, -1.0f, 1.0f);
        map.skewRightOffset = std::clamp(skewOffset, -1.0f, 1.0f);
    }

    void tapJitter()
    {
        const recipe_reference::Map s = map;
        // At m 0.5 positions and phases move by up to 0.025, levels by up to 0.04.
        const float k = 0.05f * m, k2 = 0.08f * m;
        if (s.scope != 0)
        {
            map.spreadLeftOffset = std::clamp(s.spreadLeftOffset + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.spreadRightOffset = std::clamp(s.spreadRightOffset + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.skewLeftOffset = std::clamp(s.skewLeftOffset + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.skewRightOffset = std::clamp(s.skewRightOffset + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
        }
        else
        {
            map.spread = std::clamp(s.spread + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.skew = std::clamp(s.skew + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
        }
        map.alternatePolarity = clamp01(s.alternatePolarity + k2 * (2.0f * u() - 1.0f));
        map.jitter = clamp01(s.jitter + k2 * (2.0f * u() - 1.0f));
        // A step chance of 0.125 gives 0.0375 for a polarity or shape change and 0.025 for a mute
        // change.
        const float flip = clamp01(0.3f * stepChance), mute = clamp01(0.2f * stepChance);
        for (size_t i = 0; i < 12; ++i)
        {
            const auto& before = s.taps[i];
            auto& tap = map.taps[i];
            tap.position = recipe_reference::positionRule(before.position + k * (2.0f * u() - 1.0f));
            tap.level = recipe_reference::levelRule(before.level + k2 * (2.0f * u() - 1.0f));
            tap.phase = recipe_reference::phaseRule(before.phase + k * (2.0f * u() - 1.0f));
            if (u() < flip)
                tap.polarity = -before.polarity;
            // Moves to a neighbouring shape; at 0 or 2 a step outward is clamped and changes
            // nothing.
            if (u() < flip)
                tap.shape = std::clamp(before.shape + (u() < 0.5f ? 1 : -1), 0, 2);
            if (u() < mute)
                tap.muted = ! before.muted;
        }
    }
};
} // namespace jorv::qnt::test::randomiser_reference
