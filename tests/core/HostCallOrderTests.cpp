// Hosts call the processor in orders and with values no well-behaved host
// would: blocks before any preparation, rates of 0 or a million, block sizes
// of 0 or far beyond the prepared one, two preparations without a release, a
// state restore before preparation. Whatever the order, every block comes back
// finite, bounded and free of subnormals, and the patch is kept.
#include "support/EngineTestSupport.h"
#include "support/TestNumbers.h"
#include "plugin/engine/InputStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{

struct BlockCheck
{
    bool finite = true;
    bool bounded = true;
    bool subnormalFree = true;
};

BlockCheck checkOutput(const juce::AudioBuffer<float>& block)
{
    BlockCheck check;
    const float bound = 8.0f * inputGainOf(127.0f);
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const float y = block.getSample(channel, i);
            check.finite = check.finite && std::isfinite(y);
            check.bounded = check.bounded && std::fabs(y) <= bound;
            check.subnormalFree = check.subnormalFree && std::fpclassify(y) != FP_SUBNORMAL;
        }
    return check;
}

// Runs one block of a tone (or the given constant) of the given size, with a
// note and a controller, and checks what comes out.
BlockCheck runBlock(JorvQNTAudioProcessor& processor, int numSamples, float constant = 0.0f, bool tone = true)
{
    juce::AudioBuffer<float> buffer(2, std::max(numSamples, 1));
    buffer.clear();
    juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), 2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            block.setSample(channel, i, tone ? 0.5f * std::sin(0.05f * (float) i + (float) channel) : constant);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, 0.7f), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 90), std::max(0, numSamples - 1));
    processor.processBlock(block, midi);
    return checkOutput(block);
}

struct CallOrderCase
{
    const char* name;
    std::function<void(JorvQNTAudioProcessor&, std::vector<BlockCheck>&)> calls;
};

void blocks(JorvQNTAudioProcessor& processor, std::vector<BlockCheck>& checks, std::initializer_list<int> sizes)
{
    for (const int size : sizes)
        checks.push_back(runBlock(processor, size));
}

