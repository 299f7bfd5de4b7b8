#pragma once

#include <juce_core/juce_core.h>

namespace jorv::qnt::test
{
// How many draws lie between two states of one generator's sequence (-1 when
// `after` is not within reach of `before`).
inline int drawsBetween(juce::Random before, const juce::Random& after, int limit = 10000)
{
    for (int n = 0; n < limit; ++n)
    {
        if (before.getSeed() == after.getSeed())
            return n;
        before.nextInt();
    }
    return -1;
}
} // namespace jorv::qnt::test
