// The colour model: built-in palettes, the two process-wide palettes and the
// named colours bound to them, the "#RRGGBB" text form, and the contrast-safe
// display form with its worked palettes.
#include <gtest/gtest.h>

#include "editor/style/DisplayPalette.h"
#include "editor/style/ThemePalette.h"
#include "support/DecimalCommaLocale.h"
#include "support/ThemePaletteFixture.h"

#include <array>
#include <cstdint>

using namespace jorv::qnt;
using namespace jorv::qnt::ui;
using jorv::qnt::test::argb;

namespace
{
using Words = std::array<std::uint32_t, numColourSlots>;

// Formats each slot as an upper-case hex word so that a failed comparison prints both whole
// palettes side by side. Leading zeros are not padded, so 0x0A0C0D would print as "A0C0D"; the
// overload for Words drops them the same way, and the two formats have to stay identical for the
// comparisons to mean anything.
std::string wordsText(const ThemePalette& palette)
{
    std::string text;
    for (const auto& colour : palette.colours)
        text += juce::String::toHexString(static_cast<juce::int64>(colour.getARGB())).toUpperCase().toStdString() + " ";
    return text;
}

// The expected side of the comparison. The word is widened to 64 bits exactly as in the palette
// overload, so equal colours give equal text.
std::string wordsText(const Words& words)
{
    std::string text;
    for (auto word : words)
        text += juce::String::toHexString(static_cast<juce::int64>(word)).toUpperCase().toStdString() + " ";
    return text;
}

// The built-in palettes as the colours panel offers them, slot by slot.
struct BuiltInCase
{
    const char* name;
    // Points at the shared palette instead of holding a copy, so the test reads the object the
    // program itself uses.
    const ThemePalette* palette;
    // Indexed by ColourSlot value: position 0 is surface, 5 is text and 12 is rightBlob.
    Words words;
};

// DEF has to stay first, because the start-up test takes builtInCases[0] as the expected default
// palette.
const std::array<BuiltInCase, 4> builtInCases { {
    { "DEF", &defaultThemePalette,
      { 0xFF151718, 0xFF1F2223, 0xFF1E2121, 0xFF444947, 0xFF494F4B, 0xFFF2ECDC, 0xFF9A9F97, 0xFFEB6F5C, 0xFF191C1C,
        0xFF0A0C0D, 0xFF63B8EE, 0xFF80D6A6, 0xFFECBB5A } },
    { "NEON", &neonThemePalette,
      { 0xFF000000, 0xFF000000, 0xFF3B3695, 0xFF95FF00, 0xFF00E8B8, 0xFF7958FF, 0xFFAEFF7E, 0xFFFF2200, 0xFF000000,
        0xFF000000, 0xFF0060FF, 0xFF00FF7E, 0xFFE4FF00 } },
    { "OCEAN", &oceanThemePalette,
      { 0xFF101618, 0xFF162224, 0xFF13202A, 0xFF36727C, 0xFF3B8592, 0xFFE8F4EE, 0xFF8CA9A3, 0xFFFF7A68, 0xFF0B1012,
        0xFF05090B, 0xFF4CB5FF, 0xFF5DE0BA, 0xFFF0CF69 } },
    { "EMBER", &emberThemePalette,
      { 0xFF181413, 0xFF231C1A, 0xFF241B20, 0xFF7C5044, 0xFF8E5E4E, 0xFFF4EFE4, 0xFFB09888, 0xFFFF6842, 0xFF100D0C,
        0xFF090706, 0xFF70B7FF, 0xFF85DF96, 0xFFFFBD58 } },
} };
} // namespace

TEST(ThemePalette, BuiltInPalettesHoldTheirColoursInSlotOrder)
{
    for (const auto& row : builtInCases)
        EXPECT_EQ(wordsText(*row.palette), wordsText(row.words)) << row.name;
}

