// Per-side overrides as heard: impulse responses of a still patch (no
// modulation depth, no shared feedback, fully wet, width 127) whose lanes,
// unless a test says otherwise, keep each engine on its own side.
#include "support/EngineTestSupport.h"
#include "support/ImpulseResponseMeasures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;

namespace
{
// Half a second at 48 kHz. The loop below works in whole blocks, so 47 blocks of 512 run and each
// channel returns 24064 samples.
constexpr int responseLength = 24000;

struct Setting
{
    const char* id;
    float value;
};

// Returns what each output channel plays after a one-sample impulse on the chosen inputs. Each
// call builds its own processor, so no tail from one response can leak into the next.
std::array<std::vector<float>, 2> impulseResponse(std::initializer_list<Setting> settings, bool leftIn, bool rightIn,
                                                  float activeLanes = 127.0f)
{
    JorvQNTAudioProcessor p;
    for (const auto& s : { Setting { "depth", 0.0f }, Setting { "feedback", 0.0f }, Setting { "width", 127.0f }, Setting { "mix", 127.0f } })
        setPlainParameter(p, s.id, s.value);
    // Applied after the four defaults, so a test can replace any of them, as the shared feedback
    // or the width.
    for (const auto& s : settings)
        setPlainParameter(p, s.id, s.value);
    // Control 4 is the lane, scope 1 the left side and scope 2 the right.
    p.getMainSideControlStore().setMainSideControlValueForScope(4, 1, activeLanes, false);
    p.getMainSideControlStore().setMainSideControlValueForScope(4, 2, activeLanes, false);
    p.prepareToPlay(48000.0, 512);
    processSilence(p, 512);

    std::array<std::vector<float>, 2> response;
    for (int start = 0; start < responseLength; start += 512)
    {
        juce::AudioBuffer<float> buffer(2, 512);
        buffer.clear();
        // Only the first block carries the impulse. Later blocks feed silence, so what they return
        // is the engine's own tail.
        if (start == 0)
        {
            buffer.setSample(0, 0, leftIn ? 1.0f : 0.0f);
            buffer.setSample(1, 0, rightIn ? 1.0f : 0.0f);
        }
        juce::MidiBuffer midi;
        p.processBlock(buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                response[(size_t) channel].push_back(buffer.getSample(channel, i));
    }
    return response;
}

double arrival(const std::vector<float>& response) { return energyWeightedArrival(response); }
double energyOf(const std::vector<float>& response, int from) { return energyFrom(response, (size_t) from); }

TEST(PerSideRender, EachSideHasItsOwnDelayAndIgnoresTheSharedOne)
{
    // Arrivals are in samples: 40 to 500 is about 0.8 to 10.4 ms, 800 to 2000 about 16.7 to 41.7
    // ms. The windows do not overlap, so swapped sides would fail.
    const auto split = impulseResponse({ { "delayLeft", 20.0f }, { "delayRight", 100.0f }, { "delayLeftEnabled", 1.0f },
                                         { "delayRightEnabled", 1.0f } }, true, true);
    EXPECT_GT(arrival(split[0]), 40.0);
    EXPECT_LT(arrival(split[0]), 500.0);
    EXPECT_GT(arrival(split[1]), 800.0);
    EXPECT_LT(arrival(split[1]), 2000.0);

    // Same sides, but the shared delay goes to 120. Any difference from the first pair means it
    // leaked into an overridden side.
    const auto moved = impulseResponse({ { "delay", 120.0f }, { "delayLeft", 20.0f }, { "delayRight", 100.0f },
                                         { "delayLeftEnabled", 1.0f }, { "delayRightEnabled", 1.0f } }, true, true);
    EXPECT_LT(largestDifference(moved[0], split[0]), 1.0e-4);
    EXPECT_LT(largestDifference(moved[1], split[1]), 1.0e-4);

    // Linked, both sides play the shared delay 54 (about 9 ms).
    const auto linked = impulseResponse({ { "delayLeft", 20.0f }, { "delayRight", 100.0f } }, true, true);
    // With the enable switches off, 20 and 100 must have no effect. At 9 ms the arrival is near
    // 432 samples, inside the 250 to 800 window.
    EXPECT_NEAR(arrival(linked[0]), arrival(linked[1]), 0.2 * arrival(linked[0]));
    EXPECT_GT(arrival(linked[0]), 250.0);
    EXPECT_LT(arrival(linked[0]), 800.0);
}

TEST(PerSideRender, PerSideFeedbackRingsOnOneEngineOnly)
{
    const auto response = impulseResponse({ { "feedbackLeft", 120.0f }, { "feedbackLeftEnabled", 1.0f } }, true, true);
    // The tail is measured from 100 ms on. The floor shows that the left side really rings before
    // the right is held to a thousandth of it.
    const double leftTail = energyOf(response[0], 4800);
    EXPECT_GT(leftTail, 1.0e-4);
    EXPECT_LT(energyOf(response[1], 4800), 1.0e-3 * leftTail);
}

// Width 127 alone sends each engine to the opposite side (its lanes are 0);
// both lanes active at 127 keep each engine on its own side whatever the width.
TEST(PerSideRender, FullWidthWithBothLanesActiveKeepsEachEngineOnItsSide)
{
    const auto own = impulseResponse({}, true, false);
    EXPECT_GT(energyOf(own[0], 16), 1.0e-3);
    // The silent side is measured from sample 0, so even an immediate leak counts against it.
    EXPECT_LT(energyOf(own[1], 0), 1.0e-6 * energyOf(own[0], 16));

    const auto fromRight = impulseResponse({}, false, true);
    EXPECT_LT(energyOf(fromRight[0], 0), 1.0e-6 * energyOf(fromRight[1], 16));

    // Lane 63.5 is the middle of 0 to 127, so a left-only impulse must reach the right output with
    // at least half the left's energy.
    const auto centred = impulseResponse({}, true, false, 63.5f);
    EXPECT_GT(energyOf(centred[1], 16), 0.5 * energyOf(centred[0], 16));
}

} // namespace
