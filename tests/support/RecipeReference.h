/*
 * Builds a complete tap map for one recipe number and returns it with a description and a draw
 * count. A first draw v shifts ranges and chances later on; then come the positions, the global
 * values (new ones, or steps from the current map for recipe 47), the twelve taps and a cap on the
 * summed level of each side. The steps share one Draws object over the caller's random, so the
 * order and number of draws are part of the result: an added, dropped or moved draw changes the
 * values after it.
 */
#pragma once

#include "support/RecipeReferencePositions.h"

// A second, deliberately plain account of the 48 tap-map recipes, written from
// the written rules of the recipes alone and sharing no code with the plug-in:
// the tests compare the generator with it. Only juce::Random is shared, because
// the rules name it as their source of numbers.
//
// Split in three: values, rules and draws (RecipeReferenceRules.h), positions
// (RecipeReferencePositions.h), and here the shared steps of a call.
namespace jorv::qnt::test::recipe_reference
{
// One recipe call from the generator's current state. `current` must be an
// active map: Mutate Current perturbs it (an inactive one would need the
// built-in tables, which these tests keep out of the reference).
inline Result generate(int recipe, juce::Random& random, const Map& current)
{
    recipe = std::clamp(recipe, 0, 47);
    Draws d { random };
    Result out;
    Map& map = out.map;

    // The groups don't overlap, except that heads lies within tape. Recipes 0 to 15 and 23 to 29
    // belong to none and take the fallback value of each conditional below.
    const bool rhythm = recipe >= 16 && recipe <= 22, precision = recipe >= 30 && recipe <= 32;
    const bool tape = recipe >= 33 && recipe <= 40, heads = recipe == 33 || recipe == 34 || recipe == 40;
    const bool experimental = recipe >= 41 && recipe <= 46, mutate = recipe == 47;

    // Indexed by recipe, so the order must follow the ranges above and the case numbers in
    // positions.
    static const char* const names[48] { "Centred Grid", "Harmonic Ratio", "Euclidean Grid", "Polyrhythm", "Mirrored Grid", "Equal Tempered",
                                         "Golden Ratio", "Prime Ratio", "Quartal Stack", "Pentatonic Spread", "Minor Nine", "Whole Tone",
                                         "Diminished", "Suspended", "Overtone", "Undertone", "Tresillo", "Clave", "Bell Pattern",
                                         "3:5 Polymetre", "5:7 Polymetre", "7:12 Polymetre", "Tuplet Cloud", "Fibonacci", "Prime Ladder",
                                         "Farey Fractions", "Van Der Corput", "Halton", "Chebyshev", "Modulo Rings", "Precision Lattice",
                                         "Prime Micro Shift", "Comb Microscope", "Three Head", "Six Head", "Cassette Wear", "Splice Cluster",
                                         "Azimuth Drift", "Capstan Slip", "Reel Flange", "Dub Head Stack", "Cellular", "Gray Code",
                                         "Logistic Clamp", "Attractor", "Blue Noise", "Phase Lattice", "Mutate Current" };

    const float v = d.r();
    Sides p = positions(recipe, d, current);
    bool cluster = false, split = false;

    if (mutate)
    {
        // Drawn before the steps though used after them; moving it down would give each step a
        // different number.
        const float decision = d.r();
        map.spread = globalRule(current.spread + d.signedStep(0.025f, 0.095f));
        map.skew = globalRule(current.skew + d.signedStep(0.025f, 0.085f));
        map.spreadLeftOffset = globalRule(current.spreadLeftOffset + d.signedStep(0.025f, 0.095f));
        map.spreadRightOffset = globalRule(current.spreadRightOffset + d.signedStep(0.025f, 0.095f));
        map.skewLeftOffset = globalRule(current.skewLeftOffset + d.signedStep(0.02f, 0.08f));
        map.skewRightOffset = globalRule(current.skewRightOffset + d.signedStep(0.02f, 0.08f));
        split = decision < 0.42f;
        map.scope = split ? (d.boolean() ? 1 : 2) : 0;
        map.alternatePolarity = amountRule(current.alternatePolarity + d.signedStep(0.03f, 0.13f));
        map.jitter = amountRule(current.jitter + d.signedStep(0.02f, 0.12f));
    }
    else
    {
        const float clusterChance = experimental ? clamp01(0.24f + 0.30f * v) : clamp01(0.18f + 0.22f * v);
        // Recipe 36 short-circuits the test and so takes no draw here. With v = 0.5 the chance is
        // 0.39 for experimental recipes and 0.29 for the others.
        cluster = recipe == 36 || d.r() < clusterChance;
        if (cluster)
        {
            const float c = d.U(0.78f, 1.28f);
            const float w = d.U(0.018f, 0.075f + 0.085f * v);
            Six& side = d.integer(2) == 0 ? p.left : p.right;
            // The second group gathers around c: with c = 1 and w = 0.05 the raw ranges are 0.88
            // to 0.95, 1.01 to 1.075 and 1.08 to 1.16. For a small w, arrange opens the gaps to
            // 0.055.
            side[3] = positionRule(c - w * d.U(1.0f, 2.4f));
            side[4] = positionRule(c + w * d.U(0.2f, 1.5f));
            side[5] = positionRule(c + w * d.U(1.6f, 3.2f));
            side = arrange(side);
        }

        float splitChance = 0.32f + 0.34f * v;
        splitChance += tape ? 0.18f : 0.0f;
        splitChance += rhythm ? 0.08f : 0.0f;
        splitChance += precision ? 0.18f : 0.0f;
        splitChance += experimental ? 0.20f : 0.0f;
        split = d.r() < clamp01(splitChance);
        if (split)
        {
            const float ks = tape ? 0.22f : 0.14f, kk = tape ? 0.20f : 0.14f;
            float* offsets[4] { &map.spreadLeftOffset, &map.spreadRightOffset, &map.skewLeftOffset, &map.skewRightOffset };
            for (int i = 0; i < 4; ++i)
            {
                // The sign gets its own statement because C++ leaves the evaluation order of a
                // product's two operands open, and both would draw.
                const float s = d.sign();
                *offsets[i] = globalRule(s * (i < 2 ? d.U(0.10f, 0.58f + ks * v) : d.U(0.08f, 0.48f + kk * v)));
            }
            map.scope = d.boolean() ? 1 : 2;
        }
        else
        {
            const float ks = precision ? 0.28f : experimental ? 0.32f : 0.20f;
            const float kk = precision ? 0.24f : experimental ? 0.28f : 0.16f;
            const float spreadSign = d.sign();
            map.spread = globalRule(spreadSign * d.U(0.10f, 0.48f + ks * v));
            const float skewSign = d.sign();
            map.skew = globalRule(skewSign * d.U(0.08f, 0.42f + kk * v));
        }

        if (tape)
            map.alternatePolarity = d.U(0.24f, 0.82f + 0.12f * v);
        else
            map.alternatePolarity = d.r() < 0.72f ? d.U(0.12f, 0.72f + 0.22f * v) : 0.0f;
        map.alternatePolarity = amountRule(map.alternatePolarity);

        // heads must be tested before tape, since those recipes are in both groups and need the
        // narrower range.
        if (heads)
            map.jitter = d.U(0.04f, 0.18f);
        else if (tape)
            map.jitter = d.U(0.04f, 0.62f + 0.18f * v);
        else
        {
            const float chance = precision ? 0.42f : experimental ? 0.72f : 0.58f;
            const float high = precision ? 0.18f + 0.18f * v : experimental ? 0.30f + 0.48f * v : 0.30f + 0.34f * v;
            map.jitter = d.r() < chance ? d.U(0.015f, high) : 0.0f;
        }
        map.jitter = amountRule(map.jitter);
    }

    // Drawn for recipe 47 as well, although its phases come from the current map, so both paths
    // use up the same numbers here.
    const float rA = d.r();
    const float phaseStep = 0.017f * (float) recipe + (0.19f + 0.22f * rA);
    const float phaseOffset = d.r();

    out.description = std::string(names[recipe]) + " tap generation" + (cluster ? " + cluster" : "") + (split ? " / side split" : "")
                    + (map.jitter > 0.0001f ? " / jitter" : "");
    map.active = true;

    int defaultShape = 2;
    if (recipe == 0 || recipe == 4 || (tape && recipe != 38))
        defaultShape = 0;
    else if (recipe == 2 || recipe == 3)
        defaultShape = 1;

    for (int t = 0; t < 12; ++t)
    {
        const int side = t / 6, j = t % 6;
        const float pos = positionRule(side == 0 ? p.left[(size_t) j] : p.right[(size_t) j]);
        // The floor keeps the logarithm finite. Position 1 gives lambda 0 and the highest level:
        // with g = e = 1 and a = 0.3 it is 0.44, and at 0.5 or 2, where reciprocal is about 0.5,
        // it drops to 0.29.
        const float lambda = std::log(std::max(pos, 0.001f));
        float e = 1.0f;
        if (j >= 3)
            e = d.U(tape ? 0.36f : 0.45f, experimental ? 0.82f : tape ? 0.66f : 0.72f);
        const float a = experimental ? d.U(0.24f, 0.48f) : tape ? d.U(0.24f, 0.38f) : d.U(0.24f, 0.43f);
        const float g = tape ? d.U(0.86f, 1.04f) : d.U(0.86f, 1.14f);
        const float reciprocal = 1.0f / (1.0f + 1.45f * std::abs(lambda));
        float level = levelRule(g * e * (a * reciprocal + 0.14f));

        Tap& tap = map.taps[(size_t) t];
        const Tap& base = current.taps[(size_t) t];
        float phase = 0.0f;
        if (mutate)
        {
            level = levelRule(base.level + d.signedStep(0.015f, 0.095f));
            phase = phaseRule(base.phase + d.signedStep(0.015f, 0.08f));
        }
        else
        {
            phase = phaseRule(0.21f * lambda + ((float) j * phaseStep + phaseOffset + (side == 1 ? 0.5245085f : 0.0f)));
        }

        const float m = j < 3 ? d.U(0.52f, 1.0f) : d.U(0.52f, 0.86f);
        // Signs alternate along a side and start opposite on the two sides: recipe 33 begins with
        // a minus on the left (33 + 0 + 0 is odd) and a plus on the right.
        const bool odd = (recipe + side + j) % 2 == 1;
        float polarity = polarityRule(odd ? -m : m);
        bool drawShape = true;
        int shape = base.shape;
        if (mutate)
        {
            // Recipe 47 keeps the new polarity with a chance of 0.39 at v = 0.5, else it returns
            // to the old one; m has been drawn either way.
            if (! (d.r() < clamp01(0.28f + 0.22f * v)))
                polarity = polarityRule(base.polarity);
            drawShape = ! (d.r() < 0.62f);
        }
        if (drawShape)
        {
            // A second draw is made when the first misses: for tape and v = 0.5, r below 0.73
            // takes defaultShape, anything else d.integer(3).
            const float r = d.r();
            shape = r < clamp01((tape ? 0.82f : 0.74f) - 0.18f * v) ? defaultShape : d.integer(3);
        }

        tap.position = pos;
        tap.level = level;
        tap.phase = phase;
        tap.polarity = polarity;
        tap.shape = shape;
        tap.muted = mutate ? base.muted : false;
    }

    const float budget = (tape ? 1.46f : 1.72f) + (experimental ? 0.32f : 0.22f) * v;
    for (int first : { 0, 6 })
    {
        float sum = 0.0f;
        for (int t = first; t < first + 6; ++t)
            sum += map.taps[(size_t) t].level;
        // Scales down, not up: a sum of 2 against a tape budget of 1.57 (v = 0.5) multiplies each
        // level by 0.785. In threeHeadRecipeMapXml each side adds up to about 1.46, the tape
        // budget for v near 0.
        if (sum > budget)
            for (int t = first; t < first + 6; ++t)
                map.taps[(size_t) t].level = levelRule(map.taps[(size_t) t].level * (budget / sum));
    }

    out.draws = d.count;
    return out;
}
} // namespace jorv::qnt::test::recipe_reference
