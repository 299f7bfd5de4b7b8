/*
 * Builds the plug-in window and takes it down again. The constructor binds knobs and buttons to
 * their parameters, reads the preferences, creates the pages and overlays, adds the children back
 * to front and shows the processor's current state; only then does it set a size, listen for undo
 * changes and start the timer. The destructor first ends running drags and gestures while their
 * handlers still exist, then detaches handlers, listeners, the timer and the look-and-feel before
 * the members go. The opening size comes from a static function that touches no editor state.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/panels/EditorThreadRandom.h"
#include "editor/style/ComponentProperties.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/state/PresetLibrary.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/state/ProgramBank.h"
#include "support/SupportFolders.h"

#include <cmath>

namespace
{
// These limits bound both resizing and the opening size. The literals in initialSizeForUserArea
// are tied to them (1260 - 160 = 1100, 1480 - 160 = 1320), so a new limit needs new literals
// there.
constexpr int minimumWidth = 1100, maximumWidth = 1320;
constexpr int minimumHeight = 720, maximumHeight = 920;

// The faces 1..6 in the order of one shuffle (for i = 5 down to 1, element i
// swaps with the element at nextInt(i + 1)) with a generator kept per thread.
std::array<int, 6> shuffledFaces()
{
    auto& random = jorv::qnt::ui::editorThreadRandom();
    std::array<int, 6> faces { 1, 2, 3, 4, 5, 6 };
    for (int i = 5; i >= 1; --i)
        std::swap(faces[(size_t) i], faces[(size_t) random.nextInt(i + 1)]);
    return faces;
}
} // namespace

// Takes 160 off the width and 140 off the height of the display's user area and keeps the result
// between the minimum and maximum sizes. An area of 1440 x 900 gives 1280 x 760, 1920 x 1200 gives
// 1320 x 920, and 1200 x 800 gives 1100 x 720.
juce::Point<int> JorvQNTAudioProcessorEditor::initialSizeForUserArea(std::optional<juce::Rectangle<double>> userArea)
{
    // The comparisons are negated so that a NaN width or height is caught here too, along with
    // zero and negative ones, before it reaches roundToInt.
    if (! userArea.has_value() || ! (userArea->getWidth() > 0.0) || ! (userArea->getHeight() > 0.0))
        return { maximumWidth, maximumHeight };

    const int areaWidth = juce::roundToInt(userArea->getWidth());
    const int areaHeight = juce::roundToInt(userArea->getHeight());
    const int width = areaWidth > 1259 ? std::min(areaWidth, 1480) - 160 : minimumWidth;
    const int height = areaHeight > 859 ? std::min(areaHeight, 1060) - 140 : minimumHeight;
    return { width, height };
}

// The attachments are built before the body runs, and each one gives its knob or button the
// parameter's range and current value, so the body configures widgets that are already in step.
// They are declared after the widgets they bind and are therefore destroyed before them, an order
// the member list has to keep.
JorvQNTAudioProcessorEditor::JorvQNTAudioProcessorEditor(juce::AudioProcessor& owner, jorv::qnt::EditorConnection& connectionToUse)
    : juce::AudioProcessorEditor(owner),
      connection(connectionToUse),
      delayAttachment(connectionToUse.getValueTreeState(), "delay", delaySlider),
      depthAttachment(connectionToUse.getValueTreeState(), "depth", depthSlider),
      speedAttachment(connectionToUse.getValueTreeState(), "speed", speedSlider),
      mixAttachment(connectionToUse.getValueTreeState(), "mix", mixSlider),
      feedbackAttachment(connectionToUse.getValueTreeState(), "feedback", feedbackSlider),
      widthAttachment(connectionToUse.getValueTreeState(), "width", widthSlider),
      lowpassAttachment(connectionToUse.getValueTreeState(), "lowpass", lowpassSlider),
      highpassAttachment(connectionToUse.getValueTreeState(), "highpass", highpassSlider),
      inputFilterAttachment(connectionToUse.getValueTreeState(), "inputFilter", inputFilterSlider),
      inputHighpassAttachment(connectionToUse.getValueTreeState(), "inputHighpass", inputHighpassSlider),
      inputAttachment(connectionToUse.getValueTreeState(), "input", inputSlider),
      outputGainAttachment(connectionToUse.getValueTreeState(), "outputGain", outputGainSlider),
      syncAttachment(connectionToUse.getValueTreeState(), "syncMode", syncButton),
      twelveTapAttachment(connectionToUse.getValueTreeState(), "twelveTap", twelveTapButton),
      feedbackTameAttachment(connectionToUse.getValueTreeState(), "feedbackTame", feedbackTameButton),
      crossFeedbackAttachment(connectionToUse.getValueTreeState(), "crossFeedback", crossFeedbackButton),
      driftAttachment(connectionToUse.getValueTreeState(), "drift", driftButton),
      gainCompensationAttachment(connectionToUse.getValueTreeState(), "gainCompensation", gainCompensationButton)
{
    inputMeter.setName("INPUT");
    outputMeter.setName("OUTPUT");
    feedbackFilterPlane.setName("FEEDBACK FILTER");
    inputFilterPlane.setName("INPUT FILTER");
    // A row's position becomes the pad's controlIndex, from 0 for DELAY to 4 for WIDTH. Moving a
    // row would renumber the controls for code that goes by that index.
    const std::array<std::pair<CoreSidePad*, const char*>, 5> pads { { { &delayPad, "DELAY" }, { &depthPad, "DEPTH" },
                                                                        { &speedPad, "SPEED" }, { &feedbackPad, "FEEDBACK" },
                                                                        { &widthPad, "WIDTH" } } };
    for (size_t i = 0; i < pads.size(); ++i)
    {
        pads[i].first->setName(pads[i].second);
        pads[i].first->controlIndex = (int) i;
    }
    widthPad.laneMode = true;

    setLookAndFeel(&lookAndFeel);
    setResizable(true, true);
    setResizeLimits(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setWantsKeyboardFocus(true);
    // The present count is the starting mark, so that restores from before this window opened do
    // not look new.
    seenHistoryRestoreSerial = connection.getEditorHistory().getEditorHistoryRestoreCount();

    // A preferences file left in the older support folder is moved into place
    // before it is read.
    jorv::qnt::support::migrateLegacyUserSupportFiles();
    readUiPreferences();
    // Has to follow the reading of the preferences: before that, the member still holds its
    // initial 0.
    connection.getProgramBank().setPresetSlideDurationMs(presetSlideDurationMs);

    // The palettes the next theme change remaps from, the dice faces, the header.
    lastAppliedPalette = jorv::qnt::ui::currentPalette();
    lastAppliedDisplayPalette = jorv::qnt::ui::currentDisplayPalette();
    shuffledDiceFaces = shuffledFaces();
    configureHeaderBar();
    configureMainView();
    configureSoundToggles();
    configurePageSelectors();
    inputHighpassSlider.addListener(this);

    // Pages and overlays.
    for (int i = 0; i < jorv::qnt::numLfos; ++i)
    {
        const auto& ids = jorv::qnt::lfoClipboardParameterIds[(size_t) i];
        // The tables are indexed from 0 while the panel is told a number from 1, so the first LFO
        // is index 0 and number 1. The ids all come from one table, so two of them swapped would
        // still compile and bind the wrong parameters; note that 12 is passed before 11.
        lfoPanels[(size_t) i] = std::make_unique<LfoPanel>(
            connection, i + 1, ids[jorv::qnt::lfoPage], ids[jorv::qnt::lfoDest], ids[jorv::qnt::lfoTrig],
            ids[jorv::qnt::lfoWave], ids[jorv::qnt::lfoMult], ids[jorv::qnt::lfoSpeed], ids[jorv::qnt::lfoInterlace],
            ids[jorv::qnt::lfoOffset], ids[jorv::qnt::lfoSlew], ids[jorv::qnt::lfoDepth], ids[jorv::qnt::lfoPhase],
            ids[12], ids[11], (double) jorv::qnt::lfoDefaultSpeedValues[(size_t) i]);
    }
    envPanel = std::make_unique<EnvPanel>(connection, "envSource", jorv::qnt::envDestinationIds, jorv::qnt::envAmountIds,
                                          "envThreshold", "envSensitivity", "envAttack", "envHold", "envRelease",
                                          jorv::qnt::envLfoTriggerIds);
    morphPanel = std::make_unique<MorphPanel>(connection, "morphActive", "morphX", "morphY", "morphDepth",
                                              "morphPerlinRate", "morphPerlinDepth", "morphPerlinRoughness");
    kTrackPanel = std::make_unique<KTrackPanel>(connection);
    randomPanel = std::make_unique<RandomPanel>(connection);
    // Places 1 and 2 of the same shuffle, so the two dice never show the same face. With 4, 1, 6
    // at the front, AMOUNT shows 1 and SEED shows 6.
    randomPanel->amountRotary.getProperties().set(jorv::qnt::ui::rotaryDiceFaceProperty, juce::jlimit(1, 6, shuffledDiceFaces[1]));
    randomPanel->seedRotary.getProperties().set(jorv::qnt::ui::rotaryDiceFaceProperty, juce::jlimit(1, 6, shuffledDiceFaces[2]));
    // Setting a component property does not repaint the component, so it is asked for here.
    randomPanel->amountRotary.repaint();
    randomPanel->seedRotary.repaint();
    tapPanel = std::make_unique<TapPanel>(connection);
    tapOverviewPanel = std::make_unique<TapOverviewPanel>(connection);
    helpPanel = std::make_unique<HelpPanel>();
    creaturePanel = std::make_unique<CreaturePlayPanel>(connection);
    themeColoursPanel = std::make_unique<ThemeColoursPanel>();
    wireThemeColoursPanel();
    midiControlPanel = std::make_unique<MidiControlPanel>(connection);
    presetLibraryPanel = std::make_unique<PresetLibraryPanel>();
    presetLibraryPanel->setAlwaysOnTop(true);
    wirePanelCallbacks();
    // The overlay only borrows the panel, which the editor's unique_ptr owns. The panel becomes
    // the overlay's child, not the editor's, and so is absent from the lists of children below.
    helpPopupOverlay.content = helpPanel.get();
    helpPopupOverlay.addAndMakeVisible(*helpPanel);

    // Every child, hidden until the surface decides (updateActiveModeVisibility).
    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &versionLabel, &previousPresetButton, &nextPresetButton, &undoButton, &redoButton,
             &presetBoxButton, &initButton, &saveButton, &randomiseButton, &menuButton, &bpmLabel, &syncButton,
             &motionRecordButton, &mainModeButton, &playModeButton, &deepModeButton, &bypassButton })
        addChildComponent(child);
    for (auto& button : pageTabButtons)
        addChildComponent(button);
    for (auto& button : lfoSelectButtons)
        addChildComponent(button);
    for (auto& page : lfoPanels)
        addChildComponent(page.get());
    // Children added later lie in front of earlier ones. The overlays close the list so that they
    // cover the pages, knobs and pads when shown.
    for (auto* child : std::initializer_list<juce::Component*> {
             envPanel.get(), morphPanel.get(), kTrackPanel.get(), randomPanel.get(), tapPanel.get(),
             tapOverviewPanel.get(), creaturePanel.get(), &delaySlider, &depthSlider, &speedSlider, &mixSlider,
             &feedbackSlider, &widthSlider, &spreadSlider, &skewSlider, &lowpassSlider, &highpassSlider,
             &inputFilterSlider, &inputHighpassSlider, &inputSlider, &outputGainSlider, &twelveTapButton,
             &wetSourceButton, &crossFeedbackButton, &driftButton, &feedbackTameButton, &gainCompensationButton,
             &inputFilterModeLabel, &feedbackFilterPlane, &inputFilterPlane, &delayPad, &depthPad, &speedPad,
             &feedbackPad, &widthPad, &spreadPad, &skewPad, &inputMeter, &outputMeter, &delayCaption, &depthCaption,
             &speedCaption, &mixCaption, &feedbackCaption, &widthCaption, &spreadCaption, &skewCaption,
             &lowpassCaption, &highpassCaption, &inputFilterCaption, &inputCaption, &outputCaption,
             &lowpassValueLabel, &highpassValueLabel, &spreadScopeLabel, &skewScopeLabel, &coreReadoutLabel,
             themeColoursPanel.get(), midiControlPanel.get(), presetLibraryPanel.get(), &helpPopupOverlay })
        addChildComponent(child);
    // The tempo label and the MAIN, PERF and ADV buttons were added above but are left out here,
    // so this loop does not show them.
    for (auto* header : std::initializer_list<juce::Component*> {
             &titleLabel, &versionLabel, &previousPresetButton, &nextPresetButton, &undoButton, &redoButton,
             &presetBoxButton, &initButton, &saveButton, &randomiseButton, &menuButton, &syncButton,
             &motionRecordButton, &bypassButton })
        header->setVisible(true);

    // The visual-accessibility flag lives in the editor; the panels draw from copies.
    applyVisualAccessibilityMode();

    // Attachments that call back into the editor, each run once with the current value.
    auto& state = connection.getValueTreeState();
    if (auto* mode = state.getParameter("inputFilterMode"))
    {
        inputFilterModeAttachment = std::make_unique<juce::ParameterAttachment>(
            *mode, [this](float value) { setInputFilterModeFromParameter(value); }, nullptr);
        // Creating the attachment does not run its callback. Without this call the editor would
        // not hear of the mode until the parameter next changed.
        inputFilterModeAttachment->sendInitialUpdate();
    }
    if (auto* mono = state.getParameter("monoMode"))
    {
        monoModeAttachment = std::make_unique<juce::ParameterAttachment>(
            *mono, [this](float value) { setMonoModeFromParameter(value); }, nullptr);
        monoModeAttachment->sendInitialUpdate();
    }

    // Presentation from the processor.
    const auto* sync = state.getRawParameterValue("syncMode");
    const float syncValue = sync != nullptr ? sync->load() : 0.0f;
    // A missing parameter was read as 0 above and a value that is not finite fails the first test,
    // so both show sync as off. Otherwise 0.5 and above count as on.
    updateSyncPresentation(std::isfinite(syncValue) && syncValue >= 0.5f);
    updateUtilityButtonLabels();
    updateMotionStatus();
    updateInputFilterPlaneFromSliders();
    updateCoreControlLabels();
    updateCoreTooltips();
    refreshTapGlobalKnobsFromProcessor();
    refreshMainSidePadsFromProcessor();
    for (auto& page : lfoPanels)
        page->refreshDynamicTooltips(connection.getCurrentBpm());
    envPanel->refreshDynamicTooltips();

    connection.getPresetLibrary().getRememberedEditorPresetIdentity(presetFile, editedFromFile, presetLabel);
    refreshPresetList();
    // Marks the loads so far as seen, as was done for history restores.
    seenProgramLoadCount = connection.getProgramBank().getMidiPresetLoadCount();

    // The surface, page and LFO the preferences hold, without writing them back.
    setActiveMode(activeMode, false);
    setSelectedLfoIndex(selectedLfoIndex, false);
    setUiMode(uiMode, false);

    refreshEditorFromProcessorState(false);

    std::optional<juce::Rectangle<double>> userArea;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea.toDouble();
    const auto size = initialSizeForUserArea(userArea);
    // A change of size runs resized() within this call, and that places the children, so the pages
    // and overlays held by pointer must exist by now.
    setSize(size.x, size.y);

    connection.getEditorHistory().openEditorHistoryForEditor();
    connection.getUndoManager().addChangeListener(this);
    updateUndoRedoButtons();

    addEditorShortcutKeyListener(*this);
    connection.setEditorShowingModulation(true);
    startTimer(33);
}

JorvQNTAudioProcessorEditor::~JorvQNTAudioProcessorEditor()
{
    // The creature goes first: a gesture it ends on closing still commits its
    // history step, but must not call back into the readout and overlays,
    // which are destroyed before it.
    destroyCreaturePanel();
    // Drags the editor can no longer finish (closed mid-drag) end here, while
    // the handlers they call still have everything they touch.
    mixSlider.releaseDrag();
    widthSlider.releaseDrag();
    endCoreGestureParameters();
    // Cleared only after the drags above have ended, since ending them needs these handlers. From
    // here on, a late value or caption change no longer reaches editor code during the teardown.
    for (const auto& [knob, caption] : captionedKnobs())
    {
        knob->onDragStart = nullptr;
        knob->onValueChange = nullptr;
        knob->onDragEnd = nullptr;
        caption->onTextChange = nullptr;
    }
    // A filter plane's drag ends with its host gestures and its history step.
    for (auto* plane : { static_cast<FilterPlane*>(&feedbackFilterPlane), static_cast<FilterPlane*>(&inputFilterPlane) })
        if (plane->onGestureEnd)
            plane->onGestureEnd();
    // A width-lane drag the editor can no longer finish (closed mid-drag) ends here.
    connection.getMainSideControlStore().endWidthLaneGestureOfClosingEditor();
    connection.setEditorShowingModulation(false);
    cancelPresetSlide(true);
    // The undo manager belongs to the processor's side and outlives this window, so it must not
    // keep a pointer to the editor.
    connection.getUndoManager().removeChangeListener(this);
    stopTimer();
    removeEditorShortcutKeyListener(*this);
    inputHighpassSlider.removeListener(this);
    // Fourteen knobs are named one by one because captionedKnobs() holds thirteen:
    // inputHighpassSlider has no caption label.
    for (auto* knob : std::initializer_list<juce::Slider*> { &delaySlider, &depthSlider, &speedSlider, &mixSlider,
                                                             &feedbackSlider, &widthSlider, &spreadSlider, &skewSlider,
                                                             &lowpassSlider, &highpassSlider, &inputFilterSlider,
                                                             &inputHighpassSlider, &inputSlider, &outputGainSlider })
        knob->setLookAndFeel(nullptr);
    // The look-and-feel is a member and is destroyed before the Component base of the editor,
    // which must no longer refer to it by then.
    setLookAndFeel(nullptr);
}

