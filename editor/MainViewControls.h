#pragma once

#include "editor/EditorTypes.h"
#include "plugin/core/JorvQNTProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The main view's core controls as the editor shell holds, feeds and reads
// them. Each keeps the values the shell gives it and draws a plain plate with
// its name; their gestures and drawing come with the main view itself.
// Message thread only.

// A split control: linked value with left and right overrides.
class JorvQNTEditorTypes::CoreSidePad : public juce::Component, public juce::SettableTooltipClient
{
public:
    CoreSidePad() = default;
    ~CoreSidePad() override = default;

    void paint(juce::Graphics& g) override;

    // Each stores and repaints.
    void setValues(float linked, float left, float right, bool leftIsActive, bool rightIsActive);
    void setVirtualSideValues(float leftVirtual, float rightVirtual);
    // The zone under a horizontal position: 1 left third, 0 middle, 2 right
    // third; 0 for a pad without width.
    int scopeForPosition(float point) const;

    int controlIndex = 0; // 0 delay, 1 depth, 2 speed, 3 feedback, 4 width
    int scope = 0;        // 0 linked, 1 left, 2 right
    bool gestureRunning = false;
    float leftValue = 0.0f, linkedValue = 0.0f, rightValue = 0.0f;
    bool leftActive = false, rightActive = false;
    float leftVirtualValue = 0.0f, rightVirtualValue = 0.0f;
    bool laneMode = false;
    bool animatedRejoin = false;
    bool shiftDragSplitMove = false;
    bool shiftClickOnRelease = false;
    bool visualAccessibilityMode = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CoreSidePad)
};

// SPREAD or SKEW of the custom tap map, in pad units 0..127 (63.5 centre).
class JorvQNTEditorTypes::TapGlobalPad : public JorvQNTEditorTypes::CoreSidePad
{
public:
    explicit TapGlobalPad(const juce::String& padName) { setName(padName); }
};

// The feedback filter window: low-pass and high-pass edges, 0..127.
class JorvQNTEditorTypes::FilterPlane : public juce::Component, public juce::SettableTooltipClient
{
public:
    FilterPlane() = default;
    ~FilterPlane() override = default;
    void paint(juce::Graphics& g) override;

    float lowpassEdge = 127.0f;
    float highpassEdge = 0.0f;
    bool visualAccessibilityMode = false;
};

// The input filter window.
class JorvQNTEditorTypes::InputFilterPlane : public JorvQNTEditorTypes::FilterPlane
{
};

// The width-lane rail: the width and the left and right lanes, as set and as modulated.
class JorvQNTEditorTypes::LaneRailControl : public juce::Component
{
public:
    LaneRailControl() = default;
    ~LaneRailControl() override = default;
    void paint(juce::Graphics& g) override;

    bool dragRunning = false;
    float width = 0.0f, leftLane = 0.0f, rightLane = 0.0f, modulatedLeft = 0.0f, modulatedRight = 0.0f;
    bool visualAccessibilityMode = false;
};

// An input or output level meter with its gain fader.
class JorvQNTEditorTypes::LevelMeter : public juce::Component
{
public:
    struct GainRecord
    {
        float value = 0.0f;
        float minimum = 0.0f;
        float maximum = 127.0f;
        float defaultValue = 85.0f;
        juce::String caption;
        juce::Colour accent;
        bool shown = false;
    };

    LevelMeter() = default;
    ~LevelMeter() override = default;
    void paint(juce::Graphics& g) override;

    void setSnapshot(const JorvQNTAudioProcessor::LevelMeterSnapshot& reading);

    JorvQNTAudioProcessor::LevelMeterSnapshot snapshot {};
    GainRecord gain;
    bool visualAccessibilityMode = false;
};

// The readout line's label: a rounded box with its text fitted inside.
class JorvQNTEditorTypes::DragReadoutLabel : public juce::Label
{
public:
    DragReadoutLabel() = default;
    ~DragReadoutLabel() override = default;
    void paint(juce::Graphics& g) override;
};
