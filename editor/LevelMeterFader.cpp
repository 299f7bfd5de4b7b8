#include "editor/MainViewControls.h"

#include "editor/style/PopupClick.h"

#include <algorithm>

// The level meter as the fader of its gain: a press or drag sets the value at
// the pointer's height, a double-click returns to the default, a right click
// asks for the assignment menu.

float JorvQNTEditorTypes::LevelMeter::faderValueAt(float y) const
{
    const auto geometry = geometryFor(getWidth(), getHeight());
    if (geometry.width <= 0.0f || geometry.barHeight <= 0.0f)
        return faderValue;
    const float q = (y - geometry.barTop) / geometry.barHeight;
    const float f = q < 0.0f ? 1.0f : 1.0f - std::min(1.0f, q);
    return faderMinimum + (faderMaximum - faderMinimum) * f;
}

void JorvQNTEditorTypes::LevelMeter::mouseDown(const juce::MouseEvent& event)
{
    if (jorv::qnt::ui::isPopupClick(event))
    {
        if (onPopupMenu)
            onPopupMenu(*this);
        return;
    }
    if (onModifierClick && onModifierClick(event))
        return;
    if (! faderEnabled)
        return;
    dragging = true;
    if (onGestureStart)
        onGestureStart();
    if (onValueChange)
        onValueChange(faderValueAt(event.position.y));
}

void JorvQNTEditorTypes::LevelMeter::mouseDrag(const juce::MouseEvent& event)
{
    if (faderEnabled && dragging && onValueChange)
        onValueChange(faderValueAt(event.position.y));
}

void JorvQNTEditorTypes::LevelMeter::mouseUp(const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    if (onGestureEnd)
        onGestureEnd();
}

void JorvQNTEditorTypes::LevelMeter::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (jorv::qnt::ui::isPopupClick(event) || ! faderEnabled)
        return;
    if (onGestureStart)
        onGestureStart();
    if (onValueChange)
        onValueChange(faderDefault);
    if (onGestureEnd)
        onGestureEnd();
}
