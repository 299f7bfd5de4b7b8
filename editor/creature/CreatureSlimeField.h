#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>

// One body side's slime: a small deterministic simulation that sways with the
// side's controls and sound, jolts when they change and drags a wobbling copy
// of the body outline behind it. Plain values only, zero-filled before the
// panel seeds it; stepped by CreaturePlayPanel::updateSlimeFields and read
// while painting.
struct SlimeField
{
    static constexpr int numPoints = 128;

    juce::Point<float> pull;   // towards the side's lit tap peaks, in side widths and heights, -1..1
    float masterPhase = 0.0f;  // radians, 0..200 pi
    float stickiness = 0.0f;   // 0..1
    float energy = 0.0f;       // 0..1.28
    float damping = 0.0f;      // 0..1, seeded 0.92
    float lean = 0.0f;         // -1..1
    float ripple = 0.0f;       // 0..1
    float agitation = 0.0f;    // 0..1, peak-held
    float pulse = 0.0f;        // 0..1
    float squeeze = 0.0f;      // -1..1, positive while the enclosed area shrinks
    float twist = 0.0f;        // -1..1
    float excitation = 0.0f;   // 0..1
    float lastDelay = 0.0f, lastDepth = 0.0f, lastSpeed = 0.0f, lastFeedback = 0.0f, lastWidth = 0.0f;
    float lastArea = 0.0f;
    float lastOrientation = 0.0f;
    float lastSpread = 0.0f, lastSkew = 0.0f;
    juce::Point<float> drift;  // mean outline-to-trail displacement, in the side's smaller dimension
    std::array<juce::Point<float>, numPoints> trail {};
    std::array<float, numPoints> trailEnergy {};
    bool trailReady = false;
    bool historyReady = false;
    bool orientationReady = false;
};

namespace jorv::qnt::ui::creature
{
// A closed ring of 128 values read at an angle: the angle wrapped into
// 0..2 pi (2 pi itself reads entry 0, a negative angle the ring's end), then
// linear between the two entries around it.
template <typename Value>
Value sampleRing(const std::array<Value, SlimeField::numPoints>& ring, float angle) noexcept
{
    constexpr float turn = 6.28318530717958647692f;
    constexpr int n = SlimeField::numPoints;
    float a = std::fmod(angle, turn);
    if (a < 0.0f)
        a += turn;
    const float u = (float) n * a / turn;
    const int i = std::clamp((int) std::floor(u), 0, n - 1);
    const auto& here = ring[(size_t) i];
    const auto& next = ring[(size_t) ((i + 1) % n)];
    return here + (next - here) * (u - (float) i);
}
} // namespace jorv::qnt::ui::creature
