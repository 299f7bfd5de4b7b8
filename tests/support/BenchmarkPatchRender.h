#pragma once

#include "bench/ProcessorParameterAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Renders the benchmark's named patches at any rate and block size, so tests
// can compare renders of the patches the speed figures are measured on.
namespace jorv::qnt::test
{
struct PatchRender
{
    std::array<std::vector<float>, 2> output;
    bool made = false; // false when the patch cannot be made in this process
};

inline const bench::Configuration* benchmarkConfiguration(const std::string& name)
{
    for (const auto& c : bench::configurations())
        if (name == c.name)
            return &c;
    return nullptr;
}

// A few partials per side, as the benchmark's music, at the given rate.
inline float partialsSample(int channel, long n, double rate)
{
    const double base = channel == 0 ? 220.0 : 277.18;
    double x = 0.0;
    for (int k = 1; k <= 4; ++k)
        x += std::sin(2.0 * juce::MathConstants<double>::pi * base * k * static_cast<double>(n) / rate) * (0.3 / k);
    return static_cast<float>(x);
}

// `seconds` of the named configuration's patch, its controls moved before
// every block as the benchmark moves them (the same random sequence for the
// same block count), the full patch with its notes and controllers. controlInterval: the processor's setting (0 its own
// for the rate, 1 controls at every sample). `adjust`, where given, changes
// the patch further before playing starts.
inline PatchRender renderBenchmarkPatch(const std::string& name, double rate, int blockSize, double seconds, int controlInterval = 0,
                                        const std::function<void(JorvQNTAudioProcessor&)>& adjust = {})
{
    PatchRender render;
    const auto* configuration = benchmarkConfiguration(name);
    if (configuration == nullptr)
        return render;

    JorvQNTAudioProcessor processor;
    processor.setPlayConfigDetails(2, 2, rate, blockSize);
    processor.getAudioEngine().setControlInterval(controlInterval);
    const auto parameters = bench::accessTo(processor);
    if (! bench::setUpPatch(configuration->patch, parameters))
        return render;
    if (adjust)
        adjust(processor);
    processor.prepareToPlay(rate, blockSize);
    render.made = true;

    const long total = static_cast<long>(seconds * rate);
    for (auto& channel : render.output)
        channel.reserve(static_cast<size_t>(total));
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random(4711);
    const auto targets = bench::automationTargets(configuration->motion, parameters);
    for (long start = 0; start < total; start += blockSize)
    {
        bench::moveControls(configuration->motion, targets, parameters, random);
        if (configuration->patch == bench::Patch::full)
            bench::fullPatchMidi(midi, start == 0, random, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(channel, i, partialsSample(channel, start + i, rate));
        processor.processBlock(buffer, midi);
        midi.clear();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize && start + i < total; ++i)
                render.output[static_cast<size_t>(channel)].push_back(buffer.getSample(channel, i));
    }
    return render;
}
// How far one render is from another, the reference: the largest and the
// RMS difference of any sample, and the reference's RMS.
struct RenderDifference
{
    double largest = 0.0, rms = 0.0, signalRms = 0.0;
    double decibelsBelowSignal() const { return 20.0 * std::log10(signalRms / std::max(rms, 1.0e-30)); }
};

inline RenderDifference compareRenders(const PatchRender& render, const PatchRender& reference)
{
    RenderDifference d;
    size_t n = 0;
    for (size_t channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < std::min(render.output[channel].size(), reference.output[channel].size()); ++i, ++n)
        {
            const double x = render.output[channel][i], y = reference.output[channel][i];
            d.largest = std::max(d.largest, std::fabs(x - y));
            d.rms += (x - y) * (x - y);
            d.signalRms += y * y;
        }
    d.rms = std::sqrt(d.rms / static_cast<double>(std::max<size_t>(n, 1)));
    d.signalRms = std::sqrt(d.signalRms / static_cast<double>(std::max<size_t>(n, 1)));
    return d;
}
} // namespace jorv::qnt::test
