/*
 * Sets the play surface up, closes it down and reacts to being shown or hidden. Both constructors
 * settle the input source and clock, then share one set-up that loads the first values and starts
 * the animation. Hiding and destruction both end open gestures.
 */
#include "editor/creature/CreaturePlayPanel.h"

#include "plugin/core/ParameterIds.h"

CreaturePlayPanel::CreaturePlayPanel(jorv::qnt::EditorConnection& connectionToUse)
    : source(std::make_unique<jorv::qnt::ui::ConnectionCreatureSource>(connectionToUse))
{
    millisecondClock = jorv::qnt::systemMillisecondClock;
    // Kept as a plain pointer, so the connection must outlive the panel. The other constructor
    // leaves it null.
    playConnection = &connectionToUse;
    construct();
}

CreaturePlayPanel::CreaturePlayPanel(std::unique_ptr<jorv::qnt::ui::CreatureInputSource> sourceToUse, jorv::qnt::MillisecondClock clock)
    : source(std::move(sourceToUse))
{
    // An empty clock falls back to the system one, because the set-up calls it without a check.
    millisecondClock = clock ? std::move(clock) : jorv::qnt::MillisecondClock(jorv::qnt::systemMillisecondClock);
    construct();
}

void CreaturePlayPanel::construct()
{
    setName("PLAY");
    setOpaque(false);
    setMouseCursor(juce::MouseCursor::NormalCursor);

    for (size_t i = 0; i < coreValues.size(); ++i)
        coreValues[i] = readParameterPlainValue(jorv::qnt::coreParameterIds[i], 0.0f);
    leftCoreValues = coreValues;
    rightCoreValues = coreValues;

    initialiseSlimeFields();
    refreshFromProcessor();
    updateSlimeFields(1.0f / 60.0f);

    lastAudioBlockCounter = source->getAudioBlockCounter();
    lastAudioBlockChangeMs = millisecondClock();
    wakeAnimation();
}

CreaturePlayPanel::~CreaturePlayPanel()
{
    // A gesture cut short by the editor closing still commits its history step.
    endTapSculptGesture();
    endBodyParameterGesture();
    stopTimer();
}

void CreaturePlayPanel::visibilityChanged()
{
    if (isVisible())
    {
        idleRefreshDone = false;
        wakeAnimation();
        return;
    }
    // Forgets a press whose release may never arrive once the panel is hidden.
    pressedTapIndex = -1;
    pressedBodySide = -1;
    pressPosition = {};
    endTapSculptGesture();
    endBodyParameterGesture();
    clearHover();
}
