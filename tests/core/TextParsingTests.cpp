// Typed text to plain values. Every table runs in the classic locale and in
// one that writes a decimal comma: "64.5" must read 64.5 in both.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/ReadoutTexts.h"
#include "plugin/core/TempoGrids.h"
#include "plugin/core/TextParsing.h"
#include "plugin/core/ValueTexts.h"
#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace jorv::qnt;
using jorv::qnt::test::LocaleIndependentTest;
namespace P = jorv::qnt;

// Feeds typed text to the parsers and checks the plain value, first by calling the parsers
// directly and then through the parameters of a real processor. Most tables are lists of ParseCase
// rows run by expectParses, while parseWithAttributes checks that the parameter attributes carry
// the same parser. The tables fix three behaviours that differ between parsers: what a clamped
// number gives, what unreadable text gives, and whether trailing text is tolerated. A separate
// test sends extreme texts through the parsers and checks only ranges and exceptions. Both suites
// need their instantiation line to run.
struct ParseCase
{
    const char* text;
    float expected;
    // Zero demands an exact result, since EXPECT_NEAR passes only when the difference is no larger
    // than the tolerance. Rows that go through decibel arithmetic set their own. A NaN result
    // fails with any tolerance.
    float tolerance = 0.0f;
};

// Takes a plain function pointer, so only free functions with this signature fit. A failed row is
// reported with its family and text, and the remaining rows still run.
void expectParses(float (*parse)(const juce::String&), const char* family, std::initializer_list<ParseCase> cases)
{
    for (const auto& c : cases)
        EXPECT_NEAR(parse(juce::String::fromUTF8(c.text)), c.expected, c.tolerance) << family << ": \"" << c.text << "\"";
}

// The attributes object is a temporary that lives until the end of the full expression, so its
// function has to be called within this one statement.
float parseWithAttributes(juce::AudioParameterFloatAttributes (*attributes)(), const char* text)
{
    return attributes().getValueFromStringFunction()(juce::String::fromUTF8(text));
}

using TextParsing = LocaleIndependentTest;

TEST_P(TextParsing, MonoAndBipolar)
{
    // A leading number is enough, so "12abc" gives 12, and text without one gives 0. The exponent
    // counts here: "1e3" is 1000 and is clamped to 127. NaN becomes 0, while infinity follows the
    // clamp to 127.
    expectParses(monoValueFromText, "mono",
                 { { "64.5", 64.5f }, { "200", 127.0f }, { "-3", 0.0f }, { "abc", 0.0f }, { "12abc", 12.0f },
                   { "  7.25", 7.25f }, { "", 0.0f }, { "nan", 0.0f }, { "-inf", 0.0f }, { "inf", 127.0f },
                   { "1e3", 127.0f }, { "1e400", 127.0f } });
    // Unreadable text and NaN give 0, which is the centre of this range and not its lower end.
    expectParses(bipolarValueFromText, "bipolar",
                 { { "-12.5", -12.5f }, { "-200", -127.0f }, { "200", 127.0f }, { "abc", 0.0f }, { "nan", 0.0f } });

    // The attached families are these parsers.
    EXPECT_FLOAT_EQ(parseWithAttributes(monoFloatAttributes, "64.5"), 64.5f);
    EXPECT_FLOAT_EQ(parseWithAttributes(bipolarMachineFloatAttributes, "-12.5"), -12.5f);
}

TEST_P(TextParsing, MidiNotes)
{
    // A name gives (octave + 2) * 12 plus the semitone: A4 is 6 * 12 + 9 = 81 and B-1 is 12 + 11 =
    // 23. Plain whole numbers clamp, so "200" gives 127, even when they have too many digits for
    // an integer. Anything else falls back to 60, including flats, fractions, a negative number
    // and G#8, which would be 128.
    expectParses(midiNoteValueFromText, "note",
                 { { "60", 60.0f }, { "C3", 60.0f }, { "c#3", 61.0f }, { "  A4  ", 81.0f }, { "G8", 127.0f },
                   { "C-2", 0.0f }, { "b-1", 23.0f }, { "200", 127.0f }, { "99999999999999999999999999", 127.0f },
                   { "Db3", 60.0f }, { "-1", 60.0f }, { "60.5", 60.0f }, { "", 60.0f }, { "G#8", 60.0f } });

    // Every note's own name reads back as that note.
    const auto parse = midiNoteFloatAttributes().getValueFromStringFunction();
    // Covers the sharps and the octaves with a minus sign, which a few hand-picked names could
    // miss.
    for (int note = 0; note < 128; ++note)
        EXPECT_FLOAT_EQ(parse(midiNoteName(note)), static_cast<float>(note)) << midiNoteName(note);
}

