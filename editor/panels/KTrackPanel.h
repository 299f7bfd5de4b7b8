#pragma once

#include "editor/EditorTypes.h"
#include "editor/panels/FollowedView.h"
#include "editor/style/PrecisionSliders.h"
#include "editor/style/UtilityButton.h"
#include "plugin/modulation/ModulationDisplayBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace jorv::qnt
{
class EditorConnection;
}

// The key-tracking page: four lanes K1..K4, each turning the note it follows
// into modulation of a chorus destination or one column of an LFO. A header
// with RND, INIT, a live readout of what arrives, HOLD and CLR. Each lane's
// Low, High, Min and Max live in hidden sliders bound to their parameters;
// two range bars show and edit them. Parameters are written only through the
// page's plain-value writer and the attachments; the audio thread's results
// are read from the modulation display block. Message thread only.
class JorvQNTEditorTypes::KTrackPanel : public juce::Component, public jorv::qnt::ui::FollowedView
{
public:
    // A bar over the scale 0..127 holding a pair: the lane's note range or
    // its value range. It keeps its own copy of the pair and reports the
    // user's changes through its callbacks; the page writes the parameters.
    class RangeBar : public juce::Component
    {
    public:
        enum Kind
        {
            note = 0,
            value = 1
        };

        explicit RangeBar(Kind kindToUse);
        ~RangeBar() override;

        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void mouseDoubleClick(const juce::MouseEvent& event) override;
        void paint(juce::Graphics& g) override;

        juce::String rangeText() const;
        void showReadout(bool sticky);

        // Where value v lies, and the value under pixel x.
        float xForValue(float v) const;
        int valueAtX(float px) const;
        // What a press at px takes: 1 the low end, 2 the high end, 3 the whole range.
        int handleAt(float px) const;

        std::function<void(float low, float high)> onChange;
        std::function<void(bool isHigh)> onLearnRequest;
        std::function<void(const juce::String& text, bool sticky)> onReadout;

        const Kind kind;
        float lowValue, highValue;
        float markerValue = 0.0f;
        bool markerVisible = false;
        bool laneActive = false;
        bool visualAccessibilityMode = false;
        int dragHandle = 0;
        float dragStartLow = 0.0f, dragStartHigh = 127.0f, dragStartValue = 0.0f;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RangeBar)
    };

    // The widgets of one lane, bound to its ten parameters.
    struct LaneControls
    {
        explicit LaneControls(int laneNumber);

        juce::Label laneLabel;
        juce::ComboBox pageBox, destinationBox, modeBox;
        juce::Slider lowSlider, highSlider, minSlider, maxSlider, glideSlider;
        juce::ComboBox channelBox;
        ShiftDoubleClickBypassSlider transposeSlider;
        RangeBar noteBar { RangeBar::note }, valueBar { RangeBar::value };
        bool pageSyncGuard = false;
        bool destinationSyncGuard = false;
        const char* pageId = nullptr;
        const char* destinationId = nullptr;
        const char* lowId = nullptr;
        const char* highId = nullptr;
        const char* minId = nullptr;
        const char* maxId = nullptr;
        const char* channelId = nullptr;
        const char* transposeId = nullptr;
        std::unique_ptr<juce::ParameterAttachment> pageAttachment, destinationAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> channelAttachment, modeAttachment;
        std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 6> sliderAttachments;
    };

    explicit KTrackPanel(jorv::qnt::EditorConnection& connectionToUse);
    ~KTrackPanel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // The timer's tick: repaints when a lane's lit state changed.
    void repaintWhatChanged() override;

    // One plain-value write as its own complete host gesture, also when unchanged.
    void setParameterValue(const char* parameterId, float plainValue);
    // Lane indexes 0..3 below.
    void updateDestinationItems(int lane);
    void learnCurrentNote(int lane, bool isHigh);
    void syncRangeBars(int lane);
    void refreshDynamicReadout();

    // The header buttons' accent from the theme in force (after a theme change).
    void applyThemeAccents();

    void randomiseLanes();
    void resetLanes();
    void clearHeldNotes();

    // The compact layout's widths of page, destination, channel, transpose,
    // mode and Glide for controls width `a`.
    static std::array<int, 6> compactControlWidths(int a) noexcept;
    // The destination limit of a page value: 27 for CHORUS, 5 for an LFO, 0 for OFF.
    static int destinationLimit(int page) noexcept;
    // The note name this page writes: sharps, middle C (60) is "C3".
    static juce::String noteName(int note);
    // Whether the lane's page is on and the snapshot says it follows a note.
    bool laneIsActive(int lane, const jorv::qnt::ModulationSnapshot& snapshot) const;
    // The lane's transposition from its slider: whole, -48..48, 0 when not finite.
    int laneTranspose(int lane) const;

    jorv::qnt::EditorConnection& connection;
    juce::AudioProcessorValueTreeState& parameters;
    juce::Label titleLabel, readoutLabel;
    UtilityButton rndButton { "RND" }, initButton { "INIT" }, holdButton { "HOLD" }, clrButton { "CLR" };
    bool visualAccessibilityMode = false;
    std::array<LaneControls, 4> lanes { LaneControls { 1 }, LaneControls { 2 }, LaneControls { 3 }, LaneControls { 4 } };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> holdAttachment;

private:
    LaneControls& laneAt(int lane);
    void configureCombo(juce::ComboBox& combo, const juce::String& name);
    void configureSlider(juce::Slider& slider, const juce::String& tooltip, double doubleClickValue, bool isNote);
    void showPanelReadout(const juce::String& text, bool sticky);
    float plainValue(const char* parameterId, float fallback) const;
    void onPageChosen(int lane);
    void onDestinationChosen(int lane);
    void showPageFromParameter(int lane, float plainPage);
    void showDestinationFromParameter(int lane, float plainDest);
    // Sets a lane's widgets to the given values without notification.
    void showLaneValues(int lane, int page, int destination, float low, float high, float min, float max, float glide,
                        int mode);
    std::array<bool, 4> drawnActive {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KTrackPanel)
};
