/*
 * Computes and tidies the six tap positions of a side. Pattern functions return either raw values,
 * which the caller still has to arrange, or values already rounded and arranged. Arranging clamps
 * first, then sorts and spaces slots 0 to 2 and slots 3 to 5 as separate groups. Nothing here
 * draws random numbers or keeps state, so results depend on the arguments alone.
 */
#include "plugin/taps/TapRecipeShaping.h"
#include "plugin/core/MathBasics.h"

#include "plugin/taps/CustomTapRules.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
namespace
{
constexpr float topOfRange = 2.35f;

// The golden multiples 0.618034 k and the sine offsets 0.173 k, k = 1..6.
constexpr std::array<float, 6> goldenMultiples { 0.618034f, 1.236068f, 1.854102f, 2.472136f, 3.09017f, 3.708204f };
constexpr std::array<float, 6> sineOffsets { 0.173f, 0.346f, 0.519f, 0.692f, 0.865f, 1.038f };

// Pushes upwards from the lowest value, then slides the whole group down if it overshoots. With
// gap 0.075, the values 2.30, 2.32 and 2.34 become 2.30, 2.375 and 2.45, then 2.20, 2.275 and
// 2.35.
void spaceGroup(float* x, float gap) noexcept
{
    std::sort(x, x + 3);
    if (x[1] - x[0] < gap)
        x[1] = x[0] + gap;
    // Measured from the middle value after it may have been raised, so this has to follow the
    // first gap.
    if (x[2] - x[1] < gap)
        x[2] = x[1] + gap;

    // The raised group may end above the range: slide it down, gaps kept.
    if (x[2] > topOfRange)
    {
        const float excess = x[2] - topOfRange;
        for (int i = 0; i < 3; ++i)
            x[i] = taprule::position(x[i] - excess);
    }
}

// Rounds before arranging, so the gaps are enforced on the rounded values.
SidePositions roundedAndArranged(SidePositions values) noexcept
{
    for (auto& value : values)
        value = taprule::position(roundToThousandths(value));
    return arrangeSidePositions(values);
}
} // namespace

SidePositions arrangeSidePositions(SidePositions x) noexcept
{
    for (auto& value : x)
        value = taprule::position(value);
    // A main tap and an extra tap may still lie close together or coincide, as no gap is kept
    // between the groups.
    spaceGroup(x.data(), 0.075f);
    spaceGroup(x.data() + 3, 0.055f);
    return x;
}

RecipePositions arrangeBothSides(const RecipePositions& raw) noexcept
{
    return { arrangeSidePositions(raw.left), arrangeSidePositions(raw.right) };
}

float roundToThousandths(float x) noexcept
{
    return std::round(x * 1000.0f) / 1000.0f;
}

SidePositions precisionLatticePositions(float base, float range, float phase, float tilt) noexcept
{
    SidePositions values {};
    for (std::size_t i = 0; i < 6; ++i)
    {
        const float k = static_cast<float>(i + 1);
        // Keeps the fractional part: 1.236068 + 0.25 gives 0.486068. The sum must not be negative,
        // because fmod keeps the sign and pow would then return NaN.
        const float f = std::fmod(goldenMultiples[i] + phase, 1.0f);
        values[i] = base + range * std::pow(f, 0.84f) + (k - 3.5f) * tilt + 0.011f * std::sin(twoPi * (sineOffsets[i] + phase));
    }
    return roundedAndArranged(values);
}

std::array<int, 6> primeMicroShiftResidues(int startIndex, int modulus) noexcept
{
    static constexpr std::array<int, 6> multipliers { 2, 3, 5, 7, 11, 13 };
    static constexpr std::array<int, 6> addends { 3, 8, 15, 24, 35, 48 };
    std::array<int, 6> residues {};
    // Start 4 with modulus 11 gives 11, 20 and 35 for the first three, so residues 0, 9 and 2. A
    // zero modulus yields zeros instead of a division by zero.
    for (std::size_t i = 0; i < 6; ++i)
        residues[i] = modulus != 0 ? (multipliers[i] * startIndex + addends[i]) % modulus : 0;
    return residues;
}

