/*
 * Turns presses and drags on the plane into edits of the preview settings, and supplies the
 * geometry and phase maths the painting draws with. A left press picks a target, opens a gesture
 * and edits at once; drags repeat the edit and the release closes the gesture. Edits go straight
 * into settings and out through the callbacks, while setValues clamps values from outside before
 * storing them. Hit testing, editing and drawing share one coordinate system.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"

#include "editor/style/MotionStrips.h"
#include "editor/style/PopupClick.h"

#include <cmath>

using LfoPlane = JorvQNTEditorTypes::LfoPanel::LfoMotionPlane;

LfoPlane::LfoMotionPlane() = default;
LfoPlane::~LfoMotionPlane() = default;

void LfoPlane::mouseMove(const juce::MouseEvent&)
{
    if (onHover)
        onHover();
}

void LfoPlane::mouseEnter(const juce::MouseEvent&)
{
    if (onHover)
        onHover();
}

void LfoPlane::mouseDown(const juce::MouseEvent& event)
{
    if (jorv::qnt::ui::isPopupClick(event))
    {
        if (onPopupMenu)
            onPopupMenu(event.getScreenPosition());
        return;
    }
    if (! event.mods.isLeftButtonDown())
        return;

    const auto position = event.position;
    const juce::Rectangle<float> body(3.0f, 2.0f, (float) std::max(getWidth() - 6, 0), (float) std::max(getHeight() - 4, 0));
    // The rectangle matches the body that paint passes to the strip drawing, so the test covers
    // what is shown. A handled clear returns before dragging is set, so the drag and release that
    // follow do nothing.
    const int segment = jorv::qnt::ui::motionClearAffordanceSegmentAtBounds(*this, body, position);
    if (segment >= 0 && onMotionClearSegment && onMotionClearSegment(segment, event.mods))
        return;

    const auto target = targetForPress(position, event.mods);
    if (onGesturePrime && onGesturePrime(target, event.mods))
        return;

    if (isShowing())
        grabKeyboardFocus();
    // The target is kept for the whole drag, so pressing or releasing Shift midway can't move the
    // edit to another parameter.
    dragTarget = target;
    dragging = true;
    if (onGestureStart)
        onGestureStart(target);
    // The press itself already edits.
    setFromPoint(position, target, event.mods);
}

void LfoPlane::mouseDrag(const juce::MouseEvent& event)
{
    if (dragging)
        setFromPoint(event.position, dragTarget, event.mods);
}

void LfoPlane::mouseUp(const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    if (onGestureEnd)
        onGestureEnd(dragTarget);
    repaint();
}

// Arrives after the second release. Its own start and end around the reset;
// the page ignores the start while the second press's gesture is open and
// the end that the closing release repeats.
void LfoPlane::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (jorv::qnt::ui::isPopupClick(event))
        return;
    const auto target = targetForPress(event.position, event.mods);
    if (onGestureStart)
        onGestureStart(target);
    if (target == speedDepthTarget)
        settings.depth = 0.0f;
    else if (target == offsetTarget)
        settings.offset = 0.0f;
    else if (target == offsetPhaseTarget)
        settings.offset = settings.phase = 0.0f;
    if (onValueChange)
        onValueChange(settings.speed, settings.interlace, settings.depth, settings.offset, settings.phase, target);
    if (onGestureEnd)
        onGestureEnd(target);
    repaint();
}

LfoPlane::GestureTarget LfoPlane::targetForPress(juce::Point<float> position, const juce::ModifierKeys& mods) const
{
    if (mods.isShiftDown())
        return offsetPhaseTarget;
    const auto plot = plotArea();
    const float yo = yForValue(settings.offset / 127.0f);
    // The grab zone is larger than the drawn handle: 9 px above and below the offset line,
    // starting 28 px inside the plot's right edge. In a plane 216 px wide it starts at x = 180,
    // while the handle covers 194 to 204.
    if (std::abs(position.y - yo) <= 9.0f && position.x >= 8.0f + plot.getWidth() - 28.0f)
        return offsetTarget;
    return speedDepthTarget;
}

void LfoPlane::setFromPoint(juce::Point<float> position, GestureTarget target, const juce::ModifierKeys&)
{
    const auto plot = plotArea();
    const float plotW = plot.getWidth(), plotH = plot.getHeight();
    if (plotW <= 0.0f || plotH <= 0.0f || target == interlaceTarget)
        return;
    const float x = juce::jlimit(0.0f, 127.0f, (position.x - 8.0f) / plotW * 127.0f);
    // Inverse of yForValue. With a plot 100 px high the centre is y = 55, and a pointer at 31.5
    // gives 23.5 / 47 = 0.5, or 63.5.
    float y = 127.0f * juce::jlimit(-1.0f, 1.0f, (0.5f * plotH + 5.0f - position.y) / (0.47f * plotH));
    // Snaps to exact zero around the centre line; on a 100 px plot the band is about 1.85 px to
    // either side.
    if (! std::isfinite(y) || std::abs(y) <= 5.0f)
        y = 0.0f;

    if (target == speedDepthTarget)
    {
        settings.speed = x;
        settings.depth = y;
    }
    else if (target == offsetTarget)
    {
        settings.offset = y;
    }
    else if (target == offsetPhaseTarget)
    {
        settings.offset = y;
        settings.phase = x;
    }
    repaint();
    if (onValueChange)
        onValueChange(settings.speed, settings.interlace, settings.depth, settings.offset, settings.phase, target);
}

void LfoPlane::setValues(float speed, float interlace, float depth, float offset, float slew, float phase, int wave,
                         int trigger, float multiplierIndex, double tempoBpm, bool sync, int lfoIndex)
{
    const auto limit = [](float v, float lo, float hi) { return std::isfinite(v) ? juce::jlimit(lo, hi, v) : lo; };
    jorv::qnt::ui::LfoPreviewSettings next;
    next.speed = limit(speed, 0.0f, 127.0f);
    next.interlace = limit(interlace, 0.0f, 127.0f);
    next.depth = limit(depth, -127.0f, 127.0f);
    next.offset = limit(offset, -127.0f, 127.0f);
    next.slew = limit(slew, 0.0f, 127.0f);
    next.phase = limit(phase, 0.0f, 127.0f);
    next.multiplierIndex = limit(multiplierIndex, 0.0f, 11.0f);
    next.tempoBpm = std::isfinite(tempoBpm) ? juce::jlimit(20.0, 300.0, tempoBpm) : 120.0;
    next.wave = juce::jlimit(0, 6, wave);
    next.trigger = juce::jlimit(0, 4, trigger);
    next.lfoIndex = juce::jlimit(0, 5, lfoIndex);
    next.sync = sync;

    const auto near = [](double a, double b) { return std::abs(a - b) <= 1.0e-4; };
    const auto& s = settings;
    // Values within 0.0001 of the stored ones cause no repaint. settings is left alone in that
    // case, so small steps in one direction add up until they pass the tolerance.
    if (near(next.speed, s.speed) && near(next.interlace, s.interlace) && near(next.depth, s.depth)
        && near(next.offset, s.offset) && near(next.slew, s.slew) && near(next.phase, s.phase)
        && near(next.multiplierIndex, s.multiplierIndex) && near(next.tempoBpm, s.tempoBpm) && next.wave == s.wave
        && next.trigger == s.trigger && next.lfoIndex == s.lfoIndex && next.sync == s.sync)
        return;
    settings = next;
    repaint();
}

bool LfoPlane::interlaceGateOpenAt(float x) const
{
    return jorv::qnt::ui::lfoInterlaceGateOpenAt(settings, x);
}

float LfoPlane::rawPreviewValueAt(float x, bool includeHold) const
{
    return jorv::qnt::ui::lfoRawPreviewValueAt(settings, x, includeHold);
}

float LfoPlane::oneShotWaveValueAt(float x) const
{
    return jorv::qnt::ui::lfoOneShotWaveValueAt(settings, x);
}

juce::Rectangle<float> LfoPlane::plotArea() const
{
    // These margins are repeated as plain numbers in the hit test, the edit and the two mappings
    // below; changed here alone, the drawing would shift away from the pointer.
    return { 8.0f, 5.0f, (float) std::max(getWidth() - 16, 0), (float) std::max(getHeight() - 10, 0) };
}

float LfoPlane::yForValue(float value) const
{
    const auto plot = plotArea();
    const float y0 = 5.0f + plot.getHeight() / 2.0f;
    // Full scale takes 47% of the plot height to each side: with 100 px, 1 lands at y = 8, 0 at 55
    // and -1 at 102. A value that isn't finite goes to the centre.
    return y0 - 0.47f * plot.getHeight() * juce::jlimit(-1.0f, 1.0f, std::isfinite(value) ? value : 0.0f);
}

float LfoPlane::xForPosition(float t) const
{
    return 8.0f + t * plotArea().getWidth();
}

juce::Point<float> LfoPlane::previewPointForPhase(float phase, bool includeHold) const
{
    using namespace jorv::qnt::ui;
    const float p = lfoPhaseStart(settings);
    const float wrapped = std::isfinite(phase) ? lfoWrap01(phase) : 0.0f;
    // The plot's left edge is the phase start, not phase 0, so the start is taken off first: with
    // a start of 0.25, phase 0.75 lands halfway across.
    const float d = juce::jlimit(0.0f, 1.0f, lfoWrap01(wrapped - p));
    float v = 0.0f;
    // Reads between two neighbouring samples: 5 samples and d = 0.6 give pos 2.4, which is 40% of
    // the way from sample 2 to sample 3. With no samples yet, or with hold included, the value is
    // computed directly.
    if (! includeHold && ! cachedSamples.empty())
    {
        const auto count = (int) cachedSamples.size();
        const float pos = d * (float) (count - 1);
        const int i = juce::jlimit(0, count - 1, (int) std::floor(pos));
        const int j = std::min(i + 1, count - 1);
        const float a = cachedSamples[(size_t) i], b = cachedSamples[(size_t) j];
        v = juce::jlimit(-1.0f, 1.0f, a + (b - a) * (pos - (float) i));
    }
    else
    {
        v = lfoPreviewValue(settings, juce::jlimit(0.0f, 1.0f, lfoWrap01(d + p)), includeHold);
    }
    return { xForPosition(d), yForValue(v) };
}

float LfoPlane::playheadPhase() const
{
    using namespace jorv::qnt::ui;
    const float p = lfoPhaseStart(settings);
    if (live.lfoActive)
        return live.livePhase;
    const double hz = juce::jlimit(0.0, 80.0, lfoPreviewRateHz(settings));
    float estimate = 0.0f;
    if (hz > 1.0e-4)
    {
        // Position within the cycle by the clock: 10.3 s at 2 Hz is 20.6 cycles, so 0.6. The phase
        // start added at the end makes the sweep begin at the plot's left edge.
        const double seconds = (millisecondClock ? millisecondClock() : jorv::qnt::systemMillisecondClock()) / 1000.0;
        estimate = (float) std::fmod(seconds * hz, 1.0);
    }
    else
    {
        estimate = juce::jlimit(0.0f, 1.0f, lfoWrap01(live.livePhase - p));
    }
    return juce::jlimit(0.0f, 1.0f, lfoWrap01(estimate + p));
}
