#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/StateIdentifiers.h"

#include <algorithm>
#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

void JorvQNTAudioProcessor::initialiseMainSideControlState()
{
    auto root = valueTreeState.state;
    if (! root.isValid())
        return;

    for (size_t c = 0; c < (size_t) numMainSideControls; ++c)
    {
        const double neutral = c == 4 ? 63.5
                                      : (double) readParameter(rawParameterPointers.core[(size_t) mainSideControlCoreIndex[c]], 0.0f);

        auto addMissing = [&root](const juce::Identifier& id, const juce::var& value)
        {
            if (! root.hasProperty(id))
                root.setProperty(id, value, nullptr);
        };

        addMissing(ids::mainSideScopeProperties[c], 0);
        addMissing(ids::mainSideLeftValueProperties[c], neutral);
        addMissing(ids::mainSideRightValueProperties[c], neutral);
        addMissing(ids::mainSideLeftVirtualValueProperties[c], root.getProperty(ids::mainSideLeftValueProperties[c], neutral));
        addMissing(ids::mainSideRightVirtualValueProperties[c], root.getProperty(ids::mainSideRightValueProperties[c], neutral));
        addMissing(ids::mainSideLeftActiveProperties[c], false);
        addMissing(ids::mainSideRightActiveProperties[c], false);
    }
}

void JorvQNTAudioProcessor::loadMainSideControlsFromState() {}

// Stub until the main/side store is built: the store mirrors these root
// properties, so they answer for it meanwhile.
bool JorvQNTAudioProcessor::isMainSideControlActive(int control, int side) const
{
    if (control < 0 || control >= numMainSideControls || side < 0 || side > 1)
        return false;
    const auto& properties = side == 0 ? ids::mainSideLeftActiveProperties : ids::mainSideRightActiveProperties;
    return (bool) valueTreeState.state.getProperty(properties[(size_t) control], false);
}

//==============================================================================
// The writers of the per-side store. Until the store has members of its own,
// its root properties are the store: the writers set the parameters, then
// rewrite the control's seven properties through the undo manager, so the
// write joins the caller's undo transaction.
namespace
{
constexpr int widthControl = 4;
constexpr float centreLane = 63.5f;

float storedNumber(const juce::ValueTree& root, const juce::Identifier& property, float fallback)
{
    const auto* value = root.getPropertyPointer(property);
    const float number = value != nullptr ? static_cast<float>(static_cast<double>(*value)) : fallback;
    return std::isfinite(number) ? number : fallback;
}

bool switchOn(ParameterValuePointer pointer, bool fallback)
{
    if (pointer == nullptr)
        return fallback;
    const float value = pointer->load();
    return std::isfinite(value) ? value >= 0.5f : fallback;
}
} // namespace

MainSideStoredControl JorvQNTAudioProcessor::readStoredMainSideControl(int control) const
{
    const auto c = (size_t) control;
    const auto& root = valueTreeState.state;
    MainSideStoredControl stored;
    stored.scope = juce::jlimit(0, 2, (int) storedNumber(root, ids::mainSideScopeProperties[c], 0.0f));
    stored.left = storedNumber(root, ids::mainSideLeftValueProperties[c], centreLane);
    stored.right = storedNumber(root, ids::mainSideRightValueProperties[c], centreLane);
    stored.leftVirtual = storedNumber(root, ids::mainSideLeftVirtualValueProperties[c], stored.left);
    stored.rightVirtual = storedNumber(root, ids::mainSideRightVirtualValueProperties[c], stored.right);
    stored.leftActive = (bool) root.getProperty(ids::mainSideLeftActiveProperties[c], false);
    stored.rightActive = (bool) root.getProperty(ids::mainSideRightActiveProperties[c], false);
    return stored;
}

// The side parameters win over the given values, the enable switches over the
// given flags, and a running width-lane gesture over both.
void JorvQNTAudioProcessor::storeMainSideControlToState(int control, const MainSideStoredControl& values)
{
    const auto c = (size_t) juce::jlimit(0, widthControl, control);
    const auto gesture = readWidthLaneEditorGestureSnapshot();
    const bool fromGesture = c == widthControl && gesture.active;
    auto finiteOrZero = [](float x) { return std::isfinite(x) ? x : 0.0f; };

    float left = fromGesture ? gesture.laneLeft : readParameter(rawParameterPointers.mainSideLeft[c], values.left);
    float right = fromGesture ? gesture.laneRight : readParameter(rawParameterPointers.mainSideRight[c], values.right);
    const float leftVirtual = fromGesture ? gesture.laneLeft : values.leftVirtual;
    const float rightVirtual = fromGesture ? gesture.laneRight : values.rightVirtual;
    const bool leftActive = fromGesture || switchOn(rawParameterPointers.mainSideLeftActive[c], values.leftActive);
    const bool rightActive = fromGesture || switchOn(rawParameterPointers.mainSideRightActive[c], values.rightActive);

    const juce::ScopedLock lock(stateLock);
    const ScopedGuardFlag guard(writingMainSideState);
    auto root = valueTreeState.state;
    root.setProperty(ids::mainSideScopeProperties[c], juce::jlimit(0, 2, values.scope), &undoManager);
    root.setProperty(ids::mainSideLeftValueProperties[c], (double) std::clamp(finiteOrZero(left), 0.0f, 127.0f), &undoManager);
    root.setProperty(ids::mainSideRightValueProperties[c], (double) std::clamp(finiteOrZero(right), 0.0f, 127.0f), &undoManager);
    root.setProperty(ids::mainSideLeftVirtualValueProperties[c], (double) std::clamp(finiteOrZero(leftVirtual), -127.0f, 254.0f), &undoManager);
    root.setProperty(ids::mainSideRightVirtualValueProperties[c], (double) std::clamp(finiteOrZero(rightVirtual), -127.0f, 254.0f), &undoManager);
    root.setProperty(ids::mainSideLeftActiveProperties[c], leftActive, &undoManager);
    root.setProperty(ids::mainSideRightActiveProperties[c], rightActive, &undoManager);
}

