/*
 * Translates between the destination values held by the parameters and the items of the four
 * combos, and words what the page says about them. onDestinationChosen carries a choice to its
 * parameter and showDestinationFromParameter carries a parameter to its combo, under a guard for
 * each slot that keeps the second from setting off the first. Both then update the depth caption,
 * which reads the combo's text and so has to come after the selection. The LFO trigger row uses
 * its buttons' toggle states as its state.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/EnvPanel.h"

#include "editor/CachedPaletteColours.h"
#include "editor/panels/ChorusDestinationItems.h"
#include "editor/style/FaceCodes.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/core/ReadoutTexts.h"
#include "plugin/core/ValueTexts.h"

#include <locale>
#include <sstream>

// Where the follower goes and what the page says about it: the destination
// combos and their parameters, the depth captions, the readouts, tooltips and
// status line, and the LFO trigger row.
//
// An ENV destination value v (0..70) is shown by combo item v + 1: 0 is OFF,
// 1..12 the chorus destinations 0..11, 13..18 the XY and PERLIN targets,
// 19..54 the six columns of LFO 1..6, 55..70 the chorus destinations 12..27.
namespace
{
constexpr int envHighestDestination = 70;

// The combo item of chorus destination d: the chorus block is split around the XY and LFO items.
int envItemForChorusDestination(int d)
{
    // Destination 11 is item 13 and destination 12 jumps to item 56, past the 42 XY, PERLIN and
    // LFO items; destination 27 ends at item 71, which is value 70.
    return d <= 11 ? d + 2 : d + 44;
}

// What the standard streams print for a float by default: six significant
// digits, no trailing zeros, the exponent form for very small or large values.
juce::String envStreamText(float value)
{
    std::ostringstream stream;
    // The classic locale keeps the decimal point and leaves out digit grouping, whatever locale
    // the host has set.
    stream.imbue(std::locale::classic());
    stream << value;
    return juce::String(stream.str());
}
} // namespace

void JorvQNTEditorTypes::EnvPanel::addDestinationItems(juce::ComboBox& box)
{
    box.addItem("OFF", 1);
    // The table decides only the order in the list. The id comes from the destination itself, so
    // another order would not change what a stored value means.
    for (const int d : jorv::qnt::ui::visibleChorusDestinationOrder)
        box.addItem(jorv::qnt::ui::chorusDestinationNameForIndex(d), envItemForChorusDestination(d));
    // Ids run on from here through both loops, so the order of the names is tied to the parameter
    // values. L3 SLEW is item 20 + 2 * 6 + 3 = 35, value 34.
    int id = 14;
    for (const char* name : { "XY X", "XY Y", "XY DEPTH", "PERLIN RATE", "PERLIN DEPTH", "PERLIN NOISE" })
        box.addItem(name, id++);
    for (int n = 1; n <= 6; ++n)
        for (const char* column : { "SPEED", "INTERLACE", "OFFSET", "SLEW", "DEPTH -/+", "PHASE" })
            box.addItem("L" + juce::String(n) + " " + column, id++);
}

void JorvQNTEditorTypes::EnvPanel::onDestinationChosen(int slot)
{
    const auto k = (size_t) juce::jlimit(0, 3, slot);
    if (destinationSyncGuards[k])
        return;
    const int id = destinationBoxes[k].getSelectedId();
    // Id 0 means that nothing is selected, which would otherwise be written as -1.
    if (id <= 0)
        return;
    setParameterValue(destinationIds[k], (float) (id - 1), true);
    updateAmountLabelForDestination((int) k);
}

void JorvQNTEditorTypes::EnvPanel::showDestinationFromParameter(int slot, float plainValue)
{
    const auto k = (size_t) juce::jlimit(0, 3, slot);
    // Limited before rounding (halves to even), so no stray value can overflow the conversion.
    const float limited = std::isfinite(plainValue) ? juce::jlimit(-1.0f, (float) envHighestDestination, plainValue) : 0.0f;
    const int v = (int) std::nearbyint(limited);
    // Value 55 selects item 56, and a negative value shows OFF.
    const int id = v < 0 ? 1 : std::min(v, envHighestDestination) + 1;
    // The earlier state is put back at the end instead of false, so a call made while the guard is
    // already up does not lower it for its caller.
    const bool previous = std::exchange(destinationSyncGuards[k], true);
    destinationBoxes[k].setSelectedId(id, juce::dontSendNotification);
    updateAmountLabelForDestination((int) k);
    destinationSyncGuards[k] = previous;
}

void JorvQNTEditorTypes::EnvPanel::updateAmountLabelForDestination(int slot)
{
    const auto k = (size_t) juce::jlimit(0, 3, slot);
    auto destination = destinationBoxes[k].getText().trim().toUpperCase();
    if (destination.isEmpty())
        destination = "OFF";
    const auto caption = "P" + juce::String((int) k + 1) + " DEPTH -/+";
    auto& label = amountLabels[k];
    label.setName(caption);
    label.setTooltip(caption + " for " + destination + "; double-click for exact value");
    // Text the user is typing is left alone; the name and tooltip change all the same.
    if (! label.isBeingEdited())
        label.setText(caption, juce::dontSendNotification);
    label.repaint();
}

juce::Rectangle<float> JorvQNTEditorTypes::EnvPanel::amountDestinationGroupBounds(int slot) const
{
    const auto k = (size_t) juce::jlimit(0, 3, slot);
    const auto combo = destinationBoxes[k].getBounds(), label = amountLabels[k].getBounds(), knob = amountSliders[k].getBounds();
    // One part without a size makes the whole group empty, which tells both paint passes to draw
    // nothing for this slot.
    if (combo.isEmpty() || label.isEmpty() || knob.isEmpty())
        return {};
    return combo.getUnion(label).getUnion(knob).toFloat().expanded(3.0f, 4.0f);
}

// Recognises the slider by its address, the depth knobs first and then the five follower knobs.
// The caption is used only for a slider that is none of these.
juce::String JorvQNTEditorTypes::EnvPanel::sliderReadoutText(juce::Slider& slider, const juce::String& caption) const
{
    const auto value = (float) slider.getValue();
    for (size_t k = 0; k < amountSliders.size(); ++k)
        if (&slider == &amountSliders[k])
        {
            auto destination = destinationBoxes[k].getText().trim().toUpperCase();
            if (destination.isEmpty())
                destination = "OFF";
            return "ENV P" + juce::String((int) k + 1) + " DEPTH " + jorv::qnt::formatFixed(value, 2) + " / " + destination;
        }
    if (&slider == &thresholdSlider)
        return "ENV " + jorv::qnt::describeEnvThreshold(value);
    if (&slider == &sensitivitySlider)
        return "ENV " + jorv::qnt::describeEnvSensitivity(value);
    if (&slider == &attackSlider)
        return "ENV " + jorv::qnt::describeEnvAttack(value);
    if (&slider == &holdSlider)
        return "ENV " + jorv::qnt::describeEnvHold(value);
    if (&slider == &releaseSlider)
        return "ENV " + jorv::qnt::describeEnvRelease(value);
    return "ENV " + caption.trim().toUpperCase() + " " + slider.getTextFromValue(slider.getValue()).toUpperCase();
}

juce::String JorvQNTEditorTypes::EnvPanel::followerStatusText(const jorv::qnt::ModulationSnapshot& snapshot)
{
    // Unrounded beyond the stream's six digits: 0.5 reads 50 and 0.123456 reads 12.3456.
    const auto percent = [](float unit) { return envStreamText(unit * 100.0f); };
    return juce::String(snapshot.envHit ? "HIT  LVL " : "LVL ") + percent(snapshot.envLevel) + "%  OUT "
           + percent(snapshot.envOutput) + "%  ON " + percent(snapshot.envTransientLevel) + "%";
}

void JorvQNTEditorTypes::EnvPanel::refreshDynamicTooltips()
{
    thresholdSlider.setTooltip(jorv::qnt::describeEnvThreshold((float) thresholdSlider.getValue()));
    sensitivitySlider.setTooltip(jorv::qnt::describeEnvSensitivity((float) sensitivitySlider.getValue()));
    attackSlider.setTooltip(jorv::qnt::describeEnvAttack((float) attackSlider.getValue()));
    holdSlider.setTooltip(jorv::qnt::describeEnvHold((float) holdSlider.getValue()));
    releaseSlider.setTooltip(jorv::qnt::describeEnvRelease((float) releaseSlider.getValue()));
    for (size_t k = 0; k < amountSliders.size(); ++k)
        amountSliders[k].setTooltip("P" + juce::String((int) k + 1) + " depth "
                                    + jorv::qnt::formatFixed(amountSliders[k].getValue(), 2)
                                    + " / bipolar ENV depth and direction; full travel adds soft boost");

    statusLabel.setText(followerStatusText(connection.readModulationDisplayBlock()), juce::dontSendNotification);
    updateLfoTriggerActionButton();
}

bool JorvQNTEditorTypes::EnvPanel::anyLfoTriggerEnabled() const
{
    for (const auto& button : lfoTriggerButtons)
        if (button.getToggleState())
            return true;
    return false;
}

void JorvQNTEditorTypes::EnvPanel::toggleAllLfoTriggers()
{
    // Read once before the loop, which changes the very states it asks about. A single armed
    // trigger is enough to turn all of them off; they are armed only when none was.
    const bool any = anyLfoTriggerEnabled();
    for (size_t n = 0; n < lfoTriggerButtons.size(); ++n)
    {
        setParameterValue(lfoTriggerIds[n], any ? 0.0f : 1.0f, true);
        lfoTriggerButtons[n].setToggleState(! any, juce::dontSendNotification);
    }
    showPanelReadout(any ? "ENV TRIGGER LFOS OFF" : "ENV TRIGGER ALL LFOS", false);
    updateLfoTriggerActionButton();
}

void JorvQNTEditorTypes::EnvPanel::updateLfoTriggerActionButton()
{
    using namespace jorv::qnt::ui;
    // The button names what a press will do, by the same rule as toggleAllLfoTriggers: OFF as soon
    // as one trigger is armed.
    const bool any = anyLfoTriggerEnabled();
    const juce::String text = any ? "OFF" : "ON";
    if (lfoTriggerAllButton.getButtonText() != text)
        lfoTriggerAllButton.setButtonText(text);
    lfoTriggerAllButton.setTooltip(any ? "Disarm ENV trigger for all LFOs" : "Arm ENV trigger for all LFOs");
    const auto accent = any ? ColourSlot::warning : ColourSlot::linkedBlob;
    setPaletteColour(lfoTriggerAllButton, juce::TextButton::textColourOffId, accent, false, 0xe6);
    setPaletteColour(lfoTriggerAllButton, juce::TextButton::buttonColourId, ColourSlot::surface, true, 0x80);
}
