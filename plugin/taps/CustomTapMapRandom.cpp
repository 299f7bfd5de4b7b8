/*
 * Builds a random map by drawing from the caller's generator in a fixed order, passing each value
 * through its rule and finishing with the whole-map sanitiser.
 */
#include "plugin/taps/CustomTapMapRandom.h"

#include "plugin/taps/CustomTapRules.h"
#include "plugin/taps/TapRecipeDraws.h"

#include <cmath>

namespace jorv::qnt
{
CustomTapSnapshot randomCustomTapMap(juce::Random& random, bool split)
{
    RecipeDraws draws(random);
    auto bipolar = [&draws](float scale) { return scale * draws.signedUnit(); };

    CustomTapSnapshot map;
    map.active = true;
    if (split)
    {
        // The shared globals stay at 0 in this branch, so each side's effective value equals its
        // own offset.
        map.spreadLeftOffset = taprule::global(bipolar(0.72f));
        map.spreadRightOffset = taprule::global(bipolar(0.72f));
        map.skewLeftOffset = taprule::global(bipolar(0.62f));
        map.skewRightOffset = taprule::global(bipolar(0.62f));
        map.spreadScope = map.skewScope = 2;
    }
    else
    {
        map.spread = taprule::global(bipolar(0.72f));
        map.skew = taprule::global(bipolar(0.62f));
    }
    map.alternatePolarity = taprule::amount(0.95f * draws.next());
    map.jitter = taprule::amount(0.82f * draws.next());

    for (int t = 0; t < numCustomTaps; ++t)
    {
        // Log-uniform between 0.18 and 2.2, then nudged by up to 0.08 either way.
        const float base = std::exp(2.50325584f * draws.next() - 1.71479833f);
        const float nudge = 0.08f * draws.signedUnit();
        // The exponent favours quiet taps: a draw of 0.5 gives about 0.35, and the added term
        // keeps the level at 0.05 or more.
        const float level = 0.88f * std::pow(draws.next(), 1.55f) + 0.05f;
        const float phase = draws.next();
        const int shape = draws.nextInt(3);
        const float magnitude = 0.45f + 0.55f * draws.next();
        const bool positive = draws.next() < 0.5f;

        auto& tap = map.taps[(std::size_t) t];
        tap.position = taprule::position(base + nudge);
        tap.level = taprule::level(level);
        tap.phase = taprule::phase(phase);
        tap.movementShape = taprule::shape(shape);
        tap.polarity = taprule::polarity(positive ? magnitude : -magnitude);
        tap.muted = false;
        tap.side = taprule::sideOfTap(t);
    }

    // The fields have already met their rules, but this pass also computes the effective spread
    // and skew, which still hold 0 here.
    return sanitisedCustomTapSnapshot(map);
}
} // namespace jorv::qnt
