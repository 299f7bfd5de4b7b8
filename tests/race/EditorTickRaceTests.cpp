// The open editor against the audio thread and a host automating parameters
// from a thread of its own: the editor's 33 ms ticks, its painting and its
// knob edits read what the audio thread publishes and what the host writes.
// Under ThreadSanitizer no access may race; the audio thread must not
// allocate; and once the host stops, the knobs show the host's last values.
#include "support/EditorFixture.h"
#include "support/GuardedAudioThread.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace jorv::qnt::test;

namespace
{
// Host-automated parameters spread over the core, the LFOs, the envelope
// and the XY pad, so the editor's readers of each of them run.
const char* const automatedIds[] { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass",
                                   "outputGain", "lfo1Speed", "lfo1Depth", "lfo1Page", "morphX", "morphY" };
} // namespace

TEST_F(EditorTest, TicksAndPaintingRaceWithAudioAndHostAutomation)
{
    processor.prepareToPlay(48000.0, 128);
    auto& e = openEditor();
    e.setSize(1100, 720);

    GuardedAudioThread audio(processor, 128, 200);

    std::atomic<bool> hostDone { false };
    std::atomic<int> hostWrites { 0 };
    std::thread host([&]
    {
        std::mt19937 random(20261214u);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto& state = processor.getValueTreeState();
        for (int i = 0; ! hostDone.load() || i < 2000; ++i)
        {
            if (auto* parameter = state.getParameter(automatedIds[(size_t) i % std::size(automatedIds)]))
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost(unit(random));
                parameter->endChangeGesture();
                ++hostWrites;
            }
            if (i % 64 == 0)
                std::this_thread::yield();
        }
    });

    // The message thread: ticks at the timer's pace on the editor's clock,
    // surfaces and pages switched, a knob edited, the window painted.
    for (int tick = 0; tick < 150 || audio.blocks() < 200; ++tick)
    {
        if (tick % 25 == 0)
            e.setUiMode(tick % 50 == 0 ? Editor::deepUiMode : Editor::playUiMode, false);
        e.setActiveMode((tick / 7) % 6, false);
        if (tick % 9 == 0)
            e.setParameterValue("depth", (float) (tick % 128));
        tickAt(100000.0 + 33.0 * tick);
        if (tick % 50 == 0)
        {
            ASSERT_TRUE(paintWhole(e).isValid());
        }
        if (tick % 10 == 0)
            pumpMessagesFor(2); // the knobs' attachments follow the host here
    }

    hostDone.store(true);
    host.join();
    audio.stop();
    pumpMessagesFor(50);
    tickAt(100000.0 + 33.0 * 200);

    EXPECT_EQ(audio.audioAllocations(), 0u);
    EXPECT_GE(hostWrites.load(), 2000);
    // Nothing writes after the host: every knob shows the value it left.
    EXPECT_NEAR((float) e.delaySlider.getValue(), plainValue("delay"), 0.011f);
    EXPECT_NEAR((float) e.mixSlider.getValue(), plainValue("mix"), 0.011f);
    EXPECT_NEAR((float) e.outputGainSlider.getValue(), plainValue("outputGain"), 0.011f);
}
