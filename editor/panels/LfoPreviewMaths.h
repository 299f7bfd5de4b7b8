#pragma once

#include <array>
#include <vector>

// What one cycle of an LFO looks like as its settings shape it: the waves, the
// one-shots, the interlace gates, the RND steps and the rate the preview moves
// at. The LFO page's motion plane draws with these; they read nothing but
// their arguments. Message thread (any thread would do).
namespace jorv::qnt::ui
{
// The plane's copy of one LFO's settings, already limited to their ranges.
struct LfoPreviewSettings
{
    float speed = 0.0f;     // 0..127
    float interlace = 0.0f; // 0..127
    float depth = 0.0f;     // -127..127
    float offset = 0.0f;    // -127..127
    float slew = 0.0f;      // 0..127
    float phase = 0.0f;     // 0..127, where the drawn cycle starts
    float multiplierIndex = 4.0f; // 0..11, x1/8 .. x64
    double tempoBpm = 120.0;      // 20..300
    int wave = 0;           // 0..6 = TRI, SIN, SAW, SQR, EXP, RMP, RND
    int trigger = 0;        // 0..4 = Free, Trig, Hold, One, Half
    int lfoIndex = 0;       // 0..5, picks the RND pattern
    bool sync = false;
};

enum LfoPreviewWave { lfoTriWave, lfoSinWave, lfoSawWave, lfoSqrWave, lfoExpWave, lfoRmpWave, lfoRndWave };
enum LfoPreviewTrigger { lfoFreeTrigger, lfoTrigTrigger, lfoHoldTrigger, lfoOneTrigger, lfoHalfTrigger };

inline constexpr int lfoRndStepsPerCycle = 8;

// x - floor(x); 0 for a value that is not finite.
float lfoWrap01(float x) noexcept;

// The phase start, 0..1.
float lfoPhaseStart(const LfoPreviewSettings& s) noexcept;

// One wave (not RND) at u in [0, 1).
float lfoWaveShapeValue(int wave, float u) noexcept;

// The one-shot at x in 0..1: the wave from the phase start, shifted to begin at 0.
float lfoOneShotWaveValueAt(const LfoPreviewSettings& s, float x) noexcept;

// The wave before offset, gates and depth. A holding LFO's main curve is flat
// unless `includeHold`.
float lfoRawPreviewValueAt(const LfoPreviewSettings& s, float x, bool includeHold) noexcept;

// Gates per cycle, at least 1 (only meaningful with interlace above 0).
double lfoInterlaceGateCount(const LfoPreviewSettings& s) noexcept;

// Each gate period is open in its first half, counted from the phase start.
bool lfoInterlaceGateOpenAt(const LfoPreviewSettings& s, float x) noexcept;

// The random value of RND step k (0..7) of LFO `lfoIndex`, -1..1.
double lfoRndRandomValue(int lfoIndex, int step) noexcept;

// The RND value at cycle position x: the gated, offset and scaled step, eased
// from the previous step over the first part of each step when `withSlew`.
float lfoRndStepValue(const LfoPreviewSettings& s, float x, bool withSlew) noexcept;

// The drawn value of a wave other than RND at cycle position `pos`: offset
// added, gated, then scaled by depth.
float lfoPreviewValue(const LfoPreviewSettings& s, float pos, bool includeHold) noexcept;

// The rate the preview runs at, 0 (stopped) or 0.0005..80 Hz.
double lfoPreviewRateHz(const LfoPreviewSettings& s) noexcept;

// The span the rate is worked out over: 2 s free, one 4-beat bar synced.
double lfoPreviewWindowSeconds(const LfoPreviewSettings& s) noexcept;

// Slew as a fraction 0..1, and whether it smooths anything.
float lfoSlewFraction(const LfoPreviewSettings& s) noexcept;
bool lfoSlewActive(const LfoPreviewSettings& s) noexcept;

// The eight RND stair values at the step middles, step j covering t in [j/8, (j+1)/8].
std::array<float, lfoRndStepsPerCycle> lfoRndStairValues(const LfoPreviewSettings& s) noexcept;

// The curve samples of one drawn cycle for a plot `plotWidth` wide: the
// unsmoothed samples of a wave in `raw` (left empty for RND), and in `cached`
// the samples the playhead follows (the slewed ones when slew is active; empty
// for RND without slew).
void lfoPreviewSamples(const LfoPreviewSettings& s, float plotWidth, std::vector<float>& raw, std::vector<float>& cached);
} // namespace jorv::qnt::ui
