#pragma once

#include "editor/EditorTypes.h"
#include "editor/panels/PlaceholderPlate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace jorv::qnt
{
class EditorConnection;
}

// The XY morph page as the editor shell builds, fills and shows it: its
// controls exist (hidden inside a plain plate) so that the full refresh has
// somewhere to write. Message thread only.

class JorvQNTEditorTypes::MorphPanel : public juce::Component, public jorv::qnt::ui::PlaceholderPlateOwner
{
public:
    // The XY pad: the position set, the position heard, and the trail behind it.
    struct PadState
    {
        juce::Point<float> position;
        juce::Point<float> effectivePosition;
        juce::Array<juce::Point<float>> trail;
    };

    MorphPanel(jorv::qnt::EditorConnection& connectionToUse, const char* activeId, const char* xId, const char* yId,
               const char* depthId, const char* perlinRateId, const char* perlinDepthId, const char* perlinRoughnessId);
    ~MorphPanel() override = default;

    void paint(juce::Graphics& g) override;
    juce::String plateCaption() const override { return getName(); }
    void updateActiveButtonText();
    void updateCornerButtons();
    void refreshMotionIndicators();

    jorv::qnt::EditorConnection& connection;
    std::array<const char*, 7> parameterIds;
    juce::ToggleButton activeButton;
    juce::Slider xRotary, yRotary, depthRotary, perlinRateRotary, perlinDepthRotary, perlinNoiseRotary;
    PadState pad;
    juce::Label positionLabel;
    bool visualAccessibilityMode = false;
    std::function<void(juce::Component& anchor)> onBlobControlMenuRequest;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorphPanel)
};
