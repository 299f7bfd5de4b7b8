/*
 * Declares a help page and two overlays whose state is public, so the owner sets fields and
 * callbacks directly. HelpPopupOverlay lays out a component it is only pointed to, while
 * PresetLibraryPanel takes its closing by button or Escape from OverlayStandIn and keeps its own
 * preset lists.
 */
#pragma once

#include "editor/EditorTypes.h"
#include "editor/panels/OverlayStandIn.h"
#include "editor/style/UtilityButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The help overlay, the help page and the preset library overlay as the
// editor shell holds and shows them; plain plates until their contents exist.
// Message thread only.

class JorvQNTEditorTypes::HelpPanel : public juce::Component
{
public:
    HelpPanel();
    void paint(juce::Graphics& g) override;
    bool visualAccessibilityMode = false;
};

class JorvQNTEditorTypes::HelpPopupOverlay : public juce::Component
{
public:
    HelpPopupOverlay();
    ~HelpPopupOverlay() override = default;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // A raw pointer the overlay neither creates nor deletes. Null is allowed, and resized() then
    // skips it; reset it before the component it points to is destroyed, or the next resized()
    // uses a dead object.
    juce::Component* content = nullptr;
    // Left empty, it is filled by resized() from the overlay's size.
    juce::Rectangle<int> cardBounds;
    UtilityButton diagnosticsButton { "DIAGNOSTICS" };
    UtilityButton closeButton { "CLOSE" };
    // Both callbacks may stay empty; the buttons check before calling.
    std::function<void()> onClose;
    std::function<void()> onCopyDiagnostics;
    bool visualAccessibilityMode = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HelpPopupOverlay)
};

class JorvQNTEditorTypes::PresetLibraryPanel : public JorvQNTEditorTypes::OverlayStandIn
{
public:
    PresetLibraryPanel();
    ~PresetLibraryPanel() override = default;

    void paint(juce::Graphics& g) override;

    // The library's files, the performance set (padded to 128 slots) and the current preset.
    void setPresetData(std::vector<juce::File> libraryFiles, std::vector<juce::File> setFiles, const juce::File& current);
    void cancelLibraryRename();
    void setPresetGlideLabel(const juce::String& label);

    std::vector<juce::File> presetFiles;
    // Empty until the first setPresetData(), which brings it to 128 entries.
    std::vector<juce::File> performanceSet;
    juce::File currentPreset;
    juce::String glideLabel;
    bool visualAccessibilityMode = false;

    std::function<void(const juce::File&)> onLoadPreset;
    std::function<bool(const juce::File&)> canRenamePreset;
    std::function<bool(const juce::File&, const juce::String&, juce::File&)> onRenamePreset;
    std::function<void(const std::vector<juce::File>&)> onPerformanceSetChanged;
    std::function<void()> onImportPresets;
    std::function<void()> onRescanPresets;
    std::function<void(juce::Component&)> onShowGlideMenu;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetLibraryPanel)
};
