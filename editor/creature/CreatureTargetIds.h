#pragma once

#include <juce_core/juce_core.h>

// How the creature reads the parameter ids its body sides play: which core
// control and which main/side control an id moves, on which side, which
// highlight bits the editor lights for it, and the id that stands for it on
// the linked controls and in motion recording.
namespace jorv::qnt::ui::creature
{
// 0..11 in core order for the twelve core ids; -1 otherwise.
int coreIndexForParameterId(juce::StringRef id);

// 0 delay, 1 depth, 2 speed, 3 feedback, 4 the lanes, for the ten per-side ids; -1 otherwise.
int mainSideControlIndexForSpecialBlobTarget(juce::StringRef id);

// 1 for the five ...Left ids, 2 for the five ...Right ids, 0 otherwise.
int mainSideScopeForSpecialBlobTarget(juce::StringRef id);

// The core control a main/side control shows on: 0, 1, 2, 4, 5 (width for the lanes); -1 otherwise.
int coreIndexForMainSideControl(int control) noexcept;

// The highlight bits of an id (bits 0..11 core, 12 spread, 13 skew, 14 morphX, 15 morphY).
int playTargetMaskForParameterId(juce::StringRef id);

// The six custom-tap ids; their side forms act through the linked control.
bool isCustomTapBlobTarget(juce::StringRef id);
juce::String linkedBlobGestureTargetId(juce::StringRef id);

// The id motion recording records for a target: the per-side ids record
// their linked control, the lanes record width.
juce::String motionRecordingBlobGestureTargetId(juce::StringRef id);

// A target written through the main/side controls: a per-side id, or delay, depth, speed, feedback.
bool isMainSideRoutedBlobTarget(juce::StringRef id);

// The main/side index a routed target writes: its own for a per-side id,
// 0..3 for delay, depth, speed, feedback; -1 otherwise.
int mainSideControlIndexForRoutedTarget(juce::StringRef id);

// The core index a target belongs to, for highlights and previews.
int coreIndexForBlobTarget(juce::StringRef id);

// The lowest set bit among the core bits 0..11 of a mask, or -1.
int focusIndexForMask(int mask) noexcept;
} // namespace jorv::qnt::ui::creature
