// Renders audio through the processor at 48 kHz in 128-sample blocks and
// prints, for each configuration, how many seconds of audio one core renders
// per second of its time, and the process's peak resident memory.
//
//   jorvqnt_bench [seconds of audio per run, default 60] [configuration name: only that one]
//   jorvqnt_bench --state-calls [calls, default 20]: times the host's state calls instead

#include "StateCallTiming.h"
#include "plugin/core/JorvQNTProcessor.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int runs = 3;

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double peakMemoryMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

void setPlain(JorvQNTAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getValueTreeState().getParameter(id);
    if (parameter == nullptr)
    {
        std::fprintf(stderr, "unknown parameter %s\n", id);
        std::exit(1);
    }
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

void makeDense(JorvQNTAudioProcessor& processor)
{
    setPlain(processor, "twelveTap", 1.0f);
    setPlain(processor, "feedback", 100.0f);
    setPlain(processor, "crossFeedback", 1.0f);
    setPlain(processor, "crossFeedbackWild", 1.0f);
    setPlain(processor, "drift", 1.0f);
    setPlain(processor, "driftWild", 1.0f);
    setPlain(processor, "feedbackTame", 1.0f);
}

void makeCustom(JorvQNTAudioProcessor& processor)
{
    makeDense(processor);
    // Switching the map on through its state, as a restored patch does.
    auto map = processor.getOrCreateCustomTapMapState();
    map.setProperty("active", true, nullptr);
}

struct Configuration
{
    const char* name;
    std::function<void(JorvQNTAudioProcessor&)> setUp;
};

// A steady, musical test signal: a few partials per side and a little noise,
// so the input never falls silent and the engines always run.
std::vector<float> makeInput(int channel, int length)
{
    std::vector<float> signal(static_cast<size_t>(length));
    juce::Random random(17 + channel);
    const double base = channel == 0 ? 220.0 : 277.18;
    for (int n = 0; n < length; ++n)
    {
        const double t = n / sampleRate;
        double x = 0.0;
        for (int k = 1; k <= 4; ++k)
            x += std::sin(2.0 * juce::MathConstants<double>::pi * base * k * t) * (0.3 / k);
        x += (random.nextFloat() * 2.0f - 1.0f) * 0.02f;
        signal[static_cast<size_t>(n)] = static_cast<float>(x);
    }
    return signal;
}

double measure(const Configuration& configuration, double seconds)
{
    JorvQNTAudioProcessor processor;
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    configuration.setUp(processor);
    processor.prepareToPlay(sampleRate, blockSize);

    const int loopLength = static_cast<int>(sampleRate) * 2;
    const auto left = makeInput(0, loopLength);
    const auto right = makeInput(1, loopLength);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;

    int position = 0;
    const auto renderBlocks = [&](long long blocks) {
        for (long long b = 0; b < blocks; ++b)
        {
            buffer.copyFrom(0, 0, left.data() + position, blockSize);
            buffer.copyFrom(1, 0, right.data() + position, blockSize);
            position = (position + blockSize) % loopLength;
            processor.processBlock(buffer, midi);
        }
    };

    // One second to let ramps, glides and the custom blend settle.
    renderBlocks(static_cast<long long>(sampleRate) / blockSize);

    const auto blocks = static_cast<long long>(seconds * sampleRate / blockSize);
    const double start = threadCpuSeconds();
    renderBlocks(blocks);
    const double used = threadCpuSeconds() - start;
    const double audioSeconds = static_cast<double>(blocks * blockSize) / sampleRate;
    return used > 0.0 ? audioSeconds / used : 0.0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--state-calls") == 0)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return jorv::qnt::bench::runStateCallTiming(argc > 2 ? std::max(1, std::atoi(argv[2])) : 20);
    }

    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    juce::ScopedJuceInitialiser_GUI juce;

    const Configuration configurations[] {
        { "default", [](JorvQNTAudioProcessor&) {} },
        { "dense", makeDense },
        { "custom", makeCustom },
    };

    std::printf("jorvQNT benchmark: %.0f s of audio per run at %.0f Hz, %d-sample blocks, best of %d runs\n",
                seconds, sampleRate, blockSize, runs);
    std::printf("%-10s %16s %16s\n", "config", "x real time", "peak MiB");
    const char* only = argc > 2 ? argv[2] : nullptr;
    for (const auto& configuration : configurations)
    {
        if (only != nullptr && std::strcmp(only, configuration.name) != 0)
            continue;
        double best = 0.0;
        for (int run = 0; run < runs; ++run)
            best = std::max(best, measure(configuration, seconds));
        std::printf("%-10s %16.1f %16.1f\n", configuration.name, best, peakMemoryMiB());
        std::fflush(stdout);
    }
    return 0;
}
