/*
 * Runs the whole JorvQNT processor through its public calls and checks the sound that comes out:
 * exact silence, dry gain, mono output, bounded feedback, tail flushing and independence from
 * block sizes. Each case builds a fresh processor, sets parameters, calls prepareToPlay and only
 * then processes blocks in place, so a copy of the input has to be taken beforehand wherever it is
 * needed later. Signal supplies repeatable stereo input, and configurations() supplies setups that
 * several tests loop over. The last two tests send one long input through renderInBlocks under
 * different block splits and compare the interleaved results with a reference render.
 */
#include "support/EngineTestSupport.h"
#include "support/TestNumbers.h"

#include "plugin/core/PhysicalMappings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{
// Block length for the tests that run fixed-size blocks. BlockHooks has a member of the same name,
// which is a function that picks a length for each block.
constexpr int blockSize = 256;

// A steady stereo signal with different content on the two sides.
struct Signal
{
    // Carried over from one fill to the next, so consecutive blocks join without a jump. It is
    // left to grow: wrapping it at 2 pi would break the right side, which uses 1.5 times the
    // phase, and 1.5 * 2 pi = 3 pi flips the sign of its sine.
    double phase = 0.0;
    // The fixed seed makes each new Signal produce the same samples. Renders that are compared
    // with each other build their own Signal and depend on this.
    juce::Random random { 5 };
    // Scales the sines only. The noise stays within 0.1, so an amplitude of 1 can peak near 1.1.
    float amplitude = 0.5f;

    // Writes a 330 Hz sine to the left and a 495 Hz sine to the right, adding the same noise on
    // one side and subtracting it on the other. A one-channel buffer gets the left signal alone.
    void fill(juce::AudioBuffer<float>& buffer, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            phase += 2.0 * juce::MathConstants<double>::pi * 330.0 / testSampleRate;
            const float noise = (random.nextFloat() * 2.0f - 1.0f) * 0.1f;
            buffer.setSample(0, i, amplitude * static_cast<float>(std::sin(phase)) + noise);
            if (buffer.getNumChannels() > 1)
                buffer.setSample(1, i, amplitude * static_cast<float>(std::sin(1.5 * phase)) - noise);
        }
    }
};

// Turns on the extra taps, cross feedback, drift and feedback taming together, with strong
// feedback. Callers that want another feedback value must set it after this call, because the 100
// written here replaces an earlier one.
void applyDense(JorvQNTAudioProcessor& processor)
{
    for (const char* id : { "twelveTap", "crossFeedback", "crossFeedbackWild", "drift", "driftWild", "feedbackTame" })
        setPlainParameter(processor, id, 1.0f);
    setPlainParameter(processor, "feedback", 100.0f);
}

// Switches the custom map on through its state tree, then checks that the snapshot already shows
// it. The ASSERT returns from this helper only: on failure the test is marked as failed, but its
// caller carries on.
void activateCustomTapMap(JorvQNTAudioProcessor& processor)
{
    processor.getCustomTapMap().getOrCreateCustomTapMapState().setProperty("active", true, nullptr);
    ASSERT_TRUE(processor.getCustomTapMap().getCustomTapSnapshot().active);
}

bool isCleanSample(float x)
{
    // The limit of 8 sits just above a full-scale sample raised by 18 dB, 10^(18/20) = 7.94. Zero
    // has its own floating-point class, so it passes the subnormal check.
    return std::isfinite(x) && std::fabs(x) <= 8.0f && std::fpclassify(x) != FP_SUBNORMAL;
}

// Every output sample of a block is finite, within +-8 and not subnormal.
::testing::AssertionResult blockIsClean(const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Stops at the first bad sample and puts its channel, index and value in the failure message,
    // which a plain bool could not carry.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < numSamples; ++i)
            if (! isCleanSample(buffer.getSample(channel, i)))
                return ::testing::AssertionFailure() << "channel " << channel << " sample " << i << " is " << buffer.getSample(channel, i);
    return ::testing::AssertionSuccess();
}

// A named setup. The function is applied to a new processor before prepareToPlay, and the name
// appears in failure messages.
struct Configuration
{
    const char* name;
    std::function<void(JorvQNTAudioProcessor&)> apply;
};

const std::vector<Configuration>& configurations()
{
    // Built on first use and shared by the tests that loop over it, so an entry added here runs in
    // each of them. Entries must leave the processor ready for prepareToPlay.
    static const std::vector<Configuration> all {
        { "default", [](JorvQNTAudioProcessor&) {} },
        { "dense", applyDense },
        { "custom", [](JorvQNTAudioProcessor& p) { applyDense(p); activateCustomTapMap(p); } },
        { "feedback off", [](JorvQNTAudioProcessor& p) { setPlainParameter(p, "feedback", 0.001f); } }, // below the off threshold, not 0
        { "loud", [](JorvQNTAudioProcessor& p) {
              // With outputGain at 127 the output stage alone adds about 18 dB, so this setup
              // presses against the limit of 8 that isCleanSample allows.
              setPlainParameter(p, "input", 127.0f);
              setPlainParameter(p, "outputGain", 127.0f);
              setPlainParameter(p, "mix", 127.0f);
              setPlainParameter(p, "outputGrit", 127.0f);
              setPlainParameter(p, "feedback", 127.0f);
          } },
    };
    return all;
}

