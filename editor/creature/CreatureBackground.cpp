/*
 * Paints the whole play panel, back to front: plate and wash, flow lines, motes, frame, an
 * optional dividing line, and then the creature's two sides on top. Colours are mixed once at the
 * start of drawBackground and shared by the later layers. The level and the transient kick affect
 * only opacity here, while animationTime moves the lines and motes, so the cached image needs no
 * redraw as time passes.
 */
#include "editor/creature/CreatureColours.h"
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreaturePlayPanel.h"

#include <cstdint>

// The panel under the creature: its plate, a slow wash, six flow lines and
// the drifting motes. The lines and motes are recomputed every frame from
// animationTime with an integer hash, nothing allocated per mote. The plate
// and wash change only with the size, the theme and the wash's one alpha
// byte that follows the level, yet filling them is most of a frame's cost
// in the software renderer: they are kept in an image until one of those
// changes.

using namespace jorv::qnt::ui::creature;
using jorv::qnt::ui::ColourSlot;

namespace
{
// Each byte scaled by 1/1.16 and truncated; alpha kept.
juce::Colour deepened(juce::Colour c) noexcept
{
    constexpr float k = 0.8620690f;
    return juce::Colour((juce::uint8) (c.getRed() * k), (juce::uint8) (c.getGreen() * k), (juce::uint8) (c.getBlue() * k), c.getAlpha());
}
} // namespace

void CreaturePlayPanel::paint(juce::Graphics& g)
{
    // The model is rebuilt for the current bounds, one pixel in from each edge, before the
    // creature's sides are drawn.
    rebuildModel(getLocalBounds().toFloat().reduced(1.0f));
    drawBackground(g);
    drawCreature(g, 0);
    drawCreature(g, 1);
}

