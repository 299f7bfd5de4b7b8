// The bytes a host, a preset file and a host program receive, pinned for a
// table of patches. A refactor of the processor (moving the state, the
// programs, the presets, the history or the motion recorder into classes of
// their own) must leave every byte as it is: what a host stored before the
// refactor and what it stores after must be the same project. A change meant
// to change the format updates this table in the same commit and says so in
// its message.
//
// Each patch is set up through the processor's own setters, deterministically:
// no random generator, no clock (motion lanes are put in place whole, as a
// load puts them, not recorded against the millisecond clock). The table holds
// for each form its byte count and its SHA-256; a mismatch prints the new pair.
// The program form is the host chunk today (the framework's default); it is
// pinned on its own so that a program state of its own shows up here.
#include "support/DecimalCommaLocale.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using Access = JorvQNTStateTestAccess;
using Processor = JorvQNTAudioProcessor;
using namespace jorv::qnt;
using namespace jorv::qnt::test;

struct PinnedBytes
{
    size_t bytes;
    const char* sha256;
};

struct PinnedPatch
{
    const char* name;
    std::function<void(Processor&)> setUp;
    PinnedBytes host;    // getStateInformation
    PinnedBytes preset;  // the preset file's chunk: no program slots, no preset-local settings
    PinnedBytes program; // getCurrentProgramStateInformation
};

void setPlain(Processor& p, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        setPlainParameter(p, id, value);
}

void classicTaps(Processor& p)
{
    setPlain(p, { { "twelveTap", 0.0f }, { "delay", 31.0f }, { "depth", 77.0f }, { "speed", 12.5f },
                  { "feedback", 64.0f }, { "crossFeedback", 1.0f }, { "drift", 1.0f } });
}

void denseTaps(Processor& p)
{
    setPlain(p, { { "twelveTap", 1.0f }, { "width", 40.0f }, { "lowpass", 90.0f }, { "highpass", 17.0f },
                  { "inputFilterMode", 2.0f }, { "outputGrit", 33.0f }, { "gainCompensation", 0.0f } });
}

void customTaps(Processor& p)
{
    p.getCustomTapMap().setCustomTapMapActive(true);
    p.getCustomTapMap().setCustomTapPosition(1, 0.125f);
    p.getCustomTapMap().setCustomTapPosition(4, 0.8f);
    p.getCustomTapMap().setCustomTapLevel(2, 0.5f);
    p.getCustomTapMap().setCustomTapModulationPhase(3, 0.25f);
    p.getCustomTapMap().setCustomTapPolarityInverted(5, true);
    p.getCustomTapMap().setCustomTapMovementShape(6, 2);
    p.getCustomTapMap().setCustomTapMuted(7, true);
    p.getCustomTapMap().setCustomTapSpread(0.6f);
    p.getCustomTapMap().setCustomTapSkew(-0.3f);
    p.getCustomTapMap().setCustomTapJitter(0.2f);
}

void perSideOverrides(Processor& p)
{
    p.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 20.0f, false); // delay, left
    p.getMainSideControlStore().setMainSideControlValueForScope(1, 2, 99.0f, false); // depth, right
    p.getMainSideControlStore().setMainSideControlValueForScope(3, 1, 5.0f, false);  // feedback, left
    p.getMainSideControlStore().setMainSideControlValueForScope(4, 2, 70.0f, false); // width lane, right
}

void modulationRouted(Processor& p)
{
    setPlain(p, { { lfoParameterIds[0][lfoDest], 3.0f }, { lfoParameterIds[0][lfoDepth], 40.0f },
                  { lfoParameterIds[0][lfoWave], 2.0f }, { lfoParameterIds[2][lfoPage], 1.0f },
                  { lfoParameterIds[2][lfoDest], 2.0f }, { lfoParameterIds[2][lfoDepth], -25.0f },
                  { lfoSyncIds[2], 1.0f },
                  { envDestinationIds[0], 2.0f }, { envAmountIds[0], 50.0f },
                  { envDestinationIds[2], 4.0f }, { envAmountIds[2], -30.0f }, { envLfoTriggerIds[1], 1.0f },
                  { keyTrackParameterIds[0][0], 1.0f }, { keyTrackParameterIds[0][1], 1.0f },
                  { keyTrackParameterIds[0][2], 40.0f }, { keyTrackParameterIds[0][3], 90.0f },
                  { keyTrackParameterIds[3][0], 1.0f }, { keyTrackParameterIds[3][1], 3.0f },
                  { keyTrackExtendedParameterIds[3][1], 12.0f } });

    Access::midiControlMode(p).store(6);
    auto& lanes = Access::midiControlLanes(p);
    lanes[0] = { 1, 7, 9, 10.0f, 100.0f, 0.0f, 0 };
    lanes[2] = { 2, 74, 3, 0.0f, 127.0f, 120.0f, 5 };
}

