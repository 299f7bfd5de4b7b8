/*
 * Compares two ways of stepping an LFO, first by their audio and then by the decision that picks
 * one. AheadCase describes a patch, AheadRender builds a processor from it and feeds it a fixed
 * series of irregular blocks, and sameBits compares the collected output. Each patch is rendered
 * with the LFO free to run ahead, with it held to the step per sample, and with its depth at 0,
 * which shows that the LFO is audible at all. The second test renders a single block per setting
 * and reads only whether the LFO ran ahead. Parameters and play head are set before prepareToPlay
 * throughout, apart from the speed change during a render.
 */
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// An LFO that nothing but its own settings drives is stepped a stretch of
// samples ahead of the sample loop. The same patch with an envelope slot of
// amount 0 on one of the LFO's columns moves nothing, but keeps the LFO on the
// step per sample: the two render the same bits.

namespace
{
using Columns = std::vector<std::pair<int, float>>;

// The cases fill this by position, so a new field belongs at the end, with a default that leaves
// the existing patches as they are.
struct AheadCase
{
    const char* name;
    int lfo;
    Columns columns;
    bool synced = false;
    bool transport = false; // a playing host whose position jumps now and then
    float laterSpeed = -1.0f; // from block 100 on, when not negative: the rate glides there
    int playReset = 0;
    bool events = false; // note-ons, MIDI Starts and the transport stopping and starting again
};

// Columns are applied in list order, so a later entry for the same column wins. The silent
// comparison patch depends on this when it appends a depth of 0.
void setColumns(JorvQNTAudioProcessor& p, int lfo, const Columns& columns)
{
    for (const auto& [column, value] : columns)
        setPlainParameter(p, lfoParameterIds[(size_t) lfo][(size_t) column], value);
}

// The envelope destination of an LFO's speed column: 19 + 6 x LFO.
float envelopeOnSpeedOf(int lfo)
{
    // Each LFO has six such destinations in a row, from Speed to Phase. LFO 3, index 2, therefore
    // starts at 31, and its depth is at 35.
    return 19.0f + 6.0f * (float) lfo;
}

// Construct it in place and do not move it: the processor may hold a pointer to head. The case is
// held by reference and must outlive the render.
struct AheadRender
{
    std::unique_ptr<JorvQNTAudioProcessor> processor = std::make_unique<JorvQNTAudioProcessor>();
    FakePlayHead head;
    std::vector<float> left, right;
    int blocksAhead = 0; // blocks in which the LFO ran ahead
    const AheadCase& c;

    AheadRender(const AheadCase& aheadCase, bool stepPerSample) : c(aheadCase)
    {
        auto& p = *processor;
        setColumns(p, c.lfo, c.columns);
        setPlainParameter(p, lfoSyncIds[(size_t) c.lfo], c.synced ? 1.0f : 0.0f);
        setPlainParameter(p, lfoPlaybackResetIds[(size_t) c.lfo], (float) c.playReset);
        // The slot's amount is 0, so the sound is unchanged; its destination alone is what
        // disqualifies the LFO from running ahead.
        if (stepPerSample)
        {
            setPlainParameter(p, "envDest", envelopeOnSpeedOf(c.lfo));
            setPlainParameter(p, "envAmount", 0.0f);
        }
        if (c.transport)
            p.setPlayHead(&head);
        // Comes after the parameters, so rendering starts from the patch's values rather than
        // gliding to them from the defaults. The 512 is the largest block that render() sends.
        p.prepareToPlay(testSampleRate, 512);
    }

