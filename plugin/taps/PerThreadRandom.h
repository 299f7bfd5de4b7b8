#pragma once

#include <juce_core/juce_core.h>

namespace jorv::qnt
{
// The generator a tap-map operation uses when its caller gives none, and the
// one the editor's SURPRISE item draws its recipe from: one per thread, seeded
// from system entropy on that thread's first use and continued afterwards, so
// no two threads ever share one.
juce::Random& perThreadRandom();
} // namespace jorv::qnt
