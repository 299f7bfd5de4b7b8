/*
 * Picks a font size that fits a given width and draws the small captions above controls. Both
 * caption functions share one helper and differ in opacity and alignment.
 */
#include "editor/style/TextFitting.h"

#include "editor/style/Fonts.h"
#include "editor/style/ThemePalette.h"

#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
void drawCaptionAbove(juce::Graphics& g, juce::Rectangle<int> control, const juce::String& text, juce::uint8 alpha,
                      juce::Justification justification)
{
    // A control that has no size yet gets no caption.
    if (control.getWidth() <= 0 || control.getHeight() <= 0)
        return;
    g.setFont(uiFont(9.5f, true));
    g.setColour(muted.withAlpha(alpha));
    // The caption ends 3 px above the control (17 up, 14 high), and the max keeps its width from
    // going negative on controls narrower than 4 px.
    const juce::Rectangle<int> area(control.getX() + 2, control.getY() - 17, std::max(control.getWidth(), 4) - 4, 14);
    g.drawText(text, area, justification, false);
}
} // namespace

juce::Font fitFontForText(const juce::String& text, juce::Rectangle<int> bounds, float maximumSize, float minimumSize,
                          bool bold)
{
    float size = maximumSize;
    auto font = uiFont(size, bold);
    // With maximum 10 and minimum 9.8, text that is too wide gets one step and returns at 9.5.
    while (size > minimumSize && std::ceil(textWidth(font, text)) > static_cast<float>(bounds.getWidth()))
    {
        size -= 0.5f;
        font = uiFont(size, bold);
    }
    return font;
}

void drawComboLabel(juce::Graphics& g, const juce::ComboBox& comboBox, const juce::String& text)
{
    drawCaptionAbove(g, comboBox.getBounds(), text, 0xB8, juce::Justification::centredLeft);
}

void drawColumnLabel(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    drawCaptionAbove(g, area, text, 0xB2, juce::Justification::centred);
}
} // namespace jorv::qnt::ui
