/*
 * Draws one LFO's page and decides when it needs drawing again. A paint pass reads one modulation
 * snapshot, gives the motion plane its live values, refreshes the chip captions, draws the chip
 * bodies and combo captions, and records all of this in the drawn* fields. Once the children are
 * painted, a second pass puts rings and ghost texts over the combos. repaintWhatChanged compares a
 * fresh snapshot and the current chip states with the drawn* fields, then repaints the page, only
 * the plane, or nothing. Anything new that is drawn from changing state therefore also has to be
 * recorded and compared.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/FaceCodes.h"
#include "editor/style/MotionStrips.h"
#include "editor/style/TextFitting.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/core/ParameterChoices.h"

// What the LFO page draws behind and over its children: the chip bodies with
// their value bars and live-modulation markers, the combo captions, and the
// rings and ghost texts where other LFOs move this LFO's route, trigger or wave.
namespace
{
using LfoPanelPaint = JorvQNTEditorTypes::LfoPanel;

constexpr std::array<const char*, LfoPanelPaint::numChips> lfoChipTextCaptions { "SPEED", "INTERLACE", "OFFSET",
                                                                                   "SLEW",  "DEPTH",     "PHASE" };
constexpr std::array<const char*, 12> lfoChipMultiplierLabels { "X1/8", "X1/4", "X1/2", "X3/4", "X1",  "X1.5",
                                                                "X2",   "X4",   "X8",   "X16",  "X32", "X64" };
constexpr std::array<const char*, 5> lfoTriggerFaceLabels { "FREE", "TRIG", "HOLD", "ONE", "HALF" };

float lfoFiniteOr(float v, float fallback) noexcept
{
    return std::isfinite(v) ? v : fallback;
}

// Keeps the fractional part, so 1.25 gives 0.25 and -0.25 gives 0.75. A tiny negative input can
// round up to exactly 1, so the result lies in 0 to 1 with both ends included.
float lfoWrappedUnit(float v) noexcept
{
    return std::isfinite(v) ? juce::jlimit(0.0f, 1.0f, v - std::floor(v)) : 0.0f;
}

// Limited before rounding, so a stray huge value cannot overflow the conversion.
int lfoRoundedIn(float v, int lo, int hi) noexcept
{
    // A non-finite input counts as 0, moved to the nearest bound if 0 lies outside lo to hi.
    // Callers can use the result as an array index when lo and hi fit the array.
    return std::isfinite(v) ? juce::roundToInt(juce::jlimit((float) lo, (float) hi, v)) : juce::jlimit(lo, hi, 0);
}

bool lfoFocusInside(const juce::Component& c)
{
    if (c.hasKeyboardFocus(true))
        return true;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && c.isParentOf(focused);
}

// Names a destination number, whose meaning depends on the page: 1 is chorus, 8 is XY, 9 is the
// envelope, and the remaining positive pages share the LFO list. Each list limits the index to its
// own size, so an out-of-range number still gets a caption.
juce::String lfoDestinationCaption(int page, int dest)
{
    if (page <= 0)
        return "NO TARGET";
    if (page == 1)
        return jorv::qnt::ui::chorusDestinationNameForIndex(juce::jlimit(0, 27, dest));
    if (page == 8)
    {
        static constexpr std::array<const char*, 6> xy { "X", "Y", "DEPTH", "PERLIN RATE", "PERLIN DEPTH", "PERLIN NOISE" };
        return xy[(size_t) juce::jlimit(0, 5, dest)];
    }
    if (page == 9)
    {
        static constexpr std::array<const char*, 8> env { "DEPTH P1", "DEPTH P2", "DEPTH P3", "DEPTH P4",
                                                          "THRESHOLD", "ATTACK",  "HOLD",     "RELEASE" };
        return env[(size_t) juce::jlimit(0, 7, dest)];
    }
    static constexpr std::array<const char*, 6> lfo { "SPEED", "INTERLACE", "OFFSET", "SLEW", "DEPTH", "PHASE" };
    const int d = std::min(dest, 10);
    // LFO destinations 0 to 4 read as locked, and negative ones do too. The named ones start at 5,
    // so 5 gives SPEED and 10, the cap, gives PHASE.
    return d < 5 ? juce::String("LOCKED") : juce::String(lfo[(size_t) (d - 5)]);
}

juce::String lfoPageCaption(int page)
{
    if (page <= 0)
        return "OFF";
    if (page == 1)
        return "CHORUS";
    if (page == 8)
        return "XY";
    if (page == 9)
        return "ENV";
    // Pages 2 to 7 are the six LFOs, so page 2 reads "LFO 1" and page 7 reads "LFO 6".
    return "LFO " + juce::String(page - 1);
}
} // namespace

namespace jorv::qnt::ui
{
// The value in effect written over a combo whose own text shows the value set.
void drawComboEffectiveGhostText(juce::Graphics& g, const juce::ComboBox& combo, const juce::String& text, bool visualAccessibility)
{
    // These bounds are in the coordinates of the combo's parent, so g has to be the parent's
    // graphics context, not the combo's.
    const auto b = combo.getBounds();
    // The patch is inset by 4 pixels at each side and 5 at top and bottom. A combo no wider than 8
    // or no taller than 10 has no room for it and is left alone.
    if (b.getWidth() <= 0 || b.getHeight() <= 0 || text.isEmpty() || b.getWidth() - 8 <= 0 || b.getHeight() - 10 <= 0)
        return;
    // The mostly opaque patch subdues the combo's own text so that the ghost text stays readable.
    // Accessibility mode makes both the patch and the text stronger.
    g.setColour(atAlphaByte(surface, visualAccessibility ? 0xE0 : 0xC2));
    g.fillRoundedRectangle(juce::Rectangle<int>(b.getX() + 4, b.getY() + 5, b.getWidth() - 8, b.getHeight() - 10).toFloat(), 4.0f);
    g.setColour(visualAccessibility ? atAlphaByte(coral, 0xFF) : atAlpha(coral, 0.92f));
    const auto upper = text.toUpperCase();
    const juce::Rectangle<int> area(b.getX() + 6, b.getY() + 5, b.getWidth() - 12, b.getHeight() - 10);
    g.setFont(fitFontForText(upper, area.withWidth(std::max(b.getWidth() - 12, 0)), 10.5f, 7.0f, true));
    g.drawFittedText(upper, area, juce::Justification::centred, 1, 0.92f);
}
} // namespace jorv::qnt::ui

// Tells whether the open plane gesture is moving this chip's value, in which case the chip shows
// its value as if it were touched. The pairs have to match the slots in planeTargetParameters, or
// a chip would stay dim while its parameter moves.
bool JorvQNTEditorTypes::LfoPanel::chipIsForced(int chip) const
{
    if (! planeGestureActive)
        return false;
    switch (planeGestureTarget)
    {
        case LfoMotionPlane::speedDepthTarget: return chip == speedChip || chip == depthChip;
        case LfoMotionPlane::offsetTarget: return chip == offsetChip;
        case LfoMotionPlane::offsetPhaseTarget: return chip == offsetChip || chip == phaseChip;
        case LfoMotionPlane::interlaceTarget: return chip == interlaceChip;
    }
    return false;
}

void JorvQNTEditorTypes::LfoPanel::updateChipTexts()
{
    using namespace jorv::qnt::ui;
    // Index 4 is "X1", the fallback when no usable value can be read. The limit of 11 is the last
    // entry of the label table.
    const int m = lfoRoundedIn(plainValue(parameterIds[multSlot], 4.0f), 0, 11);
    const juce::String multiplier = lfoChipMultiplierLabels[(size_t) m];
    for (int i = 0; i < numChips; ++i)
    {
        auto& chip = chips[(size_t) i];
        // Label::setText closes an open text editor and drops what was typed, so a chip being
        // edited is left alone.
        if (chip.isBeingEdited())
            continue;
        auto& rotary = rotaries[(size_t) i];
        const bool showsValue = chipIsForced(i) || draggedChip == i || chip.isMouseOverOrDragging(true);
        auto text = juce::String(lfoChipTextCaptions[(size_t) i]);
        if (showsValue)
            text << " " << rotary.getTextFromValue(rotary.getValue()).toUpperCase();
        // The multiplier stays visible at rest: "SPEED X2" is the idle text, and the value goes
        // between the two words while it is shown.
        if (i == speedChip)
            text << " " << multiplier;

        const auto font = fitFontForText(text, { std::max(chip.getWidth() - 4, 0), chip.getHeight() }, 11.5f, 7.0f, true);
        const auto current = chip.getFont();
        // This runs during paint, and a changed label font asks for another repaint. The
        // comparison keeps an unchanged font from doing so.
        if (font.getHeight() != current.getHeight() || font.getStyleFlags() != current.getStyleFlags())
            chip.setFont(font);
        // The caption is for display only, so the label's listeners must not receive it as an
        // entered value.
        chip.setText(text, juce::dontSendNotification);
        const auto accent = rotary.findColour(juce::Slider::rotarySliderFillColourId);
        chip.setColour(juce::Label::textColourId, showsValue ? cream.interpolatedWith(accent, 0.3f) : atAlphaByte(muted, 0xE0));
    }
}

// Draws one chip from the bottom up: body, value bar, modulation marker, then outlines. The chip's
// label is a child component, so its text lands on top of everything drawn here.
void JorvQNTEditorTypes::LfoPanel::paintChipBody(juce::Graphics& g, int index, const jorv::qnt::ModulationSnapshot& snapshot)
{
    using namespace jorv::qnt::ui;
    auto& chip = chips[(size_t) index];
    auto& rotary = rotaries[(size_t) index];
    const auto b = chip.getBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    if (w < 1.0f || h < 1.0f)
        return;
    const auto R = juce::Rectangle<float>(x + 1, y + 1, std::max(w - 2, 0.0f), std::max(h - 2, 0.0f));
    const bool dragged = draggedChip == index;
    const bool forced = index != slewChip && chipIsForced(index);
    // Keyboard focus lights the body but does not make updateChipTexts show the value.
    // chipStateFlags tracks the two conditions separately for that reason.
    const bool lit = forced || dragged || chip.isMouseOverOrDragging(true) || lfoFocusInside(chip);
    const auto accent = rotary.findColour(juce::Slider::rotarySliderFillColourId);

    g.setColour(atAlphaByte(surface, lit ? 0x70 : 0x3D));
    g.fillRoundedRectangle(R, 4.0f);

    const double minimum = rotary.getMinimum(), maximum = rotary.getMaximum();
    // An empty range would divide by zero below, so such a chip gets no value bar.
    if (maximum > minimum)
    {
        const juce::Rectangle<float> T(x + 4, y + 6, std::max(w - 8, 0.0f), std::max(h - 12, 0.0f));
        const float f = (float) juce::jlimit(0.0, 1.0, (rotary.getValue() - minimum) / (maximum - minimum));
        g.setColour(atAlphaByte(accent, dragged ? 0x4C : (lit ? 0x2B : 0x14)));
        // A range that crosses zero grows its bar from the zero point. With -1 to 1 and a value of
        // 0.5, z is 0.5 and f is 0.75, so the bar covers the third quarter of the track. Other
        // ranges fill from the left edge.
        if (minimum < 0.0 && maximum > 0.0)
        {
            const float z = (float) juce::jlimit(0.0, 1.0, -minimum / (maximum - minimum));
            const float zx = T.getX() + z * T.getWidth(), vx = T.getX() + f * T.getWidth();
            // The bar is at least one pixel wide, so a value exactly at zero still leaves a
            // visible mark.
            g.fillRoundedRectangle(std::min(vx, zx), T.getY(), std::max(std::abs(vx - zx), 1.0f), T.getHeight(), 2.0f);
            g.setColour(atAlphaByte(cream, dragged ? 0x75 : (lit ? 0x52 : 0x29)));
            g.drawLine(zx, T.getY() - 1, zx, T.getBottom() + 1, 1.0f);
        }
        else
        {
            g.fillRoundedRectangle(T.getX(), T.getY(), std::max(f * T.getWidth(), 1.0f), T.getHeight(), 2.0f);
        }
    }

    // From the value set on the chip to the value the LFO ran with.
    if (snapshot.valid)
    {
        const int lfo = juce::jlimit(1, 6, lfoNumber) - 1;
        // The six chip settings sit in columns 5 to 10 of the snapshot, in chip order. Columns 0
        // to 3 hold page, destination, trigger and wave, which paintEffectiveRouteMarks reads.
        const int column = 5 + index;
        const float base = snapshot.lfoSettingsBase[(size_t) lfo][(size_t) column];
        const float effective = snapshot.lfoSettingsEffective[(size_t) lfo][(size_t) column];
        const float range = (float) (maximum - minimum);
        if (range > 0.0f && ! R.isEmpty() && w - 7 > 0 && h - 6 > 0 && std::isfinite(base) && std::isfinite(effective))
        {
            // The marker reaches full strength once modulation moves the value by 22 percent of
            // the range. On a range of 100, a shift of 11 gives amount 0.5 and an alpha of 0.055 +
            // 0.075 = 0.13. Shifts below 0.22 percent of the range are not drawn.
            const float amount = std::min(1.0f, std::abs(effective - base) / std::max(range * 0.22f, 0.0001f));
            if (amount >= 0.01f)
            {
                // An upward shift, or none, takes the chip's accent colour and a downward one
                // takes coral.
                g.setColour(atAlpha(effective >= base ? accent : coral, 0.055f + 0.15f * amount));
                // Both ends are limited to the chip, so a value modulated past the range stops the
                // marker at the edge instead of spilling over its neighbour.
                const float nb = juce::jlimit(0.0f, 1.0f, (effective - (float) minimum) / range);
                const float na = juce::jlimit(0.0f, 1.0f, (base - (float) minimum) / range);
                const float pe = x + 3.5f + nb * (w - 7), pa = x + 3.5f + na * (w - 7);
                g.fillRoundedRectangle(std::min(pe, pa), y + 3, std::max(std::abs(pe - pa), 1.25f), h - 6, 3.0f);
            }
        }
    }

    g.setColour(atAlphaByte(cream, 0x0E));
    g.drawRoundedRectangle(x + 1.5f, y + 1.5f, std::max(w - 3, 0.0f), std::max(h - 3, 0.0f), 4.0f, 1.0f);
    if (dragged)
    {
        g.setColour(atAlphaByte(accent, 0x8A));
        g.drawRoundedRectangle(x + 2.5f, y + 2.5f, std::max(w - 5, 0.0f), std::max(h - 5, 0.0f), 3.0f, 1.1f);
    }
    drawMotionTopStrip(g, chip, R, 6.0f);
}

void JorvQNTEditorTypes::LfoPanel::paint(juce::Graphics& g)
{
    using namespace jorv::qnt::ui;
    const auto background = panel;
    // Dividing by 1.1 darkens each channel a little (110 becomes 100) and leaves the alpha
    // unchanged.
    g.fillAll(juce::Colour::fromRGBA((juce::uint8) (background.getRed() / 1.1f), (juce::uint8) (background.getGreen() / 1.1f),
                                     (juce::uint8) (background.getBlue() / 1.1f), background.getAlpha()));

    // One snapshot serves the whole pass, so the plane, the chips and the recorded state describe
    // the same moment.
    const auto snapshot = connection.readModulationDisplayBlock();
    // JUCE paints a component before its children, so the plane finds these values when its own
    // paint follows in the same pass.
    motionPlane.live = liveBlockFor(snapshot);

    updateChipTexts();
    for (int chip = 0; chip < numChips; ++chip)
        paintChipBody(g, chip, snapshot);

    drawComboLabel(g, destinationBox, "DESTINATION");
    drawComboLabel(g, parameterBox, "PARAMETER");
    drawComboLabel(g, triggerBox, "TRIGGER");
    drawComboLabel(g, waveBox, "SHAPE");

    // Records the very snapshot that was drawn, which is what repaintWhatChanged has to compare
    // against.
    noteDrawnState(snapshot);
}

// JUCE calls this after the children have painted, so the rings and ghost texts lie over the combo
// boxes instead of being hidden beneath them.
void JorvQNTEditorTypes::LfoPanel::paintOverChildren(juce::Graphics& g)
{
    paintEffectiveRouteMarks(g, connection.readModulationDisplayBlock());
}

void JorvQNTEditorTypes::LfoPanel::paintEffectiveRouteMarks(juce::Graphics& g, const jorv::qnt::ModulationSnapshot& snapshot)
{
    using namespace jorv::qnt::ui;
    const size_t i = (size_t) (juce::jlimit(1, 6, lfoNumber) - 1);
    const auto& base = snapshot.lfoSettingsBase[i];
    const auto& effective = snapshot.lfoSettingsEffective[i];
    // P and D are the page and destination in effect. They are compared below with the set values
    // in columns 0 and 1.
    const int P = juce::jlimit(0, 9, (int) snapshot.lfoPages[i]);
    const int D = snapshot.lfoDestinations[i];

    // Draws a ring that grows brighter and thicker with the distance between set and effective
    // value, yellow upwards and coral downwards. For a page moved from 1 to 4 on scale 9, amount
    // is 0.33, alpha about 0.23 and thickness about 1.53. Below 2 percent of the scale nothing is
    // drawn.
    const auto ring = [&](const juce::ComboBox& combo, int column, float scale) {
        const float delta = effective[(size_t) column] - base[(size_t) column];
        if (! std::isfinite(delta))
            return;
        const float amount = std::min(1.0f, std::abs(delta) / scale);
        if (amount < 0.02f)
            return;
        const auto b = combo.getBounds().toFloat();
        g.setColour(atAlpha(delta >= 0.0f ? yellow : coral, 0.12f + 0.34f * amount));
        g.drawRoundedRectangle(b.getX() - 1.5f, b.getY() - 1.5f, b.getWidth() + 3.0f, b.getHeight() + 3.0f, 5.0f,
                               1.0f + 1.6f * amount);
    };
    ring(destinationBox, 0, 9.0f);
    // Each scale is the highest destination index on the effective page, matching the limits in
    // lfoDestinationCaption, so a move across the whole list gives a full ring.
    ring(parameterBox, 1, P == 1 ? 27.0f : (P == 8 ? 5.0f : (P == 9 ? 7.0f : 10.0f)));
    ring(triggerBox, 2, 4.0f);
    ring(waveBox, 3, 6.0f);

    const int basePage = lfoRoundedIn(base[0], 0, 9);
    if (P != basePage)
        drawComboEffectiveGhostText(g, destinationBox, lfoPageCaption(P), visualAccessibilityMode);
    // A changed page also changes what the destination number means: 5 is SPEED on an LFO page but
    // PERLIN NOISE on the XY page. The ghost text therefore appears even when the number itself is
    // the same. The wide limits only keep the rounding within int.
    if (P != basePage || D != lfoRoundedIn(base[1], -(1 << 20), 1 << 20))
        drawComboEffectiveGhostText(g, parameterBox, lfoDestinationCaption(P, D), visualAccessibilityMode);
    // Texts compare rounded choices while the rings use the raw difference. A trigger moved from
    // 1.0 to 1.3 gets a faint ring but no ghost text.
    const int baseTrigger = lfoRoundedIn(base[2], 0, 4), effectiveTrigger = lfoRoundedIn(effective[2], 0, 4);
    if (baseTrigger != effectiveTrigger)
        drawComboEffectiveGhostText(g, triggerBox, lfoTriggerFaceLabels[(size_t) effectiveTrigger], visualAccessibilityMode);
    const int baseWave = lfoRoundedIn(base[3], 0, 6), effectiveWave = lfoRoundedIn(effective[3], 0, 6);
    if (baseWave != effectiveWave)
        drawComboEffectiveGhostText(g, waveBox, jorv::qnt::choices::lfoWaves[(size_t) effectiveWave], visualAccessibilityMode);
}

// Turns the snapshot into the values the motion plane draws. paint hands them to the plane, while
// noteDrawnState and repaintWhatChanged use the same function for their comparison, so all limits
// and fallbacks agree.
JorvQNTEditorTypes::LfoPanel::LfoMotionPlane::LiveBlock
JorvQNTEditorTypes::LfoPanel::liveBlockFor(const jorv::qnt::ModulationSnapshot& snapshot) const
{
    const size_t i = (size_t) (juce::jlimit(1, 6, lfoNumber) - 1);
    LfoMotionPlane::LiveBlock live;
    live.livePhase = lfoWrappedUnit(snapshot.lfoDisplayPhases[i]);
    live.flashPhase = lfoWrappedUnit(snapshot.lfoRestartMarkerPhases[i]);
    live.markPhase = lfoWrappedUnit(snapshot.lfoSampleMarkerPhases[i]);
    live.flashLevel = juce::jlimit(0.0f, 1.0f, lfoFiniteOr(snapshot.lfoRestartMarkerFades[i], 0.0f));
    live.markValue = juce::jlimit(-1.0f, 1.0f, lfoFiniteOr(snapshot.lfoSampleMarkerValues[i], 0.0f));
    live.markLevel = juce::jlimit(-1.0f, 1.0f, lfoFiniteOr(snapshot.lfoSampleMarkerFades[i], 0.0f));
    live.heldValue = juce::jlimit(-1.0f, 1.0f, lfoFiniteOr(snapshot.lfoOutputs[i], 0.0f));
    live.liveFlag = snapshot.lfoTriggerActive[i];

    // Before the first block the parameters stand in for what the LFO runs with.
    const auto& effective = snapshot.lfoSettingsEffective[i];
    constexpr int wide = 1 << 20;
    const int trigger = snapshot.valid ? lfoRoundedIn(effective[2], -wide, wide)
                                       : lfoRoundedIn(plainValue(parameterIds[trigSlot], 0.0f), -wide, wide);
    // Choice 0, FREE, is the only one that counts as not triggered.
    live.triggeredMode = trigger > 0;
    int page = 0;
    float depth = 0.0f;
    if (snapshot.valid)
    {
        // Only the upper end is limited here. A negative page is treated as 0 further down and so
        // counts as off.
        page = std::min(lfoRoundedIn(effective[0], -wide, wide), 9);
        depth = effective[9];
    }
    else
    {
        page = lfoRoundedIn(plainValue(parameterIds[pageSlot], 0.0f), 0, 9);
        depth = plainValue(parameterIds[depthSlot], (float) rotaries[depthChip].getValue());
    }
    // An LFO is active when it has a target page and a depth that is not practically zero,
    // whatever its sign. A NaN depth fails the comparison and counts as inactive.
    live.lfoActive = std::max(page, 0) >= 1 && std::abs(depth) > 1.0e-6f;
    return live;
}

void JorvQNTEditorTypes::LfoPanel::noteDrawnState(const jorv::qnt::ModulationSnapshot& snapshot)
{
    const size_t i = (size_t) (juce::jlimit(1, 6, lfoNumber) - 1);
    drawnLive = liveBlockFor(snapshot);
    drawnChipFlags = chipStateFlags();
    for (int chip = 0; chip < numChips; ++chip)
        drawnChipValues[(size_t) chip] = rotaries[(size_t) chip].getValue();
    drawnBase = snapshot.lfoSettingsBase[i];
    drawnEffective = snapshot.lfoSettingsEffective[i];
    drawnPage = snapshot.lfoPages[i];
    drawnDestination = snapshot.lfoDestinations[i];
    drawnPublished = snapshot.valid;
}

// Packs two bits per chip: the lower one for a shown value, the upper one for a lit body. With
// chip 2 hovered the mask is 3 << 4 = 48, and with focus alone it is 32. The tests have to match
// updateChipTexts and paintChipBody, or a change of state would not trigger a repaint.
int JorvQNTEditorTypes::LfoPanel::chipStateFlags() const
{
    int mask = 0;
    for (int i = 0; i < numChips; ++i)
    {
        const auto& chip = chips[(size_t) i];
        const bool showsValue = chipIsForced(i) || draggedChip == i || chip.isMouseOverOrDragging(true);
        const bool lit = showsValue || lfoFocusInside(chip);
        mask |= (showsValue ? 1 : 0) << (2 * i);
        mask |= (lit ? 2 : 0) << (2 * i);
    }
    return mask;
}

// Picks the smallest repaint that covers the change. Chips, route or settings need the whole page,
// while a moved playhead or marker needs just the plane.
void JorvQNTEditorTypes::LfoPanel::repaintWhatChanged()
{
    const auto snapshot = connection.readModulationDisplayBlock();
    const size_t i = (size_t) (juce::jlimit(1, 6, lfoNumber) - 1);
    bool chipsOrRoute = snapshot.valid != drawnPublished || snapshot.lfoSettingsBase[i] != drawnBase
                        || snapshot.lfoSettingsEffective[i] != drawnEffective || snapshot.lfoPages[i] != drawnPage
                        || snapshot.lfoDestinations[i] != drawnDestination || chipStateFlags() != drawnChipFlags;
    // The rotary values are compared as well, since a control can move without any change in the
    // snapshot.
    for (int chip = 0; chip < numChips; ++chip)
        chipsOrRoute = chipsOrRoute || rotaries[(size_t) chip].getValue() != drawnChipValues[(size_t) chip];

    if (chipsOrRoute)
    {
        // repaint() only queues the drawing, so the state is recorded now and another call before
        // the paint does not find the same change again.
        noteDrawnState(snapshot);
        repaint();
    }
    // The playhead, flash and mark live in the plane alone (the page's paint
    // behind it hands the plane the new values).
    else if (liveBlockFor(snapshot) != drawnLive)
    {
        noteDrawnState(snapshot);
        motionPlane.repaint();
    }
    // An idle LFO's playhead runs on the clock while its preview has a rate.
    else if (motionPlane.settings.wave != jorv::qnt::ui::lfoRndWave && jorv::qnt::ui::lfoPreviewRateHz(motionPlane.settings) > 1.0e-4)
    {
        motionPlane.repaint();
    }
}

// Builds a status line such as "LFO 2 DEPTH", the value, then "/ amount". The suffix is chosen by
// the rotary's address, so a slider that is not one of this panel's gets none.
juce::String JorvQNTEditorTypes::LfoPanel::sliderReadoutText(juce::Slider& rotary, const juce::String& caption) const
{
    // Removes the sign hint from captions, so "DEPTH -/+" becomes "DEPTH".
    const auto name = caption.trim().toUpperCase().replace("-/+", "").trim();
    auto text = "LFO " + juce::String(lfoNumber) + " " + name + " " + rotary.getTextFromValue(rotary.getValue()).toUpperCase();
    const auto wave = parameterPlain(parameterIds[waveSlot]);
    // Wave choices from 6 up select the random wording for slew and phase. If the wave cannot be
    // read, the ordinary wording is used.
    const bool rnd = wave.has_value() && std::isfinite(*wave) && juce::roundToInt(*wave) >= 6;
    if (&rotary == &rotaries[speedChip])
        text << " / " << lfoChipMultiplierLabels[(size_t) lfoRoundedIn(plainValue(parameterIds[multSlot], 4.0f), 0, 11)];
    else if (&rotary == &rotaries[interlaceChip])
        text << " / alternate gate";
    else if (&rotary == &rotaries[offsetChip])
        text << " / bias";
    else if (&rotary == &rotaries[slewChip])
        text << (rnd ? " / smooth random jumps" : " / edge smoothing");
    else if (&rotary == &rotaries[depthChip])
        text << " / amount";
    else if (&rotary == &rotaries[phaseChip])
        text << (rnd ? " / RND step start" : " / cycle start");
    return text;
}
