#include "editor/JorvQNTEditor.h"

#include "editor/UiPreferences.h"
#include "support/SupportFolders.h"

// The editor preferences file: read once when the editor opens, rewritten
// whole after each change the user makes to one of its settings.

juce::File JorvQNTAudioProcessorEditor::uiPreferencesFile() const
{
    return jorv::qnt::support::uiPreferencesFile();
}

// The editor's settings as the file holds them; a file that leaves one out
// keeps the value the editor has.
jorv::qnt::ui::UiPreferences JorvQNTAudioProcessorEditor::uiPreferencesAsTheyStand() const
{
    jorv::qnt::ui::UiPreferences preferences;
    preferences.visualAccessibilityMode = visualAccessibilityMode;
    preferences.presetSlideDurationMs = presetSlideDurationMs;
    preferences.uiMode = uiMode;
    preferences.activeMode = activeMode;
    preferences.selectedLfoIndex = selectedLfoIndex;
    return preferences;
}

void JorvQNTAudioProcessorEditor::saveUiPreferences() const
{
    const auto file = uiPreferencesFile();
    if (file == juce::File())
        return;
    (void) file.getParentDirectory().createDirectory();

    auto preferences = uiPreferencesAsTheyStand();
    const auto text = jorv::qnt::ui::uiPreferencesText(preferences, jorv::qnt::ui::currentPalette());

    // Written next to the file and moved over it, so a reader in another
    // instance never sees half a file. Failures are silent: the editor keeps
    // its settings in memory.
    juce::TemporaryFile temporary(file, juce::TemporaryFile::useHiddenFile);
    if (temporary.getFile().replaceWithText(text, false, false, nullptr))
        (void) temporary.overwriteTargetFileWithTemporary();
}

void JorvQNTAudioProcessorEditor::readUiPreferences()
{
    const auto file = uiPreferencesFile();
    if (file == juce::File() || ! file.existsAsFile())
        return;

    auto preferences = uiPreferencesAsTheyStand();
    std::optional<jorv::qnt::ui::ThemePalette> theme;
    if (! jorv::qnt::ui::readUiPreferencesText(file.loadFileAsString(), preferences, theme))
        return;

    visualAccessibilityMode = preferences.visualAccessibilityMode;
    presetSlideDurationMs = preferences.presetSlideDurationMs;
    uiMode = preferences.uiMode;
    activeMode = preferences.activeMode;
    selectedLfoIndex = preferences.selectedLfoIndex;
    if (theme.has_value())
        jorv::qnt::ui::setCurrentPalette(*theme);
}