// Renders a prepared processor over the whole of `input` in the blocks a
// host would send: `blockSize` picks each block's length (cut to what is
// left), `beforeBlock` may shorten it, automate and add MIDI before it runs,
// `afterBlock` looks at the processor after it. Returns the output, left and
// right interleaved.
struct BlockHooks
{
    // Has no default, unlike the other two hooks: it must be set before rendering, since calling
    // an empty std::function throws. It should return at least 1, because a block of 0 samples
    // does not move the position forward.
    std::function<int(size_t block)> blockSize;
    // Receives n after it has been cut to the remaining input. It may lower n but must not raise
    // it, or the copy from the input would run past the end, and n must stay above 0.
    std::function<void(int position, int& n, juce::MidiBuffer& midi)> beforeBlock = [](int, int&, juce::MidiBuffer&) {};
    // Gets the position where the block began, so position + n is the first sample after it.
    std::function<void(int position, int n)> afterBlock = [](int, int) {};
};

// Expects a processor that has already been prepared and an input with two channels. The result
// holds two floats per input sample, 2 * total in all, whatever the split, so renders can be
// compared directly.
std::vector<float> renderInBlocks(JorvQNTAudioProcessor& processor, const juce::AudioBuffer<float>& input, const BlockHooks& hooks)
{
    const int total = input.getNumSamples();
    std::vector<float> out;
    int position = 0;
    for (size_t b = 0; position < total; ++b)
    {
        // Cuts the last block to fit. With 24000 samples in blocks of 333, 72 blocks cover 23976
        // and the last one has 24.
        int n = std::min(hooks.blockSize(b), total - position);
        juce::MidiBuffer midi;
        hooks.beforeBlock(position, n, midi);
        // Allocated after the hook has run, because the hook may have shortened n and processBlock
        // takes the block length from the buffer.
        juce::AudioBuffer<float> buffer(2, n);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, 0, input, ch, position, n);
        processor.processBlock(buffer, midi);
        hooks.afterBlock(position, n);
        for (int i = 0; i < n; ++i)
        {
            // Left lands on even indices and right on odd ones, so index / 2 gives the sample
            // position. The failure message of the last test relies on this order.
            out.push_back(buffer.getSample(0, i));
            out.push_back(buffer.getSample(1, i));
        }
        position += n;
    }
    return out;
}

// Repeats a list of block sizes without end: with { 3, 61, 512, 7 }, block 5 gets entry 5 % 4 = 1,
// which is 61. The list is captured by copy because callers pass temporaries, and it must not be
// empty, as the modulo would divide by zero.
std::function<int(size_t)> cycling(const std::vector<int>& sizes)
{
    return [sizes](size_t b) { return sizes[b % sizes.size()]; };
}
} // namespace

// Compares with exactly 0 rather than a tolerance, so even a tiny residue from noise, an offset or
// a denormal guard would fail in any of the setups.
TEST(ChorusProcess, DigitalSilenceGivesExactZeros)
{
    for (const auto& configuration : configurations())
    {
        JorvQNTAudioProcessor processor;
        configuration.apply(processor);
        processor.prepareToPlay(testSampleRate, blockSize);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < 400; ++b)
        {
            // Cleared each time round because processBlock leaves its output in the same buffer,
            // which would otherwise become the next input.
            buffer.clear();
            processor.processBlock(buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ(buffer.getSample(channel, i), 0.0f) << configuration.name << " block " << b;
        }
    }
}

// Feeds different content to the two sides, so equal output channels can't come from equal input.
// Mix is at 127 because the property is checked for the full wet signal.
TEST(ChorusProcess, MonoModesAtFullMixGiveIdenticalChannels)
{
    // 1 "Mono", 2 "L Mono", 3 "R Mono".
    std::array<std::vector<float>, 4> firstChannel;
    for (const float mode : { 1.0f, 2.0f, 3.0f })
    {
        JorvQNTAudioProcessor processor;
        applyDense(processor);
        setPlainParameter(processor, "monoMode", mode);
        setPlainParameter(processor, "mix", 127.0f);
        processor.prepareToPlay(testSampleRate, blockSize);

        Signal signal;
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < 100; ++b)
        {
            signal.fill(buffer, blockSize);
            processor.processBlock(buffer, midi);
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_EQ(buffer.getSample(0, i), buffer.getSample(1, i)) << "mode " << mode << " block " << b << " sample " << i;
                // The mode value serves as the index, so element 0 stays empty. Each mode gets a
                // new processor and a new Signal, which means that differences between the stored
                // outputs come from the mode and not from the input.
                firstChannel[static_cast<size_t>(mode)].push_back(buffer.getSample(0, i));
            }
        }
    }
    // The three modes are three different signals.
    EXPECT_NE(firstChannel[1], firstChannel[2]);
    EXPECT_NE(firstChannel[2], firstChannel[3]);
}

