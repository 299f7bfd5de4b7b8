/*
 * Draws the XY page and decides which parts of it need drawing again. The key methods gather
 * values that the painting depends on into float arrays, and the repaint methods compare these
 * with the last noted ones and invalidate the pad, one knob's surroundings or the whole page. The
 * paint methods then test the clip region to skip knob groups and the pad when they lie outside
 * it. A new value that changes the picture therefore belongs in a key as well, or the old picture
 * stays until something else causes a repaint. The pad's key is shared by both ticks, so a change
 * noted by one is not asked for again by the other.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/MorphPanel.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/Fonts.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/ModulationOverlay.h"
#include "editor/style/MotionStrips.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/modulation/MorphCorners.h"

#include <cmath>

// What the XY page draws behind and over its children: the knob backings, the
// pad with its tints, outline, motion strip, cross-hair and corners, the base
// and effective points joined by a line, the trail, the two offset bars, and
// the knobs' live modulation. Painting reads the page's state and changes none.
// Below it, the repaint contract: what each tick compares before it repaints.

namespace
{
namespace morphpad = jorv::qnt::ui::morphpad;

// A negative inset grows the rectangle: -8 on a 150 px square gives 166 px, which the trail test
// uses. Too large an inset ends at zero size, not a negative one.
juce::Rectangle<float> morphInset(juce::Rectangle<float> square, float inset)
{
    return { square.getX() + inset, square.getY() + inset, std::max(square.getWidth() - 2.0f * inset, 0.0f),
             std::max(square.getHeight() - 2.0f * inset, 0.0f) };
}

void fillMorphDot(juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour)
{
    g.setColour(colour);
    g.fillEllipse(centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
}

// The stroke is centred on the circle, so half of the line width falls outside the given diameter.
void ringMorphDot(juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour, float line)
{
    g.setColour(colour);
    g.drawEllipse(centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter, line);
}

// The tint's signed fraction of an axis: -1 at 0, +1 at 127.
float morphTintFraction(float value) noexcept
{
    // The middle, 63.5, gives 0, and 95.25 gives 0.5. The sign later picks the tint's colour and
    // the direction of the offset bar.
    return juce::jlimit(-1.0f, 1.0f, value / 63.5f - 1.0f);
}
} // namespace

void JorvQNTEditorTypes::MorphPanel::paint(juce::Graphics& g)
{
    using namespace jorv::qnt::ui;
    const bool va = visualAccessibilityMode;
    const bool active = activeButton.getToggleState();
    const auto background = panel;
    // Darkens the panel colour by dividing its channels, 110 becoming 100, with the alpha kept.
    // The fill comes before the clip tests, so a partial repaint starts from fresh background too.
    g.fillAll(juce::Colour::fromRGBA((juce::uint8) (background.getRed() / 1.1f), (juce::uint8) (background.getGreen() / 1.1f),
                                     (juce::uint8) (background.getBlue() / 1.1f), background.getAlpha()));

    const auto knobs = rotaries();
    const auto labels = captions();
    // A tick repaints the pad or one knob: groups outside the clip are skipped.
    for (size_t k = 0; k < knobs.size(); ++k)
        if (g.clipRegionIntersects(labels[k]->getBounds().getUnion(knobs[k]->getBounds()).expanded(4)))
            drawAdvancedKnobGroup(g, *labels[k], *knobs[k]);
    // A repaint for a knob alone ends here. What follows has to stay inside padArea(), since that
    // is the area invalidated when the pad's key changes.
    if (! g.clipRegionIntersects(padArea()))
        return;

    const auto padInt = padBounds();
    const auto pad = padInt.toFloat();
    const float size = pad.getWidth();
    g.setColour(atAlphaByte(surface, 0x94));
    g.fillRoundedRectangle(pad, 6.0f);

    // The captures are read from the connection at paint time; padKey() reads the same flags, so a
    // capture or a clear leads to a repaint.
    const auto& captured = connection.getMorphCorners().morphCornerCaptured;
    const bool anyCaptured = std::find(captured.begin(), captured.end(), true) != captured.end();
    const float nx = morphTintFraction(follower.displayed.x), ny = morphTintFraction(follower.displayed.y);
    if (anyCaptured)
    {
        // The tint follows the drawn effective point, not the base point. X adds 0.05 alpha at the
        // middle and 0.15 at either edge, Y 0.04 and 0.14, green for the upper half of the range
        // and coral for the lower. With no corner captured there is no tint.
        g.setColour(atAlpha(nx >= 0.0f ? green : coral, 0.05f + 0.1f * std::abs(nx)));
        g.fillRoundedRectangle(morphInset(pad, 1.0f), 6.0f);
        g.setColour(atAlpha(ny >= 0.0f ? green : coral, 0.04f + 0.1f * std::abs(ny)));
        g.fillRoundedRectangle(morphInset(pad, 2.0f), 6.0f);
    }

    g.setColour(atAlphaByte(panelEdge, 0xb8));
    g.drawRoundedRectangle(morphInset(pad, 0.5f), 6.0f, va ? 1.8f : 1.2f);
    if (va)
    {
        g.setColour(atAlphaByte(cream, active ? 0xe0 : 0x94));
        g.drawRoundedRectangle(morphInset(pad, 0.5f), 6.0f, active ? 1.8f : 1.2f);
        g.setColour(atAlphaByte(green, active ? 0xb8 : 0x6b));
        g.drawRoundedRectangle(morphInset(pad, 2.5f), 4.0f, 1.0f);
    }

    // A property that was never set converts to 0, so a page without lane marks takes the plain
    // strip.
    if ((int) getProperties()[motionIndicatorLaneMaskProperty] != 0)
        drawSegmentedMotionTopStrip(g, *this, pad, standardMotionSegmentTracks(pad));
    else
        drawMotionTopStrip(g, *this, pad, 6.0f);

    g.setColour(atAlphaByte(cream, va ? 0x2e : 0x14));
    const auto centre = pad.getCentre();
    g.drawLine(pad.getX() + 9.0f, centre.y, pad.getRight() - 9.0f, centre.y, va ? 1.4f : 1.0f);
    g.drawLine(centre.x, pad.getY() + 9.0f, centre.x, pad.getBottom() - 9.0f, va ? 1.4f : 1.0f);

    for (int corner = 0; corner < 4; ++corner)
    {
        // Using the pad's own mapping puts the dots exactly where those values land. They are
        // centred on the pad's corners and so reach beyond the square, one reason for the margin
        // in padArea().
        const auto point = morphpad::pixelFor(padInt, morphpad::cornerPosition(corner));
        const bool held = captured[(size_t) corner];
        fillMorphDot(g, point, 8.0f, held ? atAlphaByte(green, 0xd1) : atAlphaByte(muted, 0x42));
        ringMorphDot(g, point, 8.0f, atAlphaByte(surface, 0xb8), 1.0f);
        if (! va)
            continue;
        const auto ring = held ? atAlphaByte(cream, 0xeb) : atAlphaByte(muted, 0xa3);
        ringMorphDot(g, point, 12.0f, ring, held ? 1.4f : 1.0f);
        g.setColour(ring);
        g.setFont(uiFont(8.0f, true));
        // Shown numbers start at 1, as in the randomise button's tooltip: index 0, the lower left
        // corner, reads 1.
        g.drawText(juce::String(corner + 1), juce::Rectangle<int>(juce::roundToInt(point.x - 7.0f), juce::roundToInt(point.y - 7.0f), 14, 14),
                   juce::Justification::centred, false);
    }

    const auto base = morphpad::pixelFor(padInt, basePosition);
    fillMorphDot(g, base, 11.0f, atAlphaByte(cream, 0xeb));
    ringMorphDot(g, base, 11.0f, atAlphaByte(surface, 0xd1), 1.1f);
    if (va)
    {
        g.setColour(atAlphaByte(surface, 0xd1));
        g.drawLine(base.x - 3.5f, base.y, base.x + 3.5f, base.y, 1.2f);
        g.drawLine(base.x, base.y - 3.5f, base.x, base.y + 3.5f, 1.2f);
    }

    const auto effective = morphpad::pixelFor(padInt, follower.displayed);
    // At 1.5 px or less the two dots all but coincide, and no joining line is drawn.
    if (base.getDistanceFrom(effective) > 1.5f)
    {
        g.setColour(atAlphaByte(green, va ? 0x75 : 0x47));
        g.drawLine({ base, effective }, va ? 1.8f : 1.2f);
    }

    // The trail, oldest first, then the effective point; entries far outside the pad are left out.
    const auto near = morphInset(pad, -8.0f);
    // Tests against the pad grown by 8 px, with the right and bottom edges excluded.
    const auto takesPart = [&near](juce::Point<float> p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= near.getX() && p.y >= near.getY() && p.x < near.getRight()
               && p.y < near.getBottom();
    };
    // Room for the eight trail entries plus the effective point, which is added last so that the
    // line ends there.
    std::array<std::pair<juce::Point<float>, float>, 9> line;
    size_t points = 0;
    for (size_t i = 0; i < trail.size(); ++i)
    {
        // Reading starts at the write index and wraps: with trailWriteIndex at 3 the slots come as
        // 3 to 7, then 0 to 2.
        const auto& entry = trail[(trail.size() + (size_t) trailWriteIndex + i) % trail.size()];
        // Older entries weigh less: at full alpha the first one read gets 0.4925 and the last one
        // 1.0.
        const float weighted = (0.42f + 0.58f * (float) (i + 1) / 8.0f) * entry.alpha;
        const juce::Point<float> p { entry.x, entry.y };
        // Entries left out are closed up, so the next segment joins the neighbours on either side
        // of the gap.
        if (weighted > 0.001f && takesPart(p))
            line[points++] = { p, juce::jlimit(0.0f, 1.0f, weighted) };
    }
    if (takesPart(effective))
        line[points++] = { effective, 1.0f };
    const auto segmentColour = coral.interpolatedWith(cream, 0.2f);
    // Starting at 1 means that a single point, or none, draws no segment.
    for (size_t i = 1; i < points; ++i)
    {
        const auto [from, fromAlpha] = line[i - 1];
        const auto [to, toAlpha] = line[i];
        const float length = from.getDistanceFrom(to);
        if (length <= 0.001f)
            continue;
        // Long jumps are fainter. On a 200 px pad the divisor is 270 px, so a 135 px segment is
        // drawn at half strength, and from 216 px on the floor of 0.2 applies.
        const float fade = juce::jlimit(0.2f, 1.0f, 1.0f - length / (1.35f * size));
        // The weaker end sets the strength, so a segment fades out with its older point.
        g.setColour(atAlpha(segmentColour, fade * std::min(fromAlpha, toAlpha) * (va ? 0.135f : 0.05f)));
        g.drawLine({ from, to }, va ? 1.4f : 1.05f);
    }
    const auto dotColour = coral.interpolatedWith(cream, 0.16f);
    for (size_t i = 0; i < trail.size(); ++i)
    {
        const auto& entry = trail[(trail.size() + (size_t) trailWriteIndex + i) % trail.size()];
        if (entry.alpha <= 0.001f)
            continue;
        // A fresh entry with alpha 1 is a dot 10 px across, or 11.6 px in accessibility mode; it
        // shrinks towards 4 px as its alpha falls.
        const float radius = 2.0f + (va ? 3.8f : 3.0f) * entry.alpha;
        const float alpha = (0.55f + 0.45f * (float) (i + 1) / 8.0f) * (va ? 0.11f : 0.043f) * entry.alpha;
        fillMorphDot(g, { entry.x, entry.y }, 2.0f * radius, atAlpha(dotColour, alpha));
    }

    // Drawn after the base dot and 1 px wider, so it covers that dot when the two points meet.
    fillMorphDot(g, effective, 12.0f, coral);
    if (va)
        ringMorphDot(g, effective, 15.0f, atAlphaByte(cream, 0xe6), 1.4f);

    // The offset bars: how far the effective point sits from the centre on each axis.
    g.setColour(atAlphaByte(cream, 0x12));
    g.fillRoundedRectangle(pad.getX(), pad.getBottom() + 10.0f, size, 8.0f, 4.0f);
    g.fillRoundedRectangle(pad.getRight() + 10.0f, pad.getY(), 8.0f, size, 4.0f);
    // Pixel Y grows downwards, hence the minus. On a 200 px pad an X of 95.25 gives nx = 0.5 and
    // puts ex 50 px right of the centre.
    const float ex = centre.x + nx * size / 2.0f, ey = centre.y - ny * size / 2.0f;
    g.setColour(atAlphaByte(green, 0xc7));
    // The bar runs between the centre and ex whichever is further left, so min and abs keep its
    // width from going negative: an X of 31.75 starts it 50 px left of the centre.
    g.fillRoundedRectangle(std::min(ex, centre.x), pad.getBottom() + 10.0f, std::abs(ex - centre.x), 8.0f, 4.0f);
    g.fillRoundedRectangle(pad.getRight() + 10.0f, std::min(ey, centre.y), 8.0f, std::abs(ey - centre.y), 4.0f);
}

// JUCE calls this after the children have painted, which puts the modulation marks on top of the
// knobs. One snapshot serves all six, and an invalid one draws nothing.
void JorvQNTEditorTypes::MorphPanel::paintOverChildren(juce::Graphics& g)
{
    const auto snapshot = connection.readModulationDisplayBlock();
    if (! snapshot.valid)
        return;
    const auto knobs = rotaries();
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const auto& knob = *knobs[k];
        // The 6 px margin matches the area repaintWhatChanged() invalidates for an overlay; widen
        // both together if the marks grow.
        if (! g.clipRegionIntersects(knob.getBounds().expanded(6)))
            continue;
        jorv::qnt::ui::drawPixelModulationForComponent(g, knob, snapshot.xyBase[k], snapshot.xyModulated[k], (float) knob.getMinimum(),
                                                       (float) knob.getMaximum(), jorv::qnt::ui::lfoBlue, visualAccessibilityMode, -1);
    }
}

//==============================================================================
juce::Rectangle<int> JorvQNTEditorTypes::MorphPanel::padArea() const
{
    // The pad with the corner rings, the trail near its edges and the two offset bars.
    const auto pad = padBounds();
    // The margins are 16 px left and above and 38 - 16 = 22 px right and below, where the offset
    // bars end 18 px from the pad.
    return { pad.getX() - 16, pad.getY() - 16, pad.getWidth() + 38, pad.getHeight() + 38 };
}

JorvQNTEditorTypes::MorphPanel::DrawnKey JorvQNTEditorTypes::MorphPanel::padKey() const
{
    using namespace jorv::qnt::ui;
    // The entries before the segment phases use 38 of the 48 floats, which leaves room for ten
    // phases. put() does not check the index, so a new entry has to be counted against the array
    // size.
    DrawnKey key {};
    size_t i = 0;
    const auto put = [&key, &i](float v) { key[i++] = v; };
    put(basePosition.x);
    put(basePosition.y);
    put(follower.displayed.x);
    put(follower.displayed.y);
    for (const auto& entry : trail)
    {
        put(entry.x);
        put(entry.y);
        put(entry.alpha);
    }
    put((float) trailWriteIndex);
    int captured = 0;
    // One bit per corner: captures in corners 0 and 3 give 1 + 8 = 9.
    for (size_t c = 0; c < 4; ++c)
        captured |= (connection.getMorphCorners().morphCornerCaptured[c] ? 1 : 0) << c;
    put((float) captured);
    put(activeButton.getToggleState() ? 1.0f : 0.0f);
    put(visualAccessibilityMode ? 1.0f : 0.0f);
    const auto& properties = getProperties();
    for (const auto* id : { &motionIndicatorLaneMaskProperty, &motionIndicatorRecordingMaskProperty, &motionIndicatorMutedMaskProperty })
        put((float) (int) properties[*id]);
    put((bool) properties[motionIndicatorClearPreviewProperty] ? 1.0f : 0.0f);
    put((bool) properties[motionIndicatorActiveProperty] ? 1.0f : 0.0f);
    put((float) (double) properties[motionIndicatorPhaseProperty]);
    for (const auto& id : motionIndicatorSegmentPhaseProperties)
        put((float) (double) properties[id]);
    return key;
}

std::array<std::array<float, 4>, 6> JorvQNTEditorTypes::MorphPanel::overlayKeys(const jorv::qnt::ModulationSnapshot& snapshot) const
{
    // While the snapshot is invalid its numbers are replaced by zeros, so whatever it holds causes
    // no repaint; becoming valid or invalid changes the first entry and does.
    std::array<std::array<float, 4>, 6> keys {};
    for (size_t k = 0; k < keys.size(); ++k)
        keys[k] = { snapshot.valid ? 1.0f : 0.0f, snapshot.valid ? snapshot.xyBase[k] : 0.0f,
                    snapshot.valid ? snapshot.xyModulated[k] : 0.0f, visualAccessibilityMode ? 1.0f : 0.0f };
    return keys;
}

std::array<float, 14> JorvQNTEditorTypes::MorphPanel::knobKey() const
{
    std::array<float, 14> key {};
    // rotaries() and captions() are not const, so this const method lists the members itself, in
    // the same order.
    const std::array<const TouchPrecisionSlider*, 6> knobs { &xRotary, &yRotary, &depthRotary, &perlinRateRotary, &perlinDepthRotary,
                                                             &perlinNoiseRotary };
    const std::array<const juce::Label*, 6> labels { &xLabel, &yLabel, &depthLabel, &perlinRateLabel, &perlinDepthLabel, &perlinNoiseLabel };
    int engaged = 0;
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        key[k] = (float) knobs[k]->getValue();
        // A knob and its label share one bit, set when either is engaged; knob 2 alone gives 4.
        engaged |= (jorv::qnt::ui::isEngaged(*knobs[k]) || jorv::qnt::ui::isEngaged(*labels[k]) ? 1 : 0) << k;
    }
    key[6] = (float) engaged;
    key[7] = visualAccessibilityMode ? 1.0f : 0.0f;
    return key;
}

void JorvQNTEditorTypes::MorphPanel::repaintPadWhereChanged()
{
    // The page's own 16 ms tick redraws only the pad square (the label
    // repaints itself when its text changes, the corner buttons when their
    // state does): the knobs and their overlays follow the editor's tick.
    positionLabel.setText(positionText(basePosition, follower.displayed), juce::dontSendNotification);
    // exchange returns the old flag, so the first call repaints even if the key happens to equal
    // the zeros drawnPadKey starts with. Later calls repaint only when a value differs.
    if (const auto key = padKey(); ! std::exchange(padKeyNoted, true) || key != drawnPadKey)
    {
        drawnPadKey = key;
        repaint(padArea());
    }
}

void JorvQNTEditorTypes::MorphPanel::repaintWhatChanged()
{
    // Also run here, so pad changes show on the editor's tick; if the page's own tick has already
    // noted the key, this asks for nothing more.
    repaintPadWhereChanged();

    const auto overlays = overlayKeys(connection.readModulationDisplayBlock());
    const auto knobs = knobKey();
    // Noted when asked for, so the ticks until the paint comes ask for no second one.
    const auto previousOverlays = std::exchange(drawnOverlayKeys, overlays);
    // Both sets of keys are noted before the early return, because the full repaint also brings
    // the overlays up to date.
    const auto previousKnobs = std::exchange(drawnKnobKey, knobs);
    // A moved or newly engaged knob repaints the whole page, as does the first call, and the
    // overlay comparison is then not needed.
    if (! std::exchange(editorKeysNoted, true) || knobs != previousKnobs)
    {
        repaint();
        return;
    }
    const auto rotaryList = rotaries();
    // With the knobs themselves unchanged, just the surroundings of those whose modulation entry
    // differs are invalidated. The index serves both arrays because they share the order of
    // rotaries().
    for (size_t k = 0; k < overlays.size(); ++k)
        if (overlays[k] != previousOverlays[k])
            repaint(rotaryList[k]->getBounds().expanded(6));
}
