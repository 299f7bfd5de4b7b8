// The whole processor under every thread a host and a user bring at once: the
// audio thread runs blocks with notes, controllers and program changes; the
// message thread edits every model, records and clears motion, switches and
// randomises patches, undoes and redoes, loads preset files and pumps the
// timers; a second host thread saves and restores the project, switches
// programs and sets parameters. The run is seeded and bounded in time. Nothing
// the threads share may race, no block may allocate or put out a non-finite
// sample, and the patch left at the end must survive a save and a restore.
#include "plugin/state/EditorHistory.h"
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateStore.h"
#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/MessagePump.h"
#include "support/PresetFolderFixture.h"
#include "plugin/state/PresetFileAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int blockSize = 128;
constexpr auto runLength = std::chrono::milliseconds(3000);

// Motion-capable controls the recorder is fed with while armed.
constexpr const char* recordedIds[] { "depth", "mix", "delay", "feedback", "customTapSpread", "delayLeft", "morphX", "lfo1Speed" };

float randomNormalised(juce::Random& random)
{
    switch (random.nextInt(6))
    {
        case 0: return 0.0f;
        case 1: return 1.0f;
        default: return random.nextFloat();
    }
}

void setRandomParameter(JorvQNTAudioProcessor& processor, juce::Random& random)
{
    const auto& parameters = processor.getParameters();
    auto* parameter = parameters[random.nextInt(parameters.size())];
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(randomNormalised(random));
    parameter->endChangeGesture();
}

// A block's MIDI: notes on and off, the controllers the lanes and macros
// read, pitch bend, pressure, bank selects and program changes.
void fillBlockMidi(juce::MidiBuffer& midi, juce::Random& random)
{
    midi.clear();
    const int events = random.nextInt(6);
    for (int e = 0; e < events; ++e)
    {
        const int channel = 1 + random.nextInt(16);
        const int position = random.nextInt(blockSize + 4); // a few beyond the block
        juce::MidiMessage message;
        switch (random.nextInt(8))
        {
            case 0: message = juce::MidiMessage::noteOn(channel, random.nextInt(128), (juce::uint8) (1 + random.nextInt(127))); break;
            case 1: message = juce::MidiMessage::noteOff(channel, random.nextInt(128)); break;
            case 2: message = juce::MidiMessage::controllerEvent(channel, random.nextInt(128), random.nextInt(128)); break;
            case 3: message = juce::MidiMessage::pitchWheel(channel, random.nextInt(16384)); break;
            case 4: message = juce::MidiMessage::channelPressureChange(channel, random.nextInt(128)); break;
            case 5: message = juce::MidiMessage::aftertouchChange(channel, random.nextInt(128), random.nextInt(128)); break;
            case 6: message = juce::MidiMessage::controllerEvent(channel, random.nextBool() ? 0 : 32, random.nextInt(3)); break;
            default: message = juce::MidiMessage::programChange(channel, random.nextInt(6)); break;
        }
        midi.addEvent(message, position);
    }
}

