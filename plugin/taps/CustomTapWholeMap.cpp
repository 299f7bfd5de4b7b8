#include "plugin/core/JorvQNTProcessor.h"

#include "plugin/core/StateIdentifiers.h"
#include "plugin/taps/CustomTapMapRandom.h"
#include "plugin/taps/CustomTapRules.h"
#include "plugin/taps/CustomTapWriteScope.h"
#include "plugin/taps/PerThreadRandom.h"
#include "plugin/taps/TapRecipeGenerator.h"

namespace ids = jorv::qnt::stateid;

// Rewrites the whole map in one write frame: the members are published to the
// audio thread as one complete copy, then the "CustomTapMap" node loses every
// child (strays and duplicates included) and gets every map property and
// twelve fresh Tap nodes in index order.
void JorvQNTAudioProcessor::writeWholeCustomTapMap(const CustomTapSnapshot& map)
{
    const CustomTapWriteScope frame(*this);
    customTapMap.setMembers(map);
    const auto& members = customTapMap.getMembers();

    auto node = getOrCreateCustomTapMapState();
    for (int i = node.getNumChildren(); --i >= 0;)
        node.removeChild(i, &undoManager);

    storeCustomTapMapPropertiesToState(node, members);

    for (int t = 0; t < jorv::qnt::numCustomTaps; ++t)
        storeCustomTapToState(t, members.taps[(size_t) t]);

    raiseWetFlushRequest(1);
}

void JorvQNTAudioProcessor::setCustomTapMapActive(bool active)
{
    const CustomTapWriteScope frame(*this);
    auto members = customTapMap.getMembers();
    members.active = active;
    customTapMap.setMembers(members);

    getOrCreateCustomTapMapState().setProperty(ids::activeProperty, active, &undoManager);
    raiseWetFlushRequest(1);
}

void JorvQNTAudioProcessor::resetCustomTapMap(bool openUndoTransaction)
{
    if (openUndoTransaction)
        undoManager.beginNewTransaction("Reset tap map");

    // A reset restores the taps and globals, not the on/off state.
    auto map = jorv::qnt::defaultCustomTapMap();
    map.active = customTapMap.getMembers().active;
    writeWholeCustomTapMap(map);
}

void JorvQNTAudioProcessor::randomiseCustomTapMap(bool openUndoTransaction, juce::Random* random, bool split)
{
    if (openUndoTransaction)
        undoManager.beginNewTransaction("Randomise tap map");

    auto& generator = random != nullptr ? *random : jorv::qnt::perThreadRandom();
    writeWholeCustomTapMap(jorv::qnt::randomCustomTapMap(generator, split));
}

juce::String JorvQNTAudioProcessor::generateCustomTapRecipe(CustomTapRecipe recipe, bool openUndoTransaction, juce::Random* random)
{
    if (openUndoTransaction)
        undoManager.beginNewTransaction("Generate tap recipe");

    auto& generator = random != nullptr ? *random : jorv::qnt::perThreadRandom();
    const auto generated = jorv::qnt::generateTapRecipeMap(recipe, generator, getCustomTapSnapshot());
    writeWholeCustomTapMap(generated.map);
    return generated.description;
}
