// Value texts of the parameter families, the shared formatters, the readout
// texts and the physical mappings behind them. The text tables run twice: in
// the classic locale and in one that writes a decimal comma.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/ReadoutTexts.h"
#include "plugin/core/TempoGrids.h"
#include "plugin/core/ValueTexts.h"
#include "support/DecimalCommaLocale.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using jorv::qnt::test::LocaleIndependentTest;
using jorv::qnt::test::notANumber;
using jorv::qnt::test::infinity;

using namespace jorv::qnt;
namespace P = jorv::qnt;

// Checks the way from plain values to displayed words, and the numeric mappings that the words are
// built on. Text rows pair a function that makes a text with the exact expected string, and
// expectTexts runs them; family wraps the text function of a parameter's attributes into such a
// row. The later tests go one layer down, to physical units, clamps and tempo rows, so a wrong
// readout can be traced either to its formatting or to its mapping. The suite on parameters
// confirms that the same texts come out through a real processor.
struct TextCase
{
    const char* what;
    // Holding a function and not a finished string delays the call until expectTexts reaches the
    // row, and lets lambdas and the results of family share one table.
    std::function<juce::String()> make;
    const char* expected;
};

void expectTexts(const std::vector<TextCase>& cases)
{
    // Both sides are compared as std::string, which GoogleTest prints as readable text when a row
    // fails. The row's name is added because many rows come from the same function.
    for (const auto& c : cases)
        EXPECT_EQ(c.make().toStdString(), c.expected) << c.what;
}

// The maximum length defaults to 0, and rows using that default still expect the full text.
std::function<juce::String()> family(juce::AudioParameterFloatAttributes (*attributes)(), float value, int maxLength = 0)
{
    // The capture has to be by value, because the returned function is called after these
    // parameters have gone out of scope.
    return [=] { return attributes().getStringFromValueFunction()(value, maxLength); };
}

using ValueTexts = LocaleIndependentTest;

TEST_P(ValueTexts, NumberTextIsFixedNotationWithAPoint)
{
    // The sign survives rounding to zero, so -0.04 with one decimal prints "-0.0". The widest row
    // prints 301 digits, which needs far more room than ordinary values do. Only its first four
    // characters are compared, because a double cannot hold 1e300 exactly and its later digits are
    // not all zeros.
    expectTexts({
        { "54, 2 decimals", [] { return formatFixed(54.0, 2); }, "54.00" },
        { "8.9468, 2 decimals", [] { return formatFixed(8.9468, 2); }, "8.95" },
        { "-0.04 keeps its sign", [] { return formatFixed(-0.04, 1); }, "-0.0" },
        { "no thousands separator", [] { return formatFixed(12345.678, 1); }, "12345.7" },
        { "widest double still prints", [] { return formatFixed(1.0e300, 0).substring(0, 4); }, "1000" },
    });
}

