#pragma once

#include "editor/EditorTypes.h"
#include "editor/panels/FollowedView.h"
#include "editor/panels/MorphPadGeometry.h"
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

// The XY morph page: four corner captures of the patch, blended on the audio
// thread by the X/Y position, which Perlin motion may drift. The page draws the
// pad square itself (press, drag and double-click set X and Y as one edit;
// Ctrl primes motion recording, Ctrl+Shift clears it) and follows the
// effective point the audio thread publishes; CAP, CLR (RLD with Shift), RND
// and CLR ALL fill, empty, reload and deal the corners, each one edit-history
// step. Every corner and tap-map write goes through their owners' writers,
// which take the state lock and publish to the audio thread.
//
// Files: MorphPanel.cpp (construction, knobs, toggle, layout), MorphPad.cpp
// (pad gestures, follower, timer), MorphCornerActions.cpp (corner buttons and
// actions), MorphPanelPainting.cpp (drawing and the repaint contract).
// Message thread only.
class JorvQNTEditorTypes::MorphPanel : public juce::Component, public juce::Timer, public jorv::qnt::ui::FollowedView
{
public:
    MorphPanel(jorv::qnt::EditorConnection& connectionToUse, const char* activeId, const char* xId, const char* yId,
               const char* depthId, const char* perlinRateId, const char* perlinDepthId, const char* perlinRoughnessId);
    ~MorphPanel() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    void resized() override;
    void timerCallback() override;

    // The editor's tick: repaints what changed of the knobs' overlays and faces.
    void repaintWhatChanged() override;

    // Knobs, toggle and readouts (MorphPanel.cpp).
    juce::String sliderReadoutText(juce::Slider& slider, const juce::String& caption) const;
    void updateActiveButtonText();
    // The position label's text: the base point and the drawn effective point, one decimal each.
    static juce::String positionText(juce::Point<float> base, juce::Point<float> effective);
    // The buttons' accents from the theme in force (after a theme change).
    void applyThemeAccents();
    // One plain-value write, skipped when it would not move the parameter.
    void setParameterValue(const char* parameterId, float plainValue, bool withGesture);

    // The pad (MorphPad.cpp).
    juce::Rectangle<int> padBounds() const;
    void beginPadGesture();
    void endPadGesture();
    void setPositionFromEvent(const juce::MouseEvent& event);
    void showPadReadout(float x, float y, bool sticky);
    void updateDisplayedEffectivePosition(float x, float y);
    bool clearSinglePadMotionFromEditor(const char* parameterId, const char* axisLabel);
    bool clearPadMotionFromEditor();
    // The follower and the trail start afresh: the next point lands on its target.
    void resetPadFollower();
    // Recorded motion of X and Y marked on the page for the pad's strip.
    void refreshMotionIndicators();

    // The corners (MorphCornerActions.cpp). The CLR button runs the reload
    // while Shift is held, else the clear.
    void updateCornerButtons();
    void refreshMorphCapturePresentation();
    void captureCorner(int corner);
    void clearCorner(int corner);
    void reloadCorner(int corner);
    void randomiseCorners();
    void clearAllCorners();

    std::function<void(juce::Component& anchor)> onBlobControlMenuRequest;
    jorv::qnt::EditorConnection& connection;
    juce::AudioProcessorValueTreeState& parameters;
    const std::array<const char*, 7> parameterIds; // active, X, Y, depth, Perlin rate, Perlin depth, Perlin noise

    // The pad's state.
    juce::Point<float> basePosition { 63.5f, 63.5f };
    jorv::qnt::ui::morphpad::Follower follower; // the drawn effective point (displayedPosition) and its last target
    struct TrailPoint
    {
        float x = 0.0f, y = 0.0f, alpha = 0.0f;
    };
    std::array<TrailPoint, 8> trail {};
    juce::Point<float> lastTrailSample;
    int trailWriteIndex = 0;
    bool hasLastTrailSample = false;
    bool padDragActive = false;
    bool clearConsumedPress = false;
    // Whether the latest press cleared motion: kept past its release, so a
    // double-click that press completes does not centre the pad.
    bool lastPressClearedMotion = false;
    bool visualAccessibilityMode = false;
    double fastFollowUntilMs = 0.0;

    juce::Label titleLabel, positionLabel;
    UtilityButton activeButton { "OFF" }, randomiseButton { "RND" }, clearAllButton { "CLR ALL" };
    std::array<UtilityButton, 4> captureButtons { UtilityButton { "CAP" }, UtilityButton { "CAP" }, UtilityButton { "CAP" },
                                                  UtilityButton { "CAP" } };
    std::array<UtilityButton, 4> clearButtons { UtilityButton { "CLR" }, UtilityButton { "CLR" }, UtilityButton { "CLR" },
                                                UtilityButton { "CLR" } };
    TouchPrecisionSlider xRotary, yRotary, depthRotary, perlinRateRotary, perlinDepthRotary, perlinNoiseRotary;
    juce::Label xLabel, yLabel, depthLabel, perlinRateLabel, perlinDepthLabel, perlinNoiseLabel;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 6> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> activeAttachment;

private:
    void configureSlider(TouchPrecisionSlider& slider, juce::Label& label, const juce::String& caption, double defaultValue,
                         const char* parameterId);
    void showPanelReadout(const juce::String& text, bool sticky);
    bool isPerlinRotary(const juce::Slider& slider) const;
    bool anyPerlinRotaryHeld() const;
    double nowMs() const;
    bool isReloadModeHeld() const;
    bool anyCornerCaptured() const;
    // A parameter set to a normalised value with no change gesture, when it moves by more than 0.00001.
    void writeNormalisedWithoutGesture(const char* parameterId, float normalised);
    void advanceTrail();

    std::array<TouchPrecisionSlider*, 6> rotaries() noexcept;
    std::array<juce::Label*, 6> captions() noexcept;

    // What the pad area draws, compared by the page's own tick, and what the
    // editor's tick looks at: the knobs' overlays and the knobs themselves.
    using DrawnKey = std::array<float, 48>;
    DrawnKey padKey() const;
    std::array<std::array<float, 4>, 6> overlayKeys(const jorv::qnt::ModulationSnapshot& snapshot) const;
    std::array<float, 14> knobKey() const;
    juce::Rectangle<int> padArea() const;
    // The label's text, and the pad square repainted when what it draws moved.
    void repaintPadWhereChanged();
    DrawnKey drawnPadKey {};
    std::array<std::array<float, 4>, 6> drawnOverlayKeys {};
    std::array<float, 14> drawnKnobKey {};
    bool padKeyNoted = false, editorKeysNoted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorphPanel)
};
