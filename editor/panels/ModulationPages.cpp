#include "editor/JorvQNTEditor.h"
#include "editor/panels/ModulationPages.h"


namespace
{
void addNumberedItems(juce::ComboBox& box, const juce::String& prefix, int count)
{
    box.clear(juce::dontSendNotification);
    for (int i = 0; i < count; ++i)
        box.addItem(prefix + " " + juce::String(i + 1), i + 1);
}

void setPlainRange(juce::Slider& slider, double minimum, double maximum)
{
    slider.setRange(minimum, maximum, 0.0);
}

constexpr int numEnvelopeDestinationItems = 71; // none, then the destinations
} // namespace

//==============================================================================
JorvQNTEditorTypes::EnvPanel::EnvPanel(jorv::qnt::EditorConnection& connectionToUse, const char* source,
                                       std::array<const char*, 4> destinations, std::array<const char*, 4> amounts,
                                       const char* threshold, const char* sensitivity, const char* attack,
                                       const char* hold, const char* release, std::array<const char*, 6> triggers)
    : connection(connectionToUse), sourceId(source), destinationIds(destinations), amountIds(amounts),
      thresholdId(threshold), sensitivityId(sensitivity), attackId(attack), holdId(hold), releaseId(release),
      lfoTriggerIds(triggers)
{
    setName("ENV");
    addNumberedItems(sourceBox, "SOURCE", 7);
    for (auto& box : destinationBoxes)
        addNumberedItems(box, "DEST", numEnvelopeDestinationItems);
    for (auto& rotary : depthRotaries)
        setPlainRange(rotary, -127.0, 127.0);
    for (auto* rotary : { &thresholdRotary, &sensitivityRotary, &attackRotary, &holdRotary, &releaseRotary })
        setPlainRange(*rotary, 0.0, 127.0);
    setVisible(false);
}

void JorvQNTEditorTypes::EnvPanel::paint(juce::Graphics& g) { paintPlate(g, *this); }

void JorvQNTEditorTypes::EnvPanel::updateAmountLabelForDestination(int slot)
{
    if (slot < 0 || slot >= (int) amountLabels.size())
        return;
    amountLabels[(size_t) slot].setText(destinationBoxes[(size_t) slot].getText(), juce::dontSendNotification);
}

void JorvQNTEditorTypes::EnvPanel::refreshDynamicTooltips() { dynamicTooltip = "ENV " + sourceBox.getText(); }

void JorvQNTEditorTypes::EnvPanel::refreshMotionIndicators() {}

//==============================================================================
JorvQNTEditorTypes::MorphPanel::MorphPanel(jorv::qnt::EditorConnection& connectionToUse, const char* activeId, const char* xId,
                                           const char* yId, const char* depthId, const char* perlinRateId,
                                           const char* perlinDepthId, const char* perlinRoughnessId)
    : connection(connectionToUse), parameterIds { activeId, xId, yId, depthId, perlinRateId, perlinDepthId, perlinRoughnessId }
{
    setName("XY");
    for (auto* rotary : { &xRotary, &yRotary, &depthRotary, &perlinRateRotary, &perlinDepthRotary, &perlinNoiseRotary })
        setPlainRange(*rotary, 0.0, 127.0);
    updateActiveButtonText();
    setVisible(false);
}

void JorvQNTEditorTypes::MorphPanel::paint(juce::Graphics& g) { paintPlate(g, *this); }

void JorvQNTEditorTypes::MorphPanel::updateActiveButtonText()
{
    activeButton.setButtonText(activeButton.getToggleState() ? "ON" : "OFF");
}

void JorvQNTEditorTypes::MorphPanel::updateCornerButtons() {}

void JorvQNTEditorTypes::MorphPanel::refreshMotionIndicators() {}