void motionAndMorph(Processor& p)
{
    Access::putMotionLane(p, 0, "delay", { { 0.0f, 0.0f }, { 0.5f, 12.0f }, { 0.75f, -4.0f } });
    Access::putMotionLane(p, 1, "morphX", { { 0.1f, 3.0f }, { 0.9f, -8.0f } }, 4.0f);
    p.getMotionRecorder().setMotionMuted(true);

    setPlain(p, { { "delay", 10.0f }, { "mix", 60.0f } });
    p.getMorphCorners().writeMorphCornerToState(0, p.getMorphCorners().makeCurrentMorphCapture(), true);
    setPlain(p, { { "delay", 110.0f }, { "feedback", 90.0f } });
    p.getMorphCorners().writeMorphCornerToState(3, p.getMorphCorners().makeCurrentMorphCapture(), true);
    setPlain(p, { { "morphActive", 1.0f }, { "morphX", 20.0f }, { "morphY", 100.0f } });
}

void hostProgramSlots(Processor& p)
{
    Processor classic, custom;
    classicTaps(classic);
    customTaps(custom);
    setSlotState(p, 1, chunkOf(classic, false, false));
    setSlotState(p, 4, chunkOf(custom, false, true));
    p.changeProgramName(1, "Classic");
    p.changeProgramName(4, "Custom");
    p.changeProgramName(9, "Named only");
    denseTaps(p);
}

void locksAndProgramSelection(Processor& p)
{
    auto& locks = Access::randomLocks(p);
    for (size_t i : { 0u, 3u, 7u, 11u, 22u })
        locks[i] = true;
    Access::randomLocksEnabled(p) = true;
    p.getProgramBank().midiProgramChangeEnabled = false;
    p.getProgramBank().midiPresetNoteLoadingEnabled.store(true);
    p.getProgramBank().midiPresetNoteChannel.store(11);
    setPlain(p, { { "rndAmount", 0.3f }, { "rndSeed", 4242.0f } });
}