// With mix at zero the output must be a plain scaling of the input from the first sample on, so a
// gain that ramped up after prepareToPlay would fail here.
TEST(ChorusProcess, MixZeroGivesTheInputTimesInputAndOutputGain)
{
    struct Case { float input, output; };
    // The first pair is the base, the next two move one gain at a time, and the last two move
    // both. A gain that was dropped or applied twice therefore shows up on its own.
    const Case cases[] { { 85.0f, 85.0f }, { 100.0f, 85.0f }, { 85.0f, 110.0f }, { 40.0f, 60.0f }, { 127.0f, 20.0f } };
    for (const auto& c : cases)
    {
        JorvQNTAudioProcessor processor;
        setPlainParameter(processor, "mix", 0.0f);
        setPlainParameter(processor, "input", c.input);
        setPlainParameter(processor, "outputGain", c.output);
        processor.prepareToPlay(testSampleRate, blockSize);

        // Both gains are linear factors, so their product is the expected scaling. The tolerance
        // below grows with it once it passes 1: a gain of 4 allows an error of 4e-6, while a gain
        // of 0.5 still allows 1e-6.
        const float gain = inputGainOf(c.input) * mapping::decibelsToGain(mapping::outputGainDb(c.output));
        Signal signal;
        juce::AudioBuffer<float> buffer(2, blockSize), input(2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < 40; ++b)
        {
            signal.fill(buffer, blockSize);
            // The reference has to be copied before processBlock, which overwrites the buffer with
            // its output.
            input.makeCopyOf(buffer);
            processor.processBlock(buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_NEAR(buffer.getSample(channel, i), input.getSample(channel, i) * gain, 1e-6f * std::max(1.0f, gain))
                        << "input " << c.input << " output " << c.output;
        }
    }
}

// Sends a loud 5 kHz sine through the dry path with a MIDI control mode chosen and demands
// bit-exact scaling, so smoothing or slope limiting of the audio itself would be caught.
TEST(ChorusProcess, FullScaleSinePassesTheDryPathUnchangedWithMidiControlOn)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "mix", 0.0f);
    processor.getValueTreeState().state.setProperty("midiControlMode", 1, nullptr);
    // Confirms that the engine has taken the mode from the state tree; without it the test could
    // pass with MIDI control still off.
    ASSERT_EQ(processor.getAudioEngine().getMidiControlMode(), 1);
    processor.prepareToPlay(testSampleRate, blockSize);

    const float inputGain = inputGainOf(85.0f);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    // Counts samples across all blocks. The phase is computed from this count instead of being
    // summed, so no rounding error builds up and blocks join exactly.
    long long n = 0;
    float largestStep = 0.0f, previous = 0.0f;
    for (int b = 0; b < 200; ++b)
    {
        std::vector<float> input(blockSize);
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            input[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 5000.0 * static_cast<double>(n) / testSampleRate));
            buffer.setSample(0, i, input[static_cast<size_t>(i)]);
            buffer.setSample(1, i, -input[static_cast<size_t>(i)]);
        }
        processor.processBlock(buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            const float expected = input[static_cast<size_t>(i)] * inputGain;
            ASSERT_EQ(buffer.getSample(0, i), expected) << "block " << b << " sample " << i;
            ASSERT_EQ(buffer.getSample(1, i), -expected);
            // Tracks the steepest step to prove that the test signal was demanding enough. At 48
            // kHz a full-scale 5 kHz sine moves up to 2 sin(pi * 5000 / 48000) = 0.64 per sample.
            // The previous sample is kept across blocks, so steps at block edges count too.
            largestStep = std::max(largestStep, std::fabs(buffer.getSample(0, i) - previous));
            previous = buffer.getSample(0, i);
        }
    }
    EXPECT_GT(largestStep, 0.6f); // far beyond a 0.12-per-sample slope limit
}

