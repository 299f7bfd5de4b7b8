/*
 * Paints the recorded-motion strip of a control, whole or split into three lanes, and tells which
 * clear cross a point hits. Inputs are read again from the component's properties on each call; in
 * the lane masks, bit k stands for lane k. Both strip painters lay down a dim track, then a bright
 * bar or a moving cursor, and the crosses last. Painting and hit testing take the cross boxes from
 * the same two helpers, so a change there moves the picture and its click target together.
 */
#include "editor/style/MotionStrips.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/ThemePalette.h"

#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
constexpr float lastPhase = 0.999999f;

// A missing key yields JUCE's shared void var, so the reference stays valid and the helpers below
// read it as false or 0.
const juce::var& property(const juce::Component& component, const juce::Identifier& key)
{
    return component.getProperties()[key];
}

bool flag(const juce::Component& component, const juce::Identifier& key)
{
    return static_cast<bool>(property(component, key));
}

int mask(const juce::Component& component, const juce::Identifier& key)
{
    return static_cast<int>(property(component, key));
}

// The control's whole phase; a missing or non-finite one reads as 0.
float wholePhase(const juce::Component& component)
{
    const double phase = static_cast<double>(property(component, motionIndicatorPhaseProperty));
    return std::isfinite(phase) ? static_cast<float>(phase) : 0.0f;
}

const juce::Colour& displayColour(ColourSlot slot)
{
    return colourForSlot(currentDisplayPalette(), slot);
}

const juce::Colour& rawColour(ColourSlot slot)
{
    return colourForSlot(currentPalette(), slot);
}

float trackThickness(float height) noexcept
{
    // 3.5 % of the height: 100 px gives 3.5, while heights under about 57 stay at 2 and those over
    // about 114 at 4.
    return juce::jlimit(2.0f, 4.0f, 0.035f * height);
}

// The single cross of an unsegmented strip.
juce::Rectangle<float> singleCrossBox(juce::Rectangle<float> bounds) noexcept
{
    // In a 200 x 60 control s is 13.2, and the box keeps 0.22 s, about 2.9 px, free both above it
    // and to its right.
    const float s = juce::jlimit(10.0f, 16.0f, 0.22f * std::min(bounds.getWidth(), bounds.getHeight()));
    return { bounds.getRight() - 1.22f * s, bounds.getY() + 0.22f * s, s, s };
}

// The cross of one segment: centred on it, just below it, kept inside the
// control's bottom edge.
juce::Rectangle<float> segmentCrossBox(juce::Rectangle<float> segment, juce::Rectangle<float> bounds) noexcept
{
    const float s = juce::jlimit(9.0f, 13.0f, 0.18f * segment.getWidth());
    // The 1.15 s term leaves 0.15 s free under the cross when the control is too low for the
    // preferred place.
    const float top = std::min(segment.getBottom() + 0.4f * s, bounds.getBottom() - 1.15f * s);
    return { segment.getCentreX() - s / 2.0f, top, s, s };
}

// Left and top edges inclusive, right and bottom exclusive.
bool hits(juce::Rectangle<float> crossBox, juce::Point<float> point) noexcept
{
    // The 5 px margin on each side turns a 10 px cross into a 20 px target.
    return crossBox.expanded(5.0f).contains(point);
}
} // namespace

juce::Colour motionIndicatorColour(const juce::Component& component)
{
    // Recording is tested first, so a lane both recording and muted takes the warning colour.
    if (flag(component, motionIndicatorRecordingProperty))
        return rawColour(ColourSlot::warning);
    if (flag(component, motionIndicatorMutedProperty))
        return displayColour(ColourSlot::mutedText);
    return rawColour(ColourSlot::linkedBlob).interpolatedWith(displayColour(ColourSlot::text), 0.18f);
}

