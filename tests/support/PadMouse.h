#pragma once

// Mouse gestures on a 108 px square pad (a side pad, the WIDTH pad or a tap
// pad): zones across x 4..104, values 0..127 up from y 104 to 4.
#include "support/SyntheticMouse.h"

namespace jorv::qnt::test
{
inline const juce::ModifierKeys shiftLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
inline const juce::ModifierKeys commandLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);

inline float xAt(float fraction) { return 4.0f + 100.0f * fraction; }
inline float yFor(float value) { return 104.0f - value / 127.0f * 100.0f; }

struct PadMouse
{
    juce::Component& pad;
    void press(juce::Point<float> p, juce::ModifierKeys mods = leftButton) { pad.mouseDown(eventOn(pad, p, mods)); }
    void drag(juce::Point<float> p, juce::ModifierKeys mods = leftButton) { pad.mouseDrag(eventOn(pad, p, mods)); }
    void release(juce::Point<float> p, juce::ModifierKeys mods = leftButton) { pad.mouseUp(eventOn(pad, p, mods)); }
    void doubleClick(juce::Point<float> p) { pad.mouseDoubleClick(eventOn(pad, p, leftButton, 2)); }
};
} // namespace jorv::qnt::test