const PinnedPatch pinnedPatches[] {
    { "default", [](Processor&) {},
      { 20602, "ed7646b9d22e9ab5b81dadf61b1ff292367c832d1a1362c14355405afdb64be1" },
      { 8360, "ed751f8f8c631109e08deaf42a7140187a7671679280d483a809775709ab8932" },
      { 20602, "ed7646b9d22e9ab5b81dadf61b1ff292367c832d1a1362c14355405afdb64be1" } },
    { "classic taps", classicTaps,
      { 20602, "d174c90bbe09ab95c77be48102fa1206bfcd83363e064edcf8046d65c26f47d7" },
      { 8360, "d483de3705f2a57966f3c1ab00a1a2e71cb1cac2c2ba80cdd9eb5ea2c447a651" },
      { 20602, "d174c90bbe09ab95c77be48102fa1206bfcd83363e064edcf8046d65c26f47d7" } },
    { "dense taps", denseTaps,
      { 20604, "77f0748f89336bfd277f3c73f8ebd9cc6269d97cdb670b627b9d8e5fbcb9631e" },
      { 8361, "cbfa7412f30a9133fe014ccc7572adee5918ae65a77eb3e43771283731b6fb22" },
      { 20604, "77f0748f89336bfd277f3c73f8ebd9cc6269d97cdb670b627b9d8e5fbcb9631e" } },
    { "custom taps", customTaps,
      { 23582, "546a4c9f4bdc3e653319a1439a67dc2f40a4e61a861da48ef06cb11469b347d7" },
      { 9637, "b21be7abb82a6568cf030f13a53e6b1de9f767579293f52d937825e0e4e72828" },
      { 23582, "546a4c9f4bdc3e653319a1439a67dc2f40a4e61a861da48ef06cb11469b347d7" } },
    { "per-side overrides", perSideOverrides,
      { 20595, "b16718e23f94681de48988b29b04a903aaa2456ac2436dad5f262d830a5e7758" },
      { 8357, "852e52fc790b0373855cde8f6480309a15491ad36f4597579d275b4af78ab672" },
      { 20595, "b16718e23f94681de48988b29b04a903aaa2456ac2436dad5f262d830a5e7758" } },
    { "modulation routed", modulationRouted,
      { 20620, "501d32287bfc8175a985448c2f8de9864e7343c460e28f1db746c3907846852d" },
      { 8367, "cdd93920885409b5fa4d9481a7fe89fdd1a8de0e64e5fb8f4db93d852206b094" },
      { 20620, "501d32287bfc8175a985448c2f8de9864e7343c460e28f1db746c3907846852d" } },
    { "motion and morph", motionAndMorph,
      { 32998, "d025ba674460e476f075ef5183eba0cddedf10aa69a6ff71e02b1ecf9db5e3fb" },
      { 13672, "b960dbbe091e56a2537484ea52a6a9b70720b86a8cca1aafd90e862a94d83457" },
      { 32998, "d025ba674460e476f075ef5183eba0cddedf10aa69a6ff71e02b1ecf9db5e3fb" } },
    { "host program slots", hostProgramSlots,
      { 44760, "a784803d29f37f545f406996de358c71acac07451ce7908d924205f6cf5c1e16" },
      { 8361, "cbfa7412f30a9133fe014ccc7572adee5918ae65a77eb3e43771283731b6fb22" },
      { 44760, "a784803d29f37f545f406996de358c71acac07451ce7908d924205f6cf5c1e16" } },
    { "locks and program selection", locksAndProgramSelection,
      { 20614, "2f23f0a70a8b0a3d900b74985b8617b6b39ec8d8ab90e0d7d0ec4b394a3c4e45" },
      { 8362, "e031d3afa16924455b4d2745766d20442d35483cb9362af0f725b9ab2e184828" },
      { 20614, "2f23f0a70a8b0a3d900b74985b8617b6b39ec8d8ab90e0d7d0ec4b394a3c4e45" } },
};

void expectPinned(const char* patch, const char* form, const juce::MemoryBlock& block, const PinnedBytes& pinned)
{
    const auto hex = juce::SHA256(block).toHexString();
    EXPECT_TRUE(block.getSize() == pinned.bytes && hex == pinned.sha256)
        << patch << ", " << form << ": now { " << std::to_string(block.getSize()) << ", \"" << hex << "\" }";
}

//==============================================================================
using StateBytes = LocaleIndependentTest;

TEST_P(StateBytes, EveryPatchWritesThePinnedBytesInEachForm)
{
    for (const auto& patch : pinnedPatches)
    {
        Processor processor;
        processor.prepareToPlay(48000.0, 256);
        patch.setUp(processor);

        expectPinned(patch.name, "host", hostStateOf(processor), patch.host);
        expectPinned(patch.name, "preset", chunkOf(processor, false, false), patch.preset);
        juce::MemoryBlock program;
        processor.getCurrentProgramStateInformation(program);
        expectPinned(patch.name, "program", program, patch.program);
    }
}

TEST_P(StateBytes, WritingTwiceGivesTheSameBytes)
{
    for (const auto& patch : pinnedPatches)
    {
        Processor processor;
        processor.prepareToPlay(48000.0, 256);
        patch.setUp(processor);
        const auto first = hostStateOf(processor);
        EXPECT_EQ(hostStateOf(processor), first) << patch.name;
        EXPECT_EQ(chunkOf(processor, false, false), chunkOf(processor, false, false)) << patch.name;
    }
}

JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(StateBytes);
} // namespace
