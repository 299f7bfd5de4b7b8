#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/EditorBackdrop.h"
#include "editor/EditorTypes.h"
#include "editor/LiveLayerChanges.h"
#include "editor/MainViewControls.h"
#include "editor/ModeLabel.h"
#include "editor/creature/CreaturePlayPanel.h"
#include "editor/panels/EnvPanel.h"
#include "editor/panels/KTrackPanel.h"
#include "editor/panels/LfoPanel.h"
#include "editor/panels/MidiControlPanel.h"
#include "editor/panels/MorphPanel.h"
#include "editor/panels/PresetHelpPanels.h"
#include "editor/panels/TapRandomPanels.h"
#include "editor/style/JorvLookAndFeel.h"
#include "editor/style/OpaquePicture.h"
#include "editor/style/PrecisionSliders.h"
#include "editor/style/ThemeColoursPanel.h"
#include "editor/style/ThemePalette.h"
#include "editor/style/UtilityButton.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/state/MillisecondClock.h"
#include "plugin/state/PresetSlideTarget.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace jorv::qnt::ui
{
struct UiPreferences;
struct EditorFrame;
struct GritMapping;
}

// The plug-in's editor: the one object the host creates when it opens the
// plug-in window and destroys when it closes it. It owns every widget, page
// and overlay of the window and the look-and-feel they draw with, and follows
// the processor through one 33 ms timer. Everything that must outlive the
// window lives in the processor (parameters, edit history, preset identity)
// or in the preferences file. Message thread only.
//
// Its methods live in several files: lifecycle (JorvQNTEditor.cpp),
// preferences (EditorPreferences.cpp), surfaces and pages (SurfaceModes.cpp),
// layout (EditorLayout.cpp, on the frame of EditorGeometry), painting
// (EditorPainting.cpp), the header (HeaderBar.cpp), the main view's
// construction (MainViewConstruction.cpp), keys (KeyboardShortcuts.cpp), mouse
// handling (EditorMouse.cpp), the "..." menu (MainMenu.cpp), themes
// (ThemeApplication.cpp), the readout line (ReadoutLine.cpp,
// ButtonHoverReadout.cpp), small services (EditorServices.cpp), the timer
// (EditorTimer.cpp), the refresh from the processor (ProcessorRefresh.cpp)
// and what the shell asks of the main view, the motion indicators and the
// preset browser (ShellServices.cpp).
class JorvQNTAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer,
                                    public juce::ChangeListener,
                                    public juce::Slider::Listener,
                                    public juce::KeyListener,
                                    public JorvQNTEditorTypes
{
public:
    // The surface below the header: 1 play (the creature), 2 deep (tabs and
    // pages); 0 (main) turns into play.
    enum UiMode
    {
        mainUiMode = 0,
        playUiMode = 1,
        deepUiMode = 2
    };

    // The deep page, the index of its tab.
    enum Mode
    {
        tapsMode = 0,
        lfoMode,
        envMode,
        xyMode,
        kTrackMode,
        randomMode
    };

    // The editor of `processor`, reaching it only through `connection`; both
    // outlive the editor.
    JorvQNTAudioProcessorEditor(juce::AudioProcessor& processor, jorv::qnt::EditorConnection& connection);
    ~JorvQNTAudioProcessorEditor() override;

    //==========================================================================
    // Component and listener overrides.
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void modifierKeysChanged(const juce::ModifierKeys& mods) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void timerCallback() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void sliderValueChanged(juce::Slider* slider) override;

    //==========================================================================
    // Preferences file (EditorPreferences.cpp).
    juce::File uiPreferencesFile() const;
    jorv::qnt::ui::UiPreferences uiPreferencesAsTheyStand() const;
    void saveUiPreferences() const;
    void readUiPreferences();

    // Surfaces, pages and LFO selection (SurfaceModes.cpp).
    void setUiMode(int mode, bool savePreferences);
    void setActiveMode(int mode, bool savePreferences);
    void setSelectedLfoIndex(int index, bool savePreferences);
    void updateActiveModeVisibility();
    void closeAssignmentPopup();
    // An open assignment popup moved back inside the editor, 6 px from its edges.
    void keepModulationAssignmentPopupInsideEditor();

    // The DELAY, DEPTH, SPEED and FEEDBACK side pads wired to the processor's
    // per-side controls (MainSidePadWiring.cpp).
    void configureMainSidePad(CoreSidePad& pad, const juce::String& tooltip);
    void showMainSidePadReadout(int controlIndex, int scope, float value, bool pinned);
    // Opens the host change gesture of a parameter once per core gesture.
    void beginCoreGestureOnce(const char* parameterId);
    // The host gestures a side pad's step in `scope` is about to write, each once.
    void openMainSideGestures(int control, int scope);
    void endCoreGestureParameters();
    // A Command press on a pad zone arms motion recording of its parameter;
    // Command+Shift clears that parameter's motion (true: the press is used up).
    bool padMotionModifierClick(const juce::String& id, juce::Component& pad, const juce::ModifierKeys& mods);

    // The WIDTH pad wired to width and its two lanes (WidthLanePadWiring.cpp).
    void configureWidthLanePad();
    // A plain width edit: the lanes rejoin the width and the displayed lanes glide there.
    void clearWidthLaneOverridesForNormalEditorGesture(float width, bool withGesture);

    // The SPREAD and SKEW tap pads wired to the custom tap map
    // (TapGlobalPadWiring.cpp): each gesture edits the global amount or one
    // side's effective amount as one history step.
    void configureTapGlobalPad(TapGlobalPad& pad, bool isSpread);
    void setTapGlobalValueForScope(bool isSpread, int scope, float value, bool shiftMove);
    void showTapGlobalPadReadout(const juce::String& name, int scope, float amount, bool held);
    // The SPREAD or SKEW knob's drag-start, value and drag-end handlers.
    void installTapGlobalKnobHandlers(juce::Slider& knob, bool isSpread);

    // The INPUT and OUTPUT meters as faders of their gain (GainMeterWiring.cpp).
    void configureGainMeter(LevelMeter& meter, juce::Slider& knob, const char* parameterId, int coreIndex,
                            const juce::String& historyName);

    // A filter plane wired to its two parameters (FilterPlaneWiring.cpp):
    // upper edge (low-pass) and lower edge (high-pass).
    struct FilterPlaneWiring
    {
        const char* upperId;
        const char* lowerId;
        bool* gestureFlag;
        const char* historyName;
        const char* readoutPrefix;
        bool feedbackPlane;
        // The edges' core indexes, which are also their morph capture slots.
        int upperCoreIndex;
        int lowerCoreIndex;
    };
    void configureFilterPlane(FilterPlane& plane, const FilterPlaneWiring& wiring);
    // The feedback filter's LP and HP value captions with exact entry
    // (FilterValueCaption.cpp).
    void configureFilterValueLabel(juce::Label& label, const juce::String& tag);
    void applyFilterValueCaptionEntry(juce::Label& label, const juce::String& tag);
    static juce::String filterPlaneReadoutText(const FilterPlaneWiring& wiring, float lowpass, float highpass,
                                               int writtenEdges, int filterMode);

    // The readout line (ReadoutLine.cpp, ButtonHoverReadout.cpp).
    void showReadoutMessage(const juce::String& text, bool sticky);
    // The readout line lets go of its message, which hides after a delay.
    void releaseReadoutAfter(double delayMs);
    void updateCoreReadoutBounds();
    bool isReadoutBlocked() const;
    // The line given up: no message, no hover owner, no drop previews, no highlight.
    void releaseReadoutMessage();
    void resetPlayDropPreviews();
    // The creature's callbacks (CreatureCallbacks.cpp): its readout and drop
    // previews in the play view, and the motion clear of a blob's controls.
    void showPlayReadout(const juce::String& text, bool sticky, const std::array<CreaturePlayPanel::PlayDropPreview, 2>& previews);
    bool clearBlobMotion(const std::array<juce::String, 4>& parameterIds);
    // The readout's part of one timer tick: drag readout, message fade and end.
    void advanceReadoutLine(double now);
    void utilityButtonHoverStarted(UtilityButton& button, const juce::String& readoutText);
    void utilityButtonHoverEnded(UtilityButton& button);

    // Services (EditorServices.cpp).
    void setParameterValue(const char* parameterId, float plainValue);
    int coreIndexForComponent(const juce::Component* component) const;
    void addEditorShortcutKeyListener(juce::Component& root);
    void removeEditorShortcutKeyListener(juce::Component& root);
    // Keeps the input filter plane in step with the INPUT FILTER and input
    // high-pass knobs; repaints it only when an edge moved.
    void updateInputFilterPlaneFromSliders();
    void setFilterPlaneEdges(FilterPlane& plane, const juce::Slider& lowpassKnob, const juce::Slider& highpassKnob);

    // Layout (EditorLayout.cpp): resized() places every child from the frame
    // of the current size and surface, in these steps.
    void layOutHeader(const jorv::qnt::ui::EditorFrame& frame);
    void layOutCoreArea(const jorv::qnt::ui::EditorFrame& frame);
    void layOutDeepSurface(const jorv::qnt::ui::EditorFrame& frame);
    void layOutOverlays(const jorv::qnt::ui::EditorFrame& frame);
    static std::array<juce::Rectangle<int>, 6> pageTabBounds(const jorv::qnt::ui::EditorFrame& frame);
    static std::array<juce::Rectangle<int>, 6> lfoSelectorBounds(const jorv::qnt::ui::EditorFrame& frame);
    // A sound toggle's width for the text it shows now.
    static int soundToggleWidthFor(const UtilityButton& button);

    // Header bar (HeaderBar.cpp): configured in three stages of the constructor.
    void configureHeaderBar();
    void configureSoundToggles();
    void configurePageSelectors();
    // The title's colour for the held modifier keys: coral with Command,
    // green with Shift, else cream.
    static juce::Colour titleColourForModifiers(const juce::ModifierKeys& mods);
    void updateTitleColourFromModifiers(const juce::ModifierKeys& mods);
    // BYPASS: the temporary wet bypass as one history step; the host's own
    // bypass is left alone.
    void setWetBypassFromHeader(bool bypassed);

    // Main-view construction (MainViewConstruction.cpp): the captioned core
    // knobs in their order (DELAY .. OUTPUT) with their double-click defaults.
    struct CoreKnobDefault
    {
        const char* caption;
        double value;
    };
    static const std::array<CoreKnobDefault, 13>& coreKnobDefaults();
    std::array<std::pair<juce::Slider*, juce::Label*>, 13> captionedKnobs();
    void configureCoreKnob(juce::Slider& knob, juce::Label& caption, const juce::String& text, double defaultValue);

    // The core knobs' drag-start, value and drag-end handlers and the MIX
    // fader's motion press (CoreKnobHandlers.cpp): true consumes the press.
    void installCoreKnobHandlers(juce::Slider& knob);
    bool handleCoreKnobMotionPress(juce::Slider& knob, const juce::MouseEvent& event);
    void showCoreDragReadout(juce::Slider& knob, bool sticky);
    // The XY morph corner that main-view edits also write while the morph is
    // on, -1 for none; a value written into it, and the corner filed once
    // the edit ends.
    int activeMorphCornerForProgramming() const;
    void writeActiveMorphCornerCoreValue(int coreIndex, float value);
    void commitActiveMorphCornerProgramEdit();

    // Exact entry typed into a core caption (CaptionEntry.cpp).
    void applyCaptionEntry(juce::Label& caption);
    void applyTapGlobalCaptionEntry(juce::Label& caption, bool isSpread);
    std::optional<float> typedCaptionValue(int coreIndex, juce::Slider& knob, const juce::String& typed);
    // The side a typed text names, else `currentScope` (0 linked, 1 left, 2 right).
    static int customTapScopeFromText(const juce::String& text, int currentScope);
    void configureMainView();

    // Theme application (ThemeApplication.cpp).
    void applyThemePalette();
    void applyCoreControlColours();
    static void remapCachedPaletteColours(juce::Component& component, const jorv::qnt::ui::ThemePalette& oldRaw,
                                          const jorv::qnt::ui::ThemePalette& oldDisplay,
                                          const jorv::qnt::ui::ThemePalette& newRaw,
                                          const jorv::qnt::ui::ThemePalette& newDisplay);
    void applyVisualAccessibilityMode();
    void wireThemeColoursPanel();

    // Painting (EditorPainting.cpp): the overlay the scrim dims around, if any.
    juce::Component* overlayUnderScrim() const;
    // A core control is active while its gesture runs or, in the play view,
    // while the creature highlights it or previews a drop on it.
    bool isCoreControlActive(int coreIndex, bool gestureRunning) const;
    // The live layer over the core controls, drawn by paintOverChildren unless
    // an overlay or popup hides it, and noted by the timer to repaint what
    // changed. `mods` are the live modifiers as the caller read them.
    bool isLiveLayerHidden() const;
    void paintLiveLayer(jorv::qnt::ui::LiveLayerTarget& target, const juce::ModifierKeys& mods);
    void paintInteractionFrame(jorv::qnt::ui::LiveLayerTarget& target, const juce::ModifierKeys& mods,
                               juce::Component& control, juce::Component* caption, const juce::Slider* slider,
                               juce::Colour colour, bool active);
    void paintInteractionFrames(jorv::qnt::ui::LiveLayerTarget& target, const juce::ModifierKeys& mods);
    // The live layer's other parts (ModulationLayer.cpp); motion frames only
    // around controls whose parameters hold recorded motion.
    void paintModulationGhosts(jorv::qnt::ui::LiveLayerTarget& target);
    void paintMotionFrames(jorv::qnt::ui::LiveLayerTarget& target);
    void paintDropPreview(jorv::qnt::ui::LiveLayerTarget& target, const CreaturePlayPanel::PlayDropPreview& preview);

    // Keyboard shortcuts (KeyboardShortcuts.cpp).
    bool handleEditorShortcutKey(const juce::KeyPress& key, juce::Component* origin);
    bool isLfoClipboardAllowed() const;
    void toggleViewFromKeyboard();

    // Mouse handling (EditorMouse.cpp): the chorus destination a popup click
    // on a component at `p` (its own coordinates) assigns, -1 for none.
    int chorusDestinationForPopupClick(const juce::Component* component, juce::Point<int> p);
    static int chorusDestinationForMainSideScope(int controlIndex, int scope);
    void showChorusDestinationModulationAssignmentMenu(int destination, juce::Component& anchor);
    juce::String motionParameterIdForMouseEvent(const juce::MouseEvent& event) const;
    bool clearMotionTargetFromEditor(const juce::String& parameterId, juce::Component* component);

    // The LFO clipboard of the selected LFO (LfoClipboard.cpp).
    void copySelectedLfoToClipboard();
    void cutSelectedLfoToClipboard();
    void pasteLfoClipboardToSelectedLfo();
    void resetSelectedLfoFromKeyboard();
    // Writes values (clipboard order) to the selected LFO as one history step,
    // a route onto itself cleared and a destination its page lacks replaced.
    void applyLfoClipboardValuesToSelectedLfo(std::array<float, 13> values, const juce::String& historyName,
                                              const juce::String& readout);

    // The pages' and overlays' callbacks (PanelWiring.cpp).
    void wirePanelCallbacks();

    // Main menu (MainMenu.cpp).
    void showPresetMenu();
    juce::PopupMenu buildPresetMenu();
    void handlePresetMenuResult(int id);
    jorv::qnt::ui::GritMapping currentGritMapping() const;
    // Opening an overlay first clears menus, popups, readouts and highlights.
    void clearTransientStateForOverlay();
    void closeThemeColoursOverlay();
    void bringOverlayForward(juce::Component& overlay);
    void openMidiControlOverlay();
    void openThemeColoursOverlay();
    void openPresetLibraryOverlay();
    bool closeOverlayStandIn(OverlayStandIn* overlay);

    // Initial size from the primary display's user area (JorvQNTEditor.cpp).
    static juce::Point<int> initialSizeForUserArea(std::optional<juce::Rectangle<double>> userArea);

    // Motion marks of a control that shows up to three lanes (left, linked,
    // right), read from the processor, with the clear gesture as the caller
    // read it; repaints the control only when a mark changed
    // (MotionIndicatorWriters.cpp).
    void applySegmentedMotionIndicatorProperties(juce::Component& component, const juce::String& linkedId,
                                                 const juce::String& leftId, const juce::String& rightId,
                                                 bool clearArmed);

    //==========================================================================
    // Refresh from processor state (ProcessorRefresh.cpp).
    void refreshEditorFromProcessorState(bool useRememberedIdentity);
    void refreshCoreControlsFromProcessorState();
    void refreshTapGlobalKnobsFromProcessor();
    void refreshMainSidePadsFromProcessor();
    void updateFilterPlaneFromSliders();
    void setInputFilterModeFromParameter(float plainValue);
    // The INPUT and OUTPUT meters' gain faders from their knobs.
    void updateGainMeterRecords();
    // The taps page and the tap overview take a fresh tap display snapshot,
    // their selection kept on a tap in use.
    void refreshTapPageFromProcessor();
    void refreshTapOverviewFromProcessor();

    // Timer steps (EditorTimer.cpp).
    bool isSettledForHistory(double quietMs, const juce::ModifierKeys& mods) const;
    void followProgramChangeLoads();
    void updateUndoRedoButtons();
    void advanceLaneRejoin();
    // Repaints the parts of the live layer that changed since the last tick.
    void repaintChangedLiveLayer(const juce::ModifierKeys& mods);
    void refreshVisiblePage(int phase);

    //==========================================================================
    // What the shell uses of the main view, the motion indicators, the pages
    // and the preset browser (ShellServices.cpp).
    void updateSyncPresentation(bool synced);
    void updateUtilityButtonLabels();
    void updateCoreControlLabels();
    void updateCoreTooltips();
    void updateBpmLabel();
    juce::String coreDragReadoutTextFor(juce::Slider* knob);
    static juce::String customTapScopeTooltip(const juce::String& controlName, int scope);
    void syncMotionRecordArmingFromModifiers();
    // The motion marks with the clear gesture given, or read from the live
    // modifiers by callers that have none at hand.
    void refreshMotionIndicators(bool clearArmed);
    void refreshMotionIndicators();
    bool isMotionClearGestureHeld() const;
    void updateTitleMotionHint();
    void updateMotionRecordButton();
    void updateMotionStatus(bool clearArmed);
    void updateMotionStatus();
    juce::String randomisePatchReadoutText() const;
    void refreshPresetList();
    void updatePresetBoxSelection();
    void refreshPresetIdentityFromProcessorState();
    void handleEditorHistoryStateChanged();
    void performEditorUndo();
    void performEditorRedo();
    // One step through the processor's history (false: back), then the full resync.
    void stepEditorHistory(bool forward);
    void cancelPresetSlide(bool complete);
    void advancePresetSlide();
    static juce::String inputGainText(float value);
    void applyManualTempoText(const juce::String& text);
    void toggleMotionMuteFromHeader();
    void showMotionRecordMenu(juce::Component& anchor);
    void showPresetDropdown();
    void showPresetGlideMenu(juce::Component& anchor);
    void selectPresetOffset(int offset);
    void loadPresetFile(const juce::File& file, bool isReload);
    void initSoundState();
    void randomiseSoundState();
    void saveCurrentPreset();
    // The save chooser's result: the preset written, or the failure shown on
    // the readout line with the file left as it was.
    void savePresetToFile(const juce::File& chosen);
    void loadPresetFromPresetFolder();
    // An asynchronous file chooser on the user preset folder; `chosen` runs
    // only while the editor still exists.
    void choosePresetFile(const juce::String& title, bool saving, std::function<void(const juce::File&)> chosen);
    static juce::String presetSlideDurationLabel(int ms);
    void showHelpPopup(bool fromKeyboard);

    //==========================================================================
    // 1. The plug-in, as far as the editor reaches it, and style
    jorv::qnt::EditorConnection& connection;
    JorvLookAndFeel lookAndFeel;

    // 2. Header widgets
    juce::Label titleLabel;
    juce::Label versionLabel;
    UtilityButton previousPresetButton { "<" };
    UtilityButton nextPresetButton { ">" };
    UtilityButton undoButton { "UNDO" };
    UtilityButton redoButton { "REDO" };
    UtilityButton presetBoxButton { "INIT" };
    UtilityButton initButton { "INIT" };
    UtilityButton saveButton { "SAVE" };
    UtilityButton randomiseButton { "RND" };
    UtilityButton menuButton { "..." };
    juce::Label bpmLabel;
    UtilityButton syncButton { "SYNC" };
    UtilityButton motionRecordButton { "MREC" };
    UtilityButton mainModeButton { "MAIN" };
    UtilityButton playModeButton { "PERF" };
    UtilityButton deepModeButton { "ADV" };
    UtilityButton bypassButton { "BYPASS" };
    std::array<UtilityButton, 6> pageTabButtons { UtilityButton { "TAPS" }, UtilityButton { "LFO" }, UtilityButton { "ENV" },
                                                  UtilityButton { "XY" },   UtilityButton { "KTRK" }, UtilityButton { "RND" } };
    std::array<UtilityButton, 6> lfoSelectButtons { UtilityButton { "1" }, UtilityButton { "2" }, UtilityButton { "3" },
                                                    UtilityButton { "4" }, UtilityButton { "5" }, UtilityButton { "6" } };

    // 3. Pages and overlays
    std::array<std::unique_ptr<LfoPanel>, 6> lfoPanels;
    std::unique_ptr<EnvPanel> envPanel;
    std::unique_ptr<MorphPanel> morphPanel;
    std::unique_ptr<KTrackPanel> kTrackPanel;
    std::unique_ptr<RandomPanel> randomPanel;
    std::unique_ptr<TapPanel> tapPanel;
    std::unique_ptr<TapOverviewPanel> tapOverviewPanel;
    std::unique_ptr<HelpPanel> helpPanel;
    std::unique_ptr<CreaturePlayPanel> creaturePanel;
    std::unique_ptr<ThemeColoursPanel> themeColoursPanel;
    std::unique_ptr<MidiControlPanel> midiControlPanel;
    std::unique_ptr<PresetLibraryPanel> presetLibraryPanel;
    HelpPopupOverlay helpPopupOverlay;

    // 4. Main-view controls
    juce::Slider delaySlider, depthSlider, speedSlider;
    ShiftDoubleClickBypassSlider mixSlider;
    juce::Slider feedbackSlider;
    ShiftDoubleClickBypassSlider widthSlider;
    juce::Slider spreadSlider, skewSlider, lowpassSlider, highpassSlider, inputFilterSlider, inputHighpassSlider, inputSlider,
        outputGainSlider;
    UtilityButton twelveTapButton { "6T" };
    UtilityButton wetSourceButton { "ST" };
    UtilityButton crossFeedbackButton { "XFB" };
    UtilityButton driftButton { "DRF" };
    UtilityButton feedbackTameButton { "TAME" };
    UtilityButton gainCompensationButton { "CMP" };
    DragReadoutLabel coreReadoutLabel;
    ModeLabel inputFilterModeLabel;
    FilterPlane feedbackFilterPlane;
    InputFilterPlane inputFilterPlane;
    CoreSidePad delayPad, depthPad, speedPad, feedbackPad, widthPad;
    TapGlobalPad spreadPad { "SPREAD" };
    TapGlobalPad skewPad { "SKEW" };
    LevelMeter inputMeter, outputMeter;
    juce::Label delayCaption, depthCaption, speedCaption, mixCaption, feedbackCaption, widthCaption, spreadCaption,
        skewCaption, lowpassCaption, highpassCaption, inputFilterCaption, inputCaption, outputCaption;
    juce::Label lowpassValueLabel, highpassValueLabel;

    // 5. Parameter attachments
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    SliderAttachment delayAttachment, depthAttachment, speedAttachment, mixAttachment, feedbackAttachment,
        widthAttachment, lowpassAttachment, highpassAttachment, inputFilterAttachment, inputHighpassAttachment,
        inputAttachment, outputGainAttachment;
    std::unique_ptr<juce::ParameterAttachment> inputFilterModeAttachment;
    std::unique_ptr<juce::ParameterAttachment> monoModeAttachment;
    ButtonAttachment syncAttachment, twelveTapAttachment, feedbackTameAttachment, crossFeedbackAttachment,
        driftAttachment, gainCompensationAttachment;

    // 6. Scope captions
    ModeLabel spreadScopeLabel, skewScopeLabel;

    // 7. Editor state
    juce::Slider* dragReadoutSlider = nullptr;
    UtilityButton* hoverReadoutButton = nullptr;
    int uiMode = playUiMode;
    int activeMode = tapsMode;
    int selectedLfoIndex = 0;
    std::array<float, 13> lfoClipboardValues {};
    int lfoClipboardSourceIndex = -1;
    bool lfoClipboardHasValues = false;
    bool visualAccessibilityMode = false;
    bool dragReadoutSticky = false;
    bool readoutMessageSticky = false;
    bool updatingTapGlobalControls = false;
    bool updatingCoreControlLabels = false;
    bool settingFilterCaptionText = false;
    bool feedbackFilterGestureActive = false;
    bool inputFilterGestureActive = false;
    bool feedbackFilterCaptionTargetsHighPass = false;
    bool inputFilterCaptionEditsHighpass = false;
    // A SPREAD or SKEW gesture runs; per amount, whether it edited the linked
    // column and whether that edit was a Shift-move.
    bool tapGlobalGestureActive = false;
    bool spreadLinkedEdited = false, spreadShiftMove = false;
    bool skewLinkedEdited = false, skewShiftMove = false;
    bool syncingSidePads = false;
    // A core-control gesture (pad, meter, plane) runs; the parameters it
    // opened host change gestures on.
    bool coreGestureActive = false;
    int programmedMorphCorner = -1;
    std::vector<juce::AudioProcessorParameter*> gestureParameters;
    // Where a Shift-drag of a side pad started, per per-side control.
    struct ShiftDragBaseline
    {
        bool valid = false;
        float linked = 0.0f, leftVirtual = 0.0f, rightVirtual = 0.0f;
        bool leftActive = false, rightActive = false;
    };
    std::array<ShiftDragBaseline, 5> shiftDragBaselines {};
    bool sidePadGestureActive = false;
    // A Shift-drag of the WIDTH pad runs and scales the lanes with the width;
    // the width and lanes where it started.
    bool widthShiftScaling = false;
    float widthShiftStartWidth = 0.0f, widthShiftStartLaneLeft = 0.0f, widthShiftStartLaneRight = 0.0f;
    // The displayed lanes gliding to the lane target after a plain width
    // edit, per side while it is on.
    struct LaneRejoinGlide
    {
        bool active = false, leftOn = false, rightOn = false;
        float left = 0.0f, right = 0.0f;
    };
    LaneRejoinGlide laneRejoinGlide;
    bool syncPresentationShown = false;
    int seenMotionGeneration = 0;
    int coreHighlightMask = 0;
    std::array<CreaturePlayPanel::PlayDropPreview, 2> playDropPreviews {};
    double dragReadoutHideAtMs = 0.0;
    double readoutMessageHideAtMs = 0.0;
    double presetSlideStartMs = -1000.0;
    int presetSlideDurationMs = 0;
    int presetSlideLengthMs = 0;
    int timerTickCounter = 0;
    int lastSeenAudioBlockCount = 0;
    double lastAudioBlockChangeMs = -1000.0;
    bool identityRecheckPending = false;
    double identityRecheckDueMs = -1000.0;
    double historyNotificationQuietUntilMs = -1000.0;
    int seenHistoryRestoreSerial = 0;
    int undoRedoPendingSteps = 0;
    bool undoRedoRunning = false;
    jorv::qnt::ui::ThemePalette lastAppliedPalette = jorv::qnt::ui::defaultThemePalette;
    jorv::qnt::ui::ThemePalette lastAppliedDisplayPalette = jorv::qnt::ui::defaultThemePalette;
    std::vector<juce::File> presetFiles;
    std::vector<juce::File> factoryPresetFiles;
    std::vector<juce::File> userPresetFiles;
    std::vector<jorv::qnt::PresetSlideTarget> presetSlideTargets;
    juce::String presetSlideActionName;
    juce::File presetSlideFile;
    juce::File presetFile;
    juce::File editedFromFile;
    juce::File lastLoadedPresetFile;
    juce::String presetLabel { "INIT" };
    bool applyingPresetState = false;
    bool presetDropdownOpen = false;
    int presetDropdownSerial = 0;
    int seenProgramLoadCount = 0;
    juce::String titleHoverReadoutText;
    // 1..6 shuffled once per editor: the header dice, then the randomiser's AMOUNT and SEED dice.
    std::array<int, 6> shuffledDiceFaces { 1, 2, 3, 4, 5, 6 };
    juce::String readoutMessage;
    juce::Rectangle<int> coreReadoutArea;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<AssignmentPopup> assignmentPopup;
    int assignmentPopupSerial = 0;
    // The live layer as the last tick noted it.
    jorv::qnt::ui::LiveLayerChanges liveLayerChanges;

    // Where the editor reads the time and the held mouse buttons and keys;
    // tests replace both.
    jorv::qnt::MillisecondClock millisecondClock { jorv::qnt::systemMillisecondClock };
    std::function<juce::ModifierKeys()> realtimeModifiers { [] { return juce::ModifierKeys::getCurrentModifiersRealtime(); } };
    // Whether the children's placeholder plates go into the kept backdrop
    // (where nothing painted before them overlaps them); off, each child
    // paints its own. Tests compare the two.
    bool childPlatesInBackdrop = true;

    //==========================================================================
    // Meters and toggles: the six character toggles' handlers, captions and
    // MONO presentation (UtilityToggles.cpp).
    struct WildToggle;
    static const WildToggle& crossFeedbackToggle();
    static const WildToggle& driftToggle();
    void installUtilityToggleHandlers();
    void twelveTapClicked();
    void feedbackTameClicked();
    void monoClicked();
    void wildToggleClicked(const WildToggle& toggle);
    void gainCompensationClicked();
    // The toggle's new state into the XY morph corner being programmed, then
    // the programmed corner (also one left from earlier) filed.
    void programToggleIntoMorphCorner(int slot, bool on);
    void setMonoModeFromParameter(float plainValue);
    // TAME on, or SUPER TAME on without it.
    bool isFeedbackTameEnabled() const;

    //==========================================================================
    // Bypass, sync and tempo display; core captions and tooltips
    // (TimingControls.cpp, CoreCaptions.cpp, CoreTooltips.cpp).
    void syncButtonClicked();
    bool isStandaloneEditor() const;
    // The DELAY and SPEED texts in force before sync went on, put back when it goes off.
    struct SliderTextFunctions
    {
        std::function<juce::String(double)> textFromValue;
        std::function<double(const juce::String&)> valueFromText;
    };
    SliderTextFunctions freeDelayTexts, freeSpeedTexts;

private:
    // The child plates the backdrop paints this time, each child told so
    // until paintOverChildren hands them back.
    std::vector<jorv::qnt::ui::EditorBackdrop::ChildPlate> childPlatesForBackdrop();
    void handChildPlatesBack();

    // The plates behind the children, kept as a picture between changes of
    // size, surface, theme, selected tab or the children's plates (EditorPainting.cpp).
    jorv::qnt::ui::OpaquePicture<jorv::qnt::ui::EditorBackdrop> backdropPicture;

    // Playing the creature: on closing, the panel goes before the readout and
    // overlays its callbacks reach (CreatureCallbacks.cpp).
    void destroyCreaturePanel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JorvQNTAudioProcessorEditor)
};
