#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The plain plate a page or control draws until its own drawing exists: the
// panel colour, its edge and its caption, centred.
namespace jorv::qnt::ui
{
void drawPlaceholderPlate(juce::Graphics& g, const juce::Component& component, const juce::String& caption);
} // namespace jorv::qnt::ui
