/*
 * Replaces the framework slider's press handling with a drag measured from the press point, and
 * lets an owner take a press from either slider. In the first slider a press records the starting
 * value and opens a host gesture, moves compute the value from that start, and a release or cancel
 * goes through endDrag, which closes the gesture. Typed entry runs in a hidden child label that a
 * double-click shows. A suppression flag set on either slider lasts until the next release reaches
 * mouseUp.
 */
#include "editor/style/PrecisionSliders.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/PopupClick.h"
#include "editor/style/ThemePalette.h"

#include <cmath>

using ShiftDoubleClickBypassSlider = JorvQNTAudioProcessorEditor::ShiftDoubleClickBypassSlider;
using TouchPrecisionSlider = JorvQNTAudioProcessorEditor::TouchPrecisionSlider;

namespace jorv::qnt::ui
{
// The result depends on the press value and the whole distance, not on the previous event. On a
// range of 0 to 100 pressed at 20, 45 pixels give 20 + 100 * 45 / 180 = 45; with Shift they give
// 26.25.
double precisionDragValue(double valueAtPress, double minimum, double maximum, double pixels, bool fine) noexcept
{
    constexpr double pixelsPerRange = 180.0;
    const double range = std::max(maximum - minimum, 0.0001);
    const double factor = fine ? 0.25 : 1.0;
    // jlimit needs its bounds in order, so a maximum below the minimum is raised to it and the
    // result is the minimum.
    return juce::jlimit(minimum, std::max(minimum, maximum), valueAtPress + factor * range * pixels / pixelsPerRange);
}
} // namespace jorv::qnt::ui

using namespace jorv::qnt::ui;

//==============================================================================
ShiftDoubleClickBypassSlider::InlineEditorLabel::~InlineEditorLabel() = default;

void ShiftDoubleClickBypassSlider::InlineEditorLabel::editorShown(juce::TextEditor* textEditor)
{
    juce::Label::editorShown(textEditor);
    if (textEditor == nullptr)
        return;
    // At most five characters, signs and digits only: -1200 fits, a decimal point cannot be typed.
    // The label makes a new text editor for each edit, so the limits are set at each showing.
    textEditor->setInputRestrictions(5, "-+0123456789");
    textEditor->selectAll();
}

void ShiftDoubleClickBypassSlider::InlineEditorLabel::editorAboutToBeHidden(juce::TextEditor* textEditor)
{
    juce::Label::editorAboutToBeHidden(textEditor);
    if (onEditorHidden)
        onEditorHidden();
}

//==============================================================================
ShiftDoubleClickBypassSlider::ShiftDoubleClickBypassSlider()
{
    inlineEditor.setJustificationType(juce::Justification::centred);
    inlineEditor.setBorderSize(juce::BorderSize<int>(0));
    inlineEditor.setEditable(false, true, false);

    const auto field = atAlphaByte(surface, 0xF5);
    const auto edge = atAlphaByte(green, 0xD1);
    inlineEditor.setColour(juce::Label::textColourId, cream);
    inlineEditor.setColour(juce::Label::backgroundColourId, field);
    inlineEditor.setColour(juce::Label::outlineColourId, edge);
    inlineEditor.setColour(juce::Label::textWhenEditingColourId, cream);
    inlineEditor.setColour(juce::Label::backgroundWhenEditingColourId, field);
    inlineEditor.setColour(juce::Label::outlineWhenEditingColourId, edge);
    inlineEditor.setColour(juce::TextEditor::textColourId, cream);
    inlineEditor.setColour(juce::TextEditor::backgroundColourId, field);
    inlineEditor.setColour(juce::TextEditor::outlineColourId, edge);
    inlineEditor.setColour(juce::TextEditor::highlightColourId, atAlphaByte(green, 0x52));

    // Typed entry is a gesture of its own; empty text changes nothing.
    inlineEditor.onTextChange = [this] { setAdvancedSliderFromLabel(*this, inlineEditor); };
    inlineEditor.onEditorHidden = [this] { inlineEditor.setVisible(false); };
    // Added without being shown, so it takes no mouse events from the slider between edits.
    addChildComponent(inlineEditor);
}

ShiftDoubleClickBypassSlider::~ShiftDoubleClickBypassSlider()
{
    // A host left inside an open gesture would keep the parameter touched.
    dragGesture.reset();
}

void ShiftDoubleClickBypassSlider::endDrag()
{
    // The flags go first because closing the gesture notifies listeners at once, and they must
    // find the drag over. With no gesture open the reset does nothing.
    dragging = false;
    dragAxisDecided = false;
    dragGesture.reset();
}

void ShiftDoubleClickBypassSlider::cancelDrag()
{
    if (! dragging)
        return;
    // The restored value still arrives as part of the drag.
    dragAxisDecided = false;
    // The notification is synchronous so that listeners hear the restored value before endDrag
    // closes the gesture. The clamp covers a range that changed since the press.
    if (std::abs(getValue() - valueAtDragStart) > 0.000001)
        setValue(juce::jlimit(getMinimum(), getMaximum(), valueAtDragStart), juce::sendNotificationSync);
    endDrag();
}

