#include "plugin/engine/InputStage.h"

#include "plugin/engine/AudioEngine.h"
#include "plugin/core/PhysicalMappings.h"
#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace jorv::qnt
{
void InputSculptFilter::prepare(double sampleRate) noexcept
{
    const double sr = (std::isfinite(sampleRate) && sampleRate > 1.0) ? sampleRate : 44100.0;
    const float srf = static_cast<float>(sr);

    lowA.prepare(sr, std::min(0.45f * srf, 12000.0f));
    lowB.prepare(sr, std::min(0.45f * srf, 12000.0f));
    high.prepare(sr, std::min(0.35f * srf, 24.0f));

    moveEdges(0.43f * srf, 8.0f);
    clear();
}

void InputSculptFilter::moveEdges(float lowpassHz, float highpassHz) noexcept
{
    lastLowpassHz = lowpassHz;
    lastHighpassHz = highpassHz;
    if (std::isfinite(lowpassHz))
    {
        const float c = lowpassHz < 2.0f ? 2.0f : std::min(0.45f * static_cast<float>(lowA.sampleRate), lowpassHz);
        lowA.setCutoffIfChanged(c);
        lowB.setCutoffIfChanged(c);
    }

    if (std::isfinite(highpassHz))
    {
        const float c = highpassHz < 12.0f ? 12.0f : std::min(0.35f * static_cast<float>(high.sampleRate), highpassHz);
        high.setCutoffIfChanged(c);
    }
}

std::array<float, 2> InputSculptFilter::coefficientsOf(float lowpassHz, float highpassHz) const noexcept
{
    std::array<float, 2> c { lowA.coefficient, high.coefficient };
    if (std::isfinite(lowpassHz))
        c[0] = onePoleCoefficient(lowpassHz < 2.0f ? 2.0f : std::min(0.45f * static_cast<float>(lowA.sampleRate), lowpassHz), lowA.sampleRate);
    if (std::isfinite(highpassHz))
        c[1] = onePoleCoefficient(highpassHz < 12.0f ? 12.0f : std::min(0.35f * static_cast<float>(high.sampleRate), highpassHz), high.sampleRate);
    return c;
}

namespace
{
// One sample through the window, for a float or for lanes of floats. Each
// section moves its state towards its input (the coefficients lie in 0..1),
// so from finite inputs and states of moderate size every value stays finite
// and the checks for a non-finite one can be left out (checks = false).
template <bool checks = true, typename T>
T sculpt(T x, T& lowA, T& lowB, T& high1, T& high2, T lowACoefficient, T lowBCoefficient, T highCoefficient) noexcept
{
    T a = lowA + (x - lowA) * lowACoefficient;
    if constexpr (checks)
        a = fastmath::select(fastmath::isFinite(a), a, T {});
    lowA = a;

    T b = lowB + (a - lowB) * lowBCoefficient;
    if constexpr (checks)
        b = fastmath::select(fastmath::isFinite(b), b, T {});
    lowB = b;

    // The high-pass subtracts two one-pole low-passes in series, so it rolls
    // off at 12 dB per octave below its edge. A non-finite result clears it.
    const T h1 = high1 + (b - high1) * highCoefficient;
    const T h = b - h1;
    const T h2 = high2 + (h - high2) * highCoefficient;
    const T out = h - h2;
    if constexpr (! checks)
    {
        high1 = h1;
        high2 = h2;
        return out;
    }
    const auto finite = fastmath::isFinite(h1) & fastmath::isFinite(h2) & fastmath::isFinite(out);
    high1 = fastmath::select(finite, h1, T {});
    high2 = fastmath::select(finite, h2, T {});
    return fastmath::select(finite, out, T {});
}
} // namespace

float InputSculptFilter::process(float x) noexcept
{
    return sculpt(x, lowA.state1, lowB.state1, high.state1, high.state2, lowA.coefficient, lowB.coefficient, high.coefficient);
}

void InputSculptFilter::processPairRun(InputSculptFilter& left, InputSculptFilter& right, const float* inL, const float* inR,
                                       float* outL, float* outR, int n, const float* lowpass, const float* highpass) noexcept
{
    using fastmath::Float4;
    using fastmath::Int4;
    const auto pair = [](float a, float b) { return Float4 { a, b, 0.0f, 0.0f }; };
    Float4 lowA = pair(left.lowA.state1, right.lowA.state1);
    Float4 lowB = pair(left.lowB.state1, right.lowB.state1);
    Float4 high1 = pair(left.high.state1, right.high.state1);
    Float4 high2 = pair(left.high.state2, right.high.state2);
    const Float4 lowACoefficient = pair(left.lowA.coefficient, right.lowA.coefficient);
    const Float4 lowBCoefficient = pair(left.lowB.coefficient, right.lowB.coefficient);
    const Float4 highCoefficient = pair(left.high.coefficient, right.high.coefficient);

    // Inputs and states of moderate size (a NaN never is), coefficients
    // within 0..1. Every section then only moves its state towards its input,
    // so over any number of samples every value stays within a few times the
    // largest of them, far from overflowing, and the checks are left out.
    const auto checksCanBeLeftOut = [&]() __attribute__((always_inline)) {
        const Float4 moderate = fastmath::broadcast(1.0e6f), one = fastmath::broadcast(1.0f);
        Int4 fine = (fastmath::abs(lowA) <= moderate) & (fastmath::abs(lowB) <= moderate) & (fastmath::abs(high1) <= moderate)
                  & (fastmath::abs(high2) <= moderate) & (lowACoefficient >= Float4 {}) & (lowACoefficient <= one)
                  & (lowBCoefficient >= Float4 {}) & (lowBCoefficient <= one) & (highCoefficient >= Float4 {}) & (highCoefficient <= one);
        for (int start = 0; start < n; start += 4)
        {
            const int count = std::min(4, n - start);
            fine &= (fastmath::abs(fastmath::loadLanes(inL + start, count)) <= moderate)
                  & (fastmath::abs(fastmath::loadLanes(inR + start, count)) <= moderate);
            if (lowpass != nullptr)
            {
                const Float4 low = fastmath::loadLanes(lowpass + start, count), high = fastmath::loadLanes(highpass + start, count);
                fine &= (low >= Float4 {}) & (low <= one) & (high >= Float4 {}) & (high <= one);
            }
        }
        return fastmath::allLanes(fine);
    };

    // Sample k as lanes 0 (left) and 1 (right), under the run's coefficients
    // or its own.
    const auto run = [&](auto checks, auto moving) __attribute__((always_inline)) {
        for (int k = 0; k < n; ++k)
        {
            Float4 cA = lowACoefficient, cB = lowBCoefficient, cH = highCoefficient;
            if constexpr (decltype(moving)::value)
            {
                cA = cB = pair(lowpass[k], lowpass[k]);
                cH = pair(highpass[k], highpass[k]);
            }
            const Float4 out = sculpt<decltype(checks)::value>(pair(inL[k], inR[k]), lowA, lowB, high1, high2, cA, cB, cH);
            outL[k] = out[0];
            outR[k] = out[1];
        }
    };
    // A single sample keeps the checks: they cost less than finding out
    // whether they could be left out, and where they could, they change nothing.
    const bool unchecked = n > 1 && checksCanBeLeftOut();
    if (lowpass != nullptr)
    {
        if (unchecked)
            run(std::false_type {}, std::true_type {});
        else
            run(std::true_type {}, std::true_type {});
    }
    else if (unchecked)
        run(std::false_type {}, std::false_type {});
    else
        run(std::true_type {}, std::false_type {});

    left.lowA.state1 = lowA[0];
    right.lowA.state1 = lowA[1];
    left.lowB.state1 = lowB[0];
    right.lowB.state1 = lowB[1];
    left.high.state1 = high1[0];
    right.high.state1 = high1[1];
    left.high.state2 = high2[0];
    right.high.state2 = high2[1];
}

void InputSculptFilter::clear() noexcept
{
    lowA.clear();
    lowB.clear();
    high.clear();
}

float inputGainOf(float inputValue) noexcept
{
    if (mapping::isGainMuted(inputValue))
        return 0.0f;
    return mapping::decibelsToGain(mapping::inputGainDb(inputValue));
}

float inputEdgeHzOf(float edgeValue, double sampleRate) noexcept
{
    return mapping::inputFilterHz(edgeValue, sampleRate);
}
} // namespace jorv::qnt