TEST_P(TextParsing, Transpose)
{
    // The fraction is dropped and not rounded, so "12.7" gives 12. The limits are 48 semitones
    // either way, and a number too long for an integer must end at the limit on its own side
    // instead of wrapping round.
    expectParses(transposeValueFromText, "transpose",
                 { { "+12", 12.0f }, { "12.7", 12.0f }, { "60", 48.0f }, { "-60", -48.0f }, { "abc", 0.0f },
                   { " -7", -7.0f }, { "", 0.0f }, { "99999999999999999999999999", 48.0f },
                   { "-99999999999999999999999999", -48.0f } });
    EXPECT_FLOAT_EQ(parseWithAttributes(keyTrackTransposeAttributes, "+12"), 12.0f);
}

TEST_P(TextParsing, EnvSensitivity)
{
    // Text that looks like decibels is mapped from -24..+24 dB to 0..127: 12 dB gives (12 + 24) /
    // 48 * 127 = 95.25. A bare number is already the plain value, so "-12" clamps to 0 whereas
    // "-30 dB" gets there through the mapping. "MUTE" and "-INF" count as 0 dB here and give the
    // centre, 63.5.
    expectParses(envSensitivityValueFromText, "sensitivity",
                 { { "0 dB", 63.5f, 1.0e-4f }, { "+24dB", 127.0f, 1.0e-4f }, { "-30 dB", 0.0f }, { "12 db", 95.25f, 1.0e-4f },
                   { "50", 50.0f }, { "-12", 0.0f }, { "MUTE", 63.5f, 1.0e-4f }, { "-INF", 63.5f, 1.0e-4f },
                   { "+40 dB", 127.0f, 1.0e-4f }, { "300", 127.0f }, { "", 0.0f } });
    EXPECT_NEAR(parseWithAttributes(envSensitivityFloatAttributes, "12 db"), 95.25f, 1.0e-4f);
}

TEST_P(TextParsing, InputGain)
{
    // Mute words are accepted in either case, with spaces and with a unit. 0 dB sits at 85 and +12
    // dB at 127, but +6 dB gives 104.85 and not the midpoint 106, so the scale above 0 dB is
    // curved. -60 dB and below give 0.
    expectParses(inputGainValueFromText, "input",
                 { { "MUTE", 0.0f }, { "mute", 0.0f }, { "-inf", 0.0f }, { "-INF", 0.0f }, { " -inf db ", 0.0f },
                   { "-Inf dB", 0.0f }, { "0 dB", 85.0f, 0.01f }, { "+6 dB", 104.85f, 0.01f }, { "-60 dB", 0.0f },
                   { "-80 dB", 0.0f }, { "+20 dB", 127.0f }, { "64", 64.0f }, { "300", 127.0f }, { "abc", 0.0f } });
    EXPECT_NEAR(parseWithAttributes(inputGainFloatAttributes, "+6 dB"), 104.85f, 0.01f);
}

TEST_P(TextParsing, OutputGain)
{
    // Above 0 dB this scale is straight, with 18 dB spread over the 42 steps from 85 to 127: +6 dB
    // gives 85 + 6 / 18 * 42 = 99. Below 0 dB it is not, so the -6 dB row has a wider tolerance.
    expectParses(outputGainValueFromText, "output",
                 { { "0 dB", 85.0f, 1.0e-4f }, { "+6 dB", 99.0f, 1.0e-4f }, { "-6 dB", 67.40f, 0.01f },
                   { "+20 dB", 127.0f }, { "MUTE", 0.0f }, { "-inf", 0.0f }, { "-60 dB", 0.0f }, { "64", 64.0f },
                   { "", 0.0f } });
    EXPECT_NEAR(parseWithAttributes(outputGainFloatAttributes, "-6 dB"), 67.40f, 0.01f);
}

TEST_P(TextParsing, Switches)
{
    // A copy is kept with auto, because the attributes object is gone after this statement.
    const auto parse = switchAttributes("Sync").getValueFromStringFunction();
    for (const char* on : { "On", "YES", "true", "1", "  on  " })
        EXPECT_TRUE(parse(on)) << on;
    // Only whole words count as on, so "onn" is off, and of the numbers tested only 1 switches on.
    // Unknown text means off and not an error.
    for (const char* off : { "off", "no", "2", "", "Sync", "onn" })
        EXPECT_FALSE(parse(off)) << off;
}

