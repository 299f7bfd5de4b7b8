#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// While no control can move, the sample loop computes the controls once per
// run of samples. The envelope's readings must still come out as if every
// sample had run the follower, whether or not anyone can see them.
namespace
{
constexpr int numBlocks = 60;

enum class Viewer
{
    none,
    editor,        // the editor is open
    triggerSwitch, // an LFO's envelope-trigger switch is on
};

struct RestingCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> parameters;
    int blockSize;
    bool sidechainBus;
};

std::unique_ptr<JorvQNTAudioProcessor> makeProcessor(const RestingCase& c, bool slotRouted, Viewer viewer)
{
    auto processor = std::make_unique<JorvQNTAudioProcessor>();
    if (c.sidechainBus)
    {
        auto layout = processor->getBusesLayout();
        layout.inputBuses.getReference(1) = juce::AudioChannelSet::stereo();
        EXPECT_TRUE(processor->setBusesLayout(layout));
    }
    setPlainParameter(*processor, "envAttack", 4.0f);
    setPlainParameter(*processor, "envRelease", 30.0f);
    for (const auto& [id, value] : c.parameters)
        setPlainParameter(*processor, id, value);
    if (slotRouted)
    {
        // A slot on mix: the sample loop then runs every sample's controls.
        setPlainParameter(*processor, "envDest", 4.0f);
        setPlainParameter(*processor, "envAmount", 1.0f);
    }
    if (viewer == Viewer::triggerSwitch)
        setPlainParameter(*processor, "envTriggerLfo3", 1.0f);
    processor->getAudioEngine().setEditorShowingModulation(viewer == Viewer::editor);
    processor->prepareToPlay(testSampleRate, c.blockSize);
    return processor;
}

// Bursts that decay, a different one on each channel, so the followers, the
// hits and the hold all have something to do.
float burst(long n, int channel)
{
    const long period = 2400 + 370 * channel;
    const float t = static_cast<float>(n % period);
    const float level = (channel % 2 == 0 ? 0.8f : 0.45f) * std::exp(-t / (250.0f + 90.0f * static_cast<float>(channel)));
    return level * std::sin(0.07f * static_cast<float>(n) * static_cast<float>(channel + 1));
}

void fillBlock(juce::AudioBuffer<float>& buffer, int blockIndex)
{
    const int size = buffer.getNumSamples();
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < size; ++i)
            buffer.setSample(channel, i, burst(static_cast<long>(blockIndex) * size + i, channel));
}

// Note events split the block into runs of several lengths.
void fillMidi(juce::MidiBuffer& midi, int blockIndex, int size)
{
    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOn(1, 60 + blockIndex % 5, 0.7f), size / 3);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60 + blockIndex % 5), size / 3 + 1 + blockIndex % 7);
    midi.addEvent(juce::MidiMessage::noteOn(2, 48, 0.5f), size - 1);
    midi.addEvent(juce::MidiMessage::noteOff(2, 48), 0);
}

void expectSameReadings(const EnvelopeDisplay& a, const EnvelopeDisplay& b, const std::string& where)
{
    EXPECT_EQ(a.detectorLevel, b.detectorLevel) << where;
    EXPECT_EQ(a.envelopeLevel, b.envelopeLevel) << where;
    EXPECT_EQ(a.envelopeOutput, b.envelopeOutput) << where;
    EXPECT_EQ(a.transientLevel, b.transientLevel) << where;
    EXPECT_EQ(a.hit, b.hit) << where;
}

std::string viewerName(Viewer viewer)
{
    switch (viewer)
    {
        case Viewer::editor: return " (editor)";
        case Viewer::triggerSwitch: return " (trigger switch)";
        default: return " (nobody watching)";
    }
}

// Runs a resting processor beside one whose slot makes it run every sample,
// on the same input and MIDI; returns the readings of both after each block.
// The resting processor's blocks run under an allocation guard.
std::vector<std::pair<EnvelopeDisplay, EnvelopeDisplay>> runSideBySide(const RestingCase& c, Viewer viewer)
{
    auto resting = makeProcessor(c, false, viewer);
    auto moving = makeProcessor(c, true, viewer);
    const int channels = resting->getTotalNumInputChannels();

    std::vector<std::pair<EnvelopeDisplay, EnvelopeDisplay>> readings;
    juce::AudioBuffer<float> restingBuffer(channels, c.blockSize), movingBuffer(channels, c.blockSize);
    juce::MidiBuffer restingMidi, movingMidi;
    restingMidi.ensureSize(1024);
    movingMidi.ensureSize(1024);
    for (int b = 0; b < numBlocks; ++b)
    {
        fillBlock(restingBuffer, b);
        fillBlock(movingBuffer, b);
        fillMidi(restingMidi, b, c.blockSize);
        fillMidi(movingMidi, b, c.blockSize);
        {
            const ScopedAllocationGuard guard;
            resting->processBlock(restingBuffer, restingMidi);
            EXPECT_EQ(guard.allocations(), 0u) << c.name << ", block " << b;
        }
        moving->processBlock(movingBuffer, movingMidi);
        readings.emplace_back(resting->getAudioEngine().readEnvelopeDisplay(), moving->getAudioEngine().readEnvelopeDisplay());
    }
    return readings;
}

