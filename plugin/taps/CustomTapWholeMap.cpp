#include "plugin/taps/CustomTapMap.h"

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
void jorv::qnt::CustomTapMap::writeWholeCustomTapMap(const CustomTapSnapshot& map)
{
    const WriteScope frame(context);
    model.setMembers(map);
    const auto& members = model.getMembers();

    auto node = getOrCreateCustomTapMapState();
    for (int i = node.getNumChildren(); --i >= 0;)
        node.removeChild(i, &context.undoManager);

    storeCustomTapMapPropertiesToState(node, members);

    for (int t = 0; t < jorv::qnt::numCustomTaps; ++t)
        storeCustomTapToState(t, members.taps[(size_t) t]);

    context.mapEdited();
}

void jorv::qnt::CustomTapMap::setCustomTapMapActive(bool active)
{
    const WriteScope frame(context);
    auto members = model.getMembers();
    members.active = active;
    model.setMembers(members);

    getOrCreateCustomTapMapState().setProperty(ids::activeProperty, active, &context.undoManager);
    context.mapEdited();
}

void jorv::qnt::CustomTapMap::resetCustomTapMap(bool openUndoTransaction)
{
    if (openUndoTransaction)
        context.undoManager.beginNewTransaction("Reset tap map");

    // A reset restores the taps and globals, not the on/off state.
    auto map = jorv::qnt::defaultCustomTapMap();
    map.active = model.getMembers().active;
    writeWholeCustomTapMap(map);
}

void jorv::qnt::CustomTapMap::randomiseCustomTapMap(bool openUndoTransaction, juce::Random* random, bool split)
{
    if (openUndoTransaction)
        context.undoManager.beginNewTransaction("Randomise tap map");

    auto& generator = random != nullptr ? *random : jorv::qnt::perThreadRandom();
    writeWholeCustomTapMap(jorv::qnt::randomCustomTapMap(generator, split));
}

juce::String jorv::qnt::CustomTapMap::generateCustomTapRecipe(CustomTapRecipe recipe, bool openUndoTransaction, juce::Random* random)
{
    if (openUndoTransaction)
        context.undoManager.beginNewTransaction("Generate tap recipe");

    auto& generator = random != nullptr ? *random : jorv::qnt::perThreadRandom();
    const auto generated = jorv::qnt::generateTapRecipeMap(recipe, generator, getCustomTapSnapshot());
    writeWholeCustomTapMap(generated.map);
    return generated.description;
}

void jorv::qnt::CustomTapMap::replaceCustomTapMap(const CustomTapSnapshot& map)
{
    writeWholeCustomTapMap(map);
}
