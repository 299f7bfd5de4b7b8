#include "editor/JorvQNTEditor.h"
#include "editor/MainViewControls.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/MotionStrips.h"
#include "editor/style/ThemePalette.h"

#include <array>
#include <cmath>

// How a filter plane looks: a plate with a plot, the pass window's response
// sketched as a trapezoid in the colour of its kind (inverted window warning,
// full range, low-pass only, high-pass only, band-pass), the pass bar on the
// baseline, the two edges with their handles at the band's height and the
// window's centre dot; visual access adds outlines, and the motion strip
// marks recorded motion. The input plane is the same with a shorter plate
// and no inverted case.

namespace
{
namespace ui = jorv::qnt::ui;
constexpr int responsePoints = 73;

struct PlaneLook
{
    juce::Colour curve;
    int fillAlpha;
};

// The curve colour and fill alpha for a window; the input plane never shows an inverted one.
PlaneLook lookForWindow(float lowPass, float highPass, bool feedbackPlane)
{
    const auto& raw = ui::currentPalette();
    if (feedbackPlane && lowPass < highPass)
        return { ui::colourForSlot(raw, ui::ColourSlot::warning), 0x1a };
    const int fill = feedbackPlane ? 0x2e : 0x2b;
    const bool noHighPass = highPass <= 0.0001f, noLowPass = lowPass >= 126.9999f;
    if (noHighPass && noLowPass)
        return { ui::colourForSlot(raw, ui::ColourSlot::linkedBlob)
                     .interpolatedWith(ui::colourForSlot(raw, ui::ColourSlot::rightBlob), 0.3f),
                 fill };
    if (noHighPass)
        return { ui::colourForSlot(raw, ui::ColourSlot::rightBlob), fill };
    if (noLowPass)
        return { ui::colourForSlot(raw, ui::ColourSlot::leftBlob), fill };
    return { ui::colourForSlot(raw, ui::ColourSlot::linkedBlob), fill };
}

// The response 0..1 at x (0..1 across the plot) of the window hN..lN (0..1):
// rising to 1 at hN, falling from lN to 0 at the right end, flat without
// edges, nothing for an inverted window.
float responseAt(float x, float hN, float lN)
{
    if (lN < 0.999f)
    {
        if (hN > lN)
            return 0.0f;
        const float g = hN > 0.001f ? std::min(1.0f, x / hN) : 1.0f;
        return std::min(juce::jlimit(0.0f, 1.0f, (1.0f - x) / (1.0f - lN)), g);
    }
    if (hN <= 0.001f)
        return 1.0f;
    return lN >= hN ? std::min(1.0f, x / hN) : 0.0f;
}
} // namespace

