#include "editor/creature/CreaturePlayPanel.h"

#include "plugin/core/ParameterIds.h"

CreaturePlayPanel::CreaturePlayPanel(JorvQNTAudioProcessor& processor) : audioProcessor(processor)
{
    setName("PLAY");
    refreshFromProcessor();
}

CreaturePlayPanel::~CreaturePlayPanel() = default;

void CreaturePlayPanel::paint(juce::Graphics& g) { paintPlate(g, *this); }

void CreaturePlayPanel::refreshFromProcessor()
{
    auto& state = audioProcessor.getValueTreeState();
    for (size_t i = 0; i < coreValues.size(); ++i)
        if (const auto* raw = state.getRawParameterValue(jorv::qnt::coreParameterIds[i]))
            coreValues[i] = raw->load();
    modulation = audioProcessor.readModulationDisplayBlock();
    mainSide = audioProcessor.getMainSideControlStore().getMainSideControlSnapshot();
    tapDisplay = audioProcessor.getTapDisplaySnapshot();
}
