#pragma once

#include "plugin/taps/CustomTapTypes.h"

#include <juce_core/juce_core.h>

namespace jorv::qnt
{
// A new random map, switched on: 4 map-wide draws (6 when split), then 7 per
// tap. Split maps give each side its own spread and skew offset and edit the
// right side; linked maps share one spread and skew. Nothing is muted.
CustomTapSnapshot randomCustomTapMap(juce::Random& random, bool split);
} // namespace jorv::qnt