TEST(ChorusProcess, FullScaleDryAtPlusEighteenSetsBothClipFlags)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "mix", 0.0f);
    setPlainParameter(processor, "outputGain", 127.0f);
    processor.prepareToPlay(testSampleRate, blockSize);
    // Opposite signs on the two sides show that clipping is detected for negative peaks as well as
    // positive ones.
    const auto out = processConstant(processor, blockSize, 1.0f, -1.0f);
    EXPECT_NEAR(out.getSample(0, blockSize - 1), 7.94f, 0.01f);
    EXPECT_NEAR(out.getSample(1, blockSize - 1), -7.94f, 0.01f);

    const auto output = processor.getAudioEngine().getOutputLevelMeter();
    // The sample itself is about 7.94, but the level reads 1: the meter clamps its level and
    // reports the overshoot through the clip flags.
    EXPECT_EQ(output.left, 1.0f);
    EXPECT_TRUE(output.leftClipped && output.rightClipped);
    const auto input = processor.getAudioEngine().getInputLevelMeter();
    EXPECT_EQ(input.left, 1.0f); // the gained input, clamped to the meter's range
    EXPECT_TRUE(input.leftClipped && input.rightClipped);
    const auto activity = processor.getAudioEngine().getAudioActivity();
    EXPECT_TRUE(activity.valid);
    // A constant of +1 or -1 has an RMS of 1. This value stays close to the raw input level even
    // though the input meter reports clipping.
    EXPECT_NEAR(activity.inputRms, 1.0f, 1e-6);

    // A reset must also drop what the displays read, so the activity becomes invalid and the
    // output level returns to zero.
    processor.reset();
    EXPECT_FALSE(processor.getAudioEngine().getAudioActivity().valid);
    EXPECT_EQ(processor.getAudioEngine().getOutputLevelMeter().left, 0.0f);
}

TEST(ChorusProcess, HostileInputNeverLeavesAsNonFiniteOrSubnormal)
{
    // NaN, both infinities, huge values, two subnormals and the smallest normal float, which turns
    // subnormal as soon as it is scaled down.
    const float hostile[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e6f, -1e6f, 1e-41f, -1e-42f,
                            std::numeric_limits<float>::min() };
    for (const auto& configuration : configurations())
    {
        JorvQNTAudioProcessor processor;
        configuration.apply(processor);
        // Set after the configuration so that it wins over any mix value chosen there, and the wet
        // path is fully heard.
        setPlainParameter(processor, "mix", 127.0f);
        processor.prepareToPlay(testSampleRate, blockSize);

        Signal signal;
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < 600; ++b)
        {
            signal.fill(buffer, blockSize);
            // Steps through the eight values by block number. They are used on every third block,
            // and since 3 and 8 share no factor each value gets its turn: blocks 0, 3, 6 and 9 use
            // entries 0, 3, 6 and 1.
            const float bad = hostile[static_cast<size_t>(b) % std::size(hostile)];
            if (b % 3 == 0)
                for (int i = 0; i < blockSize; i += 7)
                    buffer.setSample(i % 2, i, bad);
            // Block 5 is all subnormals and block 15 all NaNs, alternating from there. This runs
            // after the scattered values, so on a block such as 15, where both apply, the
            // whole-block fill wins.
            if (b % 10 == 5) // whole blocks of subnormals or NaNs
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample(channel, i, b % 20 == 5 ? 1e-40f : std::numeric_limits<float>::quiet_NaN());
            // The same processor goes on through all 600 blocks, so a bad value that lodged in a
            // delay line or filter would also show up in later blocks whose input is ordinary.
            processor.processBlock(buffer, midi);
            ASSERT_TRUE(blockIsClean(buffer, blockSize)) << configuration.name << " block " << b;
        }
    }
}

// Runs in three phases on one processor: loud input at maximum feedback, silence at maximum
// feedback, then silence at lower feedback. Each phase starts from the state the previous one left
// behind.
TEST(ChorusProcess, MaximumFeedbackForAMinuteStaysBoundedAndTheTailEndsInExactZeros)
{
    JorvQNTAudioProcessor processor;
    applyDense(processor);
    // Must come after applyDense, which sets feedback to 100.
    setPlainParameter(processor, "feedback", 127.0f);
    setPlainParameter(processor, "mix", 127.0f);
    setPlainParameter(processor, "input", 127.0f);
    processor.prepareToPlay(testSampleRate, blockSize);

    Signal signal;
    signal.amplitude = 1.0f;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    // Integer division rounds down: at 48 kHz this is 187 blocks and not 187.5, so the 60-second
    // loop runs for about 59.8 seconds of audio.
    const int blocksPerSecond = static_cast<int>(testSampleRate) / blockSize;
    for (int b = 0; b < 60 * blocksPerSecond; ++b)
    {
        signal.fill(buffer, blockSize);
        if (b % 500 == 250)
            buffer.setSample(0, 3, 1e6f);
        processor.processBlock(buffer, midi);
        ASSERT_TRUE(blockIsClean(buffer, blockSize)) << "block " << b;
    }

    // The input stops. At maximum feedback the loop sustains itself, but stays bounded.
    for (int b = 0; b < 3 * blocksPerSecond; ++b)
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
        ASSERT_TRUE(blockIsClean(buffer, blockSize));
    }

    // With the feedback back at its default the tail decays, the idle flush
    // clears the wet path, and the output is digital silence from then on.
    setPlainParameter(processor, "feedback", 22.0f);
    // Stays at -1 if no block is ever silent, which the first check after the loop turns into a
    // failure.
    int firstSilentBlock = -1;
    for (int b = 0; b < 10 * blocksPerSecond; ++b)
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
        ASSERT_TRUE(blockIsClean(buffer, blockSize));
        // Takes the peak over all channels, so one non-zero sample on either side means the block
        // is not silent.
        const bool silent = buffer.getMagnitude(0, blockSize) == 0.0f;
        if (silent && firstSilentBlock < 0)
            firstSilentBlock = b;
        // From the first silent block on, each later one must be silent too. This catches a tail
        // that dips to zero and comes back, which a check of the last block alone would miss.
        if (firstSilentBlock >= 0)
        {
            ASSERT_TRUE(silent) << "block " << b << " after silence began at " << firstSilentBlock;
        }
    }
    EXPECT_GE(firstSilentBlock, 0);
    // The loop runs for 10 seconds, so silence that begins within 5 leaves at least 5 more seconds
    // in which it has to hold.
    EXPECT_LT(firstSilentBlock, 5 * blocksPerSecond);
    // Silent output alone does not prove that the stored audio is gone, so the internal flags are
    // checked as well.
    EXPECT_TRUE(processor.getAudioEngine().getChorusEngine().engines.delayLinesClear);
    EXPECT_TRUE(processor.getAudioEngine().getChorusEngine().output.isWetPathFlushed());
}

