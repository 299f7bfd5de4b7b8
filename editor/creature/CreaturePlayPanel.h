#pragma once

#include "editor/creature/CreatureExpression.h"
#include "editor/creature/CreatureInputSource.h"
#include "editor/creature/CreatureSlimeField.h"
#include "plugin/state/MillisecondClock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace jorv::qnt::ui::creature
{
struct OutlineFrame;
struct OutlineSide;
struct PeakSideLook;
} // namespace jorv::qnt::ui::creature

// The play surface: the chorus drawn as a creature with two soft body sides,
// left and right channel. Once per display tick it copies what it shows from
// the plug-in and smooths it (CreatureInputs.cpp), builds each side's
// expression (CreatureExpression.cpp) and geometry (CreatureGeometry.cpp,
// CreatureOutline.cpp) and paints them (CreatureBackground.cpp,
// CreatureBodyPainting.cpp) on its own timer (CreatureTimer.cpp): 16 ms while
// anything moves, 250 ms and still once audio has stopped.
// Message thread only; it never reads the plug-in while it paints.
class CreaturePlayPanel : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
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

    // One custom tap's grab-able peak on its body side's outline.
    struct TapPeak
    {
        int tapIndex = -1;
        int side = -1;
        float angle = 0.0f;
        float weight = 0.0f;
        float level = 0.0f;
        float position = 1.0f;
        float phase = 0.0f;
        float radius = 0.0f;
        bool present = false;
        bool muted = false;
        juce::Point<float> peakPoint, restPoint, bodyCentre;
    };

    static constexpr int numOutlinePoints = 128;
    static constexpr int numTaps = 12;

    explicit CreaturePlayPanel(jorv::qnt::EditorConnection& connectionToUse);
    // Tests: a source whose values they set, and the clock they step.
    CreaturePlayPanel(std::unique_ptr<jorv::qnt::ui::CreatureInputSource> sourceToUse, jorv::qnt::MillisecondClock clock);
    ~CreaturePlayPanel() override;

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void timerCallback() override;

    // Inputs (CreatureInputs.cpp).
    void refreshFromProcessor();
    float readParameterPlainValue(juce::StringRef id, float fallback) const;

    // Expression, geometry and drawing.
    CreatureExpressionState buildCreatureExpressionState(int side) const;
    void rebuildModel(juce::Rectangle<float> area);
    void drawCreature(juce::Graphics& g, int side);
    juce::Colour toneColour(int side, float alpha) const;

    // What hiding and closing call: the gesture ends (CreatureSculpt.cpp,
    // CreatureBodyGesture.cpp) and the hover's end (CreatureHitTest.cpp).
    void endTapSculptGesture();
    void endBodyParameterGesture();
    void clearHover();

    // Timer (CreatureTimer.cpp).
    void wakeAnimation();
    bool hasActiveInteraction() const noexcept;
    // Whether the panel and its parents are visible on a window, from the
    // components' own flags: asking the window server every tick whether
    // the window is minimised would cost a round trip per tick.
    bool isOnScreen() const noexcept;

    //==========================================================================
    // Callbacks to the editor; an empty one is not called.
    std::function<void(int)> onCoreFocus;
    std::function<void(int)> onTargetMask;
    std::function<void(int, const juce::String&, bool, const std::array<PlayDropPreview, 2>&)> onPlayReadout;
    std::function<bool()> isMotionClearModifierDown;
    std::function<bool(const std::array<juce::String, 4>&)> onClearBlobMotion;

    bool visualAccessibilityMode = false;

    // Inputs copied from the plug-in and their smoothed forms (plain 0..127, core-index order).
    std::array<float, 12> coreValues {}, leftCoreValues {}, rightCoreValues {};
    jorv::qnt::ModulationDisplayValues modulationSnapshot {};
    jorv::qnt::TapDisplaySnapshot tapSnapshot {};
    jorv::qnt::AudioActivitySnapshot activitySnapshot {};
    jorv::qnt::MainSideControlSnapshot mainSideSnapshot {};
    float mirrorSwap = 0.0f;
    // Each side's width lane as played (0 its own edge .. 63.5 centre .. 127).
    std::array<float, 2> laneValues { 63.5f, 63.5f };
    // Each key-track lane's page and destination, rounded.
    std::array<int, 4> keyTrackPages {}, keyTrackDestinations {};

    // Display clocks: phases in radians below 200 pi, rates as drive values 0..5.6.
    float speedPhase = 0.0f, leftSpeedPhase = 0.0f, rightSpeedPhase = 0.0f;
    float speedRate = 0.25f, leftSpeedRate = 0.25f, rightSpeedRate = 0.25f;

    // Audio activity followers.
    float levelEnergy = 0.0f, outputEnergy = 0.0f, transientKick = 0.0f, outputBalance = 0.0f;
    float lowBandLevel = 0.0f, highBandLevel = 0.0f, brightnessTilt = 0.0f;

    // Per-tap display values, L1..L6 then R1..R6.
    std::array<float, numTaps> tapPositions {}, tapDelays {}, tapSweeps {}, tapLevels {}, tapSwings {}, tapPolarities {};
    std::array<float, numTaps> tapGrabGlow {}, tapGrabHalo {}, tapReleasePulse {};

    std::array<float, 4> keyTrackPulses {};
    int lastMidiNote = -1;

    // Interaction fades, raised by the gestures and decayed by the refresh.
    float dragEnergy = 0.0f, dragStrength = 0.0f;
    float releaseGlow = 0.0f, releaseSplash = 0.0f, releaseWobble = 0.0f, releaseWobbleSpeed = 0.0f, releaseWobblePhase = 0.0f;
    int releaseGlowTarget = -1, releaseWobbleTarget = -1, gestureCoreIndex = -1;
    juce::Point<float> gesturePoint, releaseGlowPoint, releaseWobblePoint;

    bool inputsPrimed = false, tapsPrimed = false;

    // Geometry model, rewritten by every rebuild.
    std::array<juce::Path, 2> bodyOutlines;
    std::array<juce::Point<float>, 2> bodyCentres;
    std::array<juce::Rectangle<float>, 2> bodyBounds;
    std::array<std::array<juce::Point<float>, numOutlinePoints>, 2> bodyOutlinePoints {};
    std::array<std::array<juce::Point<float>, numOutlinePoints>, 2> bodyRestPoints {};
    std::array<bool, 2> bodyOutlinePointsValid {};
    std::array<TapPeak, numTaps> tapPeaks {};
    std::array<CreatureExpressionState, 2> expressions {};

    float animationTime = 0.0f;

    // Interaction state (hover and gestures).
    int hoverTapIndex = -1, sculptTapIndex = -1, pressedTapIndex = -1;
    int hoverBodySide = -1, gestureBodySide = -1, pressedBodySide = -1;
    bool tapSculptActive = false, bodyGestureActive = false, dragMoved = false;
    juce::Point<float> pressPosition, lastMousePosition;
    juce::String hoverReadoutText, gestureReadoutText, gestureTargetIdX, gestureTargetIdY;

    // Timer state.
    bool idleTimerMode = false, idleRefreshDone = false;
    int lastAudioBlockCounter = 0;
    double lastAudioBlockChangeMs = 0.0;
    jorv::qnt::MillisecondClock millisecondClock;

    //==========================================================================
    // Playing the creature: hit tests, hover and readouts
    // (CreatureHitTest.cpp, CreatureReadouts.cpp), tap sculpting and the
    // presses (CreatureSculpt.cpp), body gestures (CreatureBodyGesture.cpp).
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    int tapPeakAt(juce::Point<float> p) const;
    int bodySideAt(juce::Point<float> p) const;
    // The outline hit, else the panel half inside the panel, else -1.
    int resolvedBodySideAt(juce::Point<float> p) const;
    int bodyControlTargetMaskForSide(int side) const;
    float readParameterPlainValueForBodySide(juce::StringRef id, float fallback, int side) const;
    juce::String tapName(int tap) const;
    juce::String tapReadout(int tap) const;
    juce::String bodyControlReadout(int side) const;
    juce::String bodyAxisReadout(const char* axis, juce::StringRef id, float value) const;
    void updateHover(juce::Point<float> p);
    // The highlights of a side and, unless the editor shows a message of its
    // own, its readout, sent as not sticky.
    void announceBodySide(int side, bool withReadout = true);
    // The focus, the highlight mask and the readout, in that order, to the editor.
    void tellEditor(int focus, int mask, const juce::String& text, bool sticky,
                    const std::array<PlayDropPreview, 2>& previews = noDropPreviews);
    // The blob target of axis 0..3; "none" without a processor to play.
    juce::String blobControlTargetId(int axis) const;

    void startTapSculptGesture(int tap);
    void updateTapSculptGesture(const juce::MouseEvent& e);
    void startBodyParameterGesture(int side, const juce::MouseEvent& e);
    void updateBodyParameterGesture(const juce::MouseEvent& e);
    bool runMotionClearPress(int side);
    void setParameterPlainValueForBodySide(juce::StringRef id, float value, int side, bool withGesture);
    float parameterPlainRange(juce::StringRef id, float fallback) const;
    juce::RangedAudioParameter* findParameter(juce::StringRef id) const;
    // Feeds the drag glow from a step at `point`; a fine drag aims lower.
    void feedGestureGlow(juce::Point<float> point, bool fine, float coarseStrength, float fineStrength);
    void cancelPresses();
    // The glow, splash and wobble a gesture's end kicks; `l` the tap's lift (0 for a body gesture).
    void kickReleaseGlow(float l, juce::Point<float> wobblePoint);

    // The two empty previews every readout outside a body gesture carries.
    static const std::array<PlayDropPreview, 2> noDropPreviews;
    // What the gestures write through; the editor's connection, or one a test hands in.
    jorv::qnt::EditorConnection* playConnection = nullptr;
    juce::Point<float> gestureAnchor, gesturePreviousPoint;
    float sculptStartPosition = 0.0f, sculptStartLevel = 0.0f, sculptStartPhase = 0.0f, sculptStartAngle = 0.0f;
    float gestureStartValueX = 0.0f, gestureStartValueY = 0.0f;

