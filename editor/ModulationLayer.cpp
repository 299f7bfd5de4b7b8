/*
 * Turns display snapshots, recorder queries and creature previews into calls on a LiveLayerTarget,
 * leaving it to the target what becomes of them. The three passes share no state and can run in
 * any order: each reads the current bounds, works out values or geometry and hands them on without
 * altering a widget. Ghosts and drop previews address the core values by the same index from 0 to
 * 11 (6 is lowpass, 9 input, 10 input highpass), so a change to that numbering must be made in
 * both.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/LiveLayerTarget.h"
#include "editor/style/ThemePalette.h"
#include "plugin/modulation/MotionRecorder.h"

#include <algorithm>
#include <cmath>

// The live layer over the core controls: how far the audio thread moves each
// of them (ghosts), the frames of controls holding recorded motion, and the
// creature's drop previews. One modulation snapshot per pass; each pass goes
// to a target that draws it (paint) or notes it (the timer).

namespace
{
using jorv::qnt::ui::ColourSlot;

juce::Colour raw(ColourSlot slot) { return jorv::qnt::ui::colourForSlot(jorv::qnt::ui::currentPalette(), slot); }

// Fraction of the way from start to end, held to 0 to 1: with a range of 0 to 10, 5 gives 0.5 and
// 14 gives 1. The floor on the divisor keeps an empty range from dividing by zero.
float position(float value, float start, float end)
{
    return juce::jlimit(0.0f, 1.0f, (value - start) / std::max(end - start, 0.0001f));
}
} // namespace


void JorvQNTAudioProcessorEditor::paintModulationGhosts(jorv::qnt::ui::LiveLayerTarget& target)
{
    const auto snapshot = connection.readModulationDisplayBlock();
    if (! snapshot.valid)
        return;
    const auto left = raw(ColourSlot::leftBlob);
    const bool access = visualAccessibilityMode;
    const auto ghost = [&](const juce::Component& c, float base, float mod, int segment, float start, float end) {
        target.modulationGhost(c, base, mod, start, end, left, access, segment);
    };
    // The component says where the ghost goes and the slider supplies the range, because pads and
    // meters stand in front of the slider that holds their value. Segment -1 is passed for
    // controls without three segments.
    const auto sliderGhost = [&](const juce::Component& c, const juce::Slider& slider, int core, int segment) {
        ghost(c, snapshot.coreBase[(size_t) core], snapshot.coreModulated[(size_t) core], segment,
              (float) slider.getMinimum(), (float) slider.getMaximum());
    };
    // Left, linked and right ghosts of one pad, as segments 0, 1 and 2. The side arrays are
    // indexed by the pad's own controlIndex and not by the core index, which reaches 5 for the
    // width pad and would overrun the range of 0 to 4.
    const auto padGhosts = [&](const CoreSidePad& pad, const juce::Slider& slider, int core) {
        const auto side = (size_t) juce::jlimit(0, 4, pad.controlIndex);
        const float start = (float) slider.getMinimum(), end = (float) slider.getMaximum();
        ghost(pad, snapshot.sideBase[0][side], snapshot.sideModulated[0][side], 0, start, end);
        sliderGhost(pad, slider, core, 1);
        ghost(pad, snapshot.sideBase[1][side], snapshot.sideModulated[1][side], 2, start, end);
    };
    padGhosts(delayPad, delaySlider, 0);
    padGhosts(depthPad, depthSlider, 1);
    padGhosts(speedPad, speedSlider, 2);
    sliderGhost(mixSlider, mixSlider, 3, -1);
    padGhosts(feedbackPad, feedbackSlider, 4);
    padGhosts(widthPad, widthSlider, 5);
    sliderGhost(inputMeter, inputSlider, 9, -1);
    sliderGhost(outputMeter, outputGainSlider, 11, -1);

    const auto filterGhosts = [&](const juce::Component& plane, float inset, int highCore, const juce::Slider& highSlider,
                                  int lowCore, const juce::Slider& lowSlider) {
        if (plane.getWidth() < 9 || plane.getHeight() < 5)
            return;
        // The inset of 9 pixels on both sides turns a plane 100 pixels wide into a track of 82.
        // Both edges of the filter share this track and are told apart by colour.
        const auto track = plane.getBounds().toFloat().reduced(9.0f, inset);
        target.filterGhost(track, snapshot.coreBase[(size_t) highCore], snapshot.coreModulated[(size_t) highCore],
                           (float) highSlider.getMinimum(), (float) highSlider.getMaximum(), left, access);
        target.filterGhost(track, snapshot.coreBase[(size_t) lowCore], snapshot.coreModulated[(size_t) lowCore],
                           (float) lowSlider.getMinimum(), (float) lowSlider.getMaximum(), raw(ColourSlot::rightBlob),
                           access);
    };
    filterGhosts(inputFilterPlane, 6.0f, 10, inputHighpassSlider, 8, inputFilterSlider);
    filterGhosts(feedbackFilterPlane, 8.0f, 7, highpassSlider, 6, lowpassSlider);

    // Spread: 0 spread, 2 left, 3 right; skew: 1, 4, 5.
    const auto tapGhosts = [&](const TapGlobalPad& pad, size_t linked, size_t leftIndex, size_t rightIndex) {
        // A pad being dragged gets no ghosts until its gesture ends.
        if (pad.gestureRunning)
            return;
        // Reorders the snapshot's indices to the pad's left, linked, right layout; for skew the
        // segments 0, 1 and 2 read entries 4, 1 and 5.
        const std::array<size_t, 3> indices { leftIndex, linked, rightIndex };
        for (int segment = 0; segment < 3; ++segment)
        {
            const auto i = indices[(size_t) segment];
            target.modulationGhost(pad, snapshot.tapGlobalsBase[i], snapshot.tapGlobalsEffective[i], -1.0f, 1.0f, left,
                                   access, segment);
        }
    };
    tapGhosts(spreadPad, 0, 2, 3);
    tapGhosts(skewPad, 1, 4, 5);
}

void JorvQNTAudioProcessorEditor::paintMotionFrames(jorv::qnt::ui::LiveLayerTarget& target)
{
    // Holds references and a view of the ID list, so an entry must not outlive this call.
    struct Group
    {
        juce::Component& control;
        juce::Component& caption;
        std::initializer_list<const char*> ids;
    };
    const Group groups[] = {
        { delayPad, delayCaption, { "delay" } },
        { depthPad, depthCaption, { "depth" } },
        { speedPad, speedCaption, { "speed" } },
        { mixSlider, mixCaption, { "mix" } },
        { feedbackPad, feedbackCaption, { "feedback" } },
        { widthPad, widthCaption, { "width" } },
        { feedbackFilterPlane, lowpassValueLabel, { "highpass", "lowpass" } },
        { inputFilterPlane, inputFilterCaption, { "inputHighpass", "inputFilter" } },
        { inputMeter, inputCaption, { "input" } },
        { outputMeter, outputCaption, { "outputGain" } },
        { spreadPad, spreadCaption, { "customTapSpread", "customTapSpreadLeft", "customTapSpreadRight" } },
        { skewPad, skewCaption, { "customTapSkew", "customTapSkewLeft", "customTapSkewRight" } },
    };
    const bool recording = connection.getMotionRecorder().isMotionRecording();
    // Weak frames appear in one case: playback is muted and the recorder is neither recording nor
    // armed.
    const bool strong = ! connection.getMotionRecorder().isMotionPlaybackMuted() || recording || connection.getMotionRecorder().isMotionRecordArmed();
    for (const auto& group : groups)
    {
        // One recorded parameter is enough to frame the whole group, so motion on
        // customTapSpreadLeft alone frames the spread pad with its caption.
        const bool holdsMotion = std::any_of(group.ids.begin(), group.ids.end(), [this](const char* id) {
            return connection.getMotionRecorder().hasMotionForParameter(id);
        });
        if (! holdsMotion)
            continue;
        // The frame encloses control and caption together. If one of them has empty bounds the
        // other is used alone, and if both are empty nothing is reported.
        auto area = group.control.getBounds();
        if (! group.caption.getBounds().isEmpty())
            area = area.isEmpty() ? group.caption.getBounds() : area.getUnion(group.caption.getBounds());
        if (! area.isEmpty())
            target.interactionFrame(area, raw(ColourSlot::warning), strong);
    }
}

void JorvQNTAudioProcessorEditor::paintDropPreview(jorv::qnt::ui::LiveLayerTarget& target,
                                                   const CreaturePlayPanel::PlayDropPreview& preview)
{
    // Writing the strength test as a negated comparison also turns away NaN. The index test is
    // what makes the table lookup below valid.
    if (uiMode != playUiMode || ! (preview.strength > 0.01f) || preview.coreIndex < 0 || preview.coreIndex > 11)
        return;
    struct Destination
    {
        juce::Component* component;
        juce::Slider* slider;
        CoreSidePad* pad;
    };
    // Listed in core index order, since preview.coreIndex picks the row directly. The filter
    // planes occur twice with different sliders, and pad is null where the control has no
    // segments.
    const std::array<Destination, 12> destinations { {
        { &delayPad, &delaySlider, &delayPad }, { &depthPad, &depthSlider, &depthPad }, { &speedPad, &speedSlider, &speedPad },
        { &mixSlider, &mixSlider, nullptr }, { &feedbackPad, &feedbackSlider, &feedbackPad }, { &widthPad, &widthSlider, &widthPad },
        { &feedbackFilterPlane, &lowpassSlider, nullptr }, { &feedbackFilterPlane, &highpassSlider, nullptr },
        { &inputFilterPlane, &inputFilterSlider, nullptr }, { &inputMeter, &inputSlider, nullptr },
        { &inputFilterPlane, &inputHighpassSlider, nullptr }, { &outputMeter, &outputGainSlider, nullptr } } };
    const auto& destination = destinations[(size_t) preview.coreIndex];
    const auto b = destination.component->getBounds();
    const float start = (float) destination.slider->getMinimum(), end = (float) destination.slider->getMaximum();
    const float span = end - start;

    // Scope 0 is the linked value in the middle segment, 1 the left and 2 the right.
    const int segment = juce::jlimit(0, 2, preview.scope) == 1 ? 0 : (juce::jlimit(0, 2, preview.scope) == 2 ? 2 : 1);
    juce::Rectangle<float> track((float) b.getX() + 2.0f, (float) b.getY() - 1.0f, (float) b.getWidth() - 4.0f, 6.0f);
    float from = (float) destination.slider->getValue();
    if (destination.pad != nullptr)
    {
        // Whole-number division: a pad 112 pixels wide gives segments of 30, so the right one
        // starts 78 pixels in and its track is 26 wide. Pads too small for this keep the
        // full-width track set above.
        const float sw = (float) ((b.getWidth() - 22) / 3);
        if (b.getWidth() > 12 && b.getHeight() > 8 && sw > 2.0f)
            track = { (float) b.getX() + 8.0f + (float) segment * (sw + 5.0f), (float) b.getY() - 1.0f, sw - 4.0f, 6.0f };
        from = segment == 0 ? destination.pad->leftValue : (segment == 2 ? destination.pad->rightValue : destination.pad->linkedValue);
    }
    const float s = juce::jlimit(0.0f, 1.0f, preview.strength);
    // Even a faint preview shows nearly half the change. With a delta of 10, strength 1 moves the
    // value by 10 and strength 0.5 by 7.25.
    float to = from + preview.delta * (0.45f + 0.55f * s);
    // Explicit values replace both ends of the move, so neither the widget's value nor the
    // strength affects the distance.
    if (preview.explicitValues)
    {
        from = preview.fromValue;
        to = preview.toValue;
    }
    // Limited before the look is filled in, so direction and intensity describe the move the range
    // allows: a rise from a value already at the maximum counts as no move.
    to = juce::jlimit(start, end, to);

    jorv::qnt::ui::DropPreviewLook look;
    look.track = track;
    // Without movement and with a delta of zero or more, rising is true while up is false, so the
    // two flags are not interchangeable.
    look.rising = preview.delta >= 0.0f && to >= from;
    look.up = to > from;
    // Full intensity is reached at 22 percent of the range: over a span of 100, a move of 11 gives
    // 0.5 and a move of 22 or more gives 1.
    look.intensity = std::min(1.0f, std::abs(to - from) / std::max(0.22f * span, 0.0001f));
    look.xFrom = track.getX() + track.getWidth() * position(from, start, end);
    look.xTo = track.getX() + track.getWidth() * position(to, start, end);
    target.dropPreview(look);
}
