// The editor preferences file: its exact text, when it is written, and how
// every key is read back (tolerant, key by key).
#include <gtest/gtest.h>

#include "editor/UiPreferences.h"
#include "plugin/state/ProgramBank.h"
#include "support/EditorFixture.h"
#include "support/ScopedEnvironment.h"

using namespace jorv::qnt::test;
using namespace jorv::qnt::ui;

namespace
{
// Builds the expected file line by line, so a comparison with it pins key order, indentation and
// punctuation as well as the values. The arguments are the three settings that the button tests
// change; the rest stay at their defaults.
juce::String defaultText(const juce::String& uiMode, const juce::String& page, int lfo)
{
    juce::StringArray lines { "{",
                              "  \"visualAccessibilityMode\": false,",
                              "  \"highContrastModulationCues\": false,",
                              "  \"presetSlideDurationMs\": 0,",
                              "  \"uiMode\": \"" + uiMode + "\",",
                              "  \"activeMode\": \"" + page + "\",",
                              "  \"selectedLfoIndex\": " + juce::String(lfo) + ",",
                              "  \"themeColours\": {" };
    // Walks allColourSlots in order and leaves the comma off the last entry, as JSON requires. A
    // new slot is picked up here by itself, but it also adds a line to the count of 23 expected
    // below.
    for (size_t i = 0; i < allColourSlots.size(); ++i)
        lines.add("    \"" + juce::String(colourSlotKey(allColourSlots[i])) + "\": \""
                  + hexStringForColour(colourForSlot(defaultThemePalette, allColourSlots[i])) + "\""
                  + (i + 1 < allColourSlots.size() ? "," : ""));
    lines.add("  }");
    lines.add("}");
    // joinIntoString puts CRLF between the lines but not after the last one, so the final line
    // break is added by hand.
    return lines.joinIntoString("\r\n") + "\r\n";
}

struct ReadResult
{
    // Starts from the struct's own defaults, so a key that is absent or refused shows up as the
    // default value in the checks.
    UiPreferences preferences;
    // Stays empty unless the text holds a usable themeColours object, which keeps "no theme given"
    // apart from "a theme equal to the default".
    std::optional<ThemePalette> theme;
    bool read = false;
};

ReadResult readText(const juce::String& text)
{
    ReadResult result;
    result.read = readUiPreferencesText(text, result.preferences, result.theme);
    return result;
}
} // namespace

TEST_F(EditorTest, OpeningAndClosingWritesNoPreferencesFile)
{
    openEditor();
    // One timer tick between opening and closing, so that a write made by the periodic refresh
    // would be caught as well.
    tickAt(nowMs + 33.0);
    closeEditor();
    EXPECT_FALSE(preferencesFile().exists());
}

TEST_F(EditorTest, AdvThenPerfWritesTheDefaultsInTwentyThreeCrlfLines)
{
    auto& e = openEditor();
    // Calls the button's handler directly, with no mouse event. This first choice already writes
    // the complete file, not just the key that changed.
    e.deepModeButton.onClick();
    EXPECT_EQ(preferencesText(), defaultText("deep", "taps", 0));

    e.playModeButton.onClick();
    const auto text = preferencesText();
    EXPECT_EQ(text, defaultText("play", "taps", 0));
    // The text ends in a line break, so splitting at "\n" yields one empty token too many, hence
    // the minus one. The 23 lines are 8 up to themeColours, 13 colours and 2 closing braces.
    EXPECT_EQ(juce::StringArray::fromTokens(text, "\n", {}).size() - 1, 23);
    EXPECT_FALSE(text.startsWithChar((juce::juce_wchar) 0xfeff));
}

TEST_F(EditorTest, TabsAndLfoButtonsWriteTheirChoice)
{
    auto& e = openEditor();
    e.deepModeButton.onClick();
    e.pageTabButtons[1].onClick();
    EXPECT_TRUE(preferencesText().contains("\"activeMode\": \"lfo\","));
    e.lfoSelectButtons[3].onClick();
    // The comma belongs to the match: without it, 30 would pass for 3.
    EXPECT_TRUE(preferencesText().contains("\"selectedLfoIndex\": 3,"));
    EXPECT_EQ(e.selectedLfoIndex, 3);
}

TEST_F(EditorTest, ASecondEditorShowsWhatTheFirstSaved)
{
    auto& first = openEditor();
    first.deepModeButton.onClick();
    first.pageTabButtons[3].onClick();
    first.lfoSelectButtons[5].onClick();
    // The first editor is closed before the second opens, so the choices can't be read from a live
    // editor and have to come from what was kept.
    closeEditor();

    auto& second = openEditor();
    EXPECT_EQ(second.uiMode, Editor::deepUiMode);
    EXPECT_EQ(second.activeMode, Editor::xyMode);
    EXPECT_EQ(second.selectedLfoIndex, 5);
    // Checks that the restored page reaches the layout too, not just the mode fields: page 3 shows
    // the morph panel and hides the play surface's creature panel.
    EXPECT_TRUE(second.morphPanel->isVisible());
    EXPECT_FALSE(second.creaturePanel->isVisible());
}

