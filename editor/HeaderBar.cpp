/*
 * Gives the header's controls their texts, tooltips, looks and click handlers. Two helpers set the
 * common part and differ mainly in whether a click flips the button's toggle state; the configure
 * methods then add what is particular to each control. The handlers hold little logic: they pick
 * an editor method, in some cases by the modifier keys held at that moment, and pass the work on.
 * The title's colour is also chosen from the modifiers, by a pair of small functions that can be
 * called again whenever the keys change.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/CachedPaletteColours.h"
#include "editor/style/Fonts.h"
#include "editor/style/ThemePalette.h"
#include "plugin/state/EditorHistory.h"

// The header: title and version, the preset bar, the tempo block, MREC, the
// view switches and BYPASS; and, configured later in the constructor, the six
// sound toggles, the page tabs and the LFO index buttons. Their places are the
// layout's; how the timer keeps their texts and states current is the
// refresh's.

namespace
{
using Button = JorvQNTAudioProcessorEditor::UtilityButton;

// The tooltip name of each deep page, as its tab says "Open ...".
constexpr std::array<const char*, 6> pageTooltipNames { "tap editor", "LFO routing", "envelope routing",
                                                        "XY capture", "key tracking", "random" };

// A header push button: tooltip, no toggling on click, the given accent on an
// accented plate, shown.
void setUpPushButton(Button& button, const juce::String& tooltip, juce::Colour accent)
{
    button.setTooltip(tooltip);
    // A click leaves the toggle state alone, so a lit push button shows a state that other code
    // has set and not the click itself.
    button.setClickingTogglesState(false);
    button.accentColour = accent;
    button.accentedPlate = true;
    button.setVisible(true);
}

// A header toggle: tooltip, toggling on click, shown; its looks are set by the caller.
void setUpToggleButton(Button& button, const juce::String& tooltip)
{
    button.setTooltip(tooltip);
    // JUCE flips the state before it calls onClick, so a handler that reads getToggleState gets
    // the new state.
    button.setClickingTogglesState(true);
    button.setVisible(true);
}

juce::String onOffReadout(bool on, const juce::String& onText, const juce::String& offText)
{
    return on ? onText : offText;
}
} // namespace

void JorvQNTAudioProcessorEditor::configureHeaderBar()
{
    using namespace jorv::qnt::ui;

    titleLabel.setText("jorvQNT", juce::dontSendNotification);
    titleLabel.setJustificationType(juce::Justification::centredLeft);
    titleLabel.setFont(uiFont(30.0f, true));
    setPaletteColour(titleLabel, juce::Label::textColourId, ColourSlot::text, true);
    // Comes after the palette colour because both concern textColourId and the modifier colour is
    // the one to remain.
    updateTitleColourFromModifiers(realtimeModifiers());
    // Lets the editor receive the title's mouse events as well; false leaves out events from
    // nested child components.
    titleLabel.addMouseListener(this, false);
    updateTitleMotionHint();

    versionLabel.setText("v1.0.0", juce::dontSendNotification);
    versionLabel.setJustificationType(juce::Justification::centred);
    versionLabel.setFont(uiFont(11.0f, true));
    setPaletteColour(versionLabel, juce::Label::textColourId, ColourSlot::mutedText, true);
    versionLabel.setTooltip("jorvQNT version 1.0.0");

    // The preset bar.
    setUpPushButton(presetBoxButton, "Open preset selector; right-click chooses preset slide", green);
    // Copies the tooltip set by the helper, so this line has to follow that call.
    presetBoxButton.hoverText = presetBoxButton.getTooltip();
    presetBoxButton.onClick = [this] { showPresetDropdown(); };
    presetBoxButton.onSecondaryClick = [this](const juce::MouseEvent&) { showPresetGlideMenu(presetBoxButton); };
    setUpPushButton(previousPresetButton, "Previous preset", green);
    setUpPushButton(nextPresetButton, "Next preset", green);
    setUpPushButton(undoButton, "Undo", green);
    setUpPushButton(redoButton, "Redo", green);
    setUpPushButton(initButton, "INIT sound; Shift-click reloads the last loaded preset; right-click chooses preset slide",
                    green);
    setUpPushButton(saveButton, "Save preset as a named copy; right-click to load a preset file", green);
    setUpPushButton(randomiseButton, "Randomise a chorus patch", green);
    setUpPushButton(menuButton, "Preset, view, and sample-rate menu", green);
    previousPresetButton.glyphKind = UtilityButton::chevronLeftGlyph;
    nextPresetButton.glyphKind = UtilityButton::chevronRightGlyph;
    undoButton.glyphKind = UtilityButton::undoGlyph;
    redoButton.glyphKind = UtilityButton::redoGlyph;
    initButton.glyphKind = UtilityButton::burstGlyph;
    saveButton.glyphKind = UtilityButton::floppyGlyph;
    randomiseButton.glyphKind = UtilityButton::diceGlyph;
    menuButton.glyphKind = UtilityButton::dotsGlyph;
    // The clamp keeps the face within 1..6 whatever the shuffled array holds; a 0 there shows face
    // 1.
    randomiseButton.diceFace = juce::jlimit(1, 6, shuffledDiceFaces[0]);

    previousPresetButton.onClick = [this] { selectPresetOffset(-1); };
    nextPresetButton.onClick = [this] { selectPresetOffset(1); };
    undoButton.onClick = [this] { performEditorUndo(); };
    redoButton.onClick = [this] { performEditorRedo(); };
    initButton.onClick = [this] {
        // onClick carries no mouse event, so the modifiers are read live. If Shift is held but the
        // last preset file no longer exists, the click falls through to the plain INIT.
        if (realtimeModifiers().isShiftDown() && lastLoadedPresetFile.existsAsFile())
            loadPresetFile(lastLoadedPresetFile, true);
        else
            initSoundState();
    };
    initButton.onSecondaryClick = [this](const juce::MouseEvent&) { showPresetGlideMenu(initButton); };
    saveButton.onClick = [this] {
        // Shift-click and right-click lead to the same loading call, so loading is also within
        // reach without a secondary button.
        if (realtimeModifiers().isShiftDown())
            loadPresetFromPresetFolder();
        else
            saveCurrentPreset();
    };
    saveButton.onSecondaryClick = [this](const juce::MouseEvent&) { loadPresetFromPresetFolder(); };
    randomiseButton.onClick = [this] { randomiseSoundState(); };
    menuButton.onClick = [this] { showPresetMenu(); };

    // The tempo block: the BPM label (shown only where the layout gives it
    // room) and SYNC.
    const bool standalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    bpmLabel.setJustificationType(juce::Justification::centred);
    setPaletteColour(bpmLabel, juce::Label::textColourId, ColourSlot::text, true);
    setPaletteColour(bpmLabel, juce::TextEditor::textColourId, ColourSlot::text, true);
    setPaletteColour(bpmLabel, juce::Label::backgroundColourId, ColourSlot::text, true, 0);
    setPaletteColour(bpmLabel, juce::Label::outlineColourId, ColourSlot::text, true, 0);
    setPaletteColour(bpmLabel, juce::TextEditor::backgroundColourId, ColourSlot::surface, true);
    bpmLabel.setFont(uiFont(11.0f, true));
    // A single click does not edit, and a double-click does so in the standalone only; in a host
    // the label just displays the tempo. The tooltip below follows the same flag.
    bpmLabel.setEditable(false, standalone, false);
    bpmLabel.setTooltip(standalone ? "Standalone sync tempo; double-click to edit" : "Host tempo used by sync");
    bpmLabel.onTextChange = [this] { applyManualTempoText(bpmLabel.getText()); };
    bpmLabel.setVisible(false);
    updateBpmLabel();

    setUpToggleButton(syncButton, "Toggle timing between FREE and host-synced BPM");
    syncButton.accentedPlate = true;
    syncButton.strongLitStyle = true;
    syncButton.underlineMark = true;
    syncButton.pillPlate = false;
    syncButton.onClick = [this] { syncButtonClicked(); };

    setUpPushButton(motionRecordButton,
                    "Open Motion REC menu; Command/Ctrl-click MREC to mute or unmute all Motion REC", coral);
    motionRecordButton.strongLitStyle = true;
    motionRecordButton.underlineMark = true;
    motionRecordButton.onClick = [this] {
        const auto mods = realtimeModifiers();
        // Command counts as Ctrl on Windows and Linux. Holding Shift as well cancels the mute
        // shortcut, and the click opens the menu like a plain one.
        if (mods.isCommandDown() && ! mods.isShiftDown())
            toggleMotionMuteFromHeader();
        else
            showMotionRecordMenu(motionRecordButton);
    };
    motionRecordButton.onSecondaryClick = [this](const juce::MouseEvent&) { showMotionRecordMenu(motionRecordButton); };
    updateMotionRecordButton();

    // These three are push buttons although they select one of several views: a click asks
    // setUiMode for the change and does not light the button by itself.
    setUpPushButton(mainModeButton, "Main chorus surface", green);
    setUpPushButton(playModeButton, "Performance blobs surface", yellow);
    setUpPushButton(deepModeButton, "Advanced editor panels", green);
    mainModeButton.onClick = [this] { setUiMode(mainUiMode, true); };
    playModeButton.onClick = [this] { setUiMode(playUiMode, true); };
    deepModeButton.onClick = [this] { setUiMode(deepUiMode, true); };

    setUpToggleButton(bypassButton, "Bypass the chorus wet path temporarily; host/plugin bypass is unchanged");
    bypassButton.pillPlate = true;
    // Takes over the current audition state, so an editor opened while the dry audition is on
    // starts with the button lit. No notification is sent, as this reflects a state and does not
    // request one.
    bypassButton.setToggleState(connection.isDryAuditionEnabled(), juce::dontSendNotification);
    // Passes on the state already flipped by the click: from off, the first click sends true.
    bypassButton.onClick = [this] { setWetBypassFromHeader(bypassButton.getToggleState()); };
}

// Prepares the looks and tooltips of the six toggles first and attaches their behaviour in one
// call at the end. The Shift-click variants named in the tooltips need handling there, as nothing
// in this method reads the modifiers.
void JorvQNTAudioProcessorEditor::configureSoundToggles()
{
    setUpToggleButton(twelveTapButton, "Switch between classic six taps and a denser twelve-tap chorus cloud");
    setUpToggleButton(wetSourceButton,
                      "Click for Stereo/Mono; Shift-click alternates L-Mono and R-Mono wet source modes");
    setUpToggleButton(crossFeedbackButton,
                      "Blend opposite-side feedback into each chorus lane; Shift-click for a wider swirl");
    setUpToggleButton(driftButton, "Add slow tap drift; Shift-click for a more unstable wander");
    setUpToggleButton(feedbackTameButton,
                      "Toggle high-feedback loop suppression; Shift-click for extra-tight feedback taming");
    setUpToggleButton(gainCompensationButton,
                      "Trim and tame the wet level; Shift-click to snap makeup to the live level match");
    // The list holds pointers because an initializer list copies its elements and a component
    // cannot be copied.
    for (auto* toggle : { &twelveTapButton, &wetSourceButton, &crossFeedbackButton, &driftButton, &feedbackTameButton,
                          &gainCompensationButton })
        toggle->defaultTextStyle = false;

    installUtilityToggleHandlers();
}

// Sets up two rows of six in one loop. The index ties the parts together: pageTooltipNames,
// pageTabButtons and the number given to setActiveMode must keep the same order, or a tab would
// open a page other than the one its tooltip names.
void JorvQNTAudioProcessorEditor::configurePageSelectors()
{
    for (int i = 0; i < 6; ++i)
    {
        auto& tab = pageTabButtons[(size_t) i];
        setUpPushButton(tab, "Open " + juce::String(pageTooltipNames[(size_t) i]), jorv::qnt::ui::green);
        tab.strongLitStyle = true;
        tab.sideBarMark = true;
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        tab.onClick = [this, i] { setActiveMode(i, true); };

        auto& selector = lfoSelectButtons[(size_t) i];
        // The text counts from 1 while the handler counts from 0: the first button reads "Show LFO
        // 1" and selects index 0.
        setUpPushButton(selector, "Show LFO " + juce::String(i + 1), jorv::qnt::ui::green);
        selector.strongLitStyle = true;
        selector.underlineMark = true;
        selector.onClick = [this, i] { setSelectedLfoIndex(i, true); };
    }
}

// Command is tested first, so holding it together with Shift gives coral; green needs Shift
// without Command, and cream is the resting colour.
juce::Colour JorvQNTAudioProcessorEditor::titleColourForModifiers(const juce::ModifierKeys& mods)
{
    if (mods.isCommandDown())
        return jorv::qnt::ui::coral;
    if (mods.isShiftDown())
        return jorv::qnt::ui::green;
    return jorv::qnt::ui::cream;
}

void JorvQNTAudioProcessorEditor::updateTitleColourFromModifiers(const juce::ModifierKeys& mods)
{
    const auto colour = titleColourForModifiers(mods);
    // Compares with the colour in effect, so repeated calls with unchanged keys do not touch the
    // label.
    if (titleLabel.findColour(juce::Label::textColourId) != colour)
        titleLabel.setColour(juce::Label::textColourId, colour);
}
