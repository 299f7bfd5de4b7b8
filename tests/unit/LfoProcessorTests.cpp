/*
 * Tests LFO routing at two scales: single samples through processLfos, where the expected numbers
 * can be worked out by hand, and whole blocks through the plugin, where the rate, smoothness,
 * allocations and published snapshot are measured. RouterFixture holds the base values, LFO blocks
 * and results of one sample, and square() builds an LFO whose first output is depth / 127, so a
 * test chooses its modulation amount exactly. The rule behind most expected values is that an
 * output moves a value by that fraction of the distance left to its upper or lower limit. The
 * rendering tests set their LFO parameters before prepareToPlay.
 */
#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/WetLevelSwitching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{
constexpr double fs = 48000.0;

// One sample of processLfos on a prepared processor, with the given block settings.
struct RouterFixture
{
    JorvQNTAudioProcessor processor;
    std::array<float, 12> coreBase {};
    std::array<float, 12> coreModulated {};
    JorvQNTAudioProcessor::PerSideModulation perSide {};
    std::array<float, 5> utilityBase {};
    std::array<float, 5> utilityModulated {};
    std::array<LfoRuntimeValues, 6> block {};
    std::array<LfoRuntimeValues, 6> settings {};
    std::array<float, 6> xy { 64.0f, 64.0f, 0.0f, 63.5f, 0.0f, 0.0f };
    std::array<MorphCapture, 4> corners {};
    std::array<bool, 4> captured {};
    std::array<float, 6> outputs {};
    CustomTapSnapshot tapMap;
    CustomTapSnapshot working;

    RouterFixture()
    {
        processor.prepareToPlay(fs, 256);
        // The chorus expectations follow from these numbers: index 0 is the delay at 54 and index
        // 3 the mix at 100, so an output of +0.5 on the mix adds half of the remaining 27.
        coreBase = { 54, 42, 38, 100, 22, 88, 112, 0, 127, 85, 0, 85 };
    }

    // Run a fixture once per case. The modulated arrays and the working tap map are seeded from
    // their bases here, but xy is changed in place and the processor keeps its LFO state, so a
    // second call would not start where the first did.
    void run()
    {
        coreModulated = coreBase;
        utilityModulated = utilityBase;
        perSide = {};
        // The router writes tap-map modulation into the working copy, so the stored map stays the
        // base that the next sample starts from.
        working = tapMap;
        processor.processLfos(coreBase, coreModulated, perSide, utilityBase, utilityModulated, block, settings, xy, corners, captured,
                              outputs, HostTiming {}, EnvRuntimeValues {}, 0.0f, {}, false, tapMap, working, {}, false,
                              std::numeric_limits<double>::quiet_NaN());
    }
};

// A square LFO that starts at +1 x depth / 127.
LfoRuntimeValues square(float page, float dest, float depth)
{
    // Fields not set here keep their defaults. A square holds its first value for half a cycle, so
    // one sample already shows the full depth.
    LfoRuntimeValues v;
    v.page = page;
    v.dest = dest;
    v.wave = 3.0f;
    v.speed = 64.0f;
    v.depth = depth;
    return v;
}
} // namespace

TEST(LfoRouting, LfoToLfoUsesFullRangeOnTheTargetColumn)
{
    struct Case { float depth; float targetSpeed; float expected; };
    // Output +1 takes LFO 2's speed to 127; -0.5 halves its distance to 0.
    const Case cases[] { { 127.0f, 40.0f, 127.0f }, { -63.5f, 40.0f, 20.0f }, { 0.0f, 40.0f, 40.0f } };
    for (const auto& c : cases)
    {
        RouterFixture f;
        // Page n + 1 belongs to LFO n, and the destination is the column index: 5 is Speed and 9
        // is Depth. With depth -63.5 the output is -0.5, and 40 - 0.5 x 40 gives 20.
        f.block[0] = square(3.0f, 5.0f, c.depth); // "LFO 2", Speed
        // LFO 2 has depth 0, yet its effective settings are still filled in, which is what the
        // test reads.
        f.block[1] = square(1.0f, 3.0f, 0.0f);
        f.block[1].speed = c.targetSpeed;
        f.run();
        EXPECT_FLOAT_EQ(f.settings[1].speed, c.expected) << c.depth;
    }

    // Offset and Depth are bipolar: +1 takes a depth of -127 to 127.
    RouterFixture f;
    // The distance is measured to the column's own limit: from -127 up to 127 it is 254, and an
    // output of +1 covers all of it.
    f.block[0] = square(3.0f, 9.0f, 127.0f);
    f.block[1] = square(1.0f, 3.0f, -127.0f);
    f.run();
    EXPECT_FLOAT_EQ(f.settings[1].depth, 127.0f);
}

