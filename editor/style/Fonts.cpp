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
} // namespace jorv::qnt::ui