TEST(ChorusProcess, DefaultFeedbackTailIsFlushedAfterTheQuietHolds)
{
    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(testSampleRate, blockSize);
    Signal signal;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < 100; ++b)
    {
        signal.fill(buffer, blockSize);
        processor.processBlock(buffer, midi);
    }
    // Makes sure that the lines hold sound before the wait starts; otherwise the loop below would
    // end at once and prove nothing about the flush.
    ASSERT_FALSE(processor.getAudioEngine().getChorusEngine().engines.delayLinesClear);

    // 250 ms of quiet input and 350 ms of quiet tail: the lines are cleared.
    int samples = 0;
    // The 5-second cap turns a flush that never happens into a failed check instead of an endless
    // loop.
    while (! processor.getAudioEngine().getChorusEngine().engines.delayLinesClear && samples < 5 * static_cast<int>(testSampleRate))
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
        samples += blockSize;
    }
    EXPECT_TRUE(processor.getAudioEngine().getChorusEngine().engines.delayLinesClear);
    // Guards against flushing too early and cutting off the tail. At 48 kHz the limit is 16800
    // samples, and as the count moves in steps of 256 the first value that passes is 66 * 256 =
    // 16896.
    EXPECT_GE(samples, static_cast<int>(0.35 * testSampleRate));
}

