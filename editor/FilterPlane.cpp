/*
 * Translates between pointer positions and a pair of filter edges on a 0 to 127 scale, where x is
 * the place in the range and y the width of the band. handleFor and bandY go from values to pixels
 * and setFromPoint goes back; their exponents are reciprocals (1 / 1.28 = 0.78125), so they have
 * to change together. A press chooses its target once, and each later drag applies to that target
 * until release.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/MainViewControls.h"

#include <cmath>

// The filter planes' drag: which part a press takes (the band, or the edge
// whose handle is near), and the step that turns a pointer position into the
// two edges.

namespace
{
constexpr float plotLeft = 9.0f;
constexpr float handleReach = 14.0f;
} // namespace

JorvQNTEditorTypes::FilterPlane::FilterPlane() : FilterPlane(8.0f, 16.0f, true) {}

// With derivesMode false, dragging leaves filterMode as it was last set from outside.
JorvQNTEditorTypes::FilterPlane::FilterPlane(float top, float verticalMargin, bool derivesMode)
    : plotTop(top), plotMargin(verticalMargin), derivesFilterMode(derivesMode)
{
    setWantsKeyboardFocus(true);
}

// Examples: (100, 20) gives 1, (127, 20) gives 2, and (100, 0) gives 0 because the high-pass edge
// is below both limits.
int JorvQNTEditorTypes::FilterPlane::filterModeFor(float lowpass, float highpass)
{
    if (lowpass <= 125.0f && highpass >= 2.0f)
        return 1;
    return highpass > 0.0001f ? 2 : 0;
}

juce::Rectangle<float> JorvQNTEditorTypes::FilterPlane::plotArea() const
{
    // The 18 leaves the same 9 pixel margin on the right as on the left. A component smaller than
    // its margins gets an empty plot, not a negative one.
    return { plotLeft, plotTop, std::max(0.0f, (float) getWidth() - 18.0f),
             std::max(0.0f, (float) getHeight() - plotMargin) };
}

// A full band of 127 sits at the bottom and a band of 8 at the top; narrower ones stay at the top
// too.
float JorvQNTEditorTypes::FilterPlane::bandY() const
{
    const auto plot = plotArea();
    const float width = lowPass < highPass ? 0.0f : std::min(127.0f, lowPass - highPass);
    const float t = juce::jlimit(0.0f, 1.0f, (127.0f - width) / 119.0f);
    return t <= 0.0001f ? plot.getBottom()
                        : plot.getY() + plot.getHeight() * juce::jlimit(0.0f, 1.0f, 1.0f - std::pow(t, 0.78125f));
}

juce::Point<float> JorvQNTEditorTypes::FilterPlane::handleFor(float value) const
{
    return { plotLeft + juce::jlimit(0.0f, 1.0f, value / 127.0f) * plotArea().getWidth(), bandY() };
}

JorvQNTEditorTypes::FilterPlane::GestureTarget JorvQNTEditorTypes::FilterPlane::targetForPress(juce::Point<float> point) const
{
    const auto lower = handleFor(highPass);
    const auto upper = handleFor(lowPass);
    const float toLower = point.getDistanceFrom(lower);
    const float toUpper = point.getDistanceFrom(upper);
    if (toLower > handleReach && toUpper > handleReach)
        return band;
    // When the distances nearly tie, the side of the midpoint decides. With both handles in one
    // spot, a press to the right takes the upper edge and one to the left the lower, so a closed
    // band can be opened either way.
    if (std::abs(toLower - toUpper) > 0.75f)
        return toLower < toUpper ? lowerEdge : upperEdge;
    return point.x >= (lower.x + upper.x) * 0.5f ? upperEdge : lowerEdge;
}

void JorvQNTEditorTypes::FilterPlane::setFromPoint(juce::Point<float> point, GestureTarget target)
{
    const auto plot = plotArea();
    // An empty plot would mean dividing by zero below; nothing is reported then either.
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;

    const float vx = juce::jlimit(0.0f, 1.0f, (point.x - plotLeft) / plot.getWidth()) * 127.0f;
    float lowpass = lowPass, highpass = highPass;
    // A dragged edge stops at the other one and doesn't push it: with the low-pass at 80, dragging
    // the lower edge to 100 leaves it at 80.
    if (target == lowerEdge)
        highpass = juce::jlimit(0.0f, lowpass, vx);
    else if (target == upperEdge)
        lowpass = std::max(highpass, std::min(127.0f, vx));
    else
    {
        // Height sets the width: 127 at the bottom, 8 at the top.
        const float t = 1.0f - juce::jlimit(0.0f, 1.0f, (point.y - plot.getY()) / plot.getHeight());
        const float width = 127.0f - 119.0f * std::pow(t, 1.28f);
        lowpass = vx + width * 0.5f;
        highpass = vx - width * 0.5f;
        // At either end the band slides and keeps its width: centre 10 with width 40 gives -10 to
        // 30, which becomes 0 to 40.
        if (highpass < 0.0f)
        {
            highpass = 0.0f;
            lowpass = width;
        }
        else if (lowpass > 127.0f)
        {
            highpass -= lowpass - 127.0f;
            lowpass = 127.0f;
        }
    }
    lowpass = juce::jlimit(0.0f, 127.0f, lowpass);
    highpass = juce::jlimit(0.0f, lowpass, highpass);

    const int mode = derivesFilterMode ? filterModeFor(lowpass, highpass) : filterMode;
    if (std::abs(lowpass - lowPass) > 0.0001f || std::abs(highpass - highPass) > 0.0001f || mode != filterMode)
    {
        lowPass = lowpass;
        highPass = highpass;
        filterMode = mode;
        repaint();
    }
    // Called even when nothing moved, so a press without a drag still reports its values.
    if (onValueChange)
        onValueChange(lowpass, highpass);
}

void JorvQNTEditorTypes::FilterPlane::mouseMove(const juce::MouseEvent& event)
{
    // Uses the same reach as targetForPress, so the resize cursor appears where a press would take
    // an edge.
    const bool nearHandle = event.position.getDistanceFrom(handleFor(highPass)) <= handleReach
                         || event.position.getDistanceFrom(handleFor(lowPass)) <= handleReach;
    setMouseCursor(nearHandle ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::DraggingHandCursor);
}

void JorvQNTEditorTypes::FilterPlane::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void JorvQNTEditorTypes::FilterPlane::mouseDown(const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || event.mods.isPopupMenu())
        return;
    // A handler that returns true consumes the press; dragging stays false, so the drag and
    // release that follow are ignored.
    if (onModifierClick && onModifierClick(event))
        return;
    if (isShowing())
        grabKeyboardFocus();
    // Chosen before setFromPoint moves the edges, and then kept, so a drag can't switch handles
    // when they meet.
    gestureTarget = targetForPress(event.position);
    dragging = true;
    repaint();
    // Has to come before the first setFromPoint, so that its value report falls inside the
    // gesture.
    if (onGestureStart)
        onGestureStart();
    setFromPoint(event.position, gestureTarget);
}

void JorvQNTEditorTypes::FilterPlane::mouseDrag(const juce::MouseEvent& event)
{
    if (dragging)
        setFromPoint(event.position, gestureTarget);
}

void JorvQNTEditorTypes::FilterPlane::mouseUp(const juce::MouseEvent&)
{
    // Only a press that began a gesture may end one, which keeps the start and end callbacks
    // paired.
    if (! dragging)
        return;
    dragging = false;
    if (onGestureEnd)
        onGestureEnd();
    repaint();
}
