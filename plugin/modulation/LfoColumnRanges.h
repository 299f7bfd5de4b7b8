#pragma once

#include "plugin/core/ParameterIds.h"
#include "plugin/core/Rounding.h"
#include "plugin/modulation/LfoOscillator.h"

// The ranges of the LFO columns that routing moves (Speed..Phase), and one
// moved column brought back into range.
namespace jorv::qnt
{
// The lower end of a column of Speed..Phase: Offset, Depth and Phase reach
// -127, the others stop at 0; all reach 127.
constexpr float modulatedLfoColumnLow(int column) noexcept
{
    return column == lfoOffset || column == lfoDepth || column == lfoPhase ? -127.0f : 0.0f;
}

// A value of one of the columns Speed..Phase in that column's range; not finite, 0.
inline float sanitisedModulatedLfoColumn(float value, int column) noexcept
{
    return clampFinite(value, modulatedLfoColumnLow(column), 127.0f, 0.0f);
}

// Brings one column of a record back into its range as
// sanitiseLfoRuntimeValues does, leaving the other fields as they are (a
// column outside Speed..Phase: the whole record). For a record that was in
// range before that column moved, the same bits as sanitising it whole, for
// the routing that moves one column per sample and LFO.
inline void sanitiseLfoColumn(LfoRuntimeValues& values, int column) noexcept
{
    if (column >= lfoSpeed && column <= lfoPhase)
        values.column(column) = sanitisedModulatedLfoColumn(values.column(column), column);
    else
        values = sanitiseLfoRuntimeValues(values);
}
} // namespace jorv::qnt
