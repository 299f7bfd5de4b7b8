#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Processor = JorvQNTAudioProcessor;

namespace
{
// Runs 256-sample blocks of a steady tone on its own thread, at least 200 and
// until `done`, each with the events `addEvents(midi, block)` puts in.
template <typename AddEvents>
std::thread audioThread(Processor& processor, std::atomic<bool>& done, AddEvents addEvents)
{
    return std::thread([&processor, &done, addEvents]
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; ! done.load() || block < 200; ++block)
        {
            for (int i = 0; i < 256; ++i)
                buffer.setSample(0, i, 0.3f), buffer.setSample(1, i, -0.3f);
            addEvents(midi, block);
            processor.processBlock(buffer, midi);
            midi.clear();
        }
    });
}
} // namespace

// The editor edits MIDI control lanes and the mode, and polls MIDI learn,
// while blocks full of control events run: the lanes reach the audio thread
// whole, and a learned source never mixes the fields of two events.
TEST(MidiControlHandOver, LaneEditsModeChangesAndLearnRaceFree)
{
    Processor processor;
    processor.prepareToPlay(48000.0, 256);

    std::atomic<bool> done { false };
    auto audio = audioThread(processor, done, [](juce::MidiBuffer& midi, int block)
    {
        // Every learned event carries number == channel + 10, so a torn read shows.
        for (int e = 0; e < 40; ++e)
        {
            const int channel = 1 + (block + e) % 16;
            if (e % 2 == 0)
                midi.addEvent(juce::MidiMessage::controllerEvent(channel, channel + 10, e), e * 6);
            else
                midi.addEvent(juce::MidiMessage::aftertouchChange(channel, channel + 10, e), e * 6);
        }
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + block % 40, 0.5f), 3);
    });

    int torn = 0;
    int valid = 0;
    for (int i = 0; i < 3000; ++i)
    {
        jorv::qnt::AudioEngine::MidiControlLane lane;
        lane.source = 1 + i % 4;
        lane.cc = i % 128;
        lane.target = i % 21;
        lane.min = static_cast<float>(i % 127);
        lane.max = static_cast<float>((i * 7) % 127);
        lane.glide = static_cast<float>(i % 500);
        lane.channel = i % 17;
        processor.getAudioEngine().setMidiControlLane(i % 4, lane);
        if (i % 7 == 0)
            processor.getAudioEngine().setMidiControlMode(i % 7);

        const auto learned = processor.getAudioEngine().getLearnedMidiControlSource();
        if (learned.valid)
        {
            ++valid;
            torn += learned.number == learned.channel + 10 ? 0 : 1;
        }
    }
    done.store(true);
    audio.join();

    EXPECT_GT(valid, 0);
    EXPECT_EQ(torn, 0);
}

// The key-track and envelope pages' requests cross while blocks run.
TEST(MidiControlHandOver, KeyTrackResetAndEnvelopeSettingsRaceFree)
{
    Processor processor;
    setPlainParameter(processor, "keyTrack1Page", 1.0f);
    setPlainParameter(processor, "envDest", 4.0f);
    setPlainParameter(processor, "envAmount", 64.0f);
    processor.prepareToPlay(48000.0, 256);

    std::atomic<bool> done { false };
    auto audio = audioThread(processor, done, [](juce::MidiBuffer& midi, int block)
    {
        midi.addEvent(juce::MidiMessage::noteOn(1, 30 + block % 60, 0.5f), 1);
        midi.addEvent(juce::MidiMessage::noteOff(1, 30 + (block + 30) % 60), 100);
    });

    for (int i = 0; i < 2000; ++i)
    {
        processor.getAudioEngine().requestKeyTrackReset();
        storeRawParameter(processor, "envThreshold", static_cast<float>(i % 128));
        storeRawParameter(processor, "keyTrack1Dest", static_cast<float>(i % 28));
    }
    done.store(true);
    audio.join();
    EXPECT_GE(processor.getAudioEngine().getAudioBlockCounter(), 200);
}
