#pragma once

#include "editor/EditorTypes.h"
#include "editor/panels/ChorusDestinationItems.h"
#include "editor/panels/FollowedView.h"
#include "editor/panels/LfoPreviewMaths.h"
#include "editor/style/PrecisionSliders.h"
#include "editor/style/ThemePalette.h"
#include "editor/style/UtilityButton.h"
#include "plugin/modulation/ModulationDisplayBlock.h"
#include "plugin/state/MillisecondClock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace jorv::qnt
{
class EditorConnection;
}

// The page of one LFO: where it goes (DESTINATION, PARAMETER), how it runs
// (TRIGGER, SHAPE, clock mode), a motion plane that draws one cycle as the
// settings shape it with a live playhead, and six value chips fronting hidden
// rotaries that carry the parameter attachments. It writes parameters only
// through its own plain-value writer and the attachments, and reads the audio
// thread's results by polling the modulation display block. Message thread only.
class JorvQNTEditorTypes::LfoPanel : public juce::Component, public jorv::qnt::ui::FollowedView
{
public:
    // The wave preview and drag surface of the page. It owns no parameters:
    // the page pushes its settings (setValues) and, before each paint, the
    // live values of the latest block.
    class LfoMotionPlane : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        enum GestureTarget
        {
            speedDepthTarget = 0,
            offsetTarget = 1,
            offsetPhaseTarget = 2,
            interlaceTarget = 3
        };

        // The live values of the latest block, written by the page's paint.
        struct LiveBlock
        {
            float livePhase = 0.0f, flashPhase = 0.0f, flashLevel = 0.0f;
            float markPhase = 0.0f, markValue = 0.0f, markLevel = 0.0f, heldValue = 0.0f;
            bool liveFlag = false, triggeredMode = false, lfoActive = false;

            bool operator==(const LiveBlock& o) const noexcept
            {
                return livePhase == o.livePhase && flashPhase == o.flashPhase && flashLevel == o.flashLevel
                       && markPhase == o.markPhase && markValue == o.markValue && markLevel == o.markLevel
                       && heldValue == o.heldValue && liveFlag == o.liveFlag && triggeredMode == o.triggeredMode
                       && lfoActive == o.lfoActive;
            }
            bool operator!=(const LiveBlock& o) const noexcept { return ! (*this == o); }
        };

        LfoMotionPlane();
        ~LfoMotionPlane() override;

        void mouseMove(const juce::MouseEvent& event) override;
        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void mouseDoubleClick(const juce::MouseEvent& event) override;
        void paint(juce::Graphics& g) override;

        // A press or drag at `position` edits the target's values from the
        // point: X is speed or phase, the height depth or offset, with a dead
        // zone of 5 (of 127) around the centre line. Nothing on an empty plot
        // or for the interlace target; the modifiers are not consulted.
        void setFromPoint(juce::Point<float> position, GestureTarget target, const juce::ModifierKeys& mods);
        // What a press at `position` edits: Shift offset and phase, the
        // handle zone on the offset line offset alone, elsewhere speed and depth.
        GestureTarget targetForPress(juce::Point<float> position, const juce::ModifierKeys& mods) const;

        // Limits each value to its range (a tempo that is not finite counts as
        // 120) and repaints only when something moved by more than 1e-4.
        void setValues(float speed, float interlace, float depth, float offset, float slew, float phase, int wave,
                       int trigger, float multiplierIndex, double tempoBpm, bool sync, int lfoIndex);

        bool interlaceGateOpenAt(float x) const;
        float rawPreviewValueAt(float x, bool includeHold) const;
        float oneShotWaveValueAt(float x) const;

        // The plot the cycle is drawn in, and where a value and a cycle position land in it.
        juce::Rectangle<float> plotArea() const;
        float yForValue(float value) const;
        float xForPosition(float t) const;

        // Where phase `phase` of the LFO lies on the drawn curve. Uses the
        // samples of the latest paint when `includeHold` is false.
        juce::Point<float> previewPointForPhase(float phase, bool includeHold) const;

        // The playhead phase: the LFO's own while it runs, else an estimate from the clock.
        float playheadPhase() const;

        std::function<void(GestureTarget)> onGestureStart;
        std::function<void(float speed, float interlace, float depth, float offset, float phase, GestureTarget)> onValueChange;
        std::function<void(GestureTarget)> onGestureEnd;
        std::function<void(juce::Point<int> screenPosition)> onPopupMenu;
        std::function<void()> onHover;
        std::function<bool(GestureTarget, const juce::ModifierKeys&)> onGesturePrime;
        std::function<bool(int segment, const juce::ModifierKeys&)> onMotionClearSegment;

        // Replaceable, so that pictures of the playhead repeat.
        jorv::qnt::MillisecondClock millisecondClock { jorv::qnt::systemMillisecondClock };

