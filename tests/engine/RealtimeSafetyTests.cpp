/*
 * Drives the processor through long runs of uneven blocks with awkward audio, dense MIDI and
 * controls that move between blocks, and checks that processing neither allocates nor frees and
 * that its output stays finite and bounded. Most tests only configure a processor and hand it to
 * one shared runner, which prepares it and then fills input, MIDI and controls for each block
 * before the process call. Only that call runs inside the allocation guard. Everything is derived
 * from the block index or a fixed seed, so a failing run repeats exactly. A separate test shows
 * that the guard does count, without which the zeros would prove nothing.
 */
#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{
// Both the largest size blockSizes can return and the size given to prepareToPlay. The two must
// stay equal, or blocks would outgrow what was prepared.
constexpr int maximumBlockSize = 4096;

// The block sizes every rate runs: the fixed ones, then a pseudo-random walk.
std::vector<int> blockSizes()
{
    // Five fixed sizes three times each, then 120 drawn ones: 135 blocks per run.
    std::vector<int> sizes;
    for (const int size : { 1, 7, 64, 512, 4096 })
        for (int repeat = 0; repeat < 3; ++repeat)
            sizes.push_back(size);

    std::uint32_t state = 12345u;
    for (int i = 0; i < 120; ++i)
    {
        // Unsigned arithmetic wraps by definition, so the walk is the same on every platform.
        state = state * 1664525u + 1013904223u;
        // The low eight bits are dropped because they repeat with a short period in a generator of
        // this kind. The remainder plus one gives 1 to 4096, never an empty block.
        sizes.push_back(1 + static_cast<int>((state >> 8) % maximumBlockSize));
    }
    return sizes;
}

// Input that visits the interesting cases: tone, silence (flushes), a NaN and
// an out-of-range spike.
void fillInput(juce::AudioBuffer<float>& storage, int blockIndex, int numSamples, double rate)
{
    // Blocks 3, 8, 13 and so on are pure zeros, without the NaN and the spike.
    const bool silent = blockIndex % 5 == 3;
    for (int channel = 0; channel < storage.getNumChannels(); ++channel)
    {
        // The tone's phase comes from the block index times 4096, not from the samples played, so
        // it usually jumps at a block boundary. The channel number shifts it by one radian, so
        // left and right differ.
        auto* samples = storage.getWritePointer(channel);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = silent ? 0.0f : 0.5f * std::sin(static_cast<float>(6.2831853 * 440.0 * (blockIndex * 4096 + i) / rate + channel));
        // Blocks of one or two samples stay a clean tone. From three samples on the two positions
        // are distinct: with three, the NaN is at 1 and the spike at 2.
        if (! silent && numSamples > 2)
        {
            samples[numSamples / 2] = std::numeric_limits<float>::quiet_NaN();
            samples[numSamples - 1] = 40.0f;
        }
    }
}

void fillEveryKindOfMidi(juce::MidiBuffer& midi, int blockIndex, int numSamples)
{
    midi.clear();
    // In a block of one sample this is 0, so the events meant for inside the block all fall on its
    // only sample.
    const int last = numSamples - 1;
    midi.addEvent(juce::MidiMessage::midiClock(), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 60 + blockIndex % 12, 0.8f), last / 2);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, blockIndex % 128), last / 3);
    midi.addEvent(juce::MidiMessage::pitchWheel(2, 8192 + blockIndex), last);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), last + 10); // beyond the block
    if (blockIndex % 7 == 0)
        midi.addEvent(juce::MidiMessage::midiStart(), last);
    if (blockIndex % 11 == 0)
        midi.addEvent(juce::MidiMessage::programChange(1, 3), last);
    if (blockIndex % 13 == 0)
    {
        // Thirteen bytes, much longer than the channel messages above, so code that copies events
        // has to cope with a long one.
        const juce::uint8 sysex[] { 0xf0, 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xf7 };
        midi.addEvent(sysex, (int) sizeof(sysex), 0);
    }
}

