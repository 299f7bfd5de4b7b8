#include "plugin/state/StateStore.h"

namespace jorv::qnt
{
StateStore::StateStore(juce::AudioProcessorValueTreeState& state, juce::UndoManager& undo, std::unique_ptr<Plugin> pluginToUse)
    : valueTreeState(state), undoManager(undo), plugin(std::move(pluginToUse))
{
}

// The owner detaches the listeners while the neighbouring models still live.
StateStore::~StateStore() = default;

StateGuards& guardsOf(StateStore& store) noexcept { return store.getGuards(); }
} // namespace jorv::qnt