// The families treat values outside their range differently. Mono and bipolar print what they are
// given, so 200 shows as "200.00". Notes stop at C-2 and G8, and transpose at 48 semitones either
// way.
TEST_P(ValueTexts, FamilyTexts)
{
    // A note's octave is note / 12 - 2, so 60 is C3 and 0 is C-2. Halves go to the even note: 60.5
    // shows 60, and 61.5 shows 62, which is D3. Transpose zero has no sign, whereas zero decibels
    // reads "+0.0 dB". The gain families say MUTE only very close to zero, and 0.001 already shows
    // a level. One output step above 85 is 18 / 42 = 0.43 dB, shown as "+0.4 dB".
    expectTexts({
        { "mono 54", family(monoFloatAttributes, 54.0f), "54.00" },
        { "mono not clamped", family(monoFloatAttributes, 200.0f), "200.00" },
        { "bipolar -12.5", family(bipolarMachineFloatAttributes, -12.5f), "-12.50" },
        { "bipolar not clamped", family(bipolarMachineFloatAttributes, 200.0f), "200.00" },

        { "note 60", family(midiNoteFloatAttributes, 60.0f), "C3" },
        { "note 61", family(midiNoteFloatAttributes, 61.0f), "C#3" },
        { "note 0", family(midiNoteFloatAttributes, 0.0f), "C-2" },
        { "note 12", family(midiNoteFloatAttributes, 12.0f), "C-1" },
        { "note 23", family(midiNoteFloatAttributes, 23.0f), "B-1" },
        { "note 24", family(midiNoteFloatAttributes, 24.0f), "C0" },
        { "note 127", family(midiNoteFloatAttributes, 127.0f), "G8" },
        { "note 60.5 goes to even", family(midiNoteFloatAttributes, 60.5f), "C3" },
        { "note 61.5 goes to even", family(midiNoteFloatAttributes, 61.5f), "D3" },
        { "note above range", family(midiNoteFloatAttributes, 300.0f), "G8" },
        { "note below range", family(midiNoteFloatAttributes, -5.0f), "C-2" },

        { "transpose 12", family(keyTrackTransposeAttributes, 12.0f), "+12" },
        { "transpose -5", family(keyTrackTransposeAttributes, -5.0f), "-5" },
        { "transpose 0", family(keyTrackTransposeAttributes, 0.0f), "0" },
        { "transpose 60 clamps", family(keyTrackTransposeAttributes, 60.0f), "+48" },
        { "transpose -60 clamps", family(keyTrackTransposeAttributes, -60.0f), "-48" },
        { "transpose NaN", family(keyTrackTransposeAttributes, notANumber), "0" },

        { "input 0", family(inputGainFloatAttributes, 0.0f), "MUTE" },
        { "input at mute edge", family(inputGainFloatAttributes, 0.00001f), "MUTE" },
        { "input 0.001", family(inputGainFloatAttributes, 0.001f), "-60.0 dB" },
        { "input 85", family(inputGainFloatAttributes, 85.0f), "+0.0 dB" },
        { "input 127", family(inputGainFloatAttributes, 127.0f), "+12.0 dB" },

        { "output 0", family(outputGainFloatAttributes, 0.0f), "MUTE" },
        { "output 42", family(outputGainFloatAttributes, 42.0f), "-16.4 dB" },
        { "output 85", family(outputGainFloatAttributes, 85.0f), "+0.0 dB" },
        { "output 86", family(outputGainFloatAttributes, 86.0f), "+0.4 dB" },
        { "output 127", family(outputGainFloatAttributes, 127.0f), "+18.0 dB" },

        { "sensitivity 0", family(envSensitivityFloatAttributes, 0.0f), "-24.0 dB" },
        { "sensitivity 63.5", family(envSensitivityFloatAttributes, 63.5f), "+0.0 dB" },
        { "sensitivity 127", family(envSensitivityFloatAttributes, 127.0f), "+24.0 dB" },

        { "family ignores max length", family(outputGainFloatAttributes, 127.0f, 2), "+18.0 dB" },
    });
}

TEST_P(ValueTexts, SwitchTextIsOnTextOrOffWhateverTheMaximumLength)
{
    // The function is copied out, since the attributes object does not outlive this statement.
    const auto text = switchAttributes("Sync").getStringFromValueFunction();
    // The first three limits are shorter than either word, so a truncated text would show up here.
    for (int maxLength : { 0, 1, 2, 100 })
    {
        EXPECT_EQ(text(true, maxLength), "Sync") << maxLength;
        EXPECT_EQ(text(false, maxLength), "Off") << maxLength;
    }
}