TEST(LfoRouting, AnLfoCannotMoveItselfAndMutualModulationUsesPreviews)
{
    RouterFixture self;
    self.block[0] = square(2.0f, 5.0f, 127.0f); // its own page
    self.run();
    EXPECT_EQ(self.settings[0].speed, 64.0f);

    // LFO 1 on LFO 2's depth and LFO 2 on LFO 1's depth: each reads the
    // other's preview before either moved, so no feedback within the sample.
    RouterFixture f;
    f.block[0] = square(3.0f, 9.0f, 63.5f);
    f.block[1] = square(2.0f, 9.0f, 63.5f);
    f.run();
    // Both outputs are 0.5, which gives 95.25. Were the second LFO to see the first one's moved
    // depth, its output would be 0.75 and the other depth would end at 111.125.
    EXPECT_FLOAT_EQ(f.settings[0].depth, 63.5f + 0.5f * (127.0f - 63.5f));
    EXPECT_FLOAT_EQ(f.settings[1].depth, 63.5f + 0.5f * (127.0f - 63.5f));

    // Destinations 0..4 on an LFO page do nothing.
    RouterFixture g;
    g.block[0] = square(3.0f, 2.0f, 127.0f);
    g.block[1] = square(1.0f, 3.0f, 10.0f);
    g.run();
    EXPECT_EQ(g.settings[1].trigger, 0.0f);
    EXPECT_EQ(g.settings[1].wave, 3.0f);
}

TEST(LfoRouting, ChorusDestinations)
{
    // MIX at +1 reaches 127; LFOs add up in order: LFO 2 moves what LFO 1 moved.
    RouterFixture mix;
    // The first LFO lifts the mix from 100 to 113.5, and the second, at -1, removes all of that
    // and lands on 0. Had both worked from the base of 100, the result would be 13.5.
    mix.block[0] = square(1.0f, 3.0f, 63.5f);
    mix.block[1] = square(1.0f, 3.0f, -127.0f);
    mix.run();
    EXPECT_FLOAT_EQ(mix.outputs[0], 0.5f);
    EXPECT_FLOAT_EQ(mix.outputs[1], -1.0f);
    EXPECT_FLOAT_EQ(mix.coreModulated[3], 0.0f);

    RouterFixture spread;
    // The spread starts at 0 on a 0 to 1 scale, so a half output reads 0.5. The left side's
    // effective spread has to follow the shared value within the same sample.
    spread.block[0] = square(1.0f, 12.0f, 63.5f);
    spread.run();
    EXPECT_TRUE(spread.working.active);
    EXPECT_FLOAT_EQ(spread.working.spread, 0.5f);
    EXPECT_FLOAT_EQ(spread.working.effectiveSpreadLeft, 0.5f);

    // "L CROSS" with width 127 and no override starts from lane 0: +1 gives +127.
    RouterFixture lane;
    // The first index of perSide is the side, 0 for left and 1 for right. The lane test needs the
    // width at 127, because the expected offset is counted from lane 0.
    lane.coreBase[5] = 127.0f;
    lane.block[0] = square(1.0f, 26.0f, 127.0f);
    lane.run();
    EXPECT_FLOAT_EQ(lane.perSide[0][4], 127.0f);
    EXPECT_EQ(lane.perSide[1][4], 0.0f);

    // "Delay R" adds an offset on the right side only.
    RouterFixture delayRight;
    delayRight.block[0] = square(1.0f, 19.0f, -63.5f);
    delayRight.run();
    // The offset is -0.5 x 54 = -27, kept apart from the shared delay, which therefore still reads
    // 54.
    EXPECT_FLOAT_EQ(delayRight.perSide[1][0], -27.0f);
    EXPECT_EQ(delayRight.coreModulated[0], 54.0f);

    // XY page: full range on the pad value.
    RouterFixture xy;
    xy.block[0] = square(8.0f, 1.0f, 127.0f);
    xy.run();
    EXPECT_FLOAT_EQ(xy.xy[1], 127.0f);

    // Off or depth 0: the LFO does not run and its state stays frozen.
    RouterFixture off;
    off.block[0] = square(0.0f, 3.0f, 127.0f);
    off.block[1] = square(1.0f, 3.0f, 0.0f);
    off.run();
    EXPECT_EQ(off.outputs[0], 0.0f);
    EXPECT_EQ(off.coreModulated[3], 100.0f);
}