    // Call this once per object. The beat and the sample count start again on every call, while
    // the processor would carry on from its earlier state.
    void render(int blocks)
    {
        // The sizes mix single samples with blocks just below, at and above 64, so stretches begin
        // and end at many different offsets. One round of ten is 1465 samples, and 200 blocks make
        // 29300.
        static constexpr int sizes[] { 37, 512, 5, 256, 1, 129, 64, 333, 63, 65 };
        double beat = 3.0;
        int done = 0;
        for (int b = 0; b < blocks; ++b)
        {
            const int n = sizes[b % 10];
            if (b == 100 && c.laterSpeed >= 0.0f)
                setPlainParameter(*processor, lfoParameterIds[(size_t) c.lfo][lfoSpeed], c.laterSpeed);
            juce::MidiBuffer midi;
            // Notes arrive in blocks 4, 13, 22 and so on, MIDI Starts in 5, 18, 31 and so on.
            // Block 31 carries both: 512 samples with the Start at 170 and the note at 256.
            if (c.events && b % 9 == 4)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), n / 2);
            if (c.events && b % 13 == 5)
                midi.addEvent(juce::MidiMessage::midiStart(), n / 3);
            // With events the transport stands still for the first three blocks of every twenty,
            // so it starts again at blocks 3, 23, 43 and so on. The head only reaches the
            // processor when the case asks for a transport.
            head.set(120.0, beat, ! c.events || b % 20 >= 3);
            // The cycles of seven and ten have no common factor, so over 70 blocks a jump follows
            // each of the block sizes.
            beat += (b % 7 == 6) ? 8.0 : n * 120.0 / (60.0 * testSampleRate); // a jump every seventh block
            juce::AudioBuffer<float> buffer(2, n);
            for (int i = 0; i < n; ++i)
            {
                // The phase runs on across blocks, so both renders get the same continuous input
                // however it is cut. The input must not be silence, since then a difference in the
                // modulation could go unheard.
                buffer.setSample(0, i, 0.3f * std::sin(0.031f * (float) (done + i)));
                buffer.setSample(1, i, 0.2f * std::sin(0.017f * (float) (done + i)));
            }
            processor->processBlock(buffer, midi);
            // The flag describes the block just processed, so it has to be read after every one.
            blocksAhead += JorvQNTStateTestAccess::lfoRanAhead(*processor, c.lfo) ? 1 : 0;
            left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
            right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
            done += n;
        }
    }
};

// Compares bytes rather than values: 0.0 and -0.0 count as different, and identical NaNs as equal.
// On return firstDifference is the first differing index, or the shorter length if no sample
// differs.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b, size_t& firstDifference)
{
    for (firstDifference = 0; firstDifference < std::min(a.size(), b.size()); ++firstDifference)
        if (std::memcmp(&a[firstDifference], &b[firstDifference], sizeof(float)) != 0)
            return false;
    return a.size() == b.size();
}
} // namespace