// The formatters take raw numbers, so they have to give a sensible text for zero, negative and
// non-finite input themselves.
TEST_P(ValueTexts, SharedFormatters)
{
    // The decibel sign follows the value before rounding: -0.04 keeps its minus, but negative zero
    // reads plus. Frequency decimals are also chosen before rounding, so 9999 Hz uses the two
    // decimals of the range below 10 kHz and prints "10.00 kHz", while 10000 prints "10.0 kHz".
    // Times under a second switch to milliseconds. Tempo lengths count sixteenths, with 16 to a
    // bar and 4 to a beat, and exactly one bar or beat is written in the singular.
    expectTexts({
        { "dB zero reads plus", [] { return signedDecibelText(0.0f, 1); }, "+0.0 dB" },
        { "dB negative zero reads plus", [] { return signedDecibelText(-0.0f, 1); }, "+0.0 dB" },
        { "dB non-finite reads zero", [] { return signedDecibelText(notANumber, 1); }, "+0.0 dB" },
        { "dB infinite reads zero", [] { return signedDecibelText(-infinity, 1); }, "+0.0 dB" },
        { "dB tiny negative keeps minus", [] { return signedDecibelText(-0.04f, 1); }, "-0.0 dB" },
        { "dB -16.43", [] { return signedDecibelText(-16.43f, 1); }, "-16.4 dB" },

        { "Hz 10000", [] { return formatFrequency(10000.0f); }, "10.0 kHz" },
        { "Hz 9999", [] { return formatFrequency(9999.0f); }, "10.00 kHz" },
        { "Hz 1000", [] { return formatFrequency(1000.0f); }, "1.00 kHz" },
        { "Hz 111.74", [] { return formatFrequency(111.74f); }, "111.7 Hz" },
        { "Hz 27.263", [] { return formatFrequency(27.263f); }, "27.26 Hz" },
        { "Hz 0", [] { return formatFrequency(0.0f); }, "0.00 Hz" },
        { "Hz negative", [] { return formatFrequency(-5.0f); }, "0.00 Hz" },
        { "Hz NaN", [] { return formatFrequency(notANumber); }, "0.00 Hz" },
        { "Hz infinite", [] { return formatFrequency(infinity); }, "0.00 Hz" },

        { "s 5.0859", [] { return formatSeconds(5.0859f); }, "5.09 s" },
        { "s 0.0893", [] { return formatSeconds(0.0893f); }, "89.3 ms" },
        { "s 32", [] { return formatSeconds(32.0f); }, "32.0 s" },
        { "s 0", [] { return formatSeconds(0.0f); }, "0.0 ms" },
        { "s NaN", [] { return formatSeconds(notANumber); }, "0.0 ms" },

        { "16ths 16", [] { return formatTempoLength(16.0f); }, "1.00 bar" },
        { "16ths 32", [] { return formatTempoLength(32.0f); }, "2.00 bars" },
        { "16ths 256", [] { return formatTempoLength(256.0f); }, "16.0 bars" },
        { "16ths 4", [] { return formatTempoLength(4.0f); }, "1.00 beat" },
        { "16ths 8", [] { return formatTempoLength(8.0f); }, "2.00 beats" },
        { "16ths 2", [] { return formatTempoLength(2.0f); }, "2.00 16ths" },
        { "16ths 0", [] { return formatTempoLength(0.0f); }, "tempo off" },
        { "16ths NaN", [] { return formatTempoLength(notANumber); }, "tempo off" },
    });
}