TEST_F(EditorTest, AThemeInTheFileBecomesTheCurrentPalette)
{
    writePreferences("{ \"themeColours\": { \"text\": \"#80d6a6\" } }");
    // The current palette outlives an editor, so a different one is set first. Slots the file
    // doesn't name must come out as the default, not as neon.
    setCurrentPalette(neonThemePalette);
    openEditor();
    auto expected = defaultThemePalette;
    colourForSlot(expected, ColourSlot::text) = juce::Colour(0xff80d6a6);
    EXPECT_EQ(currentPalette(), expected);
}

TEST_F(EditorTest, AFileWithoutThemeLeavesThePaletteAnEarlierEditorSet)
{
    writePreferences("{ \"uiMode\": \"deep\" }");
    // With no themeColours key there is nothing to apply, so ocean must survive the opening, while
    // uiMode from the same file still takes effect.
    setCurrentPalette(oceanThemePalette);
    auto& e = openEditor();
    EXPECT_EQ(currentPalette(), oceanThemePalette);
    EXPECT_EQ(e.uiMode, Editor::deepUiMode);
}

TEST_F(EditorTest, AGlideTimeFromTheFileReachesTheProcessor)
{
    writePreferences("{ \"presetSlideDurationMs\": 500 }");
    auto& e = openEditor();
    EXPECT_EQ(e.presetSlideDurationMs, 500);
    // The editor's copy alone isn't enough: the program bank must hold the same duration.
    EXPECT_EQ(processor.getProgramBank().getPresetSlideDurationMs(), 500);
}

TEST_F(EditorTest, AnUnreadableFileLeavesEverySettingAtItsStart)
{
    // In turn: an empty file, text that isn't JSON, valid JSON of the wrong kind (an array and a
    // string), and an object cut off after its key.
    for (const auto* text : { "", "not json", "[1, 2]", "\"deep\"", "{ \"uiMode\": " })
    {
        writePreferences(text);
        auto& e = openEditor();
        EXPECT_EQ(e.uiMode, Editor::playUiMode) << text;
        EXPECT_EQ(e.activeMode, Editor::tapsMode) << text;
        EXPECT_FALSE(e.visualAccessibilityMode) << text;
        EXPECT_EQ(currentPalette(), defaultThemePalette) << text;
    }
}

TEST(UiPreferencesReading, EachKeyIsReadOnItsOwn)
{
    struct Case
    {
        const char* text;
        // Expected values after the read. A row that doesn't touch a setting lists its default:
        // glide 0, uiMode 1 (play), page 0 (taps), LFO 0.
        int glide, uiMode, page, lfo;
        bool visual;
    };
    // An unlisted glide such as 300 becomes 0, not the nearby 250, while LFO numbers are clamped:
    // 9 gives 5 and -1 gives 0. Numbers in quotes are accepted. Case is ignored in names, but
    // spaces are trimmed just for pages: " Morph " gives 3, while " deep" falls back to play. When
    // both visual keys are present, visualAccessibilityMode decides.
    const Case cases[] {
        { "{\"presetSlideDurationMs\": 300}", 0, 1, 0, 0, false },
        { "{\"presetSlideDurationMs\": 250}", 250, 1, 0, 0, false },
        { "{\"presetSlideDurationMs\": \"1000\"}", 1000, 1, 0, 0, false },
        { "{\"selectedLfoIndex\": 9}", 0, 1, 0, 5, false },
        { "{\"selectedLfoIndex\": -1}", 0, 1, 0, 0, false },
        { "{\"selectedLfoIndex\": \"4\"}", 0, 1, 0, 4, false },
        { "{\"uiMode\": \"DEEP\"}", 0, 2, 0, 0, false },
        { "{\"uiMode\": \" deep\"}", 0, 1, 0, 0, false },
        { "{\"uiMode\": \"main\"}", 0, 0, 0, 0, false },
        { "{\"uiMode\": \"Play\"}", 0, 1, 0, 0, false },
        { "{\"activeMode\": \" Morph \"}", 0, 1, 3, 0, false },
        { "{\"activeMode\": \"help\"}", 0, 1, 0, 0, false },
        { "{\"activeMode\": \"KTRACK\"}", 0, 1, 4, 0, false },
        { "{\"activeMode\": \"random\"}", 0, 1, 5, 0, false },
        { "{\"activeMode\": \"nowhere\"}", 0, 1, 0, 0, false },
        { "{\"highContrastModulationCues\": true}", 0, 1, 0, 0, true },
        { "{\"visualAccessibilityMode\": false, \"highContrastModulationCues\": true}", 0, 1, 0, 0, false },
        { "{\"visualAccessibilityMode\": 1}", 0, 1, 0, 0, true },
        // A bad value of one key leaves the others alone.
        { "{\"presetSlideDurationMs\": [1], \"uiMode\": \"deep\", \"selectedLfoIndex\": 2}", 0, 2, 0, 2, false },
    };
    for (const auto& c : cases)
    {
        const auto result = readText(c.text);
        // A bad value isn't a failed read: the call still returns true and that one setting falls
        // back.
        EXPECT_TRUE(result.read) << c.text;
        EXPECT_EQ(result.preferences.presetSlideDurationMs, c.glide) << c.text;
        EXPECT_EQ(result.preferences.uiMode, c.uiMode) << c.text;
        EXPECT_EQ(result.preferences.activeMode, c.page) << c.text;
        EXPECT_EQ(result.preferences.selectedLfoIndex, c.lfo) << c.text;
        EXPECT_EQ(result.preferences.visualAccessibilityMode, c.visual) << c.text;
        EXPECT_FALSE(result.theme.has_value()) << c.text;
    }
}

