// The editor's connection to the processor: what it reads comes from the
// processor's latest block, and what it writes reaches the processor's own
// state (not a copy, not a neighbouring reading such as the other meter).
#include <gtest/gtest.h>

#include "plugin/core/EditorConnection.h"
#include "plugin/core/JorvQNTProcessor.h"
#include "support/EngineTestSupport.h"

#include <functional>

namespace
{
using namespace jorv::qnt;
using namespace jorv::qnt::test;

TEST(EditorConnection, ReadingsComeFromTheLatestBlock)
{
    JorvQNTAudioProcessor processor;
    auto& connection = processor.getEditorConnection();
    setPlainParameter(processor, "mix", 0.0f);        // the dry signal only
    setPlainParameter(processor, "outputGain", 0.0f); // muted: the output meter stays at 0
    connection.setManualTempoBpm(97.0);               // no play head: the manual tempo plays
    processor.prepareToPlay(48000.0, 64);
    // The right channel is fed a negative constant so that the meter check below also shows that
    // levels are magnitudes: -0.25 must read as 0.25.
    for (int block = 0; block < 3; ++block)
        processConstant(processor, 64, 0.5f, -0.25f);

    EXPECT_EQ(connection.getEngineSampleRate(), 48000.0);
    EXPECT_EQ(connection.getAudioBlockCounter(), 3);
    EXPECT_FLOAT_EQ(connection.getCurrentBpm(), 97.0f);

    // The input meter reads the input through the default input gain (85: 0 dB within 0.1 dB).
    const auto input = connection.getInputLevelMeter();
    // A gain error of 0.1 dB is about 1.2 percent, or 0.006 at a level of 0.5, so the tolerance of
    // 0.01 leaves room for it.
    EXPECT_NEAR(input.left, 0.5f, 0.01f);
    EXPECT_NEAR(input.right, 0.25f, 0.01f);
    const auto output = connection.getOutputLevelMeter();
    // Exactly 0 while the input meter reads 0.5 and 0.25, so swapped meters would fail both pairs
    // of checks.
    EXPECT_EQ(output.left, 0.0f);
    EXPECT_EQ(output.right, 0.0f);
}

// One write made through the connection, paired with a check that looks at the processor directly.
// The check must be false on a new processor, otherwise the case could pass without the write
// doing anything.
struct WriteCase
{
    const char* name;
    std::function<void(EditorConnection&)> write;
    std::function<bool(JorvQNTAudioProcessor&)> processorShowsIt;
};

TEST(EditorConnection, WritesReachTheProcessor)
{
    const WriteCase cases[] {
        { "dry audition on", [](EditorConnection& c) { c.setDryAuditionEnabled(true); },
          [](JorvQNTAudioProcessor& p) { return p.getAudioEngine().isDryAuditionEnabled(); } },
        { "editor showing modulation", [](EditorConnection& c) { c.setEditorShowingModulation(true); },
          [](JorvQNTAudioProcessor& p) { return p.getAudioEngine().isEditorShowingModulation(); } },
        { "manual tempo 97", [](EditorConnection& c) { c.setManualTempoBpm(97.0); },
          [](JorvQNTAudioProcessor& p) { return p.getAudioEngine().getManualTempoBpm() == 97.0; } },
        { "depth to 33", [](EditorConnection& c) { c.setParameterPlainValue("depth", 33.0f, false); },
          [](JorvQNTAudioProcessor& p) { return p.getValueTreeState().getRawParameterValue("depth")->load() == 33.0f; } },
        { "wet flush asked for", [](EditorConnection& c) { c.raiseWetFlushRequest(1); },
          [](JorvQNTAudioProcessor& p) { return p.getAudioEngine().getWetFlushRequest() == 1; } },
        { "manual tempo 133.5 in the state", [](EditorConnection& c) { c.storeManualTempoInState(133.5); },
          [](JorvQNTAudioProcessor& p) {
              // A var holding the text "133.5" would also convert to the right number, so the
              // stored type is checked before the value.
              const auto stored = p.getValueTreeState().state.getProperty("manualTempoBpm");
              return stored.isDouble() && (double) stored == 133.5;
          } },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case keeps an earlier write from satisfying a later check. A
        // case that already holds beforehand ends the whole test, while a write that fails to
        // arrive lets the remaining cases run.
        JorvQNTAudioProcessor processor;
        ASSERT_FALSE(c.processorShowsIt(processor)) << c.name << ": already so before the write";
        c.write(processor.getEditorConnection());
        EXPECT_TRUE(c.processorShowsIt(processor)) << c.name;
    }
}

TEST(EditorConnection, HandsOutTheProcessorsOwnStateAndUndo)
{
    JorvQNTAudioProcessor processor;
    auto& connection = processor.getEditorConnection();
    // Addresses are compared, so a copy with equal contents would not pass.
    EXPECT_EQ(&connection.getValueTreeState(), &processor.getValueTreeState());
    EXPECT_EQ(&connection.getUndoManager(), &processor.getUndoManager());
}

TEST(EditorConnection, InitialiseSoundReturnsAnEditedParameterToItsDefault)
{
    JorvQNTAudioProcessor processor;
    auto& delay = *processor.getValueTreeState().getParameter("delay");
    const float defaultPlain = delay.convertFrom0to1(delay.getDefaultValue());
    // Picks a value at least 50 away from the default whatever that is: a default of 60 gives 110,
    // and one of 61 gives 10.
    const float edited = defaultPlain > 60.0f ? 10.0f : 110.0f;
    setPlainParameter(processor, "delay", edited);
    // Without proof that the edit arrived, the last check would pass on a parameter that had never
    // left its default.
    ASSERT_EQ(processor.getValueTreeState().getRawParameterValue("delay")->load(), edited);

    processor.getEditorConnection().initialiseSound();
    EXPECT_EQ(processor.getValueTreeState().getRawParameterValue("delay")->load(), defaultPlain);
}
} // namespace
