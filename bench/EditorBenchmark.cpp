// Measures the message thread's CPU while the editor animates with audio
// running: an audio thread renders blocks at the real-time pace (48 kHz,
// 128 samples) while the message thread dispatches messages, which runs the
// editor's 33 ms timer. Prints the message thread's CPU time per second of
// wall time (percent of one core) for the play surface and each deep page.
//
// Two modes:
// - default: the editor, 1280 x 760, sits in a visible top-level window on
//   the X display. JUCE's Linux peer repaints only what the editor's ticks
//   invalidated, on its own vertical-blank timer, with the software renderer,
//   and blits the result to the window. This is the figure a user sees.
//   Needs a display ($DISPLAY); each line also gives the peer's paints per
//   second and their mean clip bounds as a share of the window, so a window
//   that never paints cannot pass for a cheap one.
// - --whole-paint: no window; after every tick the whole editor is painted
//   into an offscreen image, every pixel, whatever the tick invalidated.
//
// Each line ends with the audio blocks rendered per second (375 at the
// real-time pace) and the output meter's range, which shows the audio thread
// running and the meters moving.
//
// Every surface is measured twice: with the default patch, where nothing the
// editor shows moves, and with the six LFOs of the audio benchmark's
// "modulated" patch moving the core controls, whose modulation ghosts then
// move on every tick. The LFO page is measured once more with LFO 1 at 32 Hz
// with interlace and slew, its plane's playhead moving on every tick, and the
// XY page once more with Perlin motion drifting its point.
//
// jorvqnt_editor_bench [--whole-paint] [seconds per surface, default 5]

#include "bench/BenchmarkConfigurations.h"
#include "editor/JorvQNTEditor.h"
#include "plugin/core/JorvQNTProcessor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
}

// The window's content: holds the editor and counts the peer's paints, which
// always end in the top-level component's paintOverChildren.
class CountingWindowContent : public juce::Component
{
public:
    explicit CountingWindowContent(juce::Component& editor)
    {
        setOpaque(true);
        setSize(editor.getWidth(), editor.getHeight());
        addAndMakeVisible(editor);
    }

    void paintOverChildren(juce::Graphics& g) override
    {
        ++paints;
        paintedPixels += (double) g.getClipBounds().getWidth() * g.getClipBounds().getHeight();
    }

    int paints = 0;
    double paintedPixels = 0.0;
};

struct Surface
{
    const char* name;
    int uiMode;
    int page;
};

void measure(JorvQNTAudioProcessor& processor, JorvQNTAudioProcessorEditor& editor, CountingWindowContent* window,
             const Surface& surface, double seconds)
{
    editor.setUiMode(surface.uiMode, false);
    if (surface.page >= 0)
        editor.setActiveMode(surface.page, false);

    juce::Image wholeEditor;
    if (window == nullptr)
        wholeEditor = juce::Image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    else
    {
        window->paints = 0;
        window->paintedPixels = 0.0;
    }

    float meterLow = 1.0e9f, meterHigh = 0.0f;
    const int blocksStart = processor.getAudioEngine().getAudioBlockCounter();
    const double cpuStart = threadCpuSeconds();
    const double wallStart = juce::Time::getMillisecondCounterHiRes();
    double nextTick = wallStart;
    while (juce::Time::getMillisecondCounterHiRes() - wallStart < seconds * 1000.0)
    {
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
        if (juce::Time::getMillisecondCounterHiRes() < nextTick)
            continue;
        nextTick += 33.0;
        if (window == nullptr)
        {
            juce::Graphics g(wholeEditor);
            editor.paintEntireComponent(g, true);
        }
        const float meter = processor.getAudioEngine().getOutputLevelMeter().left;
        meterLow = std::min(meterLow, meter);
        meterHigh = std::max(meterHigh, meter);
    }
    const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    const double cpu = 100.0 * (threadCpuSeconds() - cpuStart) / wall;
    const double blocksPerSecond = (processor.getAudioEngine().getAudioBlockCounter() - blocksStart) / wall;

    std::printf("  %-13s %6.2f", surface.name, cpu);
    if (window != nullptr)
        std::printf("   %5.1f paints/s, clip bounds %5.1f %%", window->paints / wall,
                    window->paints > 0 ? 100.0 * window->paintedPixels / window->paints
                                             / (window->getWidth() * window->getHeight())
                                       : 0.0);
    std::printf("   audio %3.0f blocks/s, out meter %.3f..%.3f\n", blocksPerSecond, meterLow, meterHigh);
}
} // namespace

