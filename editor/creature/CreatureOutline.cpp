/*
 * Computes the skin of one body side in two versions, one at rest and one deformed by the pointer
 * and the release animations. Values that hold for the whole side come first, such as its radius,
 * axes, tilt and taps. For each angle the control influences and tap bumps are then summed,
 * squeezed into a radius factor and bounded offsets, rotated into place and passed through the
 * pulls. The side's centre must already be set, as it is read here and not computed.
 */
#include "editor/creature/CreatureOutline.h"
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreaturePlayPanel.h"
#include "editor/creature/CreatureTapRows.h"

// One body side's 128 outline points: a tilted soft ellipse that breathes
// with the side's chorus phase, lobes where live modulation and key tracking
// act, spikes and ripples raised by the side's taps, and the pulls through
// which the pointer and the release animations deform the skin. Fixed-size
// and allocation-free: it runs before every paint.

using namespace jorv::qnt::ui::creature;

namespace
{
// Screen y grows downward, so 1.5 pi, where the sine is -1, is the top.
constexpr float up = 1.5f * pi, down = 0.5f * pi;

// Within lo..hi, also when rs is 0 (lo = hi).
float within(float v, float lo, float hi) noexcept { return std::min(std::max(v, lo), hi); }

// The unpulled side terms one pull needs.
struct SideTerms
{
    int side;
    // sg is -1 for side 0 and 1 for side 1, which mirrors sideways terms. dl, dp, fb and wd are
    // unit forms of core values 0, 1, 4 and 5; rs is the length that the pushes scale with.
    float sg, dl, dp, fb, wd, ph, Fb, rs, Fs, Qs, Ds;
    juce::Point<float> centre;
};

struct PullConstants
{
    // kr scales the reach and kp the step toward the target. kR pushes along the line from the
    // centre, kS sideways, kV vertically (positive is down) and k2 sideways by edge weight. kw
    // sizes the wave; ks and kf set the ripple's size and pace.
    float kr, k2, kp, kw, ks, kf, kR, kV, kS;
};

// Rows follow the core value order. Index 11 and the -1 of a pull without a control share the
// default row.
PullConstants pullConstants(int c, const SideTerms& t, const OutlineFrame& f) noexcept
{
    switch (c)
    {
        case 0: return { 1.12f + 0.34f * t.dl, 0.165f + 0.135f * t.dl + 0.06f * t.Ds, 1.08f, 0.0f, 1.0f, 0.74f, 0.03f + 0.03f * t.dl, 0.0f, 0.0f };
        case 1: return { 1.2f, 0.0f, 1.0f, 0.0f, 1.24f, 1.18f, 0.042f + 0.035f * t.dp, 0.0f, 0.0f };
        case 2: return { 1.0f, 0.0f, 1.0f, 0.022f + 0.026f * t.dp, 0.92f, 1.46f, 0.0f, 0.0f, 0.0f };
        case 3: return { 1.46f, 0.0f, 0.74f, 0.0f, 1.0f, 0.58f, 0.15f + 0.04f * f.mix + 0.025f * f.L, 0.0f, 0.0f };
        case 4: return { 0.76f, 0.0f, 0.7f, 0.165f + 0.195f * t.fb + 0.08f * t.Qs, 1.64f, 2.18f, 0.0f, 0.0f, 0.0f };
        case 5: return { 1.28f, 0.0f, 0.68f, 0.0f, 1.0f, 0.7f, 0.0f, 0.0f, 0.125f + 0.085f * t.wd };
        case 6: return { 0.98f, 0.0f, 0.88f, 0.0f, 1.0f, 1.0f, 0.038f + 0.025f * f.nLP, -(0.08f + 0.025f * f.dark), 0.0f };
        case 7: return { 0.96f, 0.0f, 0.9f, 0.0f, 1.0f, 1.0f, 0.026f + 0.018f * f.nHP, 0.085f + 0.025f * f.bright, 0.0f };
        case 8: return { 0.92f, 0.0f, 0.9f, 0.025f + 0.035f * f.nIF, 1.0f, 1.16f, 0.03f + 0.02f * f.nIF, 0.0f, 0.0f };
        case 9: return { 1.1f, 0.0f, 0.94f, 0.0f, 1.0f, 1.0f, 0.07f + 0.03f * f.nIN, 0.0f, 0.0f };
        case 10: return { 0.88f, 0.0f, 0.86f, 0.04f + 0.045f * f.nHP, 1.0f, 1.34f, 0.0f, 0.06f + 0.02f * f.bright, 0.0f };
        default: return { 1.08f, 0.0f, 0.92f, 0.0f, 1.0f, 1.06f, 0.026f, 0.0f, 0.0f };
    }
}

struct Pull
{
    juce::Point<float> target;
    float amount, pressure;
    int control;
    // strong marks the live drag, with larger steps and faster waves; outward marks the wobble,
    // whose pushes change sign with its phase.
    bool strong, outward;
};

// Moves the point q, at angle theta, toward (or, outward, away from) the pull's target.
void interactionPull(juce::Point<float>& q, const Pull& pull, float theta, float gOut, float gIn, const SideTerms& t,
                     const OutlineFrame& f, float animationTime, float wobblePhase) noexcept
{
    if (pull.amount <= 0.001f)
        return;
    const int c = pull.control;
    const auto k = pullConstants(c, t, f);

    // The floor of 1 keeps the width positive when rs is 0. Feedback (Qs) tightens the reach,
    // while Fs and Ds widen it.
    const float sigma = std::max(1.0f, (0.7f + 0.28f * f.Wm + 0.15f * f.L + 0.27f * pull.pressure) * t.rs * k.kr
                                            * std::clamp(1.0f + 0.18f * t.Fs + 0.07f * t.Ds - 0.1f * t.Qs, 0.82f, 1.26f));
    const float g = bell(q.getDistanceFrom(pull.target), sigma);
    // A control grips its own region hardest and the rest at 0.2. Index 11 has no region, so it
    // grips at 0.2 everywhere.
    const float w = c >= 0 ? 0.2f + 0.8f * targetInfluenceForCore(c, t.side, theta) : 0.62f;
    const float m = std::clamp(0.72f + 0.26f * f.Wm + 0.1f * t.Fs + 0.055f * t.Ds - 0.045f * t.Qs, 0.62f, 1.18f);
    const float A = g * pull.amount * w * m;
    // The negated form also returns on a NaN weight, for which the comparison is false.
    if (! (A > 0.0001f))
        return;

    float share = (pull.strong ? 0.165f : 0.096f) * k.kp * (1.0f + 0.16f * t.Fs - 0.06f * t.Ds);
    if (pull.outward)
        share *= -0.48f * std::cos(wobblePhase);
    q += (pull.target - q) * (share * A);

    // Taken after the step above, so the pushes follow the moved point. The floor of 1 prevents a
    // division by zero at the centre.
    const auto fromCentre = q - t.centre;
    const auto nrm = fromCentre / std::max(fromCentre.getDistanceFromOrigin(), 1.0f);
    const float e = (pull.strong ? 1.0f : 0.56f) * (pull.outward ? 0.7f : 1.0f);
    const float z = pull.outward ? -0.42f * std::cos(wobblePhase) : 1.0f;
    const float push = t.rs * A * e * z;
    q += nrm * (k.kR * push);
    q.x += t.sg * k.kS * push;
    q.y += k.kV * push;
    q.x += t.sg * k.k2 * push * (gOut - 0.22f * gIn);

    if (k.kw > 0.0f)
    {
        const float q1 = std::sin(0.33f * (float) (c + 5) + (pull.strong ? 22.0f : 11.0f) * animationTime + (7.0f + 5.5f * t.fb) * theta
                                  + 0.74f * t.ph);
        // The tanh flattens the crests at about 0.98; troughs shrink to about -0.61, so the skin
        // bulges more than it dents.
        float q2 = std::tanh(2.35f * std::sin(0.57f * (float) (c + 2) + (13.0f + 9.0f * t.fb) * theta - 0.41f * t.ph));
        if (q2 < 0.0f)
            q2 *= 0.62f;
        q += nrm * ((pull.outward ? 0.42f : 1.0f) * (0.42f * t.Qs * q2 + q1) * A * (0.36f + 1.02f * t.Qs) * k.kw * t.rs);
    }

    const float q3 = std::sin(0.41f * (float) (c + 3) + (2.0f + 2.2f * t.fb + 1.4f * t.Qs) * theta
                              + (pull.strong ? 18.0f : 10.0f) * animationTime * k.kf);
    q += nrm * ((pull.outward ? 0.62f : 1.0f) * pull.amount * pull.pressure * g * w * k.ks * (pull.strong ? 0.04f : 0.026f) * t.rs * q3);
}
} // namespace

