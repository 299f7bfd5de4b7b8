/*
 * Builds a press filter that ties modifier clicks on a knob to motion recording. A clear goes
 * through the editor if there is one, while arming and priming go straight to the recorder. The
 * bool it returns says whether the press was taken.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/PageRotaryMotion.h"

#include "editor/style/PrecisionSliders.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/modulation/MotionTargets.h"

namespace jorv::qnt::ui
{
std::function<bool(const juce::MouseEvent&)> pageRotaryMotionInterceptor(juce::Component& page, EditorConnection& connection,
                                                                         const juce::String& parameterId,
                                                                         JorvQNTEditorTypes::TouchPrecisionSlider& slider,
                                                                         std::function<void()> afterMotionChange)
{
    // Page, connection and slider are captured by reference and must outlive the returned
    // function; the ID and the callback are copied.
    return [&page, &connection, parameterId, &slider, afterMotionChange](const juce::MouseEvent& event) {
        const auto& mods = event.mods;
        if (! mods.isLeftButtonDown() || mods.isRightButtonDown() || ! mods.isCommandDown())
            return false;
        if (parameterId.isEmpty() || ! isMotionTargetSupported(parameterId))
            return false;

        auto& recorder = connection.getMotionRecorder();
        auto* editor = page.findParentComponentOfClass<JorvQNTAudioProcessorEditor>();
        if (mods.isShiftDown())
        {
            // Without an editor the clear counts as taken; with one, the editor's answer decides.
            bool taken = true;
            if (editor != nullptr)
                taken = editor->clearMotionTargetFromEditor(parameterId, &slider);
            else
                recorder.clearMotionForParameter(parameterId);
            // The rest of the press must not move the knob the clear was aimed at.
            if (taken)
                slider.suppressUntilMouseUp = true;
            // Runs even when the editor reported the clear as not taken.
            if (afterMotionChange)
                afterMotionChange();
            slider.repaint();
            page.repaint();
            return taken;
        }

        if (! recorder.isMotionRecordArmed())
        {
            recorder.setMotionRecordArmed(true);
            if (editor != nullptr)
                editor->updateMotionStatus();
            if (afterMotionChange)
                afterMotionChange();
        }
        // Primed on each such press, even when recording was already armed, and before the drag
        // that false allows.
        recorder.primeMotionRecordingBaseline(parameterId);
        return false;
    };
}
} // namespace jorv::qnt::ui
