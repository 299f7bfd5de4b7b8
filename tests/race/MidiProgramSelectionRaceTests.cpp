// MIDI program selection while its settings change: the audio thread reads
// the program-change switch, the preset-note switch and the channel filter
// for every message, while the message thread changes them through the state
// (property writes and whole restores) and the timer loads what was selected.
#include "plugin/state/ProgramBank.h"
#include "support/AllocationGuard.h"
#include "support/PresetFolderFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace jorv::qnt::test;

TEST(MidiProgramSelectionRace, AudioThreadSelectsWhileTheStateChangesTheSettings)
{
    PresetFolders folders;
    folders.userPreset("A.jorvqntpreset", 10.0f);
    folders.userPreset("B.jorvqntpreset", 20.0f);

    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 64);

    // Project states with the settings in other combinations.
    std::vector<juce::MemoryBlock> projects;
    for (int i = 0; i < 3; ++i)
    {
        JorvQNTAudioProcessor other;
        auto root = other.getValueTreeState().state;
        root.setProperty("midiProgramChangeEnabled", i != 1, nullptr);
        root.setProperty("midiPresetNoteLoadingEnabled", i != 0, nullptr);
        root.setProperty("midiPresetNoteChannel", i * 3, nullptr);
        projects.emplace_back();
        other.getStateInformation(projects.back());
    }

    std::atomic<bool> done { false };
    std::atomic<std::size_t> audioAllocations { 0 };
    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        for (int i = 0; i < 16; ++i)
        {
            const int channel = 1 + i % 4;
            midi.addEvent(juce::MidiMessage::controllerEvent(channel, 0, 0), i);
            midi.addEvent(juce::MidiMessage::controllerEvent(channel, 32, 0), i);
            midi.addEvent(juce::MidiMessage::programChange(channel, i % 3), i);
            midi.addEvent(juce::MidiMessage::noteOn(channel, i % 3, (juce::uint8) 100), i);
        }
        for (int block = 0; ! done.load() || block < 50; ++block)
        {
            buffer.clear();
            const ScopedAllocationGuard guard;
            if (block % 5 == 4)
                processor.processBlockBypassed(buffer, midi);
            else
                processor.processBlock(buffer, midi);
            audioAllocations += guard.allocations();
        }
    });

    auto root = processor.getValueTreeState().state;
    for (int i = 0; i < 150; ++i)
    {
        if (i % 10 == 9)
        {
            const auto& project = projects[(size_t) (i / 10) % projects.size()];
            processor.setStateInformation(project.getData(), (int) project.getSize());
            root = processor.getValueTreeState().state;
        }
        else
        {
            root.setProperty("midiProgramChangeEnabled", i % 2 == 0, nullptr);
            root.setProperty("midiPresetNoteLoadingEnabled", i % 3 == 0, nullptr);
            root.setProperty("midiPresetNoteChannel", i % 5, nullptr);
        }
        processor.timerCallback();
        (void) processor.getProgramBank().getMidiLoadedPreset();
        std::this_thread::yield();
    }
    done.store(true);
    audio.join();
    processor.timerCallback();

    // However the threads met (a slow audio thread may have played every
    // block while program changes were off), selecting still works after.
    auto settled = processor.getValueTreeState().state;
    settled.setProperty("midiProgramChangeEnabled", true, nullptr);
    settled.setProperty("midiPresetNoteChannel", 0, nullptr);
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    juce::MidiBuffer change;
    change.addEvent(juce::MidiMessage::programChange(1, 2), 0);
    processor.processBlock(buffer, change);
    processor.timerCallback();

    EXPECT_EQ(audioAllocations.load(), 0u);
    EXPECT_GT(processor.getProgramBank().getMidiPresetLoadCount(), 0);
}
