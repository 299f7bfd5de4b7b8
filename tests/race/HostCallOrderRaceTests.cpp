// A host may save or restore the project from a thread of its own while its
// message thread prepares the processor again for another rate or releases it
// (a device change during an autosave): the state calls and the preparation
// share nothing unguarded, every saved chunk is a whole patch, and the blocks
// after the last preparation are finite.
#include "support/EngineTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace jorv::qnt::test;

TEST(HostCallOrderRace, StateCallsWhilePreparingAgain)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "delay", 31.0f);
    juce::MemoryBlock project;
    processor.getStateInformation(project);

    std::atomic<bool> done { false }, hostFinished { false };
    std::atomic<int> shortChunks { 0 };
    std::thread host([&]
    {
        for (int i = 0; ! done.load() || i < 20; ++i)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation(saved);
            if (saved.getSize() < 100)
                ++shortChunks;
            if (i % 3 == 2)
                processor.setStateInformation(project.getData(), (int) project.getSize());
        }
        hostFinished.store(true);
    });

    const double rates[] { 44100.0, 0.0, 384000.0, 8000.0, 1.0e6, 48000.0 };
    for (int round = 0; round < 30; ++round)
    {
        processor.prepareToPlay(rates[round % 6], round % 4 == 0 ? 0 : 64 << (round % 5));
        if (round % 5 == 4)
            processor.releaseResources();
        processor.reset();
        dispatchPendingMessages(); // the host thread's state calls take the message thread's turn
    }
    done.store(true);
    while (! hostFinished.load())
        dispatchPendingMessages();
    host.join();

    processor.prepareToPlay(48000.0, 256);
    for (int block = 0; block < 4; ++block)
    {
        const auto out = processConstant(processor, 256, 0.3f, -0.3f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(out.getSample(channel, i)));
    }
    EXPECT_EQ(shortChunks.load(), 0);
    EXPECT_FLOAT_EQ(processor.getValueTreeState().getRawParameterValue("delay")->load(), 31.0f);
}
