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

// The page of one LFO as the editor shell builds, feeds and shows it: it keeps
// its parameter IDs and the LFO's values as last pushed from the processor,
// and draws a plain plate until the page's controls exist. Message thread only.
class JorvQNTEditorTypes::LfoPanel : public juce::Component, public jorv::qnt::ui::PlaceholderPlateOwner
{
public:
    // The wave preview and drag surface of the page.
    class LfoMotionPlane : public juce::Component
    {
    public:
        bool visualAccessibilityMode = false;
    };

    static constexpr int numParameters = 13;

    LfoPanel(jorv::qnt::EditorConnection& connectionToUse, int lfoNumber, const char* pageId, const char* destId, const char* trigId,
             const char* waveId, const char* multId, const char* speedId, const char* interlaceId, const char* offsetId,
             const char* slewId, const char* depthId, const char* phaseId, const char* playResetId, const char* syncId,
             double defaultSpeed);
    ~LfoPanel() override = default;

    void paint(juce::Graphics& g) override;
    juce::String plateCaption() const override { return getName(); }

    void refreshDynamicTooltips(float tempoBpm);
    // The LFO's plain values into the page, in the order of the IDs.
    void refreshFromProcessorState(float tempoBpm);

    jorv::qnt::EditorConnection& connection;
    const int lfoNumber;
    const std::array<const char*, numParameters> parameterIds;
    const double defaultSpeed;
    std::array<float, numParameters> shownValues {};
    float shownTempoBpm = 120.0f;
    juce::String dynamicTooltip;
    LfoMotionPlane motionPlane;
    bool visualAccessibilityMode = false;
    std::function<void(const char* parameterId, const juce::String& displayName, juce::Component& anchor)> onBlobControlMenuRequest;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfoPanel)
};
