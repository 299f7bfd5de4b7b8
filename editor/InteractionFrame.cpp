/*
 * Strokes two nested rounded outlines around a control, one pixel outside and one pixel inside its
 * bounds.
 */
#include "editor/InteractionFrame.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/ThemePalette.h"

namespace jorv::qnt::ui
{
void drawParameterInteractionFrame(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, bool strong)
{
    const auto text = colourForSlot(currentDisplayPalette(), ColourSlot::text);
    g.setColour(atAlphaByte(text, strong ? 0xe0 : 0x94));
    // This ring lies outside `area`, so a clip to `area` would cut it off.
    g.drawRoundedRectangle(area.toFloat().expanded(1.0f), 5.0f, strong ? 1.8f : 1.2f);
    g.setColour(atAlphaByte(colour, strong ? 0xb8 : 0x6b));
    g.drawRoundedRectangle(area.toFloat().reduced(1.0f), 3.0f, 1.0f);
}
} // namespace jorv::qnt::ui
