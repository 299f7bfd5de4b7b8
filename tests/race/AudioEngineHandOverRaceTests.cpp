/*
 * Runs one thread that drives the processor against a second one that reads or posts requests, so
 * that a race detector can watch the fields they share. In the first test a spawned thread
 * processes blocks while the test thread posts requests and reads published values. In the second
 * the spawned thread prepares the processor again and the test thread polls the rate. Each test
 * joins its thread before the final checks, which therefore see settled values.
 */
#include "plugin/core/EditorConnection.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// The editor and the host's other threads hand requests to the audio thread
// and read what it publishes while blocks run: every one of these fields must
// be free of data races.
TEST(AudioEngineHandOver, EditorRequestsAndPublishedValuesRaceFree)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);

    std::atomic<bool> done { false };
    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        // Both conditions must fail before the loop ends, so at least 200 blocks run even if the
        // other thread finishes first.
        for (int block = 0; ! done.load() || block < 200; ++block)
        {
            for (int i = 0; i < 256; ++i)
            {
                // Blocks 0, 4, 8 and so on are silent, so the input level keeps changing.
                const float x = block % 4 == 0 ? 0.0f : 0.25f;
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, -x);
            }
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 10);
            processor.processBlock(buffer, midi);
        }
    });

    // Summing what is read gives every read a use and a value to check at the end.
    long long sink = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // Alternates between 1 and 2, so the request is never zero.
        processor.getAudioEngine().raiseWetFlushRequest(1 + i % 2);
        processor.getAudioEngine().setManualTempoBpm(60.0 + i % 100);
        processor.getAudioEngine().setDryAuditionEnabled(i % 3 == 0);
        processor.getAudioEngine().requestKeyTrackReset();
        if (i % 50 == 0)
            processor.getAudioEngine().requestSmoothedValuesSnap();
        storeRawParameter(processor, "delay", static_cast<float>(i % 128));

        const auto tempo = processor.getAudioEngine().getLastBlockTempo();
        const auto meter = processor.getAudioEngine().getInputLevelMeter();
        sink += static_cast<long long>(tempo.bpm) + (meter.leftClipped ? 1 : 0) + processor.getAudioEngine().getAudioBlockCounter()
              + static_cast<long long>(processor.getAudioEngine().getCurrentBpm()) + (processor.getAudioEngine().isStandaloneMidiClockDetected() ? 1 : 0)
              + (processor.getAudioEngine().isInsideAudioCallback() ? 1 : 0) + processor.getAudioEngine().getWetFlushRequest();
    }
    done.store(true);
    audio.join();

    EXPECT_GE(processor.getAudioEngine().getAudioBlockCounter(), 200);
    EXPECT_GT(sink, 0);
}

// A host may prepare the processor on its own thread while the editor reads
// the rate (the grit menu's mapping).
TEST(AudioEngineHandOver, TheRateTheEditorReadsIsRaceFreeWhileTheHostPrepares)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(44100.0, 256);

    std::atomic<bool> done { false };
    std::thread host([&]
    {
        // The last pass has i = 49, which is odd, so the rate ends at 44100.
        for (int i = 0; i < 50; ++i)
            processor.prepareToPlay(i % 2 == 0 ? 96000.0 : 44100.0, 256);
        done.store(true);
    });

    bool onlyPreparedRates = true;
    while (! done.load())
    {
        // Read before the && below, which would otherwise skip the read after one bad rate.
        const double rate = processor.getEditorConnection().getEngineSampleRate();
        onlyPreparedRates = onlyPreparedRates && (rate == 44100.0 || rate == 96000.0);
    }
    host.join();

    EXPECT_TRUE(onlyPreparedRates);
    EXPECT_EQ(processor.getEditorConnection().getEngineSampleRate(), 44100.0);
}
