/*
 * Builds a randomised capture by copying a source capture and overwriting its slots from a
 * caller-supplied random generator. The amount, held to 0..1, works in two ways: core controls and
 * tap positions and levels move from the source toward a random target, while elsewhere it scales
 * odds or ranges. Some values ignore it and are replaced outright, so an amount of 0 does not
 * return the source unchanged. Several draws happen only when an earlier one succeeds, so adding,
 * removing or moving one changes everything after it for a given seed.
 */
#include "plugin/modulation/MorphCorners.h"
#include "plugin/taps/CustomTapTypes.h"

#include <algorithm>

#include <cmath>
#include <limits>

using namespace jorv::qnt;

// A randomised variation of a morph capture, for the XY page's random action.
// The draws are taken in a fixed order, so one seed always gives one corner.

namespace
{
// Holds the caller's generator by reference, so drawing here advances the caller's sequence.
class Draws
{
public:
    explicit Draws(juce::Random& generator) : random(generator) {}

    // The next 32-bit value as unsigned over 2^32, below 1.
    float next()
    {
        const auto bits = static_cast<std::uint32_t>(random.nextInt());
        const float r = static_cast<float>(bits) / 4294967296.0f;
        // The largest 32-bit values round up to 2^32 as floats, which would give exactly 1. The
        // min turns that into the float just below 1.
        return std::min(r, std::nextafter(1.0f, 0.0f));
    }

    // 0, 1 or 2 from the next 32-bit value.
    int nextShape()
    {
        const auto bits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(random.nextInt()));
        // Multiplying by 3 and keeping the high word splits the range into near-equal thirds:
        // 0x80000000 * 3 = 0x180000000, which gives 1. The product needs 64 bits.
        return static_cast<int>((bits * 3u) >> 32);
    }

private:
    juce::Random& random;
};

float unit(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}
} // namespace

