#include "support/EngineTestSupport.h"
#include "support/GuardedAudioThread.h"

#include <gtest/gtest.h>

#include <thread>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

// The audio thread publishes the modulation display block every block while
// the editor reads it, clears it and edits the LFO, Perlin and morph settings
// the block reads: no access may race, no read may mix two blocks, and the
// audio thread must not allocate.
TEST(ModulationSnapshotHandOver, PublishReadAndClearRaceFree)
{
    JorvQNTAudioProcessor processor;
    for (int lfo = 0; lfo < numLfos; ++lfo)
    {
        setPlainParameter(processor, lfoParameterIds[(size_t) lfo][lfoPage], 1.0f);
        setPlainParameter(processor, lfoParameterIds[(size_t) lfo][lfoDest], static_cast<float>(lfo));
        setPlainParameter(processor, lfoParameterIds[(size_t) lfo][lfoDepth], 100.0f);
    }
    setPlainParameter(processor, "morphActive", 1.0f);
    setPlainParameter(processor, "morphPerlinDepth", 90.0f);
    // The envelope follower and a key-track lane fill their fields too.
    setPlainParameter(processor, "envDest", 4.0f);
    setPlainParameter(processor, "envAmount", 20.0f);
    setPlainParameter(processor, "envThreshold", 10.0f);
    setPlainParameter(processor, "keyTrack1Page", 1.0f);
    processor.prepareToPlay(48000.0, 256);

    GuardedAudioThread audio(processor, 256, 300);

    int validSeen = 0;
    for (int i = 0; i < 3000 || audio.blocks() < 300; ++i)
    {
        const auto snapshot = processor.getAudioEngine().readModulationDisplayBlock();
        if (snapshot.valid)
        {
            ++validSeen;
            for (float output : snapshot.lfoOutputs)
                ASSERT_LE(std::fabs(output), 1.0f);
            ASSERT_EQ(snapshot.lfoPages[0], 1);
            ASSERT_GE(snapshot.envDetectorLevel, 0.0f);
            ASSERT_LE(snapshot.envDetectorLevel, 1.0f);
            ASSERT_EQ(snapshot.envDestinations[0], 4);
            ASSERT_EQ(snapshot.lastNoteNumber, -1) << "no note was played";
        }
        if (i % 500 == 0)
            processor.getAudioEngine().clearModulationSnapshot();
        if (i % 11 == 0)
            storeRawParameter(processor, "lfo1Speed", static_cast<float>(i % 128));
        if (i % 13 == 0)
            storeRawParameter(processor, "morphX", static_cast<float>(i % 128));
        if (i % 17 == 0)
            storeRawParameter(processor, "envThreshold", static_cast<float>(i % 128));
        if (i % 700 == 0)
            processor.getAudioEngine().requestKeyTrackReset();
        (void) processor.getEditorConnection().getTapDisplaySnapshot();
        std::this_thread::yield();
    }
    audio.stop();

    EXPECT_GT(validSeen, 0);
    EXPECT_EQ(audio.audioAllocations(), 0u);
}
