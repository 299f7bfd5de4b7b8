/*
 * Carries the editor's commands to the processor through connection and brings the results back
 * into the widgets. Loading, initialising and randomising share one order: end a running preset
 * slide, prepare the history, change the sound, commit the history entry, then refresh the editor.
 * presetFile, editedFromFile and presetLabel together are the preset identity, which the preset
 * library is told after a load, an init or a save and can hand back later. Menus and file choosers
 * answer after the call that opened them has returned, so their callbacks first check that the
 * editor still exists.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/RawParameterReads.h"
#include "editor/style/ComponentProperties.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/PresetLibrary.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/core/ReadoutTexts.h"
#include "plugin/core/ValueTexts.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/state/PresetFileAccess.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/taps/PatchRandomiserControl.h"
#include "support/SupportFolders.h"

#include <algorithm>
#include <cmath>

// What the editor shell asks of the main view, the motion indicators, the
// randomiser and the preset browser, in the least form that keeps their
// widgets truthful: labels, tooltips and marks from the processor's values,
// the preset list from the preset folders, undo and redo through the
// processor's history. Their own pages replace the drawing, not these calls.

namespace
{
constexpr double identityRecheckDelayMs = 90.0;
} // namespace

//==============================================================================
// Main view.

juce::String JorvQNTAudioProcessorEditor::customTapScopeTooltip(const juce::String& controlName, int scope)
{
    // Values outside 0..2 are clamped, so 7 reads as right taps and -1 as linked taps.
    const int s = juce::jlimit(0, 2, scope);
    return controlName + (s == 1 ? " edits left taps only" : (s == 2 ? " edits right taps only" : " edits linked left and right taps"));
}

//==============================================================================
// Motion indicators.

void JorvQNTAudioProcessorEditor::syncMotionRecordArmingFromModifiers()
{
    // The recorder takes its arming from the processor; the editor only reads
    // the modifiers until the recorder offers a way to arm.
}

// Samples the modifiers once and passes the answer on, so all knobs of one refresh are marked with
// the same clear state.
void JorvQNTAudioProcessorEditor::refreshMotionIndicators() { refreshMotionIndicators(isMotionClearGestureHeld()); }

bool JorvQNTAudioProcessorEditor::isMotionClearGestureHeld() const
{
    return jorv::qnt::ui::isMotionClearGesture(realtimeModifiers());
}

void JorvQNTAudioProcessorEditor::refreshMotionIndicators(bool clearArmed)
{
    // The order must match coreParameterIds, because one index picks both the knob and its
    // parameter ID. Moving an entry here alone would put one parameter's motion marks on another
    // knob.
    const std::array<juce::Slider*, 12> knobs { &delaySlider,   &depthSlider,    &speedSlider,       &mixSlider,
                                                &feedbackSlider, &widthSlider,    &lowpassSlider,     &highpassSlider,
                                                &inputFilterSlider, &inputSlider, &inputHighpassSlider, &outputGainSlider };
    // Each knob's own visible flag, not whether it is on screen: that is a
    // round trip to the window server per knob, and those made most of the
    // idle window's work. A mark written while the window is hidden costs
    // nothing.
    for (size_t i = 0; i < knobs.size(); ++i)
        if (knobs[i]->isVisible())
            applySegmentedMotionIndicatorProperties(*knobs[i], jorv::qnt::coreParameterIds[i], {}, {}, clearArmed);
}

void JorvQNTAudioProcessorEditor::updateTitleMotionHint()
{
    titleHoverReadoutText = "jorvQNT version 1.0.0";
}

void JorvQNTAudioProcessorEditor::updateMotionRecordButton()
{
    // Recording outranks mute: a muted recorder that is recording shows REC. Being armed alone
    // does not change the text, only the toggle state below.
    const juce::String text = connection.getMotionRecorder().isMotionRecording()     ? "REC"
                            : connection.getMotionRecorder().isMotionPlaybackMuted() ? "MUTE"
                                                                     : "MREC";
    motionRecordButton.setLabelText(text);
    motionRecordButton.setToggleState(connection.getMotionRecorder().isMotionRecordArmed() || connection.getMotionRecorder().isMotionRecording(),
                                      juce::dontSendNotification);
}

void JorvQNTAudioProcessorEditor::updateMotionStatus() { updateMotionStatus(isMotionClearGestureHeld()); }

void JorvQNTAudioProcessorEditor::updateMotionStatus(bool clearArmed)
{
    // The generation is read before the motion state, so a change that raises it during this
    // refresh is not stored as already seen.
    seenMotionGeneration = connection.getMotionRecorder().getMotionGeneration();
    refreshMotionIndicators(clearArmed);
    updateTitleMotionHint();
    updateMotionRecordButton();
}

//==============================================================================
// Randomiser.

juce::String JorvQNTAudioProcessorEditor::randomisePatchReadoutText() const
{
    return "RND / RANDOMISE THE PATCH";
}

//==============================================================================
// Preset browser.

void JorvQNTAudioProcessorEditor::refreshPresetList()
{
    // Lists one folder without its subfolders. An unset or missing folder gives an empty list, so
    // the other folder's presets still appear.
    const auto listed = [](const juce::File& folder) {
        std::vector<juce::File> files;
        if (folder != juce::File() && folder.isDirectory())
            for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, jorv::qnt::support::presetFilePattern))
                files.push_back(file);
        return files;
    };
    factoryPresetFiles = listed(jorv::qnt::support::factoryPresetDirectory());
    userPresetFiles = listed(jorv::qnt::support::userPresetDirectory());
    presetFiles = factoryPresetFiles;
    presetFiles.insert(presetFiles.end(), userPresetFiles.begin(), userPresetFiles.end());
    // Factory and user presets are mixed and ordered by file name alone. Natural comparison puts
    // "Pad 2" before "Pad 10". Files of the same name in both folders have no fixed order between
    // them.
    std::sort(presetFiles.begin(), presetFiles.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFileName().compareNatural(b.getFileName()) < 0;
    });
    updatePresetBoxSelection();
    // A hidden or absent panel is not updated here; the lists kept in the editor are current
    // either way.
    if (presetLibraryPanel != nullptr && presetLibraryPanel->isVisible())
        presetLibraryPanel->setPresetData(presetFiles, connection.getPresetLibrary().activePresetSetFilesForProgramChanges(), presetFile);
}

void JorvQNTAudioProcessorEditor::updatePresetBoxSelection()
{
    presetBoxButton.setLabelText(presetLabel);
}

void JorvQNTAudioProcessorEditor::refreshPresetIdentityFromProcessorState()
{
    // Without preset files to compare with, the identity is the one the
    // processor remembers.
    connection.getPresetLibrary().getRememberedEditorPresetIdentity(presetFile, editedFromFile, presetLabel);
    updatePresetBoxSelection();
}

void JorvQNTAudioProcessorEditor::handleEditorHistoryStateChanged()
{
    // The change messages an undo or redo causes are its own, not new edits.
    if (! undoRedoRunning)
        connection.getEditorHistory().noteEditorHistoryStateChanged({});
    identityRecheckPending = true;
    // Each change sets the due time anew, so a run of changes less than 90 ms apart keeps pushing
    // the recheck back until the run ends.
    identityRecheckDueMs = millisecondClock() + identityRecheckDelayMs;
    updatePresetBoxSelection();
    updateUndoRedoButtons();
}

void JorvQNTAudioProcessorEditor::performEditorUndo() { stepEditorHistory(false); }

void JorvQNTAudioProcessorEditor::performEditorRedo() { stepEditorHistory(true); }

// Shared body of undo and redo.
void JorvQNTAudioProcessorEditor::stepEditorHistory(bool forward)
{
    // Finishing the slide first makes the step start from the preset's end values and leaves no
    // targets that could later write over the restored state.
    cancelPresetSlide(true);
    // The flag has to stay set through the message dispatch and the refresh below; otherwise
    // handleEditorHistoryStateChanged would note the restore as a new edit.
    const jorv::qnt::ScopedGuardFlag running(undoRedoRunning);
    if (forward ? connection.getEditorHistory().redoEditorHistory() : connection.getEditorHistory().undoEditorHistory())
    {
        // The change messages of the restore arrive now, while they are known to be its own.
        connection.getUndoManager().dispatchPendingMessages();
        refreshEditorFromProcessorState(true);
    }
    // Runs after a step that reported false too, so the buttons match the history in both cases.
    updateUndoRedoButtons();
}

// With complete set, the parameters jump to their end values; without it, they stay wherever the
// slide had brought them. No running slide means nothing to do.
void JorvQNTAudioProcessorEditor::cancelPresetSlide(bool complete)
{
    if (presetSlideTargets.empty())
        return;
    if (complete)
    {
        // Moves the start back by the full length, so that advancePresetSlide sees the slide as
        // over and writes the end values. For a 500 ms slide the start becomes 500 ms ago, which
        // gives a position of 1.
        presetSlideStartMs = millisecondClock() - (double) std::max(presetSlideLengthMs, 1);
        advancePresetSlide();
    }
    presetSlideTargets.clear();
}

// Writes one step of the slide. The position comes from the clock, not from a count of calls, so
// late or irregular calls change the smoothness but not the duration.
void JorvQNTAudioProcessorEditor::advancePresetSlide()
{
    if (presetSlideTargets.empty())
        return;

    const jorv::qnt::ScopedGuardFlag applying(applyingPresetState);
    // The length is raised to at least 1 ms so that a zero length cannot divide by zero.
    const double b = juce::jlimit(0.0, 1.0, (millisecondClock() - presetSlideStartMs) / (double) std::max(presetSlideLengthMs, 1));
    // Eases in and out: a quarter of the way through, b = 0.25 gives 2.5 * 0.0625 = 0.15625, while
    // the halfway point gives exactly 0.5.
    const auto curve = (float) ((3.0 - 2.0 * b) * b * b);
    auto& state = connection.getValueTreeState();
    for (const auto& target : presetSlideTargets)
        if (auto* parameter = state.getParameter(target.parameterId))
        {
            // The values are normalised to 0..1, as setValueNotifyingHost expects. From 0.2 to 0.6
            // at b = 0.25 this gives 0.2 + 0.4 * 0.15625 = 0.2625. The last step uses the end
            // value itself, so no rounding from the blend remains.
            const float value = b >= 1.0 ? target.endValue : target.startValue + (target.endValue - target.startValue) * curve;
            parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
        }
    // The emptied list is what marks the slide as finished for both this method and
    // cancelPresetSlide.
    if (b >= 1.0)
        presetSlideTargets.clear();
}

void JorvQNTAudioProcessorEditor::keepModulationAssignmentPopupInsideEditor()
{
    if (assignmentPopup == nullptr)
        return;
    const auto area = getLocalBounds().reduced(6);
    const auto bounds = assignmentPopup->getBounds();
    // Moves the popup inside a margin of 6 pixels and shrinks it only if it is larger than that
    // area. In an editor 600 wide, a popup 200 wide at x = 500 moves to 394, so its right edge
    // lies at 594.
    assignmentPopup->setBounds(bounds.constrainedWithin(area));
}

//==============================================================================
// Header services of the main view, the motion recorder and the preset bar.

void JorvQNTAudioProcessorEditor::toggleMotionMuteFromHeader()
{
    connection.getMotionRecorder().setMotionMuted(! connection.getMotionRecorder().isMotionPlaybackMuted());
    updateMotionRecordButton();
}

void JorvQNTAudioProcessorEditor::showMotionRecordMenu(juce::Component& anchor)
{
    juce::PopupMenu menu;
    menu.addItem(1, "ARM MOTION REC", true, connection.getMotionRecorder().isMotionRecordArmed());
    menu.addItem(2, "MUTE MOTION", true, connection.getMotionRecorder().isMotionPlaybackMuted());
    // The menu answers later, when the editor may already be deleted; the safe pointer then reads
    // as null.
    juce::Component::SafePointer<JorvQNTAudioProcessorEditor> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&anchor), [self](int id) {
        if (self == nullptr)
            return;
        // The state is read again here because it may have changed while the menu was open. A
        // dismissed menu returns 0, which toggles nothing.
        auto& recorder = self->connection.getMotionRecorder();
        if (id == 1)
            recorder.setMotionRecordArmed(! recorder.isMotionRecordArmed());
        else if (id == 2)
            recorder.setMotionMuted(! recorder.isMotionPlaybackMuted());
        self->updateMotionRecordButton();
    });
}

void JorvQNTAudioProcessorEditor::showPresetDropdown()
{
    juce::PopupMenu menu;
    menu.addItem(1, "INIT");
    // Preset IDs start at 1000, clear of INIT's 1 and of 0, which a dismissed menu returns. ID
    // 1005 is the sixth preset, index 5.
    for (size_t i = 0; i < presetFiles.size(); ++i)
        menu.addItem(1000 + (int) i, presetFiles[i].getFileNameWithoutExtension(), true, presetFiles[i] == presetFile);
    // While this is set, isReadoutBlocked holds back readout messages.
    presetDropdownOpen = true;
    // Each opening takes its own number. A late answer from an earlier menu no longer matches and
    // so cannot clear the open flag of the newer one.
    const int serial = ++presetDropdownSerial;
    juce::Component::SafePointer<JorvQNTAudioProcessorEditor> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&presetBoxButton), [self, serial](int id) {
        if (self == nullptr || serial != self->presetDropdownSerial)
            return;
        // Cleared before the choice is examined, so a dismissed menu unblocks the readout line as
        // well.
        self->presetDropdownOpen = false;
        self->repaint();
        if (id == 1)
            self->initSoundState();
        else if (id >= 1000 && (size_t) (id - 1000) < self->presetFiles.size())
            self->loadPresetFile(self->presetFiles[(size_t) (id - 1000)], false);
    });
}

void JorvQNTAudioProcessorEditor::showPresetGlideMenu(juce::Component& anchor)
{
    juce::PopupMenu menu;
    // IDs are the duration plus one, because 0 is the dismissed menu. OFF becomes 1 and 250 ms
    // becomes 251; the callback subtracts the one again.
    for (const int ms : { 0, 100, 250, 500, 1000 })
        menu.addItem(ms + 1, ms == 0 ? juce::String("OFF") : juce::String(ms) + " MS", true, presetSlideDurationMs == ms);
    juce::Component::SafePointer<JorvQNTAudioProcessorEditor> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&anchor), [self](int id) {
        if (self == nullptr || id <= 0)
            return;
        self->presetSlideDurationMs = id - 1;
        self->connection.getProgramBank().setPresetSlideDurationMs(id - 1);
        self->saveUiPreferences();
    });
}

// Steps through the sorted list from the current preset, wrapping at both ends and passing over
// files that no longer exist. With no file left to load it initialises the sound instead.
void JorvQNTAudioProcessorEditor::selectPresetOffset(int offset)
{
    if (presetFiles.empty())
    {
        initSoundState();
        return;
    }
    const int count = (int) presetFiles.size();
    // Stays -1 when the current preset is not in the list, as after INIT, which empties
    // presetFile.
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (presetFiles[(size_t) i] == presetFile)
            index = i;
    for (int step = 1; step <= count; ++step)
    {
        // With five presets and none current, an offset of 1 gives (-1 + 1 + 10) % 5 = 0, the
        // first, and -1 counts from 0 to give 9 % 5 = 4, the last. Adding count * 2 keeps the sum
        // from going negative for offsets down to -2, where % would yield a negative index.
        const int candidate = ((index < 0 && offset < 0 ? 0 : index) + offset * step + count * 2) % count;
        if (presetFiles[(size_t) candidate].existsAsFile())
        {
            loadPresetFile(presetFiles[(size_t) candidate], false);
            return;
        }
    }
    initSoundState();
}

void JorvQNTAudioProcessorEditor::loadPresetFile(const juce::File& file, bool isReload)
{
    // Regular files of a bounded size only: a pipe would block the message
    // thread and a huge file would be read whole before being refused.
    juce::MemoryBlock data;
    // A refused file leaves the running slide, the history and the preset identity untouched.
    if (! jorv::qnt::presetfiles::readRegularFile(file, data))
        return;
    // The slide's final writes must come before the history is prepared, so that they belong to
    // the old sound and not to this load.
    cancelPresetSlide(true);
    connection.getEditorHistory().prepareEditorHistoryAction();
    const bool loaded = connection.getPresetLibrary().loadPresetStateInformation(data.getData(), (int) data.getSize());
    // The identity changes only on success. After a failed load the old file and label stay, while
    // the history commit and the refresh below still run.
    if (loaded)
    {
        presetFile = file;
        lastLoadedPresetFile = file;
        editedFromFile = juce::File();
        presetLabel = file.getFileNameWithoutExtension();
        connection.getPresetLibrary().rememberEditorPresetIdentity(presetFile, editedFromFile, presetLabel);
    }
    connection.getEditorHistory().commitEditorHistoryAction(isReload ? "Reload preset" : "Load preset " + file.getFileNameWithoutExtension());
    refreshEditorFromProcessorState(true);
    updateActiveModeVisibility();
}

void JorvQNTAudioProcessorEditor::initSoundState()
{
    const jorv::qnt::ScopedGuardFlag applying(applyingPresetState);
    // The slide is dropped, not completed, since the initial sound replaces its end values at
    // once.
    cancelPresetSlide(false);
    connection.getEditorHistory().prepareEditorHistoryAction();
    connection.initialiseSound();
    // The file the sound was loaded from stays, so Shift-click can reload it.
    presetFile = juce::File();
    presetLabel = "INIT";
    connection.getPresetLibrary().rememberEditorPresetIdentity(presetFile, editedFromFile, presetLabel);
    connection.getEditorHistory().commitEditorHistoryAction("Init preset");
    refreshEditorFromProcessorState(true);
    updateActiveModeVisibility();
}

void JorvQNTAudioProcessorEditor::randomiseSoundState()
{
    // The slide is finished ahead of the prepare call, so its last parameter writes stay out of
    // the randomise step and cannot land on the new patch afterwards.
    cancelPresetSlide(true);
    connection.getEditorHistory().prepareEditorHistoryAction();
    connection.getPatchRandomiser().randomisePatch(false);
    connection.getEditorHistory().commitEditorHistoryAction("Randomise patch");
    refreshEditorFromProcessorState(true);
    updateActiveModeVisibility();
    showReadoutMessage(randomisePatchReadoutText(), false);
}

// Opens the chooser and returns at once. chosen runs later, and only if a file was picked and the
// editor still exists.
void JorvQNTAudioProcessorEditor::choosePresetFile(const juce::String& title, bool saving,
                                                   std::function<void(const juce::File&)> chosen)
{
    // Held as a member because the chooser must outlive this call while its dialog is open.
    // Opening another replaces it.
    fileChooser = std::make_unique<juce::FileChooser>(title, jorv::qnt::support::userPresetDirectory(),
                                                      jorv::qnt::support::presetFilePattern);
    const int chooserFlags = (saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                         | juce::FileBrowserComponent::canSelectFiles;
    juce::Component::SafePointer<JorvQNTAudioProcessorEditor> self(this);
    fileChooser->launchAsync(chooserFlags, [self, chosen](const juce::FileChooser& chooser) {
        if (self != nullptr && chooser.getResult() != juce::File())
            chosen(chooser.getResult());
    });
}

void JorvQNTAudioProcessorEditor::saveCurrentPreset()
{
    // Capturing this is sound here because choosePresetFile checks its safe pointer to the editor
    // before it calls back.
    choosePresetFile("Save preset", true, [this](const juce::File& file) { savePresetToFile(file); });
}

void JorvQNTAudioProcessorEditor::savePresetToFile(const juce::File& chosen)
{
    // Replaces or adds the extension, so a typed "Bass" or "Bass.txt" is saved under the preset
    // extension.
    const auto file = chosen.withFileExtension(jorv::qnt::presetfiles::presetExtension);
    cancelPresetSlide(true);
    // A failed save returns with the identity unchanged, so the editor does not name a file that
    // was not written.
    if (! connection.getPresetLibrary().savePresetFile(file))
    {
        showReadoutMessage("SAVE FAILED / " + file.getFileNameWithoutExtension().toUpperCase(), false);
        return;
    }
    presetFile = editedFromFile = lastLoadedPresetFile = file;
    presetLabel = file.getFileNameWithoutExtension();
    connection.getPresetLibrary().rememberEditorPresetIdentity(presetFile, editedFromFile, presetLabel);
    // Reads the folders again so that a file saved there is listed, and updates the preset box
    // with the new label.
    refreshPresetList();
}

void JorvQNTAudioProcessorEditor::loadPresetFromPresetFolder()
{
    choosePresetFile("Load preset", false, [this](const juce::File& file) {
        // An open dialog can return a typed name that does not exist; such a choice is ignored.
        if (file.existsAsFile())
            loadPresetFile(file, false);
    });
}

juce::String JorvQNTAudioProcessorEditor::presetSlideDurationLabel(int ms)
{
    return ms <= 0 ? juce::String("OFF") : juce::String(ms) + " MS";
}

// Clears away menus, popups and other panels before the overlay appears. The argument is ignored.
void JorvQNTAudioProcessorEditor::showHelpPopup(bool)
{
    juce::PopupMenu::dismissAllActiveMenus();
    closeAssignmentPopup();
    closeThemeColoursOverlay();
    for (auto* other : std::initializer_list<juce::Component*> { midiControlPanel.get(), presetLibraryPanel.get() })
        if (other != nullptr)
            other->setVisible(false);
    // The overlay blocks new readout messages, so the current one is released here and does not
    // linger beside the help.
    releaseReadoutMessage();
    helpPopupOverlay.setVisible(true);
    resized();
    helpPopupOverlay.toFront(true);
    repaint();
}
