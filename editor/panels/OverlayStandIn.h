#pragma once

#include "editor/EditorTypes.h"
#include "editor/style/UtilityButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A centred overlay the editor opens over everything, while its own page is
// still a plain plate: it can always be left, by its CLOSE button in the top
// right corner or by Escape without modifiers, both through `onClose`.
// Message thread only.
class JorvQNTEditorTypes::OverlayStandIn : public juce::Component
{
public:
    OverlayStandIn();
    ~OverlayStandIn() override = default;

    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

    // Escape with none of Shift, Ctrl, Alt or Command.
    static bool isPlainEscape(const juce::KeyPress& key) noexcept;

    UtilityButton closeButton { "CLOSE" };
    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OverlayStandIn)
};