TEST(ThemePalette, SlotKeysAndCaptions)
{
    struct Row
    {
        ColourSlot slot;
        const char* key;
        const char* caption;
    };
    // A slot added without a row here leaves a zero-filled row at the end. Its slot value 0 then
    // differs from its index and the first check in the loop fails.
    const std::array<Row, numColourSlots> rows { {
        { ColourSlot::surface, "surface", "Surface" },
        { ColourSlot::editorPanel, "editorPanel", "Editor panel" },
        { ColourSlot::playPanel, "playPanel", "Play panel" },
        { ColourSlot::editorPanelEdge, "editorPanelEdge", "Editor edge" },
        { ColourSlot::playPanelEdge, "playPanelEdge", "Play edge" },
        { ColourSlot::text, "text", "Text" },
        { ColourSlot::mutedText, "mutedText", "Muted text" },
        { ColourSlot::warning, "warning", "Warning" },
        { ColourSlot::outerBackground, "outerBackground", "Outer background" },
        { ColourSlot::inkDetail, "inkDetail", "Ink detail" },
        { ColourSlot::leftBlob, "leftBlob", "Left blob" },
        { ColourSlot::linkedBlob, "linkedBlob", "Linked blob" },
        { ColourSlot::rightBlob, "rightBlob", "Right blob" },
    } };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The enum value doubles as the index into a palette's colours, so the numbering is part
        // of the contract and reordering the enum would move colours between slots.
        EXPECT_EQ(static_cast<size_t>(rows[i].slot), i);
        EXPECT_EQ(allColourSlots[i], rows[i].slot);
        EXPECT_STREQ(colourSlotKey(rows[i].slot), rows[i].key);
        EXPECT_STREQ(colourSlotCaption(rows[i].slot), rows[i].caption);
    }
}

// Runs first in its own process under ctest: nothing has touched the palettes yet.
TEST(ThemePalette, BothPalettesAndTheNamedColoursStartAtTheDefaults)
{
    EXPECT_EQ(wordsText(currentPalette()), wordsText(builtInCases[0].words));
    EXPECT_EQ(wordsText(currentDisplayPalette()), wordsText(builtInCases[0].words));

    struct Named
    {
        const char* name;
        // A reference, so the row reads the named colour itself and not a snapshot taken when the
        // table was built.
        const juce::Colour& colour;
        std::uint32_t expected;
    };
    // The short names stand for slots. green, for example, is expected to hold 0xFF80D6A6, which
    // is DEF's word at index 11, linkedBlob, and yellow holds the word at index 12, rightBlob.
    const std::array<Named, 9> named { {
        { "surface", surface, 0xFF151718 },
        { "panel", panel, 0xFF1F2223 },
        { "panelEdge", panelEdge, 0xFF444947 },
        { "cream", cream, 0xFFF2ECDC },
        { "muted", muted, 0xFF9A9F97 },
        { "green", green, 0xFF80D6A6 },
        { "yellow", yellow, 0xFFECBB5A },
        { "coral", coral, 0xFFEB6F5C },
        { "lfoBlue", lfoBlue, 0xFF63B8EE },
    } };
    for (const auto& row : named)
        EXPECT_EQ(argb(row.colour), row.expected) << row.name;
}

using ThemePaletteChange = jorv::qnt::test::ThemePaletteTest;

TEST_F(ThemePaletteChange, SetCurrentPaletteCopiesEverySlotAndDerivesTheDisplayForm)
{
    // Starts from a copy, so the slot changed below does not touch the built-in palette.
    auto chosen = neonThemePalette;
    colourForSlot(chosen, ColourSlot::inkDetail) = juce::Colour(0x7F102030u); // alpha is kept as given
    setCurrentPalette(chosen);
    EXPECT_EQ(currentPalette(), chosen);
    // No refreshDisplayPalette() call comes in between: setting the palette has to bring the
    // display form up to date by itself.
    EXPECT_EQ(currentDisplayPalette(), contrastSafeDisplayPalette(chosen));

    // Going back to the defaults shows that nothing of the previous palette lingers in either of
    // the two. The default palette is its own display form, so both compare with the same value.
    setCurrentPalette(defaultThemePalette);
    EXPECT_EQ(currentPalette(), defaultThemePalette);
    EXPECT_EQ(currentDisplayPalette(), defaultThemePalette);
}

TEST_F(ThemePaletteChange, NamedColoursFollowTheirPaletteNotACopy)
{
    setCurrentPalette(oceanThemePalette);
    // linkedBlob and leftBlob have the same value in Ocean's user and display palettes, so these
    // two lines show only that the names moved on. The write further down shows which palette
    // green is bound to.
    EXPECT_EQ(argb(green), 0xFF5DE0BAu);
    EXPECT_EQ(argb(lfoBlue), 0xFF4CB5FFu);
    // Ocean separates the two palettes here: its own surface is 0xFF101618, while its display form
    // has 0xFF1B2224.
    EXPECT_EQ(argb(surface), argb(colourForSlot(currentDisplayPalette(), ColourSlot::surface)));

    // A single-slot write reaches a user-palette name at once; a display-palette
    // name changes only once the display form is recomputed.
    colourForSlot(currentPalette(), ColourSlot::linkedBlob) = juce::Colour(0xFF112233u);
    // The write above went straight into the palette and past setCurrentPalette(), so green can
    // only change if it refers to that storage.
    EXPECT_EQ(argb(green), 0xFF112233u);

    // Dark text on Ocean's dark surface is a poor enough contrast that the display form has to
    // replace or shift a colour, which makes the refresh visible in cream.
    colourForSlot(currentPalette(), ColourSlot::text) = juce::Colour(0xFF202020u);
    // Taken by value before the refresh; a reference would change along with cream and the
    // comparison below could not fail or pass meaningfully.
    const auto creamBefore = argb(cream);
    EXPECT_EQ(creamBefore, 0xFFE8F4EEu);
    refreshDisplayPalette();
    EXPECT_NE(argb(cream), creamBefore);
    // Index 5 is ColourSlot::text, the slot behind cream.
    EXPECT_EQ(argb(cream), argb(contrastSafeDisplayPalette(currentPalette()).colours[5]));
}

