/*
 * Places the square pad, converts between its pixels and the 0..127 value range, and smooths the
 * displayed point's movement. Values grow upwards while pixels grow downwards, so both conversions
 * flip Y. The layout and conversions keep no state; the follower remembers its displayed point and
 * last target between steps.
 */
#include "editor/panels/MorphPadGeometry.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt::ui::morphpad
{
namespace
{
// A non-finite value maps to the centre, so it still yields a drawable pixel.
float unitOf(float value) noexcept
{
    return std::isfinite(value) ? std::clamp(value / 127.0f, 0.0f, 1.0f) : 0.5f;
}

juce::Point<float> clampedToRange(juce::Point<float> p) noexcept
{
    return { std::clamp(p.x, 0.0f, 127.0f), std::clamp(p.y, 0.0f, 127.0f) };
}

// `v` shortened to `cap` when it is longer (and not vanishingly short).
juce::Point<float> limitedTo(juce::Point<float> v, float cap) noexcept
{
    const float length = v.getDistanceFromOrigin();
    if (length > 0.0001f && length > cap)
        return v * (cap / length);
    return v;
}
} // namespace

// At 900 by 600 the side column takes 436, leaving 426 for the pad's column. Two gutters of 53
// leave a span of 320, which fits the room of 498, so the result is x 67, y 68, size 320.
juce::Rectangle<int> padBounds(int width, int height) noexcept
{
    const int contentW = width - 28;
    const int contentH = std::max(height - 24, 0);
    const int headerH = std::min(contentH, 34);
    const int bodyH = contentH - headerH;

    int column = 0, top = 0, room = 0;
    if (contentW >= 18 && bodyH > 44)
    {
        const int sideW = std::min(contentW / 2, 560);
        column = std::max(width - sideW - 38, 0);
        top = 34;
        room = bodyH - 44;
    }
    else
    {
        column = std::max(contentW, 0) - (contentW >= 821 ? 560 : 0);
        top = 12;
        room = bodyH - 22;
    }

    const int leftGutter = std::min(column, 53);
    const int rest = column - leftGutter;
    const int rightGutter = std::min(rest, 53);
    const int span = rest - rightGutter;
    const int size = std::max(std::min(span, room), 150);
    // When height limits the size, the pad moves to the right end of its span: at 900 by 400 the
    // size is 298 and x is 89. The second term stops a pad at the 150 minimum from sliding into
    // the left gutter.
    const int padX = std::max(leftGutter + span + 14 - size, leftGutter + 14);
    return { padX, headerH + top, size, size };
}

// A margin of 6 pixels makes the extreme values easier to reach. The right and bottom edges are
// exclusive.
bool inHitZone(juce::Rectangle<int> pad, juce::Point<float> point) noexcept
{
    const float x0 = (float) pad.getX() - 6.0f, y0 = (float) pad.getY() - 6.0f;
    const float extent = (float) std::max(pad.getWidth() + 12, 0);
    return point.x >= x0 && point.x < x0 + extent && point.y >= y0 && point.y < y0 + extent;
}

// For a pad at (67, 68) of size 320, the pixel (227, 68) gives X 63.5, Y 127. Points in the margin
// clamp to the edge. The size must not be 0; padBounds gives at least 150.
juce::Point<float> valueAt(juce::Rectangle<int> pad, juce::Point<float> point) noexcept
{
    const float size = (float) pad.getWidth();
    const float x = (point.x - (float) pad.getX()) / size * 127.0f;
    const float y = (1.0f - (point.y - (float) pad.getY()) / size) * 127.0f;
    return clampedToRange({ x, y });
}

juce::Point<float> pixelFor(juce::Rectangle<int> pad, juce::Point<float> value) noexcept
{
    const float size = (float) pad.getWidth();
    return { (float) pad.getX() + unitOf(value.x) * size, (float) pad.getY() + size - unitOf(value.y) * size };
}

// Bit 0 selects the X end and bit 1 the Y end, so corner 2 is X 0, Y 127, the top left.
juce::Point<float> cornerPosition(int corner) noexcept
{
    return { (corner & 1) != 0 ? 127.0f : 0.0f, (corner & 2) != 0 ? 127.0f : 0.0f };
}

// Two moves per step: first along with the target, then a share of the remaining gap. If the
// target jumps from 40 to 60 on X, the point goes from 40 to 49, then adds 0.56 of the remaining
// 11 to reach 55.16. With the target at rest, the next step gives about 58.94.
void Follower::update(juce::Point<float> target, bool snap, bool quick) noexcept
{
    target = { std::isfinite(target.x) ? target.x : 63.5f, std::isfinite(target.y) ? target.y : 63.5f };
    target = clampedToRange(target);

    if (! hasDisplayed || snap)
    {
        displayed = lastTarget = target;
        hasDisplayed = hasLastTarget = true;
        return;
    }

    // The target's own move carries the point along, up to 9 per step.
    if (hasLastTarget)
        displayed = clampedToRange(displayed + limitedTo(target - lastTarget, 9.0f));
    lastTarget = target;
    hasLastTarget = true;

    const float distance = displayed.getDistanceFrom(target);
    // Ends the approach exactly on the target; fractional steps alone would keep shrinking without
    // a clear arrival.
    if (distance <= 0.025f)
    {
        displayed = target;
        return;
    }

    // Close to the target a larger share of the gap is covered, which shortens the tail. The cap
    // limits long jumps: beyond a gap of about 28.6, the normal far step stays at 16.
    const bool near = distance <= 8.0f;
    const float factor = quick ? (near ? 0.82f : 0.64f) : (near ? 0.78f : 0.56f);
    const float cap = quick ? (near ? 24.0f : 18.0f) : (near ? 22.0f : 16.0f);
    displayed = clampedToRange(displayed + limitedTo((target - displayed) * factor, cap));
}
} // namespace jorv::qnt::ui::morphpad