TEST(ChorusProcess, MonoInputFeedsBothEnginesTheSameSample)
{
    JorvQNTAudioProcessor processor;
    auto layout = processor.getBusesLayout();
    // Input and output both become mono, and the layout has to be accepted before prepareToPlay
    // sets the processor up for it.
    layout.inputBuses.getReference(0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE(processor.setBusesLayout(layout));
    setPlainParameter(processor, "mix", 127.0f);
    setPlainParameter(processor, "feedback", 0.0f); // what each engine writes is then its input alone
    processor.prepareToPlay(testSampleRate, blockSize);

    Signal signal;
    juce::AudioBuffer<float> buffer(1, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < 20; ++b)
    {
        signal.fill(buffer, blockSize);
        processor.processBlock(buffer, midi);
        ASSERT_TRUE(blockIsClean(buffer, blockSize));
    }
    // Both engines heard the same input; their delay lines hold the same writes.
    const auto& engines = processor.getAudioEngine().getChorusEngine().engines;
    // Compares one stored slot of each line. The check after it rules out the empty case, in which
    // both slots would be equal merely because nothing had been written there.
    EXPECT_EQ(engines.delayLines[0].buffer[100], engines.delayLines[1].buffer[100]);
    EXPECT_NE(engines.delayLines[0].buffer[100], 0.0f);
}

// Hosts hand the plug-in blocks of any size, and MIDI events split them
// further: while the controls hold still, the sound must not depend on where
// the blocks begin and end.
TEST(ChorusProcess, SoundDoesNotDependOnTheHostsBlockSizes)
{
    // One setup to render under several block splits. Its controls stay put during the render;
    // only the input may change, through the pause.
    struct Case
    {
        const char* name;
        std::function<void(JorvQNTAudioProcessor&)> setUp;
        bool pause = false; // the input falls silent long enough for the wet path to flush, then plays again
    };
    const Case cases[] {
        { "default", [](JorvQNTAudioProcessor&) {} },
        { "a pause", [](JorvQNTAudioProcessor&) {}, true },
        { "dense", applyDense },
        { "custom", [](JorvQNTAudioProcessor& p) { applyDense(p); activateCustomTapMap(p); } },
        { "feedback off", [](JorvQNTAudioProcessor& p) { setPlainParameter(p, "feedback", 0.001f); } }, // below the off threshold, not 0
        { "shaped custom taps", [](JorvQNTAudioProcessor& p) {
              activateCustomTapMap(p);
              p.getCustomTapMap().setCustomTapMovementShape(0, 1);
              p.getCustomTapMap().setCustomTapMovementShape(1, 2);
              p.getCustomTapMap().setCustomTapJitter(0.7f);
              setPlainParameter(p, "drift", 1.0f);
          } },
    };

    // The pause runs from sample 1000 to 22500. At 48 kHz that is about 448 ms, longer than the
    // 350 ms of quiet a flush needs, and 1500 samples of signal remain to show how the sound
    // returns.
    constexpr int total = 24000, pauseEnd = 22500;
    // Shared by all renders below. It proves that the pause case really reached a flush, since
    // equal outputs alone would not show that.
    bool flushedInPause = false;
    // Renders one case from scratch with the given block sizes. Processor and input are rebuilt
    // each time, so the split, the MIDI events and the sample rate are the only things that can
    // differ between calls for the same case.
    const auto render = [&](const Case& c, const std::vector<int>& sizes, bool midiInside, double sampleRate = testSampleRate) {
        JorvQNTAudioProcessor processor;
        processor.setPlayConfigDetails(2, 2, sampleRate, 512);
        c.setUp(processor);
        processor.prepareToPlay(sampleRate, 512);

        Signal signal;
        juce::AudioBuffer<float> input(2, total);
        signal.fill(input, total);
        // The middle is cut out of a signal that was filled in one go, so the part after the pause
        // is the same as it would be without one.
        if (c.pause)
            input.clear(1000, pauseEnd - 1000);

        BlockHooks hooks;
        hooks.blockSize = cycling(sizes);
        // Puts one controller event past the middle of the block, at offset 65 for 128 samples.
        // Blocks of one or two samples get none, because n / 2 + 1 would lie outside them.
        hooks.beforeBlock = [midiInside](int, int& n, juce::MidiBuffer& midi) {
            if (midiInside && n > 2)
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 64), n / 2 + 1);
        };
        hooks.afterBlock = [&](int position, int n) {
            // Counts a flush only while the block ends before the input resumes. Once true it
            // stays true, whichever render set it.
            flushedInPause = flushedInPause || (c.pause && position + n < pauseEnd && processor.getAudioEngine().getChorusEngine().engines.delayLinesClear);
        };
        return renderInBlocks(processor, input, hooks);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto reference = render(c, { 128 }, false);
        // Single samples, an irregular mix up to the prepared maximum of 512, and a size that
        // doesn't divide evenly into the 128 of the reference.
        for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 3, 61, 512, 7 }, { 333 } })
            EXPECT_EQ(render(c, sizes, false), reference) << "block sizes starting " << sizes.front();
        EXPECT_EQ(render(c, { 128 }, true), reference) << "with a MIDI event inside each block";
    }
    EXPECT_TRUE(flushedInPause);

    // The shortest voice delay (0.22 ms) is fewer samples at low rates; it
    // also bounds how long a chunk may be (at 45545 Hz it is a hair over ten
    // samples, which allows eight).
    const Case shortest { "shortest delays", [](JorvQNTAudioProcessor& p) {
                             applyDense(p);
                             setPlainParameter(p, "delay", 0.0f);
                             setPlainParameter(p, "depth", 127.0f);
                         } };
    // At these rates 0.22 ms is about 4.9, 7.0, 9.7, 10.0, 10.6 and 21.1 samples, so the chunk
    // limit is tried from very short delays up to roomy ones. Both renders use the same rate;
    // results at different rates are not compared.
    for (const double sampleRate : { 22050.0, 32000.0, 44100.0, 45545.0, 48000.0, 96000.0 })
        EXPECT_EQ(render(shortest, { 1 }, false, sampleRate), render(shortest, { 128 }, false, sampleRate)) << sampleRate;
}

