/*
 * Connects the overlays and the creature to the editor by filling in their std::function members.
 * Control then runs backwards: a panel calls its handler, which updates editor state or the preset
 * library and repaints. The MIDI, library, creature and both tap panels are dereferenced while
 * wiring, so they must exist before wirePanelCallbacks runs. The handlers capture this and must
 * not be called once the editor is gone.
 */
#include "editor/JorvQNTEditor.h"

#include "plugin/state/PresetLibrary.h"

#include <algorithm>

// The callbacks through which the pages and overlays report to the editor:
// closing the help, MIDI and library overlays, the library's preset actions,
// the creature's highlights and readouts, and the two tap views keeping one
// selection. The theme colours panel's own handlers live with the theme.

namespace
{
constexpr int userPresetKind = 2; // the processor's classification of a user preset file
}

void JorvQNTAudioProcessorEditor::wirePanelCallbacks()
{
    helpPopupOverlay.onClose = [this] {
        if (helpPanel != nullptr)
            helpPanel->repaint();
        helpPopupOverlay.setVisible(false);
        repaint();
    };

    midiControlPanel->onHistoryChanged = [this] { updateUndoRedoButtons(); };
    midiControlPanel->onClose = [this] {
        if (midiControlPanel == nullptr)
            return;
        midiControlPanel->setVisible(false);
        repaint();
    };

    auto& library = *presetLibraryPanel;
    library.onLoadPreset = [this](const juce::File& file) { loadPresetFile(file, false); };
    library.canRenamePreset = [this](const juce::File& file) {
        return connection.getPresetLibrary().classifyPresetFile(file) == userPresetKind;
    };
    library.onPerformanceSetChanged = [this](const std::vector<juce::File>& slots) {
        // A list with no slots counts as empty too, since all_of is true for an empty range. An
        // empty set is stored by deleting its file, not by saving blank slots.
        const bool empty = std::all_of(slots.begin(), slots.end(), [](const juce::File& f) { return f == juce::File(); });
        if (empty)
            connection.getPresetLibrary().activePresetSetFileForProgramChanges().deleteFile();
        else
            connection.getPresetLibrary().saveActivePresetSetForProgramChanges(slots);
        // The slots are read back from the library, so the panel shows what was stored and not
        // what it sent.
        presetLibraryPanel->setPresetData(presetFiles, connection.getPresetLibrary().activePresetSetFilesForProgramChanges(), presetFile);
    };
    library.onRescanPresets = [this] { refreshPresetList(); };
    library.onShowGlideMenu = [this](juce::Component& anchor) { showPresetGlideMenu(anchor); };
    library.onClose = [this] {
        presetLibraryPanel->setVisible(false);
        repaint();
    };

    creaturePanel->onCoreFocus = [this](int coreIndex) {
        // Core index 3 becomes mask 8; an index outside 0 to 11 gives 0, which removes the
        // highlight.
        const int mask = coreIndex >= 0 && coreIndex <= 11 ? 1 << coreIndex : 0;
        if (mask != coreHighlightMask)
        {
            coreHighlightMask = mask;
            repaint();
        }
    };
    creaturePanel->onTargetMask = [this](int targetMask) {
        // Here the panel supplies the bits itself, so several controls can light at once. Both
        // handlers write the same mask, and the later call wins.
        const int mask = targetMask & 0xffff;
        if (mask != coreHighlightMask)
        {
            coreHighlightMask = mask;
            repaint();
        }
    };
    creaturePanel->onPlayReadout = [this](int, const juce::String& text, bool sticky,
                                          const std::array<CreaturePlayPanel::PlayDropPreview, 2>& previews) {
        showPlayReadout(text, sticky, previews);
    };
    creaturePanel->isMotionClearModifierDown = [this] {
        // Asks for the modifiers held at this moment, because the creature may check them when no
        // mouse event is at hand.
        const auto mods = realtimeModifiers();
        return mods.isCommandDown() && mods.isShiftDown();
    };
    creaturePanel->onClearBlobMotion = [this](const std::array<juce::String, 4>& ids) { return clearBlobMotion(ids); };

    // Each view passes its selection to the other, after checking that the other still exists.
    tapPanel->onTapSelected = [this](int tap) {
        if (tapOverviewPanel != nullptr)
            tapOverviewPanel->selectTap(tap, false);
    };
    tapOverviewPanel->onTapSelected = [this](int tap) {
        if (tapPanel != nullptr)
            tapPanel->selectTap(tap, false);
    };
}
