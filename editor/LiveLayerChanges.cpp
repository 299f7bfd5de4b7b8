/*
 * Collects the visible elements of one tick as plain records and works out which areas need
 * repainting. A tick calls begin, then the noting methods, then finish, which compares the two
 * lists and makes the new one the previous one. Each record holds the inputs of its drawing, so
 * equality of records stands for an unchanged picture.
 */
#include "editor/LiveLayerChanges.h"

#include <algorithm>

namespace jorv::qnt::ui
{
namespace
{
// How far above an element its "+" or "-" sign can reach, and how far around it
// a stroke can reach.
constexpr int signReach = 13;
constexpr int strokeReach = 3;

juce::Rectangle<int> withSignAbove(juce::Rectangle<int> area)
{
    // Only the top takes the sign's reach; the bottom stays expanded. An area from y 100 to 120
    // becomes 87 to 123.
    return area.expanded(strokeReach).withTop(area.getY() - signReach);
}
} // namespace

void LiveLayerChanges::begin() { current.clear(); }

void LiveLayerChanges::modulationGhost(const juce::Component& control, float base, float modulated, float rangeMinimum,
                                       float rangeMaximum, juce::Colour colour, bool visualAccess, int segment)
{
    // A ghost that would not show is not noted, so changes below the visible threshold cause no
    // repaint.
    if (control.getBounds().isEmpty() || ! modulationGhostShows(base, modulated, rangeMinimum, rangeMaximum))
        return;
    // The segment is packed as segment + 1, so -1 gives 0, and the access bit is 8. Segment 2 with
    // access gives 11; the two stay apart while segment + 1 is within 0..7.
    current.push_back({ Kind::ghost, withSignAbove(control.getBounds()), { base, modulated, rangeMinimum, rangeMaximum },
                        colour.getARGB(), (visualAccess ? 8 : 0) | (segment + 1) });
}

void LiveLayerChanges::filterGhost(juce::Rectangle<float> track, float base, float modulated, float rangeStart,
                                   float rangeEnd, juce::Colour colour, bool visualAccess)
{
    if (track.isEmpty() || ! modulationGhostShows(base, modulated, rangeStart, rangeEnd))
        return;
    // The area is rounded out to whole pixels, so the exact track is stored too; otherwise a shift
    // of part of a pixel could go unnoticed.
    current.push_back({ Kind::filterGhost, withSignAbove(track.getSmallestIntegerContainer()),
                        { base, modulated, rangeStart, rangeEnd, track.getX(), track.getY(), track.getWidth(),
                          track.getHeight() },
                        colour.getARGB(),
                        visualAccess ? 1 : 0 });
}

void LiveLayerChanges::interactionFrame(juce::Rectangle<int> area, juce::Colour colour, bool strong)
{
    current.push_back({ Kind::frame, area.expanded(strokeReach), {}, colour.getARGB(), strong ? 1 : 0 });
}

void LiveLayerChanges::dropPreview(const DropPreviewLook& look)
{
    current.push_back({ Kind::dropPreview, withSignAbove(look.track.getSmallestIntegerContainer()),
                        { look.track.getX(), look.track.getY(), look.track.getWidth(), look.track.getHeight(),
                          look.xFrom, look.xTo, look.intensity },
                        0, (look.rising ? 1 : 0) | (look.up ? 2 : 0) });
}

const std::vector<juce::Rectangle<int>>& LiveLayerChanges::finish()
{
    changed.clear();
    const auto noteUnmatched = [this](const std::vector<Element>& elements, const std::vector<Element>& others) {
        for (const auto& element : elements)
            if (std::find(others.begin(), others.end(), element) == others.end()
                && std::find(changed.begin(), changed.end(), element.area) == changed.end())
                changed.push_back(element.area);
    };
    // The first pass gives the old areas of elements that went or changed, to be erased, and the
    // second gives the new ones. An element that moved therefore gives both.
    noteUnmatched(previous, current);
    noteUnmatched(current, previous);
    // After the swap, current holds the older tick until begin clears it. The returned reference
    // stays in use by this object and is refilled by the next finish.
    std::swap(previous, current);
    return changed;
}
} // namespace jorv::qnt::ui
