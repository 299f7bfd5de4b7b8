#include "editor/panels/PlaceholderPlate.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/Fonts.h"
#include "editor/style/RoundedOutline.h"
#include "editor/style/ThemePalette.h"

namespace jorv::qnt::ui
{
void drawPlaceholderPlate(juce::Graphics& g, const juce::Component& component, const juce::String& caption)
{
    const auto bounds = component.getLocalBounds().toFloat().reduced(0.5f);
    if (bounds.isEmpty())
        return;
    g.setColour(panel);
    g.fillRoundedRectangle(bounds, 6.0f);
    g.setColour(panelEdge);
    drawRoundedOutline(g, bounds, 6.0f, 1.0f);
    g.setColour(muted);
    g.setFont(uiFont(11.0f, true));
    g.drawFittedText(caption, component.getLocalBounds().reduced(4), juce::Justification::centred, 2);
}
} // namespace jorv::qnt::ui
