#pragma once

#include <juce_core/juce_core.h>

namespace jorv::qnt
{
// A number of a motion lane's "points" text: fixed point with exactly six
// decimals, independent of the locale (a non-finite number as 0).
juce::String sixDecimalText(double x);
} // namespace jorv::qnt
