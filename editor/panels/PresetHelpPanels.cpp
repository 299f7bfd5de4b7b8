/*
 * Sets up the help page, the help popup and the preset library, and passes button clicks on
 * through optional callbacks. The popup and the library start hidden, so their owner has to show
 * them.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/PresetHelpPanels.h"

#include "editor/panels/PlaceholderPlate.h"
#include "editor/style/ColourAlpha.h"
#include "editor/style/ThemePalette.h"

namespace ui = jorv::qnt::ui;

JorvQNTEditorTypes::HelpPanel::HelpPanel() { setName("HELP"); }

void JorvQNTEditorTypes::HelpPanel::paint(juce::Graphics& g) { ui::drawPlaceholderPlate(g, *this, getName()); }

//==============================================================================
JorvQNTEditorTypes::HelpPopupOverlay::HelpPopupOverlay()
{
    addAndMakeVisible(diagnosticsButton);
    addAndMakeVisible(closeButton);
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    diagnosticsButton.onClick = [this] {
        if (onCopyDiagnostics)
            onCopyDiagnostics();
    };
    setVisible(false);
}

void JorvQNTEditorTypes::HelpPopupOverlay::paint(juce::Graphics& g)
{
    g.fillAll(ui::atAlpha(ui::surface, 0.72f));
}

void JorvQNTEditorTypes::HelpPopupOverlay::resized()
{
    // Only an empty card is worked out here, an eighth in from each edge: 800 by 600 gives 600 by
    // 450 at (100, 75). A card that is already set is kept on later resizes.
    if (cardBounds.isEmpty())
        cardBounds = getLocalBounds().reduced(getWidth() / 8, getHeight() / 8);
    auto card = cardBounds;
    // Taking 8 off each side of the 40-pixel strip leaves a row 24 high.
    auto buttons = card.removeFromBottom(40).reduced(8);
    if (content != nullptr)
        content->setBounds(card);
    closeButton.setBounds(buttons.removeFromRight(96));
    // The slot is 120 wide but the button 112, which leaves an 8-pixel gap to its neighbour.
    diagnosticsButton.setBounds(buttons.removeFromRight(120).withTrimmedRight(8));
}

//==============================================================================
JorvQNTEditorTypes::PresetLibraryPanel::PresetLibraryPanel()
{
    setName("LIBRARY");
    setAlwaysOnTop(true);
    setVisible(false);
}

void JorvQNTEditorTypes::PresetLibraryPanel::paint(juce::Graphics& g) { ui::drawPlaceholderPlate(g, *this, getName()); }

void JorvQNTEditorTypes::PresetLibraryPanel::setPresetData(std::vector<juce::File> libraryFiles,
                                                           std::vector<juce::File> setFiles, const juce::File& current)
{
    presetFiles = std::move(libraryFiles);
    performanceSet = std::move(setFiles);
    // Pads a short set with default juce::File entries and cuts a longer one, so indices 0 to 127
    // exist after each call.
    performanceSet.resize(128);
    currentPreset = current;
    repaint();
}

void JorvQNTEditorTypes::PresetLibraryPanel::cancelLibraryRename() {}

void JorvQNTEditorTypes::PresetLibraryPanel::setPresetGlideLabel(const juce::String& label) { glideLabel = label; }
