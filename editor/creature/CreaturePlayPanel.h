#pragma once

#include "editor/panels/PlaceholderPlate.h"
#include "plugin/core/EditorConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The play surface. Until the creature is drawn it paints a plain plate and
// keeps what it will draw from (the twelve core values and the processor's
// snapshots) as they were when it was built: its 16 ms animation timer comes
// with the drawing, since a timer that refreshes values nothing draws only
// costs the idle window. Message thread only.
class CreaturePlayPanel : public juce::Component, public jorv::qnt::ui::PlaceholderPlateOwner
{
public:
    // A marker the creature asks the editor to draw on a core control.
    struct PlayDropPreview
    {
        int coreIndex = -1; // 0..11, −1 none
        int scope = 0;      // 0 linked, 1 left, 2 right
        float delta = 0.0f;
        float strength = 0.0f;
        float fromValue = 0.0f;
        float toValue = 0.0f;
        bool explicitValues = false;
    };

    explicit CreaturePlayPanel(jorv::qnt::EditorConnection& connectionToUse);
    ~CreaturePlayPanel() override;

    void paint(juce::Graphics& g) override;
    juce::String plateCaption() const override { return getName(); }

    void refreshFromProcessor();

    bool visualAccessibilityMode = false;
    std::function<void(int)> onCoreFocus;
    std::function<void(int)> onTargetMask;
    std::function<void(int, const juce::String&, bool, std::array<PlayDropPreview, 2>)> onPlayReadout;
    std::function<bool()> isMotionClearModifierDown;
    std::function<bool(const std::array<juce::String, 4>&)> onClearBlobMotion;

    std::array<float, 12> coreValues {};
    jorv::qnt::ModulationDisplayValues modulation {};
    jorv::qnt::MainSideControlSnapshot mainSide {};
    jorv::qnt::TapDisplaySnapshot tapDisplay {};

private:
    jorv::qnt::EditorConnection& connection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CreaturePlayPanel)
};
