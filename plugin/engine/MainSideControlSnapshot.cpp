/*
 * Builds one clamped picture of what the left and right sides play for delay, depth, speed,
 * feedback and width. For each control it takes the shared parameter, then lets a running width
 * drag or, failing that, the side parameters, stored values and flags decide each side. The
 * effective values are settled last, from the flags just read. Nothing is written back, and each
 * call reads its sources afresh.
 */
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/core/MathBasics.h"
#include "plugin/engine/PerSideValues.h"

#include <algorithm>
#include <cmath>

using namespace jorv::qnt;

namespace
{
// In control order; each stands in when its shared parameter is absent or reads non-finite.
constexpr std::array<float, numMainSideControls> sharedDefaults { 54.0f, 42.0f, 38.0f, 22.0f, 88.0f };


float parameterOr(ParameterValuePointer pointer, float fallback) noexcept
{
    if (pointer == nullptr)
        return fallback;
    return finiteOr(pointer->load(std::memory_order_relaxed), fallback);
}
} // namespace

// Parameters, the per-side store and the width-lane gesture merged into what
// the two sides play. Message thread and the motion code; no lock.
MainSideControlSnapshot MainSideControlStore::getMainSideControlSnapshot() const
{
    const auto& p = context.parameters;
    MainSideControlSnapshot snapshot;

    for (size_t c = 0; c < (size_t) numMainSideControls; ++c)
    {
        const bool width = c == mainSideWidthControl;
        float shared = std::clamp(parameterOr(p.core[(size_t) mainSideControlCoreIndex[c]], sharedDefaults[c]), 0.0f, 127.0f);
        float left = 0.0f, right = 0.0f, leftVirtual = 0.0f, rightVirtual = 0.0f;
        bool leftActive = false, rightActive = false;

        // A drag decides the width, both lanes and both flags from one read of its record, so they
        // belong to the same step.
        if (const auto gesture = readWidthLaneEditorGestureSnapshot(); width && gesture.active)
        {
            shared = std::clamp(finiteOr(gesture.width, shared), 0.0f, 127.0f);
            left = leftVirtual = std::clamp(finiteOr(gesture.laneLeft, 63.5f), 0.0f, 127.0f);
            right = rightVirtual = std::clamp(finiteOr(gesture.laneRight, 63.5f), 0.0f, 127.0f);
            leftActive = rightActive = true;
        }
        else
        {
            const float storedFallback = width ? 63.5f : shared;
            // The parameter comes first, then the stored value, and the fallback only when that is
            // non-finite too.
            left = std::clamp(finiteOr(parameterOr(p.mainSideLeft[c], mainSideLeftValue[c].load()), storedFallback), 0.0f, 127.0f);
            right = std::clamp(finiteOr(parameterOr(p.mainSideRight[c], mainSideRightValue[c].load()), storedFallback), 0.0f, 127.0f);
            // Virtual values may overshoot the playable range by 127 either way.
            leftVirtual = std::clamp(finiteOr(mainSideLeftVirtualValue[c].load(), left), -127.0f, 254.0f);
            rightVirtual = std::clamp(finiteOr(mainSideRightVirtualValue[c].load(), right), -127.0f, 254.0f);
            leftActive = isMainSideControlActive((int) c, 0);
            rightActive = isMainSideControlActive((int) c, 1);
        }

        const float neutral = width ? laneOf(shared) : shared;
        snapshot.sharedValues[c] = shared;
        snapshot.leftValues[c] = left;
        snapshot.rightValues[c] = right;
        snapshot.leftActive[c] = leftActive;
        snapshot.rightActive[c] = rightActive;
        // With shared delay 54, an active left side at 70 plays 70, while an inactive right side
        // stored at 30 plays 54.
        snapshot.leftEffectiveValues[c] = leftActive ? left : neutral;
        snapshot.rightEffectiveValues[c] = rightActive ? right : neutral;
        snapshot.leftVirtualValues[c] = leftActive ? leftVirtual : neutral;
        snapshot.rightVirtualValues[c] = rightActive ? rightVirtual : neutral;
        snapshot.scopes[c] = width ? 0 : std::clamp(mainSideScope[c].load(), 0, 2);
    }
    return snapshot;
}
