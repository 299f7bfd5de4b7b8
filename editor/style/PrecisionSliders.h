#pragma once

#include "editor/EditorTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// A slider whose drag has a fixed feel: one full range per 180 pixels (a
// quarter with Shift), vertical, or free in direction when the owner allows
// it; a right-click during the drag puts the press value back. A double-click
// opens typed entry or does the usual reset; Shift-double-click does nothing.
// Every drag, cancel, reset and typed value reaches the host as one gesture.
// Message thread only.
class JorvQNTEditorTypes::ShiftDoubleClickBypassSlider : public juce::Slider
{
public:
    // The typed-entry field laid over the slider.
    class InlineEditorLabel : public juce::Label
    {
    public:
        InlineEditorLabel() = default;
        ~InlineEditorLabel() override;

        void editorShown(juce::TextEditor* textEditor) override;
        void editorAboutToBeHidden(juce::TextEditor* textEditor) override;

        std::function<void()> onEditorHidden;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InlineEditorLabel)
    };

    ShiftDoubleClickBypassSlider();
    ~ShiftDoubleClickBypassSlider() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void resized() override;

    // Cancels a drag and ignores the mouse until the next release.
    void suppressMouseEditsUntilRelease();
    // Ends a running drag where it stands, as a release would.
    void releaseDrag();

    std::function<bool(const juce::MouseEvent&)> mouseDownInterceptor;
    InlineEditorLabel inlineEditor;
    juce::Point<float> dragStartPosition;
    double valueAtDragStart = 0.0;
    int dragAxis = 0; // 0 vertical, 1 horizontal
    bool dragging = false;
    bool dragAxisDecided = false;
    bool allowHorizontalDrag = false;
    bool doubleClickOpensInlineEditor = false;
    bool mouseEditsSuppressed = false;

private:
    void cancelDrag();
    void endDrag();

    // Open from the press to the release or cancel. It sends the slider's drag
    // notifications, through which a parameter attachment opens and closes the
    // host gesture; the framework sends them only from its own press handling,
    // which this slider replaces.
    std::optional<juce::Slider::ScopedDragNotification> dragGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ShiftDoubleClickBypassSlider)
};

// The framework's slider, except that its owner may take a press and then have
// the slider ignore the rest of that gesture. Message thread only.
class JorvQNTEditorTypes::TouchPrecisionSlider : public juce::Slider
{
public:
    TouchPrecisionSlider() = default;
    ~TouchPrecisionSlider() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    std::function<bool(const juce::MouseEvent&)> mouseDownInterceptor;
    bool suppressUntilMouseUp = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TouchPrecisionSlider)
};

namespace jorv::qnt::ui
{
// The value of a fixed-feel drag: `pixels` along the drag (up or right
// positive) move a full range per 180 pixels, a quarter of that with Shift;
// clamped to the range. A range of zero width counts as 0.0001 wide.
double precisionDragValue(double valueAtPress, double minimum, double maximum, double pixels, bool fine) noexcept;
} // namespace jorv::qnt::ui

// Code that names the class through the editor sees the finished editor class.
#include "editor/JorvQNTEditor.h"
