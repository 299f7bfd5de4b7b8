#pragma once

#include "editor/style/ThemePalette.h"
#include "editor/style/UtilityButton.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>

// The overlay in which the user edits the thirteen theme colours: a row per
// slot (caption, swatch, "#RRGGBB" field, reset), the four built-in palettes,
// a hue sweep, and VISUAL, RESET ALL and CLOSE. It never changes a palette
// itself: every edit goes out through the six callbacks, and the editor calls
// refreshFromPalette once it has applied the change. Message thread only.
class JorvQNTEditorTypes::ThemeColoursPanel : public juce::Component, public juce::ChangeListener
{
public:
    struct ColourRow
    {
        juce::Label caption;
        juce::TextEditor hexEditor;
        UtilityButton resetButton { "RST" };
        juce::Rectangle<int> swatchBounds;
        bool valid = true;
    };

    ThemeColoursPanel();
    ~ThemeColoursPanel() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // Shows the current palettes in every row and button.
    void refreshFromPalette();
    // Brings the VISUAL button in line with visualAccessibilityMode.
    void updateVisualAccessButtonPresentation();

    void configureRow(int row);
    void updateRowFromPalette(int row);
    void handleTextChanged(int row);
    void updateEditorColours(int row);
    // Closes an open colour call-out, if any.
    void closeColourSelector();

    std::function<void(jorv::qnt::ui::ColourSlot, juce::Colour)> onSlotColourChanged;
    std::function<void(const jorv::qnt::ui::ThemePalette&)> onPaletteChosen;
    std::function<void(jorv::qnt::ui::ColourSlot)> onSlotReset;
    std::function<void()> onResetAll;
    std::function<void()> onVisualAccessToggled;
    std::function<void()> onClose;

    std::array<ColourRow, jorv::qnt::ui::numColourSlots> rows;
    UtilityButton defButton { "DEF" };
    UtilityButton neonButton { "NEON" };
    UtilityButton oceanButton { "OCEAN" };
    UtilityButton emberButton { "EMBER" };
    juce::Slider hueSlider;
    UtilityButton visualAccessButton { "VISUAL" };
    UtilityButton resetAllButton { "RESET ALL" };
    UtilityButton closeButton { "CLOSE" };
    juce::Component::SafePointer<juce::CallOutBox> activeCallOut;
    int selectedRow = -1;
    double lastHueSweepDegrees = 0.0;
    bool refreshingFromPalette = false;
    bool visualAccessibilityMode = false;

private:
    void applyButtonAccents();
    void choosePalette(const jorv::qnt::ui::ThemePalette& palette);
    void sweepHue();
    void openColourSelector(int row);
    void resetHueSlider();
    void repaintSwatch(int row);

    // The selector inside the open call-out. The box owns it and may outlive
    // this panel until its asynchronous deletion, so the panel stops listening
    // to it before it lets the box go.
    juce::Component::SafePointer<juce::ColourSelector> activeSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ThemeColoursPanel)
};

namespace jorv::qnt::ui
{
// `palette` with the hues of its edges, text, warning and blob colours turned
// by `turns` (a full turn is 1); greys and near-blacks (saturation or
// brightness 0.025 or less) and the five background slots stay as they are.
ThemePalette hueRotatedPalette(const ThemePalette& palette, double turns);
} // namespace jorv::qnt::ui

// Code that names the class through the editor sees the finished editor class.
#include "editor/JorvQNTEditor.h"
