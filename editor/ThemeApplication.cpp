#include "editor/JorvQNTEditor.h"

#include "editor/CachedPaletteColours.h"
#include "editor/style/DisplayPalette.h"
#include "editor/style/FaceCodes.h"
#include "editor/style/ThemePalette.h"

// A theme change brought to the open editor without rebuilding it: cached
// colours carried over slot by slot, the named header and core widgets
// recoloured, the pages that paint from the palette repainted; the
// visual-access flag copied into every widget that draws with it; and the
// colours panel's handlers.

namespace
{
void remapComponentTree(juce::Component& component, const jorv::qnt::ui::PaletteChange& change)
{
    for (const int id : jorv::qnt::ui::cachedPaletteColourIds)
    {
        if (! component.isColourSpecified(id))
            continue;
        const auto cached = component.findColour(id);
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
    remapComponentTree(component, { oldRaw, oldDisplay, newRaw, newDisplay });
}

void JorvQNTAudioProcessorEditor::applyThemePalette()
{
    using namespace jorv::qnt::ui;
    PaletteChange change;
    change.oldRaw = lastAppliedPalette;
    change.oldDisplay = lastAppliedDisplayPalette;
    currentDisplayPalette() = contrastSafeDisplayPalette(currentPalette());
    change.newRaw = currentPalette();
    change.newDisplay = currentDisplayPalette();
    remapCachedPaletteColours(*this, change.oldRaw, change.oldDisplay, change.newRaw, change.newDisplay);
    lastAppliedPalette = change.newRaw;
    lastAppliedDisplayPalette = change.newDisplay;

    titleLabel.setColour(juce::Label::textColourId, cream);
    updateTitleColourFromModifiers(realtimeModifiers());
    versionLabel.setColour(juce::Label::textColourId, muted);
    presetBoxButton.accentColour = green;
    presetBoxButton.repaint();

    bpmLabel.setColour(juce::Label::textColourId, cream.withAlpha((juce::uint8) 0xdb));
    bpmLabel.setColour(juce::Label::backgroundColourId, cream.withAlpha((juce::uint8) 0x0b));
    bpmLabel.setColour(juce::Label::outlineColourId, cream.withAlpha((juce::uint8) 0x1a));
    bpmLabel.setColour(juce::Label::textWhenEditingColourId, cream);
    bpmLabel.setColour(juce::Label::backgroundWhenEditingColourId, surface);
    inputFilterModeLabel.setColour(juce::Label::textColourId, cream);

    for (const auto& [knob, caption] : captionedKnobs())
    {
        caption->setColour(juce::Label::textColourId, muted.withAlpha((juce::uint8) 0xe6));
        caption->setColour(juce::Label::textWhenEditingColourId, cream);
        caption->setColour(juce::Label::backgroundWhenEditingColourId, surface.withAlpha((juce::uint8) 0xf0));
        caption->setColour(juce::Label::outlineWhenEditingColourId, green.withAlpha((juce::uint8) 0xb8));
        caption->setColour(juce::TextEditor::textColourId, cream);
        caption->setColour(juce::TextEditor::backgroundColourId, surface.withAlpha((juce::uint8) 0xf0));
        caption->setColour(juce::TextEditor::outlineColourId, green.withAlpha((juce::uint8) 0xb8));

        const auto accent = coreAccentForLabel(caption->getText());
        knob->setColour(juce::Slider::rotarySliderFillColourId, accent);
        knob->setColour(juce::Slider::rotarySliderOutlineColourId, cream.withAlpha((juce::uint8) 0x1f));
        knob->setColour(juce::Slider::thumbColourId, cream.interpolatedWith(accent, 0.12f));
        knob->setColour(juce::Slider::textBoxTextColourId, cream);
    }

    playModeButton.accentColour = yellow;
    playModeButton.repaint();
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

    if (themeColoursPanel != nullptr)
        themeColoursPanel->refreshFromPalette();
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
        for (auto& bar : kTrackPanel->rangeBars)
            if (bar.visualAccessibilityMode != mode)
            {
                bar.visualAccessibilityMode = mode;
                bar.repaint();
            }
        kTrackPanel->repaint();
    }
    flagAndRepaint(randomPanel.get());
    flagAndRepaint(tapPanel.get());
    flagAndRepaint(tapOverviewPanel.get());
    flagAndRepaint(helpPanel.get());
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
    flagAndRepaint(&laneRail);
    for (auto* pad : { &delayPad, &depthPad, &speedPad, &feedbackPad, &widthPad })
        flagAndRepaint(pad);
    flagAndRepaint(&spreadPad);
    flagAndRepaint(&skewPad);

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

void JorvQNTAudioProcessorEditor::wireThemeColoursPanel()
{
    using namespace jorv::qnt::ui;
    auto& panel = *themeColoursPanel;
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
        visualAccessibilityMode = ! visualAccessibilityMode;
        applyVisualAccessibilityMode();
        saveUiPreferences();
    };
    panel.onClose = [this] {
        closeThemeColoursOverlay();
        repaint();
    };
}