//==============================================================================
// The input stage inside the sample loop.


namespace
{
constexpr size_t coreInputFilter = 8, coreInput = 9, coreInputHighpass = 10;
} // namespace

// What the envelope follower hears: the input through the smoothed, unmodulated
// input gain, and for its "Post IFLT" source also through the smoothed window.
std::array<float, 2> jorv::qnt::AudioEngine::shapeEnvelopeInput(const SampleFrame& frame, BlockContext& block, bool postInputFilter) noexcept
{
    const float gain = envelopeInputGain(frame, block);
    std::array<float, 2> pair { frame.inL * gain, frame.inR * gain };
    if (! postInputFilter)
        return pair;

    const float lowHz = block.inputEdges.lowpassHzOf(frame.coreBase[coreInputFilter], engine.sampleRate);
    const float highHz = block.inputEdges.highpassHzOf(frame.coreBase[coreInputHighpass], engine.sampleRate);

    engine.envelopeInputFilters[0].setParameters(lowHz, highHz);
    pair[0] = engine.envelopeInputFilters[0].process(pair[0]);
    if (block.stereoInput)
    {
        engine.envelopeInputFilters[1].setParameters(lowHz, highHz);
        pair[1] = engine.envelopeInputFilters[1].process(pair[1]);
    }
    else
    {
        pair[1] = pair[0];
    }
    return pair;
}

