#pragma once

#include "editor/EditorTypes.h"
#include "editor/panels/FollowedView.h"
#include "editor/style/PrecisionSliders.h"
#include "editor/style/UtilityButton.h"
#include "plugin/modulation/ModulationDisplayBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace jorv::qnt
{
class EditorConnection;
}

// The envelope follower's page: what the follower hears (SOURCE), where it
// goes (four destination slots, each a combo over a bipolar depth knob), how
// it follows (THRESHOLD, SENS, ATTACK, HOLD, RELEASE), which LFOs its hits
// restart, and a level display that draws the follower live and sets the
// threshold where it is pressed. Every control edits a parameter; the page
// keeps no model of its own. It writes through the attachments and its own
// plain-value writer, and reads the audio thread's results by polling the
// modulation display block. Message thread only.
class JorvQNTEditorTypes::EnvPanel : public juce::Component, public jorv::qnt::ui::FollowedView
{
public:
    EnvPanel(jorv::qnt::EditorConnection& connectionToUse, const char* sourceId, std::array<const char*, 4> destinationIds,
             std::array<const char*, 4> amountIds, const char* thresholdId, const char* sensitivityId,
             const char* attackId, const char* holdId, const char* releaseId, std::array<const char*, 6> lfoTriggerIds);
    ~EnvPanel() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    // The timer's tick: repaints when what the page draws changed since the last paint.
    void repaintWhatChanged() override;

    // One plain-value write, skipped when it would not move the parameter.
    void setParameterValue(const char* parameterId, float plainValue, bool withGesture);

    // Destinations, captions, readouts and the trigger row (EnvPanelRouting.cpp).
    void updateAmountLabelForDestination(int slot);
    juce::Rectangle<float> amountDestinationGroupBounds(int slot) const;
    juce::String sliderReadoutText(juce::Slider& slider, const juce::String& caption) const;
    void refreshDynamicTooltips();
    void updateLfoTriggerActionButton();
    bool anyLfoTriggerEnabled() const;
    // The destination parameter's callback: selects the item of its plain value without a write back.
    void showDestinationFromParameter(int slot, float plainValue);
    // The status line's text for a display block.
    static juce::String followerStatusText(const jorv::qnt::ModulationSnapshot& snapshot);

    // Recorded motion marked on the eight motion-capable knobs.
    void refreshMotionIndicators();
    // The RND and INIT accents from the theme in force (after a theme change).
    void applyThemeAccents();

    // The threshold from a point of the level display (EnvPanelDisplay.cpp).
    void setThresholdFromEvent(const juce::MouseEvent& event);

    jorv::qnt::EditorConnection& connection;
    juce::AudioProcessorValueTreeState& parameters;
    const std::array<const char*, 4> destinationIds;
    const std::array<const char*, 4> amountIds;
    const std::array<const char*, 6> lfoTriggerIds;
    const char* const sourceId;
    const char* const thresholdId;
    const char* const sensitivityId;
    const char* const attackId;
    const char* const holdId;
    const char* const releaseId;

    juce::Rectangle<int> levelDisplayBounds;
    juce::Rectangle<int> lfoTriggerSectionBounds;
    bool thresholdDragActive = false;
    bool visualAccessibilityMode = false;
    std::array<bool, 4> destinationSyncGuards {};

    juce::Label titleLabel, statusLabel;
    UtilityButton randomiseButton { "RND" }, resetButton { "INIT" };
    juce::ComboBox sourceBox;
    std::array<juce::ComboBox, 4> destinationBoxes;
    juce::TextButton lfoTriggerAllButton;
    std::array<juce::TextButton, 6> lfoTriggerButtons;
    std::array<TouchPrecisionSlider, 4> amountSliders;
    TouchPrecisionSlider thresholdSlider, sensitivitySlider, attackSlider, holdSlider, releaseSlider;
    std::array<juce::Label, 4> amountLabels;
    juce::Label thresholdLabel, sensitivityLabel, attackLabel, holdLabel, releaseLabel;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> sourceAttachment;
    std::array<std::unique_ptr<juce::ParameterAttachment>, 4> destinationAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 6> lfoTriggerAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 4> amountAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> thresholdAttachment, sensitivityAttachment,
        attackAttachment, holdAttachment, releaseAttachment;

private:
    void configureCombo(juce::ComboBox& box, const juce::String& caption);
    void configureLfoTriggerButton(juce::TextButton& button, int index);
    void configureSlider(TouchPrecisionSlider& slider, juce::Label& label, const juce::String& caption, double defaultValue,
                         const char* parameterId);
    void addDestinationItems(juce::ComboBox& box);
    void onDestinationChosen(int slot);
    void toggleAllLfoTriggers();
    void randomiseAssignments();
    void resetToDefaults();
    void showPanelReadout(const juce::String& text, bool sticky);

    // The parts of the page a tick repaints on their own, and what each draws
    // from: the level display, the trigger flash, the overlay on each depth
    // knob and on each follower knob; anything else (knob values, which group
    // is lit) repaints the whole page.
    enum DrawnRegion
    {
        displayRegion,
        triggerRegion,
        firstSlotRegion,
        firstFollowerRegion = firstSlotRegion + 4,
        wholePageRegion = firstFollowerRegion + 4,
        numDrawnRegions
    };
    using RegionKey = std::array<float, 12>;
    std::array<RegionKey, numDrawnRegions> currentRegionKeys(const jorv::qnt::ModulationSnapshot& snapshot) const;
    juce::Rectangle<int> regionArea(int region) const;
    std::array<RegionKey, numDrawnRegions> requestedKeys {};
    bool anyRequested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnvPanel)
};
