#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace jorv::qnt
{
// Where the message-thread code that measures spans of time (the preset slide,
// the edit history) reads the time, in milliseconds. A seam: tests replace it
// with a clock they step by hand.
using MillisecondClock = std::function<double()>;

inline double systemMillisecondClock() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace jorv::qnt
