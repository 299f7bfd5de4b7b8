#pragma once

// What the two benchmark programs share: the named configurations (a patch,
// an input signal and how the controls move), the input signals, the command
// line and the timing. A configuration reaches the plug-in only through host
// parameters, set by ID from a plain value or at random, so it means the same
// whether the processor runs in-process or hosted from the VST3 bundle.

#include <juce_audio_basics/juce_audio_basics.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace jorv::qnt::bench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int runs = 3;

// How the benchmark reaches the plug-in's parameters.
struct ParameterAccess
{
    std::function<void(const char* id, float plainValue)> setPlain;
    std::function<void(const char* id, float normalisedValue)> setNormalised;
    std::function<int()> count;                                       // the plug-in's own parameters
    std::function<void(int index, float normalisedValue)> setNormalisedAt;
    std::function<int(const char* id)> indexOf;                       // the index a host moves the parameter by
    std::function<bool()> switchCustomTapMapOn;                       // false where the route does not allow it
    // Adds a child (such as recorded motion) to the patch's state and loads it back.
    std::function<bool(const juce::XmlElement& child)> addPatchChild;
    // A whole-number root property of the patch (the MIDI control map's mode
    // and lanes), set as a restored patch would; false where the route does not allow it.
    std::function<bool(const std::vector<std::pair<const char*, int>>& properties)> setRootProperties;
};

enum class Patch { standard, dense, custom, modulated, motion, sides, sidesLinked, full };
enum class Input { music, noise, silence, tail, subnormal };
enum class Motion { still, automated, all, automatedSides };

struct Configuration
{
    const char* name;
    Patch patch;
    Input input;
    Motion motion;
    const char* description;
};

// Each configuration that stands still has a twin whose controls move.
inline const std::vector<Configuration>& configurations()
{
    static const std::vector<Configuration> list {
        { "default", Patch::standard, Input::music, Motion::still, "the default patch" },
        { "automated", Patch::standard, Input::music, Motion::automated,
          "default; delay, depth, speed, feedback, mix, width, lowpass, highpass random every block" },
        { "automated-all", Patch::standard, Input::music, Motion::all, "default; every host parameter random every block" },
        { "dense", Patch::dense, Input::music, Motion::still,
          "twelve taps, feedback 100, cross feedback and drift (both wild), feedback taming" },
        { "dense-automated", Patch::dense, Input::music, Motion::automated, "dense, automated like \"automated\"" },
        { "custom", Patch::custom, Input::music, Motion::still, "dense with the custom tap map switched on" },
        { "custom-automated", Patch::custom, Input::music, Motion::automated, "custom, automated like \"automated\"" },
        { "noise", Patch::standard, Input::noise, Motion::still, "the default patch, white noise at -20 dBFS" },
        { "noise-automated", Patch::standard, Input::noise, Motion::automated, "noise, automated" },
        { "silence", Patch::standard, Input::silence, Motion::still, "the default patch, digital silence" },
        { "silence-automated", Patch::standard, Input::silence, Motion::automated, "silence, automated" },
        { "tail", Patch::standard, Input::tail, Motion::still, "the default patch, a burst of noise, then silence (tail, flush)" },
        { "tail-automated", Patch::standard, Input::tail, Motion::automated, "tail, automated" },
        { "subnormal", Patch::standard, Input::subnormal, Motion::still, "the default patch, input of subnormal values" },
        { "subnormal-automated", Patch::standard, Input::subnormal, Motion::automated, "subnormal, automated" },
        { "modulated", Patch::modulated, Input::music, Motion::still,
          "default; the six LFOs on delay, depth, speed, feedback, mix and width" },
        { "modulated-automated", Patch::modulated, Input::music, Motion::automated, "modulated, automated like \"automated\"" },
        { "motion", Patch::motion, Input::music, Motion::still,
          "the default patch with 32 recorded motion lanes playing (core, per-side and tap-map targets)" },
        { "motion-automated", Patch::motion, Input::music, Motion::automated, "motion, automated like \"automated\"" },
        // Per-side overrides, each against the same patch with its sides linked.
        { "sides", Patch::sides, Input::music, Motion::still,
          "default with delay, depth, speed and feedback set apart for the left and the right side" },
        { "sides-automated", Patch::sides, Input::music, Motion::automatedSides,
          "sides, automated like \"automated\" and the eight side values random every block" },
        { "sides-linked", Patch::sidesLinked, Input::music, Motion::still,
          "sides with every side override switched off (the side values set, the shared ones played)" },
        { "sides-linked-automated", Patch::sidesLinked, Input::music, Motion::automatedSides,
          "sides-linked, automated like \"sides-automated\"" },
        { "full", Patch::full, Input::music, Motion::still,
          "everything at once: custom, the six LFOs of \"modulated\", the lanes of \"motion\", the XY morph between four "
          "captured corners drifting with Perlin motion, envelope with four slots, four key-track lanes on held notes, "
          "custom MIDI map with four moving controllers" },
        { "full-automated", Patch::full, Input::music, Motion::automated, "full, automated like \"automated\"" },
    };
    return list;
}

