#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// A MIDI event acts on the sample it arrives at: a render with the event and
// one without stay the same up to that sample and part there, whatever the
// event's offset within the block (the block's first sample, its last, and
// either side of a multiple of 16).
namespace
{
constexpr int blockSize = 128;
constexpr int warmUpBlocks = 12; // longer than every ramp, so the patch rests when the event comes

struct EventCase
{
    const char* name;
    std::function<std::unique_ptr<JorvQNTAudioProcessor>()> make;
    juce::MidiMessage event;
};

std::unique_ptr<JorvQNTAudioProcessor> withParameters(const std::vector<std::pair<const char*, float>>& parameters)
{
    auto processor = std::make_unique<JorvQNTAudioProcessor>();
    for (const auto& [id, value] : parameters)
        setPlainParameter(*processor, id, value);
    processor->prepareToPlay(testSampleRate, blockSize);
    return processor;
}

std::unique_ptr<JorvQNTAudioProcessor> withControllerOnMix()
{
    auto processor = std::make_unique<JorvQNTAudioProcessor>();
    loadControllerSevenOnMix(*processor);
    processor->prepareToPlay(testSampleRate, blockSize);
    return processor;
}

const std::vector<EventCase>& eventCases()
{
    static const std::vector<EventCase> cases {
        { "key tracking on the output level",
          [] { return withParameters({ { "keyTrack1Page", 1.0f }, { "keyTrack1Dest", 11.0f }, { "keyTrack1Glide", 0.0f } }); },
          juce::MidiMessage::noteOn(1, 36, 0.8f) },
        // A phase offset, so that the restarted wave does not begin at the
        // value the untriggered one holds (a sine at its centre point is 0).
        { "note starts an LFO on mix",
          [] { return withParameters({ { "lfo1Page", 1.0f }, { "lfo1Dest", 3.0f }, { "lfo1Trig", 1.0f }, { "lfo1Wave", 1.0f },
                                       { "lfo1Phase", 40.0f }, { "lfo1Speed", 90.0f }, { "lfo1Depth", 100.0f }, { "mix", 64.0f } }); },
          juce::MidiMessage::noteOn(1, 60, 0.8f) },
        { "controller of the MIDI map on mix", [] { return withControllerOnMix(); }, juce::MidiMessage::controllerEvent(1, 7, 127) },
    };
    return cases;
}

void fillTone(juce::AudioBuffer<float>& buffer, int blockIndex)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float n = static_cast<float>(blockIndex * buffer.getNumSamples() + i);
        buffer.setSample(0, i, 0.3f * std::sin(0.043f * n));
        buffer.setSample(1, i, 0.25f * std::sin(0.029f * n + 0.5f));
    }
}

// The first sample of the block at which the two outputs differ, or -1.
int firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (a.getSample(channel, i) != b.getSample(channel, i))
                return i;
    return -1;
}
} // namespace

TEST(MidiEventTiming, AnEventChangesTheOutputFromItsOwnSample)
{
    for (const auto& c : eventCases())
    {
        for (const int offset : { 0, 1, 15, 16, 17, 127 })
        {
            const auto where = std::string(c.name) + ", offset " + std::to_string(offset);
            auto without = c.make();
            auto with = c.make();
            juce::AudioBuffer<float> plain(2, blockSize), evented(2, blockSize);
            juce::MidiBuffer none, midi;
            for (int b = 0; b < warmUpBlocks; ++b)
            {
                fillTone(plain, b);
                fillTone(evented, b);
                without->processBlock(plain, none);
                with->processBlock(evented, none);
            }
            fillTone(plain, warmUpBlocks);
            fillTone(evented, warmUpBlocks);
            midi.addEvent(c.event, offset);
            without->processBlock(plain, none);
            with->processBlock(evented, midi);
            EXPECT_EQ(firstDifference(plain, evented), offset) << where;
        }
    }
}
