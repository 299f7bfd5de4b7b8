/*
 * Glides parameters from their current values to those of a new patch. Starting a slide loads the
 * patch with its parameters held at their current values and lists the ones that must move;
 * repeated calls to advanceHostProgramSlide then move them along an eased curve by the clock. Both
 * the natural end and a cancel finish in cancelHostProgramSlide, which sets the end values and
 * restores the whole target patch. A non-empty hostProgramSlideTargets means a slide is running.
 * hostProgramSwitchLock guards this state and is re-entrant, which the nested calls rely on.
 */
#include "plugin/core/Rounding.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateTreeFunctions.h"

#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;
using namespace jorv::qnt::statetree;

namespace
{
// In normalised 0 to 1 units: a smaller move is not worth gliding and is made in one jump at the
// end.
constexpr float discreteDifference = 1.0e-5f;

// The glide choices of a synced slide, as fractions of a bar.
double barFractionOfSyncedDuration(int durationMs) noexcept
{
    switch (durationMs)
    {
        case 100: return 1.0 / 16.0;
        case 250: return 1.0 / 8.0;
        case 500: return 1.0 / 4.0;
        case 1000: return 1.0 / 2.0;
        // Zero marks a duration with no synced form; presetSlideLengthMs then keeps the
        // milliseconds as given.
        default: return 0.0;
    }
}
} // namespace

int ProgramBank::presetSlideLengthMs(int durationMs) const
{
    const auto* sync = valueTreeState.getRawParameterValue("syncMode");
    const float syncValue = sync != nullptr ? sync->load() : 0.0f;
    const double fraction = barFractionOfSyncedDuration(durationMs);
    if (! std::isfinite(syncValue) || syncValue < 0.5f || fraction <= 0.0)
        return durationMs;

    const double tempo = plugin->currentBpm();
    // Four beats of 60,000 ms make 240,000 / tempo. At 120 BPM a bar lasts 2000 ms, so the 100
    // choice (1/16) becomes 125 ms. Tempos above 300 count as 300; one below 20 or not a number
    // gets the bar of 20 BPM, 12,000 ms.
    const double barMs = tempo >= 20.0 ? 240000.0 / std::min(tempo, 300.0) : 12000.0;
    return std::max(1, (int) nearestEven(barMs * fraction));
}

bool ProgramBank::startHostProgramSlide(const juce::MemoryBlock& chunk, int durationMs)
{
    const juce::ScopedLock switchLock(hostProgramSwitchLock);
    // Worked out before the patch is loaded, so it follows the sync mode in force until now.
    const int length = presetSlideLengthMs(durationMs);

    // Collected in a local list, so a chunk that fails to load leaves the slide fields as they
    // were.
    std::vector<PresetSlideTarget> targets;
    if (! loadStateForPresetSlide(chunk.getData(), (int) chunk.getSize(), targets))
        return false;

    hostProgramSlideTargetState = chunk;
    hostProgramSlideTargets.clear();
    hostProgramSlideLengthMs = length;

    // Nothing has to move, so the patch is restored at once from its own chunk and no slide
    // starts.
    if (targets.empty())
    {
        hostProgramSlideLengthMs = 0;
        juce::ValueTree tree;
        if (plugin->makeStateTreeFromBinary(hostProgramSlideTargetState.getData(), (int) hostProgramSlideTargetState.getSize(), tree))
            plugin->restoreStateTree(tree, true);
        hostProgramSlideTargetState.reset();
        return true;
    }

    hostProgramSlideTargets = std::move(targets);
    hostProgramSlideStartMs = plugin->nowMs();
    for (const auto& target : hostProgramSlideTargets)
        if (auto* parameter = valueTreeState.getParameter(target.parameterId))
            parameter->beginChangeGesture();
    advanceHostProgramSlide();
    return true;
}

