#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Output grit as a cutoff frequency: the mapping between the "outputGrit"
// value (0..127) and the cutoff it sets at a sample rate, and the seven
// choices the main menu offers. Single precision throughout, as the grit
// stage itself works.
namespace jorv::qnt::ui
{
struct GritMapping
{
    float sampleRate = 44100.0f; // the rate as kept, non-finite read as 44100
    float hi = 35700.0f, lo = 4200.0f, ratio = 8.5f;

    float cutoffForValue(float value) const noexcept;
    float valueForCutoff(float cutoff) const noexcept;
};

GritMapping gritMappingFor(double sampleRate) noexcept;

// A cutoff as the menu writes it: kHz with one decimal from 10 kHz up, two
// below, then " kHz".
juce::String gritCutoffText(float hertz);

// The seven choices (off, then six cutoffs from high to low) and their values.
inline constexpr int numGritChoices = 7;
std::array<float, numGritChoices> gritChoiceValues(const GritMapping& mapping) noexcept;

// The choice to tick for the current grit value `g`.
int tickedGritChoice(const GritMapping& mapping, float g) noexcept;
} // namespace jorv::qnt::ui