// These readouts join several formatters and mappings into one line, so a change to any of them
// shows here. The value is printed after clamping, as with output 200, which reads 127.00, and NaN
// reads like 0.
TEST_P(ValueTexts, CoreReadouts)
{
    // At 120 BPM a whole note lasts 2 s. Delay 54 selects 1/256T, which is 2000 / 256 * 2 / 3 =
    // 5.21 ms, or 192.0 Hz. Delay 127 selects 1/32, 62.5 ms, but shows the 36.7 ms limit beside
    // the unchanged label. Speed 127 shows its 80 Hz limit as 12.5 ms, yet the length of 0.08
    // sixteenths still comes from the division, 16 / 192. The tempo rows compare only the part
    // from "@" on, and show the tempo after its limits.
    expectTexts({
        { "delay 54", [] { return P::describeDelay(54.0f, 120.0, false); }, "DEL 54.00 / 8.95 ms / 111.7 Hz comb spacing" },
        { "delay 0", [] { return P::describeDelay(0.0f, 120.0, false); }, "DEL 0.00 / 0.68 ms / 1.47 kHz comb spacing" },
        { "delay 127", [] { return P::describeDelay(127.0f, 120.0, false); }, "DEL 127.00 / 36.7 ms / 27.26 Hz comb spacing" },
        { "delay NaN", [] { return P::describeDelay(notANumber, 120.0, false); }, "DEL 0.00 / 0.68 ms / 1.47 kHz comb spacing" },
        { "synced delay 54", [] { return P::describeDelay(54.0f, 120.0, true); },
          "DEL 54.00 / SYNC 1/256T / 5.21 ms / 192.0 Hz @ 120.0 BPM" },
        { "synced delay 127 clamps", [] { return P::describeDelay(127.0f, 120.0, true); },
          "DEL 127.00 / SYNC 1/32 / 36.7 ms / 27.26 Hz @ 120.0 BPM" },
        { "tempo 10 shows 20", [] { return P::describeDelay(127.0f, 10.0, true).fromLastOccurrenceOf("@", true, false); }, "@ 20.0 BPM" },
        { "tempo NaN shows 120", [] { return P::describeDelay(127.0f, std::nan(""), true).fromLastOccurrenceOf("@", true, false); },
          "@ 120.0 BPM" },

        { "depth 42 at delay 54", [] { return P::describeDepth(42.0f, 54.0f); }, "DEP 42.00 / +/- 1.41 ms modulation depth" },
        { "depth 0", [] { return P::describeDepth(0.0f, 54.0f); }, "DEP 0.00 / +/- 0.00 ms modulation depth" },

        { "speed 38", [] { return P::describeChorusSpeed(38.0f, 120.0, false); }, "SPD 38.00 / 0.20 Hz / 5.09 s / TAP MOTION RATE" },
        { "speed 127", [] { return P::describeChorusSpeed(127.0f, 120.0, false); },
          "SPD 127.00 / 11.20 Hz / 89.3 ms / TAP MOTION RATE" },
        { "speed 0", [] { return P::describeChorusSpeed(0.0f, 120.0, false); }, "SPD 0.00 / 0.00 Hz / 0.00 s / TAP MOTION STOPPED" },
        { "speed NaN", [] { return P::describeChorusSpeed(notANumber, 120.0, false); }, "SPD 0.00 / 0.00 Hz / 0.00 s / TAP MOTION STOPPED" },
        { "synced speed 38", [] { return P::describeChorusSpeed(38.0f, 120.0, true); },
          "SPD 38.00 / SYNC 2/1T / 0.38 Hz / 2.67 s / 1.33 bars / TAP MOTION RATE @ 120.0 BPM" },
        { "synced speed 1", [] { return P::describeChorusSpeed(1.0f, 120.0, true); },
          "SPD 1.00 / SYNC 16/1 / 0.03 Hz / 32.0 s / 16.0 bars / TAP MOTION RATE @ 120.0 BPM" },
        { "synced speed 127", [] { return P::describeChorusSpeed(127.0f, 120.0, true); },
          "SPD 127.00 / SYNC 1/128T / 80.00 Hz / 12.5 ms / 0.08 16ths / TAP MOTION RATE @ 120.0 BPM" },
        { "synced speed 0", [] { return P::describeChorusSpeed(0.0f, 120.0, true); },
          "SPD 0.00 / SYNC OFF / 0.00 Hz / 0.00 s / TAP MOTION STOPPED @ 120.0 BPM" },

        { "lowpass 0", [] { return P::describeLowpass(0.0f, 48000.0); }, "LP 0.00 / 180.0 Hz / FEEDBACK LOW-PASS" },
        { "lowpass 127", [] { return P::describeLowpass(127.0f, 48000.0); }, "LP 127.00 / 20.6 kHz / FEEDBACK LOW-PASS" },
        { "highpass 0", [] { return P::describeHighpass(0.0f, 48000.0); }, "HP 0.00 / 18.00 Hz / FEEDBACK HIGH-PASS" },
        { "highpass 127", [] { return P::describeHighpass(127.0f, 48000.0); }, "HP 127.00 / 3.20 kHz / FEEDBACK HIGH-PASS" },
        { "input filter 0", [] { return P::describeInputFilter(0.0f, 48000.0); }, "ILP 0.00 / 8.00 Hz / INPUT LOW-PASS" },
        { "input filter 127", [] { return P::describeInputFilter(127.0f, 48000.0); }, "ILP 127.00 / 20.6 kHz / INPUT LOW-PASS" },
        { "input highpass 0", [] { return P::describeInputHighpass(0.0f, 48000.0); }, "IHP 0.00 / 8.00 Hz / INPUT HIGH-PASS" },
        { "input highpass 127", [] { return P::describeInputHighpass(127.0f, 48000.0); }, "IHP 127.00 / 20.6 kHz / INPUT HIGH-PASS" },

        { "output 85", [] { return P::describeOutputGain(85.0f); }, "Output 85.00 / +0.0 dB / final output level" },
        { "output 42", [] { return P::describeOutputGain(42.0f); }, "Output 42.00 / -16.4 dB / final output level" },
        { "output 200 clamps", [] { return P::describeOutputGain(200.0f); }, "Output 127.00 / +18.0 dB / final output level" },
        { "output 0", [] { return P::describeOutputGain(0.0f); }, "Output mute / final output level" },
        { "output NaN", [] { return P::describeOutputGain(notANumber); }, "Output mute / final output level" },
    });
}