// The host automation lanes of "automated".
inline constexpr const char* automatedIds[] { "delay", "depth", "speed", "feedback", "mix", "width", "lowpass", "highpass" };

// The "modulated" patch's LFOs: chorus destination, wave and speed of LFO 1..6.
struct BenchmarkLfo
{
    float destination, wave, speed;
};
inline constexpr BenchmarkLfo modulatedLfos[] {
    { 0.0f, 1.0f, 40.0f }, { 1.0f, 0.0f, 52.0f }, { 2.0f, 2.0f, 30.0f }, { 4.0f, 1.0f, 64.0f }, { 3.0f, 3.0f, 70.0f }, { 5.0f, 0.0f, 45.0f },
};
// 32 recorded motion lanes as a saved patch carries them: 64 points each,
// loops of 0.7 to 4.6 s, on core values, per-side controls and the tap map.
inline juce::XmlElement motionLanes()
{
    static constexpr const char* targets[] { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass",
                                             "inputFilter", "input", "inputHighpass", "outputGain", "delayLeft", "depthRight",
                                             "speedLeft", "feedbackRight", "laneLeft", "laneRight", "customTapSpread", "customTapSkew" };
    juce::XmlElement motion("MotionCapture");
    motion.setAttribute("version", 2);
    for (int lane = 0; lane < 32; ++lane)
    {
        const bool tapMap = juce::String(targets[lane % 20]).startsWith("customTap");
        juce::String points;
        for (int k = 0; k < 64; ++k)
        {
            const double offset = std::sin(0.3 * k + lane) * (tapMap ? 0.3 : 6.0);
            points << (k > 0 ? "," : "") << juce::String(k / 64.0, 6) << ":" << juce::String(offset, 6);
        }
        auto* child = motion.createNewChildElement("Lane");
        child->setAttribute("parameterId", targets[lane % 20]);
        child->setAttribute("loopSeconds", 0.7 + 0.125 * lane);
        child->setAttribute("points", points);
    }
    return motion;
}
// The side values "sides" sets apart, with their plain values, and the switches that turn them on.
inline constexpr std::pair<const char*, float> sideValues[] {
    { "delayLeft", 30.0f },  { "delayRight", 80.0f }, { "depthLeft", 60.0f },    { "depthRight", 25.0f },
    { "speedLeft", 30.0f },  { "speedRight", 45.0f }, { "feedbackLeft", 40.0f }, { "feedbackRight", 10.0f },
};
inline constexpr const char* sideSwitchIds[] { "delayLeftEnabled", "delayRightEnabled", "depthLeftEnabled", "depthRightEnabled",
                                               "speedLeftEnabled", "speedRightEnabled", "feedbackLeftEnabled", "feedbackRightEnabled" };
// Four captured XY morph corners as a saved patch carries them, each with its
// own delay, depth, speed, mix, feedback and width (the other values are the
// patch's own).
inline juce::XmlElement morphCorners()
{
    static constexpr float coreValues[4][6] { { 20.0f, 40.0f, 30.0f, 50.0f, 60.0f, 90.0f },
                                              { 80.0f, 90.0f, 60.0f, 70.0f, 30.0f, 127.0f },
                                              { 45.0f, 20.0f, 90.0f, 90.0f, 100.0f, 40.0f },
                                              { 110.0f, 70.0f, 15.0f, 64.0f, 80.0f, 110.0f } };
    juce::XmlElement morph("MorphCapture");
    for (int corner = 0; corner < 4; ++corner)
    {
        auto* child = morph.createNewChildElement("Corner");
        child->setAttribute("index", corner);
        child->setAttribute("captured", 1);
        for (int slot = 0; slot < 6; ++slot)
            child->setAttribute("v" + juce::String(slot), coreValues[corner][slot]);
    }
    return morph;
}

inline void setUpModulatedLfos(const ParameterAccess& parameters);
inline bool setUpTapPatch(Patch patch, const ParameterAccess& parameters);

