/*
 * Runs a whole processor one block at a time and then reads the engine's counters, flags and
 * meters, so each check sees the state the last block left behind. The first tests cover
 * processed, bypassed, empty and unprepared blocks, and what becomes of their audio and MIDI. The
 * later ones follow the wet flush request, a level that callers raise and a silent block brings
 * back to 0. Where a test sets parameters or a bus layout, it does so before prepareToPlay, and
 * blocks come last.
 */
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

TEST(AudioBlockDriver, CountsProcessedAndBypassedBlocks)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(44100.0, 512);

    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlockBypassed(buffer, midi);
    processor.processBlockBypassed(buffer, midi);
    // Has to be read before the next call, because the processed block turns the flag off again.
    EXPECT_TRUE(processor.getAudioEngine().isAudioBypassed());
    processor.processBlock(buffer, midi);

    // Two bypassed blocks and one processed block make 3, as both paths advance the same counter.
    EXPECT_EQ(processor.getAudioEngine().getAudioBlockCounter(), 3);
    EXPECT_FALSE(processor.getAudioEngine().isAudioBypassed());
    EXPECT_FALSE(processor.getAudioEngine().isInsideAudioCallback());
}

TEST(AudioBlockDriver, EmptyBlockIsCountedAndPublishesNothing)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(44100.0, 512);
    // A loud block first, so that the zero meter and the invalid activity below must come from the
    // empty block and not from a fresh engine. It is also the first of the two blocks counted.
    processConstant(processor, 64, 0.9f, 0.9f);

    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    processor.processBlock(empty, midi);

    EXPECT_EQ(processor.getAudioEngine().getAudioBlockCounter(), 2);
    // The note is dropped although the block has no sample for it to sound on.
    EXPECT_TRUE(midi.isEmpty());
    EXPECT_EQ(processor.getAudioEngine().getInputLevelMeter().left, 0.0f);
    EXPECT_FALSE(processor.getAudioEngine().getAudioActivity().valid);
}

TEST(AudioBlockDriver, BypassLeavesTheAudioAndClearsTheMidi)
{
    JorvQNTAudioProcessor processor;
    // Bypass must ignore this setting: the samples are compared exactly below, so any gain other
    // than 1 would show.
    setPlainParameter(processor, "input", 127.0f);
    processor.prepareToPlay(44100.0, 512);

    juce::AudioBuffer<float> buffer(2, 32);
    for (int i = 0; i < 32; ++i)
    {
        buffer.setSample(0, i, 0.25f);
        buffer.setSample(1, i, -0.25f);
    }
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 3);
    processor.processBlockBypassed(buffer, midi);

    EXPECT_EQ(buffer.getSample(0, 31), 0.25f);
    EXPECT_EQ(buffer.getSample(1, 31), -0.25f);
    EXPECT_TRUE(midi.isEmpty());
}

TEST(AudioBlockDriver, ProcessedBlockClearsTheMidiBuffer)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(44100.0, 512);

    juce::AudioBuffer<float> buffer(2, 32);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 5);
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, 0.5f), 400); // beyond the block
    const juce::uint8 sysex[] { 0xf0, 0x7d, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xf7 };
    // Added last but stored between the notes at 5 and 400, since a MidiBuffer keeps its events in
    // order of sample position.
    midi.addEvent(sysex, (int) sizeof(sysex), 7);
    processor.processBlock(buffer, midi);
    EXPECT_TRUE(midi.isEmpty());
}

TEST(AudioBlockDriver, SurplusSidechainChannelsAreNotOutputs)
{
    // Main stereo plus an enabled stereo sidechain: four buffer channels, two outputs.
    JorvQNTAudioProcessor processor;
    auto layout = processor.getBusesLayout();
    // Input bus 1 is the sidechain. The edit changes a local copy of the layout, which takes
    // effect only through setBusesLayout.
    layout.inputBuses.getReference(1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE(processor.setBusesLayout(layout));
    storeRawParameter(processor, "mix", 0.0f); // the output is then the dry signal
    processor.prepareToPlay(44100.0, 512);

    juce::AudioBuffer<float> buffer(4, 16);
    // Each channel holds its own constant, 0.1, 0.2, 0.3 and 0.4, so a sample found in the wrong
    // channel is recognised by its value.
    for (int channel = 0; channel < 4; ++channel)
        for (int i = 0; i < 16; ++i)
            buffer.setSample(channel, i, 0.1f * static_cast<float>(channel + 1));
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    // The test leaves the input parameter alone, so the dry signal is scaled by the gain for 85.
    EXPECT_NEAR(buffer.getSample(0, 15), 0.1f * inputGainOf(85.0f), 1e-6f);
    EXPECT_NEAR(buffer.getSample(1, 15), 0.2f * inputGainOf(85.0f), 1e-6f);
    // Exact comparison works here because 0.1f * 3.0f rounds to the same float as 0.3f.
    EXPECT_EQ(buffer.getSample(2, 15), 0.3f); // sidechain read, never written
}

TEST(AudioBlockDriver, UnpreparedProcessorPassesAudioUntouched)
{
    // prepareToPlay is left out on purpose; the block still counts, but its samples stay as they
    // were.
    JorvQNTAudioProcessor processor;
    juce::AudioBuffer<float> buffer(2, 16);
    for (int i = 0; i < 16; ++i)
    {
        buffer.setSample(0, i, 0.5f);
        buffer.setSample(1, i, 0.25f);
    }
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(buffer.getSample(0, 15), 0.5f);
    EXPECT_EQ(processor.getAudioEngine().getAudioBlockCounter(), 1);
}

//==============================================================================
// The wet-path flush request.

TEST(WetFlushRequest, RaisingNeverLowers)
{
    JorvQNTAudioProcessor processor;
    processor.getAudioEngine().raiseWetFlushRequest(1);
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 1);
    processor.getAudioEngine().raiseWetFlushRequest(2);
    processor.getAudioEngine().raiseWetFlushRequest(1);
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 2);
}

// With 1 read and 2 now present, clearing would lose the stronger request, so the 2 stays. In
// these rows the level drops to 0 only where it still equals the one read.
TEST(WetFlushRequest, ServedRequestIsLoweredOnlyFromTheLevelRead)
{
    struct Case
    {
        int levelRead;
        int levelNow; // after an edit raised it meanwhile
        int expected;
    };
    const Case cases[] {
        { 1, 1, 0 },
        { 2, 2, 0 },
        { 1, 2, 2 }, // a restore's request raised after the read survives
        { 0, 1, 1 }, // nothing was read: a new request is untouched
    };
    for (const auto& c : cases)
    {
        // Starting from levelNow stands in for a raise landing between the read and the lowering,
        // with no second thread needed.
        std::atomic<int> request { c.levelNow };
        lowerServedWetFlushRequest(request, c.levelRead);
        EXPECT_EQ(request.load(), c.expected) << c.levelRead << " -> " << c.levelNow;
    }
}

TEST(WetFlushRequest, SilentBlockServesTheRequestAndFlushesTheWetPath)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(44100.0, 512);
    processor.getAudioEngine().raiseWetFlushRequest(2);
    processSilence(processor, 64);
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 0);
    EXPECT_TRUE(processor.getAudioEngine().getChorusEngine().engines.delayLinesClear);
}

TEST(WetFlushRequest, PlayingBlockKeepsTheRequestForLater)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(44100.0, 512);
    processor.getAudioEngine().raiseWetFlushRequest(1);
    // Input at 0.5 keeps the block from being silent, so the request stays at 1 and waits, where
    // the silent block above served it at once.
    processConstant(processor, 64, 0.5f, 0.5f);
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 1);
}
