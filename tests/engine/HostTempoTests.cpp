/*
 * Drives whole audio blocks of silence through the processor and checks which tempo and beat the
 * engine settles on. The first group feeds a fake play head and the manual tempo. The second feeds
 * MIDI clock ticks, Start, Stop and song position through a fixture that creates its processor
 * under the standalone wrapper type. Time passes only through block lengths, so the order and size
 * of the blocks set the tick intervals and beat positions. Results are read back from the engine's
 * last block tempo and its clock state, often after one further short block so that the new clock
 * state has a block to act on.
 */
#include "support/EngineTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{

// Sends a block of silence with the given MIDI events (message, sample position).
void processWithMidi(JorvQNTAudioProcessor& processor, int numSamples, std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer midi;
    for (const auto& [message, position] : events)
        midi.addEvent(message, position);
    processSilence(processor, numSamples, midi);
}

// A standalone processor fed clock ticks every `interval` samples, one tick per block.
struct StandaloneClockFixture
{
    // The wrapper type is put in force in the initialiser list, before the body creates the
    // processor, so the processor is constructed as a standalone one. Creating the processor
    // earlier would leave it without that type and the clock tests would lose their subject.
    explicit StandaloneClockFixture(double rate)
        : wrapper(juce::AudioProcessor::wrapperType_Standalone)
    {
        processor = std::make_unique<JorvQNTAudioProcessor>();
        processor->prepareToPlay(rate, 4096);
    }

    // The tick sits at sample 0 and the block is `interval` samples long, so `interval` sets the
    // distance to the next call's tick, not to the previous one. Extra events placed at sample 0
    // are added after the tick and keep that order in the buffer.
    void tickBlock(int interval, std::initializer_list<std::pair<juce::MidiMessage, int>> extra = {})
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::midiClock(), 0);
        for (const auto& [message, position] : extra)
            midi.addEvent(message, position);
        processSilence(*processor, interval, midi);
    }

    // Must stay declared before the processor: members are destroyed in reverse order, so the
    // wrapper type outlives the processor.
    ScopedWrapperType wrapper;
    std::unique_ptr<JorvQNTAudioProcessor> processor;
};
} // namespace

TEST(HostTempo, PlayHeadTempoIsClampedAndPositionPassesThrough)
{
    struct Case
    {
        double hostBpm;
        double expectedBpm;
    };
    // The host tempo is held to 20 .. 300 BPM: 10 rises to 20, 400 falls to 300, and both limits
    // and the 133.5 between them pass unchanged.
    const Case cases[] { { 10.0, 20.0 }, { 20.0, 20.0 }, { 133.5, 133.5 }, { 300.0, 300.0 }, { 400.0, 300.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hostBpm);
        JorvQNTAudioProcessor processor;
        FakePlayHead playHead;
        playHead.set(c.hostBpm, 16.25, true);
        processor.setPlayHead(&playHead);
        processor.prepareToPlay(48000.0, 512);
        processSilence(processor, 64);

        EXPECT_FLOAT_EQ(processor.getAudioEngine().getCurrentBpm(), static_cast<float>(c.expectedBpm));
        const auto tempo = processor.getAudioEngine().getLastBlockTempo();
        EXPECT_DOUBLE_EQ(tempo.bpm, c.expectedBpm);
        EXPECT_TRUE(tempo.beatValid);
        EXPECT_DOUBLE_EQ(tempo.beatPosition, 16.25);
        // The play head is declared after the processor and is destroyed first, so it is detached
        // here to keep the processor from holding a pointer to a dead object.
        processor.setPlayHead(nullptr);
    }
}

TEST(HostTempo, WithoutHostTempoTheManualTempoIsUsed)
{
    struct Case
    {
        std::optional<double> hostBpm;
        double manual;
        double expected;
    };
    // The manual tempo obeys the same 20 .. 300 limits as the host's: 5 becomes 20 and 1000
    // becomes 300. A non-finite one can't be clamped, so 120 takes its place.
    const Case cases[] {
        { std::nullopt, 95.0, 95.0 },
        { std::nullopt, 5.0, 20.0 },
        { std::nullopt, 1000.0, 300.0 },
        { notANumber, 140.0, 140.0 },                 // a non-finite host tempo counts as absent
        { std::nullopt, notANumber, 120.0 },          // a corrupt manual tempo cannot reach the engines
    };

    for (const auto& c : cases)
    {
        JorvQNTAudioProcessor processor;
        FakePlayHead playHead;
        playHead.set(c.hostBpm, std::nullopt, false);
        processor.setPlayHead(&playHead);
        // Set before prepareToPlay, so the checks also show that preparing keeps the manual tempo.
        processor.getAudioEngine().setManualTempoBpm(c.manual);
        processor.prepareToPlay(44100.0, 512);
        processSilence(processor, 32);

        EXPECT_DOUBLE_EQ(processor.getAudioEngine().getLastBlockTempo().bpm, c.expected) << "manual " << c.manual;
        EXPECT_FALSE(processor.getAudioEngine().getLastBlockTempo().beatValid);
        processor.setPlayHead(nullptr);
    }

    // No play head at all is a separate case from one that is attached but reports no tempo; both
    // have to end at the manual tempo with no valid beat.
    JorvQNTAudioProcessor noPlayHead;
    noPlayHead.getAudioEngine().setManualTempoBpm(77.0);
    noPlayHead.prepareToPlay(44100.0, 512);
    processSilence(noPlayHead, 32);
    EXPECT_FLOAT_EQ(noPlayHead.getAudioEngine().getCurrentBpm(), 77.0f);
    EXPECT_FALSE(noPlayHead.getAudioEngine().getLastBlockTempo().beatValid);
}

