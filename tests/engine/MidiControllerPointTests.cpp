#include "support/BenchmarkPatchRender.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// A controller of the MIDI map that only sets where a lane's glide heads gets
// no control point on the sample before it: its own sample's point is worked
// out after it, and the samples in between head there. Every other message
// keeps the point before it, as its values may jump on its sample.
namespace controller_point_tests
{
namespace
{
constexpr int blockSize = 128;
constexpr int warmUpBlocks = 12;
constexpr int blocksAfterTheEvent = 12; // past most of the 24 ms glide

struct MessageCase
{
    const char* why;
    juce::MidiMessage message;
    bool onlyMovesTheMapsSources;
};

// Written from what the handlers of a message do on its sample: the key
// tracking's held notes take note-on, note-off, all sound off (120) and all
// notes off (123); a note-on triggers LFOs and may load a preset; start and
// continue restart the transport, the MIDI clock takes the system messages;
// the map's sources take controllers, pitch bend and both pressures.
const std::vector<MessageCase>& messageCases()
{
    static const std::vector<MessageCase> cases {
        { "mod wheel", juce::MidiMessage::controllerEvent(1, 1, 90), true },
        { "a controller on channel 16", juce::MidiMessage::controllerEvent(16, 2, 0), true },
        { "bank select (read once per block, before the samples)", juce::MidiMessage::controllerEvent(1, 0, 3), true },
        { "sustain (its macro glides; its hold follows the glide)", juce::MidiMessage::controllerEvent(1, 64, 127), true },
        { "controller 119, the last one that is no channel mode", juce::MidiMessage::controllerEvent(1, 119, 5), true },
        { "pitch bend", juce::MidiMessage::pitchWheel(1, 12000), true },
        { "channel pressure", juce::MidiMessage::channelPressureChange(1, 100), true },
        { "polyphonic pressure", juce::MidiMessage::aftertouchChange(1, 60, 100), true },
        { "note-on: key tracking, LFO triggers, presets", juce::MidiMessage::noteOn(1, 60, 0.8f), false },
        { "note-on at velocity 0 releases a held note", juce::MidiMessage::noteOn(1, 60, (juce::uint8) 0), false },
        { "note-off releases a held note", juce::MidiMessage::noteOff(1, 60), false },
        { "all sound off clears the held notes", juce::MidiMessage::allSoundOff(1), false },
        { "all notes off clears the held notes", juce::MidiMessage::allNotesOff(1), false },
        { "reset all controllers, a channel mode message", juce::MidiMessage::controllerEvent(1, 121, 0), false },
        { "program change", juce::MidiMessage::programChange(1, 5), false },
        { "MIDI clock tick", juce::MidiMessage::midiClock(), false },
        { "start", juce::MidiMessage::midiStart(), false },
        { "continue", juce::MidiMessage::midiContinue(), false },
        { "stop", juce::MidiMessage::midiStop(), false },
        { "song position", juce::MidiMessage::songPositionPointer(16), false },
    };
    return cases;
}

// Controller 7 of channel 1 on mix through the custom map's first lane, from
// 40 (at controller value 0) to 127, gliding over 24 ms.
std::unique_ptr<JorvQNTAudioProcessor> withControllerGlidingOnMix(int controlInterval)
{
    auto processor = std::make_unique<JorvQNTAudioProcessor>();
    loadControllerSevenOnMix(*processor);
    auto& engine = processor->getAudioEngine();
    auto lane = engine.getMidiControlLane(0);
    lane.min = 40.0f;
    lane.glide = 24.0f;
    engine.setMidiControlLane(0, lane);
    engine.setControlInterval(controlInterval);
    processor->prepareToPlay(testSampleRate, blockSize);
    return processor;
}

void fillPartials(juce::AudioBuffer<float>& buffer, int blockIndex)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample(channel, i, partialsSample(channel, blockIndex * blockSize + i, testSampleRate));
}

// Both channels of each block from the event's block on, `events` at their
// offsets from the event block's first sample.
std::vector<float> renderAroundEvents(JorvQNTAudioProcessor& processor, const std::vector<std::pair<juce::MidiMessage, int>>& events)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer none;
    for (int b = 0; b < warmUpBlocks; ++b)
    {
        fillPartials(buffer, b);
        processor.processBlock(buffer, none);
    }
    std::vector<float> output;
    for (int b = warmUpBlocks; b <= warmUpBlocks + blocksAfterTheEvent; ++b)
    {
        juce::MidiBuffer midi;
        for (const auto& [message, offset] : events)
            if (warmUpBlocks + offset / blockSize == b)
                midi.addEvent(message, offset % blockSize);
        fillPartials(buffer, b);
        processor.processBlock(buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                output.push_back(buffer.getSample(channel, i));
    }
    return output;
}

double rmsDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (static_cast<double>(a[i]) - b[i]) * (static_cast<double>(a[i]) - b[i]);
    return std::sqrt(sum / static_cast<double>(std::max<size_t>(a.size(), 1)));
}

