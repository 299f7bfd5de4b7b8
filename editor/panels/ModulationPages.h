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

// The XY morph and key-tracking pages as the editor shell builds,
// fills and shows them: their controls exist (hidden inside a plain plate)
// so that the full refresh has somewhere to write. Message thread only.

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

class JorvQNTEditorTypes::KTrackPanel : public juce::Component, public jorv::qnt::ui::PlaceholderPlateOwner
{
public:
    // A note-range or value-range bar of one lane.
    class RangeBar : public juce::Component
    {
    public:
        float low = 0.0f, high = 127.0f;
        bool visualAccessibilityMode = false;
    };

    struct Lane
    {
        juce::ComboBox destinationBox; // the page: off, chorus or an LFO
        juce::ComboBox parameterBox;   // the destination on that page
        bool updatingDestination = false;
        bool updatingParameter = false;
        juce::Slider low, high, min, max, glide, transpose;
        juce::ComboBox modeBox, channelBox;
    };

    explicit KTrackPanel(jorv::qnt::EditorConnection& connectionToUse);
    ~KTrackPanel() override = default;

    void paint(juce::Graphics& g) override;
    juce::String plateCaption() const override { return getName(); }
    // Refills the lane's PARAM items for the page its DEST box shows.
    void updateDestinationItems(int lane);
    // The lane's two range bars follow its sliders.
    void syncRangeBars(int lane);
    void refreshDynamicReadout();

    jorv::qnt::EditorConnection& connection;
    juce::ToggleButton holdButton;
    std::array<Lane, 4> lanes;
    std::array<RangeBar, 8> rangeBars; // per lane: note range, then value range
    juce::String dynamicReadout;
    bool visualAccessibilityMode = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KTrackPanel)
};
