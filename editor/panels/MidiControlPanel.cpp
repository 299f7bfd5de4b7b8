/*
 * Draws the assignment popup and the MIDI page as placeholder plates, and keeps a line at the
 * bottom of the MIDI page that names a lane. The constructor and refreshFromProcessor both set
 * that line to the first lane through updateTargetDescription.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/MidiControlPanel.h"

#include "editor/panels/PlaceholderPlate.h"
#include "plugin/modulation/MidiControlSources.h"

void JorvQNTEditorTypes::AssignmentPopup::paint(juce::Graphics& g)
{
    jorv::qnt::ui::drawPlaceholderPlate(g, *this, "ASSIGN");
}

JorvQNTEditorTypes::MidiControlPanel::MidiControlPanel(jorv::qnt::EditorConnection& connectionToUse) : connection(connectionToUse)
{
    setName("MIDI");
    addAndMakeVisible(descriptionLabel);
    updateTargetDescription(-1);
    setVisible(false);
}

void JorvQNTEditorTypes::MidiControlPanel::paint(juce::Graphics& g)
{
    jorv::qnt::ui::drawPlaceholderPlate(g, *this, getName());
}

void JorvQNTEditorTypes::MidiControlPanel::resized()
{
    OverlayStandIn::resized();
    descriptionLabel.setBounds(getLocalBounds().removeFromBottom(24).reduced(8, 0));
}

void JorvQNTEditorTypes::MidiControlPanel::refreshFromProcessor() { updateTargetDescription(-1); }

void JorvQNTEditorTypes::MidiControlPanel::updateTargetDescription(int lane)
{
    // Lanes count from 0 but are shown from 1, so lane 2 reads LANE 3; a number past the end shows
    // the last lane.
    const int shown = juce::jlimit(0, jorv::qnt::numMidiControlLanes - 1, lane < 0 ? 0 : lane);
    const auto text = "LANE " + juce::String(shown + 1);
    descriptionLabel.setText(text, juce::dontSendNotification);
    descriptionLabel.setTooltip(text);
}
