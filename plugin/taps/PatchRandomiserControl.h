#pragma once

#include "plugin/core/ParameterPointers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>

class JorvQNTAudioProcessor;

namespace jorv::qnt
{
// The patch randomiser as the plug-in holds it: the 23 random locks with
// their switch, their root properties, and the call that randomises the
// patch (one PatchRandomiser per call, PatchRandomiser.h).
//
// Threads: message thread only. The locks are set by the editor's
// randomiser page and by state restores and the tree listener (under the
// state lock), and read by the randomiser; the audio thread never reads them.
class PatchRandomiserControl
{
public:
    // What the randomiser needs of the plug-in around it; every reference outlives it.
    struct Context
    {
        // The steps of a call write the patch through the processor's public writers.
        JorvQNTAudioProcessor& processor;
        juce::ValueTree& stateRoot;
        juce::UndoManager& undoManager;
        juce::CriticalSection& stateLock;
        const RawParameterPointers& parameters;
        std::function<void(const char* parameterId, float plainValue, bool withGesture)> setParameterPlainValue;
        // Raised after a call: the whole wet path is flushed.
        std::function<void()> patchRandomised;
    };

    explicit PatchRandomiserControl(Context context);

    // Returns false when the amount is too small to change anything.
    bool randomisePatch(bool split);
    // Persists the locks below into the state tree's root.
    void writeRandomPreclusionMaskToState();

    std::array<bool, 23> randomPreclusions {};
    bool randomPreclusionsEnabled = false;

private:
    Context context;
};
} // namespace jorv::qnt
