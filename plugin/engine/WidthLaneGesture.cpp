#include "plugin/engine/MainSideControlStore.h"
#include "plugin/core/ScopedGuardFlag.h"

#include <algorithm>
#include <cmath>

using namespace jorv::qnt;

// The editor's width-lane drag: while it runs, the audio thread takes width
// and both lanes from the published record instead of from the parameters,
// which reach it only after their round trip through the host.

namespace
{

float finiteClamped(float value, float fallback) noexcept
{
    return std::clamp(std::isfinite(value) ? value : fallback, 0.0f, 127.0f);
}
} // namespace

void MainSideControlStore::setWidthAndLaneChoreographyFromEditor(float width, float laneLeft, float laneRight)
{
    const float w = finiteClamped(width, 88.0f);
    const float l = finiteClamped(laneLeft, 63.5f);
    const float r = finiteClamped(laneRight, 63.5f);

    widthLaneGesture.publish(true, w, l, r);

    fileMainSideControl(mainSideWidthControl, 0, l, r, true, true);

    // The width move is a gesture motion recording keeps; the lanes follow it.
    context.setParameterPlainValue("width", w, false);
    {
        const ScopedGuardFlag quiet(context.motionSuppressRecording);
        context.setParameterPlainValue(mainSideLeftParameterIds[mainSideWidthControl], l, false);
        context.setParameterPlainValue(mainSideRightParameterIds[mainSideWidthControl], r, false);
    }

    // The parameter writes may have run listeners that reloaded the store.
    fileMainSideControl(mainSideWidthControl, 0, l, r, true, true);
    storeMainSideControlUnderStateLock(mainSideWidthControl);
}

void MainSideControlStore::endWidthLaneChoreographyGestureFromEditor()
{
    // Taken while the gesture still runs: the width entry holds the dragged lanes, both active.
    const auto s = getMainSideControlSnapshot();
    mainSideScope[mainSideWidthControl] = 0;
    mainSideLeftValue[mainSideWidthControl] = s.leftValues[mainSideWidthControl];
    mainSideRightValue[mainSideWidthControl] = s.rightValues[mainSideWidthControl];
    mainSideLeftVirtualValue[mainSideWidthControl] = s.leftVirtualValues[mainSideWidthControl];
    mainSideRightVirtualValue[mainSideWidthControl] = s.rightVirtualValues[mainSideWidthControl];
    mainSideLeftActive[mainSideWidthControl] = s.leftActive[mainSideWidthControl];
    mainSideRightActive[mainSideWidthControl] = s.rightActive[mainSideWidthControl];

    storeMainSideControlUnderStateLock(mainSideWidthControl);

    widthLaneGesture.publish(false, finiteClamped(s.sharedValues[mainSideWidthControl], 88.0f), finiteClamped(s.leftValues[mainSideWidthControl], 63.5f),
                             finiteClamped(s.rightValues[mainSideWidthControl], 63.5f));
}

void MainSideControlStore::rejoinWidthLaneFromEditor(int side)
{
    const bool left = side != 2;
    mainSideScope[mainSideWidthControl] = 0;
    (left ? mainSideLeftValue : mainSideRightValue)[mainSideWidthControl] = 63.5f;
    (left ? mainSideLeftVirtualValue : mainSideRightVirtualValue)[mainSideWidthControl] = 63.5f;
    (left ? mainSideLeftActive : mainSideRightActive)[mainSideWidthControl] = false;
    context.setParameterPlainValue(left ? mainSideLeftParameterIds[mainSideWidthControl] : mainSideRightParameterIds[mainSideWidthControl], 63.5f,
                           true);
    storeMainSideControlUnderStateLock(mainSideWidthControl);
}

void MainSideControlStore::rejoinWidthLanesToWidthFromEditor(float width, bool withGesture)
{
    const float w = finiteClamped(width, 88.0f);
    widthLaneGesture.publish(false, w, 63.5f, 63.5f);
    fileMainSideControl(mainSideWidthControl, 0, 63.5f, 63.5f, false, false);

    context.setParameterPlainValue(mainSideControlParameterIds[mainSideWidthControl], w, withGesture);
    {
        const ScopedGuardFlag quiet(context.motionSuppressRecording);
        context.setParameterPlainValue(mainSideLeftParameterIds[mainSideWidthControl], 63.5f, withGesture);
        context.setParameterPlainValue(mainSideRightParameterIds[mainSideWidthControl], 63.5f, withGesture);
    }
    // The parameter writes may have run listeners that reloaded the store.
    fileMainSideControl(mainSideWidthControl, 0, 63.5f, 63.5f, false, false);
    storeMainSideControlUnderStateLock(mainSideWidthControl);
}

// A gesture left running would hold width and lanes for the life of the
// instance, against every later automation and preset load.
void MainSideControlStore::endWidthLaneGestureOfClosingEditor()
{
    if (isWidthLaneGestureActive())
        endWidthLaneChoreographyGestureFromEditor();
}

void MainSideControlStore::abandonWidthLaneGesture() noexcept
{
    const auto current = readWidthLaneEditorGestureSnapshot();
    if (current.active)
        widthLaneGesture.publish(false, current.width, current.laneLeft, current.laneRight);
}