// Controls that move (host automation every block, ramps gliding across
// blocks, a per-side edit that no override reads, MIDI events inside blocks
// while a MIDI control mode is chosen) sound the same, with a control point
// at every sample, whether the host's blocks are long, irregular, or a single
// sample each: a block of one sample is a run of one sample, the reference
// every faster way of running the controls must match. A change that arrives with a block is heard from that
// block's first sample on, never later.
TEST(ChorusProcess, MovingControlsSoundTheSameInLongBlocksAndSampleBySample)
{
    // Host automation reaches the plug-in between blocks: here at fixed
    // sample positions, the same for every block split.
    using Automation = std::function<void(JorvQNTAudioProcessor&, int position)>;
    // A setup plus a change that is applied at each multiple of the interval, starting at sample
    // 0. The change must depend on the position alone, so that each block split sees the same
    // sequence.
    struct Case
    {
        const char* name;
        std::function<void(JorvQNTAudioProcessor&)> setUp;
        int interval; // samples between automation points
        Automation automate;
        // Adds controller events at fixed sample positions of the whole render, not of the block.
        bool midiInside = false;
        double sampleRate = testSampleRate; // sets how many samples a chunk may hold (eight at 48 kHz)
        // Input channels in the processor's layout. The render still passes a two-channel buffer,
        // since the output is stereo.
        int inputs = 2;
    };
    // Gives each parameter a random normalised value. Seeding from the position makes the draws
    // repeat for any block split; a generator that lived across calls would tie them to the call
    // history.
    const auto everyParameter = [](JorvQNTAudioProcessor& p, int position) {
        juce::Random random(position + 7);
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost(random.nextFloat());
    };
    const auto randomLanes = [](JorvQNTAudioProcessor& p, int position) {
        juce::Random random(position);
        for (const char* id : { "delay", "depth", "speed", "feedback", "mix", "width", "lowpass", "highpass" })
        {
            auto* parameter = p.getValueTreeState().getParameter(id);
            parameter->setValueNotifyingHost(random.nextFloat());
        }
    };
    const Case cases[] {
        { "eight lanes every 128 samples", [](JorvQNTAudioProcessor&) {}, 128, randomLanes },
        { "dense, eight lanes every 96 samples", applyDense, 96, randomLanes },
        { "custom, eight lanes every 200 samples", [](JorvQNTAudioProcessor& p) { applyDense(p); activateCustomTapMap(p); }, 200, randomLanes },
        { "one jump, then a glide across blocks", [](JorvQNTAudioProcessor&) {}, 5000,
          [](JorvQNTAudioProcessor& p, int position) { setPlainParameter(p, "delay", position == 5000 ? 120.0f : 54.0f); } },
        { "switches cross-fading", [](JorvQNTAudioProcessor&) {}, 3000,
          [](JorvQNTAudioProcessor& p, int position) {
              // Off at 0, on at 3000, off at 6000 and so on, so each switch fades in both
              // directions several times within the render.
              const float on = (position / 3000) % 2 == 1 ? 1.0f : 0.0f;
              for (const char* id : { "twelveTap", "drift", "crossFeedback", "feedbackTame", "gainCompensation" })
                  setPlainParameter(p, id, on);
              setPlainParameter(p, "monoMode", on * 3.0f);
          } },
        { "a side value edited, not overridden", [](JorvQNTAudioProcessor&) {}, 4000,
          [](JorvQNTAudioProcessor& p, int position) { setPlainParameter(p, "delayLeft", static_cast<float>(position % 127)); } },
        { "MIDI control mode, events inside blocks", [](JorvQNTAudioProcessor& p) {
              p.getValueTreeState().state.setProperty("midiControlMode", 3, nullptr);
          },
          2000, [](JorvQNTAudioProcessor& p, int position) { setPlainParameter(p, "mix", position % 4000 == 0 ? 127.0f : 60.0f); }, true },
        // Every value a sample of a chunk carries for itself: the input gain
        // and window, every switch, the output stage's controls.
        { "every host parameter every 150 samples", [](JorvQNTAudioProcessor&) {}, 150, everyParameter },
        { "every host parameter, 44.1 kHz", [](JorvQNTAudioProcessor&) {}, 150, everyParameter, false, 44100.0 },
        { "every host parameter, 22.05 kHz, mono input", [](JorvQNTAudioProcessor&) {}, 150, everyParameter, false, 22050.0, 1 },
        // Switches a chunk's samples must share: feedback off or on, the duck
        // on or off, so chunks are cut where they change.
        { "feedback crossing off and the duck's onset", [](JorvQNTAudioProcessor& p) { setPlainParameter(p, "feedbackTame", 1.0f); }, 700,
          [](JorvQNTAudioProcessor& p, int position) {
              // One entry per 700 samples, starting over at 4200. The order goes into and out of
              // the off range, both through an exact 0 and through 0.001, which is not zero but
              // still counts as off.
              const float values[] { 0.0f, 100.0f, 0.001f, 60.0f, 127.0f, 20.0f };
              setPlainParameter(p, "feedback", values[(position / 700) % 6]);
          } },
        { "custom tap map switched and edited while it glides", [](JorvQNTAudioProcessor& p) { applyDense(p); }, 900,
          [](JorvQNTAudioProcessor& p, int position) {
              // The step number drives all the edits below and also seeds the random values. The
              // map is active for two steps and off for the third, so edits also arrive while it
              // is switched off.
              const int step = position / 900;
              p.getCustomTapMap().getOrCreateCustomTapMapState().setProperty("active", step % 3 != 2, nullptr);
              juce::Random random(step);
              for (int tap = 0; tap < 12; ++tap)
              {
                  p.getCustomTapMap().setCustomTapPosition(tap, 0.05f + 2.3f * random.nextFloat());
                  p.getCustomTapMap().setCustomTapLevel(tap, random.nextFloat());
                  p.getCustomTapMap().setCustomTapModulationPhase(tap, random.nextFloat());
              }
              p.getCustomTapMap().setCustomTapMovementShape(step % 12, step % 3);
              p.getCustomTapMap().setCustomTapMuted((step + 5) % 12, step % 2 == 0);
              p.getCustomTapMap().setCustomTapJitter(step % 2 == 0 ? 0.7f : 0.0f);
          } },
        { "dry audition switched", [](JorvQNTAudioProcessor&) {}, 2500,
          [](JorvQNTAudioProcessor& p, int position) { p.getAudioEngine().setDryAuditionEnabled((position / 2500) % 2 == 1); } },
        // The output stage's controls gliding at every sample of a chunk:
        // output gain, grit (now and then from off), mix (now and then to
        // zero, which lets a held makeup go), compensation switched, so its
        // glide crosses the makeup's own switches; the makeup held and let go.
        { "output stage controls gliding, makeup held and let go", [](JorvQNTAudioProcessor&) {}, 400,
          [](JorvQNTAudioProcessor& p, int position) {
              // The render holds 40 steps of 400 samples. The switches below repeat every 3, 4, 5
              // and 6 steps, so their combinations keep shifting against each other.
              const int step = position / 400;
              juce::Random random(step);
              setPlainParameter(p, "outputGain", 127.0f * random.nextFloat());
              setPlainParameter(p, "outputGrit", step % 3 == 0 ? 0.0f : 127.0f * random.nextFloat());
              setPlainParameter(p, "mix", step % 5 == 0 ? 0.0f : 127.0f * random.nextFloat());
              setPlainParameter(p, "gainCompensation", step % 4 < 2 ? 1.0f : 0.0f);
              // Asks for a match at steps 1, 7, 13 and so on, and for a reset three steps (1200
              // samples) later, leaving time for the held makeup to meet changes of mix and
              // compensation in between.
              if (step % 6 == 1)
                  p.getAudioEngine().requestMakeupMatch();
              if (step % 6 == 4)
                  p.getAudioEngine().requestMakeupReset();
          } },
    };

    constexpr int total = 16000;
    const auto render = [](const Case& c, const std::vector<int>& sizes) {
        JorvQNTAudioProcessor processor;
        processor.setPlayConfigDetails(c.inputs, 2, c.sampleRate, 512);
        c.setUp(processor);
        processor.prepareToPlay(c.sampleRate, 512);
        // Puts a control point at every sample, so that control timing does not depend on how the
        // blocks fall.
        processor.getAudioEngine().setControlInterval(1);

        Signal signal;
        juce::AudioBuffer<float> input(2, total);
        signal.fill(input, total);

        BlockHooks hooks;
        hooks.blockSize = cycling(sizes);
        hooks.beforeBlock = [&](int position, int& n, juce::MidiBuffer& midi) {
            // A block never spans an automation point, as a host splits its
            // blocks at parameter changes for sample-accurate automation.
            n = std::min(n, c.interval - position % c.interval);
            // Works only because of the cut above: each automation point is then the start of some
            // block. A block that spanned the point would skip the change altogether.
            if (position % c.interval == 0)
                c.automate(processor, position);
            // Events sit at multiples of 37 counted from the start of the render, and their value
            // comes from that position too: sample 148 carries 148 % 128 = 20. Any split thus
            // delivers the same events at the same times.
            if (c.midiInside)
                for (int at = 0; at < n; ++at)
                    if ((position + at) % 37 == 0)
                        midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, (position + at) % 128), at);
        };
        return renderInBlocks(processor, input, hooks);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto reference = render(c, { 1 });
        // The 4096 entry goes beyond the 512 given to prepareToPlay, though the automation
        // interval cuts it down wherever that is shorter.
        for (const auto& sizes : std::vector<std::vector<int>> { { 128 }, { 3, 61, 512, 7 }, { 4096 } })
        {
            const auto out = render(c, sizes);
            // Has to stop the test on a mismatch, because the loop below indexes both vectors up
            // to the size of one.
            ASSERT_EQ(out.size(), reference.size());
            // Finds the first sample whose bits differ. memcmp is stricter than ==: it tells 0
            // from -0, and it accepts a NaN only if both sides hold the same one.
            size_t firstDifference = 0;
            while (firstDifference < out.size() && std::memcmp(&out[firstDifference], &reference[firstDifference], sizeof(float)) == 0)
                ++firstDifference;
            // Turns the interleaved index back into a position: index 10001 is reported as sample
            // 5000 right. If nothing differs, the index equals the size and the check passes.
            EXPECT_EQ(firstDifference, out.size()) << "block sizes starting " << sizes.front() << ": sample "
                                                   << firstDifference / 2 << (firstDifference % 2 == 0 ? " left" : " right");
        }
    }
}