void JorvQNTAudioProcessor::setMainSideControlValueForScope(int control, int scope, float value, bool withGesture)
{
    const int c = juce::jlimit(0, widthControl, control);
    const auto index = (size_t) c;
    scope = juce::jlimit(0, 2, scope);
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 127.0f) : 0.0f;

    auto stored = readStoredMainSideControl(c);
    if (c == widthControl)
    {
        stored.scope = 0;
        if (scope == 1)
        {
            stored.left = stored.leftVirtual = v;
            stored.leftActive = true;
            setParameterPlainValue(mainSideLeftParameterIds[index], v, withGesture);
        }
        else if (scope == 2)
        {
            stored.right = stored.rightVirtual = v;
            stored.rightActive = true;
            setParameterPlainValue(mainSideRightParameterIds[index], v, withGesture);
        }
        else
            setParameterPlainValue(mainSideControlParameterIds[index], v, withGesture);
    }
    else
    {
        stored.scope = scope;
        if (scope == 0)
        {
            setParameterPlainValue(mainSideControlParameterIds[index], v, withGesture);
            stored.left = stored.right = stored.leftVirtual = stored.rightVirtual = v;
            stored.leftActive = stored.rightActive = false;

            // Following the shared value is not a gesture of the sides.
            const ScopedGuardFlag quiet(motionSuppressRecording);
            setParameterPlainValue(mainSideLeftParameterIds[index], v, withGesture);
            setParameterPlainValue(mainSideRightParameterIds[index], v, withGesture);
            setParameterPlainValue(mainSideLeftActiveParameterIds[index], 0.0f, withGesture);
            setParameterPlainValue(mainSideRightActiveParameterIds[index], 0.0f, withGesture);
        }
        else if (scope == 1)
        {
            stored.left = stored.leftVirtual = v;
            stored.leftActive = true;
            setParameterPlainValue(mainSideLeftParameterIds[index], v, withGesture);
            setParameterPlainValue(mainSideLeftActiveParameterIds[index], 1.0f, withGesture);
        }
        else
        {
            stored.right = stored.rightVirtual = v;
            stored.rightActive = true;
            setParameterPlainValue(mainSideRightParameterIds[index], v, withGesture);
            setParameterPlainValue(mainSideRightActiveParameterIds[index], 1.0f, withGesture);
        }
    }
    storeMainSideControlToState(c, stored);
}

void JorvQNTAudioProcessor::clearMainSideControlOverrides(int control, bool withGesture)
{
    const int c = juce::jlimit(0, widthControl, control);
    const auto index = (size_t) c;
    const auto stored = readStoredMainSideControl(c);
    MainSideStoredControl linked;

    if (c == widthControl)
    {
        const auto gesture = readWidthLaneEditorGestureSnapshot();
        auto centred = [](float lane) { return std::isfinite(lane) && lane >= 0.0f && std::abs(std::min(lane, 127.0f) - centreLane) <= 0.0001f; };
        const float laneLeft = gesture.active ? gesture.laneLeft : readParameter(rawParameterPointers.mainSideLeft[index], stored.left);
        const float laneRight = gesture.active ? gesture.laneRight : readParameter(rawParameterPointers.mainSideRight[index], stored.right);
        if (stored.scope == 0 && ! gesture.active && ! stored.leftActive && ! stored.rightActive && centred(stored.left)
            && centred(stored.right) && centred(stored.leftVirtual) && centred(stored.rightVirtual) && centred(laneLeft)
            && centred(laneRight))
            return;

        linked.left = linked.right = linked.leftVirtual = linked.rightVirtual = centreLane;
        setParameterPlainValue(mainSideLeftParameterIds[index], centreLane, withGesture);
        setParameterPlainValue(mainSideRightParameterIds[index], centreLane, withGesture);
        storeMainSideControlToState(c, linked);
        return;
    }

    const bool leftActive = switchOn(rawParameterPointers.mainSideLeftActive[index], stored.leftActive);
    const bool rightActive = switchOn(rawParameterPointers.mainSideRightActive[index], stored.rightActive);
    if (stored.scope == 0 && ! leftActive && ! rightActive)
        return;

    const float v = getMainSideControlSnapshot().sharedValues[index];
    linked.left = linked.right = linked.leftVirtual = linked.rightVirtual = v;
    {
        const ScopedGuardFlag quiet(motionSuppressRecording);
        setParameterPlainValue(mainSideLeftParameterIds[index], v, withGesture);
        setParameterPlainValue(mainSideRightParameterIds[index], v, withGesture);
        setParameterPlainValue(mainSideLeftActiveParameterIds[index], 0.0f, withGesture);
        setParameterPlainValue(mainSideRightActiveParameterIds[index], 0.0f, withGesture);
    }
    storeMainSideControlToState(c, linked);
}