namespace jorv::qnt::ui::creature
{
// Homes mirror between the sides: control 0 sits at pi - 0.18 on side 0 and at 0.18 on side 1,
// both slightly below the outer edge.
float targetInfluenceForCore(int coreIndex, int side, float angle) noexcept
{
    const bool left = side == 0;
    const float outer = left ? pi : 0.0f, inner = left ? 0.0f : pi;
    const auto G = [angle](float home, float width) { return bell(angularDistance(angle, home), width); };
    switch (coreIndex)
    {
        case 0: return G(left ? outer - 0.18f : outer + 0.18f, 0.82f);
        case 1: return 0.34f + 0.66f * G(up, 1.18f);
        case 2: return G(up, 0.74f);
        case 3: return 0.58f + 0.42f * G(0.0f, twoPi);
        case 4: return G(left ? outer + 0.08f : outer - 0.08f, 0.62f);
        case 5: return G(inner, 0.8f);
        case 6: return G(up, 0.62f);
        case 7: return G(down, 0.66f);
        case 8: return 0.56f * G(inner, 0.72f) + 0.34f * G(up, 0.9f);
        case 9: return G(down, 0.88f);
        case 10: return 0.48f * G(inner, 0.68f) + 0.42f * G(down, 0.78f);
        default: return 0.0f;
    }
}
} // namespace jorv::qnt::ui::creature

