/*
 * Draws a rounded plate with a caption and keeps two separate memories of that caption: one counts
 * paints in which it stayed the same, the other tells a poll whether to repaint. Neither affects
 * the other.
 */
#include "editor/panels/PlaceholderPlate.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/Fonts.h"
#include "editor/style/RoundedOutline.h"
#include "editor/style/ThemePalette.h"

#include <algorithm>

namespace jorv::qnt::ui
{
void drawPlaceholderPlate(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& caption,
                          const PlaceholderPlateColours& colours)
{
    const auto bounds = area.toFloat().reduced(0.5f);
    // An area one pixel wide or high has shrunk to nothing here and isn't drawn.
    if (bounds.isEmpty())
        return;
    g.setColour(colours.fill);
    g.fillRoundedRectangle(bounds, 6.0f);
    g.setColour(colours.edge);
    drawRoundedOutline(g, bounds, 6.0f, 1.0f);
    g.setColour(colours.caption);
    g.setFont(uiFont(11.0f, true));
    g.drawFittedText(caption, area.reduced(4), juce::Justification::centred, 2);
}

void drawPlaceholderPlate(juce::Graphics& g, const juce::Component& component, const juce::String& caption)
{
    drawPlaceholderPlate(g, component.getLocalBounds(), caption, currentPlaceholderPlateColours());
}

PlaceholderPlateColours currentPlaceholderPlateColours() { return { panel, panelEdge, muted }; }

bool PlaceholderPlateOwner::captionHeldFor(const juce::String& caption, int paints)
{
    if (caption != heldCaption)
    {
        heldCaption = caption;
        timesHeld = 0;
    }
    // With paints at 3, an unchanged caption gives false, false, then true from there on; a new
    // one starts again at 1. The cap keeps the count from growing without end.
    timesHeld = std::min(timesHeld + 1, paints);
    return timesHeld >= paints;
}

void PlaceholderPlateOwner::repaintWhatChanged()
{
    auto caption = plateCaption();
    if (caption == polledCaption)
        return;
    polledCaption = std::move(caption);
    // The cast reaches the juce::Component base of the concrete class and gives null if it has
    // none.
    if (auto* self = dynamic_cast<juce::Component*>(this))
        self->repaint();
}

void PlaceholderPlateOwner::paintPlate(juce::Graphics& g, const juce::Component& self) const
{
    if (! plateDrawnByParent)
        drawPlaceholderPlate(g, self, plateCaption());
}
} // namespace jorv::qnt::ui