// One editor or user action of the sixteen kinds below.
constexpr int numMessageThreadActions = 16;
void runMessageThreadAction(JorvQNTAudioProcessor& processor, int kind, juce::Random& random, const PresetFolders& folders)
{
    switch (kind)
    {
        case 0:
            for (int i = 0; i < 8; ++i)
                setRandomParameter(processor, random);
            break;
        case 1:
        {
            const int tap = random.nextInt(numCustomTaps);
            processor.getCustomTapMap().setCustomTapMapActive(random.nextInt(4) != 0);
            processor.getCustomTapMap().setCustomTapPosition(tap, random.nextFloat());
            processor.getCustomTapMap().setCustomTapLevel(tap, random.nextFloat());
            processor.getCustomTapMap().setCustomTapModulationPhase(tap, random.nextFloat());
            processor.getCustomTapMap().setCustomTapPolarityInverted(tap, random.nextBool());
            processor.getCustomTapMap().setCustomTapMovementShape(tap, random.nextInt(4));
            processor.getCustomTapMap().setCustomTapMuted(tap, random.nextInt(5) == 0);
            processor.getCustomTapMap().setCustomTapSpreadForScope(random.nextInt(3), random.nextFloat());
            processor.getCustomTapMap().setCustomTapSkewForScope(random.nextInt(3), random.nextFloat() * 2.0f - 1.0f);
            processor.getCustomTapMap().setCustomTapJitter(random.nextFloat());
            break;
        }
        case 2:
            if (random.nextBool())
                processor.getCustomTapMap().generateCustomTapRecipe((JorvQNTAudioProcessor::CustomTapRecipe) random.nextInt(numCustomTapRecipes), true, &random);
            else
                processor.getCustomTapMap().randomiseCustomTapMap(true, &random, random.nextBool());
            break;
        case 3:
        {
            const int control = random.nextInt(numMainSideControls);
            if (random.nextInt(4) == 0)
                processor.getMainSideControlStore().clearMainSideControlOverrides(control, random.nextBool());
            else
                processor.getMainSideControlStore().setMainSideControlValueForScope(control, random.nextInt(3), random.nextFloat() * 100.0f, random.nextBool());
            break;
        }
        case 4:
        {
            jorv::qnt::AudioEngine::MidiControlLane lane;
            lane.source = random.nextInt(5);
            lane.cc = random.nextInt(128);
            lane.target = random.nextInt(21);
            lane.min = random.nextFloat() * 127.0f;
            lane.max = random.nextFloat() * 127.0f;
            lane.glide = random.nextFloat() * 500.0f;
            lane.channel = random.nextInt(17);
            processor.getAudioEngine().setMidiControlLane(random.nextInt(jorv::qnt::AudioEngine::numMidiControlLanes), lane);
            processor.getAudioEngine().setMidiControlMode(random.nextInt(7));
            break;
        }
        case 5:
        {
            const int corner = random.nextInt(4);
            if (random.nextInt(3) == 0)
            {
                processor.getMorphCorners().clearMorphCorner(corner);
                break;
            }
            {
                const juce::ScopedLock lock(processor.getStateStore().getStateLock());
                processor.getMorphCorners().morphCornerValues[(size_t) corner] = processor.getMorphCorners().makeCurrentMorphCapture();
                processor.getMorphCorners().morphCornerCaptured[(size_t) corner] = true;
            }
            processor.getMorphCorners().commitMorphCornerCaptureState(corner);
            processor.setParameterPlainValue("morphActive", 1.0f, false);
            break;
        }
        case 6:
        {
            // A recorded pass: arm, move a few controls in steps, disarm.
            processor.getMotionRecorder().setMotionRecordArmed(true);
            for (int step = 0; step < 6; ++step)
            {
                const char* id = recordedIds[random.nextInt((int) std::size(recordedIds))];
                if (auto* parameter = processor.getValueTreeState().getParameter(id))
                    processor.setParameterPlainValue(id, parameter->convertFrom0to1(random.nextFloat()), true);
                else
                    processor.getCustomTapMap().setCustomTapSpread(random.nextFloat()); // the tap map's global, not a host parameter
                juce::Thread::sleep(1);
            }
            processor.getMotionRecorder().setMotionRecordArmed(false);
            processor.getMotionRecorder().setMotionMuted(random.nextInt(4) == 0);
            break;
        }
        case 7:
            if (random.nextBool())
                processor.getMotionRecorder().clearAllMotion();
            else
                processor.getMotionRecorder().clearMotionForParameter(recordedIds[random.nextInt((int) std::size(recordedIds))]);
            break;
        case 8:
            processor.setCurrentProgram(random.nextInt(6));
            break;
        case 9:
            processor.getPatchRandomiser().randomisePatch(random.nextBool());
            break;
        case 10:
            processor.getEditorHistory().prepareEditorHistoryAction();
            processor.setParameterPlainValue("depth", random.nextFloat() * 100.0f, true);
            processor.getCustomTapMap().setCustomTapSpread(random.nextFloat());
            processor.getEditorHistory().commitEditorHistoryAction("Edit");
            break;
        case 11:
            for (int step = random.nextInt(4); step >= 0; --step)
                processor.getEditorHistory().undoEditorHistory();
            for (int step = random.nextInt(3); step >= 0; --step)
                processor.getEditorHistory().redoEditorHistory();
            break;
        case 12:
        {
            const auto files = processor.getPresetLibrary().presetFilesForUserInterface();
            juce::MemoryBlock bytes;
            if (! files.empty() && presetfiles::readRegularFile(files[(size_t) random.nextInt((int) files.size())], bytes))
                processor.getPresetLibrary().loadPresetStateInformation(bytes.getData(), (int) bytes.getSize());
            break;
        }
        case 13:
        {
            juce::MemoryBlock saved;
            processor.getStateInformation(saved);
            processor.setStateInformation(saved.getData(), (int) saved.getSize());
            break;
        }
        case 14:
            processor.getProgramBank().setPresetSlideDurationMs(random.nextBool() ? 0 : 40);
            processor.getProgramBank().requestMidiPresetIndex(random.nextInt(6));
            break;
        default:
            // A preset saved by the user: the list the MIDI selections index changes.
            folders.userPreset("Saved " + juce::String(random.nextInt(3)) + ".jorvqntpreset", 5.0f + random.nextFloat() * 90.0f);
            processor.getPresetLibrary().invalidateProgramChangePresetCache();
            break;
    }
}

