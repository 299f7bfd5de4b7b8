#pragma once

#include "editor/EditorTypes.h"
#include "editor/panels/PlaceholderPlate.h"
#include "plugin/engine/OutputMeters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The main view's core controls as the editor shell holds, feeds and reads
// them. Each keeps the values the shell gives it; those not yet drawn in
// their own way draw a plain plate with their name. Message thread only.

// A split control: linked value with left and right overrides, in three
// columns (left, linked, right), each a vertical 0..127 scale. It knows
// nothing of the processor: every gesture goes out through the callbacks the
// editor installs, and the editor refreshes it through setValues and
// setVirtualSideValues. Its gestures live in CoreSidePad.cpp, its drawing
// in CoreSidePadPainting.cpp.
class JorvQNTEditorTypes::CoreSidePad : public juce::Component,
                                        public juce::SettableTooltipClient,
                                        private juce::Timer
{
public:
    CoreSidePad();
    ~CoreSidePad() override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    // Each stores and repaints.
    void setValues(float linked, float left, float right, bool leftIsActive, bool rightIsActive);
    void setVirtualSideValues(float leftVirtual, float rightVirtual);
    // The plain zone under a horizontal position: 1 left, 0 linked, 2 right;
    // 0 for a pad without a zone area.
    int scopeForPosition(float point) const;
    bool hasSideSplit() const;
    // One drag step at a point.
    void setFromPoint(juce::Point<float> point, const juce::ModifierKeys& mods);

    // The value and virtual value of a scope's column.
    float& valueForScope(int scopeToRead);
    float& virtualValueForScope(int scopeToRead);

    bool isRejoinFadeRunning() const { return rejoinFadeActive; }
    // 1 when a rejoin fade starts, falling to 0 over 360 ms; 0 without one.
    float rejoinFadeAmount() const;
    // The running press is a Shift-drag of the linked column.
    bool isShiftDragging() const { return shiftDrag; }

    std::function<void(int)> onGestureStart;
    std::function<void(int, float, bool)> onValueChange;
    std::function<void(int)> onGestureEnd;
    std::function<void(int)> onHover;
    std::function<void()> onLabelsChanged;
    std::function<void(int)> onShiftClick;
    std::function<bool(int)> onSideDoubleClick;
    std::function<bool(int, const juce::ModifierKeys&)> onModifierClick;
    std::function<void(int, juce::Component&)> onPopupMenu;
    std::function<std::array<float, 2>()> shiftDragStartValues;
    std::function<std::array<float, 2>(float, float, const std::array<float, 3>&)> shiftDragMapping;

    int controlIndex = 0; // 0 delay, 1 depth, 2 speed, 3 feedback, 4 width
    int scope = 0;        // 0 linked, 1 left, 2 right
    int hoverScope = -1;  // -1 none
    bool gestureRunning = false; // a press gesture (drag) runs
    float leftValue = 0.0f, linkedValue = 0.0f, rightValue = 0.0f;
    bool leftActive = false, rightActive = false;
    float leftVirtualValue = 0.0f, linkedVirtualValue = 0.0f, rightVirtualValue = 0.0f;
    float valueStep = 0.01f;
    float defaultValue = 0.0f;
    bool hasDefault = false;
    // Width lane behaviour: side values snap, linked edits pull the lanes,
    // the zone stays fixed during a drag and any active side is a split.
    bool laneMode = false;
    // Editing the linked zone returns both sides to the linked value.
    bool linkedEditRejoins = false;
    // Shift on the linked zone moves linked and both sides together.
    bool shiftDragEnabled = false;
    // A Shift press waits: a release without movement is a Shift-click, 4 px
    // of movement starts a drag.
    bool shiftClickWaitsForDrag = false;
    bool visualAccessibilityMode = false;

private:
    void timerCallback() override;
    void startRejoinFade();
    void rejoinSidesTo(float value);
    int zoneWithHysteresis(juce::Point<float> point, const juce::ModifierKeys& mods) const;
    float valueOfPoint(juce::Point<float> point) const;
    float steppedValue(float value) const;
    bool sideCountsAsSplit(bool active, float side, float linked) const;
    void deriveScopeFromSides(float left, float right, float linked);
    void clearGestureFlags();
    void notify(float value, bool shiftMove);
    bool pointerIsOver() const;

    // The pad's own enter and exit events, so a pointer reported to the pad
    // counts as over it even where no desktop mouse source tracks it.
    bool pointerInside = false;
    bool gestureConsumed = false, shiftClickPending = false, commandDrag = false, gestureStarted = false,
         linkedEdited = false, shiftDrag = false;
    float dragStartLinked = 0.0f;
    juce::Point<float> dragStartPoint;
    std::array<float, 3> dragStartVirtual {};
    bool rejoinFadeActive = false;
    double rejoinFadeStartMs = 0.0;

public:
    // ---- Core captions: the pointer is over the pad, by the pad's own
    // enter and exit events or by the desktop's mouse sources.
    bool isPointerOver() const { return pointerIsOver(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CoreSidePad)
};

// SPREAD or SKEW of the custom tap map, in pad units 0..127 (63.5 centre).
// The middle column edits the global amount, the outer ones the effective
// left and right amounts; the pad's own callbacks forward to the four below
// with the pad value turned into an amount (TapGlobalPad.cpp).
class JorvQNTEditorTypes::TapGlobalPad : public JorvQNTEditorTypes::CoreSidePad
{
public:
    explicit TapGlobalPad(const juce::String& padName);

    // Pad value 0..127 to amount -1..1 (63.5 is 0) and back; a non-finite
    // amount is 0, a non-finite value 63.5.
    static float amountOfPadValue(float value);
    static float padValueOfAmount(float amount);

    std::function<void(int)> onGlobalGestureStart;
    std::function<void(int, float, bool)> onGlobalValueChange;
    std::function<void(int)> onGlobalGestureEnd;
    std::function<void(int, juce::Component&)> onGlobalPopupMenu;
};

// The feedback filter window: low-pass and high-pass edges, 0..127, drawn and
// dragged on a plot (the band moves with x and narrows upwards; a press near
// an edge's handle moves that edge alone). Its drag lives in FilterPlane.cpp,
// its drawing in FilterPlanePainting.cpp.
class JorvQNTEditorTypes::FilterPlane : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum GestureTarget
    {
        band = 0,
        lowerEdge,
        upperEdge
    };

    FilterPlane();
    ~FilterPlane() override = default;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    // Plate, plot, response sketch, pass bar, edges and their handles
    // (FilterPlanePainting.cpp).
    void paint(juce::Graphics& g) override;

    // One drag step.
    void setFromPoint(juce::Point<float> point, GestureTarget target);
    // What a press at a point moves.
    GestureTarget targetForPress(juce::Point<float> point) const;
    // The filter kind of an edge pair: 0 LPF, 1 BPF, 2 HPF.
    static int filterModeFor(float lowpass, float highpass);

    std::function<bool(const juce::MouseEvent&)> onModifierClick;
    std::function<void()> onGestureStart;
    std::function<void(float, float)> onValueChange;
    std::function<void()> onGestureEnd;

    float lowPass = 127.0f;
    float highPass = 0.0f;
    int filterMode = 0; // feedback plane only
    bool dragging = false;
    bool visualAccessibilityMode = false;
    GestureTarget gestureTarget = band;

protected:
    // The plot's top and its vertical margin: 8 and 16 for the feedback
    // plane, 6 and 12 for the input plane; only the feedback plane has a mode.
    FilterPlane(float top, float verticalMargin, bool derivesMode);

private:
    juce::Rectangle<float> plotArea() const;
    // The band's height on the plot: the plot's bottom for the widest window, its top for the narrowest.
    float bandY() const;
    juce::Point<float> handleFor(float value) const;
    void paintEdge(juce::Graphics& g, float x, float bandHeight, bool lower) const;
    float plotTop = 8.0f, plotMargin = 16.0f;
    bool derivesFilterMode = true;
};