const std::vector<CallOrderCase>& callOrderCases()
{
    static const std::vector<CallOrderCase> cases {
        { "blocks before any preparation", [](auto& p, auto& c) { blocks(p, c, { 0, 1, 512, 8192 }); } },
        { "reset and release before any preparation",
          [](auto& p, auto& c) { p.reset(); p.releaseResources(); blocks(p, c, { 64 }); p.prepareToPlay(48000.0, 64); blocks(p, c, { 64 }); } },
        { "rate 0", [](auto& p, auto& c) { p.prepareToPlay(0.0, 512); blocks(p, c, { 512, 512 }); } },
        { "negative rate", [](auto& p, auto& c) { p.prepareToPlay(-48000.0, 512); blocks(p, c, { 512 }); } },
        { "rate of one", [](auto& p, auto& c) { p.prepareToPlay(1.0, 512); blocks(p, c, { 512 }); } },
        { "rate of a million", [](auto& p, auto& c) { p.prepareToPlay(1.0e6, 512); blocks(p, c, { 512, 4096 }); } },
        { "infinite rate", [](auto& p, auto& c) { p.prepareToPlay((double) infinity, 512); blocks(p, c, { 512 }); } },
        { "NaN rate", [](auto& p, auto& c) { p.prepareToPlay((double) notANumber, 512); blocks(p, c, { 512 }); } },
        { "block size 0 prepared", [](auto& p, auto& c) { p.prepareToPlay(44100.0, 0); blocks(p, c, { 0, 1, 256 }); } },
        { "negative block size prepared", [](auto& p, auto& c) { p.prepareToPlay(44100.0, -5); blocks(p, c, { 128 }); } },
        { "huge block size prepared", [](auto& p, auto& c) { p.prepareToPlay(44100.0, 1 << 20); blocks(p, c, { 32, 16384 }); } },
        { "blocks larger than prepared", [](auto& p, auto& c) { p.prepareToPlay(48000.0, 16); blocks(p, c, { 16, 8192, 3, 8192 }); } },
        { "two preparations without a release",
          [](auto& p, auto& c) { p.prepareToPlay(44100.0, 256); blocks(p, c, { 256 }); p.prepareToPlay(192000.0, 64); blocks(p, c, { 64, 2048 }); } },
        { "preparation to a lower rate while the lines hold sound",
          [](auto& p, auto& c) { p.prepareToPlay(384000.0, 512); blocks(p, c, { 512, 512 }); p.prepareToPlay(8000.0, 512); blocks(p, c, { 512, 512 }); } },
        { "release between blocks", [](auto& p, auto& c) { p.prepareToPlay(48000.0, 128); blocks(p, c, { 128 }); p.releaseResources(); blocks(p, c, { 128 }); } },
        { "state restore before preparation",
          [](auto& p, auto& c)
          {
              juce::MemoryBlock chunk;
              p.getStateInformation(chunk);
              p.setStateInformation(chunk.getData(), (int) chunk.getSize());
              blocks(p, c, { 64 });
              p.prepareToPlay(48000.0, 64);
              blocks(p, c, { 64 });
          } },
        { "program switches before preparation, back to the first",
          [](auto& p, auto& c) { p.setCurrentProgram(5); p.setCurrentProgram(900); p.setCurrentProgram(-3); p.prepareToPlay(48000.0, 64); blocks(p, c, { 64 }); } },
        { "bypassed block before preparation",
          [](auto& p, auto& c)
          {
              juce::AudioBuffer<float> buffer(2, 32);
              buffer.clear();
              juce::MidiBuffer midi;
              p.processBlockBypassed(buffer, midi);
              p.prepareToPlay(48000.0, 32);
              blocks(p, c, { 32 });
          } },
        { "non-finite and huge input",
          [](auto& p, auto& c)
          {
              p.prepareToPlay(48000.0, 256);
              for (const float x : { notANumber, infinity, -infinity, 1.0e30f, -1.0e30f, 1.0e-40f })
                  c.push_back(runBlock(p, 256, x, false));
              blocks(p, c, { 256, 256 }); // and finite again after them
          } },
    };
    return cases;
}
} // namespace

TEST(HostCallOrder, EveryOrderGivesFiniteBoundedOutput)
{
    for (const auto& entry : callOrderCases())
    {
        SCOPED_TRACE(entry.name);
        JorvQNTAudioProcessor processor;
        setPlainParameter(processor, "feedback", 110.0f);
        setPlainParameter(processor, "depth", 100.0f);
        std::vector<BlockCheck> checks;
        entry.calls(processor, checks);
        ASSERT_FALSE(checks.empty());
        for (size_t b = 0; b < checks.size(); ++b)
        {
            SCOPED_TRACE("block " + std::to_string(b));
            EXPECT_TRUE(checks[b].finite);
            EXPECT_TRUE(checks[b].bounded);
            EXPECT_TRUE(checks[b].subnormalFree);
        }
        // The patch the test set survives every order.
        EXPECT_FLOAT_EQ(processor.getValueTreeState().getRawParameterValue("feedback")->load(), 110.0f);
    }
}

// Parameter values a host may store straight into a parameter (NaN, infinities,
// values far outside the range) never reach the output as anything but a
// finite, bounded sample, and a sane value afterwards plays again.
TEST(HostCallOrder, NonFiniteAndOutOfRangeParameterValuesKeepTheOutputFinite)
{
    const float values[] { notANumber, infinity, -infinity, -1.0e9f, 1.0e9f, -1.0f, 2.0f };
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 128);
    const auto& parameters = processor.getParameters();
    for (const float value : values)
    {
        SCOPED_TRACE(value);
        for (auto* parameter : parameters)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
                storeRawParameter(processor, ranged->getParameterID().toRawUTF8(), value);
        for (int b = 0; b < 4; ++b)
        {
            const auto check = runBlock(processor, 128);
            ASSERT_TRUE(check.finite);
            ASSERT_TRUE(check.bounded);
            ASSERT_TRUE(check.subnormalFree);
        }
    }
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost(parameter->getDefaultValue());
    for (int b = 0; b < 8; ++b)
        EXPECT_TRUE(runBlock(processor, 128).finite);
}

