// How the editor reads a parameter's raw plain value: missing parameters,
// values a host or a corrupt state may leave (NaN, infinities, out of range)
// and the 0.5 line between a switch's off and on.
#include <gtest/gtest.h>

#include "editor/RawParameterReads.h"
#include "support/HostGestureProbe.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
using namespace jorv::qnt;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct ReadCase
{
    const char* parameterId;
    float stored; // written into "depth" before the read
    bool present;
    float rawValue; // when present; NaN compares as "is NaN"
    float finiteOrZero;
    bool switchOn;
};

TEST(EditorRawParameterReads, EachReadFollowsTheStoredValue)
{
    const ReadCase cases[] {
        { "noSuchParameter", 64.0f, false, 0.0f, 0.0f, false },
        { "depth", 0.0f, true, 0.0f, 0.0f, false },
        { "depth", 0.49f, true, 0.49f, 0.49f, false },
        { "depth", 0.5f, true, 0.5f, 0.5f, true },
        { "depth", 127.0f, true, 127.0f, 127.0f, true },
        { "depth", 300.0f, true, 300.0f, 300.0f, true }, // beyond the range: read as stored
        { "depth", -3.0f, true, -3.0f, -3.0f, false },
        { "depth", nan, true, nan, 0.0f, false },
        { "depth", inf, true, inf, 0.0f, false },
        { "depth", -inf, true, -inf, 0.0f, false },
    };

    test::OneParameterProcessor processor;
    const auto& state = processor.state;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.parameterId << " stored " << c.stored);
        state.getRawParameterValue("depth")->store(c.stored);

        const auto raw = ui::rawParameterValue(state, c.parameterId);
        ASSERT_EQ(raw.has_value(), c.present);
        if (c.present && std::isnan(c.rawValue))
            EXPECT_TRUE(std::isnan(*raw));
        else if (c.present)
            EXPECT_EQ(*raw, c.rawValue);

        EXPECT_EQ(ui::finiteRawValueOrZero(state, c.parameterId), c.finiteOrZero);
        EXPECT_EQ(ui::rawSwitchOn(state, c.parameterId), c.switchOn);
    }
}
} // namespace
