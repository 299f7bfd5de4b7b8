#pragma once

#include <juce_graphics/juce_graphics.h>

// How the tap peaks are lit: their contrast against the body, their accent
// colour, the tint the side's filters give them, and the emphasis and alphas
// of one peak from its level, its touch fades and the side's state.
namespace jorv::qnt::ui::creature
{
// How far a side's filters are pulled in, weighted by its feedback and mix.
struct TapFilterPaintState
{
    float lowPassShade = 0.0f;   // how far the low-pass is closed, 0..1
    float highPassShade = 0.0f;  // how far the high-pass is open, 0..1
    float filterStrength = 0.0f; // 0..1
};

// From the side's low-pass, high-pass and feedback values (0..1) and its mix curve.
TapFilterPaintState makeTapFilterPaintState(float lowPass, float highPass, float feedback, float mixCurve) noexcept;

// Contrast boost 1..1.82 (2.25 with visual access) for a peak colour over the body colour.
float tapGrabVisibilityBoost(juce::Colour tap, juce::Colour background, float grab, bool visualAccess) noexcept;

// The peak's accent colour, kept legible against the background.
juce::Colour tapGrabAccentColour(juce::Colour tap, juce::Colour background, float grab, bool visualAccess);

// A closed low-pass darkens towards ink, an open high-pass lightens towards
// the text colour; the input's alpha is kept. Unchanged at no strength.
juce::Colour applyTapFilterPaint(juce::Colour colour, int side, const TapFilterPaintState& state, float amount, float lowWeight,
                                 float highWeight);

// What painting one side's peaks needs of the body painted under them.
struct PeakSideLook
{
    juce::Colour body;        // the body colour
    float opacity = 0.0f;     // the body opacity
    float mixCurve = 0.0f;
    float feedback = 0.0f;
    float phase = 0.0f;       // the body's sway phase
    bool visualAccess = false;
    TapFilterPaintState filter;
};

// One peak's touch and level, as the panel holds them.
struct PeakTouch
{
    float weight = 0.0f, level = 0.0f, position = 1.0f;
    float grabGlow = 0.0f, grabHalo = 0.0f, releasePulse = 0.0f;
    bool inverted = false;
    bool focused = false;      // the sculpted or hovered tap
    bool sideEmphasis = false; // its body side is hovered or played
    float feedbackLight = 0.0f;
    float filterStrength = 0.0f;
    bool visualAccess = false;
};

// The emphasis values one peak is drawn from.
struct PeakEmphasis
{
    float sp, invP, tf, so, pk, tint, R, Gw, Hw, emph;
    float e2, hl, gB, invQ, lift, sizeScale, mixA, grab;
    bool skipped; // every shape would be transparent
};

PeakEmphasis peakEmphasis(const PeakTouch& touch) noexcept;

// The alphas of a peak's shapes, each capped: the peak 0.92, the light band
// 0.72, the spike glow 0.3, the halo and spike 0.72.
struct PeakAlphas
{
    float peak, band, glow, halo;
};

PeakAlphas peakAlphas(const PeakEmphasis& e, float opacity, float weight, float visibility) noexcept;

// The focus marker's alpha, at most 0.54.
float focusMarkerAlpha(float visibility, bool sculpting, bool visualAccess, float opacity, bool muted) noexcept;
} // namespace jorv::qnt::ui::creature
