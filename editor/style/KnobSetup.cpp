/*
 * Sets up an editor knob with its caption, then keeps the pair laid out, painted and open to typed
 * values. Set-up stores the name on the slider and the face options in its component properties;
 * layout and caption refresh read them back, so configureRotaryFace has to come before both. On
 * each paint drawAdvancedKnobGroup refreshes the caption, draws the plate and, while either part
 * is engaged, the focus frame. Typing runs the other way, from the label's text through the
 * slider's own parser into its value.
 */
#include "editor/style/KnobSetup.h"

#include "editor/CachedPaletteColours.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/FaceCodes.h"
#include "editor/style/Fonts.h"
#include "editor/style/TextFitting.h"
#include "editor/style/ThemePalette.h"

#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
constexpr float captionFontSize = 12.5f;

// The group frame around a caption and its knob: their union grown by 8 x 5.
juce::Rectangle<float> groupFrame(juce::Rectangle<int> united)
{
    return united.toFloat().expanded(8.0f, 5.0f);
}

// An empty rectangle still has a position, and getUnion would stretch the result to reach it, so
// an empty side is dropped. With both empty the result is empty too, which drawAdvancedKnobGroup
// tests for.
juce::Rectangle<int> unionOfNonEmpty(juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a.getUnion(b);
}

// Either part counts, so the value stays in the caption while the pointer moves from knob to
// label, or while the label's child editor holds the focus.
bool isGroupEngaged(const juce::Slider& slider, const juce::Label& label)
{
    return isEngaged(slider) || isEngaged(label);
}
} // namespace

bool isEngaged(const juce::Component& component)
{
    return component.isMouseOverOrDragging(true) || component.hasKeyboardFocus(true);
}

void configureRotaryFace(juce::Slider& slider, const juce::String& caption, double defaultValue, bool showsNameAtRest,
                         bool usesLargeGlyph)
{
    // This name doubles as the resting caption, which updateAdvancedRotaryLabel reads back through
    // getName; the face gets the compact form derived from it.
    const auto name = caption.trim().toUpperCase();
    slider.setName(name);
    auto& properties = slider.getProperties();
    properties.set(rotaryFaceNameProperty, compactRotaryFaceName(name));
    properties.set(rotaryShowsNameAtRestProperty, showsNameAtRest);
    properties.set(rotaryUsesLargeGlyphProperty, usesLargeGlyph);
    if (std::isfinite(defaultValue))
        properties.set(rotaryDefaultValueProperty, defaultValue);
}

juce::String rotaryFaceNameForSlider(const juce::Slider& slider)
{
    return slider.getProperties()[rotaryFaceNameProperty].toString().trim();
}

void setCaptionColours(juce::Label& label, juce::uint8 textAlpha)
{
    // Each colour keeps the slot it came from, so a theme change carries it
    // over to that slot's new colour.
    constexpr bool display = true, raw = false;
    setPaletteColour(label, juce::Label::textColourId, ColourSlot::mutedText, display, textAlpha);
    setPaletteColour(label, juce::Label::textWhenEditingColourId, ColourSlot::text, display);
    setPaletteColour(label, juce::Label::backgroundWhenEditingColourId, ColourSlot::surface, display, 0xF0);
    setPaletteColour(label, juce::Label::outlineWhenEditingColourId, ColourSlot::linkedBlob, raw, 0xB8);
    // The label's text editor looks its colours up through its parent, the label.
    setPaletteColour(label, juce::TextEditor::textColourId, ColourSlot::text, display);
    setPaletteColour(label, juce::TextEditor::backgroundColourId, ColourSlot::surface, display, 0xF0);
    setPaletteColour(label, juce::TextEditor::outlineColourId, ColourSlot::linkedBlob, raw, 0xB8);
}

void configureAdvancedRotaryLabel(juce::Label& label, const juce::String& caption)
{
    const auto text = caption.trim().toUpperCase();
    label.setText(text, juce::dontSendNotification);
    label.setName(text);
    label.setJustificationType(juce::Justification::centred);
    label.setFont(uiFont(captionFontSize, true));

    setCaptionColours(label, 0xE0);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);

    // A double-click opens the editor, a single click does not. The last false makes a loss of
    // focus commit the typed text instead of discarding it.
    label.setEditable(false, true, false);
    label.setTooltip(text + "; double-click for exact value");
}

