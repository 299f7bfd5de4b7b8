/*
 * Moves heap-held tree handles between two lists. Watching adds a handle with its listener to the
 * live list; both ways of letting go pass through retire, which detaches the listener and parks
 * the handle. Handles are compared by the node they refer to, not by its contents.
 */
#include "plugin/state/WatchedValueTrees.h"

#include <algorithm>

namespace jorv::qnt
{
namespace
{
bool isSameOrBelow(juce::ValueTree tree, const juce::ValueTree& ancestor)
{
    for (; tree.isValid(); tree = tree.getParent())
        if (tree == ancestor)
            return true;
    return false;
}
} // namespace

void WatchedValueTrees::watch(const juce::ValueTree& tree, juce::ValueTree::Listener& listener)
{
    if (! tree.isValid())
        return;

    handles.push_back(std::make_unique<juce::ValueTree>(tree));
    handles.back()->addListener(&listener);
}

void WatchedValueTrees::retire(std::unique_ptr<juce::ValueTree> handle, juce::ValueTree::Listener& listener)
{
    handle->removeListener(&listener);
    retired.push_back(std::move(handle));
}

void WatchedValueTrees::unwatchAll(juce::ValueTree::Listener& listener)
{
    for (auto& handle : handles)
        retire(std::move(handle), listener);
    // Every pointer left here was moved from and is null, so the list must be emptied before
    // anyone dereferences it.
    handles.clear();
}

void WatchedValueTrees::removeValueTreeListenerRecursive(const juce::ValueTree& subtree, juce::ValueTree::Listener& listener)
{
    if (! subtree.isValid())
        return;

    // The kept handles move to the front in their old order, which leaves the ones to retire as
    // one block at the end.
    const auto firstRemoved = std::stable_partition(handles.begin(), handles.end(),
                                                    [&subtree](const auto& handle) { return ! isSameOrBelow(*handle, subtree); });
    for (auto it = firstRemoved; it != handles.end(); ++it)
        retire(std::move(*it), listener);
    handles.erase(firstRemoved, handles.end());
}

bool WatchedValueTrees::contains(const juce::ValueTree& tree) const noexcept
{
    return std::any_of(handles.begin(), handles.end(), [&tree](const auto& handle) { return *handle == tree; });
}
} // namespace jorv::qnt
