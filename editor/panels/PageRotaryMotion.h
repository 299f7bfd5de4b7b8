#pragma once

#include "editor/EditorTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace jorv::qnt
{
class EditorConnection;
}

// The motion gesture of the rotaries on the modulation pages (envelope, XY).
// Command is Control on this platform, and a popup click is the right button
// alone, so only a press holding the left button and not the right one is
// looked at:
// - Command+Shift: clears the parameter's recorded motion and the slider
//   ignores the rest of the press (the knob does not move);
// - Command alone: arms motion recording when it is not armed, primes the
//   parameter's baseline, and lets the slider drag as usual, so the armed
//   recorder records the drag;
// - anything else, or a parameter without a motion target: not taken.
// `afterMotionChange` runs after a clear or an arming (the page's own marks
// follow). Message thread only.
namespace jorv::qnt::ui
{
std::function<bool(const juce::MouseEvent&)> pageRotaryMotionInterceptor(juce::Component& page, EditorConnection& connection,
                                                                         const juce::String& parameterId,
                                                                         JorvQNTEditorTypes::TouchPrecisionSlider& slider,
                                                                         std::function<void()> afterMotionChange);
} // namespace jorv::qnt::ui
