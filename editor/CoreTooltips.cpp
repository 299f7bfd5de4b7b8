/*
 * Builds a text for each core control and hands the same text to its slider, caption and, where it
 * has one, its pad. Filter, mix and gain texts come from the slider values alone or with the
 * sample rate, the side pads add a snapshot of the left, shared and right values, and Spread and
 * Skew read the custom tap snapshot. One set of readings serves the whole pass, so texts that
 * share a source agree with each other.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/LaneReadoutText.h"
#include "editor/RawParameterReads.h"
#include "editor/style/FaceCodes.h"
#include "plugin/core/ReadoutTexts.h"
#include "plugin/core/ValueTexts.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/taps/CustomTapMap.h"

#include <cmath>
#include <functional>
#include <initializer_list>

// The hover tooltips of the core sliders, their captions and the pads, built
// afresh from the processor's values on each call: between calls (the timer
// makes one every sixth tick) a tooltip may lag its value.

namespace
{
using jorv::qnt::formatFixed;

constexpr const char* reunifySides = " / L+R reunifies sides; Shift-drag L+R moves the current L/R split";

void setTooltips(std::initializer_list<juce::SettableTooltipClient*> clients, const juce::String& text)
{
    // Comparing first leaves unchanged tooltips untouched, which matters because the whole set is
    // rebuilt repeatedly by the timer. The pointers are used unchecked, so callers must pass
    // existing components.
    for (auto* client : clients)
        if (client->getTooltip() != text)
            client->setTooltip(text);
}

// A SPREAD or SKEW amount with its sides; a side more than 0.002 away from
// the global amount makes the pad a split.
juce::String tapAmountTooltip(const char* name, float global, float left, float right)
{
    // The test is finer than the two printed decimals: with global 0.500 and left 0.503 the text
    // says SPLIT although both amounts read 0.50.
    const bool split = std::abs(left - global) > 0.002f || std::abs(right - global) > 0.002f;
    return juce::String(name) + " pad / " + (split ? "SPLIT / " : "") + "L " + formatFixed(left, 2) + "  L+R "
         + formatFixed(global, 2) + "  R " + formatFixed(right, 2) + reunifySides;
}
} // namespace

void JorvQNTAudioProcessorEditor::updateCoreTooltips()
{
    auto& state = connection.getValueTreeState();
    const double sampleRate = connection.getEngineSampleRate();
    const double tempo = connection.getCurrentBpm();
    const bool synced = jorv::qnt::ui::rawSwitchOn(state, "syncMode");
    const auto value = [](const juce::Slider& slider) { return (float) slider.getValue(); };

    setTooltips({ &lowpassSlider, &lowpassCaption }, jorv::qnt::describeLowpass(value(lowpassSlider), sampleRate));
    setTooltips({ &highpassSlider, &highpassCaption }, jorv::qnt::describeHighpass(value(highpassSlider), sampleRate));
    // Both filter sliders share this text, so hovering either one shows the highpass and the input
    // filter together.
    setTooltips({ &inputFilterSlider, &inputHighpassSlider, &inputFilterCaption },
                jorv::qnt::describeInputHighpass(value(inputHighpassSlider), sampleRate) + " / "
                    + jorv::qnt::describeInputFilter(value(inputFilterSlider), sampleRate)
                    + " / drag the plane down for full range, up to narrow the HP/LP window");
    setTooltips({ &mixSlider, &mixCaption },
                "Mix " + formatFixed(value(mixSlider), 1)
                    + " / drag up-down for dry-wet crossfade; 127 is wet only unless Dry Audition is enabled");
    setTooltips({ &inputSlider, &inputCaption },
                "Input " + formatFixed(value(inputSlider), 1) + " / gain into the chorus input path; 0 = mute");
    setTooltips({ &outputGainSlider, &outputCaption }, jorv::qnt::describeOutputGain(value(outputGainSlider)));

    // The side pads: each side's value in the control's own text, its active
    // sides starred, then what the value does.
    const auto sides = connection.getMainSideControlStore().getMainSideControlSnapshot();
    // The two indices are separate numberings: control selects the entry in the snapshot arrays,
    // coreIndex the displayed name. They agree for delay, depth and speed, but feedback is 3 in
    // the first and 4 in the second, so they can't be merged.
    const auto sidePadTooltip = [&sides](int control, int coreIndex, const std::function<juce::String(float)>& text,
                                         const juce::String& extra) {
        const auto c = (size_t) control;
        // Here the active flags decide the split, not a comparison of values as in
        // tapAmountTooltip: a left side that is active at the shared value still gives "SPLIT /
        // L*", with no star on R.
        const bool left = sides.leftActive[c], right = sides.rightActive[c];
        return jorv::qnt::ui::chorusDestinationNameForIndex(coreIndex) + " pad / " + (left || right ? "SPLIT / " : "") + "L"
             + (left ? "*" : "") + " " + text(sides.leftValues[c]) + "  L+R " + text(sides.sharedValues[c]) + "  R"
             + (right ? "*" : "") + " " + text(sides.rightValues[c]) + reunifySides + "; L/R remain directly editable / " + extra;
    };
    // The returned function keeps a reference to the slider, not a copy. That holds because the
    // sliders are members of the editor and the function is used up within this call.
    const auto sliderText = [](juce::Slider& slider) {
        return [&slider](float v) { return slider.getTextFromValue(v).toUpperCase(); };
    };
    const auto oneDecimal = [](float v) { return formatFixed(v, 1); };

    setTooltips({ &delayPad, &delaySlider, &delayCaption },
                sidePadTooltip(0, 0, sliderText(delaySlider), jorv::qnt::describeDelay(value(delaySlider), tempo, synced)));
    // The depth description also needs the delay value, so this text can change when only the
    // delay slider moves.
    setTooltips({ &depthPad, &depthSlider, &depthCaption },
                sidePadTooltip(1, 1, oneDecimal, jorv::qnt::describeDepth(value(depthSlider), value(delaySlider))));
    setTooltips({ &speedPad, &speedSlider, &speedCaption },
                sidePadTooltip(2, 2, sliderText(speedSlider), jorv::qnt::describeChorusSpeed(value(speedSlider), tempo, synced)));
    const bool tamed = isFeedbackTameEnabled();
    setTooltips({ &feedbackPad, &feedbackSlider, &feedbackCaption },
                sidePadTooltip(3, 4, oneDecimal,
                               juce::String("recirculates the chorus taps; high values can self-oscillate; ")
                                   + (tamed ? "TAMED is on: high feedback gets loop-memory suppression and transient clearing"
                                            : "use TAME to enable loop suppression")));

    // Width is entry 4 of the side arrays, but its middle figure comes from the slider, not from
    // the shared values. The sides are printed as lane readouts, 0 for left and 1 for right, and
    // the gesture help replaces reunifySides.
    setTooltips({ &widthPad, &widthSlider, &widthCaption },
                "WIDTH pad / blue " + jorv::qnt::ui::laneReadoutText(0, sides.leftValues[4]) + "  green L+R WIDTH "
                    + formatFixed(value(widthSlider), 1) + "  yellow " + jorv::qnt::ui::laneReadoutText(1, sides.rightValues[4])
                    + " / normal green drag rejoins L/R to WIDTH; L/R override one lane; double-click a side to rejoin WIDTH; "
                    + "Shift-drag scales lane choreography");

    const auto taps = connection.getCustomTapMap().getCustomTapSnapshot();
    setTooltips({ &spreadSlider, &spreadPad, &spreadCaption },
                tapAmountTooltip("Spread", taps.spread, taps.effectiveSpreadLeft, taps.effectiveSpreadRight));
    setTooltips({ &skewSlider, &skewPad, &skewCaption },
                tapAmountTooltip("Skew", taps.skew, taps.effectiveSkewLeft, taps.effectiveSkewRight));
}