MorphCapture MorphCorners::makeRandomMorphCapture(const MorphCapture& source, juce::Random& random, float amount,
                                                  bool skipSideOffsetGate)
{
    MorphCapture result = source;
    // A clamp lets NaN through, so a non-finite amount is turned into 0 first.
    const float a = std::isfinite(amount) ? unit(amount) : 0.0f;
    Draws draw(random);
    const auto blend = [&source, a](size_t slot, float target) { return source[slot] + (target - source[slot]) * a; };
    const auto setCore = [&](size_t slot, float target) { result[slot] = std::clamp(blend(slot, target), 0.0f, 127.0f); };

    // Switches: twelve taps and cross feedback.
    const float r1 = draw.next(), r2 = draw.next();
    result[13] = r2 < unit(0.38f * a + 0.36f) ? 1.0f : 0.0f;
    const bool crossFeedback = r1 < unit(0.22f * a + 0.20f);
    result[14] = crossFeedback ? 1.0f : 0.0f;

    // Skipping the gate leaves it open and also takes no draw, so the same seed gives a different
    // corner with the flag set.
    bool sideGateOpen = true;
    if (! skipSideOffsetGate)
        sideGateOpen = draw.next() < unit(0.42f * a + 0.22f);

    // Core controls.
    const float r4 = draw.next(), r5 = draw.next(), r6 = draw.next(), r7 = draw.next();
    setCore(0, 16.0f + 72.0f * r4);
    setCore(1, 16.0f + 80.0f * r5);
    setCore(2, 4.0f + 92.0f * r6);
    setCore(3, 34.0f + 54.0f * r7);

    const float r8 = draw.next();
    // The power favours low feedback: a draw of 0.5 becomes about 0.34, a target near 25, or near
    // 18 with cross feedback on.
    const float feedbackTarget = (crossFeedback ? 52.0f : 74.0f) * std::pow(r8, 1.55f);
    const float r9 = draw.next(), r10 = draw.next();
    const float widthTarget = 38.0f + 89.0f * r9;
    const float lowpassTarget = 70.0f + 57.0f * r10;
    const float r11 = draw.next(), r12 = draw.next();
    const float highpassTarget = r11 < unit(0.18f * a + 0.18f) ? 22.0f + 48.0f * r12 : 28.0f * r12;
    setCore(4, feedbackTarget);
    setCore(5, widthTarget);
    setCore(6, lowpassTarget);
    setCore(7, highpassTarget);

    const float r13 = draw.next(), r14 = draw.next();
    const float inputFilterTarget = 18.0f + 109.0f * r13;
    const float inputTarget = 72.0f + 26.0f * r14;
    const float r15 = draw.next(), r16 = draw.next();
    const float inputHighpassTarget = r15 < unit(0.22f * a + 0.20f) ? 18.0f + 52.0f * r16 : 24.0f * r16;
    const float r17 = draw.next();
    setCore(8, inputFilterTarget);
    setCore(9, inputTarget);
    setCore(10, inputHighpassTarget);
    setCore(11, 78.0f + 18.0f * r17);
    // These two targets can cross, unlike those of slots 6 and 7, which meet at 70 at most. At
    // amount 1, targets of 28.9 for slot 8 and 44 for slot 10 are exchanged, so slot 10 ends as
    // the lower edge.
    if (result[10] > result[8])
        std::swap(result[10], result[8]);

    // Slot 12 (input filter mode) keeps the source value.
    const float r18 = draw.next(), r19 = draw.next();
    result[15] = r18 < unit(0.46f * a + 0.24f) ? 1.0f : 0.0f;
    result[16] = r19 < unit(0.25f * a + 0.62f) ? 1.0f : 0.0f;

    // LFOs: an LFO that is off keeps its values and takes no draw.
    for (int lfo = 0; lfo < numLfos; ++lfo)
    {
        // Each LFO owns 11 consecutive slots: the first starts at 17, the second at 28.
        const auto base = (size_t) (17 + 11 * lfo);
        if (std::nearbyint(source[base + lfoPage]) == 0.0f)
            continue;

        result[base + lfoSpeed] = 4.0f + 100.0f * draw.next();
        // When the chance fails, the source value stays and the value draw is not taken.
        if (draw.next() < unit(0.18f * a + 0.22f))
            result[base + lfoInterlace] = 4.0f + 74.0f * draw.next();
        if (draw.next() < 0.24f)
        {
            const float sign = draw.next();
            const float size = draw.next();
            result[base + lfoOffset] = 38.0f * size * (2.0f * sign - 1.0f);
        }
        if (draw.next() < unit(0.14f * a + 0.18f))
            result[base + lfoSlew] = 34.0f * draw.next();
        const float sign = draw.next();
        const float size = draw.next();
        // The sign draw also scales the result, so 6 is no minimum depth: sign 0.75 and size 0.5
        // give 29 * 0.5 = 14.5.
        result[base + lfoDepth] = (6.0f + 46.0f * size) * (2.0f * sign - 1.0f);
        if (draw.next() < unit(0.18f * a + 0.20f))
            result[base + lfoPhase] = 127.0f * draw.next();
    }

    // The custom tap map.
    const bool mapOn = draw.next() < unit(0.42f * a + 0.34f);
    result[83] = mapOn ? 1.0f : 0.0f;
    bool randomSideOffsets = false;
    if (mapOn && sideGateOpen)
        randomSideOffsets = draw.next() < unit(0.40f * a + 0.42f);

    const float spreadDraw = draw.next(), skewDraw = draw.next();
    // Centred on 0 and not blended with the source, so amount 0 clears the spread.
    result[84] = 0.74f * a * (2.0f * spreadDraw - 1.0f);
    result[85] = 0.64f * a * (2.0f * skewDraw - 1.0f);
    const float polarityDraw = draw.next(), jitterDraw = draw.next();
    result[86] = 0.95f * a * polarityDraw;
    result[87] = 0.82f * a * jitterDraw;

    float spreadOffset = 0.0f, skewOffset = 0.0f;
    if (randomSideOffsets)
    {
        const float h1 = draw.next(), h2 = draw.next(), h3 = draw.next(), h4 = draw.next();
        spreadOffset = a * (0.74f * (2.0f * h1 - 1.0f) + 0.16f * (2.0f * h3 - 1.0f));
        skewOffset = a * (0.64f * (2.0f * h2 - 1.0f) + 0.14f * (2.0f * h4 - 1.0f));
    }
    // The two sides get opposite offsets, such as 0.37 and -0.37. Without random side offsets all
    // four slots are reset to zero.
    result[160] = std::clamp(spreadOffset, -1.0f, 1.0f);
    result[161] = std::clamp(-spreadOffset, -1.0f, 1.0f);
    result[162] = std::clamp(skewOffset, -1.0f, 1.0f);
    result[163] = std::clamp(-skewOffset, -1.0f, 1.0f);

    const float muteChance = unit(0.12f * a);
    for (size_t k = 0; k < (size_t) numCustomTaps; ++k)
    {
        const size_t slot = 88 + 4 * k;
        const float r = draw.next(), rPrime = draw.next();
        // The exponential runs from about 0.18 to 2.2 with equal ratios for equal steps, so a draw
        // of 0.5 gives about 0.63. The second draw shifts that by up to 0.08.
        const float positionTarget = std::exp(2.5032558f * r - 1.7147983f) + 0.08f * (2.0f * rPrime - 1.0f);
        const float position = blend(slot, positionTarget);
        // A non-finite source slot survives the blend, and the clamp would not stop a NaN, so such
        // a position becomes 1.
        result[slot] = std::isfinite(position) ? std::clamp(position, 0.05f, 2.35f) : 1.0f;

        const float level = blend(slot + 1, 0.05f + 0.88f * std::pow(draw.next(), 1.55f));
        result[slot + 1] = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;

        result[slot + 2] = draw.next();

        const float magnitude = 0.42f + 0.58f * draw.next();
        result[slot + 3] = std::clamp(draw.next() < 0.5f ? magnitude : -magnitude, -1.0f, 1.0f);

        result[136 + k] = (float) draw.nextShape();
        // At amount 0 the chance is 0 and no tap is muted, yet the draw is still taken.
        result[148 + k] = draw.next() < muteChance ? 1.0f : 0.0f;
    }
    return result;
}