SidePositions primeMicroShiftPositions(int startIndex, int modulus, float low, float high, float offset) noexcept
{
    static constexpr std::array<float, 6> nudges { 0.0f, 0.003f, -0.006f, 0.0f, -0.003f, 0.003f };
    const float span = high - low;
    // The largest residue, modulus - 1, lands on high before offset and nudge; the minimum of 3
    // keeps the divisor at 2 or more.
    const float divisor = static_cast<float>(std::max(modulus, 3) - 1);
    const auto residues = primeMicroShiftResidues(startIndex, modulus);

    SidePositions values {};
    for (std::size_t i = 0; i < 6; ++i)
        values[i] = static_cast<float>(residues[i]) / divisor * span + low + offset + nudges[i];
    return roundedAndArranged(values);
}

SidePositions combMicroscopePositions(float centre, float gap, float width, float tilt) noexcept
{
    return roundedAndArranged({ centre - gap - 0.003f, centre, centre + gap + 0.004f, centre - 1.19f * width + tilt,
                                centre + 0.67f * width - 0.5f * tilt, centre + 1.61f * width + 0.75f * tilt });
}

SidePositions centredPattern(float c, float w, float g, float z) noexcept
{
    return { c - (g + 1.0f) * w, c, c + (1.0f - g) * w, c - 1.62f * w, c + w * (0.48f + 0.35f * g),
             c + w * ((z - 0.25f * g) + 1.58f) };
}

RecipePositions ratioPattern(const SidePositions& ratios, float s, float o, float t, float oRight, int rotation) noexcept
{
    RecipePositions raw;
    const float rightScale = s * t;
    for (std::size_t j = 0; j < 6; ++j)
    {
        raw.left[j] = s * ratios[j] + o;
        // The index wraps: with rotation 2, right slot 5 reads ratio 1.
        raw.right[j] = rightScale * ratios[(j + static_cast<std::size_t>(rotation)) % 6] + oRight;
    }
    return raw;
}

SidePositions pulsePattern(float s, float d) noexcept
{
    return { s - 1.5f * d, s, s + 1.5f * d, s - 2.6f * d, s + 0.7f * d, s + 2.8f * d };
}

std::array<int, 6> stepGridIndexes(int n, int rot) noexcept
{
    const int third = n / 3, twoThirds = 2 * n / 3, sixth = n / 6;
    // Integer division sets the steps: n = 16 gives 0, 5, 10, 2, 7, 12, and rot = 3 turns them
    // into 3, 8, 13, 5, 10, 15.
    const std::array<int, 6> steps { 0, third, twoThirds, sixth, sixth + third, sixth + twoThirds };
    std::array<int, 6> indexes {};
    for (std::size_t i = 0; i < 6; ++i)
        indexes[i] = n > 0 ? (rot + steps[i]) % n : 0;
    return indexes;
}

SidePositions stepGrid(int n, int rot, float lo, float hi) noexcept
{
    const auto indexes = stepGridIndexes(n, rot);
    // Index n - 1 falls exactly on hi, which needs n of at least 2, since n = 1 would divide by
    // zero.
    const float last = static_cast<float>(n - 1);
    const float span = hi - lo;
    SidePositions values {};
    for (std::size_t i = 0; i < 6; ++i)
        values[i] = (static_cast<float>(indexes[i]) / last) * span + lo;
    return values;
}

float radicalInverse(int k, int base) noexcept
{
    // Peels off the lowest digit first and gives it the largest weight: 6 in base 2 is 110, which
    // yields 0.25 + 0.125 = 0.375. The base must be at least 2 for k to reach zero.
    double result = 0.0, scale = 1.0 / base;
    for (; k > 0; k /= base, scale /= base)
        result += (k % base) * scale;
    return static_cast<float>(result);
}
} // namespace jorv::qnt
