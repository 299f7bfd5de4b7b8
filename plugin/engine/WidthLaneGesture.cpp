#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/ScopedGuardFlag.h"

#include <algorithm>
#include <cmath>

using namespace jorv::qnt;

// The editor's width-lane drag: while it runs, the audio thread takes width
// and both lanes from the published record instead of from the parameters,
// which reach it only after their round trip through the host.

namespace
{
constexpr int widthControl = 4;

float finiteClamped(float value, float fallback) noexcept
{
    return std::clamp(std::isfinite(value) ? value : fallback, 0.0f, 127.0f);
}
} // namespace

JorvQNTAudioProcessor::WidthLaneGestureSnapshot JorvQNTAudioProcessor::readWidthLaneEditorGestureSnapshot() const noexcept
{
    return widthLaneGesture.read();
}

bool JorvQNTAudioProcessor::isWidthLaneGestureActive() const noexcept
{
    return readWidthLaneEditorGestureSnapshot().active;
}

void JorvQNTAudioProcessor::setWidthAndLaneChoreographyFromEditor(float width, float laneLeft, float laneRight)
{
    const float w = finiteClamped(width, 88.0f);
    const float l = finiteClamped(laneLeft, 63.5f);
    const float r = finiteClamped(laneRight, 63.5f);

    widthLaneGesture.publish(true, w, l, r);

    fileMainSideControl(widthControl, 0, l, r, true, true);

    // The width move is a gesture motion recording keeps; the lanes follow it.
    setParameterPlainValue("width", w, false);
    {
        const ScopedGuardFlag quiet(motionSuppressRecording);
        setParameterPlainValue(mainSideLeftParameterIds[widthControl], l, false);
        setParameterPlainValue(mainSideRightParameterIds[widthControl], r, false);
    }

    // The parameter writes may have run listeners that reloaded the store.
    fileMainSideControl(widthControl, 0, l, r, true, true);
    storeMainSideControlUnderStateLock(widthControl);
}

void JorvQNTAudioProcessor::endWidthLaneChoreographyGestureFromEditor()
{
    // Taken while the gesture still runs: the width entry holds the dragged lanes, both active.
    const auto s = getMainSideControlSnapshot();
    mainSideScope[widthControl] = 0;
    mainSideLeftValue[widthControl] = s.leftValues[widthControl];
    mainSideRightValue[widthControl] = s.rightValues[widthControl];
    mainSideLeftVirtualValue[widthControl] = s.leftVirtualValues[widthControl];
    mainSideRightVirtualValue[widthControl] = s.rightVirtualValues[widthControl];
    mainSideLeftActive[widthControl] = s.leftActive[widthControl];
    mainSideRightActive[widthControl] = s.rightActive[widthControl];

    storeMainSideControlUnderStateLock(widthControl);

    widthLaneGesture.publish(false, finiteClamped(s.sharedValues[widthControl], 88.0f), finiteClamped(s.leftValues[widthControl], 63.5f),
                             finiteClamped(s.rightValues[widthControl], 63.5f));
}

void JorvQNTAudioProcessor::rejoinWidthLaneFromEditor(int side)
{
    const bool left = side != 2;
    mainSideScope[widthControl] = 0;
    (left ? mainSideLeftValue : mainSideRightValue)[widthControl] = 63.5f;
    (left ? mainSideLeftVirtualValue : mainSideRightVirtualValue)[widthControl] = 63.5f;
    (left ? mainSideLeftActive : mainSideRightActive)[widthControl] = false;
    setParameterPlainValue(left ? mainSideLeftParameterIds[widthControl] : mainSideRightParameterIds[widthControl], 63.5f,
                           true);
    storeMainSideControlUnderStateLock(widthControl);
}

// A gesture left running would hold width and lanes for the life of the
// instance, against every later automation and preset load.
void JorvQNTAudioProcessor::endWidthLaneGestureOfClosingEditor()
{
    if (isWidthLaneGestureActive())
        endWidthLaneChoreographyGestureFromEditor();
}

void JorvQNTAudioProcessor::abandonWidthLaneGesture() noexcept
{
    const auto current = readWidthLaneEditorGestureSnapshot();
    if (current.active)
        widthLaneGesture.publish(false, current.width, current.laneLeft, current.laneRight);
}
