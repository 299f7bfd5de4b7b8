#pragma once

#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace jorv::qnt
{
// Hold state of one output side's grit.
struct GritState
{
    float holdPhase = 1.0f;   // a new sample is taken when it reaches 1
    float heldSample = 0.0f;
    bool holdStarted = false; // a sample was taken since the last reset
};

// Low-rate, low-resolution converter character for the wet signal: sample and
// hold at a reduced rate, coarser quantisation, blended back with a little
// drive. One state per output side.
class OutputGrit
{
public:
    void prepare(double sampleRate) noexcept;
    void reset() noexcept;

    // channel 0 or 1 (any value above 0); grit is the smoothed 0..127 control.
    // Silence and grit off are handled here, inline; the rest out of line.
    float processOutputGritSample(int channel, float sample, float grit) noexcept
    {
        auto& state = gritStates[channel > 0 ? 1 : 0];
        const float x = std::isfinite(sample) ? std::clamp(sample, -8.0f, 8.0f) : 0.0f;

        // Silence restarts the hold, so digital silence stays silent at any grit.
        if (std::fabs(x) <= 0.000003f)
        {
            state = { 1.0f, 0.0f, true };
            return 0.0f;
        }

        if (! isActive(grit))
        {
            state = { 1.0f, x, true };
            return x;
        }
        if (grit != shape.grit)
            updateShape(grit);
        return crush(channel > 0 ? 1 : 0, x);
    }

    // The same for both sides at once, for samples already within +-8 or NaN
    // (a soft limiter's output): lanes 0 and 1 are left and right, the other
    // lanes are ignored and come back 0. The grit amount is the one given to
    // setAmount, which must come first.
    fastmath::Float4 processLimitedPair(fastmath::Float4 x) noexcept
    {
        using namespace fastmath;
        const Int4 sounding = abs(x) > 0.000003f; // false for NaN, which comes out as silence
        const Int4 pair { -1, -1, 0, 0 };
        if (! active)
        {
            // Off: the input passes, silence as exact zeros; a held sample
            // is taken afresh as soon as grit comes on.
            const Float4 passed = keep(sounding & pair, x);
            if (! holdsRestarted)
            {
                gritStates[0] = gritStates[1] = { 1.0f, 0.0f, true };
                holdsRestarted = true;
            }
            gritStates[0].heldSample = passed[0];
            gritStates[1].heldSample = passed[1];
            return passed;
        }
        // On: side by side as scalars, which measured faster than as lanes.
        const int soundingLanes = laneBits(sounding);
        return Float4 { crushOrSilence(0, x[0], soundingLanes & 1), crushOrSilence(1, x[1], soundingLanes & 2) };
    }

    JORV_BEGIN_WIDE_VECTOR_HELPERS
    // processLimitedPair over consecutive samples (1 up to V's width), lane k holding sample k
    // of each side; lanes from length on are ignored and come back unspecified.
    template <typename V>
    [[gnu::always_inline]] void processLimitedChunk(V& left, V& right, int length) noexcept
    {
        using namespace fastmath;
        const LaneMask<V> soundingLeft = abs(left) > 0.000003f; // false for NaN
        const LaneMask<V> soundingRight = abs(right) > 0.000003f;
        const int last = length - 1;
        if (! active)
        {
            left = keep(soundingLeft, left);
            right = keep(soundingRight, right);
            if (! holdsRestarted)
            {
                gritStates[0] = gritStates[1] = { 1.0f, 0.0f, true };
                holdsRestarted = true;
            }
            gritStates[0].heldSample = left[last];
            gritStates[1].heldSample = right[last];
            return;
        }
        // The hold is a recurrence: sample after sample.
        const int bitsLeft = laneBits(soundingLeft), bitsRight = laneBits(soundingRight);
        for (int i = 0; i < length; ++i)
        {
            left[i] = crushOrSilence(0, left[i], (bitsLeft >> i) & 1);
            right[i] = crushOrSilence(1, right[i], (bitsRight >> i) & 1);
        }
    }

    // The same with each sample's own grit amount (lane k of amounts), as
    // setAmount before each sample gives it. Grit must be on in every lane
    // or off in every lane (isActive).
    template <typename V>
    [[gnu::always_inline]] void processLimitedChunk(V& left, V& right, int length, V amounts) noexcept
    {
        using namespace fastmath;
        if (! isActive(amounts[0]))
        {
            setAmount(amounts[length - 1]);
            processLimitedChunk(left, right, length);
            return;
        }
        const int bitsLeft = laneBits(abs(left) > 0.000003f), bitsRight = laneBits(abs(right) > 0.000003f);
        for (int i = 0; i < length; ++i)
        {
            setAmount(amounts[i]);
            left[i] = crushOrSilence(0, left[i], (bitsLeft >> i) & 1);
            right[i] = crushOrSilence(1, right[i], (bitsRight >> i) & 1);
        }
    }
    JORV_END_WIDE_VECTOR_HELPERS

    // Derives what one grit amount implies (the pair path's amount); cheap
    // while the amount holds still.
    void setAmount(float grit) noexcept
    {
        active = isActive(grit);
        if (active && grit != shape.grit)
            updateShape(grit);
    }

    const GritState& state(int channel) const noexcept { return gritStates[channel > 0 ? 1 : 0]; }

private:
    // What one grit value implies; recomputed only when the value changes.
    struct Shape
    {
        float grit = -1.0f;
        float amountOfGrit = 0.0f; // a
        float step = 1.0f;         // hold phase advance per sample
        float weight = 0.0f;       // smoothstep of a
        float levels = 1.0f;       // quantisation levels
        float blend = 0.0f;        // how far the crushed signal replaces the input
        float drive = 1.0f;
    };

    // a: the grit control as 0..1, 0 when not finite.
    static float amountOf(float grit) noexcept { return std::isfinite(grit) ? std::clamp(grit / 127.0f, 0.0f, 1.0f) : 0.0f; }
    static bool isActive(float grit) noexcept { return amountOf(grit) > 0.0001f; }

    void updateShape(float grit) noexcept;
    float quantisedHeld(float held) const noexcept;
    float advanceHold(int channel, float x) noexcept;
    // Grit on a sounding sample (within +-8) under the current shape.
    float crush(int channel, float x) noexcept;

    float crushOrSilence(int channel, float x, bool sounding) noexcept
    {
        if (sounding)
            return crush(channel, x);
        gritStates[static_cast<size_t>(channel)] = { 1.0f, 0.0f, true };
        return 0.0f;
    }

    double sampleRate = 44100.0;
    std::array<GritState, 2> gritStates {};
    // The held samples after quantisation and weighting. A held sample
    // changes far less often than once per sample, so this is worked out
    // when one is taken (or the shape changes), not per sample.
    std::array<float, 2> crushedHeld {};
    Shape shape {};
    bool active = false;
    // Both hold phases are at 1 and both holds started: only the hold
    // sampling (advanceHold) and reset change that.
    bool holdsRestarted = false;
};
} // namespace jorv::qnt
