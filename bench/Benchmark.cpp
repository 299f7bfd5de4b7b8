// Renders audio through the processor, in this process, and prints per
// configuration the real-time factor on one core and the peak memory.
// `jorvqnt_bench --help` lists the configurations;
// `jorvqnt_bench --state-calls [calls, default 20]` times the host's state calls instead;
// `jorvqnt_bench --checksum [seconds] [configuration ...]` prints a hash of
// every output bit instead of the speed, so that a change meant to keep the
// output can be compared with the build before it.

#include "bench/BenchmarkConfigurations.h"
#include "bench/ProcessorParameterAccess.h"
#include "StateCallTiming.h"
#include "plugin/core/JorvQNTProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>

using namespace jorv::qnt::bench;

namespace
{
// Renders one configuration; `afterBlock` sees each block's output. A negative
// result means the patch cannot be made.
double render(const Configuration& configuration, double seconds,
              const std::function<void(const juce::AudioBuffer<float>&)>& afterBlock)
{
    JorvQNTAudioProcessor processor;
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    const auto parameters = accessTo(processor);
    if (! setUpPatch(configuration.patch, parameters))
        return -1.0;
    processor.prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    return renderTimed(configuration, parameters, seconds,
                       [&](juce::AudioBuffer<float>& b, juce::MidiBuffer& m) {
                           processor.processBlock(b, m);
                           if (afterBlock)
                               afterBlock(b);
                       },
                       buffer);
}

double measure(const Configuration& configuration, double seconds)
{
    return render(configuration, seconds, {});
}

// FNV-1a over the bits of every output sample, lead-in included.
int printChecksums(double seconds, const std::vector<const Configuration*>& chosen)
{
    for (const auto* configuration : chosen)
    {
        std::uint64_t hash = 14695981039346656037ull;
        const auto made = render(*configuration, seconds, [&hash](const juce::AudioBuffer<float>& b) {
            for (int channel = 0; channel < b.getNumChannels(); ++channel)
                for (int n = 0; n < b.getNumSamples(); ++n)
                {
                    std::uint32_t bits = 0;
                    const float sample = b.getSample(channel, n);
                    std::memcpy(&bits, &sample, sizeof(bits));
                    hash = (hash ^ bits) * 1099511628211ull;
                }
        });
        if (made < 0.0)
            std::printf("%-20s %16s\n", configuration->name, "n/a");
        else
            std::printf("%-20s %016llx\n", configuration->name, static_cast<unsigned long long>(hash));
        std::fflush(stdout);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--state-calls") == 0)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return jorv::qnt::bench::runStateCallTiming(argc > 2 ? std::max(1, std::atoi(argv[2])) : 20);
    }

    const bool checksum = argc > 1 && std::strcmp(argv[1], "--checksum") == 0;
    if (checksum)
    {
        --argc;
        ++argv;
    }
    double seconds = 60.0;
    std::vector<const Configuration*> chosen;
    int exitCode = 0;
    if (! parseArguments(argc, argv, "Renders audio through the jorvQNT processor in this process (with --state-calls [calls]\ninstead, times the host's state calls on a project of 128 filled program slots; with --checksum\nfirst, prints a hash of every output bit instead of the speed)", seconds, chosen, exitCode))
        return exitCode;

    juce::ScopedJuceInitialiser_GUI juce;
    if (checksum)
        return printChecksums(seconds, chosen);
    runAll("jorvQNT benchmark (in-process)", seconds, chosen, measure);
    return 0;
}