// Envelope times stay in milliseconds even above one second, so hold reads "1000.0 ms" where
// formatSeconds would change unit.
TEST_P(ValueTexts, EnvelopeReadouts)
{
    // Most rows take the ends of a control, where an error in the scale shows up directly. 63.5 is
    // half of 127, which makes the threshold 50.0% and the detector gain exactly 0 dB.
    expectTexts({
        { "attack 0", [] { return P::describeEnvAttack(0.0f); }, "ATK 0.00 / 0.25 ms" },
        { "attack 127", [] { return P::describeEnvAttack(127.0f); }, "ATK 127.00 / 250.0 ms" },
        { "hold 0", [] { return P::describeEnvHold(0.0f); }, "HOLD 0.00 / 0.00 ms" },
        { "hold 127", [] { return P::describeEnvHold(127.0f); }, "HOLD 127.00 / 1000.0 ms" },
        { "release 0", [] { return P::describeEnvRelease(0.0f); }, "REL 0.00 / 6.00 ms" },
        { "release 127", [] { return P::describeEnvRelease(127.0f); }, "REL 127.00 / 1500.0 ms" },
        { "threshold 63.5", [] { return P::describeEnvThreshold(63.5f); }, "THR 63.50 / 50.0% ENV floor" },
        { "sensitivity 0", [] { return P::describeEnvSensitivity(0.0f); }, "SENS 0.00 / -24.0 dB detector gain" },
        { "sensitivity 63.5", [] { return P::describeEnvSensitivity(63.5f); }, "SENS 63.50 / +0.0 dB detector gain" },
    });
}

TEST_P(ValueTexts, TempoDivisionLabels)
{
    // With off, zero and below, as well as NaN, read OFF, and anything just above zero already
    // belongs to the first division, as 0.5 shows. Without off, zero itself is that first
    // division. For 64 the row is 64 * 32 / 127 = 16.1, rounded to 16, which is 1/2T.
    expectTexts({
        { "off at 0", [] { return P::tempoDivisionLabelForValue(0.0f, true); }, "OFF" },
        { "off below 0", [] { return P::tempoDivisionLabelForValue(-3.0f, true); }, "OFF" },
        { "off at NaN", [] { return P::tempoDivisionLabelForValue(notANumber, true); }, "OFF" },
        { "0.5 with off", [] { return P::tempoDivisionLabelForValue(0.5f, true); }, "16/1" },
        { "1 with off", [] { return P::tempoDivisionLabelForValue(1.0f, true); }, "16/1" },
        { "127 with off", [] { return P::tempoDivisionLabelForValue(127.0f, true); }, "1/128T" },
        { "0 without off", [] { return P::tempoDivisionLabelForValue(0.0f, false); }, "16/1" },
        { "64 without off", [] { return P::tempoDivisionLabelForValue(64.0f, false); }, "1/2T" },
        { "127 without off", [] { return P::tempoDivisionLabelForValue(127.0f, false); }, "1/128T" },
    });
}

// Runs the tables above in both locales. Tests declared with plain TEST further down are not part
// of this and run once.
JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(ValueTexts);

// The host and the editor read the same words: the texts reach the host
// through the parameters' own getText.
using ValueTextsThroughParameters = LocaleIndependentTest;