// Everything at once: the custom tap map with twelve taps and high feedback,
// the six LFOs, 32 motion lanes, the XY morph drifting between four captured
// corners, and every modulation source that listens to the audio and to MIDI:
// four envelope slots, four key-track lanes and the custom MIDI map's four
// lanes (controllers 1 and 2, pitch bend, channel pressure; fullPatchMidi moves them).
inline bool setUpFullPatch(const ParameterAccess& parameters)
{
    if (! setUpTapPatch(Patch::custom, parameters))
        return false;
    setUpModulatedLfos(parameters);
    parameters.setPlain("morphActive", 1.0f);
    parameters.setPlain("morphPerlinRate", 80.0f);
    parameters.setPlain("morphPerlinDepth", 60.0f);
    parameters.setPlain("morphPerlinRoughness", 40.0f);
    if (! parameters.addPatchChild || ! parameters.addPatchChild(motionLanes()) || ! parameters.addPatchChild(morphCorners()))
        return false;

    const char* slotIds[][2] { { "envDest", "envAmount" }, { "envDest2", "envAmount2" }, { "envDest3", "envAmount3" }, { "envDest4", "envAmount4" } };
    const float slots[][2] { { 4.0f, 40.0f }, { 6.0f, -30.0f }, { 55.0f, 20.0f }, { 61.0f, 50.0f } }; // mix, width, spread, left delay
    for (int s = 0; s < 4; ++s)
    {
        parameters.setPlain(slotIds[s][0], slots[s][0]);
        parameters.setPlain(slotIds[s][1], slots[s][1]);
    }
    parameters.setPlain("envThreshold", 10.0f);

    const char* pageIds[] { "keyTrack1Page", "keyTrack2Page", "keyTrack3Page", "keyTrack4Page" };
    const char* destIds[] { "keyTrack1Dest", "keyTrack2Dest", "keyTrack3Dest", "keyTrack4Dest" };
    const float dests[] { 1.0f, 6.0f, 12.0f, 18.0f }; // depth, lowpass, spread, left delay
    for (int lane = 0; lane < 4; ++lane)
    {
        parameters.setPlain(pageIds[lane], 1.0f);
        parameters.setPlain(destIds[lane], dests[lane]);
    }

    return parameters.setRootProperties({ { "midiControlMode", 6 },
                                          { "midiControlLane1Source", 1 }, { "midiControlLane1Cc", 1 }, { "midiControlLane1Target", 9 },
                                          { "midiControlLane2Source", 1 }, { "midiControlLane2Cc", 2 }, { "midiControlLane2Target", 11 },
                                          { "midiControlLane3Source", 2 }, { "midiControlLane3Target", 17 },
                                          { "midiControlLane4Source", 3 }, { "midiControlLane4Target", 19 } });
}

// One block's MIDI of the full patch: four notes held from the first block
// on, and the four controllers of the MIDI map moving in every block, at
// random samples of a block of `length` samples.
inline void fullPatchMidi(juce::MidiBuffer& midi, bool firstBlock, juce::Random& random, int length = blockSize)
{
    midi.clear();
    if (firstBlock)
        for (const int note : { 40, 52, 64, 76 })
            midi.addEvent(juce::MidiMessage::noteOn(1, note, 0.8f), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, random.nextInt(128)), random.nextInt(length));
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 2, random.nextInt(128)), random.nextInt(length));
    midi.addEvent(juce::MidiMessage::pitchWheel(1, random.nextInt(16384)), random.nextInt(length));
    midi.addEvent(juce::MidiMessage::channelPressureChange(1, random.nextInt(128)), random.nextInt(length));
}

inline void setUpModulatedLfos(const ParameterAccess& parameters)
{
    for (int lfo = 0; lfo < 6; ++lfo)
    {
        const auto column = [lfo](const char* name) { return "lfo" + std::to_string(lfo + 1) + name; };
        const auto& settings = modulatedLfos[lfo];
        parameters.setPlain(column("Page").c_str(), 1.0f); // Chorus
        parameters.setPlain(column("Dest").c_str(), settings.destination);
        parameters.setPlain(column("Wave").c_str(), settings.wave);
        parameters.setPlain(column("Speed").c_str(), settings.speed);
        parameters.setPlain(column("Depth").c_str(), 48.0f);
    }
}