void CreaturePlayPanel::drawBackground(juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // Level and kick add up but stop at 1: a level of 0.5 with a full kick makes 1.12, which
    // counts as 1.
    const float e = std::clamp(levelEnergy + 0.62f * transientKick, 0.0f, 1.0f);
    const float dim = visualAccessibilityMode ? 0.55f : 1.0f;
    const float t = animationTime;

    const auto surface = displayColour(ColourSlot::surface);
    const auto panel = displayColour(ColourSlot::playPanel);
    const auto ink = displayColour(ColourSlot::inkDetail);
    const auto text = displayColour(ColourSlot::text);
    const auto green = rawColour(ColourSlot::linkedBlob);
    const auto leftBlob = rawColour(ColourSlot::leftBlob);
    const auto rightBlob = rawColour(ColourSlot::rightBlob);

    // 2 to 4: plate and wash, from the cache while nothing they show has changed.
    const auto deep = deepened(surface.interpolatedWith(ink, 0.72f));
    const auto tint = panel.interpolatedWith(leftBlob, 0.10f).interpolatedWith(ink, 0.46f);
    const auto glow = green.interpolatedWith(text, 0.10f);
    // The fraction runs from 0.14 to 0.175, about 36 to 45 on a 255 scale. So few steps mean that
    // small level changes often leave the byte, and with it the cached image, unchanged.
    const auto washAlpha = alphaByte(0.14f + 0.035f * e);
    // Everything the cached fills depend on has to be in this key; deep, tint and glow are mixed
    // from colours already listed. A new input left out of it would keep showing the old picture.
    const std::array<juce::uint32, 10> key { (juce::uint32) getWidth(), (juce::uint32) getHeight(), surface.getARGB(), panel.getARGB(),
                                             ink.getARGB(), text.getARGB(), green.getARGB(), leftBlob.getARGB(), rightBlob.getARGB(),
                                             washAlpha };
    if (key != backgroundCacheKey || ! backgroundCache.isValid())
    {
        // An image of the right size is reused, but it has to be cleared: the plate is slightly
        // transparent, so painting over the old picture would let it show through. An empty panel
        // gets an invalid image, and both the filling and the drawing are then skipped.
        if (backgroundCache.getWidth() != getWidth() || backgroundCache.getHeight() != getHeight())
            backgroundCache = getWidth() > 0 && getHeight() > 0 ? juce::Image(juce::Image::ARGB, getWidth(), getHeight(), true) : juce::Image();
        else
            backgroundCache.clear(backgroundCache.getBounds());
        if (backgroundCache.isValid())
        {
            juce::Graphics cg(backgroundCache);
            cg.setColour(panel.withAlpha((juce::uint8) 0xF5));
            cg.fillRoundedRectangle(0.5f, 0.5f, std::max(0.0f, W - 1.0f), std::max(0.0f, H - 1.0f), 8.0f);
            const auto top = surface.interpolatedWith(deep, 0.42f);
            const auto bottom = ink.interpolatedWith(tint, 0.20f).withAlpha((juce::uint8) 0xF5);
            // A linear gradient from the top left corner to the bottom right; the three stops
            // added below lie between its end colours.
            juce::ColourGradient wash(top, 0.5f, 0.5f, bottom, W - 0.5f, H - 0.5f, false);
            wash.addColour(0.28, glow.interpolatedWith(surface, 0.62f).withAlpha(washAlpha));
            wash.addColour(0.58, leftBlob.interpolatedWith(deep, 0.42f).withAlpha((juce::uint8) 0x2B));
            wash.addColour(0.83, rightBlob.interpolatedWith(tint, 0.35f).withAlpha((juce::uint8) 0x29));
            cg.setGradientFill(wash);
            cg.fillRoundedRectangle(1.5f, 1.5f, std::max(0.0f, W - 3.0f), std::max(0.0f, H - 3.0f), 8.0f);
        }
        backgroundCacheKey = key;
    }
    if (backgroundCache.isValid())
        g.drawImageAt(backgroundCache, 0, 0);

    // 5: six flow lines.
    const float Hh = H - 1.0f;
    juce::Path line;
    for (int i = 0; i < 6; ++i)
    {
        // Places the line down the panel, from 0.075 of the height for the first to about 0.908
        // for the last. It also sets the thickness, from about 0.75 to 1.88, and makes the lower
        // lines move a little faster.
        const float f = ((float) i + 0.45f) / 6.0f;
        // The 1.37 step per line keeps the six from swaying in unison.
        const float phase = (0.018f * f + 0.045f) * t + 1.37f * (float) i;
        const float y0 = Hh * f + 0.5f + std::sin(1.9f * phase) * 0.02f * Hh;
        const float amp = std::cos(1.2f * phase) * Hh * (0.008f * f + 0.018f);
        // One path serves all six lines; without clearing it, each stroke would draw the earlier
        // lines again.
        line.clear();
        line.startNewSubPath(8.5f, y0);
        line.cubicTo(0.28f * (W - 1.0f) + 0.5f, y0 - amp - 0.022f * Hh, 0.66f * (W - 1.0f) + 0.5f, y0 + amp, W - 8.5f,
                     y0 + std::sin(phase + 1.7f) * 0.018f * Hh);
        const auto colour = i % 2 == 0 ? glow.interpolatedWith(text, 0.12f) : rightBlob.interpolatedWith(glow, 0.28f);
        g.setColour(withAlphaFraction(colour, (0.01f * e + 0.014f) * dim));
        g.strokePath(line, juce::PathStrokeType(0.65f + 1.35f * f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // 6: motes.
    const int motes = visualAccessibilityMode ? 12 : 34;
    for (int k = 0; k < motes; ++k)
    {
        // Each mote has its own seed, and each property adds its own offset to it, so a mote keeps
        // its character from frame to frame without being stored.
        const auto s = (std::uint32_t) (97 * k);
        const auto u = [s](std::uint32_t n) { return hash01(s + n); };
        const float a = std::sin((0.10f + 0.16f * u(9200)) * t + twoPi * u(9162));
        // Swings between -0.10 and 1.0. clampUnit cuts the negative part below, so a mote goes
        // fully dark for a moment in each cycle.
        const float twinkle = 0.45f + 0.55f * std::sin((0.42f + 0.36f * u(9128)) * t + twoPi * u(9180));
        // The drift is at most 0.6% of the width or height to either side of the mote's fixed
        // place: about 3 pixels on a panel 501 wide.
        const juce::Point<float> centre { 0.5f + u(9109) * (W - 1.0f) + 0.006f * a * (W - 1.0f),
                                          0.5f + u(9146) * (H - 1.0f) + 0.006f * std::cos(4.0f * u(9109) + a) * (H - 1.0f) };
        // Repeats every six motes: glow, right, left, glow, left, right.
        const auto base = k % 3 == 0 ? glow : (k % 2 == 1 ? rightBlob : leftBlob);
        const auto colour = base.interpolatedWith(text, 0.12f + 0.16f * u(9132));
        g.setColour(withAlphaFraction(colour, clampUnit(twinkle) * dim * (0.03f * e + 0.018f)));
        const float diameter = 0.55f + u(9120) * (visualAccessibilityMode ? 1.2f : 1.8f);
        g.fillEllipse(centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
    }

    // 7: frame.
    g.setColour(displayColour(ColourSlot::playPanelEdge).withAlpha((juce::uint8) (visualAccessibilityMode ? 0xC2 : 0x94)));
    g.drawRoundedRectangle(1.0f, 1.0f, std::max(0.0f, W - 2.0f), std::max(0.0f, H - 2.0f), 8.0f, visualAccessibilityMode ? 1.6f : 1.0f);

    // 8: the split between the sides, for visual access.
    if (visualAccessibilityMode)
    {
        // An alpha of 0x33 is 51 of 255, one fifth, which keeps the divider faint.
        g.setColour(text.withAlpha((juce::uint8) 0x33));
        g.drawLine(W / 2.0f, 12.5f, W / 2.0f, H - 12.5f, 1.0f);
    }
}
