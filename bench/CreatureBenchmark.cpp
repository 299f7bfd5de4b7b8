// Measures what the play view's creature costs the message thread: the
// editor at its default 1320 x 920 in play mode, in a real window on the X
// display (JUCE's software renderer), with an audio thread rendering blocks
// at the real-time pace (48 kHz, 128 samples). Prints the message thread's
// CPU time per second of wall time (percent of one core) for:
//   resting      - the default patch, the creature breathing with the audio;
//   moving twin  - width, mix and both width lanes automated every block,
//                  as a host's automation sets them before each block;
//   audio stopped - no blocks for 1300 ms plus a tick: the creature idles.
//
// Then, with the audio still running, what one frame's parts cost the
// message thread in milliseconds (one core's 60 frames a second: 1 ms a
// frame is 6 % of a core), each drawn alone into an image of its own size:
// the whole panel, each body side, the plate image's copy, the editor
// painting itself with the panel, and a whole window frame with its copy to
// the X server.
//
// jorvqnt_creature_bench [seconds per case, default 5]

#include "bench/BenchmarkConfigurations.h"
#include "editor/JorvQNTEditor.h"
#include "editor/creature/CreatureTapPaint.h"
#include "plugin/core/JorvQNTProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
using jorv::qnt::bench::threadCpuSeconds;

void pumpFor(double milliseconds)
{
    const double start = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - start < milliseconds)
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

// Message-thread milliseconds of one call of `frame`: the least mean of six
// rounds of `count` calls, as the machine's other load only adds.
template <typename Frame>
double millisecondsPerFrame(int count, Frame&& frame)
{
    double least = 1.0e9;
    for (int round = 0; round < 6; ++round)
    {
        const double start = threadCpuSeconds();
        for (int i = 0; i < count; ++i)
            frame(round * count + i);
        least = std::min(least, 1000.0 * (threadCpuSeconds() - start) / count);
    }
    return least;
}

