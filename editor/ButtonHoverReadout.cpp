#include "editor/JorvQNTEditor.h"

// The editor has no readout line yet, so a button's hover text has nowhere to
// show; the buttons already find the editor and hand over their text.
void JorvQNTAudioProcessorEditor::utilityButtonHoverStarted(UtilityButton&, const juce::String&) {}

void JorvQNTAudioProcessorEditor::utilityButtonHoverEnded(UtilityButton&) {}
