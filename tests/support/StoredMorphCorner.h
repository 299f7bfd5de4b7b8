#pragma once

// What the state holds of a morph corner's capture: the value a test reads
// back after the editor filed (or did not yet file) a programmed corner.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/StateTreeFunctions.h"

#include <cmath>

namespace jorv::qnt::test
{
// The slot as stored in the corner's node; NaN when the corner or the slot is not there.
inline float storedMorphCornerValue(JorvQNTAudioProcessor& processor, int corner, int slot)
{
    const auto morph = processor.getValueTreeState().state.getChildWithName(stateid::morphStateType);
    for (const auto& child : morph)
        if (child.hasType(stateid::morphCornerType) && (int) child.getProperty(stateid::indexProperty, -1) == corner)
            return (float) child.getProperty(statetree::morphValuePropertyName(slot), NAN);
    return NAN;
}
} // namespace jorv::qnt::test
