/*
 * Checks how each blob axis gets, keeps and restores the ID of the parameter it controls. The
 * tests write through the audio engine's setter or a serialised state, then compare the property
 * in the state tree with the expected ID. Axis index 0 goes with blobLeftX, 1 with blobLeftY and 3
 * with blobRightY. An ID that isn't accepted falls back to the default of its axis, so the
 * expected strings depend on the axis used.
 */
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Processor = JorvQNTAudioProcessor;

namespace
{
// Reads the property straight from the state tree, not through the engine's getter, so a test sees
// the stored text itself. A missing property comes back as an empty string.
juce::String storedTarget(Processor& processor, const char* property)
{
    return processor.getValueTreeState().state.getProperty(property).toString();
}
} // namespace

TEST(BlobControlTargets, AcceptanceRule)
{
    Processor processor;
    struct Case
    {
        const char* id;
        bool accepted;
    };
    // Surrounding spaces are ignored but case counts: " mix " passes and "Delay" fails. An LFO's
    // speed, phase, depth and interlace can be targets; its wave, page and mult can't.
    const Case cases[] {
        { "none", true }, { "delayLeft", true }, { "laneRight", true }, { "customTapSkewLeft", true },
        { "mix", true }, { " mix ", true }, { "morphY", true }, { "lfo1Speed", true }, { "lfo6Phase", true }, { "lfo3Depth", true },
        { "lfo1Wave", false }, { "lfo2Page", false }, { "lfo4Mult", false }, { "lfo5Interlace", true }, { "Delay", false }, { "", false }, { "   ", false }, { "morphDepth", false },
        { "keyTrack1Page", false }, { "nonsense", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(processor.getAudioEngine().isBlobControlTargetIdValid(c.id), c.accepted) << "'" << c.id << "'";
}

TEST(BlobControlTargets, FreshProcessorHoldsTheDefaults)
{
    Processor processor;
    EXPECT_EQ(storedTarget(processor, "blobLeftX"), "depth");
    EXPECT_EQ(storedTarget(processor, "blobLeftY"), "speed");
    EXPECT_EQ(storedTarget(processor, "blobRightX"), "delay");
    EXPECT_EQ(storedTarget(processor, "blobRightY"), "feedback");
}

TEST(BlobControlTargets, RestoreNormalisesWhatWasStored)
{
    struct Case
    {
        juce::var stored;
        const char* expected;
    };
    const Case cases[] { { " mix ", "mix" }, { "Delay", "speed" }, { "", "speed" }, { "lfo1Wave", "speed" }, { "none", "none" },
                         { "customTapSpread", "customTapSpread" } };
    for (const auto& c : cases)
    {
        Processor source;
        auto tree = source.getValueTreeState().copyState();
        // Writing to the copied tree bypasses the setter, so the unnormalised text really reaches
        // the chunk.
        tree.setProperty("blobLeftY", c.stored, nullptr);
        const auto chunk = chunkOfTree(tree);
        Processor restored;
        restored.setStateInformation(chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ(storedTarget(restored, "blobLeftY"), c.expected) << c.stored.toString();
        EXPECT_EQ(restored.getAudioEngine().getBlobControlTargetId(1), c.expected);
        EXPECT_EQ(rawTreeOf(hostStateOf(restored)).getProperty("blobLeftY").toString(), c.expected);
    }
}

TEST(BlobControlTargets, SetterIsOneNamedUndoStepAndSkipsTheStoredValue)
{
    Processor processor;
    auto& undo = processor.getUndoManager();
    // Starts from an empty history, so the undo calls below meet only this test's steps.
    undo.clearUndoHistory();

    processor.getAudioEngine().setBlobControlTargetId(1, "none");
    EXPECT_EQ(storedTarget(processor, "blobLeftY"), "none");
    EXPECT_EQ(undo.getUndoDescription(), "Clear blob control");

    processor.getAudioEngine().setBlobControlTargetId(1, "lfo3Depth");
    EXPECT_EQ(undo.getUndoDescription(), "Assign blob control");
    processor.getAudioEngine().setBlobControlTargetId(1, " lfo3Depth "); // the stored value again: no step

    // Had the repeated ID added a step, this undo would leave "lfo3Depth" in place.
    undo.undo();
    EXPECT_EQ(storedTarget(processor, "blobLeftY"), "none");
    undo.undo();
    EXPECT_EQ(storedTarget(processor, "blobLeftY"), "speed");

    // An unaccepted ID assigns the axis default, not "none".
    processor.getAudioEngine().setBlobControlTargetId(1, "lfo1Wave");
    EXPECT_EQ(storedTarget(processor, "blobLeftY"), "speed");
}

TEST(BlobControlTargets, AxisIndexesOutOfRange)
{
    Processor processor;
    processor.getAudioEngine().setBlobControlTargetId(7, "width");
    EXPECT_EQ(storedTarget(processor, "blobRightY"), "width");
    // Writing to -1 lands on the last axis, as 7 does, while reading -1 below gives the first
    // axis.
    processor.getAudioEngine().setBlobControlTargetId(-1, "mix");
    EXPECT_EQ(storedTarget(processor, "blobRightY"), "mix");
    EXPECT_EQ(processor.getAudioEngine().getBlobControlTargetId(-1), "depth");
    EXPECT_EQ(processor.getAudioEngine().getBlobControlTargetId(9), "mix");
    EXPECT_EQ(processor.getAudioEngine().normalisedBlobControlTargetId(-4, "bogus"), "feedback");
}