TEST(LfoRouting, EnvelopeDestinationsFromAnEnvLfo)
{
    RouterFixture f;
    EnvRuntimeValues env;
    env.amounts[1] = 10.0f;
    env.threshold = 40.0f;
    // The output is passed separately from the settings, so the depth of 127 plays no part here:
    // -0.5 on a threshold of 40 gives 20.
    f.processor.routeLfoToEnv(square(9.0f, 1.0f, 127.0f), 1.0f, env);
    EXPECT_FLOAT_EQ(env.amounts[1], 127.0f);
    f.processor.routeLfoToEnv(square(9.0f, 4.0f, 127.0f), -0.5f, env);
    EXPECT_FLOAT_EQ(env.threshold, 20.0f);
    f.processor.routeLfoToEnv(square(1.0f, 4.0f, 127.0f), -0.5f, env); // not the ENV page
    EXPECT_FLOAT_EQ(env.threshold, 20.0f);
}

namespace
{
// Values are in the parameter's own units, not normalised to 0..1, and columns are indexes into
// the LFO's row of parameter IDs.
void setLfo(JorvQNTAudioProcessor& p, int lfo, std::initializer_list<std::pair<int, float>> columns)
{
    for (const auto& [column, value] : columns)
        setPlainParameter(p, lfoParameterIds[(size_t) lfo][(size_t) column], value);
}

} // namespace

TEST(LfoRendering, SquareOnMixSwitchesTheWetLevelAtItsRate)
{
    struct Case { int lfo; float speed; int multiplier; };
    const Case cases[] { { 0, 90.0f, 4 }, { 3, 70.0f, 6 } };
    for (const auto& c : cases)
    {
        JorvQNTAudioProcessor p;
        setLfo(p, c.lfo, { { lfoPage, 1.0f }, { lfoDest, 3.0f }, { lfoWave, 3.0f }, { lfoSpeed, c.speed }, { lfoMult, (float) c.multiplier }, { lfoDepth, 127.0f } });
        p.prepareToPlay(fs, 512);
        const auto env = wetLevelEnvelope(p, 400, 512);
        // Speed is exponential, from 0.035 Hz at 0 to 320 times that at 127. Speed 90 gives about
        // 2.09 Hz; speed 70 gives about 0.84 Hz, which multiplier 6 doubles to about 1.68 Hz.
        // Multiplier 4 leaves the rate as it is.
        const double hz = 0.035 * std::pow(320.0, c.speed / 127.0) * (c.multiplier == 6 ? 2.0 : 1.0);
        EXPECT_NEAR(measureWetLevelSwitching(env, 50, fs).hz, hz, hz * 0.03) << "LFO " << c.lfo + 1;
    }
}

