/*
 * Each reading enters through setSnapshot, which updates two smoothed levels and two lamp counters
 * and asks for a repaint when a level or a lamp's lit state has changed. Painting works out the
 * layout afresh from the component's size and draws back to front, ending with the handle, once a
 * fader state was set, and the motion strip. The handle shares the bars' area but reads its own
 * range. In accessibility mode lines grow heavier and extra marks back up the colours.
 */
#include "editor/MainViewControls.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/MotionStrips.h"
#include "editor/style/ThemePalette.h"

#include <algorithm>
#include <cmath>

// The meter's levels and drawing. A bar shows the block peak on a 60 dB
// scale, smoothed over a few ticks; a lamp stays lit for 30 updates (about a
// second at the editor's 33 ms tick) after a block that reached the over
// threshold. The handle follows the gain value linearly, not the level scale.

namespace ui = jorv::qnt::ui;

namespace
{
// The two weights add up to 1, so a steady input is approached without overshoot: from 0,
// full-scale readings give 0.26, then 0.4524, then about 0.595.
constexpr float levelKeep = 0.74f;
constexpr float levelTake = 0.26f;
constexpr int overHoldUpdates = 30;
// On the 60 dB scale this lies at -8.4 dB, a steady peak of about 0.38.
constexpr float hotLevel = 0.86f;

// An over restarts the count at 30 and each reading without one takes off 1, so the lamp goes dark
// on the thirtieth such reading in a row.
void followChannel(float peak, bool over, float& level, int& hold) noexcept
{
    level = level * levelKeep + JorvQNTEditorTypes::LevelMeter::normalisedLevel(peak) * levelTake;
    if (over)
        hold = overHoldUpdates;
    else if (hold > 0)
        --hold;
}
} // namespace

float JorvQNTEditorTypes::LevelMeter::normalisedLevel(float peak) noexcept
{
    // A non-finite peak reads as silence: kept in the smoothed level, one bad
    // block would freeze the bar for the editor's life.
    const float c = std::isfinite(peak) ? std::clamp(peak, 0.0f, 1.0f) : 0.0f;
    if (c == 0.0f)
        return 0.0f;
    // Decibels from -60 to 0 map onto 0 to 1. A peak of 0.1 is -20 dB and gives 40 / 60, about
    // 0.667; a peak of 0.001 or less gives 0.
    const float n = (std::max(20.0f * std::log10(c), -60.0f) + 60.0f) / 60.0f;
    return std::clamp(n, 0.0f, 1.0f);
}

void JorvQNTEditorTypes::LevelMeter::setSnapshot(const jorv::qnt::LevelMeterSnapshot& reading)
{
    // The old state is copied before the update overwrites it. Lamps are compared by being lit,
    // not by their counters, so a count falling from 20 to 19 causes no repaint by itself.
    const float oldLeft = levelLeft, oldRight = levelRight;
    const bool wasLitLeft = overHoldLeft > 0, wasLitRight = overHoldRight > 0;
    followChannel(reading.left, reading.leftClipped, levelLeft, overHoldLeft);
    followChannel(reading.right, reading.rightClipped, levelRight, overHoldRight);
    if (levelLeft != oldLeft || levelRight != oldRight || wasLitLeft != (overHoldLeft > 0)
        || wasLitRight != (overHoldRight > 0))
        repaint();
}

void JorvQNTEditorTypes::LevelMeter::setFaderState(float value, float minimum, float maximum, float defaultValue,
                                                   juce::Colour accent)
{
    // The default value is not compared, because the drawing does not use it. Until the fader is
    // enabled, even equal values repaint, since the handle has yet to appear.
    const bool changed = ! faderEnabled || value != faderValue || minimum != faderMinimum || maximum != faderMaximum
                      || accent != accentColour;
    faderValue = value;
    faderMinimum = minimum;
    faderMaximum = maximum;
    faderDefault = defaultValue;
    accentColour = accent;
    faderEnabled = true;
    if (changed)
        repaint();
}

// At 21 by 110 the width is 20, each column 9 and the lamp 6. The lamp row takes 6 and the gap 4,
// so the bar starts at 10 and is 100 high. When height runs short the bar gives way first, then
// the gap.
JorvQNTEditorTypes::LevelMeter::Geometry JorvQNTEditorTypes::LevelMeter::geometryFor(int w, int h) noexcept
{
    Geometry geometry;
    geometry.width = std::max((float) w - 1.0f, 0.0f);
    geometry.height = std::max((float) h, 0.0f);
    geometry.column = (geometry.width - 2.0f) / 2.0f;
    geometry.lamp = std::min(6.0f, geometry.column);
    const float lampRow = std::min(geometry.lamp, geometry.height);
    const float gap = std::min(4.0f, geometry.height - lampRow);
    geometry.barTop = lampRow + gap;
    geometry.barHeight = geometry.height - lampRow - gap;
    return geometry;
}

juce::Rectangle<float> JorvQNTEditorTypes::LevelMeter::Geometry::lampSquare(int channel) const noexcept
{
    const float lampRow = std::min(lamp, height);
    // In a row lower than the lamp, y turns negative, which keeps the lamp centred on the row.
    return { columnX(channel) + (column - lamp) / 2.0f, (lampRow - lamp) / 2.0f, lamp, lamp };
}

