#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Set-up, caption, typed entry, layout and plate of the editor's knobs. The
// knob's own state lives in its component properties; these functions keep
// none. Message thread only.
namespace jorv::qnt::ui
{
// Engaged: the pointer is over or dragging the component (children included),
// or it or a child has keyboard focus.
bool isEngaged(const juce::Component& component);

// Names the knob (caption trimmed, upper case) and stores its face code and
// face options. A default that is not finite leaves the stored default alone.
void configureRotaryFace(juce::Slider& slider, const juce::String& caption, double defaultValue, bool showsNameAtRest,
                         bool usesLargeGlyph);

// The knob's stored face code, trimmed; empty when it has none.
juce::String rotaryFaceNameForSlider(const juce::Slider& slider);

// The colours of a knob's caption that doubles as a typed-entry field: muted
// text at `textAlpha`, and the editing colours of the label and its editor.
void setCaptionColours(juce::Label& label, juce::uint8 textAlpha);

// Styles the caption label of a deep-page knob; it doubles as a typed-entry field.
void configureAdvancedRotaryLabel(juce::Label& label, const juce::String& caption);

// The caption shows the knob's name at rest and its value text while engaged.
void updateAdvancedRotaryLabel(juce::Slider& slider, juce::Label& label);

// Applies the label's typed text to the knob, clamped to its range. The change
// reaches the host as one gesture; empty text or an unchanged value does nothing.
void setAdvancedSliderFromLabel(juce::Slider& slider, juce::Label& label);

// Caption on top, knob square centred in the rest of `bounds`.
void placeAdvancedRotaryControl(juce::Rectangle<int> bounds, juce::Label& label, juce::Slider& slider);

// Refreshes the caption, then paints the group's plate and, while engaged, its focus frame.
void drawAdvancedKnobGroup(juce::Graphics& g, juce::Label& label, juce::Slider& slider);
} // namespace jorv::qnt::ui
