/*
 * Constructs the processor directly, then checks its reported identity.
 */
#include "plugin/core/JorvQNTProcessor.h"

#include <gtest/gtest.h>

TEST(ProcessorSmoke, ConstructsWithAllParameters)
{
    JorvQNTAudioProcessor processor;
    // Exact match, so adding or removing parameters requires updating 194.
    EXPECT_EQ(processor.getParameters().size(), 194);
    EXPECT_EQ(processor.getName(), "jorvQNT");
}