        jorv::qnt::ui::LfoPreviewSettings settings;
        LiveBlock live;
        bool dragging = false;
        GestureTarget dragTarget = speedDepthTarget;
        bool visualAccessibilityMode = false;

    private:
        // Everything the cycle layer depends on.
        struct PictureKey
        {
            jorv::qnt::ui::LfoPreviewSettings settings;
            int width = 0, height = 0;
            float scale = 1.0f;
            bool accessible = false, dragging = false;
            GestureTarget dragTarget = speedDepthTarget;
            bool triggeredMode = false;
            jorv::qnt::ui::ThemePalette raw, display;

            bool operator==(const PictureKey& o) const noexcept;
        };
        PictureKey currentPictureKey(float scale) const;
        void paintCycle(juce::Graphics& g);
        void paintCurve(juce::Graphics& g, juce::Colour curveColour, float holdFactor);
        void paintPlayhead(juce::Graphics& g, juce::Colour curveColour);

        // The samples of the latest paint (the playhead and the glow follow them).
        std::vector<float> rawSamples, cachedSamples;
        juce::Path curvePath;
        PictureKey pictureKey;
        juce::Image cycleLayer, glowLayer;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfoMotionPlane)
    };

    // The clock-mode button; a popup click opens the play-reset menu instead of toggling.
    class SyncModeButton : public juce::TextButton
    {
    public:
        SyncModeButton() = default;
        ~SyncModeButton() override = default;

        void mouseDown(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;

        std::function<void(juce::Point<int> screenPosition)> onPopupMenu;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SyncModeButton)
    };

    enum ChipIndex
    {
        speedChip,
        interlaceChip,
        offsetChip,
        slewChip,
        depthChip,
        phaseChip
    };
    static constexpr int numChips = 6;
    // What each chip's caption says; the chip readouts and motion clears name it.
    static constexpr std::array<const char*, numChips> chipCaptions { "SPEED", "INTERLACE", "OFFSET", "SLEW", "DEPTH -/+", "PHASE" };
    static constexpr int numParameters = 13;
    enum ParameterSlot
    {
        pageSlot, destSlot, trigSlot, waveSlot, multSlot, speedSlot, interlaceSlot, offsetSlot, slewSlot, depthSlot,
        phaseSlot, playResetSlot, syncSlot
    };

    LfoPanel(jorv::qnt::EditorConnection& connectionToUse, int lfoNumber, const char* pageId, const char* destId, const char* trigId,
             const char* waveId, const char* multId, const char* speedId, const char* interlaceId, const char* offsetId,
             const char* slewId, const char* depthId, const char* phaseId, const char* playResetId, const char* syncId,
             double defaultSpeed);
    ~LfoPanel() override;

    // The chips' gestures (LfoChipGestures.cpp): drag, Shift-click to zero,
    // right-click reset, double-click entry, Ctrl-click motion capture.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    // The rings and ghost texts of paintOverChildren, for a given snapshot.
    void paintEffectiveRouteMarks(juce::Graphics& g, const jorv::qnt::ModulationSnapshot& snapshot);
    void resized() override;

    // The timer's tick: repaints when what the page draws from the latest block changed.
    void repaintWhatChanged() override;

    // One plain-value write of a parameter of this LFO, as its own host gesture.
    void setParameterValue(const char* parameterId, float plainValue);

    // Destination choice.
    void updateDestinationItems();
    void setDestinationFromParameter(float plainDest);

    // Presentation that follows the parameters.
    void updateSpeedMultiplierFace();
    void updateLfoWaveFaces();
    void refreshSyncPresentation(bool syncOn);
    void updateMotionPlaneFromControls();
    void refreshDynamicTooltips(float tempoBpm);
    // The LFO's parameters into the page's controls, without notification.
    void refreshFromProcessorState(float tempoBpm);
    // The RND and INIT accents from the theme in force (after a theme change).
    void applyThemeAccents();
    // Recorded motion of the LFO's six values marked on the chips and the plane.
    void refreshMotionIndicators();

    // Motion capture from the page's chips and plane: true when at least one
    // ID can hold motion (then it was cleared, or found empty).
    bool clearMotionTargetsFromEditor(const std::array<const char*, 2>& ids, juce::StringRef label);
    void primeMotionTargetFromEditor(const char* parameterId);
    // A chip back to its reset value as one history step (the chip's reset entry).
    void resetChip(int chip);
    // The chip a component is or lies inside, -1 for none.
    int chipIndexFor(const juce::Component* component) const;

    // RND and INIT (LfoRandomise.cpp): each one history step over the LFO's
    // thirteen parameters.
    void randomiseLfo();
    void resetLfoToBlank();

    // The multiplier and play-reset menus (LfoMenus.cpp): built, then chosen from.
    juce::PopupMenu buildMultiplierMenu() const;
    void handleMultiplierMenuResult(int itemId);
    juce::PopupMenu buildPlaybackResetMenu() const;
    void handlePlaybackResetMenuResult(int itemId);
    void showMultiplierMenu(juce::Point<int> screenPosition);
    void showPlaybackResetMenu(juce::Point<int> screenPosition);

    // The multiplier's face and menu caption, X1/8 .. X64 (x1 when not finite).
    static juce::String multiplierLabel(float index);

    // The one-line readout of a rotary gesture: "LFO n NAME VALUE / what it does".
    juce::String sliderReadoutText(juce::Slider& rotary, const juce::String& caption) const;

    jorv::qnt::EditorConnection& connection;
    juce::AudioProcessorValueTreeState& parameters;
    const int lfoNumber;
    const double defaultSpeed;
    const std::array<const char*, numParameters> parameterIds;
    bool refreshingFromParameters = false;
    bool updatingDestinationCombo = false;
    bool visualAccessibilityMode = false;
    std::array<int, 10> pageDestinationMemory;

    juce::Label titleLabel;
    UtilityButton rndButton { "RND" }, initButton { "INIT" };
    juce::ComboBox destinationBox, parameterBox, triggerBox, waveBox, multiplierBox;
    SyncModeButton syncButton;
    LfoMotionPlane motionPlane;
    std::array<TouchPrecisionSlider, numChips> rotaries;
    std::array<juce::Label, numChips> chips;

    std::unique_ptr<juce::ParameterAttachment> pageAttachment, destAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> triggerAttachment, waveAttachment,
        multiplierAttachment;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numChips> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;

    bool planeGestureActive = false;
    LfoMotionPlane::GestureTarget planeGestureTarget = LfoMotionPlane::speedDepthTarget;
    int draggedChip = -1;
    bool chipDragActive = false, chipGestureOpen = false, chipDragChanged = false;
    float chipDragStartY = 0.0f;
    double chipDragStartValue = 0.0;

    std::function<void(const char* parameterId, const juce::String& displayName, juce::Component& anchor)> onBlobControlMenuRequest;

