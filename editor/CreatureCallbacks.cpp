#include "editor/JorvQNTEditor.h"

#include "plugin/core/EditorConnection.h"
#include "plugin/modulation/MotionRecorder.h"

#include <algorithm>

// What the editor does with the creature's readout and motion-clear calls.

namespace
{
using Preview = CreaturePlayPanel::PlayDropPreview;

// A preview outside the core controls or too faint to draw is none at all.
Preview sanitisedPreview(const Preview& preview)
{
    if (preview.coreIndex < 0 || preview.coreIndex > 11 || ! (preview.strength > 0.01f))
        return {};
    auto kept = preview;
    kept.scope = std::clamp(preview.scope, 0, 2);
    kept.strength = std::min(preview.strength, 1.0f);
    return kept;
}

constexpr double playReadoutFadeMs = 240.0;
} // namespace

void JorvQNTAudioProcessorEditor::showPlayReadout(const juce::String& text, bool sticky,
                                                  const std::array<CreaturePlayPanel::PlayDropPreview, 2>& previews)
{
    if (uiMode != playUiMode)
        return;
    // An overlay or popup in front: the creature's readout and previews go.
    if (isReadoutBlocked())
    {
        releaseReadoutMessage();
        return;
    }

    if (text.trim().isEmpty())
        releaseReadoutAfter(playReadoutFadeMs);
    else
        showReadoutMessage(text, sticky); // clears the previews the line had
    for (size_t i = 0; i < previews.size(); ++i)
        playDropPreviews[i] = sanitisedPreview(previews[i]);
    repaint();
}

bool JorvQNTAudioProcessorEditor::clearBlobMotion(const std::array<juce::String, 4>& parameterIds)
{
    bool anySupported = false, anyCleared = false;
    juce::StringArray seen;
    for (const auto& id : parameterIds)
    {
        if (id.isEmpty() || id == "none" || seen.contains(id))
            continue;
        seen.add(id);
        if (! jorv::qnt::isMotionTargetValid(jorv::qnt::motionTargetForParameterId(id)))
            continue;
        anySupported = true;
        // Clearing recorded motion is no edit of the patch: no history step.
        anyCleared = connection.getMotionRecorder().clearMotionForParameter(id) || anyCleared;
    }
    if (! anySupported)
        return false;

    refreshMotionIndicators();
    updateTitleMotionHint();
    updateMotionRecordButton();
    showReadoutMessage(anyCleared ? "MOTION CLEARED / PLAY BLOB" : "MOTION CLEAR EMPTY / PLAY BLOB", false);
    repaint();
    return true;
}

void JorvQNTAudioProcessorEditor::destroyCreaturePanel()
{
    if (creaturePanel == nullptr)
        return;
    creaturePanel->onCoreFocus = nullptr;
    creaturePanel->onTargetMask = nullptr;
    creaturePanel->onPlayReadout = nullptr;
    creaturePanel->isMotionClearModifierDown = nullptr;
    creaturePanel->onClearBlobMotion = nullptr;
    removeChildComponent(creaturePanel.get());
    creaturePanel.reset();
}
