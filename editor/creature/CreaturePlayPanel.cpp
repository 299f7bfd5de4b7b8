#include "editor/creature/CreaturePlayPanel.h"

#include "plugin/core/ParameterIds.h"
#include "plugin/engine/MainSideControlStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

CreaturePlayPanel::CreaturePlayPanel(jorv::qnt::EditorConnection& connectionToUse) : connection(connectionToUse)
{
    setName("PLAY");
    refreshFromProcessor();
}

CreaturePlayPanel::~CreaturePlayPanel() = default;

void CreaturePlayPanel::paint(juce::Graphics& g) { paintPlate(g, *this); }

void CreaturePlayPanel::refreshFromProcessor()
{
    auto& state = connection.getValueTreeState();
    for (size_t i = 0; i < coreValues.size(); ++i)
        if (const auto* raw = state.getRawParameterValue(jorv::qnt::coreParameterIds[i]))
            coreValues[i] = raw->load();
    modulation = connection.readModulationDisplayBlock();
    mainSide = connection.getMainSideControlStore().getMainSideControlSnapshot();
    tapDisplay = connection.getTapDisplaySnapshot();
}
