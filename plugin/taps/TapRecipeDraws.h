#pragma once

#include "plugin/core/MathBasics.h"

#include <juce_core/juce_core.h>

// The draws of a tap-map generation, all from one juce::Random. The order in
// which they are taken is part of what a recipe produces, so each draw is its
// own statement at its call site: never two draws inside one expression, whose
// evaluation order C++ leaves open.
namespace jorv::qnt
{
class RecipeDraws
{
public:
    explicit RecipeDraws(juce::Random& generator) noexcept : random(generator) {}

    // One fresh r in [0, 1).
    float next() noexcept { return random.nextFloat(); }

    // U(a, b) = a + (b - a) r, the difference formed first in single precision.
    float uniform(float a, float b) noexcept
    {
        const float span = b - a;
        return a + span * next();
    }

    // sign(r) = 2r - 1: a signed factor in [-1, 1), not just its sign.
    float signedUnit() noexcept { return 2.0f * next() - 1.0f; }

    // sign(r) (low + width r'), the sign factor drawn first.
    float signedStep(float low, float width) noexcept
    {
        const float sign = signedUnit();
        const float size = low + width * next();
        return sign * size;
    }

    int nextInt(int limit) noexcept { return random.nextInt(limit); }
    bool nextBool() noexcept { return random.nextBool(); }

private:
    juce::Random& random;
};

} // namespace jorv::qnt
