// The mapping from parameter IDs to motion targets and the rule for a valid target.
#include "plugin/core/JorvQNTProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Target = JorvQNTAudioProcessor::MotionTarget;

TEST(MotionTargets, ParameterIdsMapToTheirTargets)
{
    const JorvQNTAudioProcessor processor;
    struct Case
    {
        const char* id;
        Target expected;
    };
    // In the LFO entries primary is the LFO and secondary its column, both counted from 0 except
    // that columns start at 5: "lfo4Slew" gives 3 and 8. In kind 6 secondary is the side, 0 for
    // left and 1 for right. The other kinds leave it at -1.
    const std::vector<Case> cases {
        { "delay", { 1, 0, -1 } },
        { "outputGain", { 1, 11, -1 } },
        { "lfo1Speed", { 2, 0, 5 } },
        { "lfo4Slew", { 2, 3, 8 } },
        { "lfo6Phase", { 2, 5, 10 } },
        { "morphX", { 3, 0, -1 } },
        { "morphPerlinRoughness", { 3, 5, -1 } },
        { "envAmount3", { 4, 2, -1 } },
        { "envRelease", { 4, 7, -1 } },
        { "customTapSpread", { 5, 0, -1 } },
        { "customTapSkew", { 5, 1, -1 } },
        { "customTapSpreadRight", { 5, 3, -1 } },
        { "customTapSkewRight", { 5, 5, -1 } },
        { "delayLeft", { 6, 0, 0 } },
        { "feedbackRight", { 6, 3, 1 } },
        { "laneLeft", { 6, 4, 0 } },
        // Not motion-capable: discrete LFO columns, switches, other case, nothing.
        { "lfo3Page", { 0, -1, -1 } },
        { "lfo2Wave", { 0, -1, -1 } },
        { "delayLeftEnabled", { 0, -1, -1 } },
        { "syncMode", { 0, -1, -1 } },
        { "Delay", { 0, -1, -1 } },
        { "", { 0, -1, -1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const auto target = processor.motionTargetForParameterId(c.id);
        EXPECT_EQ(target.kind, c.expected.kind);
        EXPECT_EQ(target.primary, c.expected.primary);
        EXPECT_EQ(target.secondary, c.expected.secondary);
        // An ID counts as supported exactly when its lookup gives a kind other than 0, so the two
        // functions must stay in step.
        EXPECT_EQ(processor.isMotionTargetSupported(c.id), c.expected.kind != 0);
    }
}

// Read as unsigned, -1 becomes the largest value, so a single upper bound rejects negative indexes
// as well as those past the end.
TEST(MotionTargets, ValidityRuleComparesIndexesAsUnsigned)
{
    struct Case
    {
        Target target;
        bool valid;
    };
    // The rows sit on both sides of each limit. A secondary of -1 passes for kinds 1, 3, 4 and 5,
    // but not for kind 6, which needs a side.
    const std::vector<Case> cases {
        { { 1, 11, -1 }, true }, { { 1, 12, -1 }, false }, { { 1, -1, -1 }, false },
        { { 2, 5, 5 }, true }, { { 2, 5, 10 }, true }, { { 2, 0, 4 }, false }, { { 2, 0, 11 }, false }, { { 2, 6, 5 }, false },
        { { 3, 5, -1 }, true }, { { 3, 6, -1 }, false },
        { { 4, 7, -1 }, true }, { { 4, 8, -1 }, false },
        { { 5, 5, -1 }, true }, { { 5, 6, -1 }, false },
        { { 6, 4, 1 }, true }, { { 6, 5, 0 }, false }, { { 6, 0, 2 }, false }, { { 6, 0, -1 }, false },
        { { 0, 0, 0 }, false }, { { 7, 0, 0 }, false }, { { -1, 0, 0 }, false },
    };

    for (const auto& c : cases)
    {
        // Names the failing target by its three numbers, since these cases have no label.
        SCOPED_TRACE(testing::Message() << c.target.kind << "/" << c.target.primary << "/" << c.target.secondary);
        EXPECT_EQ(JorvQNTAudioProcessor::isMotionTargetValid(c.target), c.valid);
    }
}
} // namespace