private:
    void construct();
    jorv::qnt::ui::creature::OutlineSide buildSideOutline(int side, const jorv::qnt::ui::creature::OutlineFrame& frame,
                                                          const std::array<float, 6>& tapAngles, const std::array<bool, 6>& tapPresent);
    void drawBackground(juce::Graphics& g);

    std::unique_ptr<jorv::qnt::ui::CreatureInputSource> source;
    juce::Image backgroundCache;
    std::array<juce::uint32, 10> backgroundCacheKey {};

public:
    //==========================================================================
    // The slime fields (CreatureSlimeField.cpp, CreatureSlimeDrawing.cpp) and
    // the tap peaks with the focus marker (CreatureTapPeaks.cpp). The
    // constructor seeds the fields and the timer steps them after each refresh.
    void initialiseSlimeFields();
    void updateSlimeFields(float dt);
    void drawSlimeField(juce::Graphics& g, int side, juce::Rectangle<float> sideBounds, juce::Point<float> bodyCentre, juce::Colour bodyColour,
                        float opacity, float textGlaze, float linkedGlaze, float swayPhase);
    void drawTapPeaks(juce::Graphics& g, int side, const jorv::qnt::ui::creature::PeakSideLook& look) const;
    void drawTapFocusMarker(juce::Graphics& g, int side, const jorv::qnt::ui::creature::PeakSideLook& look) const;

    bool slimeFieldsInitialised = false;
    std::array<SlimeField, 2> slimeFields {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CreaturePlayPanel)
};
