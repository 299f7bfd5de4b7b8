#include "editor/JorvQNTEditor.h"

#include "editor/GainTexts.h"
#include "editor/RawParameterReads.h"
#include "editor/TypedCaptionText.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/CustomTapMap.h"

#include <cmath>

// Exact entry on the core captions: the typed text becomes one value of the
// caption's control, written as one named edit-history step with one complete
// host gesture per parameter. A side word ("L", "RIGHT", "LINK" ...) anywhere
// in the text picks the side of a per-side control; text the control's reader
// cannot take changes nothing.

namespace
{
// The per-side control of a core index: delay 0, depth 1, speed 2, feedback 3; -1 for others.
int mainSideControlOfCoreIndex(int coreIndex)
{
    switch (coreIndex)
    {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 4: return 3;
        default: return -1;
    }
}
} // namespace

int JorvQNTAudioProcessorEditor::customTapScopeFromText(const juce::String& text, int currentScope)
{
    return jorv::qnt::ui::scopeFromTypedText(text, currentScope);
}

std::optional<float> JorvQNTAudioProcessorEditor::typedCaptionValue(int coreIndex, juce::Slider& knob,
                                                                    const juce::String& typed)
{
    namespace ui = jorv::qnt::ui;
    // Gains and synced times read the words they know ("MUTE", "-INF", "dB",
    // "STOP", "1/16T"), so they see the text itself; every other control sees
    // only its digits, signs, points and slashes.
    const auto valueText = ui::textWithoutScopeWord(typed);
    if (coreIndex == 9)
        return ui::typedInputGainValue(valueText);
    if (coreIndex == 11)
        return ui::typedOutputGainValue(valueText);

    const bool synced = ui::rawSwitchOn(connection.getValueTreeState(), "syncMode");
    std::optional<float> value;
    if (synced && coreIndex == 0)
        value = ui::syncedDelayValueFromText(valueText);
    else if (synced && coreIndex == 2)
        value = ui::syncedSpeedValueFromText(valueText);
    if (value)
        return value;

    const auto digits = ui::digitFilteredText(typed);
    if (! ui::containsDecimalDigit(digits))
        return std::nullopt;
    return (float) knob.getValueFromText(digits);
}

void JorvQNTAudioProcessorEditor::applyCaptionEntry(juce::Label& caption)
{
    if (updatingCoreControlLabels)
        return;

    if (&caption == &spreadCaption || &caption == &skewCaption)
    {
        applyTapGlobalCaptionEntry(caption, &caption == &spreadCaption);
        return;
    }
    const int coreIndex = coreIndexForComponent(&caption);
    if (coreIndex < 0)
        return;

    const bool inputFilterEntry = coreIndex == 8;
    const bool editsInputHighpass = inputFilterEntry && inputFilterCaptionEditsHighpass;
    juce::Slider* knob = nullptr;
    for (const auto& [slider, label] : captionedKnobs())
        if (label == &caption)
            knob = slider;
    if (editsInputHighpass)
        knob = &inputHighpassSlider;
    if (knob == nullptr)
        return;

    const auto typed = caption.getText();
    const auto parsed = typedCaptionValue(coreIndex, *knob, typed);
    if (! parsed || ! std::isfinite(*parsed))
        return;

    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    float value = (float) juce::jlimit(knob->getMinimum(), knob->getMaximum(), (double) *parsed);
    const auto captionName = caption.getName().toLowerCase();

    if (inputFilterEntry)
    {
        // The typed edge stops at the other one: the high-pass never passes the low-pass.
        const int writtenIndex = editsInputHighpass ? 10 : 8;
        if (editsInputHighpass)
            value = std::min(value, (float) juce::jlimit(0.0, 127.0, inputFilterSlider.getValue()));
        else
            value = std::max(value, (float) juce::jlimit(0.0, 127.0, inputHighpassSlider.getValue()));
        setParameterValue(jorv::qnt::coreParameterIds[(size_t) writtenIndex], value);
        writeActiveMorphCornerCoreValue(writtenIndex, value);
        commitActiveMorphCornerProgramEdit();
        history.commitEditorHistoryAction(editsInputHighpass ? "Edit input high-pass" : "Edit input low-pass");
        updateInputFilterPlaneFromSliders();
        updateCoreControlLabels();
        return;
    }

    const int control = mainSideControlOfCoreIndex(coreIndex);
    if (control >= 0)
    {
        auto& store = connection.getMainSideControlStore();
        const std::array<const CoreSidePad*, 4> pads { &delayPad, &depthPad, &speedPad, &feedbackPad };
        const int scope = customTapScopeFromText(typed, pads[(size_t) control]->scope);
        if (scope == 0)
        {
            setParameterValue(jorv::qnt::coreParameterIds[(size_t) coreIndex], value);
            store.clearMainSideControlOverrides(control, true);
            writeActiveMorphCornerCoreValue(coreIndex, value);
        }
        else
            store.setMainSideControlValueForScope(control, scope, value, true);
        commitActiveMorphCornerProgramEdit();
        history.commitEditorHistoryAction("Edit " + captionName + " side");
        refreshMainSidePadsFromProcessor();
        updateCoreTooltips();
        updateCoreControlLabels();
        return;
    }

    // A typed width is the editor's own width edit, so it rejoins the lanes;
    // width changes from elsewhere (automation, loads, undo) leave them alone.
    if (coreIndex == 5)
        clearWidthLaneOverridesForNormalEditorGesture(value, true);
    else
        setParameterValue(jorv::qnt::coreParameterIds[(size_t) coreIndex], value);
    writeActiveMorphCornerCoreValue(coreIndex, value);
    commitActiveMorphCornerProgramEdit();
    history.commitEditorHistoryAction("Edit " + captionName);
    updateCoreControlLabels();
}

// SPREAD and SKEW: the typed amount for the side the text names, else for
// the side the pad shows.
void JorvQNTAudioProcessorEditor::applyTapGlobalCaptionEntry(juce::Label& caption, bool isSpread)
{
    auto& knob = isSpread ? spreadSlider : skewSlider;
    const auto typed = caption.getText();
    const auto digits = jorv::qnt::ui::digitFilteredText(typed);
    if (! jorv::qnt::ui::containsDecimalDigit(digits))
        return;
    const double parsed = knob.getValueFromText(digits);
    if (! std::isfinite(parsed))
        return;

    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    const float value = (float) juce::jlimit(knob.getMinimum(), knob.getMaximum(), parsed);
    const int scope = customTapScopeFromText(typed, (isSpread ? spreadPad : skewPad).scope);
    const auto name = "Edit " + caption.getName().toLowerCase();
    connection.getUndoManager().beginNewTransaction(name);
    connection.getCustomTapMap().setCustomTapMapActive(true);
    setTapGlobalValueForScope(isSpread, scope, value, false);
    commitActiveMorphCornerProgramEdit();
    history.commitEditorHistoryAction(name);
    refreshTapGlobalKnobsFromProcessor();
    updateCoreControlLabels();
}
