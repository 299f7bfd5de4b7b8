#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

void JorvQNTAudioProcessor::initialiseBlobControlAssignments()
{
    auto root = valueTreeState.state;
    if (! root.isValid())
        return;

    for (size_t axis = 0; axis < ids::blobControlProperties.size(); ++axis)
        if (! root.hasProperty(ids::blobControlProperties[axis]))
            root.setProperty(ids::blobControlProperties[axis], juce::String(blobControlDefaults[axis]), nullptr);
}