// The input filter window.
class JorvQNTEditorTypes::InputFilterPlane : public JorvQNTEditorTypes::FilterPlane
{
public:
    InputFilterPlane() : FilterPlane(6.0f, 12.0f, false) {}
};

// An input or output level meter that is also the fader of its gain: two
// bars (left and right) with an over lamp above each, and a handle at the
// gain value. It reads nothing itself: the editor feeds it a level snapshot
// and the fader's state on every tick, and every fader gesture goes out
// through the callbacks (an empty one is skipped). Levels and drawing in
// LevelMeter.cpp, mouse handling in LevelMeterFader.cpp.
class JorvQNTEditorTypes::LevelMeter : public juce::Component
{
public:
    // The handle brightens while the pointer is over the meter.
    LevelMeter() { setRepaintsOnMouseActivity(true); }
    ~LevelMeter() override = default;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    // One published block: smooths the levels, holds the over lamps for 30
    // updates, and repaints when what it draws changed.
    void setSnapshot(const jorv::qnt::LevelMeterSnapshot& reading);
    // The gain the handle shows, its range, the double-click value and the
    // handle colour; the first call enables the fader for good.
    void setFaderState(float value, float minimum, float maximum, float defaultValue, juce::Colour accent);

    // A peak 0..1 on the meter's 60 dB scale, 0..1; non-finite peaks read 0.
    static float normalisedLevel(float peak) noexcept;

    // The layout the drawing and the fader share, for a meter of w x h pixels.
    struct Geometry
    {
        float width = 0.0f, height = 0.0f; // the area from x 0.5, y 0
        float column = 0.0f;               // each channel's column width
        float lamp = 0.0f;                 // lamp diameter
        float barTop = 0.0f, barHeight = 0.0f;
        float columnX(int channel) const noexcept { return channel == 0 ? 0.5f : column + 2.5f; }
        juce::Rectangle<float> lampSquare(int channel) const noexcept;
        juce::Rectangle<float> barArea() const noexcept { return { 0.5f, barTop, width, barHeight }; }
    };
    static Geometry geometryFor(int w, int h) noexcept;

    // The fader value at a height: the top of the bar area (and above) is the
    // maximum, its bottom (and below) the minimum; without a bar area the
    // value stays.
    float faderValueAt(float y) const;

    std::function<bool(const juce::MouseEvent&)> onModifierClick;
    std::function<void()> onGestureStart;
    std::function<void(float)> onValueChange;
    std::function<void()> onGestureEnd;
    std::function<void(juce::Component&)> onPopupMenu;
    float levelLeft = 0.0f, levelRight = 0.0f;
    int overHoldLeft = 0, overHoldRight = 0;
    float faderValue = 0.0f;
    float faderMinimum = 0.0f;
    float faderMaximum = 127.0f;
    float faderDefault = 0.0f;
    juce::Colour accentColour { 0x00000000 };
    bool faderEnabled = false;
    bool visualAccessibilityMode = false;
    bool dragging = false;

private:
    void paintLamp(juce::Graphics& g, const Geometry& geometry, int channel, bool lit) const;
    void paintBar(juce::Graphics& g, const Geometry& geometry, int channel, float level) const;
    void paintHandle(juce::Graphics& g, const Geometry& geometry) const;
};

// The readout line's label: a rounded box with its text fitted inside.
class JorvQNTEditorTypes::DragReadoutLabel : public juce::Label
{
public:
    DragReadoutLabel() = default;
    ~DragReadoutLabel() override = default;
    void paint(juce::Graphics& g) override;
};
