#pragma once

#include "editor/style/ThemePalette.h"

#include <juce_core/juce_core.h>

#include <optional>

// The editor preferences file's content: how the user left the editor (surface,
// page, LFO, preset glide, visual access) and the theme colours. Pure text
// functions; the editor reads and writes the file (EditorPreferences.cpp).
namespace jorv::qnt::ui
{
struct UiPreferences
{
    bool visualAccessibilityMode = false;
    int presetSlideDurationMs = 0;
    int uiMode = 1;     // 0 main, 1 play, 2 deep
    int activeMode = 0; // deep page 0..5
    int selectedLfoIndex = 0;
};

// The 23 lines of the file, each ending with CR LF.
juce::String uiPreferencesText(const UiPreferences& preferences, const ThemePalette& palette);

// Reads what the text holds into `preferences`, key by key; keys that are
// missing or unusable keep the values given. A theme object gives the default
// palette with the colours it holds. Text that is not a JSON object changes
// nothing and returns false.
bool readUiPreferencesText(const juce::String& text, UiPreferences& preferences, std::optional<ThemePalette>& theme);
} // namespace jorv::qnt::ui
