#include "support/EditorFixture.h"

#include "plugin/core/StateIdentifiers.h"
#include "plugin/engine/MainSideControlStore.h"

#include <cmath>

namespace jorv::qnt::test
{
namespace
{
// The creature reads the real processor through the editor's connection:
// parameters, per-side values, the activity, the block counter, the
// bypassed path, the host's suspension and the mirrored stereo picture.
TEST_F(EditorTest, TheCreatureReadsTheProcessorThroughTheConnection)
{
    processor.prepareToPlay(48000.0, 128);
    auto& connection = processor.getEditorConnection();
    connection.setParameterPlainValue("delay", 100.0f, false);
    connection.setParameterPlainValue("mix", 64.0f, false);

    {
        CreaturePlayPanel panel(connection);
        EXPECT_NEAR(panel.coreValues[0], 100.0f, 0.01f);
        EXPECT_NEAR(panel.coreValues[3], 64.0f, 0.01f);
        EXPECT_NEAR(panel.leftCoreValues[0], 100.0f, 0.01f); // a linked side plays the shared value
        EXPECT_EQ(panel.readParameterPlainValue("laneLeft", -1.0f), connection.getMainSideControlStore().getMainSideControlSnapshot().leftValues[4]);
        EXPECT_EQ(panel.levelEnergy, 0.0f); // no block yet
        EXPECT_EQ(panel.lastAudioBlockCounter, 0);
        EXPECT_EQ(panel.mirrorSwap, 0.0f);
    }

    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer midi;
    for (int i = 0; i < 128; ++i)
    {
        buffer.setSample(0, i, 0.5f * std::sin(0.1f * (float) i));
        buffer.setSample(1, i, 0.5f * std::sin(0.13f * (float) i));
    }
    processor.processBlock(buffer, midi);
    processor.getValueTreeState().state.setProperty(stateid::stereoMirrorVisualSwappedProperty, true, nullptr);
    {
        CreaturePlayPanel panel(connection);
        EXPECT_GT(panel.levelEnergy, 0.05f);
        EXPECT_EQ(panel.lastAudioBlockCounter, 1);
        EXPECT_EQ(panel.mirrorSwap, 1.0f);
    }

    EXPECT_FALSE(connection.isAudioBypassed());
    processor.processBlockBypassed(buffer, midi);
    EXPECT_TRUE(connection.isAudioBypassed());
    EXPECT_FALSE(connection.isProcessingSuspended());
    processor.suspendProcessing(true);
    EXPECT_TRUE(connection.isProcessingSuspended());
    processor.suspendProcessing(false);
}
} // namespace
} // namespace jorv::qnt::test
