/*
 * Builds the popup menu, acts on the chosen id and switches between the three overlay panels. The
 * menu runs asynchronously: showPresetMenu returns at once and handlePresetMenuResult receives the
 * id later. Opening an overlay first clears menus, the assignment popup and the readout, then
 * hides the other two panels, fills the wanted one with current data and shows it. The panels are
 * held by pointers that may be null, and each open method then stops after the clearing.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/GritMenu.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/state/PresetLibrary.h"

// The "..." menu: help, the preset library, the theme colours, the MIDI
// control map, and the output grit as a cutoff for the current sample rate;
// and how each overlay is opened from it.

namespace
{
// Grit choices use the ids from firstGritItemId upwards, and the result handler tests that range
// first. With 18 taken by the library, there is room for eight of them, 10 to 17.
constexpr int helpItemId = 1, colourItemId = 5, midiItemId = 7, libraryItemId = 18;
constexpr int firstGritItemId = 10;

// The parameter stores 0..1, so the result is converted back to its own range. Without an
// outputGrit parameter the value is 0, which the menu shows as the full sample rate.
float currentGritValue(juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            if (ranged->getParameterID() == "outputGrit")
                return ranged->convertFrom0to1(ranged->getValue());
    return 0.0f;
}
} // namespace

jorv::qnt::ui::GritMapping JorvQNTAudioProcessorEditor::currentGritMapping() const
{
    return jorv::qnt::ui::gritMappingFor(connection.getEngineSampleRate());
}

juce::PopupMenu JorvQNTAudioProcessorEditor::buildPresetMenu()
{
    using namespace jorv::qnt::ui;
    const auto mapping = currentGritMapping();
    const float g = currentGritValue(processor);
    const auto values = gritChoiceValues(mapping);
    const int ticked = tickedGritChoice(mapping, g);

    juce::PopupMenu grit;
    for (int d = 0; d < numGritChoices; ++d)
    {
        // Choice 0 is labelled with the sample rate itself; the others show the cutoff the mapping
        // gives for their value.
        const float hertz = d == 0 ? mapping.sampleRate : mapping.cutoffForValue(values[(size_t) d]);
        grit.addItem(firstGritItemId + d, gritCutoffText(hertz), true, d == ticked);
    }

    juce::PopupMenu menu;
    menu.addItem(helpItemId, "HELP / ABOUT");
    menu.addItem(libraryItemId, "PRESET MANAGER...");
    menu.addItem(colourItemId, "COLOURS...");
    menu.addItem(midiItemId, "MIDI...");
    // The title follows the actual value, which may lie between the choices. Values up to 0.0001
    // count as zero and show the sample rate, like choice 0.
    const float titleHertz = g <= 0.0001f ? mapping.sampleRate : mapping.cutoffForValue(g);
    menu.addSubMenu("GRIT " + gritCutoffText(titleHertz), grit, true);
    return menu;
}

void JorvQNTAudioProcessorEditor::showPresetMenu()
{
    juce::PopupMenu::dismissAllActiveMenus();
    closeAssignmentPopup();
    // The editor can be deleted while the menu is open, and the safe pointer then turns null so
    // the callback does nothing.
    juce::Component::SafePointer<JorvQNTAudioProcessorEditor> self(this);
    buildPresetMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&menuButton), [self](int id) {
        if (self != nullptr)
            self->handlePresetMenuResult(id);
    });
}

void JorvQNTAudioProcessorEditor::handlePresetMenuResult(int id)
{
    if (id >= firstGritItemId && id < firstGritItemId + jorv::qnt::ui::numGritChoices)
    {
        // The values are worked out again from the sample rate at the time of choosing, using the
        // same index the menu was built with: id 12 is choice 2.
        const auto values = jorv::qnt::ui::gritChoiceValues(currentGritMapping());
        setParameterValue("outputGrit", values[(size_t) (id - firstGritItemId)]);
        return;
    }
    switch (id)
    {
        case helpItemId: showHelpPopup(false); break;
        case colourItemId: openThemeColoursOverlay(); break;
        case midiItemId:
            // A null or hidden panel returns false, so the open method runs; a visible one is
            // closed and not opened again.
            if (! closeOverlayStandIn(midiControlPanel.get()))
                openMidiControlOverlay();
            break;
        case libraryItemId:
            if (! closeOverlayStandIn(presetLibraryPanel.get()))
                openPresetLibraryOverlay();
            break;
        // Dismissing the menu without a choice gives 0, which ends here.
        default: break;
    }
}

// Choosing the item of an overlay that is open closes it, as its CLOSE does.
bool JorvQNTAudioProcessorEditor::closeOverlayStandIn(OverlayStandIn* overlay)
{
    if (overlay == nullptr || ! overlay->isVisible())
        return false;
    if (overlay->onClose)
        overlay->onClose();
    // True is returned even when no onClose is set, because the result tells the caller that the
    // panel was visible.
    return true;
}

void JorvQNTAudioProcessorEditor::clearTransientStateForOverlay()
{
    juce::PopupMenu::dismissAllActiveMenus();
    closeAssignmentPopup();
    dragReadoutSlider = nullptr;
    dragReadoutSticky = false;
    releaseReadoutMessage();
}

void JorvQNTAudioProcessorEditor::closeThemeColoursOverlay()
{
    if (themeColoursPanel == nullptr)
        return;
    // The colour selector is closed and the row deselected before hiding, so neither is carried
    // over to the next opening.
    themeColoursPanel->closeColourSelector();
    themeColoursPanel->selectedRow = -1;
    themeColoursPanel->setVisible(false);
}

// The overlay is made visible first, since a component that isn't showing can't take the keyboard
// focus. The layout then runs with the panel counted as visible.
void JorvQNTAudioProcessorEditor::bringOverlayForward(juce::Component& overlay)
{
    overlay.setVisible(true);
    resized();
    overlay.toFront(false);
    overlay.grabKeyboardFocus();
    repaint();
}

void JorvQNTAudioProcessorEditor::openMidiControlOverlay()
{
    clearTransientStateForOverlay();
    if (midiControlPanel == nullptr)
        return;
    if (presetLibraryPanel != nullptr)
    {
        presetLibraryPanel->setVisible(false);
        repaint();
    }
    // Together with the hiding above, this leaves the MIDI panel as the one overlay on show.
    closeThemeColoursOverlay();
    midiControlPanel->refreshFromProcessor();
    bringOverlayForward(*midiControlPanel);
}

void JorvQNTAudioProcessorEditor::openThemeColoursOverlay()
{
    clearTransientStateForOverlay();
    if (themeColoursPanel == nullptr)
        return;
    for (auto* other : std::initializer_list<juce::Component*> { midiControlPanel.get(), presetLibraryPanel.get() })
        if (other != nullptr)
        {
            other->setVisible(false);
            repaint();
        }
    // The accessibility mode is copied to the panel when it differs, so its button matches the
    // editor before it appears.
    if (themeColoursPanel->visualAccessibilityMode != visualAccessibilityMode)
    {
        themeColoursPanel->visualAccessibilityMode = visualAccessibilityMode;
        themeColoursPanel->updateVisualAccessButtonPresentation();
        themeColoursPanel->repaint();
    }
    themeColoursPanel->refreshFromPalette();
    bringOverlayForward(*themeColoursPanel);
}

void JorvQNTAudioProcessorEditor::openPresetLibraryOverlay()
{
    clearTransientStateForOverlay();
    if (presetLibraryPanel == nullptr)
        return;
    closeThemeColoursOverlay();
    if (midiControlPanel != nullptr)
        midiControlPanel->setVisible(false);
    // The list is refreshed before presetFiles is handed to the library below, and the library
    // gets its data before it becomes visible.
    refreshPresetList();
    auto& library = *presetLibraryPanel;
    // A rename left open from an earlier showing is cancelled before the new data comes in.
    library.cancelLibraryRename();
    library.resized();
    library.repaint();
    library.setPresetGlideLabel(presetSlideDurationLabel(presetSlideDurationMs));
    library.setPresetData(presetFiles, connection.getPresetLibrary().activePresetSetFilesForProgramChanges(), presetFile);
    library.setVisible(true);
    resized();
    library.toFront(true);
    library.grabKeyboardFocus();
    repaint();
}
