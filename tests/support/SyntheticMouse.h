#pragma once

// Mouse events made up for components without a window: the component gets
// the event as if the main mouse had pressed, moved or released over it.
#include <juce_gui_basics/juce_gui_basics.h>

namespace jorv::qnt::test
{
inline juce::MouseEvent eventOn(juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                            position, now, clicks, false);
}

inline const juce::ModifierKeys leftButton(juce::ModifierKeys::leftButtonModifier);
inline const juce::ModifierKeys rightButton(juce::ModifierKeys::rightButtonModifier);
inline const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
inline const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
} // namespace jorv::qnt::test
