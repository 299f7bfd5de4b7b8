#pragma once

#include "editor/panels/FollowedView.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The plain plate a page or control draws until its own drawing exists: the
// panel colour, its edge and its caption, centred.
namespace jorv::qnt::ui
{
struct PlaceholderPlateColours
{
    juce::Colour fill, edge, caption;

    bool operator==(const PlaceholderPlateColours& other) const noexcept
    {
        return fill == other.fill && edge == other.edge && caption == other.caption;
    }
};

// The plate over `area` (in the context's own coordinates) in the given colours.
void drawPlaceholderPlate(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& caption,
                          const PlaceholderPlateColours& colours);

// The plate over the component's local bounds in the current theme's colours.
void drawPlaceholderPlate(juce::Graphics& g, const juce::Component& component, const juce::String& caption);

// The current theme's plate colours: panel, panel edge, muted text.
PlaceholderPlateColours currentPlaceholderPlateColours();

// A component whose whole look is its plate: it depends on nothing but the
// component's size, its caption and the theme. The parent may paint the plate
// into what it keeps behind its children; for that paint of the parent and its
// children it sets `plateDrawnByParent`, and the component leaves the plate out.
class PlaceholderPlateOwner : public FollowedView
{
public:
    ~PlaceholderPlateOwner() override = default;

    // The caption the plate shows now.
    virtual juce::String plateCaption() const = 0;

    // Notes the caption of this paint; true once the same caption has been
    // noted `paints` times in a row (a caption that follows a moving value
    // then stays with the component instead of renewing the parent's picture).
    bool captionHeldFor(const juce::String& caption, int paints);

    // A plate draws nothing but its caption: the owner repaints when the
    // caption differs from the one it had at the last call.
    void repaintWhatChanged() override;

    bool plateDrawnByParent = false;

protected:
    // Paints the plate over `self`'s local bounds unless the parent painted it.
    void paintPlate(juce::Graphics& g, const juce::Component& self) const;

private:
    juce::String heldCaption;
    int timesHeld = 0;
    juce::String polledCaption;
};
} // namespace jorv::qnt::ui
