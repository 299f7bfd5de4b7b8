#pragma once

#include <juce_graphics/juce_graphics.h>

namespace jorv::qnt::ui
{
// The pips of a die face inside `area`, filled in the context's current colour.
// `count` is limited to 1..6; each pip is a circle `pipSize` across.
void drawDicePips(juce::Graphics& g, juce::Rectangle<float> area, int count, float pipSize);
} // namespace jorv::qnt::ui
