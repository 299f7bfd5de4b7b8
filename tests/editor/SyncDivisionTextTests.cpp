// What DELAY and SPEED show and accept while SYNC is on: the division names,
// the rows each value picks (halves to even, as the processor plays them),
// and the typed divisions and words read back, in either locale.
#include <gtest/gtest.h>

#include "editor/SyncDivisionTexts.h"
#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/TempoGrids.h"
#include "support/DecimalCommaLocale.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
namespace ui = jorv::qnt::ui;
using jorv::qnt::test::LocaleIndependentTest;

// The division names in row order, written out from the grids' definition.
const std::array<const char*, 20> delayLabels { "1/4096", "1/2048", "1/1024T", "1/2048D", "1/1024", "1/512T", "1/1024D",
                                                "1/512",  "1/256T", "1/512D",  "1/256",   "1/128T", "1/256D", "1/128",
                                                "1/64T",  "1/128D", "1/64",    "1/32T",   "1/64D",  "1/32" };
const std::array<const char*, 33> speedLabels { "16/1",  "8/1D",  "8/1",   "4/1D",  "8/1T",  "4/1",   "2/1D",  "4/1T",  "2/1",
                                                "1/1D",  "2/1T",  "1/1",   "1/2D",  "1/1T",  "1/2",   "1/4D",  "1/2T",  "1/4",
                                                "1/8D",  "1/4T",  "1/8",   "1/16D", "1/8T",  "1/16",  "1/32D", "1/16T", "1/32",
                                                "1/64D", "1/32T", "1/64",  "1/64T", "1/128", "1/128T" };

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

class SyncDivisionTexts : public LocaleIndependentTest
{
};
} // namespace

TEST_P(SyncDivisionTexts, ValuesNameTheirDivisions)
{
    struct Case
    {
        double value;
        const char* delay;
        const char* speed;
    };
    // delay row = nearest(v x 19/127), speed row = nearest(v x 32/127); speed
    // at 0 and below is "OFF"; a value that is not finite counts as 0.
    const Case cases[] {
        { 0.0, "1/4096", "OFF" },    { 1.0, "1/4096", "16/1" },    // 0.15 -> 0; 0.25 -> 0
        { 38.0, "1/1024D", "2/1T" }, { 54.0, "1/256T", "1/2" },    // 5.69 -> 6, 9.57 -> 10; 8.08 -> 8, 13.61 -> 14
        { 127.0, "1/32", "1/128T" }, { 500.0, "1/32", "1/128T" }, { -3.0, "1/4096", "OFF" },
        { notANumber, "1/4096", "16/1" }, { infinity, "1/4096", "16/1" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ui::delayDivisionText(c.value), c.delay) << c.value;
        EXPECT_EQ(ui::speedDivisionText(c.value), c.speed) << c.value;
    }
}

// Every row's share of the range: its own name comes back from the value its
// name parses to, and the row the processor plays for that value is the row named.
TEST_P(SyncDivisionTexts, EachDivisionReadsBackToItself)
{
    for (size_t row = 0; row < delayLabels.size(); ++row)
    {
        const float value = ui::delayDivisionValueFromText(delayLabels[row], 50.0f);
        EXPECT_EQ(value, (float) row * (127.0f / 19.0f)) << delayLabels[row];
        EXPECT_EQ(ui::delayDivisionText(value), delayLabels[row]);
        EXPECT_EQ(jorv::qnt::mapping::delaySyncRow(value), (int) row);
    }
    for (size_t row = 0; row < speedLabels.size(); ++row)
    {
        const float value = ui::speedDivisionValueFromText(speedLabels[row], 50.0f);
        EXPECT_FLOAT_EQ(value, (float) row * 127.0f / 32.0f) << speedLabels[row];
        // The first row's value is 0, which shows "OFF"; the row itself starts just above.
        EXPECT_EQ(ui::speedDivisionText(row == 0 ? 0.001f : value), speedLabels[row]);
        EXPECT_EQ(jorv::qnt::mapping::rateRow(value), (int) row);
    }
}

// Whatever value the controls hold, the name is the division the processor plays.
TEST_P(SyncDivisionTexts, TheNameIsTheRowThatPlays)
{
    for (int i = 1; i <= 127 * 400; ++i)
    {
        const float v = (float) i / 400.0f;
        ASSERT_EQ(ui::delayDivisionText(v), delayLabels[(size_t) jorv::qnt::mapping::delaySyncRow(v)]) << v;
        ASSERT_EQ(ui::speedDivisionText(v), speedLabels[(size_t) jorv::qnt::mapping::rateRow(v)]) << v;
    }
}

TEST_P(SyncDivisionTexts, TypedDelayTexts)
{
    struct Case
    {
        const char* text;
        float expected;
    };
    constexpr float current = 33.0f;
    const Case cases[] {
        { "1/32", 126.99999237060546875f }, // 19 x float(127/19), just below 127
        { " 1/4096 ", 0.0f },
        { "1/256t", 8.0f * (127.0f / 19.0f) },
        { "1/2048D", 3.0f * (127.0f / 19.0f) },
        { "1/16", 19.0f * (127.0f / 19.0f) },   // longer than the grid: its longest row
        { "1/8192", 0.0f },                     // shorter: its shortest
        { "1/2800", 127.0f / 19.0f },          // nearer 1/2048 on a log scale, nearer 1/4096 on a linear one
        { "54", 54.0f },
        { "54.5", 54.5f },
        { "200", 127.0f },
        { "fast", current },
        { "54,5", current },
        { "", current },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::delayDivisionValueFromText(c.text, current), c.expected) << c.text;
    EXPECT_LT(ui::delayDivisionValueFromText("1/32", current), 127.0f);
}

TEST_P(SyncDivisionTexts, TypedSpeedTexts)
{
    struct Case
    {
        const char* text;
        float expected;
    };
    constexpr float current = 44.0f;
    const Case cases[] {
        { "stop", 0.0f },         { " Stopped ", 0.0f }, { "OFF", 0.0f },       { "1/4", 17.0f * 3.96875f },
        { "1/128T", 127.0f },     { "16/1", 0.0f },      { "1/8D", 18.0f * 3.96875f },
        { "64", 64.0f },          { "64.25", 64.25f },   { "never", current },  { "", current },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ui::speedDivisionValueFromText(c.text, current), c.expected) << c.text;
}

JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(SyncDivisionTexts);
