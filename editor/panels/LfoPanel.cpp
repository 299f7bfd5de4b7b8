#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"


JorvQNTEditorTypes::LfoPanel::LfoPanel(jorv::qnt::EditorConnection& connectionToUse, int number, const char* pageId,
                                       const char* destId, const char* trigId, const char* waveId, const char* multId,
                                       const char* speedId, const char* interlaceId, const char* offsetId,
                                       const char* slewId, const char* depthId, const char* phaseId,
                                       const char* playResetId, const char* syncId, double speedDefault)
    : connection(connectionToUse),
      lfoNumber(number),
      parameterIds { pageId, destId, trigId, waveId, multId, speedId, interlaceId, offsetId, slewId, depthId, phaseId, playResetId, syncId },
      defaultSpeed(speedDefault)
{
    setName("LFO " + juce::String(number));
    addAndMakeVisible(motionPlane);
    setVisible(false);
}

void JorvQNTEditorTypes::LfoPanel::paint(juce::Graphics& g)
{
    paintPlate(g, *this);
}

void JorvQNTEditorTypes::LfoPanel::refreshDynamicTooltips(float tempoBpm)
{
    shownTempoBpm = tempoBpm;
    dynamicTooltip = (getName() + " at " + juce::String(tempoBpm, 1) + " BPM");
}

void JorvQNTEditorTypes::LfoPanel::refreshFromProcessorState(float tempoBpm)
{
    shownTempoBpm = tempoBpm;
    auto& state = connection.getValueTreeState();
    for (size_t i = 0; i < parameterIds.size(); ++i)
        if (const auto* raw = state.getRawParameterValue(parameterIds[i]))
            shownValues[i] = raw->load();
}
