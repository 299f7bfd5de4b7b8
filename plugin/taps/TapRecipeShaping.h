#pragma once

#include <array>

// Shared shaping of the tap-map recipes: the six positions of one side (slots
// 0..2 the side's main taps, 3..5 its extra taps) and the patterns several
// recipes build them from. Pure functions, single precision.
namespace jorv::qnt
{
using SidePositions = std::array<float, 6>;

struct RecipePositions
{
    SidePositions left {};
    SidePositions right {};
};

// Clamps the six values, sorts the main and the extra taps separately and
// spaces each group (0.075 between main taps, 0.055 between extra taps); a
// group pushed past the top of the range slides down as a whole.
SidePositions arrangeSidePositions(SidePositions x) noexcept;
RecipePositions arrangeBothSides(const RecipePositions& raw) noexcept;

// Rounds half away from zero to three decimals.
float roundToThousandths(float x) noexcept;

SidePositions precisionLatticePositions(float base, float range, float phase, float tilt) noexcept;

// The six residues (multiplier * start + addend) mod modulus the micro shift places taps by.
std::array<int, 6> primeMicroShiftResidues(int startIndex, int modulus) noexcept;
SidePositions primeMicroShiftPositions(int startIndex, int modulus, float low, float high, float offset) noexcept;

SidePositions combMicroscopePositions(float centre, float gap, float width, float tilt) noexcept;

// Raw values (before arranging) of the patterns several recipes share.

// Centre c, width w, lean g and wobble z.
SidePositions centredPattern(float c, float w, float g, float z) noexcept;

// Left slot j = s q_j + o; right slot j = (s t) q_((j + rotation) mod 6) + o'.
RecipePositions ratioPattern(const SidePositions& ratios, float s, float o, float t, float oRight, int rotation) noexcept;

// s - 1.5d, s, s + 1.5d, s - 2.6d, s + 0.7d, s + 2.8d.
SidePositions pulsePattern(float s, float d) noexcept;

// The six indexes of an n-step grid rotated by rot, and the grid's values between lo and hi.
std::array<int, 6> stepGridIndexes(int n, int rot) noexcept;
SidePositions stepGrid(int n, int rot, float lo, float hi) noexcept;

// Radical inverse of k in base b (k's digits mirrored behind the point).
float radicalInverse(int k, int base) noexcept;
} // namespace jorv::qnt
