/*
 * Times saving and loading the processor's whole state on the calling thread. The program slots
 * are filled with differing patches first, one chunk is saved, and that same chunk is then loaded
 * on every timed load. Each call is timed singly, and the best and median are printed in
 * milliseconds.
 */
#include "StateCallTiming.h"

#include "plugin/core/JorvQNTProcessor.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
// Counts only the time this thread spends on a core, so waiting and other threads' work are left
// out.
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void setPlain(JorvQNTAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getValueTreeState().getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// Every program visited, edited and named, so that each slot holds a patch of its own.
void fillAllProgramSlots(JorvQNTAudioProcessor& processor)
{
    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        // The slot has to be current before the edits, which act on the processor's live
        // parameters.
        processor.setCurrentProgram(program);
        setPlain(processor, "delay", static_cast<float>(program % 128));
        // The factors spread the values: program 20 gets delay 20, depth 140 % 128 = 12 and
        // lfo1Speed 260 % 128 = 4.
        setPlain(processor, "depth", static_cast<float>((program * 7) % 128));
        setPlain(processor, "lfo1Speed", static_cast<float>((program * 13) % 128));
        setPlain(processor, "twelveTap", static_cast<float>(program % 2));
        processor.changeProgramName(program, "Program " + juce::String(program + 1));
    }
    processor.setCurrentProgram(0);
}

struct Timing
{
    double best = 0.0;
    double median = 0.0;
};

// Needs at least one call, since the results are read from the sorted list. With an even count the
// median is the upper middle value: the third smallest of four.
template <typename Call>
Timing timeCalls(int calls, Call&& call)
{
    std::vector<double> times;
    for (int i = 0; i < calls; ++i)
    {
        const double start = threadCpuMilliseconds();
        call();
        times.push_back(threadCpuMilliseconds() - start);
    }
    std::sort(times.begin(), times.end());
    return { times.front(), times[times.size() / 2] };
}
} // namespace

namespace jorv::qnt::bench
{
int runStateCallTiming(int calls)
{
    JorvQNTAudioProcessor processor;
    fillAllProgramSlots(processor);

    juce::MemoryBlock chunk;
    processor.getStateInformation(chunk);
    // A new block per call makes every save start from an empty one.
    const auto save = timeCalls(calls, [&] {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
    });
    const auto load = timeCalls(calls, [&] { processor.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize())); });

    std::printf("jorvQNT state calls: 128 filled and named program slots, %d calls each, CPU time per call\n", calls);
    std::printf("chunk size %.0f KiB\n", static_cast<double>(chunk.getSize()) / 1024.0);
    std::printf("%-22s %12s %12s\n", "call", "best ms", "median ms");
    std::printf("%-22s %12.2f %12.2f\n", "getStateInformation", save.best, save.median);
    std::printf("%-22s %12.2f %12.2f\n", "setStateInformation", load.best, load.median);
    return 0;
}
} // namespace jorv::qnt::bench