const std::vector<RestingCase>& restingCases()
{
    static const std::vector<RestingCase> cases {
        { "input", { { "envSource", 0.0f } }, 64, false },
        { "input, threshold 0 and no hold", { { "envSource", 0.0f }, { "envThreshold", 0.0f }, { "envHold", 0.0f } }, 512, false },
        { "post input filter", { { "envSource", 1.0f }, { "envSensitivity", 90.0f }, { "envThreshold", 10.0f }, { "envHold", 40.0f },
                                 { "inputFilter", 70.0f }, { "inputHighpass", 45.0f } }, 333, false },
        { "sidechain", { { "envSource", 2.0f }, { "envThreshold", 30.0f }, { "envHold", 127.0f } }, 480, true },
        { "sidechain without its bus", { { "envSource", 2.0f } }, 512, false },
        { "mid at full sensitivity", { { "envSource", 3.0f }, { "envSensitivity", 127.0f }, { "envThreshold", 0.0f } }, 512, false },
        { "side at the lowest sensitivity", { { "envSource", 4.0f }, { "envSensitivity", 0.0f }, { "envThreshold", 5.0f }, { "envHold", 20.0f } },
          333, false },
        { "left, threshold at the top", { { "envSource", 5.0f }, { "envThreshold", 127.0f }, { "envHold", 64.0f } }, 480, false },
        { "right with a long hold", { { "envSource", 6.0f }, { "envHold", 90.0f }, { "envSensitivity", 100.0f } }, 64, false },
    };
    return cases;
}
} // namespace

TEST(EnvelopeRestingRun, ReadingsMatchThePerSamplePathBitForBit)
{
    for (const auto viewer : { Viewer::none, Viewer::editor, Viewer::triggerSwitch })
    {
        for (const auto& c : restingCases())
        {
            const auto readings = runSideBySide(c, viewer);
            bool heard = false;
            for (size_t b = 0; b < readings.size(); ++b)
            {
                expectSameReadings(readings[b].first, readings[b].second,
                                   std::string(c.name) + viewerName(viewer) + ", block "
                                       + std::to_string(b));
                heard = heard || readings[b].second.envelopeLevel > 0.001f;
            }
            // Every source but the missing sidechain hears the bursts.
            EXPECT_EQ(heard, c.sidechainBus || std::string(c.name) != "sidechain without its bus") << c.name;
        }
    }
}

// A slot switched on after the patch has played a while starts from the
// level the detector reached on every sample heard so far: the sound is the
// same whether the editor was open or closed meanwhile.
TEST(EnvelopeRestingRun, SlotSwitchedOnLaterHearsTheSameLevelWithTheEditorOpenOrClosed)
{
    const auto& c = restingCases().front();
    auto closed = makeProcessor(c, false, Viewer::none);
    auto open = makeProcessor(c, false, Viewer::editor);
    juce::AudioBuffer<float> closedBuffer(2, c.blockSize), openBuffer(2, c.blockSize);
    juce::MidiBuffer midi;
    double difference = 0.0, level = 0.0;
    for (int b = 0; b < numBlocks; ++b)
    {
        if (b == numBlocks / 2)
            for (auto* p : { closed.get(), open.get() })
            {
                setPlainParameter(*p, "envDest", 4.0f);
                setPlainParameter(*p, "envAmount", 1.0f);
            }
        fillBlock(closedBuffer, b);
        fillBlock(openBuffer, b);
        fillMidi(midi, b, c.blockSize);
        closed->processBlock(closedBuffer, midi);
        fillMidi(midi, b, c.blockSize);
        open->processBlock(openBuffer, midi);
        EXPECT_EQ(closed->getAudioEngine().readEnvelopeDisplay().envelopeLevel, open->getAudioEngine().readEnvelopeDisplay().envelopeLevel) << "block " << b;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < c.blockSize; ++i)
            {
                difference = std::max(difference, static_cast<double>(std::fabs(closedBuffer.getSample(channel, i) - openBuffer.getSample(channel, i))));
                level = std::max(level, static_cast<double>(std::fabs(openBuffer.getSample(channel, i))));
            }
    }
    EXPECT_GT(level, 0.01);
    EXPECT_EQ(difference, 0.0);
}
