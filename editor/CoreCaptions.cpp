/*
 * Works out the text, colour and font limit of the core captions and writes them to their labels.
 * updateCoreControlLabels reads the pads, sliders, meters and filter planes, fills one CaptionLook
 * per caption and passes it to writeCaption, which touches the label only where something differs.
 * Pads supply the side and value they show, while plain knobs also count as active as long as
 * dragReadoutSlider points at them. The caption entry code calls this after an accepted edit, so
 * the typed text gives way to the control's real value.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/TextFitting.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/ValueTexts.h"

#include <cmath>

// The core captions: each shows its control's name at rest and, while the
// control or its caption is hovered, dragged or focused, the control's value,
// tinted toward the colour of the side it speaks for. They hold no state of
// their own, so every call works them out afresh and a caption is back to its
// name one tick after the pointer leaves. A caption being typed into is left
// alone, so typing is never disturbed.

namespace
{
namespace ui = jorv::qnt::ui;
using Pad = JorvQNTAudioProcessorEditor::CoreSidePad;

// What one caption should show. The tint and its amount matter only while active is set; a caption
// at rest uses the muted text colour instead.
struct CaptionLook
{
    juce::String text;
    bool active = false;
    juce::Colour tint;
    float tintAmount = 0.24f;
    float maximumFontSize = 11.2f;
};

bool hot(const juce::Component& component) { return component.isMouseOverOrDragging(true); }

bool focus(const juce::Component& component) { return component.hasKeyboardFocus(true); }

// A pad counts as hot by its own enter and exit events as well as by the
// desktop's mouse sources.
bool hot(const Pad& pad) { return pad.isPointerOver(); }

// Scope 1 is the left side and 2 the right; other values get the linked colour, just as scopeTag
// falls back to "L+R" and padValueAt to the linked value.
juce::Colour scopeColour(int scope)
{
    const auto slot = scope == 1 ? ui::ColourSlot::leftBlob : (scope == 2 ? ui::ColourSlot::rightBlob : ui::ColourSlot::linkedBlob);
    return ui::colourForSlot(ui::currentPalette(), slot);
}

const char* scopeTag(int scope) { return scope == 1 ? "L" : (scope == 2 ? "R" : "L+R"); }

// The hovered column while the pointer is over a pad that is not dragging,
// else the pad's own scope.
int shownScope(const Pad& pad)
{
    // During a drag the edited scope wins over the hovered column, so the caption keeps showing
    // the value that is being changed. A hoverScope of -1 means no column is hovered.
    const int scope = pad.hoverScope >= 0 && ! pad.gestureRunning && hot(pad) ? pad.hoverScope : pad.scope;
    return juce::jlimit(0, 2, scope);
}

float padValueAt(const Pad& pad, int scope)
{
    return scope == 1 ? pad.leftValue : (scope == 2 ? pad.rightValue : pad.linkedValue);
}

bool padActive(const Pad& pad, const juce::Label& caption)
{
    // gestureRunning keeps the value on show when a drag carries the pointer off both the pad and
    // its caption.
    return hot(pad) || hot(caption) || focus(pad) || focus(caption) || pad.gestureRunning;
}

// The slider formats a value that need not be its own, so a pad's left or right value reads in the
// same units as the knob.
juce::String valueText(juce::Slider& slider, double value) { return slider.getTextFromValue(value).toUpperCase(); }

void writeCaption(juce::Label& caption, const CaptionLook& look)
{
    if (caption.isBeingEdited())
        return;
    // Two pixels are kept free at each side. The size is held at zero or above, so a label that
    // has no bounds yet does not produce a negative area.
    const juce::Rectangle<int> fitArea { 0, 0, std::max(caption.getWidth() - 4, 0), std::max(caption.getHeight(), 0) };
    const auto font = ui::fitFontForText(look.text, fitArea, look.maximumFontSize, 7.5f, true);
    if (caption.getFont() != font)
        caption.setFont(font);
    // The text is written without a notification, so showing a value does not look like an edit to
    // the label's listeners. The comparisons avoid needless label updates when a refresh finds
    // nothing new.
    if (caption.getText() != look.text)
        caption.setText(look.text, juce::dontSendNotification);
    // An active caption is cream moved part of the way to its tint: at 0.24 it takes 24 percent of
    // the side's colour, which keeps the text bright.
    const auto colour = look.active ? ui::cream.interpolatedWith(look.tint, look.tintAmount)
                                    : ui::atAlphaByte(ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::mutedText), 0xe0);
    if (caption.findColour(juce::Label::textColourId) != colour)
        caption.setColour(juce::Label::textColourId, colour);
}

CaptionLook sidePadCaption(const Pad& pad, juce::Slider& slider, const juce::Label& caption)
{
    CaptionLook look;
    look.active = padActive(pad, caption);
    const int scope = shownScope(pad);
    // With the pointer over the left column this gives "L " and the left value; at rest it gives
    // the caption's own name.
    look.text = look.active ? juce::String(scopeTag(scope)) + " " + valueText(slider, padValueAt(pad, scope))
                            : caption.getName().toUpperCase();
    look.tint = scopeColour(scope);
    return look;
}

// SPREAD and SKEW show the amount -1..1 of the pad's 0..127 value.
CaptionLook tapPadCaption(const Pad& pad, const juce::Label& caption)
{
    CaptionLook look;
    look.active = padActive(pad, caption);
    const int scope = shownScope(pad);
    // 0 becomes -1, 63.5 becomes 0 and 127 becomes 1, so a pad value of 95.25 reads as 0.50.
    float amount = padValueAt(pad, scope) / 63.5f - 1.0f;
    // A NaN would pass through the clamp, because its comparisons are false, so a value that is
    // not finite is shown as 0.
    amount = std::isfinite(amount) ? juce::jlimit(-1.0f, 1.0f, amount) : 0.0f;
    look.text = look.active ? juce::String(scopeTag(scope)) + " " + jorv::qnt::formatFixed(amount, 2)
                            : caption.getName().toUpperCase();
    look.tint = scopeColour(scope);
    return look;
}
} // namespace

void JorvQNTAudioProcessorEditor::updateCoreControlLabels()
{
    // applyCaptionEntry returns at once while this flag is set, so a label change made here cannot
    // be taken for typed input.
    const jorv::qnt::ScopedGuardFlag guard(updatingCoreControlLabels);

    for (const auto& [pad, slider, caption] : { std::tuple<CoreSidePad*, juce::Slider*, juce::Label*> { &delayPad, &delaySlider, &delayCaption },
                                                { &depthPad, &depthSlider, &depthCaption },
                                                { &speedPad, &speedSlider, &speedCaption } })
        writeCaption(*caption, sidePadCaption(*pad, *slider, *caption));

    {
        CaptionLook mix;
        // The readout test keeps the value visible while the readout line still belongs to this
        // fader, even if the pointer has left it.
        mix.active = hot(mixSlider) || hot(mixCaption) || focus(mixSlider) || focus(mixCaption) || dragReadoutSlider == &mixSlider;
        mix.text = mix.active ? valueText(mixSlider, mixSlider.getValue()) : mixCaption.getName().toUpperCase();
        mix.tint = mixSlider.findColour(juce::Slider::rotarySliderFillColourId);
        writeCaption(mixCaption, mix);
    }

    writeCaption(feedbackCaption, sidePadCaption(feedbackPad, feedbackSlider, feedbackCaption));

    {
        // The shared builder supplies the active state and the tint. Only the text is replaced,
        // because the linked width is labelled "WIDTH" rather than "L+R".
        auto width = sidePadCaption(widthPad, widthSlider, widthCaption);
        const int scope = shownScope(widthPad);
        if (width.active)
            width.text = juce::String(scope == 1 ? "L " : (scope == 2 ? "R " : "WIDTH "))
                       + valueText(widthSlider, padValueAt(widthPad, scope));
        else
            width.text = "WIDTH";
        writeCaption(widthCaption, width);
    }

    for (const auto& [meter, slider, caption] : { std::tuple<LevelMeter*, juce::Slider*, juce::Label*> { &inputMeter, &inputSlider, &inputCaption },
                                                  { &outputMeter, &outputGainSlider, &outputCaption } })
    {
        CaptionLook gain;
        gain.active = hot(*meter) || hot(*caption) || focus(*meter) || focus(*caption) || dragReadoutSlider == slider;
        const auto name = caption->getName().toUpperCase();
        // Unlike the mix caption, a gain caption keeps its name in front of the value while
        // active.
        gain.text = gain.active ? name + " " + valueText(*slider, slider->getValue()) : name;
        gain.tint = slider->findColour(juce::Slider::rotarySliderFillColourId);
        writeCaption(*caption, gain);
    }

    writeCaption(spreadCaption, tapPadCaption(spreadPad, spreadCaption));
    writeCaption(skewCaption, tapPadCaption(skewPad, skewCaption));

    const auto rightBlob = ui::colourForSlot(ui::currentPalette(), ui::ColourSlot::rightBlob);
    {
        CaptionLook inputFilter;
        // Either edge of the filter can own the readout line, so both sliders are tested; the text
        // then shows both edges whichever one is moving.
        inputFilter.active = hot(inputFilterPlane) || hot(inputFilterCaption) || focus(inputFilterCaption)
                          || dragReadoutSlider == &inputFilterSlider || dragReadoutSlider == &inputHighpassSlider;
        inputFilter.text = inputFilter.active ? "HP " + valueText(inputHighpassSlider, inputHighpassSlider.getValue()) + " / LP "
                                                    + valueText(inputFilterSlider, inputFilterSlider.getValue())
                                              : inputFilterCaption.getName().toUpperCase();
        inputFilter.tint = rightBlob;
        inputFilter.tintAmount = 0.22f;
        writeCaption(inputFilterCaption, inputFilter);
    }

    // The feedback filter's two values share the low-pass label; the
    // high-pass label stays empty.
    const jorv::qnt::ScopedGuardFlag valueGuard(settingFilterCaptionText);
    {
        CaptionLook feedbackFilter;
        feedbackFilter.active = hot(feedbackFilterPlane) || hot(lowpassValueLabel) || focus(lowpassValueLabel);
        feedbackFilter.text = feedbackFilter.active ? "HP " + valueText(highpassSlider, highpassSlider.getValue()) + " / LP "
                                                          + valueText(lowpassSlider, lowpassSlider.getValue())
                                                    : lowpassValueLabel.getName().toUpperCase();
        feedbackFilter.tint = rightBlob;
        feedbackFilter.tintAmount = 0.20f;
        feedbackFilter.maximumFontSize = 11.0f;
        writeCaption(lowpassValueLabel, feedbackFilter);
    }
    // A label being typed into is left alone here too, since this write does not go through
    // writeCaption.
    if (! highpassValueLabel.isBeingEdited() && highpassValueLabel.getText().isNotEmpty())
        highpassValueLabel.setText({}, juce::dontSendNotification);
}
