// What a typed caption text says: the side word wherever it stands, the text
// left for the value reader, and the synced delay and speed readers.
#include <gtest/gtest.h>

#include "editor/JorvQNTEditor.h"
#include "editor/TypedCaptionText.h"

#include <optional>

TEST(TypedCaptionText, TheFirstSideWordNamesTheScope)
{
    struct Case
    {
        const char* typed;
        int currentScope, expected;
    };
    const Case cases[] {
        { "30 L", 0, 1 },       { "L 30", 2, 1 },        { "left 5", 0, 1 },      { "30 right", 0, 2 },
        { "5 ms R", 1, 2 },     { "LINK 30", 2, 0 },     { "LR", 1, 0 },          { "L+R", 2, 0 },
        { "l+r 12", 1, 0 },     { "BOTH", 1, 0 },        { "MID", 2, 0 },         { "CENTRE", 1, 0 },
        { "center 4", 2, 0 },   { "30", 2, 2 },          { "1/16T", 1, 1 },       { "30", 0, 0 },
        { "DELAY 30 L", 0, 1 }, { "LEFTY 30", 2, 2 },    { "LATE 3", 2, 2 },      { "30 R L", 0, 2 },
        { "30", -4, 0 },        { "30", 9, 2 },          { "", 1, 1 },            { "RL 3", 1, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(JorvQNTAudioProcessorEditor::customTapScopeFromText(c.typed, c.currentScope), c.expected)
            << "\"" << c.typed << "\" from scope " << c.currentScope;
}

TEST(TypedCaptionText, TheValueTextLosesOnlyTheSideWord)
{
    const std::pair<const char*, const char*> cases[] {
        { "1/64T R", "1/64T" }, { "L -6 dB", "-6 dB" }, { "DELAY 30 L", "DELAY 30" },
        { " stop ", "stop" },   { "-inf", "-inf" },     { "LINK", "" },
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(jorv::qnt::ui::textWithoutScopeWord(typed), juce::String(expected)) << typed;
}

TEST(TypedCaptionText, SyncedDelayLandsOnItsGridRow)
{
    // Rows of the synced delay grid, shortest first, sit 127 / 19 apart:
    // 1/4096 row 0, 1/64T row 14, 1/64 row 16, 1/64D row 18, 1/32 row 19.
    const double rowStep = 127.0 / 19.0;
    const std::pair<const char*, std::optional<float>> cases[] {
        { "1/64D", (float) (18 * rowStep) }, { "1/64T", (float) (14 * rowStep) }, { "1/64", (float) (16 * rowStep) },
        { "1/32", 127.0f },                  { "1/4", 127.0f },                   { "1/4096", 0.0f },
        { "1/8192", 0.0f },                  { "40", 40.0f },                     { "1/1024T", (float) (2 * rowStep) },
        { "fast", std::nullopt },            { "0/4", std::nullopt },             { "", std::nullopt },
    };
    for (const auto& [typed, expected] : cases)
    {
        const auto value = jorv::qnt::ui::syncedDelayValueFromText(typed);
        ASSERT_EQ(value.has_value(), expected.has_value()) << typed;
        if (expected)
            EXPECT_NEAR(*value, *expected, 0.006f) << typed;
    }
}

TEST(TypedCaptionText, SyncedSpeedStopsOrLandsOnItsRate)
{
    // Without the off position the 33 rate rows spread evenly over 0..127:
    // row r is r * 127 / 32; 1/16T is row 25, 16/1 row 0, 1/128T row 32.
    const std::pair<const char*, std::optional<float>> cases[] {
        { "stop", 0.0f },          { "OFF", 0.0f },     { "Stopped", 0.0f },
        { "1/16T", 25 * 127.0f / 32.0f }, { "16/1", 0.0f }, { "1/128T", 127.0f },
        { "38", 38.0f },           { "run", std::nullopt },
    };
    for (const auto& [typed, expected] : cases)
    {
        const auto value = jorv::qnt::ui::syncedSpeedValueFromText(typed);
        ASSERT_EQ(value.has_value(), expected.has_value()) << typed;
        if (expected)
            EXPECT_NEAR(*value, *expected, 0.01f) << typed;
    }
}
