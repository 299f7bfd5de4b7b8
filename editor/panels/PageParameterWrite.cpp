/*
 * Turns a plain value into a host parameter change and drops calls that can't or needn't change
 * anything.
 */
#include "editor/panels/PageParameterWrite.h"

#include <cmath>

namespace jorv::qnt::ui
{
void writePagePlainValue(juce::AudioProcessorValueTreeState& parameters, const char* parameterId, float plainValue, bool withGesture)
{
    auto* parameter = parameterId != nullptr ? parameters.getParameter(parameterId) : nullptr;
    if (parameter == nullptr || ! std::isfinite(plainValue))
        return;
    const float normalised = juce::jlimit(0.0f, 1.0f, parameter->convertTo0to1(plainValue));
    // With 0.5 held, 0.500005 is dropped and 0.5001 goes out.
    if (! std::isfinite(normalised) || std::abs(parameter->getValue() - normalised) <= 1.0e-5f)
        return;
    // The early returns all lie above, so a begun gesture is always ended.
    if (withGesture)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalised);
    if (withGesture)
        parameter->endChangeGesture();
}
} // namespace jorv::qnt::ui