// The attributes could be right and still not be attached to a parameter, so this test asks the
// parameters themselves.
TEST_P(ValueTextsThroughParameters, ParametersShowTheirFamilyTexts)
{
    JorvQNTAudioProcessor processor;
    auto& state = processor.getValueTreeState();
    struct Case
    {
        const char* id;
        float plain;
        const char* expected;
    };
    // At least one parameter is taken from most families, along with a switch and a choice. Values
    // are plain, as in the family tables, so the expected texts can be compared with those
    // directly.
    for (const auto& c : std::initializer_list<Case> {
             { "delay", 54.0f, "54.00" },
             { "lfo1Depth", -12.5f, "-12.50" },
             { "input", 0.0f, "MUTE" },
             { "input", 127.0f, "+12.0 dB" },
             { "outputGain", 85.0f, "+0.0 dB" },
             { "outputGain", 42.0f, "-16.4 dB" },
             { "envSensitivity", 0.0f, "-24.0 dB" },
             { "keyTrack1Low", 61.0f, "C#3" },
             { "keyTrack4High", 127.0f, "G8" },
             { "keyTrack1Transpose", 12.0f, "+12" },
             { "keyTrack2Transpose", -5.0f, "-5" },
             { "syncMode", 1.0f, "Sync" },
             { "syncMode", 0.0f, "Off" },
             { "inputFilterMode", 2.0f, "HPF" },
         })
    {
        auto* parameter = state.getParameter(c.id);
        // Stops the test when an id is unknown, since the next lines use the pointer.
        ASSERT_NE(parameter, nullptr) << c.id;
        // getText takes a normalised value from 0 to 1, so the plain value is converted first. The
        // text therefore also depends on the parameter's range being right.
        EXPECT_EQ(parameter->getText(parameter->convertTo0to1(c.plain), 1024).toStdString(), c.expected) << c.id << " " << c.plain;
        // A limit of 3 is shorter than many of these texts, and the full text is still expected. A
        // host that asks for short texts gets the same words.
        EXPECT_EQ(parameter->getText(parameter->convertTo0to1(c.plain), 3).toStdString(), c.expected) << c.id << " short";
    }
}

// This suite has its own name through the alias, so it needs an instantiation separate from the
// one for ValueTexts.
JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(ValueTextsThroughParameters);