void ShiftDoubleClickBypassSlider::mouseDown(const juce::MouseEvent& event)
{
    if (mouseEditsSuppressed)
        return;
    if (mouseDownInterceptor && mouseDownInterceptor(event))
        return;
    if (isPopupClick(event) || ! event.mods.isLeftButtonDown())
    {
        cancelDrag();
        return;
    }

    // A press that arrives during a drag starts the drag again; its gesture
    // ends first, so the host never sees two begins in a row.
    endDrag();
    dragging = true;
    dragAxisDecided = ! allowHorizontalDrag;
    dragAxis = 0;
    dragStartPosition = event.position;
    valueAtDragStart = getValue();
    // Opened last: its drag-start notification runs listeners at once, and by then the start value
    // and position are in place.
    dragGesture.emplace(*this);
}

void ShiftDoubleClickBypassSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (mouseEditsSuppressed)
        return;
    // Ctrl is Command on this platform and arms motion recording, so holding
    // it keeps the drag; only the right button cancels.
    if (isPopupClick(event) || ! event.mods.isLeftButtonDown())
    {
        cancelDrag();
        return;
    }
    if (! dragging)
        return;

    // The axis is fixed by the first event at least 2 pixels away in either direction and kept
    // until the drag ends. Moving 3 across and 1 up picks horizontal; equal distances pick
    // vertical.
    if (! dragAxisDecided)
    {
        const float dx = std::abs(event.position.x - dragStartPosition.x);
        const float dy = std::abs(event.position.y - dragStartPosition.y);
        if (dx < 2.0f && dy < 2.0f)
            return;
        dragAxis = dx > dy ? 1 : 0;
        dragAxisDecided = true;
    }

    const double pixels = dragAxis == 1 ? event.position.x - dragStartPosition.x : dragStartPosition.y - event.position.y;
    setValue(precisionDragValue(valueAtDragStart, getMinimum(), getMaximum(), pixels, event.mods.isShiftDown()),
             juce::sendNotificationSync);
}

void ShiftDoubleClickBypassSlider::mouseUp(const juce::MouseEvent& event)
{
    if (mouseEditsSuppressed)
    {
        mouseEditsSuppressed = false;
        cancelDrag();
        return;
    }
    if (isPopupClick(event))
    {
        cancelDrag();
        return;
    }
    if (dragging)
        endDrag();
}

void ShiftDoubleClickBypassSlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mouseEditsSuppressed)
        return;
    if (isPopupClick(event))
    {
        cancelDrag();
        return;
    }
    if (event.mods.isShiftDown())
        return;

    if (doubleClickOpensInlineEditor)
    {
        // The second press of the double-click has already opened a drag; it ends here so that the
        // typed value does not fall inside its gesture.
        endDrag();
        // Filling in the current text must stay silent, or onTextChange would treat it as a typed
        // value.
        inlineEditor.setText(getTextFromValue(getValue()).trim(), juce::dontSendNotification);
        inlineEditor.setVisible(true);
        inlineEditor.toFront(false);
        inlineEditor.showEditor();
        return;
    }
    if (isEnabled())
        juce::Slider::mouseDoubleClick(event);
}

void ShiftDoubleClickBypassSlider::resized()
{
    juce::Slider::resized();
    inlineEditor.setBounds(getLocalBounds().reduced(2));
}

void ShiftDoubleClickBypassSlider::releaseDrag()
{
    if (dragging)
        endDrag();
}

void ShiftDoubleClickBypassSlider::suppressMouseEditsUntilRelease()
{
    // Set before the cancel, whose listeners run synchronously. Call this while a button is down;
    // otherwise the whole next click is ignored, since only a release clears the flag.
    mouseEditsSuppressed = true;
    cancelDrag();
}

//==============================================================================
TouchPrecisionSlider::~TouchPrecisionSlider() = default;

void TouchPrecisionSlider::mouseDown(const juce::MouseEvent& event)
{
    if (suppressUntilMouseUp)
        return;
    // Returning true only keeps this press from the framework. To drop the drag and release too,
    // the owner also sets suppressUntilMouseUp.
    if (mouseDownInterceptor && mouseDownInterceptor(event))
        return;
    juce::Slider::mouseDown(event);
}

void TouchPrecisionSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (suppressUntilMouseUp)
        return;
    // A slider disabled in mid-drag stops following the pointer, while mouseUp still passes the
    // release on so that the framework can finish the drag.
    if (isEnabled())
        juce::Slider::mouseDrag(event);
}

void TouchPrecisionSlider::mouseUp(const juce::MouseEvent& event)
{
    if (suppressUntilMouseUp)
    {
        suppressUntilMouseUp = false;
        return;
    }
    juce::Slider::mouseUp(event);
}
