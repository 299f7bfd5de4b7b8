#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

void JorvQNTAudioProcessor::initialiseMainSideControlState()
{
    auto root = valueTreeState.state;
    if (! root.isValid())
        return;

    for (size_t c = 0; c < (size_t) numMainSideControls; ++c)
    {
        const double neutral = c == 4 ? 63.5
                                      : (double) readParameter(rawParameterPointers.core[(size_t) mainSideControlCoreIndex[c]], 0.0f);

        auto addMissing = [&root](const juce::Identifier& id, const juce::var& value)
        {
            if (! root.hasProperty(id))
                root.setProperty(id, value, nullptr);
        };

        addMissing(ids::mainSideScopeProperties[c], 0);
        addMissing(ids::mainSideLeftValueProperties[c], neutral);
        addMissing(ids::mainSideRightValueProperties[c], neutral);
        addMissing(ids::mainSideLeftVirtualValueProperties[c], root.getProperty(ids::mainSideLeftValueProperties[c], neutral));
        addMissing(ids::mainSideRightVirtualValueProperties[c], root.getProperty(ids::mainSideRightValueProperties[c], neutral));
        addMissing(ids::mainSideLeftActiveProperties[c], false);
        addMissing(ids::mainSideRightActiveProperties[c], false);
    }
}

void JorvQNTAudioProcessor::loadMainSideControlsFromState() {}

// Stub until the main/side store is built: the store mirrors these root
// properties, so they answer for it meanwhile.
bool JorvQNTAudioProcessor::isMainSideControlActive(int control, int side) const
{
    if (control < 0 || control >= numMainSideControls || side < 0 || side > 1)
        return false;
    const auto& properties = side == 0 ? ids::mainSideLeftActiveProperties : ids::mainSideRightActiveProperties;
    return (bool) valueTreeState.state.getProperty(properties[(size_t) control], false);
}
