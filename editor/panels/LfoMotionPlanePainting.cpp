/*
 * Paints the plane in two stages, so that a moving playhead doesn't cost a full redraw. paint
 * keeps the slow-changing picture in an image layer and has paintCycle rebuild it when the key
 * differs; playhead, speed/depth handle and motion strip are drawn afresh on each call. paintCycle
 * fills the sample buffers, paintCurve builds curvePath, and paintPlayhead uses both for its dots
 * and its glow, so it has to run after the layer is up to date.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/MotionStrips.h"
#include "editor/style/ThemePalette.h"

#include <cmath>

// The picture of one LFO cycle: frame, offset line and handle, held shape,
// interlace gates, the curve (RND as a stair), phase-start marker, playhead,
// flash and mark, speed/depth handle and the motion strip.
namespace
{
using jorv::qnt::ui::atAlpha;
using jorv::qnt::ui::atAlphaByte;

juce::Colour lfoDisplayText()
{
    return jorv::qnt::ui::colourForSlot(jorv::qnt::ui::currentDisplayPalette(), jorv::qnt::ui::ColourSlot::text);
}

juce::Colour lfoDisplaySurface()
{
    return jorv::qnt::ui::colourForSlot(jorv::qnt::ui::currentDisplayPalette(), jorv::qnt::ui::ColourSlot::surface);
}

void lfoStrokeCurved(juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// Exact comparison is enough, as the key holds copies of the inputs and not recomputed values. A
// new input to paintCycle or paintCurve needs a place both here and in currentPictureKey,
// otherwise the old layer stays on screen.
bool JorvQNTEditorTypes::LfoPanel::LfoMotionPlane::PictureKey::operator==(const PictureKey& o) const noexcept
{
    const auto& a = settings;
    const auto& b = o.settings;
    return a.speed == b.speed && a.interlace == b.interlace && a.depth == b.depth && a.offset == b.offset
           && a.slew == b.slew && a.phase == b.phase && a.multiplierIndex == b.multiplierIndex && a.tempoBpm == b.tempoBpm
           && a.wave == b.wave && a.trigger == b.trigger && a.lfoIndex == b.lfoIndex && a.sync == b.sync
           && width == o.width && height == o.height && scale == o.scale && accessible == o.accessible
           && dragging == o.dragging && dragTarget == o.dragTarget && triggeredMode == o.triggeredMode
           && raw == o.raw && display == o.display;
}

JorvQNTEditorTypes::LfoPanel::LfoMotionPlane::PictureKey
JorvQNTEditorTypes::LfoPanel::LfoMotionPlane::currentPictureKey(float scale) const
{
    // The palettes are in the key because the colour helpers above look them up while painting;
    // without them a theme change would leave old colours in the layer. Of the live state only
    // triggeredMode is included, since paintCycle draws its brackets from it; phase, flash and
    // held value belong to paintPlayhead and would force needless rebuilds.
    return { settings, getWidth(), getHeight(), scale, visualAccessibilityMode, dragging, dragTarget, live.triggeredMode,
             jorv::qnt::ui::currentPalette(), jorv::qnt::ui::currentDisplayPalette() };
}

void JorvQNTEditorTypes::LfoPanel::LfoMotionPlane::paintCycle(juce::Graphics& g)
{
    using namespace jorv::qnt::ui;
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<float> body(3.0f, 2.0f, (float) std::max(w - 6, 0), (float) std::max(h - 4, 0));

    const auto text = lfoDisplayText();
    const auto plot = plotArea();
    const float plotX = plot.getX(), plotY = plot.getY(), plotW = plot.getWidth(), plotH = plot.getHeight();
    const float plotRight = plot.getRight(), plotBottom = plot.getBottom();
    const float y0 = 5.0f + plotH / 2.0f;
    const float pw = std::max(plotW, 1.0f);
    // Fades the drawing on a narrow plot: 200 px gives about 0.98, 4 px gives 0.5, and the floor
    // of 0.34 holds below about 2 px. pw is at least 1, so an empty plot doesn't divide by zero.
    const float aw = juce::jlimit(0.34f, 1.0f, 1.0f / (1.0f + 4.0f / pw));
    const auto& s = settings;
    const auto curve = s.depth < 0.0f ? coral : lfoBlue.interpolatedWith(green, 0.22f);
    const auto offsetColour = s.offset < 0.0f ? coral : green;
    const bool hold = s.trigger == lfoHoldTrigger;
    const float holdFactor = hold ? (visualAccessibilityMode ? 0.62f : 0.46f) : 1.0f;
    const bool offsetDrag = dragging && (dragTarget == offsetTarget || dragTarget == offsetPhaseTarget);
    const bool phaseDrag = dragging && dragTarget == offsetPhaseTarget;
    const float p = lfoPhaseStart(s);

    // Frame.
    g.setColour(atAlphaByte(lfoDisplaySurface(), 0x57));
    g.fillRoundedRectangle(body, 6.0f);
    g.setColour(atAlphaByte(text, 0x0e));
    g.drawRoundedRectangle(3.5f, 2.5f, (float) std::max(w - 7, 0), (float) std::max(h - 5, 0), 6.0f, 1.0f);
    g.setColour(atAlphaByte(lfoDisplaySurface().brighter(0.04f), 0x85));
    g.fillRoundedRectangle(plot, 5.0f);

    // Centre line, offset line and handle.
    g.setColour(atAlphaByte(text, 0x1c));
    g.drawLine(plotX + 4.0f, y0, plotRight - 4.0f, y0, 1.0f);
    const float yo = yForValue(s.offset / 127.0f);
    // An offset within about 1.27 of zero draws faint, as its line then nearly covers the centre
    // line. A drag keeps it bright, so it doesn't dim while passing zero.
    g.setColour(atAlphaByte(offsetColour, std::abs(s.offset / 127.0f) > 0.01f || offsetDrag ? 0x85 : 0x33));
    g.drawLine(plotX + 4.0f, yo, plotRight - 4.0f, yo, offsetDrag ? 2.1f : 1.15f);
    g.setColour(atAlphaByte(offsetColour, offsetDrag ? 0xe0 : 0x8a));
    g.fillRoundedRectangle(plotRight - 14.0f, yo - 4.0f, 10.0f, 8.0f, 2.5f);

    // Has to come before the held shape and paintCurve, which take their point counts from these
    // buffers. Since it runs only on a rebuild, previewPointForPhase later reads samples that
    // belong to the picture in the layer.
    lfoPreviewSamples(s, plotW, rawSamples, cachedSamples);

    // The shape a holding LFO samples from, faint.
    if (hold && s.wave != lfoRndWave)
    {
        const int n = (int) rawSamples.size() - 1;
        // Half the curve's resolution but at least 128 segments: n = 600 gives 300, n = 200 gives
        // 128.
        const int nh = n / 2 > 128 ? n / 2 : 128;
        juce::Path held;
        for (int j = 0; j <= nh; ++j)
        {
            const float t = (float) j / (float) nh;
            const juce::Point<float> point(xForPosition(t), yForValue(lfoPreviewValue(s, juce::jlimit(0.0f, 1.0f, lfoWrap01(t + p)), true)));
            j == 0 ? held.startNewSubPath(point) : held.lineTo(point);
        }
        g.setColour(atAlphaByte(curve, 0x4c));
        lfoStrokeCurved(g, held, 1.1f);
        g.setColour(atAlphaByte(text, 0x6b));
        for (const float t : { 0.2f, 0.4f, 0.6f, 0.8f })
        {
            const float y = yForValue(lfoPreviewValue(s, juce::jlimit(0.0f, 1.0f, lfoWrap01(t + p)), true));
            g.fillEllipse(xForPosition(t) - 1.75f, y - 1.75f, 3.5f, 3.5f);
        }
    }

    // Interlace gates: the closed half of each gate period tinted.
    if (s.interlace > 0.0f)
    {
        // The count can be fractional. With c = 2.5 there are 3 periods: bands run from 0.2 to 0.4
        // and from 0.6 to 0.8 of the width, and the third would begin at 1.0, so the loop stops.
        // With c = 2.8 the third begins at about 0.89 and is cut at the right edge.
        const double c = std::max(lfoInterlaceGateCount(s), 1.0);
        const float b = dragging ? (dragTarget == interlaceTarget ? 0.16f : 0.1f) : 0.1f;
        const float a1 = juce::jlimit(0.1f, 0.34f, 0.22f * s.interlace / 127.0f + b);
        const int periods = std::max((int) std::min(std::ceil(c), 8192.0), 1);
        for (int k = 0; k < periods; ++k)
        {
            if ((k + 0.5) / c >= 1.0)
                break;
            const float xB = plotX + plotW * (float) std::min(1.0, (k + 0.5) / c);
            const float xA = plotX + plotW * (float) std::min(1.0, (k + 1.0) / c);
            // Bands of half a pixel or less are skipped. On a 200 px plot a full band is 100 / c
            // px wide, so from c = 200 up no gates are drawn.
            if (xA - xB <= 0.5f)
                continue;
            g.setColour(atAlpha(yellow, a1));
            g.fillRect(xB, plotY + 4.0f, xA - xB, plotH - 8.0f);
            g.setColour(atAlpha(yellow, std::min(0.2f + a1, 0.7f)));
            g.drawLine(xB, plotY + 5.0f, xB, plotBottom - 5.0f, 0.85f + 1.1f * s.interlace / 127.0f);
        }
    }

    paintCurve(g, curve, holdFactor);

    // Phase-start marker.
    {
        // The marker shows the wave's value at the start of the cycle, drawn 5 px inside the left
        // edge. RND is read through its step function, not the general preview.
        const float vs = s.wave == lfoRndWave ? lfoRndStepValue(s, lfoWrap01(p), true) : lfoPreviewValue(s, lfoWrap01(p), true);
        const float ys = yForValue(vs);
        const float am = s.phase > 0.001f || phaseDrag ? 1.0f : 0.46f;
        g.setColour(atAlpha(yellow.interpolatedWith(curve, 0.32f), am * (phaseDrag ? 0.78f : 0.46f)));
        // The tick reaches 8 px to either side of the value but is cut 5 px inside the plot: at
        // full scale on a 100 px plot ys is 8, so it runs from 10 to 16.
        g.drawLine(plotX + 5.0f, std::max(ys - 8.0f, plotY + 5.0f), plotX + 5.0f, std::min(ys + 8.0f, plotBottom - 5.0f),
                   phaseDrag ? 1.7f : 1.15f);
        const float d = phaseDrag ? 7.0f : 5.4f;
        g.setColour(atAlpha(text, am * (phaseDrag ? 0.78f : 0.5f)));
        g.fillEllipse(plotX + 5.0f - d / 2.0f, ys - d / 2.0f, d, d);
    }

    // Cycle brackets of a triggered LFO.
    if (live.triggeredMode)
    {
        g.setColour(atAlpha(text, (visualAccessibilityMode ? 0.16f : 0.075f) * juce::jlimit(0.42f, 1.0f, 0.18f + aw)));
        for (const float x : { plotX, plotRight })
        {
            g.drawLine(x, plotY + 6.0f, x, plotY + 14.0f, 1.0f);
            g.drawLine(x, plotBottom - 14.0f, x, plotBottom - 6.0f, 1.0f);
        }
    }

}

void JorvQNTEditorTypes::LfoPanel::LfoMotionPlane::paint(juce::Graphics& g)
{
    using namespace jorv::qnt::ui;
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<float> body(3.0f, 2.0f, (float) std::max(w - 6, 0), (float) std::max(h - 4, 0));
    if (body.getWidth() <= 0.0f || body.getHeight() <= 0.0f)
        return;

    const auto text = lfoDisplayText();
    const auto plot = plotArea();
    const float plotX = plot.getX(), plotY = plot.getY(), plotW = plot.getWidth(), plotBottom = plot.getBottom();
    const auto& s = settings;
    const auto curve = s.depth < 0.0f ? coral : lfoBlue.interpolatedWith(green, 0.22f);

    // The cycle (frame to cycle brackets) changes only with the settings, the
    // size, the theme and the drag; it is drawn once into a layer and the
    // playhead runs over it.
    const float scale = std::max(g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    const auto key = currentPictureKey(scale);
    if (! cycleLayer.isValid() || ! (key == pictureKey))
    {
        // The layer is sized in physical pixels, so it stays sharp on a scaled display: 201 px at
        // scale 1.5 gives 302. paintCycle still draws in component coordinates; the transform
        // scales up and the draw below scales back.
        cycleLayer = juce::Image(juce::Image::ARGB, std::max(1, (int) std::ceil((float) w * scale)),
                                 std::max(1, (int) std::ceil((float) h * scale)), true);
        juce::Graphics layer(cycleLayer);
        layer.addTransform(juce::AffineTransform::scale(scale));
        paintCycle(layer);
        // The glow is a stroke of curvePath, which paintCycle has just rebuilt, so the old image
        // must go; paintPlayhead makes a new one when it needs it.
        glowLayer = {};
        pictureKey = key;
    }
    g.drawImageTransformed(cycleLayer, juce::AffineTransform::scale(1.0f / scale));

    paintPlayhead(g, curve);

    // Speed/depth handle.
    {
        const bool speedDepthDrag = dragging && dragTarget == speedDepthTarget;
        // Uses the scales that setFromPoint reads, so the handle follows the pointer during a
        // drag, apart from the snap to zero depth and the limits at the ends of the ranges.
        const float xs = plotX + juce::jlimit(0.0f, 1.0f, s.speed / 127.0f) * plotW;
        const float yd = yForValue(s.depth / 127.0f);
        g.setColour(atAlphaByte(text, speedDepthDrag ? 0xc7 : 0x70));
        g.drawLine(xs, plotY + 4.0f, xs, plotBottom - 4.0f, 1.0f);
        g.setColour(atAlphaByte(curve, speedDepthDrag ? 0xe6 : 0x9e));
        g.fillEllipse(xs - 4.5f, yd - 4.5f, 9.0f, 9.0f);
    }

    if (visualAccessibilityMode)
    {
        g.setColour(atAlphaByte(text, dragging ? 0xe0 : 0x94));
        g.drawRoundedRectangle(2.5f, 1.5f, (float) std::max(w - 5, 0), (float) std::max(h - 3, 0), 6.0f, dragging ? 1.8f : 1.2f);
        g.setColour(atAlphaByte(text, dragging ? 0xb8 : 0x6b));
        g.drawRoundedRectangle(4.5f, 3.5f, (float) std::max(w - 9, 0), (float) std::max(h - 7, 0), 4.0f, 1.0f);
    }

    // Motion strip: SPEED, OFFSET and DEPTH lanes, or the single strip.
    if ((int) getProperties()[motionIndicatorLaneMaskProperty] != 0)
    {
        const float W = (float) std::max(w - 6, 0), H = (float) std::max(h - 4, 0);
        // Three lanes share the body less 7 px at each end and two 2 px gaps: for W = 200 each is
        // 182 / 3, about 60.7 px, and they start at 10, 72.7 and 135.3 px, the last ending at 196.
        const float sw = W > 14.0f ? (W - 18.0f) / 3.0f : -4.0f / 3.0f;
        const float sh = juce::jlimit(2.0f, 4.0f, 0.035f * H);
        MotionSegmentTracks segments;
        for (int i = 0; i < 3; ++i)
            segments[(size_t) i] = { 10.0f + (float) i * (sw + 2.0f), 7.0f, sw, sh };
        drawSegmentedMotionTopStrip(g, *this, body, segments);
    }
    else
    {
        drawMotionTopStrip(g, *this, body, 6.0f);
    }
}

// Draws the area between curve and centre line, then the raw outline, then with slew active the
// slewed curve on top, and leaves the main one in curvePath. RND takes its own branch with square
// steps and returns early. While slew is on the raw shape is much fainter, so the slewed curve
// stands out. holdFactor reaches only the RND branch; the other waves dim by their own numbers.
void JorvQNTEditorTypes::LfoPanel::LfoMotionPlane::paintCurve(juce::Graphics& g, juce::Colour curve, float holdFactor)
{
    using namespace jorv::qnt::ui;
    const auto& s = settings;
    const auto text = lfoDisplayText();
    const auto plot = plotArea();
    const float y0 = 5.0f + plot.getHeight() / 2.0f;
    const float pw = std::max(plot.getWidth(), 1.0f);
    const float aw = juce::jlimit(0.34f, 1.0f, 1.0f / (1.0f + 4.0f / pw));
    const float tb = juce::jlimit(0.55f, 2.0f, 2.0f / (1.0f + 9.0f / pw));
    const bool slew = lfoSlewActive(s);
    // A depth within about 0.64 of zero counts as none and draws the curve fainter.
    const bool depthVisible = std::abs(s.depth / 127.0f) > 0.005f;
    const bool speedDepthDrag = dragging && dragTarget == speedDepthTarget;
    const bool hold = s.trigger == lfoHoldTrigger;
    // The path is a member and keeps its contents between rebuilds; without this the slewed
    // branches would append to the old curve.
    curvePath.clear();

    if (s.wave == lfoRndWave)
    {
        const auto stair = lfoRndStairValues(s);
        juce::Path steps, fill;
        fill.startNewSubPath(plot.getX(), y0);
        for (int j = 0; j < lfoRndStepsPerCycle; ++j)
        {
            // The 8 has to equal lfoRndStepsPerCycle, or the last step would not end at the right
            // edge.
            const float x0 = xForPosition((float) j / 8.0f), x1 = xForPosition((float) (j + 1) / 8.0f);
            const float y = yForValue(stair[(size_t) j]);
            j == 0 ? steps.startNewSubPath(x0, y) : steps.lineTo(x0, y);
            steps.lineTo(x1, y);
            fill.lineTo(x0, y);
            fill.lineTo(x1, y);
        }
        fill.lineTo(plot.getRight(), y0);
        fill.closeSubPath();
        const float f = depthVisible ? (slew ? 0.075f : 0.15f) : 0.045f;
        g.setColour(atAlpha(curve, f * aw * holdFactor));
        g.fillPath(fill);
        g.setColour(atAlpha(curve, juce::jlimit(0.55f, 1.0f, 0.18f + aw) * (depthVisible ? (slew ? 0.38f : 0.82f) : 0.34f) * holdFactor));
        g.strokePath(steps, juce::PathStrokeType(tb + (speedDepthDrag ? 0.28f : 0.0f), juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));

        const float p = lfoPhaseStart(s);
        g.setColour(atAlpha(curve.interpolatedWith(text, 0.2f), (slew ? 0.28f : 0.42f) * aw * holdFactor));
        for (int k = 1; k < lfoRndStepsPerCycle; ++k)
        {
            const float border = (float) k / 8.0f;
            // Reads the value 0.0006 of a cycle before and after the border, and a riser is drawn
            // only where the two differ. k starts at 1, since the left edge has no step before it.
            const float before = lfoRndStepValue(s, lfoWrap01(border - 0.0006f + p), false);
            const float after = lfoRndStepValue(s, lfoWrap01(border + 0.0006f + p), false);
            if (std::abs(before - after) > 0.002f)
                g.drawLine(xForPosition(border), yForValue(before), xForPosition(border), yForValue(after), 0.85f);
        }

        if (slew && ! cachedSamples.empty())
        {
            const int m = (int) cachedSamples.size() - 1;
            for (int j = 0; j <= m; ++j)
            {
                const juce::Point<float> point(xForPosition((float) j / (float) m), yForValue(cachedSamples[(size_t) j]));
                j == 0 ? curvePath.startNewSubPath(point) : curvePath.lineTo(point);
            }
            g.setColour(atAlpha(curve.interpolatedWith(text, 0.14f), (depthVisible ? 0.82f : 0.34f) * aw * holdFactor));
            lfoStrokeCurved(g, curvePath, tb + 0.36f + (speedDepthDrag ? 0.26f : 0.0f));
        }
        else
        {
            curvePath = steps;
        }
        return;
    }

    const int n = (int) rawSamples.size() - 1;
    juce::Path rawPath, fill;
    fill.startNewSubPath(plot.getX(), y0);
    for (int j = 0; j <= n; ++j)
    {
        const juce::Point<float> point(xForPosition((float) j / (float) n), yForValue(rawSamples[(size_t) j]));
        j == 0 ? rawPath.startNewSubPath(point) : rawPath.lineTo(point);
        fill.lineTo(point);
    }
    fill.lineTo(plot.getRight(), y0);
    fill.closeSubPath();
    g.setColour(atAlpha(curve, (depthVisible ? (slew ? 0.08f : 0.17f) : 0.06f) * aw * (hold ? 0.52f : 1.0f)));
    g.fillPath(fill);
    g.setColour(atAlpha(curve, juce::jlimit(0.55f, 1.0f, 0.18f + aw) * (depthVisible ? (slew ? 0.34f : 0.88f) : 0.46f)
                                   * (hold ? 0.42f : 1.0f)));
    lfoStrokeCurved(g, rawPath, tb + (speedDepthDrag ? 0.40f : 0.0f));

    if (slew)
    {
        // Runs over cachedSamples with the count taken from rawSamples, so both buffers must have
        // the same length.
        for (int j = 0; j <= n; ++j)
        {
            const juce::Point<float> point(xForPosition((float) j / (float) n), yForValue(cachedSamples[(size_t) j]));
            j == 0 ? curvePath.startNewSubPath(point) : curvePath.lineTo(point);
        }
        g.setColour(atAlpha(curve.interpolatedWith(text, 0.14f), (depthVisible ? 0.88f : 0.32f) * aw * (hold ? 0.48f : 1.0f)));
        lfoStrokeCurved(g, curvePath, tb + 0.38f + (speedDepthDrag ? 0.28f : 0.0f));
    }
    else
    {
        curvePath = rawPath;
    }
}

void JorvQNTEditorTypes::LfoPanel::LfoMotionPlane::paintPlayhead(juce::Graphics& g, juce::Colour curve)
{
    using namespace jorv::qnt::ui;
    const auto& s = settings;
    // RND leaves here, so it shows no flash, held line or mark either.
    if (s.wave == lfoRndWave)
        return;
    const auto text = lfoDisplayText();
    const auto plot = plotArea();
    const float plotX = plot.getX(), plotY = plot.getY(), plotRight = plot.getRight(), plotBottom = plot.getBottom();
    const bool acc = visualAccessibilityMode;
    const float hz = (float) juce::jlimit(0.0, 80.0, lfoPreviewRateHz(s));
    const float P = playheadPhase();
    const auto pk = coral.interpolatedWith(lfoBlue, 0.32f).interpolatedWith(juce::Colours::magenta, 0.35f);
    const auto pl = pk.interpolatedWith(text, 0.08f);
    const float f = std::pow(juce::jlimit(0.0f, 1.0f, live.flashLevel), 1.25f);
    const auto dot = [&g](juce::Point<float> centre, float diameter) {
        g.fillEllipse(centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
    };

    if (f > 0.001f)
    {
        const auto q = previewPointForPhase(live.flashPhase, false);
        g.setColour(atAlpha(curve, 0.02f * f));
        g.fillRoundedRectangle(plotX + 1.0f, plotY + 1.0f, std::max(plot.getWidth() - 2.0f, 0.0f),
                               std::max(plot.getHeight() - 2.0f, 0.0f), 5.0f);
        g.setColour(atAlpha(curve.interpolatedWith(text, 0.22f), 0.18f * f));
        g.drawLine(q.x, plotY + 5.0f, q.x, plotBottom - 5.0f, 0.9f + 0.8f * f);
        const float d = 9.0f + 5.0f * f;
        g.setColour(atAlpha(text, 0.28f * f));
        g.drawEllipse(q.x - d / 2.0f, q.y - d / 2.0f, d, d, 1.0f);
    }

    if (s.trigger == lfoHoldTrigger)
    {
        const auto yh = yForValue(live.heldValue);
        const auto yellowHeld = yellow.interpolatedWith(text, 0.16f);
        const float L = live.triggeredMode ? (acc ? 0.36f : 0.24f) : (acc ? 0.2f : 0.12f);
        g.setColour(atAlpha(yellowHeld, L));
        g.drawLine(plotX + 5.0f, yh, plotRight - 5.0f, yh, 1.05f);
        g.setColour(atAlpha(yellowHeld, 1.45f * L));
        g.fillRoundedRectangle(plotRight - 14.0f, yh - 3.5f, 9.0f, 7.0f, 2.0f);

        // With hold included the point bypasses the cached samples and is computed by the same
        // call that draws the faint held shape, so the dot travels along that shape.
        const auto ph = previewPointForPhase(P, true);
        const float ap = live.triggeredMode ? (acc ? 0.62f : 0.46f) : (acc ? 0.38f : 0.25f);
        if (hz > 0.03f)
        {
            // k is the part of a cycle covered in 0.18 s, or 0.26 s in accessibility mode. At 2
            // Hz, 0.18 s is 0.36 cycles, which gives N = 3 dots at 0.27, 0.18 and 0.09 cycles
            // behind the playhead. The count stops growing at 8.
            const float k = (acc ? 0.26f : 0.18f) * hz;
            const int N = juce::roundToInt(3.0f + std::min(k, 5.0f));
            // Counts down so that the farthest, faintest dot is drawn first and the nearer ones
            // lie on top.
            for (int j = N; j >= 1; --j)
            {
                const float fj = (float) j / (float) (N + 1);
                const float alpha = std::pow(1.0f - fj, 1.8f) * ap * 0.62f;
                if (alpha <= 0.01f)
                    continue;
                g.setColour(atAlpha(pl, alpha));
                dot(previewPointForPhase(lfoWrap01(P - k * fj), true), 3.87f + 3.63f * (1.0f - fj));
            }
        }
        g.setColour(atAlpha(pl, 0.48f * ap));
        g.drawLine(ph.x, plotY + 5.0f, ph.x, plotBottom - 5.0f, 1.0f);
        g.setColour(pk);
        dot(ph, 13.2f);
    }
    else
    {
        // The free trigger always gets a playhead, at 0.36 or more. With the others, an active LFO
        // that has neither liveFlag nor triggeredMode gets 0, so its playhead appears only through
        // a flash, which adds up to 0.42.
        float strength = 0.0f;
        if (s.trigger == lfoFreeTrigger)
            strength = std::max(live.liveFlag ? 0.66f : 0.0f, live.lfoActive ? 0.52f : 0.36f);
        else
            strength = live.liveFlag ? 0.66f : (live.triggeredMode ? 0.22f : (live.lfoActive ? 0.0f : (acc ? 0.34f : 0.26f)));
        const float a = std::min(1.0f, strength + 0.42f * f);
        if (a > 0.001f)
        {
            if (hz > 0.03f)
            {
                // The glow fades in between 8 Hz and 32 Hz; 20 Hz gives 0.5.
                const float glow = juce::jlimit(0.0f, 1.0f, (hz - 8.0f) / 24.0f);
                if (glow > 0.001f)
                {
                    // The glow's stroke is the same every frame of one picture; only its strength varies.
                    const float scale = std::max(g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
                    // Built on first use after a rebuild, at the size of cycleLayer, which paint
                    // has made valid by now. The stroke width depends on the rate, and the rate on
                    // settings, so a change there has already cleared this image.
                    if (! glowLayer.isValid())
                    {
                        glowLayer = juce::Image(juce::Image::ARGB, cycleLayer.getWidth(), cycleLayer.getHeight(), true);
                        juce::Graphics layer(glowLayer);
                        layer.addTransform(juce::AffineTransform::scale(scale));
                        layer.setColour(curve.interpolatedWith(text, 0.1f).withAlpha((juce::uint8) 0xff));
                        lfoStrokeCurved(layer, curvePath, 2.64f + 2.2f * glow);
                    }
                    // Saved and restored so that the reduced opacity doesn't carry over to the
                    // trail and the playhead.
                    g.saveState();
                    g.setOpacity((acc ? 0.32f : 0.21f) * a * glow);
                    g.drawImageTransformed(glowLayer, juce::AffineTransform::scale(1.0f / scale));
                    g.restoreState();
                }
                const float k = (acc ? 0.3f : 0.22f) * hz;
                // Faster rates get more dots, up to 26: 2 Hz gives 4 + 4.24 + 0.44, rounded to 9,
                // and 20 Hz gives 22.
                const int N = std::min(juce::roundToInt(4.0f + 3.0f * std::sqrt(hz) + std::min(k, 8.0f)), 26);
                const float tt = juce::jlimit(0.18f, 0.52f, 0.24f + 0.012f * hz);
                for (int j = N; j >= 1; --j)
                {
                    const float fj = (float) j / (float) (N + 1);
                    float alpha = std::pow(1.0f - fj, 1.55f) * a * tt;
                    if (alpha <= 0.01f)
                        continue;
                    alpha *= acc ? 1.0f : 0.94f;
                    g.setColour(atAlpha(pl, alpha));
                    dot(previewPointForPhase(lfoWrap01(P - k * fj), false),
                        juce::jlimit(3.63f, 8.95f, 3.87f + 5.08f * (1.0f - fj)));
                }
            }
            const auto pp = previewPointForPhase(P, false);
            g.setColour(atAlpha(pl, a * (acc ? 0.5f : 0.36f)));
            g.drawLine(pp.x, plotY + 5.0f, pp.x, plotBottom - 5.0f, 1.0f + 1.2f * f);
            g.setColour(pk);
            dot(pp, 10.9f + 5.8f * f);
        }
    }

    const float mk = juce::jlimit(0.0f, 1.0f, live.markLevel);
    if (mk > 0.001f)
    {
        const auto markColour = yellow.interpolatedWith(text, 0.16f);
        const float ym = yForValue(live.markValue);
        g.setColour(atAlpha(markColour, (acc ? 0.42f : 0.28f) * mk));
        g.drawLine(plotX + 5.0f, ym, plotRight - 5.0f, ym, 1.0f + 1.2f * mk);
        // Only x comes from the phase; the height is live.markValue, which need not lie on the
        // curve.
        const float qx = previewPointForPhase(lfoWrap01(live.markPhase), false).x;
        // The ring grows as the mark fades: 7 px at full level, 11 px at half and almost 15 px at
        // the end.
        const float ring = 7.0f + 8.0f * (1.0f - mk);
        g.setColour(atAlpha(markColour, 0.3f * mk));
        g.drawEllipse(qx - ring / 2.0f, ym - ring / 2.0f, ring, ring, 1.1f + 0.6f * mk);
        g.setColour(atAlpha(markColour, 0.42f * mk));
        dot({ qx, ym }, 5.4f);
        g.setColour(atAlpha(text, 0.74f * mk));
        dot({ qx, ym }, 2.0f);
    }
}
