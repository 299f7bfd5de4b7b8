/*
 * Turns the panel's smoothed values, display snapshots and tap positions into the body centres,
 * outlines, bounds and peaks that hit testing also relies on. frameTerms first reduces them to one
 * set of numbers shared by both sides. rebuildModel then places the bodies and, for one side after
 * the other, works out the tap angles, builds the outline, sets the peaks on it and closes the
 * path. That order matters: the peaks take their points from the outline arrays and part of their
 * radius from the terms the outline returns.
 */
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreatureOutline.h"
#include "editor/creature/CreaturePlayPanel.h"
#include "editor/creature/CreatureTapRows.h"

// The creature's geometry for the panel's size: two body sides as far apart
// as the width lanes allow, swelling with the wet mix and the output gain,
// with the custom taps as peaks on their outlines. Rebuilt before every paint.

using namespace jorv::qnt::ui::creature;

namespace
{
constexpr float chorusKeyTrackPage = 1.0f;

// The morph point as played; the centre while no block has been published.
float liveMorph(const jorv::qnt::ModulationDisplayValues& block, size_t axis) noexcept
{
    return block.valid ? unitOfPlain(block.xyModulated[axis]) : 0.5f;
}

OutlineFrame frameTerms(const CreaturePlayPanel& panel, float W, float H)
{
    const auto n = [&panel](size_t i) { return unitOfPlain(panel.coreValues[i]); };
    OutlineFrame f;
    f.width = W;
    f.height = H;
    f.mix = n(3);
    f.Wm = std::pow(f.mix, 0.72f);
    const float Wo = std::pow(n(11), 0.72f);
    f.L = clampUnit(panel.levelEnergy);
    f.T = clampUnit(panel.transientKick);
    f.B = clampSigned(panel.outputBalance);
    const float tilt = clampSigned(panel.brightnessTilt);
    // Splits the signed tilt in two, with at most one part above zero: 0.3 gives bright 0.3 and
    // dark 0, -0.3 the reverse.
    f.bright = std::max(0.0f, tilt);
    f.dark = std::max(0.0f, -tilt);
    f.nLP = n(6);
    f.nHP = n(7);
    f.nIF = n(8);
    f.nIN = n(9);
    // The sign is dropped and a non-finite value counts as 0, which keeps the stretch between 1
    // and 1.62.
    const float spread = std::isfinite(panel.tapSnapshot.spread) ? std::abs(panel.tapSnapshot.spread) : 0.0f;
    const float skew = std::isfinite(panel.tapSnapshot.skew) ? std::abs(panel.tapSnapshot.skew) : 0.0f;
    f.tapStretch = 1.0f + std::min(0.62f, 0.36f * spread + 0.3f * skew);
    f.mX = liveMorph(panel.modulationSnapshot, 0);

    // The tighter of the two limits wins, so the base radius suits wide and tall panels: 800 by
    // 400 gives min(108, 106) = 106.
    f.r0 = std::min(0.135f * W, 0.265f * H);
    f.E1 = (0.055f + 0.045f * f.Wm) * f.L;
    f.E2 = (0.022f + 0.038f * f.Wm) * f.T;
    // With n(3) at 0 and n(11) at 0 the product is 0.88 * 0.24 = 0.21, which the lower bound lifts
    // to 0.22, so a body keeps some size.
    f.sizeFactor = std::clamp((0.88f + 0.12f * f.Wm) * (0.24f + 0.76f * Wo), 0.22f, 1.0f);
    f.X = W / 2.0f + 25.0f;

    const auto& block = panel.modulationSnapshot;
    if (block.valid)
        for (size_t i = 0; i < 12; ++i)
        {
            const float d = unitOfPlain(block.coreModulated[i]) - unitOfPlain(block.coreBase[i]);
            // The gate is 0 up to an offset of 0.006 and 1 from 0.16, so tiny modulation leaves
            // the shape still. An offset of 0.083 lies halfway and is halved.
            f.S[i] = smoothStep((std::abs(d) - 0.006f) / 0.154f);
            f.p[i] = d * f.S[i];
        }

    for (size_t lane = 0; lane < panel.keyTrackPulses.size(); ++lane)
    {
        const float u = clampUnit(panel.keyTrackPulses[lane]);
        // Lanes on another page or with a spent pulse add nothing. The negated comparison also
        // drops a NaN pulse, which would otherwise spread through the sums.
        if ((float) panel.keyTrackPages[lane] != chorusKeyTrackPage || ! (u > 0.002f))
            continue;
        // 0 to 11 push a core value and 12 to 17 a tap global; 18 to 27 match neither branch and
        // add nothing here.
        const int D = std::clamp(panel.keyTrackDestinations[lane], 0, 27);
        const float v = unitOfPlain(block.keyTrackLaneDisplayValues[lane]);
        if (D < 12)
        {
            const auto c = static_cast<size_t>(D);
            const float b = unitOfPlain(block.coreBase[c]), m = unitOfPlain(block.coreModulated[c]);
            // Mostly the lane's own distance from the base plus a share of the whole modulation: b
            // 0.5, v 1.0 and m 0.6 give 0.36 + 0.028 = 0.388. Lanes with the same destination add
            // up.
            const float e = clampSigned(0.72f * (v - b) + 0.28f * (m - b));
            f.k[c] += e * u;
            // The constant 0.18 makes a pulse count even when the lane's value sits exactly on the
            // base.
            f.km[c] += u * (0.82f * std::abs(e) + 0.18f);
        }
        else if (D <= 17)
        {
            const auto c = static_cast<size_t>(D - 12);
            const float b = clampSigned(block.tapGlobalsBase[c]), m = clampSigned(block.tapGlobalsEffective[c]);
            // Tap globals are signed, so the lane's 0..1 value is stretched to -1..1 before it is
            // compared with them.
            const float e = clampSigned(0.72f * ((2.0f * v - 1.0f) - b) + 0.28f * (m - b));
            // 12 and 13 act on both sides, 14 and 16 on side 0, 15 and 17 on side 1.
            const bool both = D <= 13, leftOnly = D == 14 || D == 16;
            for (size_t s = 0; s < 2; ++s)
                if (both || (leftOnly == (s == 0)))
                {
                    f.kS[s] += e * u;
                    f.kmS[s] += u * (0.8f * std::abs(e) + 0.2f);
                }
        }
    }
    return f;
}
} // namespace

