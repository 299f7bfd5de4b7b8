/*
 * A left press stores its side, raises the running flag, reports the gesture start and then passes
 * through the drag handler, so a plain click already sets a value. Release clears the flag and
 * reports the end for that same side. Popup clicks start no drag, and hover and exit reports are
 * held back while one runs.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/MainViewControls.h"

#include "editor/style/PopupClick.h"

// The width-lane rail's drag: a press picks the lane by its half and keeps it
// until release; the height sets the lane value.

namespace
{
constexpr float railInset = 4.0f;
}

int JorvQNTEditorTypes::LaneRailControl::sideForPosition(float x) const
{
    return x * 2.0f < (float) getWidth() ? 0 : 1;
}

float JorvQNTEditorTypes::LaneRailControl::valueAt(float y) const
{
    // The inset is taken off both ends. At height 108 the track is 100, so y 54 gives 0.5 and the
    // value 63.5, while y 104 or more gives 0. With no track left, the lane keeps its value and
    // the division is skipped.
    const float track = (float) getHeight() - 2.0f * railInset;
    if (track <= 0.0f)
        return dragSide == 0 ? leftLane : rightLane;
    return juce::jlimit(0.0f, 1.0f, ((float) getHeight() - railInset - y) / track) * 127.0f;
}

void JorvQNTEditorTypes::LaneRailControl::mouseDown(const juce::MouseEvent& event)
{
    if (jorv::qnt::ui::isPopupClick(event))
    {
        if (onPopupMenu)
            onPopupMenu(sideForPosition(event.position.x), *this);
        return;
    }
    if (! event.mods.isLeftButtonDown() || dragRunning)
        return;
    dragSide = sideForPosition(event.position.x);
    dragRunning = true;
    if (onGestureStart)
        onGestureStart(dragSide);
    mouseDrag(event);
}

void JorvQNTEditorTypes::LaneRailControl::mouseDrag(const juce::MouseEvent& event)
{
    if (! dragRunning)
        return;
    const float v = valueAt(event.position.y);
    (dragSide == 0 ? leftLane : rightLane) = v;
    repaint();
    if (onValueChange)
        onValueChange(dragSide, v);
}

void JorvQNTEditorTypes::LaneRailControl::mouseUp(const juce::MouseEvent&)
{
    if (! dragRunning)
        return;
    dragRunning = false;
    repaint();
    if (onGestureEnd)
        onGestureEnd(dragSide);
}

void JorvQNTEditorTypes::LaneRailControl::mouseMove(const juce::MouseEvent& event)
{
    if (! dragRunning && onHover)
        onHover(sideForPosition(event.position.x));
}

void JorvQNTEditorTypes::LaneRailControl::mouseExit(const juce::MouseEvent&)
{
    if (! dragRunning && onLabelsChanged)
        onLabelsChanged();
}
