#include "support/EngineTestSupport.h"
#include "support/GuardedAudioThread.h"

#include <gtest/gtest.h>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// The message thread randomises whole patches (every profile, split or not,
// with chaos and order) while the audio thread runs blocks. The blocks read
// every parameter and tap-map value the randomiser writes, and allocate nothing.
TEST(PatchRandomiserRace, RandomisingWhileAudioRuns)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "rndAmount", 0.9f);
    setPlainParameter(processor, "rndChaos", 0.5f);
    setPlainParameter(processor, "rndOrder", 0.4f);
    processor.prepareToPlay(48000.0, 128);

    constexpr int minimumBlocks = 200;
    GuardedAudioThread audio(processor, 128, minimumBlocks);

    int randomised = 0;
    for (int i = 0; i < 48 || audio.blocks() < minimumBlocks; ++i)
    {
        setPlainParameter(processor, "rndScope", static_cast<float>(i % 8));
        randomised += processor.getPatchRandomiser().randomisePatch(i % 3 == 0) ? 1 : 0;
        const auto sides = processor.getMainSideControlStore().getMainSideControlSnapshot();
        if (! std::isfinite(sides.sharedValues[0]))
            break;
    }
    audio.stop();

    EXPECT_EQ(audio.audioAllocations(), 0u);
    EXPECT_GE(audio.blocks(), minimumBlocks);
    EXPECT_GE(randomised, 48);
}