// Host-side changes between blocks: automation, editor requests, transport.
void changeControls(JorvQNTAudioProcessor& processor, FakePlayHead& playHead, int blockIndex)
{
    // These writes happen between blocks and outside the guard; what is measured is how the next
    // process call reacts to them.
    storeRawParameter(processor, "delay", static_cast<float>((blockIndex * 37) % 128));
    // The curves of depth, speed and feedback move, and tempo sync comes and goes.
    storeRawParameter(processor, "depth", static_cast<float>((blockIndex * 29) % 128));
    storeRawParameter(processor, "speed", static_cast<float>((blockIndex * 19) % 128));
    storeRawParameter(processor, "feedback", static_cast<float>((blockIndex * 53) % 128));
    // Integer division changes the value every five blocks: 0 for blocks 0 to 4, 1 for 5 to 9,
    // then 0 again.
    storeRawParameter(processor, "syncMode", static_cast<float>(blockIndex / 5 % 2));
    // Each side's own values move too (heard where a test switches them on).
    for (const char* id : { "delayLeft", "delayRight", "depthLeft", "depthRight", "speedLeft", "speedRight", "feedbackLeft", "feedbackRight" })
        storeRawParameter(processor, id, static_cast<float>((blockIndex * 31 + (int) std::strlen(id) * 11) % 128));
    storeRawParameter(processor, "input", blockIndex % 9 == 4 ? 0.0f : 85.0f);
    storeRawParameter(processor, "mix", static_cast<float>((blockIndex * 13) % 128));
    // A NaN arrives on blocks 1, 7, 13 and so on, with a normal value in between, so the engine
    // has to recover each time.
    storeRawParameter(processor, "inputFilter", blockIndex % 6 == 1 ? std::numeric_limits<float>::quiet_NaN() : 100.0f);
    storeRawParameter(processor, "twelveTap", static_cast<float>(blockIndex % 2));
    // Filter edges crossing: every third block a high-pass edge above its low-pass edge.
    storeRawParameter(processor, "lowpass", static_cast<float>((blockIndex * 23) % 128));
    storeRawParameter(processor, "highpass", static_cast<float>((blockIndex * 41) % 128));
    storeRawParameter(processor, "inputHighpass", blockIndex % 3 == 0 ? 120.0f : 10.0f);
    if (blockIndex % 4 == 0)
        processor.getAudioEngine().raiseWetFlushRequest(1 + blockIndex % 2);
    if (blockIndex % 10 == 5)
        processor.getAudioEngine().requestSmoothedValuesSnap();
    if (blockIndex % 8 == 2)
        processor.getAudioEngine().requestKeyTrackReset();
    // The position moves by 0.25 per block whatever the block's length, so it does not agree with
    // the number of samples played. Every third block, from block 0, passes false.
    playHead.set(60.0 + blockIndex % 200, 0.25 * blockIndex, blockIndex % 3 != 0);
}

// Totals over a run. The block count lets a test tell a run without allocations from one that
// processed nothing.
struct GuardedRun
{
    std::size_t allocations = 0;
    std::size_t deallocations = 0;
    int blocks = 0;
};

// Plays the whole block sequence through the processor. Tests must set their parameters
// beforehand, and those that changeControls also writes are replaced from the first block on.
GuardedRun runBlocksUnderGuard(JorvQNTAudioProcessor& processor, double rate, bool bypassSome)
{
    FakePlayHead playHead;
    processor.setPlayHead(&playHead);
    // Preparation is outside the guard: this is where the engine may allocate.
    processor.prepareToPlay(rate, maximumBlockSize);

    juce::AudioBuffer<float> storage(2, maximumBlockSize);
    juce::MidiBuffer midi;
    // Reserves room for the events up front, so the buffer need not grow as each block is filled.
    midi.ensureSize(4096);

    GuardedRun run;
    const auto sizes = blockSizes();
    for (size_t b = 0; b < sizes.size(); ++b)
    {
        const int blockIndex = static_cast<int>(b);
        const int numSamples = sizes[b];
        fillInput(storage, blockIndex, numSamples, rate);
        fillEveryKindOfMidi(midi, blockIndex, numSamples);
        changeControls(processor, playHead, blockIndex);
        // A view of the first numSamples of storage, not a copy, so blocks of any size share one
        // allocation.
        juce::AudioBuffer<float> block(storage.getArrayOfWritePointers(), 2, numSamples);

        {
            const ScopedAllocationGuard guard;
            // Blocks 8, 17, 26 and so on go through the bypass path, which makes the engine switch
            // in and out of bypass during the run.
            if (bypassSome && blockIndex % 9 == 8)
                processor.processBlockBypassed(block, midi);
            else
                processor.processBlock(block, midi);
            // The counts are read while the guard still exists; the inner braces end it before the
            // next block is set up.
            run.allocations += guard.allocations();
            run.deallocations += guard.deallocations();
        }
        ++run.blocks;
    }

    // The play head is local to this function, while the processor lives on in the caller, so the
    // pointer has to be cleared before returning.
    processor.setPlayHead(nullptr);
    return run;
}
} // namespace

