#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place fonts are built and text is measured, so the framework's font
// interface can change here alone.
namespace jorv::qnt::ui
{
// The editor's default typeface at `height`, bold or plain.
juce::Font uiFont(float height, bool bold);

// Width of `text` set in `font`, from its glyph advances.
float textWidth(const juce::Font& font, const juce::String& text);

// Width of `text` laid out on one line in `font` (the glyphs' bounding box,
// spaces included), as the framework arranges it for drawing.
float lineTextWidth(const juce::Font& font, const juce::String& text);
} // namespace jorv::qnt::ui
