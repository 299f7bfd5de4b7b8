#include "editor/JorvQNTEditor.h"

// A plain placement of the window's parts: the header row, the core band with
// its controls, the readout line under them, and the surface below (the
// creature, or the page tabs with one page and the tap overview). The
// overlays cover the whole editor.

namespace
{
constexpr int margin = 28;
constexpr int headerHeight = 48;
constexpr int coreBandHeight = 320;
constexpr int readoutHeight = 24;
constexpr int deepColumnWidth = 190;

void placeRow(juce::Rectangle<int> area, std::initializer_list<juce::Component*> components, int gap)
{
    if (components.size() == 0)
        return;
    const int width = (area.getWidth() - gap * ((int) components.size() - 1)) / (int) components.size();
    for (auto* component : components)
    {
        component->setBounds(area.removeFromLeft(width));
        area.removeFromLeft(gap);
    }
}
} // namespace

void JorvQNTAudioProcessorEditor::resized()
{
    auto area = getLocalBounds();

    auto header = area.removeFromTop(headerHeight).reduced(margin / 2, 8);
    titleLabel.setBounds(header.removeFromLeft(90));
    versionLabel.setBounds(header.removeFromLeft(50));
    placeRow(header, { &previousPresetButton, &presetBoxButton, &nextPresetButton, &undoButton, &redoButton,
                       &initButton, &saveButton, &randomiseButton, &bpmLabel, &syncButton, &motionRecordButton,
                       &playModeButton, &deepModeButton, &bypassButton, &menuButton },
             4);
    mainModeButton.setBounds(playModeButton.getBounds());

    auto core = area.removeFromTop(coreBandHeight).reduced(margin, 8);
    auto padRow = core.removeFromTop(core.getHeight() / 3);
    placeRow(padRow, { &delayPad, &depthPad, &speedPad, &feedbackPad, &widthPad, &spreadPad, &skewPad }, 8);
    core.removeFromTop(8);
    auto middleRow = core.removeFromTop(core.getHeight() / 2);
    placeRow(middleRow, { &inputMeter, &inputFilterPlane, &mixSlider, &feedbackFilterPlane, &outputMeter }, 8);
    core.removeFromTop(8);
    placeRow(core.removeFromTop(24), { &inputFilterModeLabel, &spreadScopeLabel, &skewScopeLabel, &lowpassValueLabel,
                                       &highpassValueLabel },
             8);

    auto toggleRow = area.removeFromTop(readoutHeight + 8).reduced(margin, 4);
    coreReadoutArea = toggleRow.removeFromLeft(std::min(300, toggleRow.getWidth() / 3));
    toggleRow.removeFromLeft(8);
    placeRow(toggleRow, { &twelveTapButton, &wetSourceButton, &crossFeedbackButton, &driftButton, &feedbackTameButton,
                          &gainCompensationButton },
             6);
    updateCoreReadoutBounds();

    auto surface = area.reduced(margin, 8);
    if (creaturePanel != nullptr)
        creaturePanel->setBounds(surface);

    auto column = surface.removeFromLeft(std::min(deepColumnWidth, surface.getWidth()));
    auto tabs = column.removeFromTop(6 * 30);
    for (auto& tab : pageTabButtons)
        tab.setBounds(tabs.removeFromTop(30).reduced(0, 2));
    if (tapOverviewPanel != nullptr)
        tapOverviewPanel->setBounds(column.reduced(0, 8));

    surface.removeFromLeft(8);
    auto selectors = surface.removeFromTop(28);
    placeRow(selectors.removeFromLeft(std::min(selectors.getWidth(), 6 * 44)),
             { &lfoSelectButtons[0], &lfoSelectButtons[1], &lfoSelectButtons[2], &lfoSelectButtons[3],
               &lfoSelectButtons[4], &lfoSelectButtons[5] },
             4);
    for (auto& page : lfoPanels)
        if (page != nullptr)
            page->setBounds(surface);
    const auto pageArea = surface.withTrimmedTop(-28);
    for (auto* page : std::initializer_list<juce::Component*> { envPanel.get(), morphPanel.get(), kTrackPanel.get(),
                                                                randomPanel.get(), tapPanel.get() })
        if (page != nullptr)
            page->setBounds(pageArea);

    for (auto* overlay : std::initializer_list<juce::Component*> { themeColoursPanel.get(), midiControlPanel.get(),
                                                                   presetLibraryPanel.get() })
        if (overlay != nullptr)
            overlay->setBounds(getLocalBounds().reduced(margin * 2));
    helpPopupOverlay.cardBounds = {};
    helpPopupOverlay.setBounds(getLocalBounds());
    helpPopupOverlay.resized();

    updateActiveModeVisibility();
}
