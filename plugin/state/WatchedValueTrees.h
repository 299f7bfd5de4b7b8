#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace jorv::qnt
{
// The subtrees the state store listens to besides the state root, in the order
// they were attached.
//
// JUCE ties a listener to the ValueTree *handle* it was added to: a copied or
// moved handle loses it, and assigning to a handle that has listeners redirects
// them. The handles are therefore heap-held at fixed addresses. A handle that is
// let go is first stripped of the listener and then parked until no tree
// callback runs any more, because JUCE may be iterating that very handle's
// listener list when a callback (a child added below it) lets it go.
class WatchedValueTrees
{
public:
    // Keeps a handle of `tree` and adds `listener` to it; an invalid tree is ignored.
    void watch(const juce::ValueTree& tree, juce::ValueTree::Listener& listener);

    // Removes `listener` from every handle and forgets them all.
    void unwatchAll(juce::ValueTree::Listener& listener);

    // Removes `listener` from `subtree` and everything below it, and forgets those
    // handles (every handle whose parent chain reaches `subtree`), keeping the
    // others' order. Removing a listener from a fresh handle of the subtree
    // would reach nothing: JUCE keeps listeners on the handles they were added to.
    void removeValueTreeListenerRecursive(const juce::ValueTree& subtree, juce::ValueTree::Listener& listener);

    // Frees the handles let go so far. Only call it when no tree callback runs.
    void releaseRetired() noexcept { retired.clear(); }

    int size() const noexcept { return (int) handles.size(); }
    bool isEmpty() const noexcept { return handles.empty(); }
    const juce::ValueTree& operator[](int index) const { return *handles[(size_t) index]; }
    bool contains(const juce::ValueTree& tree) const noexcept;

private:
    void retire(std::unique_ptr<juce::ValueTree> handle, juce::ValueTree::Listener& listener);

    std::vector<std::unique_ptr<juce::ValueTree>> handles;
    std::vector<std::unique_ptr<juce::ValueTree>> retired;
};
} // namespace jorv::qnt