TEST(LfoRunAhead, RendersTheBitsOfTheStepPerSample)
{
    // The values after the columns are, in order, synced, transport, laterSpeed, playReset and
    // events.
    const AheadCase cases[] {
        { "sine on delay", 0, { { lfoPage, 1 }, { lfoDest, 0 }, { lfoWave, 1 }, { lfoSpeed, 100 }, { lfoDepth, 127 } } },
        { "triangle with offset and phase on mix", 1, { { lfoPage, 1 }, { lfoDest, 3 }, { lfoWave, 0 }, { lfoSpeed, 60 }, { lfoDepth, 90 }, { lfoOffset, 40 }, { lfoPhase, 30 } } },
        { "saw on speed, declicked", 2, { { lfoPage, 1 }, { lfoDest, 2 }, { lfoWave, 2 }, { lfoSpeed, 80 }, { lfoDepth, 70 } } },
        { "square with interlace on feedback", 3, { { lfoPage, 1 }, { lfoDest, 4 }, { lfoWave, 3 }, { lfoSpeed, 70 }, { lfoDepth, 100 }, { lfoInterlace, 50 } } },
        { "exponential with slew on width", 4, { { lfoPage, 1 }, { lfoDest, 5 }, { lfoWave, 4 }, { lfoSpeed, 90 }, { lfoDepth, 127 }, { lfoSlew, 80 } } },
        { "ramp at negative depth, multiplied", 5, { { lfoPage, 1 }, { lfoDest, 1 }, { lfoWave, 5 }, { lfoSpeed, 50 }, { lfoDepth, -90 }, { lfoMult, 9 } } },
        { "random steps on a side's delay", 0, { { lfoPage, 1 }, { lfoDest, 18 }, { lfoWave, 6 }, { lfoSpeed, 110 }, { lfoDepth, 127 } } },
        { "on a tap-map global", 1, { { lfoPage, 1 }, { lfoDest, 12 }, { lfoWave, 1 }, { lfoSpeed, 70 }, { lfoDepth, 127 } } },
        { "speed changed: the rate glides", 1, { { lfoPage, 1 }, { lfoDest, 0 }, { lfoWave, 1 }, { lfoSpeed, 60 }, { lfoDepth, 127 } }, false, false, 110.0f },
        { "stopped (speed 0)", 2, { { lfoPage, 1 }, { lfoDest, 0 }, { lfoWave, 1 }, { lfoSpeed, 0 }, { lfoDepth, 127 }, { lfoPhase, 20 } } },
        { "synced, no transport", 3, { { lfoPage, 1 }, { lfoDest, 0 }, { lfoWave, 1 }, { lfoSpeed, 60 }, { lfoDepth, 127 } }, true },
        { "synced to a jumping transport", 4, { { lfoPage, 1 }, { lfoDest, 0 }, { lfoWave, 0 }, { lfoSpeed, 70 }, { lfoDepth, 127 }, { lfoInterlace, 64 } }, true, true },
        { "synced random to a jumping transport", 5, { { lfoPage, 1 }, { lfoDest, 3 }, { lfoWave, 6 }, { lfoSpeed, 90 }, { lfoDepth, 127 } }, true, true },
        // Between the blocks whose events can trigger or restart them.
        { "Trig on notes", 1, { { lfoPage, 1 }, { lfoDest, 3 }, { lfoWave, 3 }, { lfoSpeed, 70 }, { lfoDepth, 127 }, { lfoTrig, 1 } }, false, true, -1.0f, 0, true },
        { "Hold on notes", 2, { { lfoPage, 1 }, { lfoDest, 0 }, { lfoWave, 6 }, { lfoSpeed, 90 }, { lfoDepth, 127 }, { lfoTrig, 2 } }, false, true, -1.0f, 0, true },
        { "One on notes", 3, { { lfoPage, 1 }, { lfoDest, 0 }, { lfoWave, 4 }, { lfoSpeed, 100 }, { lfoDepth, 127 }, { lfoTrig, 3 } }, false, true, -1.0f, 0, true },
        { "Half on notes", 4, { { lfoPage, 1 }, { lfoDest, 4 }, { lfoWave, 1 }, { lfoSpeed, 100 }, { lfoDepth, 90 }, { lfoTrig, 4 } }, false, true, -1.0f, 0, true },
        { "play reset Start, synced", 5, { { lfoPage, 1 }, { lfoDest, 0 }, { lfoWave, 1 }, { lfoSpeed, 80 }, { lfoDepth, 127 } }, true, true, -1.0f, 1, true },
        { "play reset Center", 0, { { lfoPage, 1 }, { lfoDest, 3 }, { lfoWave, 2 }, { lfoSpeed, 60 }, { lfoDepth, 127 } }, false, true, -1.0f, 2, true },
    };
    for (const auto& c : cases)
    {
        AheadRender ahead(c, false), perSample(c, true);
        ahead.render(200);
        perSample.render(200);
        // Without this the comparison could pass with both renders stepping per sample, which
        // would prove nothing about running ahead.
        EXPECT_GT(ahead.blocksAhead, 0) << c.name;
        EXPECT_EQ(perSample.blocksAhead, 0) << c.name;
        if (c.events)
            EXPECT_LT(ahead.blocksAhead, 200) << c.name << ": a block with an event keeps the step per sample";

        size_t at = 0;
        // The call sets the index before the message is built, so a failure prints the sample of
        // this channel.
        EXPECT_TRUE(sameBits(ahead.left, perSample.left, at)) << c.name << ": left differs at sample " << at;
        EXPECT_TRUE(sameBits(ahead.right, perSample.right, at)) << c.name << ": right differs at sample " << at;
        // The LFO moves the output at all: the same patch without it differs.
        AheadCase still = c;
        still.columns.push_back({ lfoDepth, 0.0f });
        AheadRender without(still, false);
        without.render(200);
        // A difference in either channel is enough, because some patches move only one side.
        EXPECT_FALSE(sameBits(ahead.left, without.left, at) && sameBits(ahead.right, without.right, at)) << c.name;
    }
}