void updateAdvancedRotaryLabel(juce::Slider& slider, juce::Label& label)
{
    // Label::setText closes an open editor and drops its content, so a repaint during typing has
    // to stop here.
    if (label.getWidth() <= 0 || label.getHeight() <= 0 || label.isBeingEdited())
        return;

    const bool engaged = isGroupEngaged(slider, label);
    const auto text = (engaged ? slider.getTextFromValue(slider.getValue()) : slider.getName()).toUpperCase();

    // Name and value text differ in length, so the font is fitted again for whichever one is
    // shown.
    const auto font = fitFontForText(text, { label.getWidth() - 4, label.getHeight() }, captionFontSize, 7.5f, true);
    if (font != label.getFont())
        label.setFont(font);

    label.setText(text, juce::dontSendNotification);
    label.setColour(juce::Label::textColourId,
                    engaged ? cream.interpolatedWith(slider.findColour(juce::Slider::rotarySliderFillColourId), 0.28f)
                            : muted.withAlpha(static_cast<juce::uint8>(0xE0)));
}

void setAdvancedSliderFromLabel(juce::Slider& slider, juce::Label& label)
{
    const auto text = label.getText().trim();
    if (text.isEmpty())
        return;

    const double typed = slider.getValueFromText(text);
    if (! std::isfinite(typed))
        return;
    // NaN compares false with both limits and would pass through jlimit, hence the finite test
    // first. In a range of 0 to 10, a typed 25 becomes 10; if the knob already stands at 10, no
    // gesture is opened.
    const double value = juce::jlimit(slider.getMinimum(), slider.getMaximum(), typed);
    if (value == slider.getValue())
        return;

    // A parameter attachment opens a host gesture only around the slider's drag
    // notifications, so without them a typed value would slip past touch and
    // latch automation.
    const juce::Slider::ScopedDragNotification gesture(slider);
    // The synchronous notification reaches listeners before `gesture` leaves scope, so the change
    // falls between drag start and drag end.
    slider.setValue(value, juce::sendNotificationSync);
}

// A small knob in bounds of 0, 0, 100 x 120 has an inner width of 84. The caption takes 9, 0, 82 x
// 19, the gap 2, and 99 pixels of height remain. The square's side is the least of 99, 84 and 138,
// so the slider lands at 8, 28 with side 84.
void placeAdvancedRotaryControl(juce::Rectangle<int> bounds, juce::Label& label, juce::Slider& slider)
{
    const bool large = static_cast<bool>(slider.getProperties()[rotaryUsesLargeGlyphProperty]);
    const int margin = large ? 0 : 4;
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    const int innerWidth = std::max(w - 8 - 2 * margin, 0);
    const int captionHeight = std::min(std::max(h, 0), 19);
    label.setBounds(x + margin + 5, y, innerWidth < 3 ? 0 : innerWidth - 2, captionHeight);

    int remaining = std::max(h, 0) - captionHeight;
    const int gap = std::min(remaining, 2);
    remaining -= gap;
    const int top = y + captionHeight + gap;
    const int side = std::min({ remaining, innerWidth, large ? 218 : 138 });
    slider.setBounds(x + margin + 4 + (innerWidth - side) / 2, top + (remaining - side) / 2, side, side);
}

void drawAdvancedKnobGroup(juce::Graphics& g, juce::Label& label, juce::Slider& slider)
{
    // The caption is refreshed before anything is painted because child components paint after
    // their parent, so the label then shows the new text in the same pass.
    updateAdvancedRotaryLabel(slider, label);

    const auto labelBounds = label.getBounds();
    const auto sliderBounds = slider.getBounds();
    if (! labelBounds.isEmpty() && ! sliderBounds.isEmpty())
    {
        const auto plate = groupFrame(labelBounds.getUnion(sliderBounds));
        g.setColour(surface.withAlpha(static_cast<juce::uint8>(0x4C)));
        g.fillRoundedRectangle(plate, 5.0f);
        g.setColour(cream.withAlpha(static_cast<juce::uint8>(0x09)));
        g.drawRoundedRectangle(plate.reduced(0.5f), 5.0f, 1.0f);
    }

    if (! isGroupEngaged(slider, label))
        return;
    // The frame needs only one part with an area, whereas the plate above needs both.
    const auto united = unionOfNonEmpty(labelBounds, sliderBounds);
    if (united.isEmpty())
        return;

    const bool active = slider.isMouseButtonDown() || label.isBeingEdited();
    const auto frame = groupFrame(united);
    g.setColour(cream.withAlpha(static_cast<juce::uint8>(active ? 0xE0 : 0x94)));
    g.drawRoundedRectangle(frame.reduced(0.5f), 5.0f, active ? 1.8f : 1.2f);
    g.setColour(slider.findColour(juce::Slider::rotarySliderFillColourId)
                    .withAlpha(static_cast<juce::uint8>(active ? 0xB8 : 0x6B)));
    g.drawRoundedRectangle(frame.reduced(2.5f), 3.0f, 1.0f);
}
} // namespace jorv::qnt::ui
