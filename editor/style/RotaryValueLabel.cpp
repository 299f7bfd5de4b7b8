/*
 * Draws a knob's value over its name and fades the value out once the knob is left alone. Mouse
 * events on the label count as touches and are mostly passed on to the slider, so the knob can be
 * turned from its text. A touch stores the time and starts a timer; the timer requests repaints,
 * and paint works out the visibility from the time elapsed. The timer stops when the fade is
 * complete, so an idle label costs no repaints of its own.
 */
#include "editor/style/RotaryValueLabel.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/Fonts.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/PopupClick.h"
#include "editor/style/TextFitting.h"
#include "editor/style/ThemePalette.h"

namespace jorv::qnt::ui
{
namespace
{
constexpr int fadeTimerMs = 33;
constexpr double holdMs = 170.0;
constexpr double fadeMs = 430.0;
} // namespace

// Full while engaged and for 170 ms after the last touch, then linear down to 0 at 600 ms. At 385
// ms it is (600 - 385) / 430 = 0.5.
float rotaryValueVisibility(bool engaged, double msSinceLastTouch) noexcept
{
    if (engaged || msSinceLastTouch <= holdMs)
        return 1.0f;
    return static_cast<float>(juce::jlimit(0.0, 1.0, (holdMs + fadeMs - msSinceLastTouch) / fadeMs));
}

RotaryValueLabel::RotaryValueLabel(juce::Slider& owner) : ownerSlider(owner) {}

RotaryValueLabel::~RotaryValueLabel() = default;

bool RotaryValueLabel::knobEngaged() const
{
    return isEngaged(ownerSlider) || isEngaged(*this);
}

void RotaryValueLabel::touch()
{
    lastInteractionMs = now();
    startTimer(fadeTimerMs);
    repaint();
}

juce::MouseEvent RotaryValueLabel::onSlider(const juce::MouseEvent& event) const
{
    // Converted so that the slider reads positions in its own coordinates and finds itself as the
    // event's component.
    return event.getEventRelativeTo(&ownerSlider);
}

void RotaryValueLabel::mouseEnter(const juce::MouseEvent&)
{
    touch();
}

void RotaryValueLabel::mouseExit(const juce::MouseEvent&)
{
    // Leaving counts as a touch too, so the hold time starts again and the value fades instead of
    // vanishing.
    touch();
}

void RotaryValueLabel::mouseDown(const juce::MouseEvent& event)
{
    touch();
    if (isBeingEdited())
        return;
    if (isPopupClick(event))
    {
        // The pages handle right-clicks on their knobs in the knob's parent.
        if (auto* parent = ownerSlider.getParentComponent())
            parent->mouseDown(onSlider(event));
        return;
    }
    ownerSlider.mouseDown(onSlider(event));
}

void RotaryValueLabel::mouseDrag(const juce::MouseEvent& event)
{
    touch();
    if (isPopupClick(event) || isBeingEdited())
        return;
    ownerSlider.mouseDrag(onSlider(event));
}

void RotaryValueLabel::mouseUp(const juce::MouseEvent& event)
{
    touch();
    if (isPopupClick(event))
        return;
    if (isBeingEdited())
        juce::Label::mouseUp(event);
    else
        ownerSlider.mouseUp(onSlider(event));
}

void RotaryValueLabel::mouseDoubleClick(const juce::MouseEvent& event)
{
    touch();
    if (isPopupClick(event))
        return;
    // Typed entry is always offered here, editable text box or not.
    if (isEnabled())
        showEditor();
}

void RotaryValueLabel::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    touch();
    ownerSlider.mouseWheelMove(onSlider(event), wheel);
}

