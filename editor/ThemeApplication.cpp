/*
 * Brings palette and visual-access changes from the colours panel to the live widgets. The panel's
 * colour handlers first edit the current palette, then call applyThemePalette, then save the
 * preferences. applyThemePalette compares the palettes it applied last time with the current ones,
 * remaps the component tree, and then sets what the tree walk cannot work out, such as accent
 * fields and blended colours. Visual access takes a separate path, in which the handler flips the
 * editor's flag and applyVisualAccessibilityMode hands it out.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/CachedPaletteColours.h"
#include "editor/style/DisplayPalette.h"
#include "editor/style/FaceCodes.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/ThemePalette.h"

// A theme change brought to the open editor without rebuilding it: cached
// colours carried over slot by slot, the named header and core widgets
// recoloured, the pages that paint from the palette repainted; the
// visual-access flag copied into every widget that draws with it; and the
// colours panel's handlers.

namespace
{
// Walks the component and its descendants, hidden ones included. Only colours set on a component
// itself are touched; writing an inherited one would pin it there and cut it off from its source.
void remapComponentTree(juce::Component& component, const jorv::qnt::ui::PaletteChange& change)
{
    for (const int id : jorv::qnt::ui::cachedPaletteColourIds)
    {
        if (! component.isColourSpecified(id))
            continue;
        const auto cached = component.findColour(id);
        // The recorded origin goes along with the colour because two slots may share one RGB, and
        // then the colour alone cannot tell which slot to follow.
        const auto remapped
            = jorv::qnt::ui::remappedPaletteColour(cached, jorv::qnt::ui::paletteColourOrigin(component, id), change);
        if (remapped != cached)
            component.setColour(id, remapped);
    }
    for (int i = 0; i < component.getNumChildComponents(); ++i)
        remapComponentTree(*component.getChildComponent(i), change);
}
} // namespace

void JorvQNTAudioProcessorEditor::remapCachedPaletteColours(juce::Component& component,
                                                            const jorv::qnt::ui::ThemePalette& oldRaw,
                                                            const jorv::qnt::ui::ThemePalette& oldDisplay,
                                                            const jorv::qnt::ui::ThemePalette& newRaw,
                                                            const jorv::qnt::ui::ThemePalette& newDisplay)
{
    // The four palettes have one type and are passed by position, so a swapped pair would still
    // compile and remap in the wrong direction.
    remapComponentTree(component, { oldRaw, oldDisplay, newRaw, newDisplay });
}

// The thirteen captions and their knobs, from the theme in force: at
// construction and at every theme change, so both give the same colours.
// Colours taken from a palette slot go through setPaletteColour, so each
// follows its own slot at the next theme change even where two slots share
// one RGB; the accents are blends of slots and are worked out again.
void JorvQNTAudioProcessorEditor::applyCoreControlColours()
{
    using namespace jorv::qnt::ui;
    constexpr bool display = true;
    const auto knobs = captionedKnobs();
    const auto& defaults = coreKnobDefaults();
    // One index walks both lists, so entry i of the defaults must describe knob i, and the
    // defaults must be at least as long as the knobs.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        setCaptionColours(*knobs[i].second, 0xe6);

        // The accent follows the knob's own name, whatever its caption shows now.
        auto& knob = *knobs[i].first;
        const auto accent = coreAccentForLabel(defaults[i].caption);
        knob.setColour(juce::Slider::rotarySliderFillColourId, accent);
        setPaletteColour(knob, juce::Slider::rotarySliderOutlineColourId, ColourSlot::text, display, 0x1f);
        // Mostly cream with 12 percent of the accent mixed in. As a blend it belongs to no single
        // slot, so it is set directly.
        knob.setColour(juce::Slider::thumbColourId, cream.interpolatedWith(accent, 0.12f));
        setPaletteColour(knob, juce::Slider::textBoxTextColourId, ColourSlot::text, display);
    }
}

void JorvQNTAudioProcessorEditor::applyThemePalette()
{
    using namespace jorv::qnt::ui;
    PaletteChange change;
    // The old side comes from the record of what was last applied, because the panel's handlers
    // have already changed currentPalette() by the time this runs.
    change.oldRaw = lastAppliedPalette;
    change.oldDisplay = lastAppliedDisplayPalette;
    // The display palette is derived from the raw one, so it has to be renewed before it is copied
    // into the change below.
    currentDisplayPalette() = contrastSafeDisplayPalette(currentPalette());
    change.newRaw = currentPalette();
    change.newDisplay = currentDisplayPalette();
    // Runs before the explicit settings below, so those have the last word on the widgets they
    // name. The record is updated only afterwards, ready to be the old side of the next change.
    remapCachedPaletteColours(*this, change.oldRaw, change.oldDisplay, change.newRaw, change.newDisplay);
    lastAppliedPalette = change.newRaw;
    lastAppliedDisplayPalette = change.newDisplay;

    constexpr bool display = true;
    setPaletteColour(titleLabel, juce::Label::textColourId, ColourSlot::text, display);
    // Follows the plain title colour set above, so that modifier keys held during the theme change
    // are still taken into account.
    updateTitleColourFromModifiers(realtimeModifiers());
    setPaletteColour(versionLabel, juce::Label::textColourId, ColourSlot::mutedText, display);
    // The accent is a field, not a colour id, so the tree walk does not reach it and it must be
    // assigned and repainted by hand.
    presetBoxButton.accentColour = green;
    presetBoxButton.repaint();

    setPaletteColour(bpmLabel, juce::Label::textColourId, ColourSlot::text, display, 0xdb);
    setPaletteColour(bpmLabel, juce::Label::backgroundColourId, ColourSlot::text, display, 0x0b);
    setPaletteColour(bpmLabel, juce::Label::outlineColourId, ColourSlot::text, display, 0x1a);
    setPaletteColour(bpmLabel, juce::Label::textWhenEditingColourId, ColourSlot::text, display);
    setPaletteColour(bpmLabel, juce::Label::backgroundWhenEditingColourId, ColourSlot::surface, display);
    setPaletteColour(inputFilterModeLabel, juce::Label::textColourId, ColourSlot::text, display);
    applyCoreControlColours();

    playModeButton.accentColour = yellow;
    playModeButton.repaint();
    // The list is explicit: a button added to the header needs an entry here, or it keeps its old
    // accent after a theme change.
    for (auto* button : { &mainModeButton, &deepModeButton, &previousPresetButton, &nextPresetButton, &undoButton,
                          &redoButton, &initButton, &saveButton, &randomiseButton, &menuButton, &syncButton,
                          &motionRecordButton, &bypassButton, &twelveTapButton, &wetSourceButton, &crossFeedbackButton,
                          &driftButton, &feedbackTameButton, &gainCompensationButton })
    {
        button->accentColour = green;
        button->repaint();
    }
    for (auto* row : { &pageTabButtons, &lfoSelectButtons })
        for (auto& button : *row)
        {
            button.accentColour = green;
            button.repaint();
        }

    for (auto& page : lfoPanels)
        if (page != nullptr)
            page->applyThemeAccents();
    if (envPanel != nullptr)
        envPanel->applyThemeAccents();
    if (kTrackPanel != nullptr)
        kTrackPanel->applyThemeAccents();
    if (morphPanel != nullptr)
        morphPanel->applyThemeAccents();

    if (themeColoursPanel != nullptr)
        themeColoursPanel->refreshFromPalette();
    // The list type is spelled out because the three pointers have different types, from which a
    // braced list cannot deduce one.
    for (auto* page : std::initializer_list<juce::Component*> { creaturePanel.get(), tapOverviewPanel.get(), tapPanel.get() })
        if (page != nullptr)
            page->repaint();
    updateUtilityButtonLabels();
    updateMotionStatus();
    updateCoreControlLabels();
    repaint();
}

void JorvQNTAudioProcessorEditor::applyVisualAccessibilityMode()
{
    const bool mode = visualAccessibilityMode;
    // Works for a pointer to any widget with a flag of this name and a repaint, without a common
    // base class. Null is accepted, so pages that do not exist are passed over.
    const auto flagAndRepaint = [mode](auto* widget) {
        if (widget != nullptr)
        {
            widget->visualAccessibilityMode = mode;
            widget->repaint();
        }
    };
    for (auto& page : lfoPanels)
        if (page != nullptr)
        {
            page->visualAccessibilityMode = mode;
            page->motionPlane.visualAccessibilityMode = mode;
            page->motionPlane.repaint();
            page->repaint();
        }
    flagAndRepaint(envPanel.get());
    flagAndRepaint(morphPanel.get());
    if (kTrackPanel != nullptr)
    {
        kTrackPanel->visualAccessibilityMode = mode;
        for (auto& lane : kTrackPanel->lanes)
            for (auto* bar : { &lane.noteBar, &lane.valueBar })
                if (bar->visualAccessibilityMode != mode)
                {
                    bar->visualAccessibilityMode = mode;
                    bar->repaint();
                }
        kTrackPanel->repaint();
    }
    flagAndRepaint(randomPanel.get());
    flagAndRepaint(tapPanel.get());
    flagAndRepaint(tapOverviewPanel.get());
    flagAndRepaint(helpPanel.get());
    // Here an unchanged flag skips the whole block, including the button's new presentation, which
    // must be worked out after the flag is set.
    if (themeColoursPanel != nullptr && themeColoursPanel->visualAccessibilityMode != mode)
    {
        themeColoursPanel->visualAccessibilityMode = mode;
        themeColoursPanel->updateVisualAccessButtonPresentation();
        themeColoursPanel->repaint();
    }
    helpPopupOverlay.visualAccessibilityMode = mode;
    helpPopupOverlay.diagnosticsButton.visualAccessibilityMode = mode;
    helpPopupOverlay.closeButton.visualAccessibilityMode = mode;
    helpPopupOverlay.diagnosticsButton.repaint();
    helpPopupOverlay.closeButton.repaint();
    helpPopupOverlay.repaint();
    flagAndRepaint(creaturePanel.get());

    flagAndRepaint(&inputMeter);
    flagAndRepaint(&outputMeter);
    flagAndRepaint(&feedbackFilterPlane);
    flagAndRepaint(&inputFilterPlane);
    for (auto* pad : { &delayPad, &depthPad, &speedPad, &feedbackPad, &widthPad })
        flagAndRepaint(pad);
    flagAndRepaint(&spreadPad);
    flagAndRepaint(&skewPad);

    // The lambda calls itself through the reference it captures, so it needs a named std::function
    // that stays alive during the walk. Buttons are found by type at any depth below the editor,
    // which spares listing them here.
    std::function<void(juce::Component&)> reachButtons = [mode, &reachButtons](juce::Component& component) {
        if (auto* button = dynamic_cast<UtilityButton*>(&component))
        {
            button->visualAccessibilityMode = mode;
            button->repaint();
        }
        for (int i = 0; i < component.getNumChildComponents(); ++i)
            reachButtons(*component.getChildComponent(i));
    };
    reachButtons(*this);
    repaint();
}

// The panel must exist before this is called, as the pointer is dereferenced unchecked. The
// handlers capture the editor, which therefore has to outlive their use.
void JorvQNTAudioProcessorEditor::wireThemeColoursPanel()
{
    using namespace jorv::qnt::ui;
    auto& panel = *themeColoursPanel;
    // Guards the palette access against a slot number outside the table. In the handlers below an
    // invalid slot changes no colour, yet the palette is still applied and saved.
    const auto validSlot = [](ColourSlot slot) { return (int) slot >= 0 && (int) slot < numColourSlots; };
    panel.onSlotColourChanged = [this, validSlot](ColourSlot slot, juce::Colour colour) {
        if (validSlot(slot))
            colourForSlot(currentPalette(), slot) = colour;
        applyThemePalette();
        saveUiPreferences();
    };
    panel.onPaletteChosen = [this](const ThemePalette& palette) {
        setCurrentPalette(palette);
        applyThemePalette();
        saveUiPreferences();
    };
    panel.onSlotReset = [this, validSlot](ColourSlot slot) {
        // Copies this one slot from the default palette; the other slots keep the user's colours.
        if (validSlot(slot))
            colourForSlot(currentPalette(), slot) = colourForSlot(defaultThemePalette, slot);
        applyThemePalette();
        saveUiPreferences();
    };
    panel.onResetAll = [this] {
        setCurrentPalette(defaultThemePalette);
        applyThemePalette();
        saveUiPreferences();
    };
    panel.onVisualAccessToggled = [this] {
        // Flipped before the call, since applyVisualAccessibilityMode reads the editor's flag and
        // takes no argument.
        visualAccessibilityMode = ! visualAccessibilityMode;
        applyVisualAccessibilityMode();
        saveUiPreferences();
    };
    panel.onClose = [this] {
        closeThemeColoursOverlay();
        repaint();
    };
}
