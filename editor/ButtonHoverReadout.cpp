#include "editor/JorvQNTEditor.h"

// A utility button under the pointer shows its readout text in the readout
// line as a sticky message, or, inside the visible MIDI control page, in that
// page's description line; it lets the line go 360 ms after the pointer leaves.

namespace
{
constexpr double hoverReleaseMs = 360.0;

bool isInsideVisibleMidiPage(const JorvQNTAudioProcessorEditor& editor, const juce::Component& button)
{
    const auto* page = editor.midiControlPanel.get();
    return page != nullptr && page->isVisible() && page->isParentOf(&button);
}
} // namespace

void JorvQNTAudioProcessorEditor::utilityButtonHoverStarted(UtilityButton& button, const juce::String& readoutText)
{
    if (isInsideVisibleMidiPage(*this, button))
    {
        releaseReadoutMessage();
        const auto text = readoutText.trim();
        if (text.isNotEmpty())
        {
            midiControlPanel->descriptionLabel.setText("MIDI: " + text, juce::dontSendNotification);
            midiControlPanel->descriptionLabel.setTooltip(text);
        }
        return;
    }

    if (isReadoutBlocked())
    {
        dragReadoutSticky = false;
        dragReadoutSlider = nullptr;
        releaseReadoutMessage();
        coreReadoutLabel.setVisible(false);
        return;
    }

    if (dragReadoutSlider != nullptr)
        return; // a knob's readout keeps the line

    auto text = &button == &randomiseButton ? randomisePatchReadoutText().trim() : readoutText.trim();
    if (&button == &randomiseButton && text.isEmpty())
        text = readoutText.trim();
    if (text.isEmpty())
        return;

    hoverReadoutButton = &button;
    dragReadoutSlider = nullptr;
    dragReadoutSticky = false;
    resetPlayDropPreviews();
    readoutMessage = text.toUpperCase();
    readoutMessageSticky = true;
    readoutMessageHideAtMs = 0.0;
    coreReadoutLabel.setText(readoutMessage, juce::dontSendNotification);
    updateCoreReadoutBounds();
    if (coreReadoutLabel.getAlpha() != 0.96f)
        coreReadoutLabel.setAlpha(0.96f);
    coreReadoutLabel.setVisible(true);
    coreReadoutLabel.toFront(false);
}

void JorvQNTAudioProcessorEditor::utilityButtonHoverEnded(UtilityButton& button)
{
    if (isInsideVisibleMidiPage(*this, button))
    {
        midiControlPanel->updateTargetDescription(-1);
        return;
    }

    if (isReadoutBlocked())
    {
        hoverReadoutButton = nullptr;
        return;
    }

    if (hoverReadoutButton == &button)
    {
        hoverReadoutButton = nullptr;
        readoutMessageSticky = false;
        readoutMessageHideAtMs = millisecondClock() + hoverReleaseMs;
    }
}
