#pragma once

#include "editor/EditorTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The push and toggle button of the whole editor. It paints itself entirely
// from its members and the toggle state (the lit state): a plate or a pill
// switch, lit marks, a vector glyph or its label text (over a small label icon
// for a few known labels) and, in visual-access mode, rings. A right-click can
// go to a secondary handler instead of pressing it; a dice button rolls a new
// face on each press. Owners set the members directly. Message thread only.
class JorvQNTEditorTypes::UtilityButton : public juce::Button
{
public:
    // What the button shows instead of its label text.
    enum GlyphKind
    {
        labelGlyph = 0,
        chevronLeftGlyph,
        chevronRightGlyph,
        undoGlyph,
        redoGlyph,
        burstGlyph,
        floppyGlyph,
        diceGlyph,
        dotsGlyph
    };

    explicit UtilityButton(const juce::String& name);
    ~UtilityButton() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Stores and repaints only when the text differs.
    void setLabelText(const juce::String& newText);

    // The hover text, else the tooltip, else the button text, trimmed.
    juce::String hoverReadoutText();

    std::function<void(const juce::MouseEvent&)> onSecondaryClick;
    juce::String labelText;
    juce::String hoverText;
    juce::Colour accentColour;
    bool accentedPlate = false;
    bool strongLitStyle = false;
    bool sideBarMark = false;
    bool underlineMark = false;
    bool pillPlate = false;
    bool defaultTextStyle = true;
    int glyphKind = labelGlyph;
    int diceFace = 5;
    bool visualAccessibilityMode = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UtilityButton)
};

namespace jorv::qnt::ui
{
// The face a die shows after a roll of `roll` (1..6) from `currentFace`: the
// roll itself, or the next face (6 wrapping to 1) when the roll equals the face
// shown, so a press always changes the face. A stored face outside 1..6 is
// read as its nearest face.
int nextDiceFace(int currentFace, int roll) noexcept;
} // namespace jorv::qnt::ui
