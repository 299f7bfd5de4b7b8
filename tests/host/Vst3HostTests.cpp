#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

TEST(Vst3Host, Placeholder) { SUCCEED(); }

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI init;
    return RUN_ALL_TESTS();
}
