#pragma once

#include "editor/panels/PlaceholderPlate.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The editor's backdrop: the surface, the rounded plates under the header,
// the core controls, the deep view's page and tap overview, the connector
// from the selected tab into its page, and the placeholder plates of the
// children that draw nothing else. It is worked out from these values alone,
// so a kept picture of it stands for it while they stay the same.
namespace jorv::qnt::ui
{
struct EditorBackdrop
{
    int width = 0, height = 0;
    bool playView = true;
    // Display-palette slots, then the user's linked-blob colour.
    juce::Colour surface, panel, panelEdge, text, outerBackground, linkedBlob;
    // The selected page tab's bounds; empty when no tab shows.
    juce::Rectangle<int> selectedTab;

    // A child's placeholder plate: the child's bounds in the editor, its caption.
    struct ChildPlate
    {
        juce::Rectangle<int> bounds;
        juce::String caption;

        bool operator==(const ChildPlate& other) const noexcept
        {
            return bounds == other.bounds && caption == other.caption;
        }
    };
    // Painted last, in this order, each clipped to its bounds as the child's own paint is.
    std::vector<ChildPlate> childPlates;
    PlaceholderPlateColours childPlateColours;

    bool operator==(const EditorBackdrop& other) const noexcept;
};

// Paints the backdrop over the whole (0, 0, width, height) area, opaquely.
void paintEditorBackdrop(juce::Graphics& g, const EditorBackdrop& backdrop);
} // namespace jorv::qnt::ui
