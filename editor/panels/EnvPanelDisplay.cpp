/*
 * Draws the envelope page in two passes, paint under the child controls and paintOverChildren on
 * top of them, and turns presses in the level display into threshold changes. Both passes take
 * their live values from the connection's display block. On a tick, repaintWhatChanged has
 * currentRegionKeys boil that block and the controls' state down to one key per region, compares
 * them with the keys of its last request and asks for the areas whose keys differ. Whatever either
 * pass draws from changing data therefore needs a place in a key, or it goes stale on screen. A
 * threshold drag runs from mouseDown to mouseUp, with thresholdDragActive marking the open
 * gesture.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/EnvPanel.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/Fonts.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/ModulationOverlay.h"
#include "editor/style/TextFitting.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/core/ReadoutTexts.h"

// What the envelope page draws behind and over its children, and the
// threshold set by pressing in the level display. The display draws the
// follower from the latest display block: the detector's input level and its
// smoothed level, the onset strength, the threshold line and the hit state.
namespace
{
// Pulls each side in by the inset so that a stroke, which is centred on its path, stays within r:
// a 1 px line needs 0.5. The size stops at 0, so a box 3 px wide with an inset of 2.5 gets width 0
// and not -2.
juce::Rectangle<float> envInsetOutline(juce::Rectangle<float> r, float inset)
{
    return { r.getX() + inset, r.getY() + inset, std::max(r.getWidth() - 2.0f * inset, 0.0f),
             std::max(r.getHeight() - 2.0f * inset, 0.0f) };
}

// Not-a-number and infinities become 0 before the limit is applied, because jlimit works by
// comparisons and would hand a NaN straight through to the widths and alphas computed from it.
float envUnit(float v) noexcept
{
    return std::isfinite(v) ? juce::jlimit(0.0f, 1.0f, v) : 0.0f;
}

// A depth shown past 78 % of its travel swells, up to 1.55 times at full travel.
float envBoostedDepth(float amount) noexcept
{
    // Limited first, so the fraction below never passes 1 and the swell never passes 1.55.
    float s = std::isfinite(amount) ? juce::jlimit(-127.0f, 127.0f, amount) : 0.0f;
    const float fraction = std::abs(s) / 127.0f;
    if (fraction > 0.78f)
    {
        // u runs from 0 at 78 % to 1 at full travel, and its square lets the swell start without a
        // step or a kink. A depth of 113 has fraction 0.89 and u 0.5, which gives a factor of 1.14
        // and about 128.5; a depth of 127 becomes 196.85. The result is not limited to 127 again.
        const float u = (fraction - 0.78f) / 0.22f;
        s *= 1.0f + 0.55f * u * u;
    }
    return s;
}

bool envFocusInside(const juce::Component& component)
{
    if (component.hasKeyboardFocus(true))
        return true;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && component.isParentOf(focused);
}
} // namespace

//==============================================================================
// The threshold gesture. The page also hears its title and status labels;
// their events are taken in the page's coordinates, as the box is.

void JorvQNTEditorTypes::EnvPanel::mouseDown(const juce::MouseEvent& event)
{
    if (auto* top = getTopLevelComponent())
        top->grabKeyboardFocus();
    const auto e = event.getEventRelativeTo(this);
    // The gesture opens only for a press inside the box and only when none is open, so each begin
    // is matched by the single end in mouseUp.
    if (levelDisplayBounds.contains(e.x, e.y) && ! thresholdDragActive)
    {
        if (auto* parameter = parameters.getParameter(thresholdId))
            parameter->beginChangeGesture();
        // Set before the call below, which reads it: the value of the press itself then already
        // counts as part of the open gesture.
        thresholdDragActive = true;
    }
    setThresholdFromEvent(e);
}

// A drag outside the box changes nothing, and the value stays at the last position inside it. A
// drag that began elsewhere and crosses the box does set the threshold, but with no gesture open.
void JorvQNTEditorTypes::EnvPanel::mouseDrag(const juce::MouseEvent& event)
{
    setThresholdFromEvent(event);
}

void JorvQNTEditorTypes::EnvPanel::mouseUp(const juce::MouseEvent&)
{
    // A press outside the box opened no gesture, so there is none to end and no readout to
    // replace.
    if (! thresholdDragActive)
        return;
    if (auto* parameter = parameters.getParameter(thresholdId))
        parameter->endChangeGesture();
    thresholdDragActive = false;
    showPanelReadout(sliderReadoutText(thresholdSlider, "THRESHOLD"), false);
}

void JorvQNTEditorTypes::EnvPanel::setThresholdFromEvent(const juce::MouseEvent& event)
{
    // The conversion does no harm to an event that is already relative to the page, so mouseDown
    // may pass a converted one and mouseDrag a raw one.
    const auto e = event.getEventRelativeTo(this);
    // This test also guards the division below: a box that contains a point is at least 1 px wide.
    if (! levelDisplayBounds.contains(e.x, e.y))
        return;
    const float t = ((float) e.x - (float) levelDisplayBounds.getX()) / (float) levelDisplayBounds.getWidth();
    // For a box 200 px wide that starts at x = 10, a press at x = 110 gives t = 0.5 and a
    // threshold of 63.5.
    const float value = std::isfinite(t) ? juce::jlimit(0.0f, 127.0f, 127.0f * t) : 0.0f;
    // While the drag's own gesture is open the last argument is false; outside one it is true, as
    // it is for the page's single-step writes.
    setParameterValue(thresholdId, value, ! thresholdDragActive);
    showPanelReadout("ENV " + jorv::qnt::describeEnvThreshold(value), thresholdDragActive);
}

//==============================================================================
void JorvQNTEditorTypes::EnvPanel::paint(juce::Graphics& g)
{
    using namespace jorv::qnt::ui;
    const auto background = panel;
    // Dividing each channel by 1.1 makes the page slightly darker than the panel colour, for
    // example 44 becomes 40, and the alpha stays as it is.
    g.fillAll(juce::Colour::fromRGBA((juce::uint8) (background.getRed() / 1.1f), (juce::uint8) (background.getGreen() / 1.1f),
                                     (juce::uint8) (background.getBlue() / 1.1f), background.getAlpha()));

    for (size_t i = 0; i < amountSliders.size(); ++i)
    {
        updateAdvancedRotaryLabel(amountSliders[i], amountLabels[i]);
        // The bounds are empty as long as the slot's combo, label or knob has no size, and then no
        // backing is drawn.
        const auto group = amountDestinationGroupBounds((int) i);
        if (group.getWidth() > 0.0f && group.getHeight() > 0.0f)
        {
            g.setColour(atAlphaByte(surface, 0x4c));
            g.fillRoundedRectangle(group, 5.0f);
            g.setColour(atAlphaByte(cream, 0x09));
            g.drawRoundedRectangle(envInsetOutline(group, 0.5f), 5.0f, 1.0f);
        }
    }
    for (const auto& [label, knob] : { std::pair { &thresholdLabel, &thresholdSlider }, std::pair { &attackLabel, &attackSlider },
                                       std::pair { &holdLabel, &holdSlider }, std::pair { &releaseLabel, &releaseSlider } })
    {
        // A group outside the clip is not drawn, yet its label is still brought up to date, so the
        // labels do not depend on which area happens to be repainted. The 4 px margin is the one
        // regionArea adds around a knob.
        if (g.clipRegionIntersects(label->getBounds().getUnion(knob->getBounds()).expanded(4)))
            drawAdvancedKnobGroup(g, *label, *knob);
        else
            updateAdvancedRotaryLabel(*knob, *label);
    }
    // This knob gets no group backing: the level display below leaves room for it beside its bars.
    updateAdvancedRotaryLabel(sensitivitySlider, sensitivityLabel);
    drawComboLabel(g, sourceBox, "SOURCE");

    const auto section = lfoTriggerSectionBounds;
    if (section.getWidth() > 0 && section.getHeight() > 0)
    {
        g.setColour(atAlphaByte(muted, 0xbd));
        g.setFont(uiFont(9.5f, true));
        g.drawText("LFO TRIG", section.getX() + 2, section.getY(), section.getWidth() < 5 ? 0 : section.getWidth() - 4, 16,
                   juce::Justification::centredLeft, false);
    }

    const auto R = levelDisplayBounds;
    // The display is the last thing drawn here, so returning skips nothing else. The clip is
    // tested against the same area that repaintWhatChanged asks for, which includes the parts that
    // stand out of the box.
    if (R.getWidth() < 1 || R.getHeight() < 1 || ! g.clipRegionIntersects(regionArea(displayRegion)))
        return;
    const auto snapshot = connection.readModulationDisplayBlock();
    // An invalid block never counts as a hit, whatever its flag says.
    const bool hit = snapshot.valid && snapshot.envHit;
    const bool va = visualAccessibilityMode;
    const auto box = R.toFloat();

    g.setColour(atAlphaByte(surface, 0xb8));
    g.fillRoundedRectangle(box, 6.0f);
    g.setColour(hit ? atAlphaByte(yellow, 0xd9) : atAlphaByte(panelEdge, 0xb8));
    g.drawRoundedRectangle(envInsetOutline(box, 0.5f), 6.0f, hit ? (va ? 2.4f : 1.8f) : 1.1f);
    if (va)
    {
        g.setColour(atAlphaByte(cream, hit ? 0xe0 : 0x94));
        g.drawRoundedRectangle(envInsetOutline(box, 0.5f), 6.0f, hit ? 1.8f : 1.2f);
        g.setColour(hit ? atAlphaByte(yellow, 0xb8) : atAlphaByte(panelEdge, 0x6b));
        g.drawRoundedRectangle(envInsetOutline(box, 2.5f), 4.0f, 1.0f);
    }

    const bool tall = R.getHeight() >= 56;
    const float top = tall ? 10.0f : 6.0f, gap = tall ? 8.0f : 5.0f;
    const float ix = box.getX() + 12.0f, iy = box.getY() + top;
    float iw = std::max(box.getWidth() - 24.0f, 0.0f);
    const float ih = std::max(box.getHeight() - 2.0f * top, 0.0f);
    // Shortens the bars to make room for the sensitivity knob, by its width plus 18 but by no more
    // than 26 % of the bar. With 300 px and a knob of 40 the bars lose 58; with 100 px they lose
    // only 26.
    if (sensitivitySlider.getWidth() > 0 && sensitivitySlider.getHeight() > 0)
        iw -= std::min({ (float) sensitivitySlider.getWidth() + 18.0f, 0.26f * iw, iw });
    // The level bar takes 58 % of the height left after the gap. A box 100 px high has ih = 80, so
    // the level bar gets 41.8, the gap 8 and the onset bar 30.2. Where the box is lower than the
    // gap, the level bar shrinks to 0 and the gap to what remains, so no height turns negative.
    const float mh = std::max(0.0f, std::min(ih, 0.58f * (ih - gap)));
    const juce::Rectangle<float> levelBar(ix, iy, iw, mh);
    const float onsetGap = std::min(ih - mh, gap);
    const juce::Rectangle<float> onsetBar(ix, iy + mh + onsetGap, iw, std::max(0.0f, ih - mh - onsetGap));

    const auto track = atAlphaByte(cream, va ? 0x18 : 0x0e);
    const auto tick = [&](juce::Rectangle<float> bar, float unit) {
        g.setColour(atAlphaByte(cream, 0xd1));
        const float x = bar.getX() + unit * bar.getWidth();
        g.drawLine(x, bar.getY() - 1.0f, x, bar.getBottom() + 1.0f, va ? 1.8f : 1.2f);
    };
    g.setColour(track);
    g.fillRoundedRectangle(levelBar, 4.0f);
    g.fillRoundedRectangle(onsetBar, 4.0f);
    // Without a valid block the tracks and captions still appear, but no fills, ticks or threshold
    // line.
    if (snapshot.valid)
    {
        const float input = envUnit(snapshot.envDetectorLevel), level = envUnit(snapshot.envLevel);
        const float onset = envUnit(snapshot.envTransientLevel);
        // This bar carries two values: its length is the detector's input, while its opacity and
        // the tick show the smoothed level. The tick can therefore stand beyond the end of the
        // fill.
        g.setColour(atAlpha(green, 0.16f + 0.55f * level));
        g.fillRoundedRectangle(levelBar.withWidth(iw * input), 4.0f);
        tick(levelBar, level);
        g.setColour(atAlpha(hit ? yellow : lfoBlue, 0.24f + 0.48f * onset));
        g.fillRoundedRectangle(onsetBar.withWidth(iw * onset), 4.0f);
        tick(onsetBar, onset);
    }

    g.setFont(uiFont(10.5f, true));
    g.setColour(atAlphaByte(muted, 0xdb));
    for (const auto& [bar, caption] : { std::pair { levelBar, "LEVEL" }, std::pair { onsetBar, "ONSET" } })
        g.drawText(caption, juce::Rectangle<float>(bar.getX(), bar.getY(), std::min(iw, 62.0f), bar.getHeight()).toNearestInt(),
                   juce::Justification::centredLeft, false);
    if (snapshot.valid)
    {
        // One line crosses both bars, placed by the block's fraction and not by the knob's value.
        // Its caption is 36 px wide and centred on it, so at fraction 0 it reaches 6 px past the
        // left edge of the box.
        const float thrX = ix + envUnit(snapshot.envThresholdFraction) * iw;
        g.setColour(atAlphaByte(coral, 0xeb));
        g.drawLine(thrX, levelBar.getY() - 3.0f, thrX, onsetBar.getBottom() + 3.0f, va ? 3.0f : 2.0f);
        g.setColour(hit ? atAlphaByte(yellow, 0xf5) : atAlphaByte(coral, 0xc7));
        g.drawText("THR", juce::Rectangle<float>(thrX - 18.0f, box.getY() + 4.0f, 36.0f, 16.0f).toNearestInt(),
                   juce::Justification::centred, false);
    }

    if (va)
    {
        const int room = std::max(R.getWidth() - 16, 0);
        const int w = std::min(room, 44), h = std::min(std::max(R.getHeight() - 12, 0), 18);
        // Puts the lamp's right edge 8 px inside the box; the minima above let it shrink in a
        // small display.
        const juce::Rectangle<float> lamp((float) (R.getX() + room - w + 8), (float) (R.getY() + 6), (float) w, (float) h);
        g.setColour(hit ? atAlphaByte(yellow, 0x47) : atAlphaByte(muted, 0x1f));
        g.fillRoundedRectangle(lamp, 4.0f);
        g.setColour(hit ? atAlphaByte(cream, 0xf0) : atAlphaByte(muted, 0xc2));
        g.drawRoundedRectangle(envInsetOutline(lamp, 0.5f), 4.0f, 1.0f);
        g.setFont(uiFont(9.5f, true));
        g.drawText(hit ? "HIT" : "IDLE", lamp.toNearestInt(), juce::Justification::centred, false);
    }
}

void JorvQNTEditorTypes::EnvPanel::paintOverChildren(juce::Graphics& g)
{
    using namespace jorv::qnt::ui;
    const auto snapshot = connection.readModulationDisplayBlock();
    const bool va = visualAccessibilityMode;
    if (snapshot.valid)
    {
        // Skips knobs outside the clip, with the same 4 px margin as regionArea, so a repaint of
        // one knob does not redraw the others.
        const auto overlay = [&](const juce::Slider& knob, float base, float modulated, juce::Colour colour) {
            if (g.clipRegionIntersects(knob.getBounds().expanded(4)))
                drawPixelModulationForComponent(g, knob, base, modulated, (float) knob.getMinimum(), (float) knob.getMaximum(), colour,
                                            va, -1);
        };
        const float output = envUnit(snapshot.envOutput);
        for (size_t k = 0; k < amountSliders.size(); ++k)
            if (snapshot.envDestinations[k] != 0)
                overlay(amountSliders[k], 0.0f, envBoostedDepth(snapshot.envAmounts[k]) * output, snapshot.envHit ? yellow : green);

        overlay(thresholdSlider, snapshot.envThresholdBase, snapshot.envThresholdEffective, lfoBlue);
        overlay(attackSlider, snapshot.envAttackBase, snapshot.envAttackEffective, lfoBlue);
        overlay(holdSlider, snapshot.envHoldBase, snapshot.envHoldEffective, lfoBlue);
        overlay(releaseSlider, snapshot.envReleaseBase, snapshot.envReleaseEffective, lfoBlue);
        // A second sweep on the same knobs, from the base to the effective value of the depth
        // setting itself. It comes after the first one and so lies on top of it.
        for (size_t k = 0; k < amountSliders.size(); ++k)
            overlay(amountSliders[k], snapshot.envAmountsBase[k], snapshot.envAmountsEffective[k], lfoBlue);

        if (snapshot.envHit)
            for (size_t k = 0; k < lfoTriggerButtons.size(); ++k)
                if (snapshot.envLfoTriggers[k])
                {
                    g.setColour(atAlphaByte(yellow, va ? 0xdb : 0x94));
                    g.drawRoundedRectangle(lfoTriggerButtons[k].getBounds().expanded(1).toFloat(), 4.0f, va ? 2.2f : 1.5f);
                }
    }

    // Outside the test for a valid block, because hover, focus and press frames depend on the
    // controls alone.
    for (size_t i = 0; i < destinationBoxes.size(); ++i)
    {
        const auto& combo = destinationBoxes[i];
        const auto& caption = amountLabels[i];
        const auto& knob = amountSliders[i];
        const bool hot = combo.isMouseOverOrDragging(true) || caption.isMouseOverOrDragging(true) || knob.isMouseOverOrDragging(true)
                         || envFocusInside(combo) || envFocusInside(caption) || envFocusInside(knob);
        const auto group = amountDestinationGroupBounds((int) i);
        if (! hot || group.isEmpty())
            continue;
        // An open text editor in the caption counts as a press and keeps the strong frame while
        // the user types.
        const bool pressed = combo.isMouseButtonDown(true) || knob.isMouseButtonDown() || caption.isBeingEdited();
        g.setColour(atAlphaByte(cream, pressed ? 0xe0 : 0x94));
        g.drawRoundedRectangle(envInsetOutline(group, 0.5f), 5.0f, pressed ? 1.8f : 1.2f);
        g.setColour(atAlphaByte(knob.findColour(juce::Slider::rotarySliderFillColourId), pressed ? 0xb8 : 0x6b));
        g.drawRoundedRectangle(envInsetOutline(group, 2.5f), 3.0f, 1.0f);
    }
}

//==============================================================================
std::array<JorvQNTEditorTypes::EnvPanel::RegionKey, JorvQNTEditorTypes::EnvPanel::numDrawnRegions>
JorvQNTEditorTypes::EnvPanel::currentRegionKeys(const jorv::qnt::ModulationSnapshot& s) const
{
    // Cleared to zeros, so the places a shorter key leaves unused compare as equal.
    std::array<RegionKey, numDrawnRegions> keys {};
    const float valid = s.valid ? 1.0f : 0.0f, va = visualAccessibilityMode ? 1.0f : 0.0f;
    const bool hit = s.valid && s.envHit;
    keys[displayRegion] = { valid, hit ? 1.0f : 0.0f, s.envDetectorLevel, s.envLevel, s.envTransientLevel,
                            s.envThresholdFraction, va };
    // One bit for each trigger that a hit fires: the first and third together give 1 + 4 = 5.
    // Without a hit the value is 0, just as no frames are drawn then.
    int triggers = 0;
    for (size_t k = 0; k < 6; ++k)
        triggers |= (hit && s.envLfoTriggers[k] ? 1 : 0) << k;
    keys[triggerRegion] = { (float) triggers, va };
    const float output = envUnit(s.envOutput);
    for (size_t k = 0; k < 4; ++k)
    {
        const bool routed = s.envDestinations[k] != 0;
        // Holds the depth as drawn, not amount and output apart, so a moving output asks for no
        // repaint of a slot that is OFF. The third value stands for the colour of the sweep.
        keys[(size_t) firstSlotRegion + k] = { valid, routed ? envBoostedDepth(s.envAmounts[k]) * output : 0.0f,
                                              routed && hit ? 1.0f : 0.0f, s.envAmountsBase[k], s.envAmountsEffective[k], va };
    }
    const std::array<std::pair<float, float>, 4> followers { { { s.envThresholdBase, s.envThresholdEffective },
                                                               { s.envAttackBase, s.envAttackEffective },
                                                               { s.envHoldBase, s.envHoldEffective },
                                                               { s.envReleaseBase, s.envReleaseEffective } } };
    for (size_t j = 0; j < followers.size(); ++j)
        keys[(size_t) firstFollowerRegion + j] = { valid, followers[j].first, followers[j].second, va };

    auto& page = keys[wholePageRegion];
    // Counts on through the page key: nine knob values in places 0 to 8, then the lit bits and the
    // accessibility mode. A change in one of these repaints the whole page.
    size_t i = 0;
    for (const auto* knob : { &amountSliders[0], &amountSliders[1], &amountSliders[2], &amountSliders[3], &thresholdSlider,
                              &sensitivitySlider, &attackSlider, &holdSlider, &releaseSlider })
        page[i++] = (float) knob->getValue();
    // Lit knob groups and slots: their backings, frames and captions change.
    int lit = 0, bit = 0;
    for (const auto& [label, knob] : { std::pair { &thresholdLabel, &thresholdSlider }, std::pair { &attackLabel, &attackSlider },
                                       std::pair { &holdLabel, &holdSlider }, std::pair { &releaseLabel, &releaseSlider },
                                       std::pair { &sensitivityLabel, &sensitivitySlider } })
        lit |= (jorv::qnt::ui::isEngaged(*label) || jorv::qnt::ui::isEngaged(*knob) ? 1 : 0) << bit++;
    // The five knob groups above took bits 0 to 4, so slot k has bits 5 + 2k for hot and 6 + 2k
    // for pressed. Slot index 2 hot and pressed adds 3 << 9 = 1536. The highest bit is 12, which a
    // float holds exactly.
    for (size_t k = 0; k < 4; ++k)
    {
        const bool hot = jorv::qnt::ui::isEngaged(destinationBoxes[k]) || jorv::qnt::ui::isEngaged(amountLabels[k])
                         || jorv::qnt::ui::isEngaged(amountSliders[k]);
        // The same test as in paintOverChildren; the two have to stay alike, or a press changes
        // the frame without a repaint.
        const bool pressed = destinationBoxes[k].isMouseButtonDown(true) || amountSliders[k].isMouseButtonDown()
                             || amountLabels[k].isBeingEdited();
        lit |= ((hot ? 1 : 0) | (pressed ? 2 : 0)) << (bit + 2 * (int) k);
    }
    page[i++] = (float) lit;
    page[i++] = va;
    return keys;
}

// The range tests rely on the order of the region constants: the slots, then the followers, then
// the whole page, which also gets the full bounds at the end.
juce::Rectangle<int> JorvQNTEditorTypes::EnvPanel::regionArea(int region) const
{
    if (region == displayRegion)
        return levelDisplayBounds.expanded(8, 3); // the outline, and "THR" beside a threshold near 0
    if (region == triggerRegion)
        return lfoTriggerSectionBounds.expanded(3);
    if (region >= firstSlotRegion && region < firstFollowerRegion)
        return amountSliders[(size_t) (region - firstSlotRegion)].getBounds().expanded(4);
    const std::array<const juce::Slider*, 4> followers { &thresholdSlider, &attackSlider, &holdSlider, &releaseSlider };
    if (region >= firstFollowerRegion && region < wholePageRegion)
        return followers[(size_t) (region - firstFollowerRegion)]->getBounds().expanded(4);
    return getLocalBounds();
}

void JorvQNTEditorTypes::EnvPanel::repaintWhatChanged()
{
    const auto keys = currentRegionKeys(connection.readModulationDisplayBlock());
    // Noted when asked for, so the ticks until the paint comes ask for no second one.
    const auto previous = std::exchange(requestedKeys, keys);
    // The exchange comes first in the condition so that the flag is set on every call. The first
    // call has no earlier keys to compare with and repaints everything.
    if (! std::exchange(anyRequested, true) || keys[wholePageRegion] != previous[wholePageRegion])
    {
        repaint();
        return;
    }
    // The whole page is the last region and was dealt with above, so the loop stops before it.
    for (int region = 0; region < wholePageRegion; ++region)
        if (keys[(size_t) region] != previous[(size_t) region])
            repaint(regionArea(region));
}
