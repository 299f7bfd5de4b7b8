#include "plugin/engine/InputStage.h"

#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/PhysicalMappings.h"

#include <algorithm>

namespace jorv::qnt
{
void InputSculptFilter::prepare(double sampleRate) noexcept
{
    const double sr = (std::isfinite(sampleRate) && sampleRate > 1.0) ? sampleRate : 44100.0;
    const float srf = static_cast<float>(sr);

    lowA.prepare(sr, std::min(0.45f * srf, 12000.0f));
    lowB.prepare(sr, std::min(0.45f * srf, 12000.0f));
    high.prepare(sr, std::min(0.35f * srf, 24.0f));

    setParameters(0.43f * srf, 8.0f);
    clear();
}

void InputSculptFilter::setParameters(float lowpassHz, float highpassHz) noexcept
{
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

float InputSculptFilter::process(float x) noexcept
{
    float a = lowA.state1 + (x - lowA.state1) * lowA.coefficient;
    lowA.state1 = std::isfinite(a) ? a : 0.0f;
    a = lowA.state1;

    float b = lowB.state1 + (a - lowB.state1) * lowB.coefficient;
    lowB.state1 = std::isfinite(b) ? b : 0.0f;
    b = lowB.state1;

    // The high-pass subtracts two one-pole low-passes in series, so it rolls
    // off at 12 dB per octave below its edge.
    const float h1 = high.state1 + (b - high.state1) * high.coefficient;
    const float h = b - h1;
    const float h2 = high.state2 + (h - high.state2) * high.coefficient;
    const float out = h - h2;

    if (! (std::isfinite(h1) && std::isfinite(h2) && std::isfinite(out)))
    {
        high.clear();
        return 0.0f;
    }

    high.state1 = h1;
    high.state2 = h2;
    return out;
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
std::array<float, 2> JorvQNTAudioProcessor::shapeEnvelopeInput(const SampleFrame& frame, BlockContext& block, bool postInputFilter) noexcept
{
    const float gain = block.inputGain.gainOf(frame.coreBase[coreInput]);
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

// The gained pair is the dry signal and the input meter's signal (metered by the
// output chain); the gain itself travels to the engines, which scale what they
// write into the delay lines.
void JorvQNTAudioProcessor::applyInputGain(SampleFrame& frame, BlockContext& block) noexcept
{
    frame.inputGain = block.inputGain.gainOf(frame.coreModulated[coreInput]);
    frame.dryL = frame.inL * frame.inputGain;
    frame.dryR = frame.inR * frame.inputGain;
}

// The engines hear the raw input through the modulated window; a mono input
// runs one filter and feeds both engines from it.
void JorvQNTAudioProcessor::filterEngineInputs(SampleFrame& frame, BlockContext& block) noexcept
{
    const float lowHz = block.inputEdges.lowpassHzOf(frame.coreModulated[coreInputFilter], engine.sampleRate);
    const float highHz = block.inputEdges.highpassHzOf(frame.coreModulated[coreInputHighpass], engine.sampleRate);

    engine.inputFilters[0].setParameters(lowHz, highHz);
    frame.engineInL = engine.inputFilters[0].process(frame.inL);
    if (block.stereoInput)
    {
        engine.inputFilters[1].setParameters(lowHz, highHz);
        frame.engineInR = engine.inputFilters[1].process(frame.inR);
    }
    else
    {
        frame.engineInR = frame.engineInL;
    }
}
