#pragma once

#include "plugin/modulation/MotionRecorder.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>

namespace jorv::qnt::test
{
// What the motion recorder holds at one moment: each edit lane's parameter,
// recording flag, point count and last point, and each baseline's values.
// Two traces taken around a change tell which parameters it recorded and
// which it took as a baseline. Message thread, as the recorder's edit lanes.
struct MotionTrace
{
    struct Lane
    {
        bool recording = false;
        size_t points = 0;
        float lastValue = 0.0f, lastSeconds = 0.0f;
        bool operator!=(const Lane& o) const
        {
            return recording != o.recording || points != o.points || lastValue != o.lastValue || lastSeconds != o.lastSeconds;
        }
    };
    struct Baseline
    {
        float value = 0.0f, virtualValue = 0.0f;
        bool operator!=(const Baseline& o) const { return value != o.value || virtualValue != o.virtualValue; }
    };
    std::map<juce::String, Lane> lanes;
    std::map<juce::String, Baseline> baselines;

    static MotionTrace of(const MotionRecorder& recorder)
    {
        MotionTrace trace;
        for (const auto& lane : recorder.getMotionEditLanes())
        {
            if (! lane.recording && ! lane.hasMotion)
                continue;
            Lane seen { lane.recording, lane.points.size() };
            if (! lane.points.empty())
            {
                seen.lastValue = lane.points.back().value;
                seen.lastSeconds = lane.points.back().seconds;
            }
            trace.lanes[lane.parameterId] = seen;
        }
        for (const auto& baseline : recorder.getArmBaselines())
            trace.baselines[baseline.parameterId] = { baseline.value, baseline.virtualValue };
        return trace;
    }

    // The parameters whose lane started or changed since `before`.
    std::set<juce::String> recordedSince(const MotionTrace& before) const { return changedSince(lanes, before.lanes); }
    // The parameters whose baseline appeared or changed since `before`.
    std::set<juce::String> baselinesSince(const MotionTrace& before) const { return changedSince(baselines, before.baselines); }

    // The baseline held for `parameterId`, if any.
    const Baseline* baselineOf(const juce::String& parameterId) const
    {
        const auto found = baselines.find(parameterId);
        return found == baselines.end() ? nullptr : &found->second;
    }

private:
    template <typename Record>
    static std::set<juce::String> changedSince(const std::map<juce::String, Record>& now, const std::map<juce::String, Record>& before)
    {
        std::set<juce::String> changed;
        for (const auto& [id, record] : now)
        {
            const auto previous = before.find(id);
            if (previous == before.end() || previous->second != record)
                changed.insert(id);
        }
        return changed;
    }
};
} // namespace jorv::qnt::test