// Ends of every physical mapping and the rows the tempo rules select.
TEST(PhysicalMappings, RangeEnds)
{
    struct Case
    {
        const char* what;
        float actual;
        float expected;
        float tolerance;
    };
    using namespace jorv::qnt::mapping;
    // Comb spacing is 1000 divided by the delay in ms: 1000 / 0.68 = 1470.6 Hz, with 0 returned
    // for a zero delay instead of a division by zero. Full depth grows with the delay, from 0.9 to
    // 11.9 ms. The filter tops follow the sample rate: 20640 Hz is 0.43 of 48000, and 1800 Hz is
    // 0.18 of 10000. That share reaches the 3200 Hz limit of the high-pass at about 17778 Hz. At a
    // rate of 100 Hz the floors of 181 and 24 Hz keep the top above the bottom.
    for (const auto& c : std::initializer_list<Case> {
             { "delay at 0", delayTimeMs(0.0f), 0.68f, 1.0e-5f },
             { "delay at 127", delayTimeMs(127.0f), 36.68f, 1.0e-4f },
             { "delay below range", delayTimeMs(-10.0f), 0.68f, 1.0e-5f },
             { "delay non-finite", delayTimeMs(notANumber), 0.68f, 1.0e-5f },
             { "comb at shortest delay", combFrequencyHz(0.68f), 1470.6f, 0.05f },
             { "comb at longest delay", combFrequencyHz(36.68f), 27.26f, 0.005f },
             { "comb at zero delay", combFrequencyHz(0.0f), 0.0f, 0.0f },
             { "depth at 0", modulationDepthMs(0.0f, 127.0f), 0.0f, 0.0f },
             { "depth full at shortest delay", modulationDepthMs(127.0f, 0.0f), 0.9f, 1.0e-5f },
             { "depth full at longest delay", modulationDepthMs(127.0f, 127.0f), 11.9f, 1.0e-4f },
             { "free rate near 0", freeTapMotionRateHz(1.0e-6f), 0.035f, 1.0e-5f },
             { "free rate at 127", freeTapMotionRateHz(127.0f), 11.2f, 1.0e-4f },
             { "free rate above range", freeTapMotionRateHz(500.0f), 11.2f, 1.0e-4f },
             { "free rate stopped", freeTapMotionRateHz(0.0f), 0.0f, 0.0f },
             { "lowpass at 0", feedbackLowpassHz(0.0f, 48000.0), 180.0f, 0.0f },
             { "lowpass at 127, 48 kHz", feedbackLowpassHz(127.0f, 48000.0), 20640.0f, 0.01f },
             { "lowpass top floor", feedbackLowpassHz(127.0f, 100.0), 181.0f, 1.0e-3f },
             { "highpass at 0", feedbackHighpassHz(0.0f, 48000.0), 18.0f, 0.0f },
             { "highpass at 127 from 17778 Hz up", feedbackHighpassHz(127.0f, 17778.0), 3200.0f, 0.01f },
             { "highpass at 127 below that", feedbackHighpassHz(127.0f, 10000.0), 1800.0f, 0.01f },
             { "highpass top floor", feedbackHighpassHz(127.0f, 100.0), 24.0f, 1.0e-3f },
             { "input filter at 0", inputFilterHz(0.0f, 48000.0), 8.0f, 1.0e-4f },
             { "input filter at 127", inputFilterHz(127.0f, 48000.0), 20640.0f, 0.05f },
             { "input gain at 127", inputGainDb(127.0f), 12.0f, 1.0e-4f },
             { "input gain at 85", inputGainDb(85.0f), 0.0f, 0.01f },
             { "input gain floor", inputGainDb(0.001f), -60.0f, 0.0f },
             { "output gain at 85", outputGainDb(85.0f), 0.0f, 1.0e-5f },
             { "output gain at 127", outputGainDb(127.0f), 18.0f, 1.0e-5f },
             { "output gain above range", outputGainDb(300.0f), 18.0f, 1.0e-5f },
             { "attack ends", envAttackMs(0.0f) + envAttackMs(127.0f), 0.25f + 250.0f, 1.0e-3f },
             { "hold at 127", envHoldMs(127.0f), 1000.0f, 1.0e-3f },
             { "release ends", envReleaseMs(0.0f) + envReleaseMs(127.0f), 6.0f + 1500.0f, 1.0e-3f },
             { "threshold at 63.5", envThresholdPercent(63.5f), 50.0f, 1.0e-4f },
             { "detector gain at 0", detectorGainDb(0.0f), -24.0f, 0.0f },
             { "detector gain at 63.5", detectorGainDb(63.5f), 0.0f, 1.0e-5f },
             { "detector gain at 127", detectorGainDb(127.0f), 24.0f, 1.0e-5f },
         })
        EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.what;

    // The mute limit lies between 0.00001 and 0.001. The gain texts test the same two values, so
    // the word MUTE and this function have to agree on it.
    EXPECT_TRUE(isGainMuted(0.0f));
    EXPECT_TRUE(isGainMuted(0.00001f));
    EXPECT_FALSE(isGainMuted(0.001f));
}