//==============================================================================
// Text form of a colour, in both process locales.
class ColourText : public jorv::qnt::test::LocaleIndependentTest
{
};

TEST_P(ColourText, ParsesSixHexDigitsWithOptionalHashAndSpaces)
{
    for (const char* text : { "#80d6a6", "80D6A6", "  #80D6A6  " })
    {
        // A start value with alpha 0x12 that matches no case, so a passing check proves that all
        // four bytes were written and that alpha became 0xFF.
        juce::Colour colour(0x12345678u);
        EXPECT_TRUE(parseHexColour(text, colour)) << text;
        EXPECT_EQ(argb(colour), 0xFF80D6A6u) << text;
    }
}

TEST_P(ColourText, RejectsAnythingElseAndLeavesTheColourAlone)
{
    // The cases fail for different reasons: no digits, five or seven digits, a second hash, a
    // non-hex letter, a space inside the digits and a "0x" prefix. "#-80D6A" has six characters
    // after the hash, so counting them is not enough to reject the sign.
    for (const char* text : { "", "#", "#80D6A", "#80D6A6F", "##80D6A6", "#80D6G6", "80 D6A6", "0x80D6A6", "#-80D6A" })
    {
        juce::Colour colour(0x12345678u);
        EXPECT_FALSE(parseHexColour(text, colour)) << '"' << text << '"';
        // The caller's colour must survive a failed parse, so the start value is expected back
        // with its alpha.
        EXPECT_EQ(argb(colour), 0x12345678u) << text;
    }
}

TEST_P(ColourText, WritesRedGreenBlueInUpperCaseWithoutAlpha)
{
    EXPECT_EQ(hexStringForColour(juce::Colour(0xFF80D6A6u)), "#80D6A6");
    // Each channel takes two digits: 0x0A is written "0A", and a fully zero colour still gives six
    // digits.
    EXPECT_EQ(hexStringForColour(juce::Colour(0xFF0A0C0Du)), "#0A0C0D");
    EXPECT_EQ(hexStringForColour(juce::Colour(0x7F0A0B0Cu)), "#0A0B0C");
    EXPECT_EQ(hexStringForColour(juce::Colour(0x00000000u)), "#000000");

    juce::Colour back;
    // The round trip loses alpha: 0x40FEDCBA is written as "#FEDCBA" and read back as 0xFFFEDCBA.
    // The assertion stops the test early if the text does not parse.
    ASSERT_TRUE(parseHexColour(hexStringForColour(juce::Colour(0x40FEDCBAu)), back));
    EXPECT_EQ(argb(back), 0xFFFEDCBAu);
}

// A TEST_P body runs only for an instantiated suite, so the three ColourText tests above depend on
// this line.
JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(ColourText);

//==============================================================================
// Contrast-safe display form.
TEST(DisplayPalette, WorkedPalettes)
{
    struct Case
    {
        const char* name;
        ThemePalette palette;
        Words expected;
    };

    // One changed blob is enough to leave the default case: surface goes from 0xFF151718 to
    // 0xFF212323 and both panels get lighter, while the blob itself keeps its colour.
    auto blueLeft = defaultThemePalette;
    colourForSlot(blueLeft, ColourSlot::leftBlob) = juce::Colour(0xFF0060FFu);

    // Builds the expected words for palettes where only surface and the two panels change. The
    // other slots are copied from the input, so the row also asserts that they pass through
    // untouched.
    auto withFirstThree = [](const ThemePalette& palette, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        Words words {};
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = palette.colours[i].getARGB();
        words[0] = a;
        words[1] = b;
        words[2] = c;
        return words;
    };

    // NEON differs from the other rows: its panels stay as they are, while surface and both edges
    // change, with editorPanelEdge going from 0xFF95FF00 to 0xFF305200.
    const std::array<Case, 4> cases { {
        { "DEF with leftBlob FF0060FF", blueLeft,
          { 0xFF212323, 0xFF333635, 0xFF323633, 0xFF444947, 0xFF494F4B, 0xFFF2ECDC, 0xFF9A9F97, 0xFFEB6F5C, 0xFF191C1C,
            0xFF0A0C0D, 0xFF0060FF, 0xFF80D6A6, 0xFFECBB5A } },
        { "NEON", neonThemePalette,
          { 0xFF06060E, 0xFF000000, 0xFF3B3695, 0xFF305200, 0xFF276FA0, 0xFF7958FF, 0xFFAEFF7E, 0xFFFF2200, 0xFF000000,
            0xFF000000, 0xFF0060FF, 0xFF00FF7E, 0xFFE4FF00 } },
        { "OCEAN", oceanThemePalette, withFirstThree(oceanThemePalette, 0xFF1B2224, 0xFF2A3738, 0xFF27363D) },
        { "EMBER", emberThemePalette, withFirstThree(emberThemePalette, 0xFF231F1D, 0xFF37322E, 0xFF383133) },
    } };

    for (const auto& row : cases)
        EXPECT_EQ(wordsText(contrastSafeDisplayPalette(row.palette)), wordsText(row.expected)) << row.name;
}