float motionIndicatorSegmentPhase(const juce::Component& component, int segment)
{
    float phase = wholePhase(component);
    // jlimit alone would send a negative index to 0, so it becomes 2 first; 7 is clamped to 2 as
    // well.
    const auto& key = motionIndicatorSegmentPhaseProperties[static_cast<size_t>(juce::jlimit(0, 2, segment < 0 ? 2 : segment))];
    // The pointer tells an absent property from one holding 0: a stored 0 overrides the whole
    // phase, an absent or non-finite value keeps it.
    if (const auto* own = component.getProperties().getVarPointer(key))
    {
        const double value = static_cast<double>(*own);
        if (std::isfinite(value))
            phase = static_cast<float>(value);
    }
    return juce::jlimit(0.0f, lastPhase, phase);
}

void drawMotionTopStrip(juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> bounds, float inset)
{
    const bool recording = flag(component, motionIndicatorRecordingProperty);
    if (! recording && ! flag(component, motionIndicatorActiveProperty))
        return;

    const auto colour = motionIndicatorColour(component);
    const float w = bounds.getWidth();
    // An inset of at most 45 % per side leaves a tenth of the width as track: width 100 and inset
    // 60 give 45, a track of 10. The inner max keeps the upper limit from falling below 0.
    const float i = juce::jlimit(0.0f, std::max(0.45f * w, 0.0f), inset);
    const float t = trackThickness(bounds.getHeight());
    const juce::Rectangle<float> track(bounds.getX() + i, bounds.getY() + 5.0f, w - 2.0f * i, t);

    const bool isMuted = flag(component, motionIndicatorMutedProperty);
    // Muted comes first here, the reverse of the colour choice, so a recording, muted strip has
    // the warning colour over the faintest base.
    g.setColour(atAlphaByte(colour, isMuted ? 0x2e : (recording ? 0x4c : 0x3d)));
    g.fillRoundedRectangle(track, t / 2.0f);

    if (recording)
    {
        g.setColour(atAlphaByte(colour, 0xeb));
        g.fillRoundedRectangle(track, t / 2.0f);
    }
    else
    {
        // Travel is the track width less the cursor's own, so the cursor ends flush at phase 1: on
        // a 100 px track it is 20 wide and starts at 40 for phase 0.5.
        const float cw = juce::jlimit(8.0f, 26.0f, 0.2f * track.getWidth());
        const float q = juce::jlimit(0.0f, 1.0f, wholePhase(component));
        g.setColour(atAlphaByte(colour, 0xc7));
        g.fillRoundedRectangle({ track.getX() + q * (track.getWidth() - cw), track.getY(), cw, t }, t / 2.0f);
    }

    if (flag(component, motionIndicatorClearPreviewProperty))
        drawMotionClearPreviewXInBox(g, singleCrossBox(bounds));
}

MotionSegmentTracks standardMotionSegmentTracks(juce::Rectangle<float> bounds) noexcept
{
    // 18 is the two 7 px margins plus two 2 px gaps. A width of 168 gives tracks of 50 at 7, 59
    // and 111, the last ending at 161.
    const float sw = (bounds.getWidth() - 18.0f) / 3.0f;
    const float t = trackThickness(bounds.getHeight());
    MotionSegmentTracks tracks;
    for (int k = 0; k < 3; ++k)
        tracks[static_cast<size_t>(k)] = { bounds.getX() + 7.0f + static_cast<float>(k) * (sw + 2.0f),
                                           bounds.getY() + 5.0f, sw, t };
    return tracks;
}

