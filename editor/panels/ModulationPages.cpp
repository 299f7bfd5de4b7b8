/*
 * Sets up the XY page: the constructor keeps the connection and seven parameter IDs, gives six
 * knobs the range 0 to 127 and matches the on/off button's caption to its state. The page starts
 * hidden.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/ModulationPages.h"


namespace
{
void setPlainRange(juce::Slider& slider, double minimum, double maximum)
{
    // An interval of 0 makes the slider continuous, with no snapping to steps.
    slider.setRange(minimum, maximum, 0.0);
}

} // namespace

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
    // The caption is read from the toggle state, so call this after each change of that state.
    activeButton.setButtonText(activeButton.getToggleState() ? "ON" : "OFF");
}

void JorvQNTEditorTypes::MorphPanel::updateCornerButtons() {}

void JorvQNTEditorTypes::MorphPanel::refreshMotionIndicators() {}
