#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace jorv::qnt::test
{
// Notes, for every change of the tree it listens to, whether a writer's guard
// flag was raised at that moment: a component that writes its own subtree must
// raise its flag for each write so the plug-in's listener skips the reload.
struct GuardFlagWatcher : juce::ValueTree::Listener
{
    explicit GuardFlagWatcher(const bool& guardToWatch) : guard(guardToWatch) {}

    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { seen.push_back(guard); }
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { seen.push_back(guard); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { seen.push_back(guard); }

    const bool& guard;
    std::vector<bool> seen;
};
} // namespace jorv::qnt::test
