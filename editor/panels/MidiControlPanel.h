#pragma once

#include "editor/EditorTypes.h"
#include "editor/panels/OverlayStandIn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace jorv::qnt
{
class EditorConnection;
}

// The modulation assignment popup and the MIDI control page as the editor
// shell holds and shows them; plain plates until their controls exist.
// Message thread only.

class JorvQNTEditorTypes::AssignmentPopup : public juce::Component
{
public:
    AssignmentPopup() = default;
    void paint(juce::Graphics& g) override;

    int destination = -1; // the chorus destination it assigns
};

class JorvQNTEditorTypes::MidiControlPanel : public JorvQNTEditorTypes::OverlayStandIn
{
public:
    explicit MidiControlPanel(jorv::qnt::EditorConnection& connectionToUse);
    ~MidiControlPanel() override = default;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Reloads the lane assignments from the processor.
    void refreshFromProcessor();
    // Writes a lane's target description into the description line
    // (lane −1: the first lane).
    void updateTargetDescription(int lane);

    jorv::qnt::EditorConnection& connection;
    juce::Label descriptionLabel;
    std::function<void()> onHistoryChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiControlPanel)
};
