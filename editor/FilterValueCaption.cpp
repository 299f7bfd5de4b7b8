#include "editor/JorvQNTEditor.h"

#include "editor/TypedCaptionText.h"
#include "editor/style/Fonts.h"
#include "editor/style/KnobSetup.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// The feedback filter's two value captions, LP and HP, with exact entry: the
// typed number becomes the chosen edge, clamped to 0..127 and stopped at the
// other edge, as one named edit-history step with one host gesture, and a
// morph corner being programmed takes it and is filed at once.

namespace
{
constexpr int lowpassCoreIndex = 6;
constexpr int highpassCoreIndex = 7;
} // namespace

void JorvQNTAudioProcessorEditor::configureFilterValueLabel(juce::Label& label, const juce::String& tag)
{
    label.setName(tag == "LP" ? "LOW PASS" : "HIGH PASS");
    label.setJustificationType(juce::Justification::centred);
    label.setFont(jorv::qnt::ui::uiFont(11.0f, true));
    jorv::qnt::ui::setCaptionColours(label, 0xe6);
    // Typed on double-click; moving the focus away commits the text like Return.
    label.setEditable(false, true, false);
    label.setTooltip(tag + " filter value; double-click for exact entry");
    label.addMouseListener(this, false);
    label.onTextChange = [this, &label, tag] { applyFilterValueCaptionEntry(label, tag); };
}

void JorvQNTAudioProcessorEditor::applyFilterValueCaptionEntry(juce::Label& label, const juce::String& tag)
{
    if (settingFilterCaptionText)
        return;
    const auto kept = label.getText().retainCharacters("0123456789.-");
    if (! jorv::qnt::ui::containsDecimalDigit(kept))
        return;
    const float typed = kept.getFloatValue();

    // The joined caption edits the half it was opened on; the other one its own tag.
    const bool highpass = label.getName() == "FEEDBACK FILTER" ? feedbackFilterCaptionTargetsHighPass : tag != "LP";
    float value = juce::jlimit(0.0f, 127.0f, std::isfinite(typed) ? typed : 0.0f);
    if (highpass)
        value = std::min(value, (float) juce::jlimit(0.0, 127.0, lowpassSlider.getValue()));
    else
        value = std::max(value, (float) juce::jlimit(0.0, 127.0, highpassSlider.getValue()));

    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    setParameterValue(highpass ? "highpass" : "lowpass", value);
    writeActiveMorphCornerCoreValue(highpass ? highpassCoreIndex : lowpassCoreIndex, value);
    commitActiveMorphCornerProgramEdit();
    history.commitEditorHistoryAction(juce::String("Edit filter ") + (highpass ? "HP" : "LP"));
    updateFilterPlaneFromSliders();
}
