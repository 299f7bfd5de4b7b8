#pragma once

#include <juce_core/juce_core.h>

namespace jorv::qnt
{
// One parameter a preset slide glides from the value it had to the value of
// the patch being loaded, both normalised; a discrete one jumps at the end.
struct PresetSlideTarget
{
    juce::String parameterId;
    float startValue = 0.0f; // normalised
    float endValue = 0.0f;   // normalised
    bool discrete = false;
};
} // namespace jorv::qnt
