#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Measures how a modulated mix switches between the dry and the wet sound:
// noise runs through, and each window of 96 samples gives the mean
// |output - input|, near 0 while only the dry signal plays and large while
// the wet one does.
namespace jorv::qnt::test
{
inline std::vector<float> wetLevelEnvelope(juce::AudioProcessor& processor, int blocks, int blockSize)
{
    std::vector<float> windows;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random(5);
    float sum = 0.0f;
    int count = 0;
    for (int block = 0; block < blocks; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
        juce::AudioBuffer<float> input(buffer);
        processor.processBlock(buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            sum += std::abs(buffer.getSample(0, i) - input.getSample(0, i));
            if (++count == 96)
            {
                windows.push_back(sum / 96.0f);
                sum = 0.0f;
                count = 0;
            }
        }
    }
    return windows;
}

struct WetLevelSwitching
{
    double hz = 0.0;         // full cycles per second
    bool startsHigh = false; // the first half after `skip` windows is the wet one
};

// Switches of the envelope after `skip` windows, with a hysteresis of 30 % to 70 % of its swing.
inline WetLevelSwitching measureWetLevelSwitching(const std::vector<float>& env, size_t skip, double sampleRate)
{
    WetLevelSwitching result;
    if (env.size() <= skip + 1)
        return result;
    const auto [lo, hi] = std::minmax_element(env.begin() + static_cast<long>(skip), env.end());
    const float swing = *hi - *lo;
    const float low = *lo + 0.3f * swing, high = *lo + 0.7f * swing;
    result.startsHigh = env[skip] > *lo + 0.5f * swing;
    bool up = result.startsHigh;
    int first = -1, last = -1, switches = 0;
    for (size_t i = skip + 1; i < env.size(); ++i)
        if ((up && env[i] < low) || (! up && env[i] > high))
        {
            up = ! up;
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++switches;
        }
    if (switches >= 3)
        result.hz = (switches - 1) / 2.0 / ((last - first) * 96.0 / sampleRate);
    return result;
}
} // namespace jorv::qnt::test
