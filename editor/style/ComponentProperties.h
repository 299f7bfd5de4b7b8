#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/modulation/MotionEditRecords.h"

#include <array>

// Named properties the pages write onto their controls and the shared drawing
// code reads back: what makes one knob look unlike another without a subclass.
// A key is stored with NamedValueSet::set (which does not repaint) and never
// removed; an absent key reads as false, 0 or the empty string.
namespace jorv::qnt::ui
{
// Rotary knobs.
extern const juce::Identifier rotaryFaceNameProperty;        // "jorvRotaryFaceName", String
extern const juce::Identifier rotaryShowsNameAtRestProperty; // "jorvRotaryShowsNameAtRest", bool
extern const juce::Identifier rotaryDefaultValueProperty;    // "jorvRotaryDefaultValue", double; only key tested for presence
extern const juce::Identifier rotaryUsesLargeGlyphProperty;  // "jorvRotaryUsesLargeGlyph", bool
extern const juce::Identifier rotaryDiceFaceProperty;        // "jorvRotaryDiceFace", int 1..6

// Linear sliders.
extern const juce::Identifier compactValueSliderProperty;   // "jorvCompactValueSlider", bool
extern const juce::Identifier compactTapRowSliderProperty;  // "jorvCompactTapRowSlider", bool

// Combo boxes whose popups indent the per-side destinations.
extern const juce::Identifier chorusDestinationPopupProperty;       // "jorvChorusDestinationPopup", bool
extern const juce::Identifier chorusDestinationPopupOffsetProperty; // "jorvChorusDestinationPopupOffset", int
extern const juce::Identifier envDestinationPopupProperty;          // "jorvEnvDestinationPopup", bool

// Motion marks of any control a motion lane can drive.
extern const juce::Identifier motionIndicatorActiveProperty;       // "jorvMotionIndicatorActive", bool
extern const juce::Identifier motionIndicatorRecordingProperty;    // "jorvMotionIndicatorRecording", bool
extern const juce::Identifier motionIndicatorMutedProperty;        // "jorvMotionIndicatorMuted", bool
extern const juce::Identifier motionIndicatorPhaseProperty;        // "jorvMotionIndicatorPhase", double
extern const std::array<juce::Identifier, 3> motionIndicatorSegmentPhaseProperties; // left, linked, right
extern const juce::Identifier motionIndicatorLaneMaskProperty;      // "jorvMotionIndicatorLaneMask", int
extern const juce::Identifier motionIndicatorRecordingMaskProperty; // "jorvMotionIndicatorRecordingMask", int
extern const juce::Identifier motionIndicatorMutedMaskProperty;     // "jorvMotionIndicatorMutedMask", int
extern const juce::Identifier motionIndicatorClearPreviewProperty;  // "jorvMotionIndicatorClearPreview", bool

using MotionLanePresentation = jorv::qnt::MotionLanePresentation;

// The clear gesture is armed while Command and Shift are both held.
bool isMotionClearGesture(juce::ModifierKeys modifiers) noexcept;

// One lane shown on one control. Writes the three flags, the phase, the three
// masks as 0 and the clear preview; does not repaint. True when any of them
// changed, so the caller repaints only then.
bool setMotionIndicatorPropertiesForPresentation(juce::Component& component, const MotionLanePresentation& presentation,
                                                 bool clearArmed);

// Up to three lanes (left, linked, right) shown on one control. A segment
// without a parameter is passed as a default presentation. A side pad writes
// the position of its first present segment as the control's phase; a plane
// leaves that key as it was. Does not repaint; true when any key changed.
enum class SegmentedPhaseKey
{
    firstPresentSegment,
    leftUnchanged
};
bool setSegmentedMotionIndicatorProperties(juce::Component& component,
                                           const std::array<MotionLanePresentation, 3>& segments, bool clearArmed,
                                           SegmentedPhaseKey phaseKey);
} // namespace jorv::qnt::ui
