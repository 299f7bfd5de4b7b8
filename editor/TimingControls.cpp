#include "editor/JorvQNTEditor.h"

#include "editor/RawParameterReads.h"
#include "editor/SyncDivisionTexts.h"
#include "plugin/core/TextParsing.h"
#include "plugin/core/ValueTexts.h"
#include "plugin/state/EditorHistory.h"

// BYPASS, SYNC and the tempo display. BYPASS is the processor's dry
// audition, never a host parameter, so the host's own bypass stays as the
// host set it. SYNC's parameter is switched by its attachment; the handler
// and the timer only present it: while it is on, DELAY and SPEED show and
// accept tempo divisions, and the SYNC button names the tempo in use.

namespace
{
constexpr double lowestTypedTempo = 20.0, highestTypedTempo = 300.0;
constexpr float hostBpmLabelAlpha = 0.74f;
} // namespace

void JorvQNTAudioProcessorEditor::setWetBypassFromHeader(bool bypassed)
{
    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    connection.setDryAuditionEnabled(bypassed);
    // The wet path restarts clean when it is heard again.
    if (bypassed)
        connection.raiseWetFlushRequest(1);
    history.commitEditorHistoryAction("Bypass");
    showReadoutMessage(bypassed ? "BYPASS ON / WET PATH MUTED TEMPORARILY" : "BYPASS OFF / CHORUS WET PATH ACTIVE", false);
}

void JorvQNTAudioProcessorEditor::syncButtonClicked()
{
    updateBpmLabel();
    updateMotionRecordButton();
    showReadoutMessage(syncButton.getToggleState() ? "SYNC ON / DELAY AND CHORUS MOTION USE MUSICAL TEMPO DIVISIONS"
                                                   : "SYNC OFF / DELAY AND CHORUS MOTION ARE FREE-RUNNING",
                       false);
}

bool JorvQNTAudioProcessorEditor::isStandaloneEditor() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

void JorvQNTAudioProcessorEditor::updateSyncPresentation(bool synced)
{
    // The glide label names note values while sync is on, so it follows every call.
    if (presetLibraryPanel != nullptr)
        presetLibraryPanel->setPresetGlideLabel(presetSlideDurationLabel(presetSlideDurationMs));
    if (synced == syncPresentationShown)
        return;
    syncPresentationShown = synced;

    // Whole steps while synced, so drags and typed values land on divisions.
    const double step = synced ? 1.0 : 0.01;
    for (const auto& [knob, parameterId] : { std::pair<juce::Slider*, const char*> { &delaySlider, "delay" },
                                             { &speedSlider, "speed" } })
    {
        knob->setRange(knob->getMinimum(), knob->getMaximum(), step);
        // A new step snaps the slider's own value without telling anyone;
        // the value comes back from the parameter, which kept it.
        knob->setValue(jorv::qnt::ui::finiteRawValueOrZero(connection.getValueTreeState(), parameterId),
                       juce::dontSendNotification);
    }
    delayPad.valueStep = (float) step;
    speedPad.valueStep = (float) step;

    if (synced)
    {
        freeDelayTexts = { delaySlider.textFromValueFunction, delaySlider.valueFromTextFunction };
        freeSpeedTexts = { speedSlider.textFromValueFunction, speedSlider.valueFromTextFunction };
        delaySlider.textFromValueFunction = [](double value) { return jorv::qnt::ui::delayDivisionText(value); };
        delaySlider.valueFromTextFunction = [this](const juce::String& text) {
            return (double) jorv::qnt::ui::delayDivisionValueFromText(text, (float) delaySlider.getValue());
        };
        speedSlider.textFromValueFunction = [](double value) { return jorv::qnt::ui::speedDivisionText(value); };
        speedSlider.valueFromTextFunction = [this](const juce::String& text) {
            return (double) jorv::qnt::ui::speedDivisionValueFromText(text, (float) speedSlider.getValue());
        };
    }
    else
    {
        // Back to the texts the sliders had before sync went on: the parameters' own.
        delaySlider.textFromValueFunction = freeDelayTexts.textFromValue;
        delaySlider.valueFromTextFunction = freeDelayTexts.valueFromText;
        speedSlider.textFromValueFunction = freeSpeedTexts.textFromValue;
        speedSlider.valueFromTextFunction = freeSpeedTexts.valueFromText;
    }
    delaySlider.updateText();
    speedSlider.updateText();
    updateBpmLabel();
    updateCoreTooltips();
}

void JorvQNTAudioProcessorEditor::updateBpmLabel()
{
    if (bpmLabel.isBeingEdited())
        return;

    const float tempo = connection.getCurrentBpm();
    const bool synced = jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), "syncMode");
    const bool standalone = isStandaloneEditor();
    const bool midiClock = standalone && connection.isStandaloneMidiClockTempo();
    const auto tempoText = midiClock ? "MIDI " + juce::String(juce::roundToInt(tempo))
                                     : jorv::qnt::formatFixed(tempo, 1) + " BPM";
    if (bpmLabel.getText() != tempoText)
        bpmLabel.setText(tempoText, juce::dontSendNotification);

    if (midiClock)
        bpmLabel.setTooltip(connection.isStandaloneMidiClockRunning()
                                ? "Standalone tempo following incoming MIDI clock"
                                : "Standalone tempo learned from incoming MIDI clock; transport stopped");
    else
        bpmLabel.setTooltip(standalone ? "Standalone sync tempo; double-click to edit" : "Host tempo used by sync");
    // In a host the tempo cannot be typed, and the label says so by fading.
    bpmLabel.setAlpha(standalone ? 1.0f : hostBpmLabelAlpha);

    syncButton.setLabelText(synced ? tempoText : juce::String("FREE"));
    syncButton.setToggleState(synced, juce::dontSendNotification);
    syncButton.hoverText = synced ? "SYNC / " + tempoText + " / click for FREE timing"
                                  : juce::String("FREE / click to sync to host tempo");
    if (synced)
        syncButton.setTooltip(midiClock ? "Synced timing follows standalone MIDI clock; click for FREE timing"
                                        : "Synced timing follows host tempo; click for FREE timing");
    else
        syncButton.setTooltip("Free-running timing; click to sync delay and chorus motion to tempo");
}

void JorvQNTAudioProcessorEditor::applyManualTempoText(const juce::String& text)
{
    if (! isStandaloneEditor())
        return;

    const double bpm = jorv::qnt::readTypedNumber(text.retainCharacters("0123456789."));
    if (! (bpm >= lowestTypedTempo && bpm <= highestTypedTempo))
    {
        updateBpmLabel();
        return;
    }

    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    connection.setManualTempoBpm(bpm);
    connection.storeManualTempoInState(bpm);
    history.commitEditorHistoryAction("Set manual tempo");
    updateBpmLabel();
    updateCoreTooltips();
}