private:
    void configureCombo(juce::ComboBox& combo, const juce::String& caption);
    void configureSlider(juce::Slider& slider, juce::Label& chip, const juce::String& caption, double defaultValue);
    void showPanelReadout(const juce::String& text, bool sticky);
    // The motion plane's answers (LfoPlaneGestures.cpp).
    void wireMotionPlane();
    bool planeGesturePrime(LfoMotionPlane::GestureTarget target, const juce::ModifierKeys& mods);
    bool planeMotionClearSegment(int segment, const juce::ModifierKeys& mods);
    void planeGestureStart(LfoMotionPlane::GestureTarget target);
    void planeValueChange(float speed, float interlace, float depth, float offset, float phase,
                          LfoMotionPlane::GestureTarget target);
    void planeGestureEnd(LfoMotionPlane::GestureTarget target);
    juce::String planeOffsetPhaseReadout();
    // RND's and INIT's one step: the thirteen values written in slot order,
    // the displays blanked, the controls set, the readout shown.
    void writeWholeLfo(const std::array<float, numParameters>& values, const juce::String& historyName,
                       const juce::String& readout);
    // The controls set to values just written, without notification.
    void showWrittenValues(const std::array<float, numParameters>& values);
    // Ends a chip press: its host gesture closed, its state cleared.
    void endChipPress();
    // A value on a rotary's range and step (halves away from zero).
    static double fitToRotary(const juce::Slider& rotary, double value);
    void onPageChosen();
    void onDestinationChosen();
    void showPageFromParameter(float plainPage);
    // The parameter's current plain value, none when the state lacks it. Read
    // from the parameter itself, which holds the new value already while its
    // listeners (the attachments among them) are being told.
    std::optional<float> parameterPlain(const char* parameterId) const;
    float plainValue(const char* parameterId, float fallback) const;
    bool syncIsOn() const;
    bool chipIsForced(int chip) const;
    void updateChipTexts();
    void paintChipBody(juce::Graphics& g, int chip, const jorv::qnt::ModulationSnapshot& snapshot);

    // What the latest paint drew from the display block, so a tick repaints only on a change.
    LfoMotionPlane::LiveBlock liveBlockFor(const jorv::qnt::ModulationSnapshot& snapshot) const;
    int chipStateFlags() const;
    // What a tick compares with: the state the latest paint (or repaint request) drew from.
    void noteDrawnState(const jorv::qnt::ModulationSnapshot& snapshot);
    LfoMotionPlane::LiveBlock drawnLive;
    std::array<float, 11> drawnBase {}, drawnEffective {};
    int drawnPage = 0, drawnDestination = 0;
    bool drawnPublished = false;
    std::array<double, numChips> drawnChipValues {};
    int drawnChipFlags = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfoPanel)
};
