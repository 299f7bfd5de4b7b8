#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/engine/PerSideValues.h"

#include <algorithm>
#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

// Until the main/side store has members of its own, its root properties answer
// for it (as isMainSideControlActive does). Message thread; no lock.
JorvQNTAudioProcessor::MainSideControlSnapshot JorvQNTAudioProcessor::getMainSideControlSnapshot() const
{
    static constexpr std::array<float, numMainSideControls> sharedDefaults { 54.0f, 42.0f, 38.0f, 22.0f, 88.0f };
    const auto& root = valueTreeState.state;
    auto stored = [&root](const juce::Identifier& property, float fallback)
    {
        const auto* value = root.getPropertyPointer(property);
        const float number = value != nullptr ? static_cast<float>(static_cast<double>(*value)) : fallback;
        return std::isfinite(number) ? number : fallback;
    };
    auto storedFlag = [&root](const juce::Identifier& property) { return static_cast<bool>(root.getProperty(property, false)); };
    auto sideSwitch = [](ParameterValuePointer pointer, bool storedActive)
    {
        const float value = pointer->load(std::memory_order_relaxed);
        return std::isfinite(value) ? value >= 0.5f : storedActive;
    };

    MainSideControlSnapshot snapshot;
    const auto gesture = readWidthLaneEditorGestureSnapshot();

    for (size_t c = 0; c < (size_t) numMainSideControls; ++c)
    {
        const bool width = c == 4;
        float shared = std::clamp(readParameter(rawParameterPointers.core[(size_t) mainSideControlCoreIndex[c]], sharedDefaults[c]), 0.0f, 127.0f);
        const float storedFallback = width ? 63.5f : shared;

        float left = readParameter(rawParameterPointers.mainSideLeft[c], stored(ids::mainSideLeftValueProperties[c], storedFallback));
        float right = readParameter(rawParameterPointers.mainSideRight[c], stored(ids::mainSideRightValueProperties[c], storedFallback));
        left = std::clamp(left, 0.0f, 127.0f);
        right = std::clamp(right, 0.0f, 127.0f);
        float leftVirtual = std::clamp(stored(ids::mainSideLeftVirtualValueProperties[c], left), -127.0f, 254.0f);
        float rightVirtual = std::clamp(stored(ids::mainSideRightVirtualValueProperties[c], right), -127.0f, 254.0f);

        bool leftActive = storedFlag(ids::mainSideLeftActiveProperties[c]);
        bool rightActive = storedFlag(ids::mainSideRightActiveProperties[c]);
        if (rawParameterPointers.mainSideLeftActive[c] != nullptr)
            leftActive = sideSwitch(rawParameterPointers.mainSideLeftActive[c], leftActive);
        if (rawParameterPointers.mainSideRightActive[c] != nullptr)
            rightActive = sideSwitch(rawParameterPointers.mainSideRightActive[c], rightActive);

        if (width && gesture.active)
        {
            shared = std::clamp(std::isfinite(gesture.width) ? gesture.width : shared, 0.0f, 127.0f);
            left = leftVirtual = std::clamp(std::isfinite(gesture.laneLeft) ? gesture.laneLeft : 63.5f, 0.0f, 127.0f);
            right = rightVirtual = std::clamp(std::isfinite(gesture.laneRight) ? gesture.laneRight : 63.5f, 0.0f, 127.0f);
            leftActive = rightActive = true;
        }

        const float neutral = width ? laneOf(shared) : shared;
        snapshot.sharedValues[c] = shared;
        snapshot.leftValues[c] = left;
        snapshot.rightValues[c] = right;
        snapshot.leftActive[c] = leftActive;
        snapshot.rightActive[c] = rightActive;
        snapshot.leftEffectiveValues[c] = leftActive ? left : neutral;
        snapshot.rightEffectiveValues[c] = rightActive ? right : neutral;
        snapshot.leftVirtualValues[c] = leftActive ? leftVirtual : neutral;
        snapshot.rightVirtualValues[c] = rightActive ? rightVirtual : neutral;
        snapshot.scopes[c] = width ? 0 : std::clamp(static_cast<int>(stored(ids::mainSideScopeProperties[c], 0.0f)), 0, 2);
    }
    return snapshot;
}