// The dense and custom patches: twelve taps, high feedback, cross feedback and drift.
inline bool setUpTapPatch(Patch patch, const ParameterAccess& parameters)
{
    parameters.setPlain("twelveTap", 1.0f);
    parameters.setPlain("feedback", 100.0f);
    parameters.setPlain("crossFeedback", 1.0f);
    parameters.setPlain("crossFeedbackWild", 1.0f);
    parameters.setPlain("drift", 1.0f);
    parameters.setPlain("driftWild", 1.0f);
    parameters.setPlain("feedbackTame", 1.0f);
    return patch != Patch::custom || parameters.switchCustomTapMapOn();
}

// False when the patch cannot be made through this route.
inline bool setUpPatch(Patch patch, const ParameterAccess& parameters)
{
    if (patch == Patch::standard)
        return true;
    if (patch == Patch::modulated)
    {
        setUpModulatedLfos(parameters);
        return true;
    }
    if (patch == Patch::motion)
        return parameters.addPatchChild && parameters.addPatchChild(motionLanes());
    if (patch == Patch::sides || patch == Patch::sidesLinked)
    {
        for (const auto& [id, value] : sideValues)
            parameters.setPlain(id, value);
        for (const char* id : sideSwitchIds)
            parameters.setPlain(id, patch == Patch::sides ? 1.0f : 0.0f);
        return true;
    }
    if (patch == Patch::full)
        return setUpFullPatch(parameters);
    return setUpTapPatch(patch, parameters);
}

// The parameters a configuration automates, by index: a host moves a
// parameter by its index, so the names are looked up once, not every block
// (a lookup by name per block would time the benchmark, not the plug-in).
struct AutomationTargets
{
    std::vector<int> shared, sides;
};

inline AutomationTargets automationTargets(Motion motion, const ParameterAccess& parameters)
{
    AutomationTargets targets;
    if (motion == Motion::automated || motion == Motion::automatedSides)
        for (const char* id : automatedIds)
            targets.shared.push_back(parameters.indexOf(id));
    if (motion == Motion::automatedSides)
        for (const auto& side : sideValues)
            targets.sides.push_back(parameters.indexOf(side.first));
    return targets;
}

// One block's worth of host automation.
inline void moveControls(Motion motion, const AutomationTargets& targets, const ParameterAccess& parameters, juce::Random& random)
{
    for (const int index : targets.shared)
        parameters.setNormalisedAt(index, random.nextFloat());
    for (const int index : targets.sides)
        parameters.setNormalisedAt(index, random.nextFloat());
    if (motion == Motion::all)
    {
        const int n = parameters.count();
        for (int i = 0; i < n; ++i)
            parameters.setNormalisedAt(i, random.nextFloat());
    }
}

// A steady, musical test signal: a few partials per side and a little noise,
// so the input never falls silent and the engines always run.
inline float musicSample(int channel, int n, juce::Random& random)
{
    const double base = channel == 0 ? 220.0 : 277.18;
    const double t = n / sampleRate;
    double x = 0.0;
    for (int k = 1; k <= 4; ++k)
        x += std::sin(2.0 * juce::MathConstants<double>::pi * base * k * t) * (0.3 / k);
    x += (random.nextFloat() * 2.0f - 1.0f) * 0.02f;
    return static_cast<float>(x);
}

// Two seconds of input: `leadIn` plays while the patch settles, `loop` over
// and over while the time is measured.
struct InputSignal
{
    std::vector<float> leadIn[2], loop[2];
};

inline InputSignal makeInput(Input input)
{
    const int length = static_cast<int>(sampleRate) * 2;
    InputSignal signal;
    for (int channel = 0; channel < 2; ++channel)
    {
        juce::Random random(17 + channel);
        auto& leadIn = signal.leadIn[channel];
        auto& loop = signal.loop[channel];
        leadIn.resize(static_cast<size_t>(length));
        loop.resize(static_cast<size_t>(length));
        for (int n = 0; n < length; ++n)
        {
            const auto i = static_cast<size_t>(n);
            const float noise = (random.nextFloat() * 2.0f - 1.0f) * 0.1f;
            switch (input)
            {
                case Input::music: leadIn[i] = loop[i] = musicSample(channel, n, random); break;
                case Input::noise: leadIn[i] = loop[i] = noise; break;
                case Input::silence: leadIn[i] = loop[i] = 0.0f; break;
                case Input::tail: leadIn[i] = noise; loop[i] = 0.0f; break;
                case Input::subnormal:
                    leadIn[i] = loop[i] = (n % 2 == 0 ? 1.0f : -1.0f) * 1.0e-39f * static_cast<float>(1 + n % 7);
                    break;
            }
        }
    }
    return signal;
}

inline double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double peakMemoryMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

