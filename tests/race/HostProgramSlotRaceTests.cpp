// Program names may be read and changed from any host thread while the message
// thread saves and restores the state: every chunk holds a whole name, never a torn one.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
namespace ids = jorv::qnt::stateid;

juce::String slotName(const juce::MemoryBlock& chunk, int slot)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(chunk.getData(), (int) chunk.getSize());
    const auto tree = xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
    const auto slots = tree.getChildWithName(ids::hostProgramSlotsType);
    for (const auto& child : slots)
        if ((int) child.getProperty(ids::hostProgramSlotIndexProperty, -1) == slot)
            return child.getProperty(ids::hostProgramSlotNameProperty).toString();
    return "<missing>";
}

TEST(HostProgramSlotRace, ChunksHoldWholeNamesWhileAnotherThreadRenames)
{
    JorvQNTAudioProcessor processor;
    // Long names, within the 64 characters a name may hold.
    const juce::String first = juce::String::repeatedString("first ", 10).trim();
    const juce::String second = juce::String::repeatedString("second ", 9).trim();
    processor.changeProgramName(5, first);

    std::atomic<bool> done { false };
    std::atomic<int> unexpectedNames { 0 };
    std::thread host([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            processor.changeProgramName(5, (i & 1) != 0 ? first : second);
            const auto name = processor.getProgramName(5);
            if (name != first && name != second)
                ++unexpectedNames;
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation(chunk);
        const auto name = slotName(chunk, 5);
        EXPECT_TRUE(name == first || name == second) << name.substring(0, 40);

        if (i % 10 == 0)
            processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
    }

    done = true;
    host.join();
    EXPECT_EQ(unexpectedNames.load(), 0);
}
} // namespace
