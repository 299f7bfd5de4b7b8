#pragma once

#include "editor/EditorTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's V4 drawing, except for what carries the editor's style: destination
// popup items, horizontal sliders (compact value bar, stereo-width aperture,
// standard bar), rotary knobs, the value box of every slider and the layout
// that puts that box in the middle of a knob. Stateless; every colour comes
// from the palettes or the component's own colours.
class JorvQNTEditorTypes::JorvLookAndFeel : public juce::LookAndFeel_V4
{
public:
    JorvLookAndFeel() = default;
    ~JorvLookAndFeel() override = default;

    void drawPopupMenuItemWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                      const juce::PopupMenu::Item& item, const juce::PopupMenu::Options& options) override;

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Label* createSliderTextBox(juce::Slider& slider) override;

    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JorvLookAndFeel)
};

namespace jorv::qnt::ui
{
// Destination popups indent the per-side destinations: a chorus list (IDs
// above its offset whose destination index is 14 or more) and the envelope
// lists (IDs 58 to 71). `popupComponent` is the combo the popup belongs to,
// or null; separators are never indented.
bool isIndentedDestinationItem(const juce::Component* popupComponent, const juce::PopupMenu::Item& item);
} // namespace jorv::qnt::ui

// Code that names the class through the editor sees the finished editor class.
#include "editor/JorvQNTEditor.h"