// Renders one configuration: one second to let ramps, glides and the custom
// blend settle, then `seconds` of audio timed. Returns the real-time factor.
// `process` runs one block through the plug-in.
inline double renderTimed(const Configuration& configuration, const ParameterAccess& parameters, double seconds,
                          const std::function<void(juce::AudioBuffer<float>&, juce::MidiBuffer&)>& process,
                          juce::AudioBuffer<float>& buffer)
{
    const auto signal = makeInput(configuration.input);
    const int loopLength = static_cast<int>(signal.loop[0].size());
    juce::MidiBuffer midi;
    juce::Random random(4711);
    const auto targets = automationTargets(configuration.motion, parameters);

    int position = 0;
    bool firstBlock = true;
    const auto renderBlocks = [&](long long blocks, const std::vector<float>* source) {
        for (long long b = 0; b < blocks; ++b)
        {
            moveControls(configuration.motion, targets, parameters, random);
            if (configuration.patch == Patch::full)
                fullPatchMidi(midi, firstBlock, random);
            firstBlock = false;
            buffer.clear();
            buffer.copyFrom(0, 0, source[0].data() + position, blockSize);
            buffer.copyFrom(1, 0, source[1].data() + position, blockSize);
            position = (position + blockSize) % loopLength;
            process(buffer, midi);
        }
    };

    renderBlocks(static_cast<long long>(sampleRate) / blockSize, signal.leadIn);
    position = 0;

    const auto blocks = static_cast<long long>(seconds * sampleRate / blockSize);
    const double start = threadCpuSeconds();
    renderBlocks(blocks, signal.loop);
    const double used = threadCpuSeconds() - start;
    const double audioSeconds = static_cast<double>(blocks * blockSize) / sampleRate;
    return used > 0.0 ? audioSeconds / used : 0.0;
}

inline void printUsage(const char* program, const char* what)
{
    std::printf("usage: %s [seconds] [configuration ...]\n\n"
                "%s\n"
                "at %.0f Hz in %d-sample blocks and prints, per configuration, the real-time\n"
                "factor (seconds of audio one core renders per second of its CPU time, best\n"
                "of %d runs) and the peak resident memory of the process.\n\n"
                "  seconds        seconds of audio per run (default 60)\n"
                "  configuration  one or more names below (default: all)\n\n"
                "configurations:\n",
                program, what, sampleRate, blockSize, runs);
    for (const auto& c : configurations())
        std::printf("  %-20s %s\n", c.name, c.description);
}

// Parses the command line; returns false after printing the usage (for
// --help) or an error.
inline bool parseArguments(int argc, char** argv, const char* what, double& seconds, std::vector<const Configuration*>& chosen,
                           int& exitCode)
{
    seconds = 60.0;
    chosen.clear();
    exitCode = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h")
        {
            printUsage(argv[0], what);
            return false;
        }
        if (i == 1 && ! argument.empty() && (std::isdigit(static_cast<unsigned char>(argument[0])) || argument[0] == '.'))
        {
            seconds = std::max(1.0, std::atof(argument.c_str()));
            continue;
        }
        const auto& all = configurations();
        const auto found = std::find_if(all.begin(), all.end(), [&](const Configuration& c) { return argument == c.name; });
        if (found == all.end())
        {
            std::fprintf(stderr, "unknown configuration \"%s\" (--help lists them)\n", argument.c_str());
            exitCode = 2;
            return false;
        }
        chosen.push_back(&*found);
    }
    if (chosen.empty())
        for (const auto& c : configurations())
            chosen.push_back(&c);
    return true;
}

// Runs the chosen configurations; `measure` renders one run of one and
// returns a negative value where the configuration cannot be made.
inline void runAll(const char* title, double seconds, const std::vector<const Configuration*>& chosen,
                   const std::function<double(const Configuration&, double)>& measure)
{
    std::printf("%s: %.0f s of audio per run at %.0f Hz, %d-sample blocks, best of %d runs\n", title, seconds, sampleRate,
                blockSize, runs);
    std::printf("%-20s %14s %12s\n", "configuration", "x real time", "peak MiB");
    for (const auto* configuration : chosen)
    {
        double best = 0.0;
        for (int run = 0; run < runs && best >= 0.0; ++run)
            best = run == 0 ? measure(*configuration, seconds) : std::max(best, measure(*configuration, seconds));
        if (best < 0.0)
            std::printf("%-20s %14s %12s\n", configuration->name, "n/a", "");
        else
            std::printf("%-20s %14.1f %12.1f\n", configuration->name, best, peakMemoryMiB());
        std::fflush(stdout);
    }
}
} // namespace jorv::qnt::bench
