/*
 * Sets the pad up for a two-sided amount and translates between its two scales. The constructor
 * ties the pad's raw callbacks to the global ones, so the owner's value handler receives amounts
 * from -1 to 1, and a handler left empty is skipped.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/MainViewControls.h"

#include <cmath>

JorvQNTEditorTypes::TapGlobalPad::TapGlobalPad(const juce::String& padName)
{
    setName(padName);
    controlIndex = 4;
    valueStep = 0.01f;
    linkedEditRejoins = true;
    shiftDragEnabled = true;
    hasDefault = true;
    defaultValue = 63.5f;

    onGestureStart = [this](int padScope)
    {
        if (onGlobalGestureStart)
            onGlobalGestureStart(padScope);
    };
    onValueChange = [this](int padScope, float value, bool shiftMove)
    {
        if (onGlobalValueChange)
            onGlobalValueChange(padScope, amountOfPadValue(value), shiftMove);
    };
    onGestureEnd = [this](int padScope)
    {
        if (onGlobalGestureEnd)
            onGlobalGestureEnd(padScope);
    };
    onPopupMenu = [this](int padScope, juce::Component& pad)
    {
        if (onGlobalPopupMenu)
            onGlobalPopupMenu(padScope, pad);
    };
    repaint();
}

float JorvQNTEditorTypes::TapGlobalPad::amountOfPadValue(float value)
{
    // A pad value of 63.5 gives 0, 0 gives -1 and 127 gives 1. Testing the quotient also catches a
    // non-finite input, which counts as centre.
    const float amount = value / 63.5f - 1.0f;
    return std::isfinite(amount) ? juce::jlimit(-1.0f, 1.0f, amount) : 0.0f;
}

float JorvQNTEditorTypes::TapGlobalPad::padValueOfAmount(float amount)
{
    return std::isfinite(amount) ? (juce::jlimit(-1.0f, 1.0f, amount) + 1.0f) * 63.5f : 63.5f;
}