// Percent of one core the message thread spent over `seconds` of dispatching.
double measure(double seconds)
{
    const double cpuStart = threadCpuSeconds();
    const double wallStart = juce::Time::getMillisecondCounterHiRes();
    pumpFor(seconds * 1000.0);
    const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    return 100.0 * (threadCpuSeconds() - cpuStart) / wall;
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? juce::jmax(1.0, juce::String(argv[1]).getDoubleValue()) : 5.0;
    juce::ScopedJuceInitialiser_GUI init;

    const auto prefs = juce::File::createTempFile(".json");
    ::setenv("JORVQNT_UI_PREFS_FILE_FOR_TESTS", prefs.getFullPathName().toRawUTF8(), 1);

    JorvQNTAudioProcessor processor;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    processor.prepareToPlay(sampleRate, blockSize);

    std::atomic<bool> running { true }, playing { true }, automate { false };
    auto* width = processor.getValueTreeState().getParameter("width");
    auto* mix = processor.getValueTreeState().getParameter("mix");
    auto* laneLeft = processor.getValueTreeState().getParameter("laneLeft");
    auto* laneRight = processor.getValueTreeState().getParameter("laneRight");
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(4, blockSize);
        juce::MidiBuffer midi;
        juce::Random random(1);
        const auto period = std::chrono::duration<double>(blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();
        double t = 0.0;
        while (running.load())
        {
            if (playing.load())
            {
                if (automate.load())
                {
                    // Slow sweeps, a few seconds each, out of step with each other.
                    width->setValue((float) (0.5 + 0.5 * std::sin(t * 1.3)));
                    mix->setValue((float) (0.5 + 0.5 * std::sin(t * 0.9 + 1.0)));
                    laneLeft->setValue((float) (0.5 + 0.5 * std::sin(t * 1.7 + 2.0)));
                    laneRight->setValue((float) (0.5 + 0.5 * std::sin(t * 1.1 + 3.0)));
                }
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample(c, i, 0.1f * (random.nextFloat() * 2.0f - 1.0f));
                processor.processBlock(buffer, midi);
                t += blockSize / sampleRate;
            }
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    });

    int status = 0;
    {
        auto editor = std::make_unique<JorvQNTAudioProcessorEditor>(processor, processor.getEditorConnection());
        editor->setUiMode(JorvQNTAudioProcessorEditor::playUiMode, false);
        editor->setSize(1320, 920);
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible(true);
        pumpFor(1000.0);
        if (editor->getPeer() == nullptr)
        {
            std::fprintf(stderr, "no window; is $DISPLAY set?\n");
            status = 1;
        }
        else
        {
            std::printf("message thread CPU, %% of one core, editor %d x %d in play mode, real window, %.0f s a case:\n",
                        editor->getWidth(), editor->getHeight(), seconds);
            const float restingStart = editor->creaturePanel->animationTime;
            const double resting = measure(seconds);
            const double ticksPerSecond = (editor->creaturePanel->animationTime - restingStart) * 60.0 / seconds;
            const double restingTickMs = ticksPerSecond > 0.0 ? resting * 10.0 / ticksPerSecond : 0.0;
            std::printf("  resting        %6.2f\n", resting);
            automate.store(true);
            std::printf("  moving twin    %6.2f\n", measure(seconds));
            automate.store(false);

            // One frame's parts, each at the next animation tick. The images are
            // not cleared between frames: blending costs the same whatever lies below.
            auto& panel = *editor->creaturePanel;
            const int W = panel.getWidth(), H = panel.getHeight(), frames = 30;
            const float startTime = panel.animationTime;
            const auto step = [&](int i) { panel.animationTime = startTime + (float) i / 60.0f; };
            juce::Image panelImage(juce::Image::ARGB, W, H, true), editorImage(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
            juce::Image plate(juce::Image::ARGB, W, H, true);
            plate.clear(plate.getBounds(), juce::Colour(0xF0203040));
            const double wholePanel = millisecondsPerFrame(frames, [&](int i) {
                step(i);
                juce::Graphics g(panelImage);
                panel.paintEntireComponent(g, true);
            });
            std::array<double, 2> bodies {};
            for (int side = 0; side < 2; ++side)
                bodies[(size_t) side] = millisecondsPerFrame(frames, [&](int i) {
                    step(i);
                    juce::Graphics g(panelImage);
                    panel.rebuildModel(panel.getLocalBounds().toFloat().reduced(1.0f));
                    panel.drawCreature(g, side);
                });
            // The slime and the tap peaks of each side alone, less the model's
            // rebuild they stand on; the peaks with their side pointed at,
            // as a resting patch with open filters shows none.
            const auto rebuild = [&] { panel.rebuildModel(panel.getLocalBounds().toFloat().reduced(1.0f)); };
            const double rebuildOnly = millisecondsPerFrame(frames, [&](int i) {
                step(i);
                rebuild();
            });
            std::array<double, 2> slime {}, peaks {};
            for (int side = 0; side < 2; ++side)
            {
                const auto s = (size_t) side;
                slime[s] = millisecondsPerFrame(frames, [&](int i) {
                    step(i);
                    juce::Graphics g(panelImage);
                    rebuild();
                    panel.drawSlimeField(g, side, panel.bodyBounds[s], panel.bodyCentres[s], panel.toneColour(side, 0.8f), 0.9f, 0.2f, 0.2f, 0.5f);
                }) - rebuildOnly;
                jorv::qnt::ui::creature::PeakSideLook look;
                look.body = panel.toneColour(side, 0.8f);
                look.opacity = 0.9f;
                look.phase = panel.animationTime;
                panel.hoverBodySide = side;
                peaks[s] = millisecondsPerFrame(frames, [&](int i) {
                    step(i);
                    juce::Graphics g(panelImage);
                    rebuild();
                    panel.drawTapPeaks(g, side, look);
                }) - rebuildOnly;
                panel.hoverBodySide = -1;
            }
            const double plateCopy = millisecondsPerFrame(frames, [&](int) {
                juce::Graphics g(panelImage);
                g.drawImageAt(plate, 0, 0);
            });
            const double wholeEditor = millisecondsPerFrame(frames, [&](int i) {
                step(i);
                juce::Graphics g(editorImage);
                editor->paintEntireComponent(g, true);
            });
            const auto panelArea = editor->getLocalArea(&panel, panel.getLocalBounds());
            const double editorBehindPanel = millisecondsPerFrame(frames, [&](int i) {
                step(i);
                juce::Graphics g(editorImage);
                g.reduceClipRegion(panelArea);
                editor->paintEntireComponent(g, true);
            });
            std::printf("one frame's parts, message thread ms (1 ms a frame = 6 %% of a core at 60 frames a second):\n");
            std::printf("  panel %d x %d     %6.2f\n", W, H, wholePanel);
            std::printf("    left body        %6.2f\n", bodies[0]);
            std::printf("    right body       %6.2f\n", bodies[1]);
            std::printf("      slime          %6.2f / %.2f   (left / right, inside the bodies)\n", slime[0], slime[1]);
            std::printf("      peaks, pointed %6.2f / %.2f   (left / right, each side pointed at)\n", peaks[0], peaks[1]);
            std::printf("    plate image copy %6.2f\n", plateCopy);
            std::printf("    the rest         %6.2f   (flow lines, motes, frame, the model's rebuild)\n", wholePanel - bodies[0] - bodies[1] - plateCopy);
            std::printf("  editor, panel area %6.2f   (the editor behind the panel: %.2f)\n", editorBehindPanel, editorBehindPanel - wholePanel);
            std::printf("  whole editor      %6.2f\n", wholeEditor);
            std::printf("  a resting tick    %6.2f   (%.1f ticks a second; the window copy, the tick and the rest: %.2f)\n", restingTickMs,
                        ticksPerSecond, restingTickMs - editorBehindPanel);

            playing.store(false);
            pumpFor(1300.0 + 250.0 + 50.0);
            const bool idle = editor->creaturePanel->idleTimerMode;
            std::printf("  audio stopped  %6.2f   (creature %s)\n", measure(seconds), idle ? "idle at 250 ms" : "still animating");
        }
    }

    running.store(false);
    audio.join();
    prefs.deleteFile();
    return status;
}