TEST(LfoRendering, DelayModulationIsSmoothAcrossBlockAndChunkBoundaries)
{
    const auto makeProcessor = [] {
        auto p = std::make_unique<JorvQNTAudioProcessor>();
        setPlainParameter(*p, "depth", 0.0f); // the voices' own motion off: the read position is the delay
        setLfo(*p, 0, { { lfoPage, 1.0f }, { lfoDest, 0.0f }, { lfoWave, 1.0f }, { lfoSpeed, 100.0f }, { lfoDepth, 127.0f } });
        p->prepareToPlay(fs, 512);
        return p;
    };
    auto perSample = makeProcessor();
    auto blocks = makeProcessor();
    // Reads the first tap glide inside the engine rather than the audio, so an error in the delay
    // shows up directly and not through the interpolated output.
    const auto position = [](const JorvQNTAudioProcessor& p) { return p.getChorusEngine().engines.patternTapGlides[0][0].current; };

    // The reference runs one sample per block; the other in irregular blocks.
    std::vector<float> reference;
    for (int i = 0; i < 24000; ++i)
    {
        processConstant(*perSample, 1, 0.2f, 0.2f);
        reference.push_back(position(*perSample));
    }
    int done = 0;
    const int sizes[] { 37, 512, 5, 256, 1, 129, 64, 333 };
    // The largest block is 512 samples, so a margin of 600 keeps done - 1 inside the 24000
    // reference samples.
    for (int k = 0; done + 600 < 24000; ++k)
    {
        const int n = sizes[k % 8];
        processConstant(*blocks, n, 0.2f, 0.2f);
        done += n;
        // After done samples both processors have taken the same number of steps, so the matching
        // reference entry is the one at done - 1.
        ASSERT_NEAR(position(*blocks), reference[(size_t) done - 1], 1.0e-3f) << "after sample " << done;
    }

    // A 3.3 Hz sine over 73 delay steps moves the position by at most about
    // 0.015 ms per sample; the whole swing is milliseconds.
    float largestStep = 0.0f, lowest = reference[2000], highest = reference[2000];
    // Measuring starts at sample 2000, past the start of playback. The remaining 22000 samples
    // hold about one and a half cycles, enough for both extremes.
    for (size_t i = 2001; i < reference.size(); ++i)
    {
        largestStep = std::max(largestStep, std::fabs(reference[i] - reference[i - 1]));
        lowest = std::min(lowest, reference[i]);
        highest = std::max(highest, reference[i]);
    }
    // Without this check a position that never moved would pass the limit on the step size.
    EXPECT_GT(highest - lowest, 5.0f);
    EXPECT_LT(largestStep, 0.02f);
}

TEST(LfoRendering, SixLfosAndTheMorphRunWithoutAllocating)
{
    JorvQNTAudioProcessor p;
    const float destinations[] { 0.0f, 1.0f, 2.0f, 4.0f, 3.0f, 5.0f };
    for (int lfo = 0; lfo < 6; ++lfo)
        setLfo(p, lfo, { { lfoPage, 1.0f }, { lfoDest, destinations[lfo] }, { lfoWave, (float) lfo }, { lfoSpeed, 40.0f + 10.0f * (float) lfo },
                         { lfoDepth, 90.0f }, { lfoInterlace, lfo == 2 ? 60.0f : 0.0f }, { lfoSlew, lfo == 4 ? 50.0f : 0.0f } });
    setPlainParameter(p, "morphPerlinDepth", 100.0f);
    setPlainParameter(p, "morphActive", 1.0f);
    p.prepareToPlay(fs, 512);
    // One block goes through before the guard exists, so work done only on the first block is not
    // counted. The buffer and the MIDI event are also made first, since building them allocates.
    processConstant(p, 512, 0.1f, 0.1f);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 100);
    const ScopedAllocationGuard guard;
    for (int b = 0; b < 20; ++b)
    {
        for (int i = 0; i < 512; ++i)
            buffer.setSample(0, i, 0.3f * std::sin(0.05f * (float) (b * 512 + i))), buffer.setSample(1, i, 0.1f);
        p.processBlock(buffer, midi);
    }
    // The count is read before the snapshot is fetched, so it covers just the twenty blocks.
    EXPECT_EQ(guard.allocations(), 0u);
    const auto snapshot = p.getModulationSnapshot();
    EXPECT_TRUE(snapshot.valid);
    EXPECT_NE(snapshot.xyModulated[0], snapshot.xyBase[0]) << "Perlin motion moves the pad";
}

