#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The feel and colours the modulation pages' knobs share (envelope, XY): a
// rotary from 1.25 pi to 2.75 pi turned by horizontal or vertical drags, 260 px
// for the whole range, velocity mode on Shift, no text box, two decimals, a
// double-click (or Alt-click) back to `defaultValue`, and the theme's fill,
// outline and thumb colours. Message thread only.
namespace jorv::qnt::ui
{
void stylePageRotary(juce::Slider& slider, double defaultValue);
} // namespace jorv::qnt::ui
