/*
 * Draws the interaction frame, the filter edge's ghost and the drop preview from values passed in,
 * with colours read from the current palettes at each call. The two modulation drawings share one
 * pattern: a move is turned into a band between two x positions, its opacity grows with an
 * intensity, and below 0.01 the band is left out. Nothing is kept between calls apart from what
 * the graphics context holds.
 */
#include "editor/LiveLayerDrawing.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/Fonts.h"
#include "editor/style/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
juce::Colour rawSlotColour(ColourSlot slot) { return colourForSlot(currentPalette(), slot); }

juce::Colour displaySlotColour(ColourSlot slot) { return colourForSlot(currentDisplayPalette(), slot); }

int alphaByte(float fraction) { return juce::roundToInt(juce::jlimit(0.0f, 1.0f, fraction) * 255.0f); }

float position(float value, float start, float end)
{
    // The floor on the divisor avoids dividing by zero when start and end coincide. Values outside
    // the range land on the nearer end of the track.
    return juce::jlimit(0.0f, 1.0f, (value - start) / std::max(end - start, 0.0001f));
}
} // namespace

void drawParameterInteractionFrame(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, bool strong)
{
    const auto text = colourForSlot(currentDisplayPalette(), ColourSlot::text);
    g.setColour(atAlphaByte(text, strong ? 0xe0 : 0x94));
    // The line is centred on its path, so the strong ring reaches 1 + 0.9 = 1.9 pixels past the
    // area. LiveLayerChanges allows 3 around a frame; a wider ring needs that margin raised, or
    // its edge would be left behind.
    g.drawRoundedRectangle(area.toFloat().expanded(1.0f), 5.0f, strong ? 1.8f : 1.2f);
    g.setColour(atAlphaByte(colour, strong ? 0xb8 : 0x6b));
    g.drawRoundedRectangle(area.toFloat().reduced(1.0f), 3.0f, 1.0f);
}

void drawGhostModulationForFilterCutoff(juce::Graphics& g, juce::Rectangle<float> track, float base, float mod,
                                        float rangeStart, float rangeEnd, juce::Colour colour, bool visualAccess)
{
    const float span = rangeEnd - rangeStart;
    // Written as a negated comparison so that a NaN span returns here as well as a zero or
    // negative one.
    if (! (span > 0.0f) || track.isEmpty())
        return;
    // Full intensity is reached at 22 % of the range. On a range of 0 to 100, a move of 11 gives
    // 0.5 and one of 22 or more gives 1.
    const float intensity = std::min(1.0f, std::abs(mod - base) / std::max(0.22f * span, 0.0001f));
    if (! (intensity >= 0.01f))
        return;
    const auto c = mod >= base ? colour : rawSlotColour(ColourSlot::warning);
    const float xb = track.getX() + track.getWidth() * position(base, rangeStart, rangeEnd);
    const float xm = track.getX() + track.getWidth() * position(mod, rangeStart, rangeEnd);
    g.setColour(atAlphaByte(c, alphaByte(0.18f * intensity + 0.08f)));
    // The band is at least 2 pixels wide, so a small move can still be seen.
    g.fillRoundedRectangle(std::min(xb, xm), track.getY() + 5.0f, std::max(std::abs(xm - xb), 2.0f),
                           track.getHeight() - 10.0f, 3.0f);
    const int lineAlpha = alphaByte(0.36f * intensity + 0.40f);
    g.setColour(atAlphaByte(c, lineAlpha));
    g.drawLine(xm, track.getY() + 5.0f, xm, track.getBottom() - 5.0f, 1.4f + 0.8f * intensity);
    if (visualAccess)
    {
        g.setColour(atAlphaByte(colourForSlot(currentDisplayPalette(), ColourSlot::text), lineAlpha));
        g.setFont(uiFont(8.0f, true));
        g.drawText(mod > base ? "+" : "-", juce::Rectangle<int>(juce::roundToInt(xm - 5.0f), juce::roundToInt(track.getY() - 2.0f), 10, 10),
                   juce::Justification::centred, false);
    }
}

void drawDropPreview(juce::Graphics& g, const DropPreviewLook& look)
{
    const auto& track = look.track;
    const auto c = look.rising ? rawSlotColour(ColourSlot::leftBlob).interpolatedWith(rawSlotColour(ColourSlot::rightBlob), 0.38f)
                               : rawSlotColour(ColourSlot::warning);
    g.setColour(atAlphaByte(displaySlotColour(ColourSlot::surface).brighter(0.06f), 0x9e));
    g.fillRoundedRectangle(track, 3.0f);
    g.setColour(atAlphaByte(displaySlotColour(ColourSlot::text), 0x12));
    g.drawRoundedRectangle(track, 3.0f, 1.0f);
    if (look.intensity >= 0.01f)
    {
        g.setColour(atAlphaByte(c, alphaByte(0.44f * look.intensity + 0.28f)));
        // The band starts at the leftmost of the two marks, since the drop may take the value
        // either way.
        g.fillRoundedRectangle(std::min(look.xFrom, look.xTo), track.getY() + 1.0f,
                               std::max(std::abs(look.xTo - look.xFrom), 2.0f), 4.0f, 2.0f);
    }
    g.setColour(atAlphaByte(displaySlotColour(ColourSlot::text), 0x66));
    g.fillRoundedRectangle(look.xFrom - 1.0f, track.getY() - 1.0f, 2.0f, 8.0f, 1.0f);
    // With no move to show, the dot is drawn in cream instead of the direction's colour.
    g.setColour(look.intensity < 0.01f ? atAlphaByte(cream, 0x85) : atAlphaByte(c, 0xe0));
    g.fillEllipse(look.xTo - 3.0f, track.getY(), 6.0f, 6.0f);
    if (look.intensity >= 0.01f)
    {
        // A "+" or "-" in a 10 x 10 box centred over the dot.
        g.setColour(atAlphaByte(displaySlotColour(ColourSlot::text), 0xdb));
        g.setFont(uiFont(8.0f, true));
        // The box starts about 11 pixels above the track, within the 13 that LiveLayerChanges adds
        // above an element. Raising the sign further needs that reach raised too.
        g.drawText(look.up ? "+" : "-",
                   juce::Rectangle<int>(juce::roundToInt(look.xTo - 5.0f), juce::roundToInt(track.getY() - 11.0f), 10, 10),
                   juce::Justification::centred, false);
    }
}
} // namespace jorv::qnt::ui