// The order of steps matters in these functions: the tempo is limited first, then the division is
// turned into a time or rate, and that result is limited again.
TEST(PhysicalMappings, SyncedTimesAndRates)
{
    using namespace jorv::qnt::mapping;
    // A whole note lasts 2000 ms at this tempo, and 2000 / 256 * 2 / 3 equals 1000 / 192, about
    // 5.21 ms. This lies inside the delay limits, so it shows the conversion without a clamp.
    EXPECT_NEAR(syncedDelayTimeMs(54.0f, 120.0), 1000.0f / 192.0f, 1.0e-4f); // 1/256T at 120 BPM
    EXPECT_FLOAT_EQ(syncedDelayTimeMs(127.0f, 120.0), 36.68f);                // 1/32 lasts 62.5 ms, clamped
    // At 300 BPM a whole note lasts 800 ms, so the division would give about 0.2 ms.
    EXPECT_FLOAT_EQ(syncedDelayTimeMs(0.0f, 300.0), 0.68f);                   // 1/4096 is shorter than the floor
    // 2/1T lasts 2 * 2 / 3 = 1.333 whole notes, or 2.667 s, and one cycle in that time is 0.375
    // Hz.
    EXPECT_NEAR(syncedTapMotionRateHz(38.0f, 120.0), 0.375f, 1.0e-6f);        // 2/1T
    EXPECT_FLOAT_EQ(syncedTapMotionRateHz(127.0f, 120.0), 80.0f);             // 1/128T gives 96 Hz, clamped
    // At the limited tempo the division would still give 240 Hz, so the rate limit applies as
    // well.
    EXPECT_FLOAT_EQ(syncedTapMotionRateHz(127.0f, 1000.0), 80.0f);            // tempo clamped to 300 first
    // At the lowest tempo a whole note lasts 12 s, and sixteen of them take 192 s. This slowest
    // rate on the grid, about 0.0052 Hz, is still above the lower rate limit and passes unchanged.
    EXPECT_NEAR(syncedTapMotionRateHz(0.0f, 20.0), 1.0f / 192.0f, 1.0e-7f);   // 16/1 at 20 BPM lasts 192 s
    // A division of zero length gives a rate of exactly 0, so the lower limit in the next row does
    // not apply to it.
    EXPECT_FLOAT_EQ(syncedRateHz({ 0.0f, 1.0f, "" }, 120.0), 0.0f);
    // The quotient of these two members is too large for a float. The rate must still come out as
    // the lower limit and not as zero or NaN.
    EXPECT_FLOAT_EQ(syncedRateHz({ 1.0e30f, 1.0e-30f, "" }, 120.0), 0.0005f);
    EXPECT_DOUBLE_EQ(effectiveTempo(10.0), 20.0);
    EXPECT_DOUBLE_EQ(effectiveTempo(400.0), 300.0);
    // NaN passes through ordinary comparisons unnoticed, so it gets the default tempo and not one
    // of the two limits.
    EXPECT_DOUBLE_EQ(effectiveTempo(std::nan("")), 120.0);
}

// The rows are the link between a control value and its division. Labels, times and rates follow
// from them, so a shift by one row would change all three together.
TEST(PhysicalMappings, TempoRows)
{
    using namespace jorv::qnt::mapping;
    struct Case
    {
        const char* what;
        int actual;
        int expected;
    };
    // The value is scaled to the last row and rounded. Delay uses rows 0 to 19: 54 * 19 / 127 =
    // 8.08 gives 8. Rates use rows 0 to 32: 38 * 32 / 127 = 9.57 gives 10. In the variant with
    // off, -1 stands for off and must not be used as an index. Infinity also gives -1, although a
    // large finite value such as 300 stays at the last row.
    for (const auto& c : std::initializer_list<Case> {
             { "delay row 54", delaySyncRow(54.0f), 8 },
             { "delay row 127", delaySyncRow(127.0f), 19 },
             { "delay row above range", delaySyncRow(1000.0f), 19 },
             { "delay row NaN", delaySyncRow(notANumber), 0 },
             { "rate row 38", rateRow(38.0f), 10 },
             { "rate row 64", rateRow(64.0f), 16 },
             { "rate row 127", rateRow(127.0f), 32 },
             { "rate row NaN", rateRow(notANumber), 0 },
             { "row with off, 0", rateRowWithOff(0.0f), -1 },
             { "row with off, infinite", rateRowWithOff(infinity), -1 },
             { "row with off, 0.5", rateRowWithOff(0.5f), 0 },
             { "row with off, 1", rateRowWithOff(1.0f), 0 },
             { "row with off, 127", rateRowWithOff(127.0f), 32 },
             { "row with off, 300", rateRowWithOff(300.0f), 32 },
         })
        EXPECT_EQ(c.actual, c.expected) << c.what;

    // The value each row is typed back to selects that very row again.
    for (int row = 0; row < 33; ++row)
    {
        // With off, row 0 has to be stored as 1, because 0 would read back as -1. Row 1 is then 1
        // + 126 / 32 = 4.9375.
        EXPECT_EQ(rateRowWithOff(rateRowValue(row, true)), row) << row;
        // Without off, row 0 is stored as 0 and the rows are 127 / 32 = 3.96875 apart. The two
        // spacings differ, so a value has to be read with the same setting it was made with.
        EXPECT_EQ(rateRow(rateRowValue(row, false)), row) << row;
    }
}
} // namespace
