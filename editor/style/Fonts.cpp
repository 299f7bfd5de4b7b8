/*
 * Builds fonts from a height and a weight flag, and measures text either by its advances or by
 * laying out a line.
 */
#include "editor/style/Fonts.h"

namespace jorv::qnt::ui
{
juce::Font uiFont(float height, bool bold)
{
    return juce::Font(height, bold ? juce::Font::bold : juce::Font::plain);
}

float textWidth(const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat(text);
}

float lineTextWidth(const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    // A count of -1 takes in every glyph.
    return glyphs.getBoundingBox(0, -1, true).getWidth();
}
} // namespace jorv::qnt::ui