TEST(UiPreferencesReading, ThemeColoursStartFromTheDefaultPalette)
{
    // One good colour and two bad ones, a name and a number. The bad ones keep their default
    // colour and don't discard the theme.
    const auto result = readText("{\"themeColours\": {\"text\": \"#80d6a6\", \"warning\": \"red\", \"surface\": 12}}");
    ASSERT_TRUE(result.theme.has_value());
    auto expected = defaultThemePalette;
    colourForSlot(expected, ColourSlot::text) = juce::Colour(0xff80d6a6);
    EXPECT_EQ(*result.theme, expected);

    EXPECT_FALSE(readText("{\"themeColours\": \"#80d6a6\"}").theme.has_value());
    // Valid JSON whose root isn't an object counts as unreadable.
    EXPECT_FALSE(readText("[]").read);
}

TEST(UiPreferencesWriting, VisualAccessWritesBothKeysAndAnUnknownPageAsTaps)
{
    UiPreferences preferences;
    preferences.visualAccessibilityMode = true;
    // Page 9 has no name and is written as "taps". uiMode 0 is written as "deep", so it would read
    // back as 2. The LFO index is written unclamped as -1; the clamping happens on reading.
    preferences.activeMode = 9;
    preferences.uiMode = 0;
    preferences.selectedLfoIndex = -1;
    const auto text = uiPreferencesText(preferences, defaultThemePalette);
    EXPECT_TRUE(text.contains("  \"visualAccessibilityMode\": true,\r\n  \"highContrastModulationCues\": true,\r\n"));
    EXPECT_TRUE(text.contains("\"activeMode\": \"taps\","));
    EXPECT_TRUE(text.contains("\"uiMode\": \"deep\","));
    EXPECT_TRUE(text.contains("\"selectedLfoIndex\": -1,"));

    // What is written reads back as it was.
    UiPreferences back;
    std::optional<ThemePalette> theme;
    // These values differ from the defaults that back starts with, so a key lost in writing or
    // reading would show.
    preferences.activeMode = 4;
    preferences.selectedLfoIndex = 2;
    preferences.uiMode = 2;
    preferences.presetSlideDurationMs = 100;
    ASSERT_TRUE(readUiPreferencesText(uiPreferencesText(preferences, emberThemePalette), back, theme));
    EXPECT_EQ(back.activeMode, 4);
    EXPECT_EQ(back.selectedLfoIndex, 2);
    EXPECT_EQ(back.uiMode, 2);
    EXPECT_EQ(back.presetSlideDurationMs, 100);
    EXPECT_TRUE(back.visualAccessibilityMode);
    ASSERT_TRUE(theme.has_value());
    EXPECT_EQ(*theme, emberThemePalette);
}

TEST(UiPreferencesLocation, TheEnvironmentVariableRedirectsTheFile)
{
    {
        // The leading "~/" must resolve to the home directory. The inner blocks end each override
        // before the next one starts.
        ScopedEnvironmentVariable variable(jorv::qnt::support::uiPreferencesFileOverrideVariable, std::string("~/x/prefs.json"));
        EXPECT_EQ(jorv::qnt::support::uiPreferencesFile(),
                  juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("x/prefs.json"));
    }
    {
        // A value of nothing but spaces counts as not set, so the usual file name returns. Just
        // the name is compared, since the folder depends on the machine.
        ScopedEnvironmentVariable variable(jorv::qnt::support::uiPreferencesFileOverrideVariable, std::string("   "));
        EXPECT_EQ(jorv::qnt::support::uiPreferencesFile().getFileName(), "JorvQNT-ui.json");
    }
}
