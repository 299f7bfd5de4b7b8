#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace jorv::qnt::ui
{
// A page's line in the editor's readout: shown only while the page is on
// screen, through the editor that holds it (none in a test that builds the
// page alone).
void showPageReadout(juce::Component& page, const juce::String& text, bool sticky);
} // namespace jorv::qnt::ui
