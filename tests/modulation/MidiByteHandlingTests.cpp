// MIDI bytes as a broken cable, a buggy controller or a host's own messages
// may bring them: data bytes above 127, status bytes without their data,
// stray data bytes, system messages, empty and overlong system exclusive
// messages. Every source that reads MIDI (key tracking, the control map and
// learn, program selection, preset notes, the standalone clock) takes them
// without reading past a table, leaves a program request within the indexes
// a bank and program can make, and the output stays finite.
#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/PresetFolderFixture.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace jorv::qnt::test;
using Access = JorvQNTStateTestAccess;

namespace
{
struct RawMidiCase
{
    const char* name;
    std::vector<juce::uint8> bytes;
};

const std::vector<RawMidiCase>& rawMidiCases()
{
    static const std::vector<RawMidiCase> cases {
        { "note-on with data bytes of 255", { 0x90, 0xFF, 0xFF } },
        { "note-off with data bytes of 255", { 0x8F, 0xFF, 0xFF } },
        { "controller 255 to 255", { 0xB3, 0xFF, 0xFF } },
        { "all notes off with a high bit", { 0xB0, 0xFB, 0x00 } },
        { "bank select of 255", { 0xB0, 0x00, 0xFF } },
        { "bank select low of 255", { 0xB0, 0x20, 0xFF } },
        { "program change 255", { 0xC0, 0xFF } },
        { "poly pressure of 255", { 0xAF, 0xFF, 0xFF } },
        { "channel pressure of 255", { 0xD0, 0xFF } },
        { "pitch bend of 255, 255", { 0xE0, 0xFF, 0xFF } },
        { "note-on without its data", { 0x90 } },
        { "controller without its value", { 0xB0, 0x01 } },
        { "program change without its number", { 0xC5 } },
        { "a stray data byte", { 0x45 } },
        { "song position of 255, 255", { 0xF2, 0xFF, 0xFF } },
        { "song position without data", { 0xF2 } },
        { "clock", { 0xF8 } },
        { "start", { 0xFA } },
        { "stop", { 0xFC } },
        { "undefined system bytes", { 0xF4 } },
        { "reset byte", { 0xFF } },
        { "empty system exclusive", { 0xF0, 0xF7 } },
        { "unterminated system exclusive", { 0xF0, 0x7D, 0x01, 0x02 } },
        { "a meta event", { 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 } },
    };
    return cases;
}

// A processor in which every MIDI reader is listening: key tracking on its
// page, the custom control map with a controller lane, program changes and
// preset notes on every channel.
void listenToEverything(JorvQNTAudioProcessor& processor)
{
    setPlainParameter(processor, "keyTrack1Page", 1.0f);
    jorv::qnt::AudioEngine::MidiControlLane lane;
    lane.source = jorv::qnt::AudioEngine::midiSourceCc;
    lane.cc = 127;
    lane.target = jorv::qnt::AudioEngine::midiTargetDepth;
    processor.getAudioEngine().setMidiControlLane(0, lane);
    processor.getAudioEngine().setMidiControlMode(jorv::qnt::AudioEngine::midiControlCustomMap);
    auto root = processor.getValueTreeState().state;
    root.setProperty("midiPresetNoteLoadingEnabled", true, nullptr);
    root.setProperty("midiProgramChangeEnabled", true, nullptr);
}
} // namespace

TEST(MidiByteHandling, MalformedBytesAreTakenSafely)
{
    const PresetFolders folders; // the timer's loads read these, never the user's own
    for (const bool standalone : { false, true })
        for (const auto& entry : rawMidiCases())
        {
            SCOPED_TRACE(std::string(entry.name) + (standalone ? " (standalone)" : ""));
            const ScopedWrapperType wrapper(standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                       : juce::AudioProcessor::wrapperType_VST3);
            JorvQNTAudioProcessor processor;
            listenToEverything(processor);
            processor.prepareToPlay(48000.0, 64);

            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
            midi.addEvent(entry.bytes.data(), (int) entry.bytes.size(), 10);
            midi.addEvent(entry.bytes.data(), (int) entry.bytes.size(), 63);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 127, 64), 40);

            for (int block = 0; block < 3; ++block)
            {
                juce::AudioBuffer<float> buffer(2, 64);
                for (int i = 0; i < 64; ++i)
                    buffer.setSample(0, i, 0.4f), buffer.setSample(1, i, -0.4f);
                auto events = midi;
                std::size_t allocations = 0;
                {
                    const ScopedAllocationGuard guard;
                    processor.processBlock(buffer, events);
                    allocations = guard.allocations();
                }
                EXPECT_EQ(allocations, 0u);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 64; ++i)
                        ASSERT_TRUE(std::isfinite(buffer.getSample(channel, i)));

                // A bank MSB, a bank LSB and a program of 0..127 each.
                const auto pending = processor.getProgramBank().pendingMidiProgramIndex.load();
                EXPECT_GE(pending, -1);
                EXPECT_LT(pending, 1LL << 21);
            }
            processor.timerCallback(); // takes any request: a list with no entry for it changes nothing
        }
}