void JorvQNTEditorTypes::FilterPlane::paint(juce::Graphics& g)
{
    const bool feedback = derivesFilterMode;
    const float w = (float) getWidth(), h = (float) getHeight();
    if (w - 8.0f <= 0.0f || h - (feedback ? 8.0f : 4.0f) <= 0.0f)
        return;

    const auto& display = ui::currentDisplayPalette();
    const auto surface = ui::colourForSlot(display, ui::ColourSlot::surface);
    const auto text = ui::colourForSlot(display, ui::ColourSlot::text);
    const auto plot = plotArea();
    const float top = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float baseline = top + ph - 7.0f;
    const float hN = feedback ? highPass / 127.0f : juce::jlimit(0.0f, 1.0f, highPass / 127.0f);
    const float lN = feedback ? lowPass / 127.0f : juce::jlimit(0.0f, 1.0f, lowPass / 127.0f);
    const auto look = lookForWindow(lowPass, highPass, feedback);

    // Plate, frame, plot and baseline.
    g.setColour(ui::atAlphaByte(surface, 0x57));
    g.fillRoundedRectangle(feedback ? juce::Rectangle<float> { 4.0f, 4.0f, w - 8.0f, h - 8.0f }
                                    : juce::Rectangle<float> { 4.0f, 2.0f, w - 8.0f, h - 4.0f },
                           6.0f);
    g.setColour(ui::atAlphaByte(text, 0x0e));
    g.drawRoundedRectangle(feedback ? juce::Rectangle<float> { 4.5f, 4.5f, w - 9.0f, h - 9.0f }
                                    : juce::Rectangle<float> { 4.5f, 2.5f, w - 9.0f, h - 5.0f },
                           6.0f, 1.0f);
    g.setColour(ui::atAlphaByte(surface.brighter(0.04f), 0x85));
    g.fillRoundedRectangle(plot, 5.0f);
    g.setColour(ui::atAlphaByte(text, 0x1a));
    g.drawLine(13.0f, baseline, 5.0f + pw, baseline, 1.0f);

    // The response sketch: filled under, then its line.
    juce::Path line, fill;
    fill.startNewSubPath(plot.getX(), baseline);
    for (int i = 0; i < responsePoints; ++i)
    {
        const float x = (float) i / (float) (responsePoints - 1);
        const juce::Point<float> p { plot.getX() + x * pw, baseline - responseAt(x, hN, lN) * (ph - 15.0f) };
        fill.lineTo(p);
        if (i == 0)
            line.startNewSubPath(p);
        else
            line.lineTo(p);
    }
    fill.lineTo(plot.getX() + pw, baseline);
    fill.closeSubPath();
    g.setColour(ui::atAlphaByte(look.curve, look.fillAlpha));
    g.fillPath(fill);
    g.setColour(ui::atAlphaByte(look.curve, feedback ? (lN < hN ? 0x8a : 0xe0) : 0xdb));
    g.strokePath(line, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The pass bar between the edges on the baseline.
    const float xL = handleFor(highPass).x, xU = handleFor(lowPass).x, yB = bandY();
    g.setColour(ui::atAlphaByte(look.curve, dragging ? 0x57 : 0x3d));
    if (lowPass < highPass)
        g.fillRoundedRectangle(std::min(xL, xU), baseline - 2.0f, std::abs(xU - xL), 4.0f, 2.0f);
    else
        g.fillRoundedRectangle(xL, baseline - 2.0f, std::max(xU - xL, 2.0f), 4.0f, 2.0f);

    paintEdge(g, xL, yB, true);
    paintEdge(g, xU, yB, false);

    g.setColour(ui::atAlphaByte(look.curve, dragging ? 0xdb : 0x9e));
    g.fillEllipse((xL + xU) * 0.5f - 4.0f, yB - 4.0f, 8.0f, 8.0f);

    if (visualAccessibilityMode)
    {
        g.setColour(ui::atAlphaByte(text, dragging ? 0xe0 : 0x94));
        g.drawRoundedRectangle(2.5f, 2.5f, w - 5.0f, h - 5.0f, 5.0f, dragging ? 1.8f : 1.2f);
        g.setColour(ui::atAlphaByte(look.curve, dragging ? 0xb8 : 0x6b));
        g.drawRoundedRectangle(4.5f, 4.5f, w - 9.0f, h - 9.0f, 3.0f, 1.0f);
    }

    const juce::Rectangle<float> stripBounds { 2.0f, 2.0f, w - 4.0f, h - 4.0f };
    if ((int) getProperties().getWithDefault(ui::motionIndicatorLaneMaskProperty, 0) == 0)
        ui::drawMotionTopStrip(g, *this, stripBounds, 6.0f);
    else
    {
        const float sw = (std::max(0.0f, w - 18.0f) - 4.0f) / 3.0f;
        const float scaled = 0.035f * (h - 4.0f);
        const float sh = scaled > 4.0f ? 4.0f : (scaled < 2.0f ? 2.0f : scaled);
        ui::MotionSegmentTracks segments {};
        for (int c = 0; c < 3; ++c)
            segments[(size_t) c] = { 9.0f + (float) c * (sw + 2.0f), 7.0f, sw, sh };
        ui::drawSegmentedMotionTopStrip(g, *this, stripBounds, segments);
    }
}

// One edge: its line across the plot and its handle at the band's height,
// bold while it filters and the drag moves it.
void JorvQNTEditorTypes::FilterPlane::paintEdge(juce::Graphics& g, float x, float bandHeight, bool lower) const
{
    const auto& raw = ui::currentPalette();
    const auto blob = ui::colourForSlot(raw, lower ? ui::ColourSlot::leftBlob : ui::ColourSlot::rightBlob);
    const auto text = ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::text);
    const auto plot = plotArea();
    const bool active = dragging && (gestureTarget == band || gestureTarget == (lower ? lowerEdge : upperEdge));
    const bool on = lower ? highPass > 0.0001f : lowPass < 126.9999f;

    g.setColour(ui::atAlpha(blob, active ? (on ? 0.90f : 0.52f) : (on ? 0.58f : 0.28f)));
    g.drawLine(x, plot.getY() + 5.0f, x, plot.getBottom() - 5.0f, active && on ? 2.0f : 1.15f);

    const float side = active ? 10.0f : 8.0f;
    g.setColour(ui::atAlpha(text, active ? (on ? 0.96f : 0.72f) : (on ? 0.88f : 0.54f)));
    g.fillRoundedRectangle(x - side * 0.5f, bandHeight - side * 0.5f, side, side, active ? 3.0f : 2.5f);
    if (active)
    {
        g.setColour(ui::atAlphaByte(blob, 0xbd));
        g.drawRoundedRectangle(x - side * 0.5f + 0.5f, bandHeight - side * 0.5f + 0.5f, 9.0f, 9.0f, 3.0f, 1.1f);
    }
}
