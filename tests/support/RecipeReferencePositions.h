/*
 * Computes the six left and six right positions of a recipe. positions picks a case, draws its
 * parameters and builds each side from a shared pattern, a formula or a table; arrange then
 * applies positionRule, sorts and spaces. Each side is two groups of three, indices 0 to 2 and 3
 * to 5. Draws are taken one per statement or declarator, because C++ leaves the evaluation order
 * inside products and argument lists open, and another order gives different positions.
 */
#pragma once

#include "support/RecipeReferenceRules.h"

// The recipe reference's position rules: the side arrangement, the shared
// patterns and each recipe's own positions and draws (see RecipeReference.h).
namespace jorv::qnt::test::recipe_reference
{
// Sorts and spaces one group of three, then slides it below the top.
inline void spaceGroup(float* x, float gap)
{
    // The sort comes first, as the differences below assume ascending values. Spacing works
    // upwards, so a push on x[1] is carried on to x[2]: 0.60, 0.62, 0.64 with gap 0.075 becomes
    // 0.60, 0.675, 0.75.
    std::sort(x, x + 3);
    if (x[1] - x[0] < gap)
        x[1] = x[0] + gap;
    if (x[2] - x[1] < gap)
        x[2] = x[1] + gap;
    // Shifting all three by the same excess keeps their gaps, where clamping the top one would
    // shrink the last gap: 2.2, 2.3, 2.4 becomes 2.15, 2.25, 2.35 before positionRule.
    if (x[2] > 2.35f)
    {
        const float excess = x[2] - 2.35f;
        for (int i = 0; i < 3; ++i)
            x[i] = positionRule(x[i] - excess);
    }
}

// Gaps are enforced inside each group, not between the groups, so a tap of one may lie close to or
// on a tap of the other.
inline Six arrange(Six x)
{
    for (auto& v : x)
        v = positionRule(v);
    spaceGroup(x.data(), 0.075f);
    spaceGroup(x.data() + 3, 0.055f);
    return x;
}

struct Sides
{
    Six left, right;
};

// A positive g moves the first tap further from c and the third closer. c = 1, w = 0.3, g = 0.18,
// z = 0 gives 0.646, 1, 1.246 and 0.514, 1.1629, 1.4605.
inline Six centred(float c, float w, float g, float z)
{
    return { c - (g + 1.0f) * w, c, c + (1.0f - g) * w, c - 1.62f * w, c + w * (0.48f + 0.35f * g), c + w * ((z - 0.25f * g) + 1.58f) };
}

// s = 1 and d = 0.25 give 0.625, 1, 1.375 and 0.35, 1.175, 1.7. A larger d can drive the fourth
// value below zero before positionRule sees it: d = 0.5 gives -0.3.
inline Six pulse(float s, float d) { return { s - 1.5f * d, s, s + 1.5f * d, s - 2.6f * d, s + 0.7f * d, s + 2.8f * d }; }

inline Six stepGrid(int n, int rot, float lo, float hi)
{
    // Integer division sets the steps: n = 8 gives 0, 2, 5 and 1, 3, 6. With rot = 4 these wrap to
    // 4, 6, 1 and 5, 7, 2. Step 0 maps to lo and step n - 1 to hi, so n must be at least 2.
    const int a[6] { 0, n / 3, 2 * n / 3, n / 6, n / 6 + n / 3, n / 6 + 2 * n / 3 };
    Six out {};
    for (int i = 0; i < 6; ++i)
        out[(size_t) i] = ((float) ((rot + a[i]) % n) / (float) (n - 1)) * (hi - lo) + lo;
    return out;
}

// arrange sorts within a group, so rho matters through the ratios it moves between groups: 3 swaps
// the two groups, while 2 gives the right side q[2], q[3], q[4] first and q[5], q[0], q[1] second.
inline Sides ratios(const Six& q, float s, float o, float t, float o2, int rho)
{
    Sides out;
    for (int j = 0; j < 6; ++j)
    {
        out.left[(size_t) j] = s * q[(size_t) j] + o;
        out.right[(size_t) j] = (s * t) * q[(size_t) ((j + rho) % 6)] + o2;
    }
    return { arrange(out.left), arrange(out.right) };
}

// Takes four draws, in the order s, o, t, o2; rho comes from the caller. ow and ow2 are the
// half-widths of the offset ranges.
inline Sides drawnRatios(Draws& d, const Six& q, float sLo, float sHi, float ow, float ow2, int rho)
{
    const float s = d.U(sLo, sHi);
    const float o = d.U(-ow, ow);
    const float t = d.U(0.93f, 1.08f);
    const float o2 = d.U(-ow2, ow2);
    return ratios(q, s, o, t, o2, rho);
}

// Mirrors the digits of k behind the point: 6 in base 2 is 110, which gives 0.011, or 0.375. k = 0
// gives 0. base must be 2 or more, or the division doesn't bring k down to 0.
inline float radicalInverse(int k, int base)
{
    float result = 0.0f, scale = 1.0f / (float) base;
    while (k > 0)
    {
        result += (float) (k % base) * scale;
        k /= base;
        scale /= (float) base;
    }
    return result;
}

inline float thousandths(float x) { return std::round(x * 1000.0f) / 1000.0f; }

inline Six roundedArranged(Six x)
{
    for (auto& v : x)
        v = positionRule(thousandths(v));
    return arrange(x);
}

inline Six lattice(float a, float b, float c, float d)
{
    const float golden[6] { 0.618034f, 1.236068f, 1.854102f, 2.472136f, 3.09017f, 3.708204f };
    Six p {};
    for (int k = 1; k <= 6; ++k)
    {
        // Keeps the fraction: 1.236068 + 0.1 gives 0.336068. c has to keep f from going negative,
        // as pow with exponent 0.84 has no real result for a negative base.
        const float f = std::fmod(golden[k - 1] + c, 1.0f);
        // The exponent lifts the middle (0.5 becomes about 0.56), the d term tilts the row from
        // -2.5d to +2.5d, and the sine adds a ripple of at most 0.011.
        p[(size_t) k - 1] = a + b * std::pow(f, 0.84f) + ((float) k - 3.5f) * d
                          + 0.011f * std::sin(2.0f * juce::MathConstants<float>::pi * (0.173f * (float) k + c));
    }
    return roundedArranged(p);
}

inline Six microShift(int a, int n, float lo, float hi, float e)
{
    const int mult[6] { 2, 3, 5, 7, 11, 13 }, add[6] { 3, 8, 15, 24, 35, 48 };
    const float nudge[6] { 0.0f, 0.003f, -0.006f, 0.0f, -0.003f, 0.003f };
    const float span = hi - lo;
    const float q = (float) (std::max(n, 3) - 1);
    Six p {};
    // Steps can coincide: a = 5 and n = 17 give 23 % 17 = 6 and 40 % 17 = 6 for i = 1 and 2. nudge
    // sets them 0.009 apart, and arrange then opens the gap to 0.075, as both are in the first
    // group.
    for (int i = 0; i < 6; ++i)
        p[(size_t) i] = (float) ((mult[i] * a + add[i]) % n) / q * span + lo + e + nudge[i];
    return roundedArranged(p);
}

// b sets a tight first group and c a wider second one: a = 1, b = 0.1, c = 0.4, d = 0 gives 0.897,
// 1, 1.104 and 0.524, 1.268, 1.644.
inline Six comb(float a, float b, float c, float d)
{
    return roundedArranged({ a - b - 0.003f, a, a + b + 0.004f, a - 1.19f * c + d, a + 0.67f * c - 0.5f * d, a + 1.61f * c + 0.75f * d });
}

// Frequency ratio of n semitones in equal temperament: 12 gives 2, -12 gives 0.5, 7 gives about
// 1.498.
inline float semis(int n) { return std::pow(2.0f, (float) n / 12.0f); }

// The recipe's own position rule, with its own draws.
inline Sides positions(int recipe, Draws& d, const Map& current)
{
    const float pi = juce::MathConstants<float>::pi;
    // Recipes 16 to 18, 33 to 40 and 45 have fixed positions and draw nothing here, so the next
    // draw in generate follows directly on v.
    switch (recipe)
    {
        case 0: {
            const float c = d.U(0.86f, 1.14f), w = d.U(0.18f, 0.38f);
            const float cL = c - 0.05f * d.r();
            const float gL = 0.18f * d.sign();
            const float zL = d.U(-0.05f, 0.05f);
            const float cR = c + 0.05f * d.r();
            const float wR = w * d.U(0.86f, 1.18f);
            const float gR = 0.18f * d.sign();
            const float zR = d.U(-0.05f, 0.05f);
            return { arrange(centred(cL, w, gL, zL)), arrange(centred(cR, wR, gR, zR)) };
        }
        case 1: case 5: {
            const Six harmonic[5] { { 0.75f, 1, 1.3333334f, 0.6666667f, 1.25f, 1.5f }, { 0.6666667f, 1, 1.5f, 0.8333333f, 1.2f, 1.6f },
                                    { 0.8f, 1, 1.25f, 0.6f, 1.2f, 1.75f }, { 0.875f, 1, 1.125f, 0.75f, 1.3333334f, 1.75f },
                                    { 0.71428573f, 1, 1.4f, 0.8888889f, 1.2857143f, 1.8333334f } };
            const Six tempered[5] { { semis(-7), 1, semis(7), 0.5f, semis(5), 2 }, { semis(-5), 1, semis(5), semis(-10), semis(3), semis(10) },
                                    { semis(-9), 1, semis(4), semis(-2), semis(9), semis(14) }, { 0.5f, semis(-3), semis(7), semis(-7), semis(2), 2 },
                                    { semis(-4), 1, semis(11), semis(-11), semis(6), semis(15) } };
            const int k = d.integer(5);
            // Both recipes draw rho between o and t, so they call ratios directly: drawnRatios
            // needs rho before its first draw.
            if (recipe == 1)
            {
                const float s = d.U(0.82f, 1.16f), o = d.U(-0.05f, 0.05f);
                const int rho = 1 + d.integer(3);
                const float t = d.U(0.94f, 1.07f), o2 = d.U(-0.06f, 0.06f);
                return ratios(harmonic[k], s, o, t, o2, rho);
            }
            const float s = d.U(0.80f, 1.12f), o = d.U(-0.04f, 0.04f);
            const int rho = 2 + d.integer(2);
            const float t = d.U(0.95f, 1.08f), o2 = d.U(-0.05f, 0.05f);
            return ratios(tempered[k], s, o, t, o2, rho);
        }
        case 2: {
            const int counts[5] { 8, 10, 12, 15, 16 };
            const int nL = counts[d.integer(5)];
            const int nR = counts[d.integer(5)];
            const float span = d.U(1.18f, 1.72f), low = d.U(0.34f, 0.56f);
            const int rotL = d.integer(nL);
            const Six left = arrange(stepGrid(nL, rotL, low, low + span));
            const int rotR = d.integer(nR);
            const float lowR = d.U(0.92f, 1.08f) * low;
            // The right top is measured from low, not lowR: low 0.4, span 1.5 and factors 1.08 and
            // 0.9 give a range of 0.432 to 1.75.
            const float hiR = span * d.U(0.88f, 1.08f) + low;
            return { left, arrange(stepGrid(nR, rotR, lowR, hiR)) };
        }
        case 3: {
            const int counts[5] { 3, 4, 5, 7, 9 };
            const int a = counts[d.integer(5)];
            int b = counts[d.integer(5)];
            // Redraws until the two counts differ, so this recipe takes a varying number of draws.
            while (b == a)
                b = counts[d.integer(5)];
            const float s = d.U(0.88f, 1.08f), dl = d.U(1.0f, 1.75f) / (float) a;
            const Six left = arrange(pulse(s, dl));
            const float s2 = d.U(0.92f, 1.12f), dr = d.U(1.0f, 1.75f) / (float) b;
            return { left, arrange(pulse(s2, dr)) };
        }
        case 4: {
            const float c = d.U(0.88f, 1.12f), w = d.U(0.22f, 0.46f);
            const float g = 0.18f * d.sign();
            const float z = d.U(-0.05f, 0.05f);
            const Six left = arrange(centred(c, w, g, z));
            const float f = d.U(0.92f, 1.08f), o2 = d.U(-0.06f, 0.06f);
            // Built from the arranged left side and a positive factor, so each group is still
            // ascending when arrange gets it.
            Six right {};
            for (size_t j = 0; j < 6; ++j)
                right[j] = f * left[j] + o2;
            return { left, arrange(right) };
        }
        case 6: return drawnRatios(d, { 0.618034f, 1, 1.618034f, 0.7861514f, 1.2720196f, 1.3090171f }, 0.78f, 1.12f, 0.04f, 0.06f, 3);
        case 7: return drawnRatios(d, { 0.6666667f, 1, 1.5f, 0.8333333f, 1.25f, 1.5714285f }, 0.78f, 1.12f, 0.04f, 0.06f, 2);
        case 8: return drawnRatios(d, { semis(-10), semis(-5), 1, semis(5), semis(10), semis(15) }, 0.84f, 1.06f, 0.045f, 0.055f, 2);
        case 9: return drawnRatios(d, { 0.5f, semis(-7), semis(-5), 1, semis(2), semis(7) }, 0.88f, 1.12f, 0.045f, 0.055f, 3);
        case 10: return drawnRatios(d, { 0.5f, semis(-3), 1, semis(3), semis(7), semis(14) }, 0.80f, 1.08f, 0.045f, 0.055f, 2);
        case 11: return drawnRatios(d, { semis(-10), semis(-6), semis(-2), semis(2), semis(6), semis(10) }, 0.88f, 1.10f, 0.045f, 0.055f, 1);
        case 12: return drawnRatios(d, { semis(-9), semis(-6), semis(-3), 1, semis(3), semis(6) }, 0.90f, 1.16f, 0.045f, 0.055f, 2);
        case 13: return drawnRatios(d, { 0.5f, semis(-7), 1, semis(2), semis(5), 2 }, 0.82f, 1.08f, 0.045f, 0.055f, 3);
        case 14: return drawnRatios(d, { 0.5f, 0.75f, 1, 1.25f, 1.5f, 2 }, 0.86f, 1.10f, 0.045f, 0.055f, 2);
        case 15: return drawnRatios(d, { 0.5f, 0.67f, 0.8f, 1, 1.33f, 2 }, 0.90f, 1.14f, 0.045f, 0.055f, 3);
        case 16: return { arrange({ 0.42f, 1.0804255f, 1.6696013f, 0.6603656f, 1.280533f, 1.86f }), arrange({ 0.46f, 0.85718274f, 1.4995067f, 1.0679755f, 1.7188315f, 1.94f }) };
        case 17: return { arrange({ 0.36f, 0.7111222f, 1.0525764f, 1.5025612f, 1.726083f, 1.9488575f }), arrange({ 0.38f, 0.8318948f, 1.1797167f, 1.4133883f, 1.7658014f, 2.12f }) };
        case 18: return { arrange({ 0.4f, 0.7805765f, 1.0027065f, 1.2158704f, 1.5246902f, 1.7252445f }), arrange({ 0.5101842f, 0.8230468f, 1.0445023f, 1.3876374f, 1.6218072f, 1.9793693f }) };
        case 19: case 20: {
            const bool three = recipe == 19;
            const float s = three ? d.U(0.88f, 1.08f) : d.U(0.84f, 1.05f);
            const float dl = (three ? d.U(1.02f, 1.62f) : d.U(1.18f, 1.86f)) / (three ? 3.0f : 5.0f);
            const Six left = arrange(pulse(s, dl));
            const float s2 = three ? d.U(0.92f, 1.14f) : d.U(0.92f, 1.16f);
            const float dr = (three ? d.U(1.08f, 1.74f) : d.U(1.22f, 1.92f)) / (three ? 5.0f : 7.0f);
            return { left, arrange(pulse(s2, dr)) };
        }
        case 21: {
            const int rotL = d.integer(7), rotR = d.integer(12);
            // stepR holds even steps and 12 is even, so rotR decides between all even and all odd
            // steps; stepL leaves out one of the seven.
            const int stepL[6] { 0, 2, 4, 1, 3, 5 }, stepR[6] { 0, 4, 8, 2, 6, 10 };
            Six left {}, right {};
            for (int i = 0; i < 6; ++i)
            {
                left[(size_t) i] = 0.34f + 1.58f * (float) ((rotL + stepL[i]) % 7) / 6.0f;
                right[(size_t) i] = 0.42f + 1.78f * (float) ((rotR + stepR[i]) % 12) / 11.0f;
            }
            return { arrange(left), arrange(right) };
        }
        case 22: {
            const int nL = 9 + d.integer(5);
            const int nR = 11 + d.integer(6);
            const int rotL = d.integer(nL);
            const float hiL = d.U(1.76f, 2.22f);
            const Six left = arrange(stepGrid(nL, rotL, 0.38f, hiL));
            const int rotR = d.integer(nR);
            const float hiR = d.U(1.82f, 2.28f);
            return { left, arrange(stepGrid(nR, rotR, 0.40f, hiR)) };
        }
        case 23: return drawnRatios(d, { 0.375f, 0.625f, 1, 1.375f, 1.625f, 2.125f }, 0.88f, 1.08f, 0.045f, 0.055f, 2);
        case 24: return drawnRatios(d, { 0.4f, 0.6f, 0.71428573f, 1.4f, 1.5714285f, 1.8571428f }, 0.92f, 1.10f, 0.045f, 0.055f, 3);
        case 25: return drawnRatios(d, { 0.5f, 0.6666667f, 0.75f, 0.8f, 1.25f, 1.5f }, 0.94f, 1.14f, 0.045f, 0.055f, 1);
        case 26: case 27: {
            const int n = recipe == 26 ? 8 : 7;
            const int oL = d.integer(n), oR = d.integer(n);
            Six left {}, right {};
            for (int i = 0; i < 6; ++i)
            {
                if (recipe == 26)
                {
                    // Starting at oL + 1 skips k = 0, whose inverse is 0 and would land on the
                    // bottom limit. k = 1 gives 0.5, which is 1.28 on this side.
                    left[(size_t) i] = 0.32f + (2.24f - 0.32f) * radicalInverse(oL + 1 + i, 2);
                    right[(size_t) i] = 0.36f + (2.18f - 0.36f) * radicalInverse(oR + 4 + i, 2);
                }
                else
                {
                    left[(size_t) i] = 0.34f + (2.22f - 0.34f) * radicalInverse(oL + 1 + i, 2);
                    right[(size_t) i] = 0.36f + (2.20f - 0.36f) * radicalInverse(oR + 1 + i, 3);
                }
            }
            return { arrange(left), arrange(right) };
        }
        case 28: {
            const float dL = d.U(-0.04f, 0.04f);
            const float dR = d.U(-0.04f, 0.04f) + 0.08f;
            Six left {}, right {};
            for (int i = 0; i < 6; ++i)
            {
                // The cosine falls as i grows, so the values come out descending and rely on the
                // sort in arrange; dL = 0 and i = 0 give about 2.109.
                const float c = (float) (2 * i + 1) / 12.0f;
                left[(size_t) i] = (std::cos((dL + c) * pi) * 0.5f + 0.5f) * (2.14f - 0.34f) + 0.34f;
                right[(size_t) i] = (std::cos((dR + c) * pi) * 0.5f + 0.5f) * (2.22f - 0.40f) + 0.40f;
            }
            return { arrange(left), arrange(right) };
        }
        case 29: {
            const int m = d.integer(5), n = d.integer(6);
            Six left {}, right {};
            for (int i = 0; i < 6; ++i)
            {
                // 11 and 13 are prime and the multipliers m + 3 and n + 5 stay below them, so the
                // six products give six different non-zero steps: m = 0 gives 3, 6, 9, 1, 4, 7.
                left[(size_t) i] = ((float) (((i + 1) * (m + 3)) % 11) / 10.0f) * (2.14f - 0.34f) + 0.34f;
                right[(size_t) i] = ((float) (((i + 1) * (n + 5)) % 13) / 12.0f) * (2.22f - 0.38f) + 0.38f;
            }
            return { arrange(left), arrange(right) };
        }
        case 30: {
            // b is drawn before a, though lattice takes them the other way round.
            const float b = d.U(1.48f, 1.92f), a = d.U(0.32f, 0.44f);
            const float c = 0.999f * d.r();
            const float c2 = std::fmod((0.19f + 0.24f * d.r()) * 0.618034f + (c + 0.113f), 1.0f);
            const float tilt = d.U(-0.008f, 0.010f), tilt2 = d.U(-0.010f, 0.008f);
            return { lattice(a, b, c, tilt), lattice(a, b, c2, tilt2) };
        }
        case 31: {
            const int startL = 5 + d.integer(5);
            const float lowL = d.U(0.31f, 0.40f), highL = d.U(2.05f, 2.27f), offL = d.U(-0.012f, 0.012f);
            const Six left = microShift(startL, 17, lowL, highL, offL);
            const int startR = 7 + d.integer(7);
            const float lowR = d.U(0.34f, 0.44f), highR = d.U(2.10f, 2.32f), offR = d.U(-0.016f, 0.016f);
            return { left, microShift(startR, 19, lowR, highR, offR) };
        }
        case 32: {
            const float c = d.U(0.86f, 1.16f), gap = d.U(0.079f, 0.137f), width = d.U(0.28f, 0.52f);
            const float shift = d.U(0.010f, 0.034f), tilt = d.U(-0.018f, 0.018f);
            // The left centre goes down by shift and the right one goes up by its own draw, which
            // leaves the two at least 0.028 apart.
            const Six left = comb(c - shift, gap, width, tilt);
            const float c2 = c + d.U(0.018f, 0.046f);
            const float gap2 = gap * d.U(0.92f, 1.12f);
            const float width2 = width * d.U(1.02f, 1.22f);
            const float tilt2 = d.U(-0.024f, 0.024f);
            return { left, comb(c2, gap2, width2, tilt2) };
        }
        // These values reach threeHeadRecipeMapXml unchanged: neighbours within a group are about
        // 0.32 or more apart and need no spacing.
        case 33: return { arrange({ 0.68f, 1, 1.32f, 0.74f, 1.06f, 1.4f }), arrange({ 0.72f, 1.04f, 1.38f, 0.8f, 1.12f, 1.48f }) };
        case 34: return { arrange({ 0.48f, 0.72f, 0.96f, 1.2f, 1.44f, 1.68f }), arrange({ 0.52f, 0.78f, 1.04f, 1.3f, 1.56f, 1.82f }) };
        case 35: return { arrange({ 0.6f, 0.96f, 1.34f, 0.67f, 1.07f, 1.51f }), arrange({ 0.64f, 1.02f, 1.43f, 0.72f, 1.15f, 1.62f }) };
        case 36: return { arrange({ 0.78f, 0.98f, 1.18f, 0.94f, 1.03f, 1.12f }), arrange({ 0.82f, 1.01f, 1.24f, 0.91f, 1.08f, 1.17f }) };
        case 37: return { arrange({ 0.56f, 0.88f, 1.2f, 0.71f, 1.05f, 1.44f }), arrange({ 0.62f, 0.94f, 1.32f, 0.8f, 1.17f, 1.58f }) };
        case 38: return { arrange({ 0.52f, 0.93f, 1.36f, 0.69f, 1.16f, 1.86f }), arrange({ 0.57f, 1.01f, 1.49f, 0.76f, 1.28f, 2.02f }) };
        case 39: return { arrange({ 0.44f, 0.86f, 1.22f, 0.51f, 1.48f, 2.1f }), arrange({ 0.49f, 0.92f, 1.34f, 0.58f, 1.62f, 2.24f }) };
        case 40: return { arrange({ 0.5f, 0.75f, 1, 1.25f, 1.5f, 2 }), arrange({ 0.56f, 0.84f, 1.12f, 1.4f, 1.68f, 2.24f }) };
        case 41: return drawnRatios(d, { 0.33f, 0.55f, 0.87f, 1.13f, 1.62f, 2.21f }, 0.94f, 1.04f, 0.045f, 0.055f, 2);
        case 42: return drawnRatios(d, { 0.575f, 0.81f, 1.28f, 1.045f, 1.985f, 2.22f }, 0.96f, 1.06f, 0.045f, 0.055f, 3);
        case 43: {
            float x = d.U(0.21f, 0.79f);
            Six left {}, right {};
            for (size_t i = 0; i < 6; ++i)
            {
                // x carries over between rounds: starting at 0.5 it goes to 0.935, then about
                // 0.227, so left is 2.17, then about 0.755. right is derived from these raw
                // values, before arrange sorts them.
                x = 3.74f * x * (1.0f - x);
                left[i] = 2.0f * x + 0.3f;
                right[i] = std::fmod(0.618034f * left[i] + 0.37f, 2.0f) + 0.3f;
            }
            return { arrange(left), arrange(right) };
        }
        case 44: {
            const float a = d.U(-0.45f, 0.45f), b = d.U(-0.45f, 0.45f);
            float x = b, y = a;
            Six alpha {};
            for (size_t k = 0; k < 6; ++k)
            {
                // Both new values come from the old x and y; writing x before ny is computed would
                // change the whole sequence.
                const float nx = std::sin(1.3f * y) - std::cos(1.9f * x);
                const float ny = std::sin(1.7f * x) - std::cos(1.2f * y);
                x = nx;
                y = ny;
                alpha[k] = 2.0f * std::fmod(0.61f * std::abs(x + y), 1.0f) + 0.34f;
            }
            const float f = d.U(0.94f, 1.08f), o = d.U(-0.05f, 0.05f);
            Six right {};
            for (size_t j = 0; j < 6; ++j)
                right[j] = alpha[(j + 2) % 6] * f + o;
            return { arrange(alpha), arrange(right) };
        }
        case 45: return { arrange({ 0.31f, 0.73f, 1.11f, 1.58f, 1.91f, 2.23f }), arrange({ 0.45f, 0.92f, 1.36f, 1.77f, 2.09f, 2.31f }) };
        case 46: {
            const float golden[6] { 0.618034f, 1.236068f, 1.854102f, 2.472136f, 3.09017f, 3.708204f };
            Six lat {};
            for (size_t k = 0; k < 6; ++k)
            {
                const float w = d.U(-0.015f, 0.015f);
                lat[k] = (std::sin((golden[k] + w) * 2.0f * pi) * 0.5f + 0.5f) * 1.94f + 0.35f;
            }
            const float f = d.U(0.94f, 1.08f), o = d.U(-0.04f, 0.04f);
            Six right {};
            for (size_t j = 0; j < 6; ++j)
                right[j] = lat[(j + 3) % 6] * f + o;
            return { arrange(lat), arrange(right) };
        }
        default: {
            Six raw[2] {};
            for (int t = 0; t < 12; ++t)
            {
                // Steps are drawn in tap order, left side first, before either side is arranged.
                // Since arrange sorts, a position may end up at another index of its group than
                // the tap it started from.
                const float base = current.taps[(size_t) t].position;
                const float step = d.signedStep(0.018f, 0.102f);
                raw[t / 6][(size_t) (t % 6)] = positionRule(base + step);
            }
            return { arrange(raw[0]), arrange(raw[1]) };
        }
    }
}
} // namespace jorv::qnt::test::recipe_reference