TEST(HostTempo, NonFiniteBeatPositionCountsAsAbsent)
{
    JorvQNTAudioProcessor processor;
    FakePlayHead playHead;
    // Tempo and playing flag are both usable here, so only the position can be what makes the beat
    // invalid.
    playHead.set(120.0, notANumber, true);
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(44100.0, 512);
    processSilence(processor, 32);
    EXPECT_FALSE(processor.getAudioEngine().getLastBlockTempo().beatValid);
    processor.setPlayHead(nullptr);
}

TEST(HostTempo, TransportStartIsReportedOnceUntilReset)
{
    JorvQNTAudioProcessor processor;
    FakePlayHead playHead;
    playHead.set(120.0, 0.0, true);
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(44100.0, 512);

    processSilence(processor, 16);
    EXPECT_TRUE(processor.getAudioEngine().getEngineState().transportWasPlaying);

    // The play head still reports playback and no block runs in between, so the flag can only have
    // been cleared by reset().
    processor.reset();
    EXPECT_FALSE(processor.getAudioEngine().getEngineState().transportWasPlaying);
    processor.setPlayHead(nullptr);
}

//==============================================================================
// Standalone MIDI clock.

TEST(StandaloneMidiClock, TickIntervalsEstimateTheTempo)
{
    StandaloneClockFixture fixture(48000.0);
    auto& processor = *fixture.processor;

    fixture.tickBlock(1000);
    EXPECT_EQ(processor.getAudioEngine().getStandaloneMidiClockState().clockBpm, 0.0f); // one tick is no interval

    fixture.tickBlock(1000);
    EXPECT_FLOAT_EQ(processor.getAudioEngine().getStandaloneMidiClockState().clockBpm, 120.0f); // 48000 x 60 / (1000 x 24)

    // 923 samples is 130.01 BPM: the estimate moves 18 % of the way.
    fixture.tickBlock(923);
    // The 923-sample block's own tick still closed a 1000-sample interval and left the estimate at
    // 120. This tick closes the 923 one: 120 + 0.18 x (130.01 - 120) = 121.80.
    fixture.tickBlock(1000);
    EXPECT_NEAR(processor.getAudioEngine().getStandaloneMidiClockState().clockBpm, 121.8f, 0.003f);

    // Detected, no host tempo: the clock sets the block tempo.
    processSilence(processor, 16);
    EXPECT_TRUE(processor.getAudioEngine().isStandaloneMidiClockDetected());
    EXPECT_NEAR(processor.getAudioEngine().getCurrentBpm(), 121.8f, 0.003f);
}

TEST(StandaloneMidiClock, IntervalsOutsideTheTempoRangeAreIgnoredButBecomeTheReference)
{
    StandaloneClockFixture fixture(48000.0);
    auto& processor = *fixture.processor;

    // Each block starts with one tick, so a tick's interval is the previous block's length.
    fixture.tickBlock(100);
    fixture.tickBlock(1000); // 100 samples: 1200 BPM, ignored
    EXPECT_EQ(processor.getAudioEngine().getStandaloneMidiClockState().clockBpm, 0.0f);
    fixture.tickBlock(16); // 1000 samples after the ignored tick
    // The ticks fall at samples 0, 100 and 1100. Measured from the ignored tick the interval is
    // 1000, or 120 BPM; measured from the first it would be 1100, or 109.09. The first accepted
    // interval is taken whole, with no smoothing from 0.
    EXPECT_FLOAT_EQ(processor.getAudioEngine().getStandaloneMidiClockState().clockBpm, 120.0f);
}

// A song position counts sixteenth notes, four to a quarter, so 32 gives 32 / 4 = 8 beats. No tick
// or Start is needed for it to take effect.
TEST(StandaloneMidiClock, SongPositionSetsTheBeatInQuarterNotes)
{
    StandaloneClockFixture fixture(48000.0);
    processWithMidi(*fixture.processor, 64, { { juce::MidiMessage::songPositionPointer(32), 10 } });
    EXPECT_DOUBLE_EQ(fixture.processor->getAudioEngine().getStandaloneMidiClockState().anchorBeats, 8.0);
}