// Whatever can move an LFO's settings inside a block keeps it on the step per
// sample; so does a trigger or play-reset event that can reach it in the block.
TEST(LfoRunAhead, OnlyAnLfoNothingElseMovesRunsAhead)
{
    // At most one event is sent per case, so a lost run-ahead can be traced to that event or to
    // the settings.
    enum Event { none, noteOn, midiStart, transportStart };
    struct Case
    {
        const char* name;
        std::function<void(JorvQNTAudioProcessor&)> set;
        bool runsAhead;
        Event event = none;
    };
    // Builds a setter for the LFO under test, which is index 2, LFO 3, in every case.
    const auto trigger = [](float mode) { return [mode](JorvQNTAudioProcessor& p) { setColumns(p, 2, { { lfoTrig, mode } }); }; };
    const auto playReset = [](JorvQNTAudioProcessor& p) { setPlainParameter(p, lfoPlaybackResetIds[2], 1.0f); };
    // LFO 3's own page is 4, and its envelope destinations are 31 to 36, so destination 19, LFO
    // 1's speed, leaves it free. What counts is where a source points and not how much it moves:
    // another LFO aimed at page 4 blocks the run-ahead even at depth 0.
    const Case cases[] {
        { "free on the chorus page", [](auto&) {}, true },
        { "the envelope's third slot on its depth", [](auto& p) { setPlainParameter(p, "envDest3", 19.0f + 6.0f * 2.0f + 4.0f); }, false },
        { "the envelope on another LFO's column", [](auto& p) { setPlainParameter(p, "envDest", 19.0f); }, true },
        { "another LFO on its page", [](auto& p) { setColumns(p, 0, { { lfoPage, 4 }, { lfoDest, 5 }, { lfoDepth, 50 } }); }, false },
        { "another LFO on its page at depth 0", [](auto& p) { setColumns(p, 0, { { lfoPage, 4 }, { lfoDest, 5 }, { lfoDepth, 0 } }); }, false },
        { "another LFO on the chorus page", [](auto& p) { setColumns(p, 0, { { lfoPage, 1 }, { lfoDest, 3 }, { lfoDepth, 50 } }); }, true },
        { "a key-track lane on its page", [](auto& p) { setPlainParameter(p, "keyTrack2Page", 4.0f); }, false },
        { "a key-track lane on the chorus page", [](auto& p) { setPlainParameter(p, "keyTrack2Page", 1.0f); }, true },
        { "a motion lane on its speed", [](auto& p) { JorvQNTStateTestAccess::putMotionLane(p, 0, "lfo3Speed", { { 0.0f, 10.0f } }); }, false },
        { "a motion lane on mix", [](auto& p) { JorvQNTStateTestAccess::putMotionLane(p, 0, "mix", { { 0.0f, 10.0f } }); }, true },
        { "the morph with a captured corner", [](auto& p) {
              p.getMorphCorners().morphCornerCaptured[1] = true;
              p.getMorphCorners().commitMorphCornerCaptureState(1);
              setPlainParameter(p, "morphActive", 1.0f);
          }, false },
        { "the morph on without a corner", [](auto& p) { setPlainParameter(p, "morphActive", 1.0f); }, true },
        { "on the envelope page", [](auto& p) { setColumns(p, 2, { { lfoPage, 9 } }); }, false },
        { "trigger mode Trig, no note", trigger(1), true },
        { "trigger mode Trig, a note-on in the block", trigger(1), false, noteOn },
        { "trigger mode One, a note-on in the block", trigger(3), false, noteOn },
        { "trigger mode Hold, a MIDI Start in the block", trigger(2), true, midiStart },
        { "trigger mode One, which the envelope triggers", [](auto& p) {
              setColumns(p, 2, { { lfoTrig, 3 } });
              setPlainParameter(p, envLfoTriggerIds[2], 1.0f);
          }, false },
        { "free, a note-on in the block", [](auto&) {}, true, noteOn },
        { "play reset Start, no restart", playReset, true },
        { "play reset Start, a MIDI Start in the block", playReset, false, midiStart },
        { "play reset Start, the transport starting", playReset, false, transportStart },
        { "play reset Start, a note-on in the block", playReset, true, noteOn },
    };
    for (const auto& c : cases)
    {
        JorvQNTAudioProcessor p;
        FakePlayHead head;
        // Only one block is rendered, so a head that already plays in it is seen as the transport
        // starting.
        head.set(120.0, 0.0, c.event == transportStart);
        p.setPlayHead(&head);
        // The common patch goes first, so that a case can override its columns, as the
        // envelope-page case does.
        setColumns(p, 2, { { lfoPage, 1 }, { lfoDest, 0 }, { lfoWave, 1 }, { lfoSpeed, 80 }, { lfoDepth, 100 } });
        c.set(p);
        p.prepareToPlay(testSampleRate, 256);
        juce::MidiBuffer midi;
        // Sample 100 lies inside the block, so the LFO would have to change course partway through
        // a stretch.
        if (c.event == noteOn)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 100);
        if (c.event == midiStart)
            midi.addEvent(juce::MidiMessage::midiStart(), 100);
        // Silence is enough here, since the decision depends on settings and events and not on the
        // audio.
        processSilence(p, 256, midi);
        EXPECT_EQ(JorvQNTStateTestAccess::lfoRanAhead(p, 2), c.runsAhead) << c.name;
    }
}
