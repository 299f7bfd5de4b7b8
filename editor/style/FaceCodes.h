#pragma once

#include <juce_graphics/juce_graphics.h>

// The knob vocabulary: the short face code drawn on a knob, taken from its
// caption; the knob's accent colour, taken from its face code; and the captions
// of the 28 chorus modulation destinations.
namespace jorv::qnt::ui
{
// "Feedback " gives "FB", "SPREAD LEFT" "SPR"; a caption no rule knows gives
// its first five characters (trimmed, upper case).
juce::String compactRotaryFaceName(juce::String caption);

// Read from the user's palette at the call: call again after a theme change.
juce::Colour coreAccentForLabel(const juce::String& caption);

inline constexpr int numChorusDestinations = 28;
// Index order of the chorus destinations; below 0 gives "DELAY", above 27 "WIDTH R".
juce::String chorusDestinationNameForIndex(int index);
} // namespace jorv::qnt::ui