float jorv::qnt::AudioEngine::envelopeInputGain(const SampleFrame& frame, BlockContext& block) noexcept
{
    return block.inputGain.gainOf(frame.coreBase[coreInput]);
}

// The engines hear the raw input through the modulated window; a mono input
// runs one filter and feeds both engines from it.
void jorv::qnt::AudioEngine::filterEngineInputs(jorv::qnt::RunInput& input, const BlockContext& block) noexcept
{
    if (block.stereoInput)
    {
        jorv::qnt::InputSculptFilter::processPairRun(engine.inputFilters[0], engine.inputFilters[1], input.inL.data(), input.inR.data(),
                                                     input.filteredL.data(), input.filteredR.data(), input.length);
        return;
    }
    for (size_t k = 0; k < static_cast<size_t>(input.length); ++k)
        input.filteredL[k] = input.filteredR[k] = engine.inputFilters[0].process(input.inL[k]);
}

// Samples k .. k + n - 1 of a stretch, sample j under the coefficients
// lowpass[j - k] and highpass[j - k], which the filters keep for the last one.
void jorv::qnt::AudioEngine::filterEngineInputSamples(jorv::qnt::RunInput& input, int k, int n, const float* lowpass,
                                                      const float* highpass, const BlockContext& block) noexcept
{
    const auto i = static_cast<size_t>(std::clamp(k, 0, input.length - 1));
    n = std::clamp(n, 0, input.length - static_cast<int>(i));
    if (n == 0)
        return;
    for (auto& filter : engine.inputFilters)
        filter.setCoefficients(lowpass[n - 1], highpass[n - 1]);
    if (block.stereoInput)
    {
        jorv::qnt::InputSculptFilter::processPairRun(engine.inputFilters[0], engine.inputFilters[1], &input.inL[i], &input.inR[i],
                                                     &input.filteredL[i], &input.filteredR[i], n, lowpass, highpass);
        return;
    }
    auto& filter = engine.inputFilters[0];
    for (int j = 0; j < n; ++j)
    {
        filter.setCoefficients(lowpass[j], highpass[j]);
        const auto at = i + static_cast<size_t>(j);
        input.filteredL[at] = input.filteredR[at] = filter.process(input.inL[at]);
    }
}