TEST(ModulationSnapshot, ClearedUntilABlockIsPublishedAndAfterEveryClear)
{
    JorvQNTAudioProcessor p;
    auto s = p.getModulationSnapshot();
    EXPECT_FALSE(s.valid);
    EXPECT_EQ(s.lastNoteNumber, -1);
    EXPECT_EQ(s.coreBase[0], 0.0f);

    setLfo(p, 0, { { lfoPage, 1.0f }, { lfoDest, 3.0f }, { lfoWave, 3.0f }, { lfoSpeed, 64.0f }, { lfoDepth, 127.0f } });
    p.prepareToPlay(fs, 256);
    processConstant(p, 256, 0.1f, 0.1f);
    s = p.getModulationSnapshot();
    EXPECT_TRUE(s.valid);
    // At speed 64 the rate is about 0.64 Hz, so 256 samples cover only 0.0034 of a cycle and the
    // square is still in its positive half.
    EXPECT_FLOAT_EQ(s.lfoOutputs[0], 1.0f);
    EXPECT_EQ(s.lfoOutputs[1], 0.0f);
    EXPECT_EQ(s.lfoPages[0], 1);
    EXPECT_EQ(s.lfoDestinations[0], 3);
    // The LFO sits on the chorus page, so no LFO column and no pad value may differ from its base.
    EXPECT_EQ(s.lfoSettingsBase, s.lfoSettingsEffective);
    EXPECT_EQ(s.xyModulated, s.xyBase);
    EXPECT_FLOAT_EQ(s.coreModulated[3], 127.0f);
    EXPECT_FLOAT_EQ(s.coreBase[3], 100.0f);
    EXPECT_NEAR(s.lfoDisplayPhases[0], 256.0f * 0.035f * std::pow(320.0f, 64.0f / 127.0f) / 48000.0f, 1.0e-5f);

    // A clear from this thread reads at once; the audio thread's next block publishes again.
    p.clearModulationSnapshot();
    EXPECT_FALSE(p.getModulationSnapshot().valid);
    EXPECT_EQ(p.getModulationSnapshot().lfoOutputs[0], 0.0f);
    processConstant(p, 256, 0.1f, 0.1f);
    EXPECT_TRUE(p.getModulationSnapshot().valid);

    // An empty block leaves it cleared.
    processConstant(p, 0, 0.0f, 0.0f);
    EXPECT_FALSE(p.getModulationSnapshot().valid);
}

TEST(ModulationSnapshot, RestartMarkersAndEffectiveSettings)
{
    JorvQNTAudioProcessor p;
    // LFO 1 drives LFO 2's speed at +1, so the snapshot must show 40 as the base and 127 as the
    // effective value.
    setLfo(p, 0, { { lfoPage, 3.0f }, { lfoDest, 5.0f }, { lfoWave, 3.0f }, { lfoSpeed, 64.0f }, { lfoDepth, 127.0f } });
    setLfo(p, 1, { { lfoPage, 1.0f }, { lfoDest, 1.0f }, { lfoTrig, 1.0f }, { lfoSpeed, 40.0f }, { lfoDepth, 127.0f } });
    p.prepareToPlay(fs, 256);
    processConstant(p, 256, 0.1f, 0.1f);
    auto s = p.getModulationSnapshot();
    EXPECT_FALSE(s.lfoTriggerActive[1]) << "never triggered";
    EXPECT_FLOAT_EQ(s.lfoSettingsBase[1][lfoSpeed], 40.0f);
    EXPECT_FLOAT_EQ(s.lfoSettingsEffective[1][lfoSpeed], 127.0f);

    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    p.processBlock(buffer, midi);
    s = p.getModulationSnapshot();
    EXPECT_TRUE(s.lfoTriggerActive[1]);
    // The marker fades over 8640 samples, which is 180 ms at 48 kHz. The note is at sample 0 and
    // the block's last sample is 255 later, leaving 8385 / 8640, about 0.97.
    EXPECT_NEAR(s.lfoRestartMarkerFades[1], (8640.0f - 255.0f) / 8640.0f, 1.0e-4f);
    processConstant(p, 8640, 0.0f, 0.0f);
    s = p.getModulationSnapshot();
    // By now 8895 samples have passed since the note; the fade stops at 0 instead of going
    // negative.
    EXPECT_EQ(s.lfoRestartMarkerFades[1], 0.0f);
    EXPECT_TRUE(s.lfoTriggerActive[1]) << "stays on until reset";
}