TEST_P(TextParsing, SharedReaders)
{
    // This test decides which scale a gain text is read on. The mute words count as decibels
    // without a unit, but "inf" needs its minus sign.
    EXPECT_TRUE(textLooksLikeDecibels("-12.5 dB"));
    EXPECT_TRUE(textLooksLikeDecibels("3db"));
    EXPECT_TRUE(textLooksLikeDecibels(" mute "));
    EXPECT_TRUE(textLooksLikeDecibels("-inf"));
    EXPECT_TRUE(textLooksLikeDecibels("-INF DB"));
    EXPECT_FALSE(textLooksLikeDecibels("12"));
    EXPECT_FALSE(textLooksLikeDecibels("inf"));

    // This reader deletes the letters before it reads the number, so digits on both sides of a
    // letter join up. That is why "1e3" gives 13 here but 1000 in the mono parser.
    EXPECT_FLOAT_EQ(numericValueFromText("-12.5 dB"), -12.5f);
    EXPECT_FLOAT_EQ(numericValueFromText("1e3"), 13.0f); // the exponent letter is deleted
    EXPECT_FLOAT_EQ(numericValueFromText("MUTE"), 0.0f);
    EXPECT_FLOAT_EQ(numericValueFromText("nan"), 0.0f);

    struct RatioCase
    {
        const char* text;
        bool ok;
        float expected;
    };
    // Both sides must be present, finite and above zero. Otherwise the result is 0 with ok false,
    // so callers have to look at ok and not at the value alone.
    for (const auto& c : std::initializer_list<RatioCase> {
             { "3/2", true, 1.5f }, { " 1/4 ", true, 0.25f }, { "/4", false, 0.0f }, { "3/0", false, 0.0f },
             { "0/4", false, 0.0f }, { "3", false, 0.0f }, { "", false, 0.0f }, { "nan/4", false, 0.0f },
             { "inf/4", false, 0.0f }, { "-1/4", false, 0.0f } })
    {
        // The flag starts as the opposite of the expected answer, so a parser that forgets to
        // write it fails.
        bool ok = ! c.ok;
        EXPECT_FLOAT_EQ(parseRatioValue(c.text, ok), c.expected) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }

    // The value is a fraction of a whole note. A dot multiplies it by 3/2, so 1/8D is 0.125 * 1.5
    // = 0.1875, and a triplet by 2/3, so 1/8T is 1/12.
    for (const auto& c : std::initializer_list<RatioCase> {
             { "1/4", true, 0.25f }, { "1/8D", true, 0.1875f }, { "1/8 dotted", true, 0.1875f }, { "1/8T", true, 1.0f / 12.0f },
             { "1/8t", true, 1.0f / 12.0f }, { "", false, 0.0f }, { "D", false, 0.0f }, { "abc", false, 0.0f },
             { "0/4T", false, 0.0f } })
    {
        bool ok = ! c.ok;
        EXPECT_NEAR(parseMusicalDivisionValue(c.text, ok), c.expected, 1.0e-7f) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_P(TextParsing, PlainControlValue)
{
    constexpr float fallback = 42.0f;
    // Unlike the mono parser, this one wants the whole text to be a number once the outer spaces
    // are gone, so "64 x" and "64,5" give the fallback. Readable numbers outside the range clamp,
    // but those too large or too small for a float, such as 1e50 and 1e-50, also fall back. No
    // accepted row expects 42, so the two outcomes cannot be confused.
    for (const auto& c : std::initializer_list<ParseCase> {
             { "64", 64.0f }, { "64.5", 64.5f }, { " 64.5 ", 64.5f }, { "+5", 5.0f }, { "-5", 0.0f }, { "200", 127.0f },
             { "1e2", 100.0f }, { ".5", 0.5f }, { "0x10", 16.0f }, { "", fallback }, { "   ", fallback },
             { "64 x", fallback }, { "64,5", fallback }, { "abc", fallback }, { "1e50", fallback }, { "1e-50", fallback },
             { "nan", fallback }, { "inf", fallback }, { "-", fallback }, { "+-5", fallback }, { "--5", fallback } })
        EXPECT_FLOAT_EQ(parsePlainControlValue(c.text, fallback, 0.0f, 127.0f), c.expected) << "\"" << c.text << "\"";
}

TEST_P(TextParsing, SyncedRateTexts)
{
    constexpr float fallback = 42.0f;
    struct Case
    {
        const char* text;
        float withOff;
        float withoutOff;
    };
    // A division goes to a row from 0 to 32, and the row to a value. With off the value is 1 + row
    // * 126 / 32, since 0 is reserved: row 17 gives 67.9375. Without off it is row * 127 / 32,
    // which gives 67.46875. The off words need that reserved zero, so without it they return the
    // fallback, because 0 would mean 16/1. Plain numbers pass through unchanged.
    for (const auto& c : std::initializer_list<Case> {
             { "1/4", 67.9375f, 67.46875f },        // row 17
             { "1/8D", 71.875f, 71.4375f },         // row 18
             { "1/8 dotted", 71.875f, 71.4375f },   // row 18
             { "1/16T", 99.4375f, 99.21875f },      // row 25
             { "16/1", 1.0f, 0.0f },                // row 0
             { "1/128T", 127.0f, 127.0f },          // row 32
             { "1/5", 71.875f, 71.4375f },          // nearest on a log scale: 1/8D
             { "1/3D", 56.125f, 55.5625f },         // equals 1/2, row 14
             { "64/1", 1.0f, 0.0f },                // longer than the grid: row 0
             { "1/1024", 127.0f, 127.0f },          // shorter than the grid: row 32
             { "OFF", 0.0f, fallback },
             { "off", 0.0f, fallback },
             { "STOP", 0.0f, fallback },
             { "STOPPED", 0.0f, fallback },
             { "64", 64.0f, 64.0f },
             { "1e2", 100.0f, 100.0f },
             { "0/4", fallback, fallback },
             { "64 x", fallback, fallback },
             { "abc", fallback, fallback },
             { "", fallback, fallback } })
    {
        EXPECT_FLOAT_EQ(P::tempoDivisionValueFromText(c.text, fallback, true), c.withOff) << "with off: \"" << c.text << "\"";
        EXPECT_FLOAT_EQ(P::tempoDivisionValueFromText(c.text, fallback, false), c.withoutOff) << "without off: \"" << c.text << "\"";
    }

    // Every division's own label reads back as the row that shows that label.
    for (const auto& division : tempoDivisionGrid)
        for (bool offAtZero : { true, false })
            EXPECT_EQ(P::tempoDivisionLabelForValue(P::tempoDivisionValueFromText(division.label, fallback, offAtZero), offAtZero),
                      division.label)
                << division.label << (offAtZero ? " with off" : " without off");
}

// No text, however hostile, makes a parser throw or leave its range.
TEST_P(TextParsing, HostileTextStaysInRange)
{
    // Long enough to overflow every integer type and a double as well.
    const std::string longDigits(5000, '9');
    const std::string longSlashes(2000, '/');
    const std::string manyDivisions = [] { std::string s; for (int i = 0; i < 500; ++i) s += "1/4T"; return s; }();
    // The literal with the minus sign is split before "12 dB" because a hex escape takes in every
    // hex digit that follows it. The no-break space is split from its 5 for the same reason.
    const std::vector<juce::String> texts {
        "", " ", "\t\n", "nan", "-nan", "NaN dB", "inf", "-inf", "+inf dB", "1e999", "-1e999", "1e-999", "/", "//", "D", "T",
        "1/0T", "0x", "0x1p999", "-", "+", ".", "-.", "e5", "--", "dB", "-INF-INF", juce::String::fromUTF8("\xe2\x88\x92" "12 dB"),
        juce::String::fromUTF8("64\xc2\xa0" "5"), juce::String::fromUTF8("\xef\xbf\xbd"), longDigits, "-" + longDigits,
        longDigits + " dB", "-" + longDigits + " dB", longDigits + "/1", "1/" + longDigits, longSlashes, manyDivisions,
    };

    struct Family
    {
        const char* name;
        float (*parse)(const juce::String&);
        float lo, hi;
    };
    // The limits are inclusive and belong to the family: a result that is harmless for bipolar
    // would be out of range for mono.
    const Family families[] {
        { "mono", monoValueFromText, 0.0f, 127.0f },
        { "bipolar", bipolarValueFromText, -127.0f, 127.0f },
        { "note", midiNoteValueFromText, 0.0f, 127.0f },
        { "transpose", transposeValueFromText, -48.0f, 48.0f },
        { "sensitivity", envSensitivityValueFromText, 0.0f, 127.0f },
        { "input", inputGainValueFromText, 0.0f, 127.0f },
        { "output", outputGainValueFromText, 0.0f, 127.0f },
    };

    for (const auto& text : texts)
    {
        // Keeps a failure message readable when the text has thousands of characters.
        const auto shown = text.substring(0, 40).toStdString();
        for (const auto& family : families)
        {
            float value = 0.0f;
            EXPECT_NO_THROW(value = family.parse(text)) << family.name << " " << shown;
            // Two comparisons joined by "and" are false for NaN, so a NaN result fails here
            // without a check of its own.
            EXPECT_TRUE(value >= family.lo && value <= family.hi) << family.name << " \"" << shown << "\" gave " << value;
        }
        for (bool offAtZero : { true, false })
        {
            // The fallback of 42 lies inside the range, so text that is not recognised passes too.
            const float value = P::tempoDivisionValueFromText(text, 42.0f, offAtZero);
            EXPECT_TRUE(value >= 0.0f && value <= 127.0f) << "synced rate \"" << shown << "\" gave " << value;
        }
        bool ok = false;
        // A finite result is demanded only when the text was rejected. The next two checks exclude
        // NaN but let infinity through.
        EXPECT_TRUE(std::isfinite(parseRatioValue(text, ok)) || ok) << shown;
        EXPECT_FALSE(std::isnan(parseMusicalDivisionValue(text, ok))) << shown;
        EXPECT_FALSE(std::isnan(numericValueFromText(text))) << shown;
    }
}

// A TEST_P body runs only for instantiated parameters, so without this line the tables above would
// not be checked.
JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(TextParsing);

// Typed text reaches the parameters through getValueForText, and the
// framework then snaps the plain value to the parameter's step.
using TextParsingThroughParameters = LocaleIndependentTest;

TEST_P(TextParsingThroughParameters, ParametersTakeTypedText)
{
    JorvQNTAudioProcessor processor;
    auto& state = processor.getValueTreeState();
    struct Case
    {
        const char* id;
        const char* text;
        float plain;
    };
    // Choice and switch parameters take words as well: "BPF" selects index 1, and "2" leaves a
    // switch off. NaN has to end as a valid plain value, which is 1 for rndSeed and 0 for
    // rndAmount.
    for (const auto& c : std::initializer_list<Case> {
             { "delay", "64.5", 64.5f },
             { "delay", "200", 127.0f },
             { "lfo1Offset", "-12.5", -12.5f },
             { "lfo1Depth", "nan", 0.0f },
             { "outputGain", "-6 dB", 67.40f },
             { "outputGain", "+6 dB", 99.0f },
             { "outputGain", "MUTE", 0.0f },
             { "input", "+6 dB", 104.85f },
             { "input", "-inf", 0.0f },
             { "envSensitivity", "12 db", 95.25f },
             { "keyTrack1Low", "c#3", 61.0f },
             { "keyTrack3High", "Db3", 60.0f },
             { "keyTrack1Transpose", "+12", 12.0f },
             { "keyTrack4Transpose", "-60", -48.0f },
             { "syncMode", "YES", 1.0f },
             { "syncMode", "2", 0.0f },
             { "inputFilterMode", "BPF", 1.0f },
             { "rndAmount", "0.5", 0.5f },
             { "rndAmount", "nan", 0.0f },
             { "rndSeed", "nan", 1.0f },
         })
    {
        auto* parameter = state.getParameter(c.id);
        // An unknown id gives a null pointer, so the test must stop here before using it.
        ASSERT_NE(parameter, nullptr) << c.id;
        const float normalised = parameter->getValueForText(c.text);
        ASSERT_TRUE(normalised >= 0.0f && normalised <= 1.0f) << c.id << " \"" << c.text << "\" gave " << normalised;
        // The tolerance covers the trip to 0..1 and back. It is tighter than the 0.01 allowed for
        // "-6 dB" in the direct test, because snapping to the parameter's step removes the
        // remainder and leaves 67.40.
        EXPECT_NEAR(parameter->convertFrom0to1(normalised), c.plain, 1.0e-4f) << c.id << " \"" << c.text << "\"";
    }
}

// The alias names a second suite over the same fixture class, and a suite needs an instantiation
// of its own.
JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(TextParsingThroughParameters);
} // namespace
