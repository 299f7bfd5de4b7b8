#pragma once

// What a mouse gesture on an editor control leaves behind: the host change
// gestures and value writes per parameter ID, and the edit-history steps.
#include "support/EditorFixture.h"
#include "support/EditorHistoryTestAccess.h"

#include <map>

namespace jorv::qnt::test
{
// Host change gestures (begun, ended) and host value writes, per parameter ID.
struct ParameterGestureWatch : juce::AudioProcessorParameter::Listener
{
    explicit ParameterGestureWatch(JorvQNTAudioProcessor& p) : processor(p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener(this);
    }
    ~ParameterGestureWatch() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener(this);
    }
    void parameterValueChanged(int index, float) override { ++written[idOf(index)]; }
    void parameterGestureChanged(int index, bool starting) override { ++(starting ? begun : ended)[idOf(index)]; }

    bool allClosed() const
    {
        for (const auto& [id, count] : begun)
            if (ended.count(id) == 0 || ended.at(id) != count)
                return false;
        return ended.size() <= begun.size();
    }

    JorvQNTAudioProcessor& processor;
    std::map<juce::String, int> begun, ended, written;

private:
    juce::String idOf(int index) const
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(processor.getParameters()[index]);
        return ranged != nullptr ? ranged->getParameterID() : juce::String();
    }
};

// An editor fixture that reads the edit history's length and its last step.
class EditorGestureTest : public EditorTest
{
protected:
    size_t historySize() const { return JorvQNTEditorHistoryTestAccess::entries(processor).size(); }
    juce::String lastStepName() const { return JorvQNTEditorHistoryTestAccess::entries(processor).back().actionName; }
};
} // namespace jorv::qnt::test