// The first sample (of the event's block) at which two renders differ, or -1.
int firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (int i = 0; i < blockSize; ++i)
        if (a[(size_t) i] != b[(size_t) i] || a[(size_t) (blockSize + i)] != b[(size_t) (blockSize + i)])
            return i;
    return -1;
}
} // namespace

TEST(MidiControllerPoint, OnlyMessagesOfTheMapsSourcesSetNothingButGlideTargets)
{
    for (const auto& c : messageCases())
    {
        const auto* data = c.message.getRawData();
        EXPECT_EQ(onlyMovesMidiControlSources(data[0], c.message.getRawDataSize() > 1 ? data[1] : 0), c.onlyMovesTheMapsSources) << c.why;
    }
}

// The controller's glide takes its first step on the controller's sample:
// the render with its controls at control points stays closer to the one
// with controls at every sample than that one is to the same controller
// arriving a single sample later. Heading for a point before the event, or
// putting the event on the next regular point, is several samples late; a
// point on the event's sample whose glide went all its samples toward the
// new value is several samples early (14 times the bar at offsets 15, 16 and
// 127; this path comes to about 1/35 of it).
TEST(MidiControllerPoint, AGlidingControllerActsOnItsOwnSample)
{
    const auto controller = juce::MidiMessage::controllerEvent(1, 7, 127);
    for (const int offset : { 0, 1, 15, 16, 17, 127 })
    {
        const auto where = "offset " + std::to_string(offset);
        const auto atPoints = renderAroundEvents(*withControllerGlidingOnMix(0), { { controller, offset } });
        const auto everySample = renderAroundEvents(*withControllerGlidingOnMix(1), { { controller, offset } });
        const auto oneLater = renderAroundEvents(*withControllerGlidingOnMix(1), { { controller, offset + 1 } });
        const auto without = renderAroundEvents(*withControllerGlidingOnMix(1), {});

        const double oneSampleLate = rmsDifference(oneLater, everySample);
        EXPECT_GT(rmsDifference(everySample, without), 100.0 * oneSampleLate) << where; // the controller moves the sound
        EXPECT_LT(rmsDifference(atPoints, everySample), 0.5 * oneSampleLate) << where;
    }
}

// A note on the same sample as a gliding controller still has the point
// before its sample: key tracking moves the output level there with no
// glide, and nothing before it changes.
TEST(MidiControllerPoint, ANoteWithAControllerChangesNothingBeforeItsSample)
{
    for (const int offset : { 0, 1, 15, 16, 17, 127 })
    {
        const auto make = [] {
            auto processor = withControllerGlidingOnMix(0);
            setPlainParameter(*processor, "keyTrack1Page", 1.0f);
            setPlainParameter(*processor, "keyTrack1Dest", 11.0f);
            setPlainParameter(*processor, "keyTrack1Glide", 0.0f);
            return processor;
        };
        const auto controller = juce::MidiMessage::controllerEvent(1, 7, 127);
        const auto without = renderAroundEvents(*make(), {});
        const auto withNote = renderAroundEvents(*make(), { { controller, offset }, { juce::MidiMessage::noteOn(1, 36, 0.8f), offset } });
        EXPECT_EQ(firstDifference(without, withNote), offset) << "offset " << offset;
    }
}
} // namespace controller_point_tests
