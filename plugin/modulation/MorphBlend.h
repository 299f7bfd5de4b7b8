#pragma once

#include "plugin/modulation/LfoOscillator.h"
#include "plugin/modulation/MorphCornerSet.h"
#include "plugin/taps/CustomTapTypes.h"

#include <array>

// The XY morph blend: the pad position weights the four corner captures, and
// the morph depth both pulls the position to the centre and cross-fades from
// the current sound.
namespace jorv::qnt
{
// The bilinear weights of corners 0..3 at pad position (x, y) in 0..1.
std::array<float, numMorphCorners> morphCornerWeights(float x, float y) noexcept;

// The tap map's slots of a capture (83..163): its active flag and switches as
// 0 or 1, spread, skew, polarity, jitter, the side offsets and every tap.
void writeTapMapSlots(const CustomTapSnapshot& map, MorphCapture& capture) noexcept;

// The sample's values the blend reads and writes.
struct MorphBlendTargets
{
    const std::array<float, 12>& coreBase;
    std::array<float, 12>& coreModulated;
    const std::array<float, 5>& utilityBase;
    std::array<float, 5>& utilityModulated;
    std::array<LfoRuntimeValues, 6>& lfoSettings;
    const CustomTapSnapshot& blockTapMap;
    CustomTapSnapshot& workingTapMap;
};

// Blends when some corner is captured and "morphDepth" (xy[2]) is finite,
// not negative and above 0.00001; returns whether it did.
bool applyMorphBlend(const std::array<MorphCapture, numMorphCorners>& captures, const std::array<bool, numMorphCorners>& captured,
                     const std::array<float, 6>& xy, MorphBlendTargets targets) noexcept;
} // namespace jorv::qnt