int main(int argc, char** argv)
{
    bool wholePaint = false;
    double seconds = 5.0;
    for (int i = 1; i < argc; ++i)
    {
        if (juce::String(argv[i]) == "--whole-paint")
            wholePaint = true;
        else
            seconds = juce::jmax(1.0, juce::String(argv[i]).getDoubleValue());
    }
    juce::ScopedJuceInitialiser_GUI init;

    // Preferences go to a scratch file, so the run leaves the user's alone.
    const auto prefs = juce::File::createTempFile(".json");
    ::setenv("JORVQNT_UI_PREFS_FILE_FOR_TESTS", prefs.getFullPathName().toRawUTF8(), 1);

    JorvQNTAudioProcessor processor;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    processor.prepareToPlay(sampleRate, blockSize);

    std::atomic<bool> running { true };
    std::atomic<bool> notePlease { false }; // the next block brings a held note-on
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(4, blockSize);
        juce::MidiBuffer midi;
        juce::Random random(1);
        const auto period = std::chrono::duration<double>(blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();
        while (running.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample(c, i, 0.1f * (random.nextFloat() * 2.0f - 1.0f));
            midi.clear();
            if (notePlease.exchange(false))
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
            processor.processBlock(buffer, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    });

    int status = 0;
    {
        auto editor = std::make_unique<JorvQNTAudioProcessorEditor>(processor, processor.getEditorConnection());
        editor->setSize(1280, 760);
        std::unique_ptr<CountingWindowContent> window;
        if (! wholePaint)
        {
            window = std::make_unique<CountingWindowContent>(*editor);
            window->setTopLeftPosition(0, 0);
            window->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
            window->setVisible(true);
            // The first paint shows the window is up before anything is timed.
            const double start = juce::Time::getMillisecondCounterHiRes();
            while (window->paints == 0 && juce::Time::getMillisecondCounterHiRes() - start < 5000.0)
                if (! juce::dispatchNextMessageOnSystemQueue(true))
                    juce::Thread::sleep(1);
            if (window->paints == 0 || window->getPeer() == nullptr)
            {
                std::fprintf(stderr, "the window never painted; is $DISPLAY set?\n");
                status = 1;
            }
        }

        if (status == 0)
        {
            std::printf("message thread CPU, %% of one core, %.0f s per surface, audio running, %s:\n", seconds,
                        wholePaint ? "whole editor painted into an image every tick" : "real window");
            static constexpr Surface surfaces[] {
                { "play", JorvQNTAudioProcessorEditor::playUiMode, -1 },
                { "deep taps", JorvQNTAudioProcessorEditor::deepUiMode, 0 },
                { "deep lfo", JorvQNTAudioProcessorEditor::deepUiMode, 1 },
                { "deep env", JorvQNTAudioProcessorEditor::deepUiMode, 2 },
                { "deep xy", JorvQNTAudioProcessorEditor::deepUiMode, 3 },
                { "deep ktrack", JorvQNTAudioProcessorEditor::deepUiMode, 4 },
                { "deep random", JorvQNTAudioProcessorEditor::deepUiMode, 5 },
            };
            for (const auto& surface : surfaces)
                measure(processor, *editor, window.get(), surface, seconds);

            std::printf("the same with the six LFOs of \"modulated\" moving the core controls:\n");
            jorv::qnt::bench::ParameterAccess parameters;
            parameters.setPlain = [&processor](const char* id, float value) {
                if (auto* parameter = processor.getValueTreeState().getParameter(id))
                    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
            };
            jorv::qnt::bench::setUpModulatedLfos(parameters);
            for (const auto& surface : surfaces)
                measure(processor, *editor, window.get(), surface, seconds);

            // The LFO page's busiest picture: its plane's playhead, trail and
            // glow run every tick, over interlace gates and a slewed curve.
            std::printf("the LFO page with LFO 1 at 32 Hz (x4), interlace and slew, on the chorus DEPTH:\n");
            const std::pair<const char*, float> fastLfo[] {
                { "lfo1Page", 1.0f },       { "lfo1Dest", 1.0f },   { "lfo1Mult", 7.0f }, { "lfo1Speed", 119.59f },
                { "lfo1Interlace", 90.0f }, { "lfo1Slew", 50.0f }, { "lfo1Depth", 80.0f },
            };
            for (const auto& [id, value] : fastLfo)
                parameters.setPlain(id, value);
            editor->setSelectedLfoIndex(0, false);
            measure(processor, *editor, window.get(), surfaces[2], seconds);

            // The key-tracking page with two lanes following a held note: its
            // readout, markers and lit cards follow the audio.
            std::printf("the key-tracking page, lanes 1 and 2 following a held note:\n");
            const std::pair<const char*, float> trackingLanes[] {
                { "keyTrack1Page", 1.0f }, { "keyTrack1Dest", 1.0f }, { "keyTrack1Glide", 40.0f },
                { "keyTrack2Page", 2.0f }, { "keyTrack2Dest", 0.0f }, { "keyTrack2Transpose", 12.0f },
            };
            for (const auto& [id, value] : trackingLanes)
                parameters.setPlain(id, value);
            notePlease.store(true);
            measure(processor, *editor, window.get(), surfaces[5], seconds);

            // The XY page with Perlin motion drifting the point, the LFOs
            // stopped: the follower, its trail, the position label and the X
            // and Y knobs' overlays move on every tick. Then the same with four
            // dealt corners blended, where the drift also moves the main
            // view's controls and their modulation ghosts.
            std::printf("the XY page, Perlin depth 127 drifting the point, LFOs stopped; then with four corners blended:\n");
            editor->setUiMode(JorvQNTAudioProcessorEditor::deepUiMode, false);
            editor->setActiveMode(surfaces[4].page, false);
            for (int n = 1; n <= 6; ++n)
                parameters.setPlain(("lfo" + juce::String(n) + "Page").toRawUTF8(), 0.0f);
            const std::pair<const char*, float> drifting[] {
                { "morphPerlinDepth", 127.0f }, { "morphPerlinRate", 100.0f }, { "morphPerlinRoughness", 60.0f },
            };
            for (const auto& [id, value] : drifting)
                parameters.setPlain(id, value);
            measure(processor, *editor, window.get(), surfaces[4], seconds);
            editor->morphPanel->randomiseCorners();
            parameters.setPlain("morphActive", 1.0f);
            parameters.setPlain("morphPerlinDepth", 127.0f); // RND leaves it off
            measure(processor, *editor, window.get(), surfaces[4], seconds);
        }
    }

    running.store(false);
    audio.join();
    prefs.deleteFile();
    return status;
}