namespace
{
// Hundreds of MIDI events of every kind at random places in the block: notes,
// controllers, pitch bends, pressure, program changes, clock and transport.
juce::MidiBuffer midiFlood(juce::Random& random, int numSamples)
{
    juce::MidiBuffer midi;
    for (int e = 0; e < 400; ++e)
    {
        const int channel = 1 + random.nextInt(16);
        const int position = random.nextInt(std::max(numSamples, 1));
        const int number = random.nextInt(128);
        switch (random.nextInt(9))
        {
            case 0: midi.addEvent(juce::MidiMessage::noteOn(channel, number, (juce::uint8) random.nextInt(128)), position); break;
            case 1: midi.addEvent(juce::MidiMessage::noteOff(channel, number), position); break;
            case 2: midi.addEvent(juce::MidiMessage::controllerEvent(channel, number, random.nextInt(128)), position); break;
            case 3: midi.addEvent(juce::MidiMessage::pitchWheel(channel, random.nextInt(16384)), position); break;
            case 4: midi.addEvent(juce::MidiMessage::channelPressureChange(channel, number), position); break;
            case 5: midi.addEvent(juce::MidiMessage::aftertouchChange(channel, number, random.nextInt(128)), position); break;
            case 6: midi.addEvent(juce::MidiMessage::programChange(channel, number), position); break;
            case 7: midi.addEvent(juce::MidiMessage::midiClock(), position); break;
            default: midi.addEvent(random.nextBool() ? juce::MidiMessage::midiStart() : juce::MidiMessage::midiStop(), position); break;
        }
    }
    return midi;
}
} // namespace

// Worst-case load in one run: every rate from 8 kHz to 384 kHz, some prepared
// twice without a release; a new block size every block, 0 to 8192 and often
// beyond the prepared one; every parameter at 0, at 1 or random every block; a
// MIDI flood every block; bypass toggled every block; and now and then a block
// of NaN or infinite input. Every block comes back finite, bounded and free of
// subnormals, the blocks after the hostile input included.
TEST(HostCallOrder, StressEveryBlockChangesEverything)
{
    const double rates[] { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
    const float hostileInputs[] { notANumber, infinity, -infinity, 1.0e30f };
    JorvQNTAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    juce::Random random(20261218);
    int blockIndex = 0;

    for (const double rate : rates)
    {
        const int prepared = 1 << random.nextInt(14);
        processor.prepareToPlay(rate, prepared);
        if (random.nextBool())
            processor.prepareToPlay(rate, std::max(1, prepared / 2)); // again, without a release

        for (int b = 0; b < 16; ++b, ++blockIndex)
        {
            SCOPED_TRACE("rate " + std::to_string(rate) + " block " + std::to_string(b));
            const int size = b % 5 == 0 ? 0 : random.nextInt(8193);
            const int setting = blockIndex % 3;
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost(setting == 0 ? 0.0f : setting == 1 ? 1.0f : random.nextFloat());

            juce::AudioBuffer<float> buffer(2, std::max(size, 1));
            juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), 2, size);
            const bool bypassed = blockIndex % 2 == 1;
            const bool hostile = ! bypassed && b % 7 == 3;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                    block.setSample(channel, i, hostile ? hostileInputs[(size_t) (blockIndex / 7) % std::size(hostileInputs)]
                                                        : 0.7f * std::sin(0.013f * (float) (i + blockIndex) + (float) channel));

            auto midi = midiFlood(random, size);
            if (bypassed)
                processor.processBlockBypassed(block, midi);
            else
                processor.processBlock(block, midi);

            const auto check = checkOutput(block);
            ASSERT_TRUE(check.finite);
            ASSERT_TRUE(check.bounded);
            ASSERT_TRUE(check.subnormalFree);
        }
    }
}