// What a host's other thread does: save and restore the project, switch
// programs (a request only, off the message thread), set parameters and read
// program names.
void runHostThreadAction(JorvQNTAudioProcessor& processor, juce::Random& random, juce::MemoryBlock& lastSaved)
{
    switch (random.nextInt(5))
    {
        case 0:
            processor.getStateInformation(lastSaved);
            break;
        case 1:
            if (lastSaved.getSize() > 0)
                processor.setStateInformation(lastSaved.getData(), (int) lastSaved.getSize());
            break;
        case 2:
            processor.setCurrentProgram(random.nextInt(6));
            (void) processor.getProgramName(random.nextInt(128));
            (void) processor.getCurrentProgram();
            break;
        case 3:
            processor.changeProgramName(random.nextInt(6), "Host " + juce::String(random.nextInt(100)));
            break;
        default:
            for (int i = 0; i < 16; ++i)
                setRandomParameter(processor, random);
            break;
    }
}
} // namespace

TEST(WholeProcessorRace, EveryThreadAtOnceFinishesFiniteAndLeavesARestorablePatch)
{
    const PresetFolders folders;
    for (int i = 0; i < 4; ++i)
        folders.userPreset("Preset " + juce::String(i) + ".jorvqntpreset", 10.0f + 20.0f * (float) i);

    JorvQNTAudioProcessor processor;
    processor.prepareToPlay(48000.0, blockSize);
    processor.getEditorHistory().resetEditorHistory();

    std::atomic<bool> done { false };
    std::atomic<int> nonFinite { 0 };
    std::atomic<int> blocks { 0 };
    std::atomic<std::size_t> audioAllocations { 0 };
    std::thread audio([&]
    {
        juce::Random random(2901);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        for (int block = 0; ! done.load() || block < 100; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = 0.4f * std::sin((float) (block * blockSize + i) * 0.031f);
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, block % 50 < 10 ? 0.0f : -x);
            }
            fillBlockMidi(midi, random);
            {
                const ScopedAllocationGuard guard;
                if (block % 97 == 5)
                    processor.setCurrentProgram(random.nextInt(6)); // a host's program change from its audio thread
                if (block % 13 == 0)
                    processor.processBlockBypassed(buffer, midi);
                else
                    processor.processBlock(buffer, midi);
                audioAllocations += guard.allocations();
            }
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite(buffer.getSample(channel, i)))
                        ++nonFinite;
            ++blocks;
        }
    });

    std::atomic<int> hostActions { 0 };
    std::atomic<bool> hostFinished { false };
    std::thread host([&]
    {
        juce::Random random(2902);
        juce::MemoryBlock lastSaved;
        while (! done.load())
        {
            runHostThreadAction(processor, random, lastSaved);
            ++hostActions;
            // A host's worker pauses between calls; without the pause each of
            // its calls would take the next turn and the message thread would
            // do nothing else.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        hostFinished.store(true);
    });

    juce::Random random(2903);
    int messageActions = 0, kindOffset = 0;
    const auto end = Clock::now() + runLength;
    // Every kind once in each round of sixteen, in an order that changes from
    // round to round (a stride coprime to sixteen from a random start).
    while (Clock::now() < end || messageActions < numMessageThreadActions)
    {
        if (messageActions % numMessageThreadActions == 0)
            kindOffset = random.nextInt(numMessageThreadActions);
        runMessageThreadAction(processor, (kindOffset + 7 * messageActions) % numMessageThreadActions, random, folders);
        ++messageActions;
        dispatchPendingMessages(); // the timers, the value-tree state's flushes, the host thread's turns
    }
    done.store(true);
    while (! hostFinished.load())
        dispatchPendingMessages();
    host.join();
    audio.join();
    // A preset glide still running saves its end values while the program
    // slot keeps the preset it glides to: let it finish, so the saved patch
    // is one settled patch.
    for (int tick = 0; tick < 200 && processor.getProgramBank().isHostProgramSlideRunning(); ++tick)
        pumpMessagesFor(10);
    pumpMessagesFor(20);

    EXPECT_FALSE(processor.getProgramBank().isHostProgramSlideRunning());
    EXPECT_EQ(nonFinite.load(), 0) << "non-finite output samples";
    EXPECT_EQ(audioAllocations.load(), 0u) << "allocations in audio blocks";
    EXPECT_GE(blocks.load(), 100);
    EXPECT_GT(hostActions.load(), 0);

    // The patch left behind restores whole into a fresh instance.
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    JorvQNTAudioProcessor fresh;
    fresh.prepareToPlay(48000.0, blockSize);
    fresh.setStateInformation(saved.getData(), (int) saved.getSize());
    juce::MemoryBlock again;
    fresh.getStateInformation(again);
    EXPECT_EQ(again, saved) << "the final patch changed in a save, restore and save: " << saved.getSize() << " bytes, then " << again.getSize();
    for (int i = 0; i < 20; ++i)
    {
        const auto out = processConstant(fresh, blockSize, 0.3f, -0.3f);
        for (int channel = 0; channel < 2; ++channel)
            for (int s = 0; s < blockSize; ++s)
                ASSERT_TRUE(std::isfinite(out.getSample(channel, s)));
    }
}
