#pragma once

#include <array>

// What the outline of each body side is built from, computed once per model
// rebuild (CreatureGeometry.cpp) and read per point (CreatureOutline.cpp).
namespace jorv::qnt::ui::creature
{
struct OutlineFrame
{
    float width = 0.0f, height = 0.0f;
    float mix = 0.0f, Wm = 0.0f;               // wet mix and its curve
    float L = 0.0f, T = 0.0f, B = 0.0f;        // level, transient, balance
    float bright = 0.0f, dark = 0.0f;
    float nLP = 0.0f, nHP = 0.0f, nIF = 0.0f, nIN = 0.0f;
    float tapStretch = 1.0f;
    float mX = 0.5f;
    float r0 = 0.0f, E1 = 0.0f, E2 = 0.0f, sizeFactor = 1.0f, X = 0.0f;
    // Live modulation per core control: activity and push; key tracking signed and magnitude.
    std::array<float, 12> S {}, p {}, k {}, km {};
    // Key tracking of the custom-tap amounts, per side.
    std::array<float, 2> kS {}, kmS {};
};

// Per body side, what the tap peaks need of its outline's build.
struct OutlineSide
{
    float rs = 0.0f; // side radius
    float Fb = 0.0f; // feedback intensity
};

// How strongly core control `coreIndex` owns the point of body side `side`
// at `angle` (radians, screen coordinates: 3 pi / 2 is up). 0 for an index
// outside 0..10.
float targetInfluenceForCore(int coreIndex, int side, float angle) noexcept;
} // namespace jorv::qnt::ui::creature