void RotaryValueLabel::paint(juce::Graphics& g)
{
    const auto face = rotaryFaceNameForSlider(ownerSlider);
    if (isBeingEdited() || face.isEmpty())
    {
        getLookAndFeel().drawLabel(g, *this);
        return;
    }

    const bool showsName = static_cast<bool>(ownerSlider.getProperties()[rotaryShowsNameAtRestProperty]);
    const double nowMs = now();
    const bool engaged = knobEngaged();
    // Moving the time forward while the knob is engaged makes the hold start when engagement ends,
    // not when it began.
    if (engaged)
        lastInteractionMs = nowMs;
    const float V = rotaryValueVisibility(engaged, nowMs - lastInteractionMs);
    const auto accent = ownerSlider.findColour(juce::Slider::rotarySliderFillColourId);

    // Engagement can begin on the slider without any event reaching this label. Starting the timer
    // here makes sure that the fade still runs after such a paint.
    if (V > 0.0f && ! isTimerRunning())
        startTimer(fadeTimerMs);
    if (V <= 0.01f && ! showsName)
        return;

    const int w = getWidth(), h = getHeight();
    g.setColour(atAlpha(surface, 0.30f + 0.18f * V));
    g.fillRoundedRectangle(3.0f, 1.5f, std::max(static_cast<float>(w) - 6.0f, 0.0f), std::max(static_cast<float>(h) - 3.0f, 0.0f), 3.0f);

    const juce::Rectangle<int> textBounds(std::max(w - 2, 0), std::max(h, 0));
    const auto textArea = textBounds.withPosition(1, 0);
    // Name and value cross-fade in the same area: at V = 0.5 the name has alpha 0.36 and the value
    // 0.46. Below one percent either text is skipped.
    if (showsName && 1.0f - V > 0.01f)
    {
        g.setFont(fitFontForText(face, textBounds, 13.5f, 8.5f, true));
        g.setColour(atAlpha(cream.interpolatedWith(accent, 0.18f), 0.72f * (1.0f - V)));
        g.drawText(face, textArea, juce::Justification::centred, false);
    }
    if (V > 0.01f)
    {
        const auto text = getText().toUpperCase();
        g.setFont(fitFontForText(text, textBounds, 12.0f, 7.8f, false));
        g.setColour(atAlpha(cream, 0.92f * V));
        g.drawText(text, textArea, juce::Justification::centred, false);
    }
}

void RotaryValueLabel::timerCallback()
{
    // Requested before the stop check, so the last tick still leads to a paint without the value.
    // That paint finds V at 0 and does not start the timer again.
    repaint();
    if (knobEngaged())
        return;
    if (rotaryValueVisibility(false, now() - lastInteractionMs) <= 0.0f)
        stopTimer();
}

// The caller owns the label, but the label keeps a reference to the slider, so the slider must
// outlive it.
std::unique_ptr<RotaryValueLabel> createRotaryValueLabel(juce::Slider& slider)
{
    auto label = std::make_unique<RotaryValueLabel>(slider);
    label->setJustificationType(juce::Justification::centred);
    label->setBorderSize(juce::BorderSize<int>(0));
    label->setKeyboardType(juce::TextInputTarget::decimalKeyboard);
    label->setFont(uiFont(15.0f, false));

    label->setColour(juce::Label::textColourId, cream);
    // Background and outline are clear at rest because paint fills its own plate, whose opacity
    // follows the fade. The editing colours apply once the text editor is open.
    label->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour(juce::Label::textWhenEditingColourId, cream);
    label->setColour(juce::Label::backgroundWhenEditingColourId, atAlphaByte(surface, 0xEB));
    label->setColour(juce::Label::outlineWhenEditingColourId, atAlphaByte(green, 0xC7));
    // The label's text editor looks its colours up through the label.
    label->setColour(juce::TextEditor::textColourId, cream);
    label->setColour(juce::TextEditor::backgroundColourId, atAlphaByte(surface, 0xEB));
    label->setColour(juce::TextEditor::outlineColourId, atAlphaByte(green, 0xC7));
    label->setColour(juce::TextEditor::highlightColourId, atAlphaByte(green, 0x47));
    return label;
}
} // namespace jorv::qnt::ui