void drawSegmentedMotionTopStrip(juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> bounds,
                                 const MotionSegmentTracks& segments)
{
    // An empty mask also suppresses the crosses; a mask of 5 shows the left and right lanes and
    // leaves the middle place blank.
    const int laneMask = mask(component, motionIndicatorLaneMaskProperty);
    if (laneMask == 0)
        return;
    const int recordingMask = mask(component, motionIndicatorRecordingMaskProperty);
    const int mutedMask = mask(component, motionIndicatorMutedMaskProperty);
    // The order must match the mask bits and the order of `segments`.
    const std::array<ColourSlot, 3> scopeSlots { ColourSlot::leftBlob, ColourSlot::linkedBlob, ColourSlot::rightBlob };

    for (int k = 0; k < 3; ++k)
    {
        const int bit = 1 << k;
        if ((laneMask & bit) == 0)
            continue;
        const auto& segment = segments[static_cast<size_t>(k)];
        const bool recording = (recordingMask & bit) != 0;
        const bool isMuted = (mutedMask & bit) != 0;
        juce::Colour colour;
        if (recording)
            colour = rawColour(ColourSlot::warning);
        else if (isMuted)
            colour = displayColour(ColourSlot::mutedText);
        else
            colour = rawColour(scopeSlots[static_cast<size_t>(k)]).interpolatedWith(displayColour(ColourSlot::text), 0.2f);

        const float radius = segment.getHeight() / 2.0f;
        g.setColour(atAlphaByte(colour, isMuted ? 0x33 : (recording ? 0x57 : 0x47)));
        g.fillRoundedRectangle(segment, radius);
        if (recording)
        {
            g.setColour(atAlphaByte(colour, 0xeb));
            g.fillRoundedRectangle(segment, radius);
        }
        else
        {
            const float cw = juce::jlimit(4.0f, 10.0f, 0.28f * segment.getWidth());
            // The lane's own phase moves its cursor, so lanes with loops of different lengths can
            // run apart.
            const float p = motionIndicatorSegmentPhase(component, k);
            g.setColour(atAlphaByte(colour, 0xd1));
            g.fillRoundedRectangle({ segment.getX() + p * (segment.getWidth() - cw), segment.getY(), cw, segment.getHeight() },
                                   radius);
        }
    }

    if (! flag(component, motionIndicatorClearPreviewProperty))
        return;
    // A second pass, so that no lane's track is painted over a neighbour's cross.
    for (int k = 0; k < 3; ++k)
        if ((laneMask & (1 << k)) != 0)
            drawMotionClearPreviewXInBox(g, segmentCrossBox(segments[static_cast<size_t>(k)], bounds));
}

void drawMotionClearPreviewXInBox(juce::Graphics& g, juce::Rectangle<float> box)
{
    if (box.isEmpty())
        return;
    // The nearly opaque disc goes under the cross so that the strip or control behind it does not
    // break up the lines.
    g.setColour(atAlphaByte(displayColour(ColourSlot::surface), 0xbd));
    g.fillEllipse(box);
    const auto ink = atAlphaByte(rawColour(ColourSlot::warning), 0xe6);
    g.setColour(ink);
    // Half of the 1.1 px stroke lies outside its path; the 0.6 px reduction keeps it within the
    // box.
    g.drawEllipse(box.reduced(0.6f), 1.1f);
    const float d = 0.32f * std::min(box.getWidth(), box.getHeight());
    g.drawLine(box.getX() + d, box.getY() + d, box.getRight() - d, box.getBottom() - d, 1.25f);
    g.drawLine(box.getRight() - d, box.getY() + d, box.getX() + d, box.getBottom() - d, 1.25f);
}

int motionClearAffordanceSegmentAtBounds(const juce::Component& component, juce::Rectangle<float> bounds,
                                         juce::Point<float> point)
{
    if (! flag(component, motionIndicatorClearPreviewProperty))
        return -1;

    // The mask chooses between the two layouts: without lanes the only candidate is the single
    // cross in the corner.
    const int laneMask = mask(component, motionIndicatorLaneMaskProperty);
    if (laneMask == 0)
        return hits(singleCrossBox(bounds), point) ? -2 : -1;

    const auto tracks = standardMotionSegmentTracks(bounds);
    // Enlarged targets may overlap on a narrow control; the lowest lane index then wins.
    for (int k = 0; k < 3; ++k)
        if ((laneMask & (1 << k)) != 0 && hits(segmentCrossBox(tracks[static_cast<size_t>(k)], bounds), point))
            return k;
    return -1;
}
} // namespace jorv::qnt::ui