TEST(DisplayPalette, TheDefaultColoursComeBackUnchangedWhateverTheirAlpha)
{
    auto palette = defaultThemePalette;
    colourForSlot(palette, ColourSlot::surface) = juce::Colour(0x10151718u);
    colourForSlot(palette, ColourSlot::text) = juce::Colour(0x00F2ECDCu);
    // Compared with the altered input and not with the defaults: alpha is ignored when recognising
    // the default colours, yet 0x10 and 0x00 come back as given.
    EXPECT_EQ(contrastSafeDisplayPalette(palette), palette);
    EXPECT_EQ(contrastSafeDisplayPalette(defaultThemePalette), defaultThemePalette);
}

TEST(DisplayPalette, LuminanceGap)
{
    // The gap is the same in both directions and spans 0 to 1, with black and white at its far
    // ends.
    EXPECT_FLOAT_EQ(luminanceGap(juce::Colours::black, juce::Colours::white), 1.0f);
    EXPECT_FLOAT_EQ(luminanceGap(juce::Colours::white, juce::Colours::black), 1.0f);
    for (auto word : { 0xFF80D6A6u, 0xFF000000u, 0xFFFFFFFFu, 0xFF0A0C0Du })
        EXPECT_EQ(luminanceGap(juce::Colour(word), juce::Colour(word)), 0.0f);
    // Only alpha differs between the two sides, so exact equality shows that it plays no part in
    // the gap.
    EXPECT_EQ(luminanceGap(juce::Colour(0x2080D6A6u), juce::Colour(0xFF151718u)),
              luminanceGap(juce::Colour(0xFF80D6A6u), juce::Colour(0xFF151718u)));
}

TEST(DisplayPalette, WithMinimumGapKeepsAColourThatAlreadyStandsApart)
{
    // These two are already more than 0.5 apart, so no blending is needed and the target must not
    // matter.
    const juce::Colour light(0xFFF2ECDCu), dark(0xFF151718u);
    for (auto target : { juce::Colours::black, juce::Colours::red, juce::Colours::white })
        EXPECT_EQ(argb(withMinimumGap(light, dark, target, 0.5f, 0.9f)), argb(light));

    // No blend allowed: the colour itself, even though it misses the gap.
    EXPECT_EQ(argb(withMinimumGap(dark, dark, juce::Colours::white, 0.5f, 0.0f)), argb(dark));
}

TEST(DisplayPalette, WithMinimumGapStopsAtTheFirstCandidateThatReachesTheGap)
{
    // Blending black towards white: the gap grows with each twelfth, so the
    // result is the first candidate at or above the minimum, not the last one.
    const auto result = withMinimumGap(juce::Colours::black, juce::Colours::black, juce::Colours::white, 0.05f, 0.96f);
    EXPECT_GE(luminanceGap(result, juce::Colours::black), 0.05f);
    const auto lastCandidate = juce::Colours::black.interpolatedWith(juce::Colours::white, 0.96f);
    // Every mix of black and white is a grey, so the red channel alone tells which candidate is
    // lighter.
    EXPECT_LT(result.getRed(), lastCandidate.getRed());
    bool earlierReached = false;
    for (int k = 1; k <= 12; ++k)
    {
        const auto candidate = juce::Colours::black.interpolatedWith(juce::Colours::white, (float) k * 0.96f / 12.0f);
        // Leaves the loop before the result itself is examined, so only the candidates before it
        // count. If the result were no candidate at all, the loop would run on to the lightest
        // ones, which do reach the gap, and the test would fail.
        if (argb(candidate) == argb(result))
            break;
        earlierReached = earlierReached || luminanceGap(candidate, juce::Colours::black) >= 0.05f;
    }
    EXPECT_FALSE(earlierReached);
}