TEST(RealtimeSafety, GuardSeesAllocationsOnThisThread)
{
    std::size_t allocations = 0, deallocations = 0;
    {
        const ScopedAllocationGuard guard;
        // Direct calls: the compiler may not elide these as it may a new-expression.
        void* plain = ::operator new(24);
        ::operator delete(plain);
        void* aligned = ::operator new(64, std::align_val_t { 64 });
        ::operator delete(aligned, std::align_val_t { 64 });
        void* nothrow = ::operator new[](8, std::nothrow);
        ::operator delete[](nothrow);
        allocations = guard.allocations();
        deallocations = guard.deallocations();
    }
    // Plain, aligned and non-throwing array forms count once each. A lower number means a form is
    // missed, a higher one that a forwarded call is counted twice.
    EXPECT_EQ(allocations, 3u);
    EXPECT_EQ(deallocations, 3u);
}

TEST(RealtimeSafety, ProcessBlockNeverAllocatesAtAnyRateOrBlockSize)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE(rate);
        // A new processor for each rate, so no run profits from memory an earlier one had already
        // obtained.
        JorvQNTAudioProcessor processor;
        const auto run = runBlocksUnderGuard(processor, rate, true);
        EXPECT_EQ(run.allocations, 0u);
        EXPECT_EQ(run.deallocations, 0u);
        // The run has 135 blocks; the check keeps an emptied size list from passing with zero
        // counts.
        EXPECT_GT(run.blocks, 100);
    }
}

TEST(RealtimeSafety, StandaloneClockPathNeverAllocates)
{
    // Declared before the processor, so the wrapper type is in place when the processor is
    // constructed and stays until it has been destroyed.
    const ScopedWrapperType wrapper(juce::AudioProcessor::wrapperType_Standalone);
    JorvQNTAudioProcessor processor;
    const auto run = runBlocksUnderGuard(processor, 48000.0, false);
    EXPECT_EQ(run.allocations, 0u);
    EXPECT_EQ(run.deallocations, 0u);
}

TEST(RealtimeSafety, OutputStaysFiniteAndBoundedUnderAbuse)
{
    JorvQNTAudioProcessor processor;
    // The counts are ignored here. The run only puts the engine through every disturbance, so that
    // the block checked below starts from that state.
    runBlocksUnderGuard(processor, 44100.0, true);

    juce::AudioBuffer<float> buffer(2, 512);
    // Block index 1 is not a silent one, so the checked block itself has a NaN at sample 256 and a
    // spike of 40 at sample 511.
    fillInput(buffer, 1, 512, 44100.0);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
        {
            const float y = buffer.getSample(channel, i);
            ASSERT_TRUE(std::isfinite(y));
            ASSERT_LE(std::fabs(y), 8.0f * inputGainOf(127.0f));
        }
}

