#include "editor/JorvQNTEditor.h"
#include "editor/MainViewControls.h"

#include "editor/style/PopupClick.h"

#include <algorithm>

// The level meter as the fader of its gain: a press or drag sets the value at
// the pointer's height, a double-click returns to the default, a right click
// asks for the assignment menu.

float JorvQNTEditorTypes::LevelMeter::faderValueAt(float y) const
{
    // The bar area starts below the lamp row and its gap.
    const float width = std::max((float) getWidth() - 1.0f, 0.0f);
    const float height = std::max((float) getHeight(), 0.0f);
    const float column = (width - 2.0f) / 2.0f;
    const float lamp = std::min(6.0f, column);
    const float lampRow = std::min(lamp, height);
    const float gap = std::min(4.0f, height - lampRow);
    const float barTop = lampRow + gap;
    const float barHeight = height - lampRow - gap;
    if (width <= 0.0f || barHeight <= 0.0f)
        return gain.value;
    const float q = (y - barTop) / barHeight;
    const float f = q < 0.0f ? 1.0f : 1.0f - std::min(1.0f, q);
    return gain.minimum + (gain.maximum - gain.minimum) * f;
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
    if (! gain.shown)
        return;
    dragging = true;
    if (onGestureStart)
        onGestureStart();
    if (onValueChange)
        onValueChange(faderValueAt(event.position.y));
}

void JorvQNTEditorTypes::LevelMeter::mouseDrag(const juce::MouseEvent& event)
{
    if (gain.shown && dragging && onValueChange)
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
    if (jorv::qnt::ui::isPopupClick(event) || ! gain.shown)
        return;
    if (onGestureStart)
        onGestureStart();
    if (onValueChange)
        onValueChange(gain.defaultValue);
    if (onGestureEnd)
        onGestureEnd();
}
