// Measures the message thread's CPU while the editor animates with audio
// running: an audio thread renders blocks at the real-time pace (48 kHz,
// 128 samples) while the message thread runs the editor's 33 ms timer and
// paints the whole editor into an image after every tick, as a window would.
// Prints the message thread's CPU time per second of wall time (percent of
// one core) for the play surface and each deep page.
//
// jorvqnt_editor_bench [seconds per surface, default 5]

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

// Paints the editor after each of its ticks, as the window's repaint would.
class PaintingEditor
{
public:
    explicit PaintingEditor(JorvQNTAudioProcessorEditor& e)
        : editor(e), image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true)
    {
    }

    void paint()
    {
        juce::Graphics g(image);
        editor.paintEntireComponent(g, true);
    }

private:
    JorvQNTAudioProcessorEditor& editor;
    juce::Image image;
};

double measure(JorvQNTAudioProcessorEditor& editor, double seconds)
{
    PaintingEditor painter(editor);
    const double cpuStart = threadCpuSeconds();
    const double wallStart = juce::Time::getMillisecondCounterHiRes();
    double nextPaint = wallStart;
    while (juce::Time::getMillisecondCounterHiRes() - wallStart < seconds * 1000.0)
    {
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
        if (juce::Time::getMillisecondCounterHiRes() >= nextPaint)
        {
            painter.paint();
            nextPaint += 33.0;
        }
    }
    const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    return 100.0 * (threadCpuSeconds() - cpuStart) / wall;
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? juce::jmax(1.0, juce::String(argv[1]).getDoubleValue()) : 5.0;
    juce::ScopedJuceInitialiser_GUI init;

    // Preferences go to a scratch file, so the run leaves the user's alone.
    const auto prefs = juce::File::createTempFile(".json");
    ::setenv("JORVQNT_UI_PREFS_FILE_FOR_TESTS", prefs.getFullPathName().toRawUTF8(), 1);

    JorvQNTAudioProcessor processor;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    processor.prepareToPlay(sampleRate, blockSize);

    std::atomic<bool> running { true };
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
            processor.processBlock(buffer, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    });

    {
        auto editor = std::make_unique<JorvQNTAudioProcessorEditor>(processor);
        editor->setSize(1280, 760);
        std::printf("message thread CPU, %% of one core, %.0f s per surface, audio running:\n", seconds);
        editor->setUiMode(JorvQNTAudioProcessorEditor::playUiMode, false);
        std::printf("  play          %6.2f\n", measure(*editor, seconds));
        static constexpr const char* pages[] { "taps", "lfo", "env", "xy", "ktrack", "random" };
        editor->setUiMode(JorvQNTAudioProcessorEditor::deepUiMode, false);
        for (int page = 0; page < 6; ++page)
        {
            editor->setActiveMode(page, false);
            std::printf("  deep %-8s %6.2f\n", pages[page], measure(*editor, seconds));
        }
    }

    running.store(false);
    audio.join();
    prefs.deleteFile();
    return 0;
}