// Six LFOs on the chorus page while the host moves controls every block:
// free, synced ones following the jumping transport, play-reset ones, and
// triggered ones (every block brings a note-on).
TEST(RealtimeSafety, LfosOfEveryKindNeverAllocate)
{
    JorvQNTAudioProcessor processor;
    struct Lfo { float dest, wave, trigger, playReset, sync; };
    // Each row has its own destination, 0 to 5. The first is free, the next three use trigger,
    // play reset and sync singly, and the last two combine a trigger with play reset or with sync.
    const Lfo lfos[] { { 0, 1, 0, 0, 0 }, { 1, 0, 1, 0, 0 }, { 2, 2, 0, 1, 0 }, { 3, 3, 0, 0, 1 }, { 4, 6, 3, 2, 0 }, { 5, 4, 2, 0, 1 } };
    for (int i = 0; i < 6; ++i)
    {
        const auto& lfo = lfos[i];
        const auto& ids = lfoParameterIds[(size_t) i];
        setPlainParameter(processor, ids[lfoPage], 1.0f);
        setPlainParameter(processor, ids[lfoDest], lfo.dest);
        setPlainParameter(processor, ids[lfoWave], lfo.wave);
        setPlainParameter(processor, ids[lfoTrig], lfo.trigger);
        // Speeds run from 50 to 100 in steps of 10, so the six do not move together.
        setPlainParameter(processor, ids[lfoSpeed], 50.0f + 10.0f * (float) i);
        setPlainParameter(processor, ids[lfoDepth], 100.0f);
        setPlainParameter(processor, lfoPlaybackResetIds[(size_t) i], lfo.playReset);
        setPlainParameter(processor, lfoSyncIds[(size_t) i], lfo.sync);
    }
    const auto run = runBlocksUnderGuard(processor, 48000.0, false);
    EXPECT_EQ(run.allocations, 0u);
    EXPECT_EQ(run.deallocations, 0u);
}

// Per-side overrides on both sides while their values and the shared ones
// move every block, with feedback taming on: each side builds its own values.
TEST(RealtimeSafety, PerSideOverridesMovingNeverAllocate)
{
    // changeControls moves the side values with names of different length apart: on block 1
    // delayLeft gets (31 + 99) % 128 = 2 and delayRight 13, so the two sides really have different
    // values to build.
    JorvQNTAudioProcessor processor;
    for (const char* id : { "delayLeftEnabled", "delayRightEnabled", "depthLeftEnabled", "depthRightEnabled", "speedLeftEnabled",
                            "speedRightEnabled", "feedbackLeftEnabled", "feedbackRightEnabled", "feedbackTame" })
        setPlainParameter(processor, id, 1.0f);
    const auto run = runBlocksUnderGuard(processor, 48000.0, false);
    EXPECT_EQ(run.allocations, 0u);
    EXPECT_EQ(run.deallocations, 0u);
}

TEST(RealtimeSafety, DenseAndCustomChorusNeverAllocates)
{
    for (const bool custom : { false, true })
    {
        SCOPED_TRACE(custom ? "custom" : "dense");
        JorvQNTAudioProcessor processor;
        for (const char* id : { "crossFeedback", "crossFeedbackWild", "drift", "driftWild", "feedbackTame" })
            setPlainParameter(processor, id, 1.0f);
        setPlainParameter(processor, "feedback", 100.0f);
        if (custom)
        {
            // The custom path with every per-voice option: jitter, alternate
            // polarity, spread, skew, all three shapes; plus grit and a mono mode.
            auto map = processor.getCustomTapMap().getOrCreateCustomTapMapState();
            // The map is a handle to the processor's own tree, so these writes reach it directly.
            map.setProperty("active", true, nullptr);
            map.setProperty("jitter", 0.7, nullptr);
            map.setProperty("alt", 0.5, nullptr);
            map.setProperty("spread", 0.4, nullptr);
            map.setProperty("skew", -0.3, nullptr);
            // Twelve taps over three shapes: each shape is used by four taps.
            for (int tap = 0; tap < 12; ++tap)
                processor.getCustomTapMap().setCustomTapMovementShape(tap, tap % 3);
            setPlainParameter(processor, "outputGrit", 90.0f);
            setPlainParameter(processor, "monoMode", 2.0f);
        }
        const auto run = runBlocksUnderGuard(processor, 48000.0, true);
        EXPECT_EQ(run.allocations, 0u);
        EXPECT_EQ(run.deallocations, 0u);
    }
}
