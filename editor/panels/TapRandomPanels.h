#pragma once

#include "editor/EditorTypes.h"
#include "editor/panels/PlaceholderPlate.h"
#include "plugin/core/EditorConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The tap page, the tap overview graph and the randomiser page as the editor
// shell holds, feeds and shows them; plain plates until their drawing exists.
// Message thread only.

class JorvQNTEditorTypes::TapPanel : public juce::Component, public jorv::qnt::ui::PlaceholderPlateOwner
{
public:
    explicit TapPanel(jorv::qnt::EditorConnection& connectionToUse);
    ~TapPanel() override = default;

    void paint(juce::Graphics& g) override;
    juce::String plateCaption() const override;
    // Selects a tap (clamped to the taps in use), refreshes from a fresh snapshot.
    void selectTap(int tap, bool notify);
    void updateControlsFromSnapshot(const jorv::qnt::TapDisplaySnapshot& snapshot);

    jorv::qnt::EditorConnection& connection;
    int selectedTap = 0;
    jorv::qnt::TapDisplaySnapshot heldSnapshot {};
    bool holdsSnapshot = false;
    jorv::qnt::TapDisplaySnapshot shownSnapshot {};
    bool visualAccessibilityMode = false;
    std::function<void(int tap)> onTapSelected;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TapPanel)
};

class JorvQNTEditorTypes::TapOverviewPanel : public juce::Component, public jorv::qnt::ui::PlaceholderPlateOwner
{
public:
    explicit TapOverviewPanel(jorv::qnt::EditorConnection& connectionToUse);
    ~TapOverviewPanel() override = default;

    void paint(juce::Graphics& g) override;
    juce::String plateCaption() const override { return getName(); }
    void selectTap(int tap, bool notify);

    jorv::qnt::EditorConnection& connection;
    int selectedTap = 0;
    jorv::qnt::TapDisplaySnapshot heldSnapshot {};
    bool holdsSnapshot = false;
    bool visualAccessibilityMode = false;
    std::function<void(int tap)> onTapSelected;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TapOverviewPanel)
};

class JorvQNTEditorTypes::RandomPanel : public juce::Component, public jorv::qnt::ui::PlaceholderPlateOwner
{
public:
    explicit RandomPanel(jorv::qnt::EditorConnection& connectionToUse);
    ~RandomPanel() override = default;

    void paint(juce::Graphics& g) override;
    juce::String plateCaption() const override { return getName(); }
    void updateRandomiseReadout();
    void updatePrecludeButtons();

    jorv::qnt::EditorConnection& connection;
    juce::Slider amountRotary, seedRotary, orderRotary, chaosRotary;
    juce::String randomiseReadout;
    std::array<bool, 23> shownLocks {};
    bool visualAccessibilityMode = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RandomPanel)
};

namespace jorv::qnt::ui
{
// The selected tap kept within 0..11 and within the taps in use: three per
// side, or six with twelve taps; a tap beyond them moves to its side's last
// tap in use.
int clampTapToActiveTaps(int tap, bool twelveTaps) noexcept;
} // namespace jorv::qnt::ui
