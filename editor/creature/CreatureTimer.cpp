/*
 * Drives the creature's animation from one timer with two speeds. Each tick notes when the audio
 * block counter last moved, decides from touch state and audio whether to animate, switches the
 * interval if that decision changed, then refreshes the values, steps the slime and repaints.
 * idleTimerMode and idleRefreshDone carry the outcome from one tick to the next.
 */
#include "editor/creature/CreaturePlayPanel.h"

// The animation timer and its idle rule: 16 ms while anything moves, 250 ms
// once nothing is touched and no audio has flowed for 1300 ms. An idle panel
// refreshes once on entering idle and then repaints nothing, which is the
// panel's main economy.

namespace
{
constexpr int animatedIntervalMs = 16;
constexpr int idleIntervalMs = 250;
constexpr double audioStoppedAfterMs = 1300.0;
constexpr float tickSeconds = 1.0f / 60.0f;
constexpr float idleSlimeStepSeconds = 0.25f;
} // namespace

void CreaturePlayPanel::wakeAnimation()
{
    // A fast timer that is already running is left alone, since startTimer would restart its
    // countdown and frequent calls could keep pushing the next tick back.
    if (idleTimerMode || ! isTimerRunning())
    {
        idleTimerMode = false;
        startTimer(animatedIntervalMs);
    }
}

bool CreaturePlayPanel::hasActiveInteraction() const noexcept
{
    for (size_t i = 0; i < tapGrabGlow.size(); ++i)
        if (tapGrabGlow[i] > 0.002f || tapGrabHalo[i] > 0.002f || tapReleasePulse[i] > 0.002f)
            return true;
    return false;
}

bool CreaturePlayPanel::isOnScreen() const noexcept
{
    const juce::Component* c = this;
    for (; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;
        if (c->getParentComponent() == nullptr)
            return c->getPeer() != nullptr;
    }
    return false;
}

void CreaturePlayPanel::timerCallback()
{
    if (! isOnScreen())
        return;

    const double now = millisecondClock();
    if (const int counter = source->getAudioBlockCounter(); counter != lastAudioBlockCounter)
    {
        lastAudioBlockCounter = counter;
        lastAudioBlockChangeMs = now;
    }

    const bool touched = pressedTapIndex >= 0 || pressedBodySide >= 0 || tapSculptActive || bodyGestureActive || dragMoved
                         || releaseGlow > 0.001f || releaseWobble > 0.001f || hoverTapIndex >= 0 || hoverBodySide >= 0
                         || hasActiveInteraction();
    const bool audioFlowing = now - lastAudioBlockChangeMs <= audioStoppedAfterMs && ! source->isProcessingSuspended()
                              && ! source->isAudioBypassed();
    const bool animate = touched || audioFlowing;

    // Equal flags mean the mode contradicts the decision: idle while it should animate, or fast
    // while it should rest.
    if (idleTimerMode == animate || ! isTimerRunning())
    {
        idleTimerMode = ! animate;
        startTimer(animate ? animatedIntervalMs : idleIntervalMs);
    }

    if (! animate)
    {
        if (idleRefreshDone)
            return;
        refreshFromProcessor();
        updateSlimeFields(idleSlimeStepSeconds);
        repaint();
        idleRefreshDone = true;
        return;
    }

    idleRefreshDone = false;
    // Time advances by a fixed 1/60 s per tick, not by the clock, so late ticks slow the motion
    // instead of making it jump.
    animationTime += tickSeconds;
    refreshFromProcessor();
    updateSlimeFields(tickSeconds);
    repaint();
}
