/*
 * Edits a low/high pair on a 0 to 127 scale as a bar with two handles, and keeps such bars in step
 * with a lane's sliders. A press records the grabbed part and the starting pair, a drag recomputes
 * the pair from that start, and the result leaves through onChange; the bar writes no parameter
 * itself. In the other direction syncRangeBars copies slider values, the active state and a live
 * marker into the bars without calling onChange. A note bar keeps its low end from being dragged
 * past its high end, while a value bar may be inverted.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/KTrackPanel.h"

#include "editor/style/Fonts.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"

#include <algorithm>
#include <cmath>

namespace
{
using RangeBar = JorvQNTEditorTypes::KTrackPanel::RangeBar;

// Low and high are whole numbers, so a real change is at least 1. The value marker is not rounded,
// and here the threshold spares a repaint for tiny movements.
constexpr float changeThreshold = 0.0001f;
// Pixels to either side of a handle's centre: a handle is drawn 4 px wide but can be grabbed over
// 20 px.
constexpr float handleReach = 10.0f;

// Nearest whole number, halves away from zero, kept on the scale.
float wholeOnScale(float v) { return std::isfinite(v) ? juce::jlimit(0.0f, 127.0f, std::round(v)) : 0.0f; }

bool differs(float a, float b) { return std::abs(a - b) > changeThreshold; }
} // namespace

// These defaults are repeated in mouseDoubleClick, which resets to them; change both places
// together.
RangeBar::RangeBar(Kind kindToUse)
    : kind(kindToUse), lowValue(kindToUse == note ? 36.0f : 0.0f), highValue(kindToUse == note ? 84.0f : 127.0f)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

RangeBar::~RangeBar()
{
    onChange = nullptr;
    onLearnRequest = nullptr;
    onReadout = nullptr;
}

// The scale is inset 7 px at both ends so that a handle at 0 or 127 is still drawn whole. At width
// 141 the inner width is 127, so 60 lands at x = 67. Negative and non-finite values go to the left
// end, values above 127 to the right end.
float RangeBar::xForValue(float v) const
{
    const float innerW = (float) std::max(getWidth() - 14, 0);
    if (! std::isfinite(v) || v < 0.0f)
        return 7.0f;
    return 7.0f + std::min(v, 127.0f) / 127.0f * innerW;
}

// Inverse of xForValue, rounded to a whole value. At width 268 the span is 254, so x = 134 gives
// 0.5 of the scale, 63.5, which rounds to 64.
int RangeBar::valueAtX(float px) const
{
    const int span = getWidth() - 14;
    // Also keeps the division below from meeting a zero or negative span when the bar is very
    // narrow.
    if (span < 2)
        return 0;
    const float fraction = juce::jlimit(0.0f, 1.0f, (px - 7.0f) / (float) span);
    return (int) wholeOnScale(fraction * 127.0f);
}

// Returns 1 for the low handle, 2 for the high one and 3 for the range between them; 0 is kept for
// "no drag". Low is tested first, so it wins where the two reaches overlap. With both ends at the
// same value, the high handle is picked from more than 10 px to the right.
int RangeBar::handleAt(float px) const
{
    const float lowX = xForValue(lowValue), highX = xForValue(highValue);
    if (std::abs(px - lowX) <= handleReach)
        return 1;
    if (std::abs(px - highX) <= handleReach)
        return 2;
    if (px >= std::min(lowX, highX) && px <= std::max(lowX, highX))
        return 3;
    return px < std::min(lowX, highX) ? 1 : 2;
}

// The press only takes a snapshot. Because the drag is measured from the pressed value, grabbing a
// handle off its centre does not make it jump.
void RangeBar::mouseDown(const juce::MouseEvent& event)
{
    dragHandle = handleAt(event.position.x);
    dragStartLow = lowValue;
    dragStartHigh = highValue;
    dragStartValue = (float) valueAtX(event.position.x);
    showReadout(true);
}

// Every step starts from the pair held at the press, not from the last result, so dragging beyond
// a limit and back again recovers the original values.
void RangeBar::mouseDrag(const juce::MouseEvent& event)
{
    if (dragHandle == 0)
        return;
    const float d = (float) valueAtX(event.position.x) - dragStartValue;
    float newLow = dragStartLow, newHigh = dragStartHigh;
    if (dragHandle == 1)
    {
        const float v = wholeOnScale(dragStartLow + d);
        // A note bar's low end stops at the high end: 40 to 60 dragged by +30 gives 60 to 60, not
        // 70 to 60.
        newLow = kind == note ? std::min(v, dragStartHigh) : v;
    }
    else if (dragHandle == 2)
    {
        const float v = wholeOnScale(dragStartHigh + d);
        newHigh = kind == note ? std::max(v, dragStartLow) : v;
    }
    else if (kind == note)
    {
        // Moving the whole range keeps its width at the ends of the scale: 36 to 84 dragged by +60
        // would start at 96, is held at 127 - 48 = 79, and becomes 79 to 127.
        const float span = std::max(dragStartHigh - dragStartLow, 0.0f);
        float s = dragStartLow + d;
        s = s < 0.0f ? 0.0f : std::min(s, 127.0f - span);
        newLow = wholeOnScale(s);
        newHigh = wholeOnScale(newLow + span);
    }
    else
    {
        // The pair may be inverted, so the limits are checked on the smaller and larger value. Low
        // 100 and high 20 dragged by +40 would reach 140; the shift drops to 27 and gives 127 and
        // 47, still inverted and still 80 apart.
        float shift = d;
        const float lower = std::min(dragStartLow, dragStartHigh) + shift;
        const float upper = std::max(dragStartLow, dragStartHigh) + shift;
        if (lower < 0.0f)
            shift -= lower;
        if (upper > 127.0f)
            shift -= upper - 127.0f;
        newLow = wholeOnScale(dragStartLow + shift);
        newHigh = wholeOnScale(dragStartHigh + shift);
    }
    // Several pixels can round to the same value, and such moves must not reach onChange.
    if (! differs(newLow, lowValue) && ! differs(newHigh, highValue))
        return;
    // Stored before the callback, so code run by onChange that reads the bar finds the new pair.
    lowValue = newLow;
    highValue = newHigh;
    if (onChange)
        onChange(lowValue, highValue);
    repaint();
    showReadout(true);
}

void RangeBar::mouseUp(const juce::MouseEvent&)
{
    dragHandle = 0;
    showReadout(false);
}

// On a note bar only the middle resets; at or beyond a handle the double-click asks for note learn
// instead, passing true for the high end. A value bar resets wherever it is hit.
void RangeBar::mouseDoubleClick(const juce::MouseEvent& event)
{
    const int chosen = handleAt(event.position.x);
    if (kind == note && chosen != 3)
    {
        if (onLearnRequest)
            onLearnRequest(chosen == 2);
        return;
    }
    lowValue = kind == note ? 36.0f : 0.0f;
    highValue = kind == note ? 84.0f : 127.0f;
    if (onChange)
        onChange(lowValue, highValue);
    repaint();
    showReadout(false);
}

juce::String RangeBar::rangeText() const
{
    if (kind == note)
        return KTrackPanel::noteName((int) wholeOnScale(lowValue)) + "-" + KTrackPanel::noteName((int) wholeOnScale(highValue));
    return juce::String(juce::roundToInt(lowValue)) + "-" + juce::String(juce::roundToInt(highValue));
}

void RangeBar::showReadout(bool sticky)
{
    if (onReadout)
        onReadout((kind == note ? "NOTE RANGE " : "VALUE RANGE ") + rangeText(), sticky);
}

// Painted back to front: body, scale, range, marker, handles, text. The marker and handles must
// follow the range fill or it would tint them.
void RangeBar::paint(juce::Graphics& g)
{
    using namespace jorv::qnt::ui;
    const int w = getWidth(), h = getHeight();
    // Held at zero so that a bar smaller than its insets never yields a negative size.
    const float innerW = (float) std::max(w - 14, 0), innerH = (float) std::max(h - 14, 0);
    const bool active = laneActive;

    g.setColour(surface.withAlpha((juce::uint8) (active ? 0xd1 : 0xa8)));
    g.fillRoundedRectangle(1.0f, 2.0f, (float) std::max(w - 2, 0), (float) std::max(h - 4, 0), 4.0f);
    const juce::Rectangle<float> frame(1.5f, 2.5f, (float) std::max(w - 3, 0), (float) std::max(h - 5, 0));
    g.setColour(active ? green.withAlpha((juce::uint8) 0xc7) : panelEdge.withAlpha((juce::uint8) 0x9e));
    g.drawRoundedRectangle(frame, 4.0f, active || visualAccessibilityMode ? 1.5f : 1.0f);

    if (kind == value)
    {
        const float cx = 7.0f + innerW / 2.0f;
        g.setColour(coral.withAlpha((juce::uint8) 0x29));
        g.fillRoundedRectangle(7.0f, 7.0f, cx - 7.0f, innerH, 2.5f);
        g.setColour(green.withAlpha((juce::uint8) 0x29));
        g.fillRoundedRectangle(cx, 7.0f, innerW + 7.0f - cx, innerH, 2.5f);
        if (innerH > 0.0f)
        {
            g.setColour(cream.withAlpha((juce::uint8) 0x33));
            g.fillRect((float) juce::roundToInt(cx), 7.0f, 1.0f, innerH);
        }
    }
    else
    {
        for (int n = 0; n <= 127; ++n)
        {
            // Multiples of 12 are the Cs, marked at full height; 1, 3, 6, 8 and 10 are the black
            // keys, marked in the upper half. Note 61 gives 1, a black key.
            const int pitch = n % 12;
            const float x = (float) juce::roundToInt(xForValue((float) n));
            if (pitch == 0 && innerH > 0.0f)
            {
                g.setColour(cream.withAlpha((juce::uint8) 0x29));
                g.fillRect(x, 7.0f, 1.0f, innerH);
            }
            else if ((pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10) && innerH > 2.0f)
            {
                g.setColour(juce::Colours::black.withAlpha((juce::uint8) 0x33));
                g.fillRect(x, 9.0f, 1.0f, innerH / 2.0f - 1.0f);
            }
        }
    }

    const float lowX = xForValue(lowValue), highX = xForValue(highValue);
    const float left = std::min(lowX, highX), right = std::max(lowX, highX);
    // Coral shows an inverted pair. The fill is at least 2 px wide, so an empty range remains
    // visible.
    g.setColour((highValue >= lowValue ? green : coral).withAlpha((juce::uint8) (active ? 0x70 : 0x47)));
    g.fillRoundedRectangle(left, 7.0f, std::max(right - left, 2.0f), innerH, 3.0f);

    if (markerVisible)
    {
        const float mx = xForValue(markerValue);
        g.setColour(mx >= left && mx <= right ? cream.withAlpha((juce::uint8) 0xeb) : yellow.withAlpha((juce::uint8) 0xc2));
        if (h > 10)
            g.fillRect((float) juce::roundToInt(mx), 5.0f, 1.0f, (float) (h - 10));
        if (visualAccessibilityMode)
            g.fillEllipse(mx - 3.0f, 5.0f, 6.0f, 6.0f);
    }

    const auto handleAlpha = (juce::uint8) (active ? 0xeb : 0xb8);
    g.setColour(cream.withAlpha(handleAlpha));
    g.fillRoundedRectangle(lowX - 2.0f, 5.0f, 4.0f, innerH + 4.0f, 1.5f);
    g.setColour((active ? green : muted).withAlpha(handleAlpha));
    g.fillRoundedRectangle(highX - 2.0f, 5.0f, 4.0f, innerH + 4.0f, 1.5f);

    g.setColour(cream.withAlpha((juce::uint8) (active ? 0xf0 : 0xc7)));
    g.setFont(uiFont(11.0f, true));
    g.drawText(rangeText(), juce::Rectangle<float>(7.0f, 0.0f, innerW, (float) std::max(h, 0)), juce::Justification::centred, true);

    if (active && visualAccessibilityMode)
    {
        g.setColour(cream.withAlpha((juce::uint8) 0xe0));
        g.drawRoundedRectangle(frame, 4.0f, 1.8f);
        g.setColour(green.withAlpha((juce::uint8) 0xb8));
        g.drawRoundedRectangle(3.5f, 4.5f, (float) std::max(w - 7, 0), (float) std::max(h - 9, 0), 2.0f, 1.0f);
    }
}

//==============================================================================
void JorvQNTEditorTypes::KTrackPanel::syncRangeBars(int laneIndex)
{
    // An index outside 0 to 3 is moved to the nearest lane.
    const int i = juce::jlimit(0, 3, laneIndex);
    auto& lane = lanes[(size_t) i];
    const auto snapshot = connection.readModulationDisplayBlock();
    const bool active = laneIsActive(i, snapshot);
    const int channelId = lane.channelBox.getSelectedId();
    // Item id 1, like no selection, becomes channel 0, which accepts a note from any channel; id 2
    // becomes channel 1.
    const int channel = channelId > 0 ? channelId - 1 : 0;
    const bool noteVisible = snapshot.lastNoteNumber >= 0 && (channel == 0 || snapshot.lastNoteChannel == channel);
    // The marker shows the note after the lane's transpose: 120 with +12 is held at 127. A hidden
    // marker stays at 0, so unseen notes cause no repaint.
    const float noteMarker = noteVisible ? (float) juce::jlimit(0, 127, snapshot.lastNoteNumber + laneTranspose(i)) : 0.0f;
    const float valueMarker = juce::jlimit(0.0f, 127.0f, snapshot.keyTrackLaneDisplayValues[(size_t) i]);

    const auto follow = [active](RangeBar& bar, const juce::Slider& lowSlider, const juce::Slider& highSlider, bool markerShown,
                                 float marker) {
        // Rounded as the bar's own values are; otherwise a slider at 40.4 would differ from the
        // bar on every call.
        const float low = wholeOnScale((float) lowSlider.getValue());
        const float high = wholeOnScale((float) highSlider.getValue());
        if (differs(low, bar.lowValue) || differs(high, bar.highValue))
        {
            bar.lowValue = low;
            bar.highValue = high;
            bar.repaint();
        }
        if (bar.laneActive != active)
        {
            bar.laneActive = active;
            bar.repaint();
        }
        if (bar.markerVisible != markerShown || differs(bar.markerValue, marker))
        {
            bar.markerVisible = markerShown;
            bar.markerValue = marker;
            bar.repaint();
        }
    };
    follow(lane.noteBar, lane.lowSlider, lane.highSlider, noteVisible, noteMarker);
    follow(lane.valueBar, lane.minSlider, lane.maxSlider, active, valueMarker);
}
