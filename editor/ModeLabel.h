#pragma once

#include "editor/EditorTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// A mode caption of the core area ("LPF", "L+R"): a label with a small
// downward caret that passes left-button presses to its owner's handler.
class JorvQNTEditorTypes::ModeLabel : public juce::Label
{
public:
    ModeLabel();
    ~ModeLabel() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    // The caret's three corners for a label of the given size: top left, top
    // right, tip.
    static std::array<juce::Point<float>, 3> caretPoints(float width, float height) noexcept;

    std::function<void(const juce::MouseEvent&)> onMouseDown;
    bool showsCaret = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModeLabel)
};