TEST(StandaloneMidiClock, StartRunsTheBeatFromZeroAndStopEndsIt)
{
    StandaloneClockFixture fixture(48000.0);
    auto& processor = *fixture.processor;
    // Two ticks give the clock its 120 BPM before Start arrives, so the beat has a known tempo to
    // advance at.
    fixture.tickBlock(1000);
    fixture.tickBlock(1000);

    // Start resets the beat at its sample; the block after it plays from there.
    fixture.tickBlock(1000, { { juce::MidiMessage::midiStart(), 0 } });
    fixture.tickBlock(1000);
    EXPECT_TRUE(processor.getAudioEngine().isStandaloneMidiClockTransportRunning());

    // Start fell at sample 2000 and this block begins at sample 4000. The reported beat belongs to
    // the block's first sample: 2000 samples at 24000 per beat is 0.0833, the length of two ticks.
    processSilence(processor, 16);
    const auto tempo = processor.getAudioEngine().getLastBlockTempo();
    EXPECT_TRUE(tempo.beatValid);
    // 2000 samples since Start at the clock's 120 BPM.
    EXPECT_NEAR(tempo.beatPosition, 2000.0 * 120.0 / (60.0 * 48000.0), 1e-9);

    processWithMidi(processor, 16, { { juce::MidiMessage::midiStop(), 0 } });
    EXPECT_FALSE(processor.getAudioEngine().isStandaloneMidiClockTransportRunning());
    // The running flag has already dropped in the block that carried Stop; this next block shows
    // that its tempo no longer comes with a beat.
    processSilence(processor, 16);
    EXPECT_FALSE(processor.getAudioEngine().getLastBlockTempo().beatValid);
}

TEST(StandaloneMidiClock, HostTempoWinsWhileTheClockStaysDetected)
{
    StandaloneClockFixture fixture(48000.0);
    auto& processor = *fixture.processor;
    FakePlayHead playHead;
    // 90 differs from the 120 BPM the ticks give, so the result tells which source won. The clock
    // is still tracked underneath, which is why detection stays true.
    playHead.set(90.0, std::nullopt, false);
    processor.setPlayHead(&playHead);

    fixture.tickBlock(1000);
    fixture.tickBlock(1000);
    processSilence(processor, 16);
    EXPECT_TRUE(processor.getAudioEngine().isStandaloneMidiClockDetected());
    EXPECT_FLOAT_EQ(processor.getAudioEngine().getCurrentBpm(), 90.0f);
    processor.setPlayHead(nullptr);
}

TEST(StandaloneMidiClock, SilentClockTimesOutAfterTwoSeconds)
{
    StandaloneClockFixture fixture(48000.0);
    auto& processor = *fixture.processor;
    // 100 is neither the clock's 120 nor the default, so the last check proves that the tempo
    // returns to the manual value once the clock is lost.
    processor.getAudioEngine().setManualTempoBpm(100.0);
    fixture.tickBlock(1000);
    // Start sets the transport running without any later Stop, so only the timeout can clear the
    // running flag checked at the end.
    fixture.tickBlock(1000, { { juce::MidiMessage::midiStart(), 10 } });
    fixture.tickBlock(1000);

    // The last message is the tick at sample 3000; detection lasts through sample 3000 + 96000.
    processSilence(processor, 96000 - 1000);
    processSilence(processor, 16);
    EXPECT_TRUE(processor.getAudioEngine().isStandaloneMidiClockDetected());
    processSilence(processor, 1000);
    processSilence(processor, 16);
    EXPECT_FALSE(processor.getAudioEngine().isStandaloneMidiClockDetected());
    EXPECT_FALSE(processor.getAudioEngine().isStandaloneMidiClockTransportRunning());
    EXPECT_FLOAT_EQ(processor.getAudioEngine().getCurrentBpm(), 100.0f);
}

TEST(StandaloneMidiClock, ClockMessagesAreIgnoredOutsideTheStandaloneWrapper)
{
    const ScopedWrapperType wrapper(juce::AudioProcessor::wrapperType_VST3);
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    // Under the standalone wrapper these ticks, 1000 samples apart, would give 120 BPM and a
    // running transport, so the zero and false results below come from the wrapper type alone.
    for (int i = 0; i < 3; ++i)
        processWithMidi(processor, 1000, { { juce::MidiMessage::midiClock(), 0 }, { juce::MidiMessage::midiStart(), 1 } });

    const auto& clock = processor.getAudioEngine().getStandaloneMidiClockState();
    EXPECT_EQ(clock.clockBpm, 0.0f);
    EXPECT_FALSE(clock.running);
    EXPECT_FALSE(processor.getAudioEngine().isStandaloneMidiClockDetected());
    EXPECT_EQ(clock.sampleClock, 3000u); // the sample clock still counts
}

TEST(StandaloneMidiClock, BypassedBlocksStillFollowTheClock)
{
    StandaloneClockFixture fixture(48000.0);
    auto& processor = *fixture.processor;
    for (int i = 0; i < 2; ++i)
    {
        juce::AudioBuffer<float> buffer(2, 1000);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::midiClock(), 0);
        // Bypass has its own callback, which must read the clock and advance the sample count as
        // well. Two ticks 1000 samples apart give 120 BPM, and two blocks of 1000 give a count of
        // 2000.
        processor.processBlockBypassed(buffer, midi);
    }
    EXPECT_FLOAT_EQ(processor.getAudioEngine().getStandaloneMidiClockState().clockBpm, 120.0f);
    EXPECT_EQ(processor.getAudioEngine().getStandaloneMidiClockState().sampleClock, 2000u);
}
