#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"

namespace ids = jorv::qnt::stateid;

namespace
{
void removeValueTreeListenerRecursive(juce::ValueTree tree, juce::ValueTree::Listener& listener)
{
    if (! tree.isValid())
        return;
    tree.removeListener(&listener);
    for (int i = 0; i < tree.getNumChildren(); ++i)
        removeValueTreeListenerRecursive(tree.getChild(i), listener);
}
} // namespace

void JorvQNTAudioProcessor::attachStateListeners()
{
    detachStateListeners();
    valueTreeState.state.addListener(this);
    stateListenersAttached = true;
}

void JorvQNTAudioProcessor::detachStateListeners()
{
    valueTreeState.state.removeListener(this);
    for (auto& tree : watchedStateTrees)
        removeValueTreeListenerRecursive(tree, *this);
    watchedStateTrees.clear();
    stateListenersAttached = false;
}

void JorvQNTAudioProcessor::valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) {}

void JorvQNTAudioProcessor::parameterChanged(const juce::String&, float) {}

void JorvQNTAudioProcessor::valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) {}

void JorvQNTAudioProcessor::valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree& child, int)
{
    removeValueTreeListenerRecursive(child, *this);
}

void JorvQNTAudioProcessor::valueTreeRedirected(juce::ValueTree&) {}
