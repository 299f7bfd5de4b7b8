// Readout texts of the core controls and the envelope page. Each translates a
// plain value through the same mapping the engine uses, so the readout names
// what the listener hears.
#include "plugin/core/ReadoutTexts.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/Rounding.h"
#include "plugin/core/TempoGrids.h"
#include "plugin/core/TextParsing.h"
#include "plugin/core/ValueTexts.h"

namespace
{
using namespace jorv::qnt;

// The control's own value, clamped to its range, as the readouts print it.
juce::String controlValueText(float value) { return formatFixed(clampFinite(value, 0.0f, 127.0f, 0.0f), 2); }

// A time that is not finite or not above zero shows as 0. From 10 ms up one decimal is asked for,
// below that two; the choice comes before rounding, so 9.999 still asks for two.
juce::String millisecondsText(float ms)
{
    const float t = std::isfinite(ms) && ms > 0.0f ? ms : 0.0f;
    return formatFixed(t, t >= 10.0f ? 1 : 2) + " ms";
}

// The tempo goes through effectiveTempo first, so the text gives the tempo the mapping works with,
// not the raw argument.
juce::String atTempoText(double bpm) { return " @ " + formatFixed(mapping::effectiveTempo(bpm), 1) + " BPM"; }

// Rates up to 0.0001 Hz, and NaN, which fails the comparison, give 0 s instead of a division by
// zero or a huge period. 0.5 Hz gives 2 s.
juce::String periodText(float hz) { return formatSeconds(hz > 0.0001f ? 1.0f / hz : 0.0f); }

// The caller passes the cutoff already mapped to Hz, and brings the spaces and the slash inside
// prefix and suffix.
juce::String filterText(const char* prefix, float value, float cutoffHz, const char* suffix)
{
    return prefix + controlValueText(value) + " / " + formatFrequency(cutoffHz) + suffix;
}

// Stands in for rate and period when nothing moves, since a stopped motion has no period to
// compute.
constexpr const char* stoppedMotionText = " / 0.00 Hz / 0.00 s / TAP MOTION STOPPED";
} // namespace

juce::String jorv::qnt::describeDelay(float value, double bpm, bool sync)
{
    const auto head = "DEL " + controlValueText(value);
    if (! sync)
    {
        // Free mode: bpm has no part in the result, so no tempo is appended.
        const float ms = mapping::delayTimeMs(value);
        return head + " / " + millisecondsText(ms) + " / " + formatFrequency(mapping::combFrequencyHz(ms)) + " comb spacing";
    }

    // The row indexes the grid unchecked, so delaySyncRow has to stay within 0..19 for every
    // value.
    const auto& row = delaySyncDivisionGrid[static_cast<size_t>(mapping::delaySyncRow(value))];
    const float ms = mapping::syncedDelayTimeMs(value, bpm);
    return head + " / SYNC " + row.label + " / " + millisecondsText(ms) + " / "
         + formatFrequency(mapping::combFrequencyHz(ms)) + atTempoText(bpm);
}

// The depth in milliseconds depends on the delay setting too; delay is that control's plain value,
// not a time.
juce::String jorv::qnt::describeDepth(float depth, float delay)
{
    return "DEP " + controlValueText(depth) + " / +/- " + millisecondsText(mapping::modulationDepthMs(depth, delay))
         + " modulation depth";
}

juce::String jorv::qnt::describeChorusSpeed(float value, double bpm, bool sync)
{
    // Zero, negative and non-finite values all count as stopped. Past this branch the value is
    // finite and positive, so capping it at 127 is all the clamping the heading needs.
    const bool running = std::isfinite(value) && value > 0.0f;
    if (! running)
        return "SPD " + controlValueText(value) + (sync ? " / SYNC OFF" : "") + stoppedMotionText
             + (sync ? atTempoText(bpm) : juce::String());

    const auto head = "SPD " + formatFixed(std::min(value, 127.0f), 2);
    if (! sync)
    {
        const float hz = mapping::freeTapMotionRateHz(value);
        return head + " / " + formatFrequency(hz) + " / " + periodText(hz) + " / TAP MOTION RATE";
    }

    const auto& row = tempoDivisionGrid[static_cast<size_t>(mapping::rateRow(value))];
    const float hz = mapping::syncedTapMotionRateHz(value, bpm);
    // Grid lengths are in whole notes, so times 16 turns them into sixteenths: the "1/8D" row,
    // 3/16, gives 3.
    return head + " / SYNC " + row.label + " / " + formatFrequency(hz) + " / " + periodText(hz) + " / "
         + formatTempoLength(row.numerator / row.denominator * 16.0f) + " / TAP MOTION RATE" + atTempoText(bpm);
}

juce::String jorv::qnt::describeLowpass(float value, double sampleRate)
{
    return filterText("LP ", value, mapping::feedbackLowpassHz(value, sampleRate), " / FEEDBACK LOW-PASS");
}

juce::String jorv::qnt::describeHighpass(float value, double sampleRate)
{
    return filterText("HP ", value, mapping::feedbackHighpassHz(value, sampleRate), " / FEEDBACK HIGH-PASS");
}

juce::String jorv::qnt::describeInputFilter(float value, double sampleRate)
{
    // Input low-pass and high-pass share inputFilterHz, so equal values show equal cutoffs in both
    // readouts.
    return filterText("ILP ", value, mapping::inputFilterHz(value, sampleRate), " / INPUT LOW-PASS");
}

juce::String jorv::qnt::describeInputHighpass(float value, double sampleRate)
{
    return filterText("IHP ", value, mapping::inputFilterHz(value, sampleRate), " / INPUT HIGH-PASS");
}

juce::String jorv::qnt::describeOutputGain(float value)
{
    // Muting is tested first and returns a text without a number, so no decibel figure is worked
    // out for a muted output.
    if (mapping::isGainMuted(value))
        return "Output mute / final output level";
    const float a = std::clamp(value, 0.0f, 127.0f);
    return "Output " + formatFixed(a, 2) + " / " + signedDecibelText(mapping::outputGainDb(a), 1) + " / final output level";
}

juce::String jorv::qnt::describeEnvAttack(float value)
{
    return "ATK " + controlValueText(value) + " / " + millisecondsText(mapping::envAttackMs(value));
}

juce::String jorv::qnt::describeEnvHold(float value)
{
    return "HOLD " + controlValueText(value) + " / " + millisecondsText(mapping::envHoldMs(value));
}

juce::String jorv::qnt::describeEnvRelease(float value)
{
    return "REL " + controlValueText(value) + " / " + millisecondsText(mapping::envReleaseMs(value));
}

juce::String jorv::qnt::describeEnvThreshold(float value)
{
    return "THR " + controlValueText(value) + " / " + formatFixed(mapping::envThresholdPercent(value), 1) + "% ENV floor";
}

juce::String jorv::qnt::describeEnvSensitivity(float value)
{
    return "SENS " + controlValueText(value) + " / " + signedDecibelText(mapping::detectorGainDb(value), 1) + " detector gain";
}

juce::String jorv::qnt::tempoDivisionLabelForValue(float value, bool offAtZero)
{
    // rateRowWithOff can return a negative row for off; it is turned into "OFF" before it could be
    // used as a grid index.
    const int row = offAtZero ? mapping::rateRowWithOff(value) : mapping::rateRow(value);
    return row < 0 ? juce::String("OFF") : juce::String(tempoDivisionGrid[static_cast<size_t>(row)].label);
}