void JorvQNTEditorTypes::LevelMeter::paint(juce::Graphics& g)
{
    const auto geometry = geometryFor(getWidth(), getHeight());
    const bool va = visualAccessibilityMode;
    const float W = geometry.width, B = geometry.barTop, Hb = geometry.barHeight;

    paintLamp(g, geometry, 0, overHoldLeft > 0);
    paintLamp(g, geometry, 1, overHoldRight > 0);

    g.setColour(ui::atAlphaByte(ui::cream, va ? 0x21 : 0x1b));
    g.fillRoundedRectangle(geometry.barArea(), 2.0f);

    g.setColour(ui::atAlphaByte(ui::surface, 0x4c));
    // The lines mark -45, -30 and -15 dB on the bars' scale and lie beneath the bars.
    for (const float fraction : { 0.25f, 0.5f, 0.75f })
        g.fillRect(juce::Rectangle<float> { 2.5f, B + Hb - Hb * fraction, W - 4.0f, va ? 1.2f : 1.0f });

    paintBar(g, geometry, 0, levelLeft);
    paintBar(g, geometry, 1, levelRight);

    g.setColour(ui::atAlphaByte(ui::surface, 0x75));
    g.fillRect(juce::Rectangle<float> { 0.5f + (W - 1.0f) / 2.0f, B, 1.0f, Hb });

    g.setColour(ui::atAlphaByte(ui::cream, va ? 0x42 : 0x24));
    g.drawRoundedRectangle({ 1.0f, B + 0.5f, std::max(W - 1.0f, 0.0f), std::max(Hb - 1.0f, 0.0f) }, 2.0f, va ? 1.3f : 1.0f);

    if (faderEnabled)
        paintHandle(g, geometry);

    ui::drawMotionTopStrip(g, *this, { 0.5f, 0.0f, W, geometry.height }, 6.0f);
}

void JorvQNTEditorTypes::LevelMeter::paintLamp(juce::Graphics& g, const Geometry& geometry, int channel, bool lit) const
{
    const auto square = geometry.lampSquare(channel);
    g.setColour(lit ? ui::atAlphaByte(ui::coral, 0xdb) : ui::atAlphaByte(ui::muted, 0x4c));
    g.fillEllipse(square);
    if (! visualAccessibilityMode || ! lit)
        return;

    // A shape besides the colour, for eyes that do not tell coral from grey.
    const float s = geometry.lamp, x = square.getX(), y = square.getY();
    g.setColour(ui::atAlphaByte(ui::cream, 0xf0));
    const float side = std::max(s - 1.0f, 0.0f);
    g.drawEllipse({ x + 0.5f, y + 0.5f, side, side }, 1.2f);
    g.drawLine(x + 1.7f, y + 1.7f, x + s - 1.7f, y + s - 1.7f, 1.1f);
    g.drawLine(x + s - 1.7f, y + 1.7f, x + 1.7f, y + s - 1.7f, 1.1f);
}

void JorvQNTEditorTypes::LevelMeter::paintBar(juce::Graphics& g, const Geometry& geometry, int channel, float level) const
{
    const float L = std::clamp(level, 0.0f, 1.0f);
    const float Hb = geometry.barHeight;
    // The empty part is measured from the top: level 0.75 in a bar 100 high leaves 25 empty and
    // fills the lower 75.
    const float empty = std::min(Hb, (1.0f - L) * Hb);
    const float x = geometry.columnX(channel);
    const float top = geometry.barTop + empty;
    const bool hot = L > hotLevel;
    // Opacity rises with the level as well, from 0.38 when empty to 0.74 when full.
    g.setColour(ui::atAlpha(hot ? ui::yellow : ui::green, 0.38f + 0.36f * L));
    g.fillRoundedRectangle({ x, top, geometry.column, Hb - empty }, 1.5f);
    if (visualAccessibilityMode && hot)
    {
        g.setColour(ui::atAlphaByte(ui::cream, 0xad));
        g.drawLine(x + 1.0f, top, x + geometry.column - 1.0f, top, 1.2f);
    }
}

void JorvQNTEditorTypes::LevelMeter::paintHandle(juce::Graphics& g, const Geometry& geometry) const
{
    // The floor keeps an empty or reversed range from dividing by zero or turning the handle's
    // travel round. For a range of 0 to 2, the value 0.5 gives p = 0.25, a quarter of the way up.
    const float span = std::max(faderMaximum - faderMinimum, 0.0001f);
    const float p = std::clamp((faderValue - faderMinimum) / span, 0.0f, 1.0f);
    const float y = geometry.barTop + geometry.barHeight - p * geometry.barHeight;
    // A fully transparent accent counts as no colour, and green takes its place.
    const auto colour = accentColour.getAlpha() == 0 ? ui::green : accentColour;
    const bool bright = isMouseOverOrDragging() || dragging || visualAccessibilityMode;
    const float W = geometry.width;
    g.setColour(ui::atAlphaByte(colour, bright ? 0xe0 : 0x94));
    g.drawLine(2.0f, y, W - 1.0f, y, bright ? 2.0f : 1.2f);
    g.setColour(ui::atAlphaByte(colour, bright ? 0x2e : 0x1a));
    g.fillRoundedRectangle({ 4.5f, y - 3.0f, W - 8.0f, 6.0f }, 2.0f);
}
