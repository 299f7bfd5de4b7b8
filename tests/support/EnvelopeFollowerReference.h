#pragma once

#include <algorithm>
#include <cmath>

// The envelope follower written out plainly from its rules, in double
// precision, for tests to compare the detector with: the level, threshold
// gate, hold and output, and the transient detector with its hits.
namespace jorv::qnt::test
{
struct ReferenceEnvelopeSettings
{
    double threshold = 0.0, attack = 0.0, hold = 0.0, release = 0.0; // each 0..127
};

struct ReferenceEnvelopeFollower
{
    double sampleRate = 48000.0;
    double level = 0.0;  // the attack/release follower of the detector level
    double output = 0.0; // the smoothed output
    double heldLevel = 0.0;
    long holdCountdown = 0;
    double fast = 0.0, slow = 0.0, transient = 0.0;
    bool armed = false; // waiting for the transient to fall
    long lockout = 0, display = 0;
    bool hit = false;   // a hit fired at the last step

    // Attack 0.25 ms .. 250 ms along a power of 2.15, release 6 ms .. 1500 ms
    // along a square, each as the weight of the old value, held as a float.
    double attackCoefficient(double attack) const
    {
        const double ms = 0.25 + 249.75 * std::pow(std::clamp(attack / 127.0, 0.0, 1.0), 2.15);
        return static_cast<float>(std::min(std::exp(-1.0 / (ms / 1000.0 * sampleRate)), 0.999999));
    }
    double releaseCoefficient(double release) const
    {
        const double r = std::clamp(release / 127.0, 0.0, 1.0);
        return static_cast<float>(std::min(std::exp(-1.0 / ((6.0 + 1494.0 * r * r) / 1000.0 * sampleRate)), 0.999999));
    }

    // One sample of the source pair after the sensitivity gain; returns the output.
    double step(double a, double b, const ReferenceEnvelopeSettings& s)
    {
        const double detector = std::min(1.0, std::max(std::fabs(a), std::fabs(b)));
        const double up = attackCoefficient(s.attack), down = releaseCoefficient(s.release);
        level = detector + (level - detector) * (level < detector ? up : down);

        // The transient: a 4.5 ms follower ahead of an 85 ms one, the poles held as floats.
        const double fastPole = static_cast<float>(std::exp(-1.0 / (0.0045 * sampleRate)));
        const double slowPole = static_cast<float>(std::exp(-1.0 / (0.085 * sampleRate)));
        fast = detector + (fast - detector) * fastPole;
        slow = detector + (slow - detector) * slowPole;
        transient = std::clamp(fast - slow, 0.0, 1.0);
        bool locked = false;
        if (lockout > 0)
            locked = --lockout > 0;
        if (display > 0)
            --display;

        const double theta = std::min(std::clamp(s.threshold / 127.0, 0.0, 1.0), 0.999);
        const double hitLevel = std::max(theta, 0.005);
        hit = transient >= hitLevel && fast > 0.008 && ! locked && ! armed;
        if (hit)
        {
            armed = true;
            lockout = std::max(1L, std::lround(0.06 * sampleRate));
            display = std::max(1L, std::lround(0.09 * sampleRate));
        }
        else if (transient < 0.55 * hitLevel)
        {
            armed = false;
        }

        const double above = level > theta ? std::clamp((level - theta) / std::max(1.0 - theta, 0.001), 0.0, 1.0) : 0.0;

        const double h = std::clamp(s.hold / 127.0, 0.0, 1.0);
        const long holdSamples = std::lround(h * h * sampleRate);
        double v = above;
        if (holdSamples <= 0)
            heldLevel = above, holdCountdown = 0;
        else if (above >= heldLevel)
            heldLevel = above, holdCountdown = above > 0.0001 ? holdSamples : 0;
        else if (holdCountdown > 0)
            --holdCountdown, v = heldLevel;
        else
            heldLevel = above;

        output = v + (output - v) * (output < v ? up : down);
        return std::clamp(output, 0.0, 1.0);
    }
};
} // namespace jorv::qnt::test
