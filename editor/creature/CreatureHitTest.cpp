/*
 * Finds what the pointer is on and passes the result to the editor through optional callbacks.
 * updateHover rebuilds the geometry, looks for a tap peak first and for a body only when no peak
 * is hit, then sets the readout text and cursor and announces the side. The tests read the peaks,
 * outlines and bounds left by the last rebuildModel, so they are only as current as that call.
 * Throughout, -1 stands for no tap or no side.
 */
#include "editor/creature/CreaturePlayPanel.h"
#include "editor/creature/CreatureTargetIds.h"

// What is under the pointer: a tap peak, a body side, or the panel half that
// stands for a side, and what hovering it tells the editor.

using namespace jorv::qnt::ui::creature;

namespace
{
// A muted peak is harder to pick: an unmuted one at the same relative distance wins.
constexpr float mutedPeakHandicap = 0.22f;
constexpr float outlineBoundsSlack = 3.0f;
} // namespace

const std::array<CreaturePlayPanel::PlayDropPreview, 2> CreaturePlayPanel::noDropPreviews {};

// Peaks may overlap, so the lowest score wins rather than the first hit; on a tie the earlier peak
// stays.
int CreaturePlayPanel::tapPeakAt(juce::Point<float> p) const
{
    int best = -1;
    float bestScore = 0.0f;
    for (const auto& peak : tapPeaks)
    {
        if (! peak.present)
            continue;
        const float r = std::max(peak.radius, 1.0f);
        const float d = p.getDistanceFrom(peak.peakPoint);
        // Written as a negation so that a NaN distance is rejected too.
        if (! (d <= r))
            continue;
        // Distance is relative to the radius, so a small peak is not drowned by a large neighbour.
        // A muted peak at 0.3 scores 0.52 and loses to an unmuted one at 0.5.
        const float score = d / r + (peak.muted ? mutedPeakHandicap : 0.0f);
        if (best < 0 || score < bestScore)
        {
            best = peak.tapIndex;
            bestScore = score;
        }
    }
    return best;
}

int CreaturePlayPanel::bodySideAt(juce::Point<float> p) const
{
    const float W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f || H <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x >= W || p.y >= H)
        return -1;

    std::array<bool, 2> hit {};
    for (size_t s = 0; s < 2; ++s)
    {
        const auto& b = bodyBounds[s];
        // The box is a cheap first test. Its slack does not widen the target, because the outline
        // itself must still contain the point.
        const juce::Rectangle<float> grown(b.getX() - outlineBoundsSlack, b.getY() - outlineBoundsSlack,
                                           std::max(0.0f, b.getWidth() + 2.0f * outlineBoundsSlack),
                                           std::max(0.0f, b.getHeight() + 2.0f * outlineBoundsSlack));
        hit[s] = grown.contains(p) && bodyOutlines[s].contains(p);
    }
    // Where the bodies overlap, the panel half under the pointer decides.
    if (hit[0] && hit[1])
        return p.x < W / 2.0f ? 0 : 1;
    return hit[0] ? 0 : (hit[1] ? 1 : -1);
}

// Falls back to the panel half, so inside the panel there is always a side; -1 means the point is
// outside or the panel has no size.
int CreaturePlayPanel::resolvedBodySideAt(juce::Point<float> p) const
{
    if (const int side = bodySideAt(p); side >= 0)
        return side;
    const float W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f || H <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x >= W || p.y >= H)
        return -1;
    return p.x < W / 2.0f ? 0 : 1;
}

int CreaturePlayPanel::bodyControlTargetMaskForSide(int side) const
{
    if (side != 0 && side != 1)
        return 0;
    // Each side owns two axes: side 0 has 0 and 1, side 1 has 2 and 3.
    return playTargetMaskForParameterId(blobControlTargetId(2 * side)) | playTargetMaskForParameterId(blobControlTargetId(2 * side + 1));
}

juce::String CreaturePlayPanel::blobControlTargetId(int axis) const
{
    // readParameterPlainValue answers "none" with its fallback, so a panel without a connection
    // can still ask for values.
    return playConnection != nullptr ? playConnection->getBlobControlTargetId(axis) : juce::String("none");
}

void CreaturePlayPanel::updateHover(juce::Point<float> p)
{
    // During a gesture the hover state stays as it was.
    if (tapSculptActive || bodyGestureActive)
        return;

    lastMousePosition = p;
    rebuildModel(getLocalBounds().toFloat().reduced(1.0f));

    hoverTapIndex = tapPeakAt(p);
    int side = -1;
    if (hoverTapIndex >= 0)
    {
        hoverBodySide = -1;
        side = tapPeaks[(size_t) hoverTapIndex].side;
    }
    else
    {
        // The two may differ: over empty space hoverBodySide is -1, so no body counts as hovered,
        // while side still names the half whose readout is shown.
        hoverBodySide = bodySideAt(p);
        side = resolvedBodySideAt(p);
    }

    if (hoverTapIndex >= 0)
        hoverReadoutText = tapReadout(hoverTapIndex);
    else if (side >= 0)
        hoverReadoutText = bodyControlReadout(side);
    else
        hoverReadoutText.clear();
    const bool overSomething = hoverTapIndex >= 0 || side >= 0;
    setMouseCursor(overSomething ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip({});

    if (overSomething)
        wakeAnimation();
    announceBodySide(side);
}

// Without the readout, only focus and mask are sent and the editor's current text is left alone. A
// side of -1 gives mask 0.
void CreaturePlayPanel::announceBodySide(int side, bool withReadout)
{
    const int mask = bodyControlTargetMaskForSide(side);
    const int focus = focusIndexForMask(mask);
    if (withReadout)
    {
        tellEditor(focus, mask, hoverReadoutText, false);
    }
    else
    {
        if (onCoreFocus)
            onCoreFocus(focus);
        if (onTargetMask)
            onTargetMask(mask);
    }
    repaint();
}

void CreaturePlayPanel::tellEditor(int focus, int mask, const juce::String& text, bool sticky,
                                   const std::array<PlayDropPreview, 2>& previews)
{
    if (onCoreFocus)
        onCoreFocus(focus);
    if (onTargetMask)
        onTargetMask(mask);
    if (onPlayReadout)
        onPlayReadout(focus, text, sticky, previews);
}

// Also withdraws what the editor was told: focus -1, mask 0 and an empty, non-sticky readout.
void CreaturePlayPanel::clearHover()
{
    hoverTapIndex = -1;
    hoverBodySide = -1;
    hoverReadoutText.clear();
    gestureReadoutText.clear();
    setMouseCursor(juce::MouseCursor::NormalCursor);
    setTooltip({});
    tellEditor(-1, 0, {}, false);
    repaint();
}

void CreaturePlayPanel::mouseMove(const juce::MouseEvent& e) { updateHover(e.position); }

void CreaturePlayPanel::mouseExit(const juce::MouseEvent&)
{
    // A press or drag may leave the panel and must keep its state until it ends.
    if (tapSculptActive || bodyGestureActive || pressedTapIndex >= 0 || pressedBodySide >= 0)
        return;
    clearHover();
}