OutlineSide CreaturePlayPanel::buildSideOutline(int side, const OutlineFrame& f, const std::array<float, 6>& tapAngles,
                                                const std::array<bool, 6>& tapPresent)
{
    const auto s = static_cast<size_t>(side);
    const auto& sv = side == 0 ? leftCoreValues : rightCoreValues;
    SideTerms t {};
    t.side = side;
    t.sg = side == 0 ? -1.0f : 1.0f;
    t.dl = unitOfPlain(sv[0]);
    t.dp = unitOfPlain(sv[1]);
    t.fb = unitOfPlain(sv[4]);
    t.wd = unitOfPlain(sv[5]);
    // The offset applies to the right side alone, since the addition binds tighter than the
    // conditional. Width moves it from 0.42 pi to 0.76 pi.
    t.ph = side == 0 ? leftSpeedPhase : rightSpeedPhase + (0.34f * t.wd + 0.42f) * pi;
    // At full depth this swings between 0.12 and 0.48. At 0.48 it widens Rx by 1.144 and flattens
    // Ry by 0.789, which is the breath.
    const float Pb = std::pow(t.dp, 1.35f) * (0.12f + 0.36f * (0.5f + 0.5f * std::sin(t.ph)));
    // These ramps open late: Fb from feedback 0.44, Dl from delay 0.06, Hf from feedback 0.52. Wm
    // scales them, so at Wm 0 spikes and tail vanish.
    t.Fb = smoothStep((t.fb - 0.44f) / 0.56f) * f.Wm;
    const float Dl = smoothStep((t.dl - 0.06f) / 0.94f) * f.Wm;
    const float Hf = smoothStep((t.fb - 0.52f) / 0.48f) * f.Wm;
    t.rs = f.r0 * (0.9f + 0.18f * t.dp + 0.1f * t.fb + 0.06f * f.mix) * (1.0f + f.E1 + 0.32f * f.E2) * (0.32f + 0.68f * f.Wm);
    t.Fs = clampUnit(0.12f * f.L + f.Wm * (0.4f * t.dp + 0.25f * f.mix + 0.35f));
    t.Qs = clampUnit(t.Fb + 0.1f * f.T * t.fb);
    t.Ds = clampUnit(Dl + 0.1f * f.Wm * t.dl);
    const float beta = std::clamp(1.0f + 0.075f * t.sg * f.B, 0.88f, 1.12f);
    const float Rx = t.rs * (0.82f + 0.24f * f.mix + 0.28f * t.wd + 0.34f * t.dl) * (1.0f + 0.3f * Pb) * beta;
    // With depth and delay full, mix 0 and Pb 0.48 the product is 0.68 x 0.789, about 0.54, and
    // the floor of 0.58 takes over.
    const float Ry = t.rs * std::max(0.58f, (1.0f - 0.44f * Pb) * (1.08f + 0.2f * f.mix + 0.08f * t.dp - 0.48f * t.dl)) * beta;
    const float psi = t.sg * (0.28f * (f.mX - 0.5f) + 0.08f * (0.5f - t.wd) + 0.045f * f.B);
    const float cosPsi = std::cos(psi), sinPsi = std::sin(psi);
    t.centre = bodyCentres[s];
    // Outer follows the place on screen and not the side index, so the delay tail points away from
    // X whichever side the body belongs to.
    const bool onLeftOfScreen = t.centre.x <= f.X;
    const float outer = onLeftOfScreen ? pi : 0.0f, inner = onLeftOfScreen ? 0.0f : pi;
    const float tailSign = onLeftOfScreen ? -1.0f : 1.0f;

    // The side's taps.
    struct SideTap
    {
        int index;
        bool live;
        float angle, wv, ls, pos, td, swp, pl, swg;
    };
    std::array<SideTap, 6> taps {};
    for (size_t j = 0; j < taps.size(); ++j)
    {
        // Six left taps come first, then six right: side 1 with j 2 is index 8, named R3.
        const auto i = 6 * s + j;
        const auto& row = tapSnapshot.taps[i];
        auto& tap = taps[j];
        tap.index = static_cast<int>(i);
        tap.wv = tapLevels[i];
        tap.live = tapPresent[j] && ! isTapMuted(tapSnapshot, row) && tap.wv > 0.01f;
        tap.angle = tapAngles[j];
        const float lv = activeTapLevel(tapSnapshot, row);
        tap.ls = lv < 0.0f ? 0.0f : smoothStep((lv - 0.04f) / 0.96f);
        tap.pos = tapPositions[i];
        tap.td = clampUnit(tapDelays[i]);
        tap.swp = clampUnit(tapSweeps[i]);
        // A negative polarity turns the bump into a dent, and the bound of -0.72 keeps dents
        // shallower than bumps.
        tap.pl = std::clamp(tapPolarities[i], -0.72f, 1.0f);
        tap.swg = clampSigned(tapSwings[i]);
    }

    // Applied in this order, each to the point as the one before left it. Drag needs dragMoved and
    // hover needs it false, so those two never act together.
    const Pull pulls[4] {
        { gesturePoint, dragMoved ? clampUnit(dragStrength) : 0.0f, clampUnit(dragEnergy), gestureCoreIndex, true, false },
        { releaseGlowPoint, clampUnit(releaseGlow), clampUnit(releaseSplash), releaseGlowTarget, false, false },
        { releaseWobblePoint, clampUnit(releaseWobble), clampUnit(releaseWobbleSpeed), releaseWobbleTarget, false, true },
        { lastMousePosition, (! dragMoved && hoverTapIndex >= 0) ? 0.13f + 0.04f * t.Fb : 0.0f, 0.1f, -1, false, false },
    };

    auto& finalPoints = bodyOutlinePoints[s];
    auto& restPoints = bodyRestPoints[s];
    for (int k = 0; k < numOutlinePoints; ++k)
    {
        // Runs clockwise on screen from the right: k 32 is the bottom, 64 the left and 96 the top.
        const float theta = twoPi * (float) k / (float) numOutlinePoints;
        const float cosT = std::cos(theta), sinT = std::sin(theta);

        // 2: angular weights.
        const float gOut = bell(angularDistance(theta, outer), 0.92f);
        const float gIn = bell(angularDistance(theta, inner), 0.86f);
        const float topG = bell(theta - up, 0.7f);
        const float botG = bell(theta - down, 0.74f);
        float M = 0.0f, P = 0.0f, K = 0.0f, Km = 0.0f;
        // Stops at 10 because index 11 has no influence at any angle.
        for (int i = 0; i <= 10; ++i)
        {
            const auto c = static_cast<size_t>(i);
            const float influence = targetInfluenceForCore(i, side, theta);
            M += influence * f.S[c];
            P += influence * f.p[c];
            K += influence * f.k[c];
            Km += influence * f.km[c];
        }

        // 3: tap bumps.
        float B0 = 0.0f, B1 = 0.0f, Bw = 0.0f;
        for (size_t j = 0; j < taps.size(); ++j)
        {
            const auto& tap = taps[j];
            if (! tap.live)
                continue;
            const float delta = angularDistance(theta, tap.angle);
            const float w1 = 0.155f + 0.1f * tap.swp + 0.075f * (1.0f - t.fb);
            const float g1 = bell(delta, w1);
            const float g2 = bell(delta, std::max(0.48f * w1, 0.07f));
            // At full feedback and wet mix without sweep the width would be 0.19 x 0.155, about
            // 0.029, so the floor of 0.032 applies.
            const float g3 = bell(delta, std::max((0.24f - 0.05f * t.Fb) * w1, 0.032f));
            float wave = std::tanh(2.35f * std::sin(0.83f * (float) side + 1.9f * (float) j + 2.1f * tap.swg + 5.4f * tap.td
                                                    + 4.7f * clampUnit((tap.pos - 0.36f) / 1.52f) + (9.0f * t.fb + 10.0f) * theta));
            if (wave < 0.0f)
                wave *= 0.74f;
            const float h = (0.2f * std::abs(tap.swg) + 0.42f * tap.td + 0.15f) * tap.wv * (0.5f + 2.45f * t.Fb) * f.tapStretch
                            * (0.34f + (1.08f + 0.44f * t.Fb) * tap.ls);
            B0 += (0.62f + 0.48f * t.Fb + 0.34f * tap.td) * g2 * h * tap.pl;
            B1 += g1 * h * tap.pl;
            Bw += (0.38f + 0.72f * t.Fb + 0.34f * tap.td) * wave * g3 * h * tap.pl;
            const float gr = clampUnit(tapGrabGlow[(size_t) tap.index]);
            if (gr > 0.0f)
            {
                // Added without the polarity, so a grabbed tap swells outward even where its
                // polarity makes a dent.
                const float gh = 0.5f * (0.28f + 0.18f * t.Fs + 0.34f * tap.ls) * tap.wv * gr * (1.0f + 0.18f * t.Fb);
                B0 += (0.3f + 0.14f * tap.swp) * g2 * gh;
                B1 += g1 * gh;
                M += 0.022f * g1 * gr;
            }
        }

        // 4: shaped tap terms.
        const float Tn = t.Fb * std::tanh((1.82f + 0.9f * t.Fb) * B0);
        const float Tb = (1.04f + 0.1f * Hf) * std::tanh(1.42f * B1);
        float ripple = std::tanh(2.35f * std::sin(1.1f * Hf + (12.0f + 8.0f * t.fb) * theta + 0.37f * t.ph));
        if (ripple < 0.0f)
            ripple *= 0.68f;
        const float Tw = Hf * std::tanh((2.1f + 1.15f * Hf) * Bw) + 0.42f * Hf * Tn * ripple;

        // 5: radius factor.
        const float wetFb = f.Wm * t.fb;
        // 1 is the bare ellipse. Tb counts through wetFb, so broad bumps need both wet mix and
        // feedback.
        float R = 1.0f + 0.03f * f.L + 0.46f * Tw + 0.48f * Tn + 1.68f * wetFb * Tb;
        // The exponent is fractional, so the sine loses its sign first; a negative base would give
        // NaN.
        R += -0.25f * wetFb * std::pow(std::abs(std::sin(2.0f * theta + 0.9f * t.sg)), 1.7f) + 0.17f * wetFb * std::sin(3.0f * theta + 1.3f * t.sg)
             + 0.23f * t.dp * std::sin(3.0f * theta + t.ph);
        R += 0.04f * f.T * (0.55f + 0.45f * std::cos(4.0f * theta + t.ph));
        R += within((0.03f + 0.04f * f.Wm) * P, -0.035f, 0.035f) + within((0.018f + 0.03f * f.Wm) * M, 0.0f, 0.034f)
             + within((0.04f + 0.055f * f.Wm) * (K + 0.42f * f.kS[s]), -0.052f, 0.052f)
             + within((0.03f + 0.05f * f.Wm) * (Km + 0.46f * f.kmS[s]), 0.0f, 0.05f);
        R += 0.042f * f.bright * topG + 0.046f * f.dark * botG + Dl * (0.16f * gOut - 0.07f * gIn);
        R += 0.085f * t.dl * std::sin(2.0f * theta + 0.38f * t.ph) + 0.04f * f.nIF * std::cos(4.0f * theta - t.sg);
        R = std::max(R, 0.42f);

        // 6: offsets and extents.
        const float rs = t.rs;
        // The limits scale with rs, so this offset rises at most 0.48 and sinks at most 0.34 of
        // the radius.
        const float tapOut = within((0.078f + 0.13f * t.fb + 0.03f * t.dl) * ((1.0f + 0.74f * Hf) * Tn + 1.26f * Tw) * rs, -0.34f * rs, 0.48f * rs);
        // Acts along the skin: a takes it with -sin and b with cos, the direction of the tangent.
        const float tapSide = within((0.034f + 0.055f * t.fb + 0.014f * t.dl) * Tw * rs, -0.2f * rs, 0.2f * rs);
        const float modOut = within((0.035f * P + (0.01f + 0.018f * f.Wm) * M) * rs, -0.045f * rs, 0.06f * rs);
        const float keyOut = within((0.06f * (K + 0.42f * f.kS[s]) + (0.018f + 0.03f * f.Wm) * (Km + 0.46f * f.kmS[s])) * rs, -0.07f * rs,
                                    0.095f * rs);
        // Stretches the outer end by up to 0.285 Rx at full delay, feedback, depth and wet mix.
        // The minus before gIn moves the inner end the opposite way, by at most 0.065 Rx.
        const float tail = tailSign * Rx * Dl;

        const float a = cosT * (Rx * R * (1.0f + 0.13f * (t.wd + 0.35f) * std::abs(cosT)) * (1.0f + 0.05f * topG) + tapOut + modOut + keyOut)
                        - sinT * tapSide
                        + t.sg * (std::abs(sinT) + 0.24f) * (0.19f * Tw + 0.17f * std::sin(3.0f * theta + 1.3f * t.sg) + 0.34f * Tb) * wetFb * Rx
                        + tail * ((0.17f + 0.08f * t.fb + 0.035f * t.dp) * gOut - (0.04f + 0.025f * t.wd) * gIn);
        const float b = sinT * (Ry * R * (1.0f + 0.16f * topG + 0.06f * botG) + 0.94f * tapOut + 0.8f * modOut + 0.86f * keyOut)
                        + 0.74f * cosT * tapSide - 0.13f * t.dl * Ry * sinT * (std::abs(cosT) + 0.35f)
                        + 0.04f * Dl * Ry * gOut * std::sin(0.72f * t.ph + 0.8f * t.sg);
        // Tilts about the body centre; a positive psi turns clockwise because y points down.
        const juce::Point<float> rest { t.centre.x + a * cosPsi - b * sinPsi, t.centre.y + a * sinPsi + b * cosPsi };

        // 7: the interaction pulls, then both sets scaled about the centre.
        auto pulled = rest;
        for (const auto& pull : pulls)
            interactionPull(pulled, pull, theta, gOut, gIn, t, f, animationTime, releaseWobblePhase);
        // Both sets take the same factor, so they coincide wherever no pull acts.
        restPoints[(size_t) k] = t.centre + (rest - t.centre) * f.sizeFactor;
        finalPoints[(size_t) k] = t.centre + (pulled - t.centre) * f.sizeFactor;
    }
    // This radius does not include sizeFactor, unlike the stored points.
    return { t.rs, t.Fb };
}
