/*
 * Builds the page's tooltip texts from the settings in force and puts them on the six knobs, the
 * motion plane and the wave box. refreshDynamicTooltips updates the wave faces and the plane
 * first, then reads the knob values and the wave from their parameters, or from the controls where
 * a parameter gives no value. The helpers turn a synced value into a length in whole notes, that
 * length into a rate, and the rate into a period.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"

#include "plugin/core/ParameterLayout.h"
#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/ValueTexts.h"

#include <cmath>

// The live tooltips of the page: rate, period and musical length of SPEED at
// the tempo in force, the interlace gate, and what OFFSET, SLEW, DEPTH, PHASE,
// the plane and the wave combo do for the wave chosen.
namespace
{
double lfoTooltipTempo(float tempoBpm)
{
    // Whatever tempo arrives, the rates below work with a number from 20 to 300, never with 0 or
    // NaN.
    if (! std::isfinite(tempoBpm))
        return 120.0;
    return juce::jlimit(20.0, 300.0, (double) tempoBpm);
}

// The whole-note length of the synced row of a 0..127 value above 0.
double syncedRowWholeNotes(float value, juce::String& label)
{
    // The cast to size_t below would turn a negative row into a huge index, so the row is held at
    // 0.
    const int row = std::max(jorv::qnt::mapping::rateRowWithOff(value), 0);
    const auto& division = jorv::qnt::tempoDivisionGrid[(size_t) row];
    label = division.label;
    return (double) division.numerator / (double) division.denominator;
}

// The rate of one synced cycle of `wholeNotes`, 0.0005..80 Hz (0 for no length).
double syncedCycleRate(double wholeNotes, double bpm)
{
    // A 1/4 division at 120 BPM lasts 0.25 * 4 * 60 / 120 = 0.5 s, which gives 2 Hz.
    return wholeNotes > 0.0 ? juce::jlimit(0.0005, 80.0, 1.0 / (wholeNotes * 4.0 * 60.0 / bpm)) : 0.0;
}

double periodOf(double rate)
{
    return rate > 0.0001 ? 1.0 / rate : 0.0;
}

juce::String multiplierAmountText(double amount)
{
    if (amount < 1.0)
        return jorv::qnt::formatFixed(amount, 3);
    // The tolerance lets a factor a hair off a whole number print as that number, without
    // decimals.
    if (std::abs(amount - std::round(amount)) <= 0.001)
        return juce::String((int) std::round(amount));
    return jorv::qnt::formatFixed(amount, 2);
}
} // namespace

void JorvQNTEditorTypes::LfoPanel::refreshDynamicTooltips(float tempoBpm)
{
    using jorv::qnt::formatFixed;
    updateLfoWaveFaces();
    updateMotionPlaneFromControls();

    const bool synced = syncIsOn();
    const auto multiplier = parameterPlain(parameterIds[multSlot]);
    // Limited as a float first, so a wild value cannot overflow the rounding, then cut to the
    // indices 0..11 below. A missing value, or one that is not finite, falls back to index 4, the
    // default in LfoPreviewSettings.
    const int m = multiplier.has_value() && std::isfinite(*multiplier) ? juce::roundToInt(juce::jlimit(-1.0f, 12.0f, *multiplier)) : 4;
    const double amount = (double) jorv::qnt::lfoMultiplierAmountForIndex((float) juce::jlimit(0, 11, m));
    // Relies on the chips having the same order as the parameter slots from speedSlot on.
    const auto valueOf = [this](int chip) {
        return parameterPlain(parameterIds[(size_t) (speedSlot + chip)]).value_or((float) rotaries[(size_t) chip].getValue());
    };
    const float s = valueOf(speedChip), i = valueOf(interlaceChip), offset = valueOf(offsetChip), slew = valueOf(slewChip),
                depth = valueOf(depthChip), phase = valueOf(phaseChip);
    const auto waveValue = parameterPlain(parameterIds[waveSlot]);
    // The box's IDs start at 1, hence the minus one. A value that is not finite counts as wave 0.
    const int wave = waveValue.has_value() ? (std::isfinite(*waveValue) ? juce::roundToInt(juce::jlimit(-1.0f, 7.0f, *waveValue)) : 0)
                                           : waveBox.getSelectedId() - 1;
    const bool rnd = wave >= 6;
    const double bpm = lfoTooltipTempo(tempoBpm);
    const auto bpmText = " @ " + formatFixed(bpm, 1) + " BPM";
    const juce::String multiplierHint = " / right-click knob for multiplier";

    juce::String speedTip = "SPD 0.00 / stopped" + multiplierHint;
    if (s > 0.0f)
    {
        double base = 0.0, sixteenths = 0.0;
        juce::String label;
        if (synced)
        {
            const double wholeNotes = syncedRowWholeNotes(s, label);
            base = syncedCycleRate(wholeNotes, bpm);
            // The multiplier shortens the cycle: a 1/4 division is 4 sixteenths, and at x2 it is
            // 2.
            sixteenths = wholeNotes > 0.0 ? wholeNotes * 16.0 / amount : 0.0;
        }
        else
        {
            // The same curve as the free branch of lfoPreviewRateHz; change both together, or the
            // tooltip and the preview disagree.
            base = 0.035 * std::pow(320.0, std::min(1.0, (double) s / 127.0));
        }
        const double rate = juce::jlimit(0.0005, 80.0, base * amount);
        speedTip = "SPD " + formatFixed(std::min(s, 127.0f), 2) + (synced ? " / SYNC " + label : juce::String(" / FREE")) + " / x"
                   + multiplierAmountText(amount) + " / " + jorv::qnt::formatFrequency((float) rate) + " / "
                   + jorv::qnt::formatSeconds((float) periodOf(rate));
        if (synced)
            speedTip << " / " << jorv::qnt::formatTempoLength((float) sixteenths) << bpmText;
        speedTip << multiplierHint;
    }

    juce::String interlaceTip = "INTL 0.00 / off";
    if (i > 0.0f && synced)
    {
        juce::String label;
        // The multiplier is left out because it changes the cycle, not the gate's own rate.
        const double rate = syncedCycleRate(syncedRowWholeNotes(i, label), bpm);
        interlaceTip = "INTL " + formatFixed(std::min(i, 127.0f), 2) + " / SYNC " + label + " / "
                       + jorv::qnt::formatFrequency((float) rate) + " / " + jorv::qnt::formatSeconds((float) periodOf(rate)) + bpmText;
    }
    else if (i > 0.0f)
    {
        // Matches the free branch of lfoInterlaceGateCount: 63.5 gives x16.50 and 127 gives
        // x32.00.
        interlaceTip = "INTL " + formatFixed(std::min(i, 127.0f), 2) + " / alternate gate rate x"
                       + formatFixed(1.0 + 31.0 * std::min(1.0, (double) i / 127.0), 2);
    }

    rotaries[speedChip].setTooltip(speedTip);
    rotaries[interlaceChip].setTooltip(interlaceTip);
    rotaries[offsetChip].setTooltip("Offset " + formatFixed(offset, 2)
                                    + " / signed LFO bias before depth / latches at zero while dragging");
    rotaries[slewChip].setTooltip("Slew " + formatFixed(slew, 2)
                                  + (rnd ? " / smooths RND sample-hold jumps before depth" : " / smooths LFO edges before depth"));
    rotaries[depthChip].setTooltip("Depth " + formatFixed(depth, 2)
                                   + " / signed LFO modulation amount / latches at zero while dragging");
    // Shown as a percentage of the cycle, so 63.5 reads 50.0.
    rotaries[phaseChip].setTooltip("Phase " + formatFixed(juce::jlimit(0.0, 100.0, (double) phase * 100.0 / 127.0), 1)
                                   + (rnd ? "% / shifts where the RND step sequence starts"
                                          : "% / shifts waveform start to the left edge"));
    motionPlane.setTooltip(rnd ? "RND is sample-hold random per cycle. Shift-drag wave: offset + phase start; SLEW smooths jumps."
                               : "Drag speed/depth; Shift-drag wave: offset + phase start; right-click multiplier.");
    waveBox.setTooltip(rnd ? "SHAPE RND: sample-hold random per cycle. SLEW smooths random jumps."
                           : "SHAPE: TRI, SIN, SAW, SQR, EXP, RMP, OR RND");
}
