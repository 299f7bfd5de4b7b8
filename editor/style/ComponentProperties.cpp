/*
 * Defines the property keys that carry drawing hints on controls, and translates motion lane
 * states into those keys. Both setters send their values through one ChangeNotingWriter per call,
 * which gathers whether anything differed, and return that flag so the caller knows when to
 * repaint. One setter fills the flags and zeroes the masks, the other fills the masks and sets the
 * flags to false, so a control can pass from one form to the other without old marks remaining.
 */
#include "editor/style/ComponentProperties.h"

namespace jorv::qnt::ui
{
// These keys are built during static initialisation, so a static initialiser in another source
// file must not use them: the order between files is not defined.
const juce::Identifier rotaryFaceNameProperty { "jorvRotaryFaceName" };
const juce::Identifier rotaryShowsNameAtRestProperty { "jorvRotaryShowsNameAtRest" };
const juce::Identifier rotaryDefaultValueProperty { "jorvRotaryDefaultValue" };
const juce::Identifier rotaryUsesLargeGlyphProperty { "jorvRotaryUsesLargeGlyph" };
const juce::Identifier rotaryDiceFaceProperty { "jorvRotaryDiceFace" };

const juce::Identifier compactValueSliderProperty { "jorvCompactValueSlider" };
const juce::Identifier compactTapRowSliderProperty { "jorvCompactTapRowSlider" };

const juce::Identifier chorusDestinationPopupProperty { "jorvChorusDestinationPopup" };
const juce::Identifier chorusDestinationPopupOffsetProperty { "jorvChorusDestinationPopupOffset" };
const juce::Identifier envDestinationPopupProperty { "jorvEnvDestinationPopup" };

const juce::Identifier motionIndicatorActiveProperty { "jorvMotionIndicatorActive" };
const juce::Identifier motionIndicatorRecordingProperty { "jorvMotionIndicatorRecording" };
const juce::Identifier motionIndicatorMutedProperty { "jorvMotionIndicatorMuted" };
const juce::Identifier motionIndicatorPhaseProperty { "jorvMotionIndicatorPhase" };
// Indexed like the segments of setSegmentedMotionIndicatorProperties, so entry k belongs to mask
// bit 1 << k.
const std::array<juce::Identifier, 3> motionIndicatorSegmentPhaseProperties { juce::Identifier { "jorvMotionIndicatorPhaseLeft" },
                                                                              juce::Identifier { "jorvMotionIndicatorPhaseLinked" },
                                                                              juce::Identifier { "jorvMotionIndicatorPhaseRight" } };
const juce::Identifier motionIndicatorLaneMaskProperty { "jorvMotionIndicatorLaneMask" };
const juce::Identifier motionIndicatorRecordingMaskProperty { "jorvMotionIndicatorRecordingMask" };
const juce::Identifier motionIndicatorMutedMaskProperty { "jorvMotionIndicatorMutedMask" };
const juce::Identifier motionIndicatorClearPreviewProperty { "jorvMotionIndicatorClearPreview" };

namespace
{
// A lane is shown when it plays back or is being recorded.
bool isPresent(const MotionLanePresentation& presentation) noexcept
{
    return presentation.active || presentation.recording;
}

// Writes keys of one control and notes whether any value changed.
class ChangeNotingWriter
{
public:
    // Keeps a reference to the component's property set, so the writer must not outlive the
    // component.
    explicit ChangeNotingWriter(juce::Component& component) : properties(component.getProperties()) {}

    void set(const juce::Identifier& key, juce::var value)
    {
        // The write stands to the left of ||; the other way round, the first change would
        // short-circuit every later write away.
        changed = properties.set(key, std::move(value)) || changed;
    }

    bool anyChanged() const noexcept { return changed; }

private:
    juce::NamedValueSet& properties;
    bool changed = false;
};
} // namespace

bool isMotionClearGesture(juce::ModifierKeys modifiers) noexcept
{
    // JUCE maps Command to Ctrl outside macOS.
    return modifiers.isCommandDown() && modifiers.isShiftDown();
}

bool setMotionIndicatorPropertiesForPresentation(juce::Component& component, const MotionLanePresentation& presentation,
                                                 bool clearArmed)
{
    const bool present = isPresent(presentation);
    ChangeNotingWriter properties(component);
    properties.set(motionIndicatorActiveProperty, presentation.active);
    properties.set(motionIndicatorRecordingProperty, presentation.recording);
    // Tied to presence, so a muted lane that neither plays nor records is stored as not muted.
    properties.set(motionIndicatorMutedProperty, present && presentation.muted);
    properties.set(motionIndicatorPhaseProperty, static_cast<double>(presentation.phase));
    // Clears bits that a segmented presentation may have left on the same control.
    properties.set(motionIndicatorLaneMaskProperty, 0);
    properties.set(motionIndicatorRecordingMaskProperty, 0);
    properties.set(motionIndicatorMutedMaskProperty, 0);
    properties.set(motionIndicatorClearPreviewProperty, present && clearArmed);
    return properties.anyChanged();
}

bool setSegmentedMotionIndicatorProperties(juce::Component& component,
                                           const std::array<MotionLanePresentation, 3>& segments, bool clearArmed,
                                           SegmentedPhaseKey phaseKey)
{
    int laneMask = 0, recordingMask = 0, mutedMask = 0;
    bool phaseTaken = false;
    double leadPhase = 0.0;
    ChangeNotingWriter properties(component);

    for (size_t k = 0; k < segments.size(); ++k)
    {
        const auto& segment = segments[k];
        // Left, linked and right take the bits 1, 2 and 4. With left recording and right active
        // but muted, laneMask ends as 5, recordingMask as 1 and mutedMask as 4.
        const int bit = 1 << static_cast<int>(k);
        if (isPresent(segment))
        {
            laneMask |= bit;
            if (segment.recording)
                recordingMask |= bit;
            if (segment.muted)
                mutedMask |= bit;
            // The first present segment in index order supplies the phase; with none present it
            // stays 0.
            if (! phaseTaken)
            {
                leadPhase = static_cast<double>(segment.phase);
                phaseTaken = true;
            }
        }
        // Written for absent segments too, so no stale position stays behind.
        properties.set(motionIndicatorSegmentPhaseProperties[k], static_cast<double>(segment.phase));
    }

    // A segmented control shows its lanes through the masks only.
    properties.set(motionIndicatorActiveProperty, false);
    properties.set(motionIndicatorRecordingProperty, false);
    properties.set(motionIndicatorMutedProperty, false);
    if (phaseKey == SegmentedPhaseKey::firstPresentSegment)
        properties.set(motionIndicatorPhaseProperty, leadPhase);
    properties.set(motionIndicatorLaneMaskProperty, laneMask);
    properties.set(motionIndicatorRecordingMaskProperty, recordingMask);
    properties.set(motionIndicatorMutedMaskProperty, mutedMask);
    // Without a present lane there is nothing to clear, so the held gesture alone arms no preview.
    properties.set(motionIndicatorClearPreviewProperty, laneMask != 0 && clearArmed);
    return properties.anyChanged();
}
} // namespace jorv::qnt::ui