bool ProgramBank::loadStateForPresetSlide(const void* data, int sizeInBytes, std::vector<PresetSlideTarget>& targets)
{
    targets.clear();
    juce::ValueTree tree;
    if (! plugin->makeStateTreeFromBinary(data, sizeInBytes, tree))
        return false;

    int lockMask = 0;
    bool locksEnabled = false;
    // Read before the restore and written into the tree below, so the present lock settings
    // survive the patch change.
    plugin->readRandomLocks(lockMask, locksEnabled);

    for (auto* base : valueTreeState.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(base);
        if (parameter == nullptr || parameter->getParameterID().isEmpty())
            continue;

        auto node = findParameterStateNode(tree, parameter->getParameterID());
        if (! node.isValid() || ! node.hasProperty(ids::parameterValueStateProperty))
            continue;

        const float start = juce::jlimit(0.0f, 1.0f, parameter->getValue());
        const float startPlain = parameter->convertFrom0to1(start);
        float targetPlain = (float) (double) node.getProperty(ids::parameterValueStateProperty);
        // An unusable target value falls back to the current one.
        if (! std::isfinite(targetPlain))
            targetPlain = startPlain;
        float end = parameter->convertTo0to1(targetPlain);
        end = std::isfinite(end) ? juce::jlimit(0.0f, 1.0f, end) : start;

        // The tree brings every gliding parameter in at its start value.
        node.setProperty(ids::parameterValueStateProperty, (double) startPlain, nullptr);

        const float difference = end - start;
        if (difference == 0.0f || std::isnan(difference))
            continue;
        // Switches and choices have no useful values in between: they hold their start value and
        // jump when the slide ends.
        const bool discrete = std::abs(difference) <= discreteDifference
                           || dynamic_cast<juce::AudioParameterBool*>(parameter) != nullptr
                           || dynamic_cast<juce::AudioParameterChoice*>(parameter) != nullptr;
        targets.push_back({ parameter->getParameterID(), start, end, discrete });
    }

    tree.setProperty(ids::randomPreclusionMaskStateProperty, lockMask, nullptr);
    tree.setProperty(ids::randomPreclusionsEnabledStateProperty, locksEnabled, nullptr);
    return plugin->restoreStateTree(tree, true);
}

void ProgramBank::setSlideTargetsTo(bool endValues)
{
    for (const auto& target : hostProgramSlideTargets)
        if (auto* parameter = valueTreeState.getParameter(target.parameterId))
            parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, endValues ? target.endValue : target.startValue));
}

void ProgramBank::advanceHostProgramSlide()
{
    const juce::ScopedLock switchLock(hostProgramSwitchLock);
    if (hostProgramSlideTargets.empty())
        return;

    // The floor of 1 keeps a zero length from dividing by zero.
    const double t = juce::jlimit(0.0, 1.0, (plugin->nowMs() - hostProgramSlideStartMs) / (double) std::max(hostProgramSlideLengthMs, 1));
    if (t >= 1.0)
    {
        setSlideTargetsTo(true);
        cancelHostProgramSlide();
        return;
    }

    // Smoothstep, flat at both ends. 125 ms into a 500 ms slide, t = 0.25 and s = 0.0625 x 2.5 =
    // 0.15625, so a glide from 0.2 to 0.8 stands at 0.29375.
    const double s = t * t * (3.0 - 2.0 * t);
    for (const auto& target : hostProgramSlideTargets)
    {
        auto* parameter = valueTreeState.getParameter(target.parameterId);
        if (parameter == nullptr)
            continue;
        const float value = target.discrete ? target.startValue
                                            : (float) ((double) target.startValue + ((double) target.endValue - (double) target.startValue) * s);
        parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
    }
}

// Cancelling does not stop halfway or go back: the sound lands on the target patch.
void ProgramBank::cancelHostProgramSlide()
{
    const juce::ScopedLock switchLock(hostProgramSwitchLock);
    if (hostProgramSlideTargets.empty())
        return;

    setSlideTargetsTo(true);
    // Copied because the member is emptied before the restore below needs it.
    const auto targetState = hostProgramSlideTargetState;
    for (const auto& target : hostProgramSlideTargets)
        if (auto* parameter = valueTreeState.getParameter(target.parameterId))
            parameter->endChangeGesture();

    // Cleared before the restore, so a cancel or advance reached during it finds no slide and
    // returns.
    hostProgramSlideTargets.clear();
    hostProgramSlideTargetState.reset();
    hostProgramSlideStartMs = -1000.0;
    hostProgramSlideLengthMs = 0;

    juce::ValueTree tree;
    if (! targetState.isEmpty() && plugin->makeStateTreeFromBinary(targetState.getData(), (int) targetState.getSize(), tree))
        plugin->restoreStateTree(tree, true);
}

bool ProgramBank::isHostProgramSlideRunning() const
{
    const juce::ScopedLock switchLock(hostProgramSwitchLock);
    return ! hostProgramSlideTargets.empty();
}

int ProgramBank::getHostProgramSlideLengthMs() const
{
    const juce::ScopedLock switchLock(hostProgramSwitchLock);
    return hostProgramSlideLengthMs;
}

std::vector<ProgramBank::PresetSlideTarget> ProgramBank::getHostProgramSlideTargets() const
{
    const juce::ScopedLock switchLock(hostProgramSwitchLock);
    // Returns a copy, which the caller can walk after the lock is released.
    return hostProgramSlideTargets;
}