// Only the size of the area is used, not its position.
void CreaturePlayPanel::rebuildModel(juce::Rectangle<float> area)
{
    const float W = std::max(0.0f, area.getWidth()), H = std::max(0.0f, area.getHeight());
    const auto f = frameTerms(*this, W, H);
    const auto n = [this](size_t i) { return unitOfPlain(coreValues[i]); };

    // 1: where the bodies stand.
    const float Yc = H / 2.0f + 19.0f + 0.08f * H * n(0);
    // 0..127 becomes -1..1, negated for the second lane. Both lanes at 0 put the bodies 0.28 W
    // either side of f.X, both at 63.5 put them at the same x, and higher values cross them over.
    const float laneA = clampSigned(laneValues[0] / 63.5f - 1.0f);
    const float laneB = -clampSigned(laneValues[1] / 63.5f - 1.0f);
    const float my = liveMorph(modulationSnapshot, 1) - 0.5f;
    const juce::Point<float> leftAnchor { f.X + 0.28f * W * laneA + 0.018f * W * f.B, Yc + 18.0f * my };
    const juce::Point<float> rightAnchor { f.X + 0.28f * W * laneB + 0.018f * W * f.B, Yc - 18.0f * my };
    const float m = mirrorSwap;
    // At 0 each side stands on its own anchor, at 1 they trade places. Only the centres move; side
    // and tap indexes stay as they are.
    bodyCentres[0] = leftAnchor + (rightAnchor - leftAnchor) * m;
    bodyCentres[1] = rightAnchor + (leftAnchor - rightAnchor) * m;

    // Taps skipped below would otherwise keep the peak of an earlier rebuild.
    for (auto& peak : tapPeaks)
        peak = TapPeak {};

    // Side 1 starts at tap 6 in both modes, so with three taps a side the indexes in use are 0..2
    // and 6..8.
    const int tapsPerSide = tapSnapshot.twelveTap > 0.001f ? 6 : 3;
    for (int side = 0; side < 2; ++side)
    {
        const auto s = static_cast<size_t>(side);

        // 3.1: the side's taps and their angles.
        std::array<float, 6> angles {};
        std::array<bool, 6> present {};
        for (int k = 0; k < 6; ++k)
        {
            const auto i = static_cast<size_t>(6 * side + k);
            const auto kk = static_cast<size_t>(k);
            present[kk] = k < tapsPerSide && effectiveTapLevel(tapSnapshot, tapSnapshot.taps[i]) > 0.001f;
            // In turns: a fixed offset per tap plus up to 0.72 for its position. Tap 0 of side 1
            // at position 1.12 lands at 0.067 + 0.36 + 0.08 = 0.507.
            const float raw = 0.067f * (float) side + 0.171f * (float) k + 0.72f * clampUnit((tapPositions[i] - 0.36f) / 1.52f) + 0.08f;
            float fraction = std::isfinite(raw) ? raw - std::floor(raw) : 0.0f;
            // Side 0 runs the other way round, mirroring side 1.
            if (side == 0)
                fraction = 1.0f - fraction;
            angles[kk] = fraction * twoPi;
        }

        // 3.2: the outline.
        const auto sideTerms = buildSideOutline(side, f, angles, present);

        // 3.3: the peaks.
        for (int k = 0; k < 6; ++k)
        {
            const auto kk = static_cast<size_t>(k);
            if (! present[kk])
                continue;
            const auto i = static_cast<size_t>(6 * side + k);
            const auto& row = tapSnapshot.taps[i];
            auto& peak = tapPeaks[i];
            peak.tapIndex = (int) i;
            peak.side = side;
            peak.angle = angles[kk];
            peak.weight = effectiveTapLevel(tapSnapshot, row);
            peak.level = clampUnit(activeTapLevel(tapSnapshot, row));
            peak.position = std::isfinite(tapPositions[i]) ? std::clamp(tapPositions[i], 0.05f, 2.35f) : 1.0f;
            peak.phase = activeTapPhase(tapSnapshot, row);
            peak.present = true;
            peak.muted = isTapMuted(tapSnapshot, row);
            // An angle of a full turn rounds to numOutlinePoints, one past the end; the modulo
            // brings it back to point 0.
            int index = (int) std::round(peak.angle / twoPi * (float) numOutlinePoints) % numOutlinePoints;
            if (index < 0)
                index = 0;
            peak.peakPoint = bodyOutlinePoints[s][(size_t) index];
            peak.restPoint = bodyRestPoints[s][(size_t) index];
            peak.bodyCentre = bodyCentres[s];
            // The lower bound keeps quiet and muted peaks large enough to pick, since tapPeakAt
            // uses this radius.
            peak.radius = std::clamp((0.13f + 0.23f * peak.level + 0.1f * peak.weight + 0.11f * sideTerms.Fb) * sideTerms.rs * f.sizeFactor
                                         * (peak.muted ? 0.62f : 1.0f),
                                     11.0f, 34.0f);
        }

        // 3.4: the outline path through the midpoints, reusing its storage.
        const auto& points = bodyOutlinePoints[s];
        auto& path = bodyOutlines[s];
        path.clear();
        // Outline points serve as control points and the curve joins at the midpoints between
        // them, which avoids corners. The last segment wraps to point 0 and ends on this starting
        // midpoint.
        path.startNewSubPath((points[numOutlinePoints - 1] + points[0]) * 0.5f);
        for (int k = 1; k <= numOutlinePoints; ++k)
        {
            const auto& control = points[(size_t) (k - 1)];
            const auto& next = points[(size_t) (k % numOutlinePoints)];
            path.quadraticTo(control, (control + next) * 0.5f);
        }
        path.closeSubPath();
        bodyOutlinePointsValid[s] = true;
        bodyBounds[s] = path.getBounds();
    }

    // 4: expressions, once both sides' peaks exist.
    expressions[0] = buildCreatureExpressionState(0);
    expressions[1] = buildCreatureExpressionState(1);
}
