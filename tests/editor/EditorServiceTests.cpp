// Writing one host parameter as a gesture, and the core index each main-view
// component stands for.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"

using namespace jorv::qnt::test;

namespace
{
// What a host sees of one of the processor's parameters: gestures and values.
struct ParameterWatch : juce::AudioProcessorParameter::Listener
{
    // The listener is added here and taken off in the destructor, so the parameter must outlive
    // the watch. Events from before construction are not recorded.
    explicit ParameterWatch(juce::RangedAudioParameter& watched) : parameter(watched) { parameter.addListener(this); }
    ~ParameterWatch() override { parameter.removeListener(this); }
    // The callback delivers a normalised value from 0 to 1. It is converted back to the
    // parameter's own range and printed with two decimals, so the top of depth reads "value
    // 127.00".
    void parameterValueChanged(int, float value) override { events.add("value " + juce::String(parameter.convertFrom0to1(value), 2)); }
    void parameterGestureChanged(int, bool starting) override { events.add(starting ? "begin" : "end"); }

    juce::RangedAudioParameter& parameter;
    juce::StringArray events;
};
} // namespace

// The watch records gestures and values in one list, so comparing the list also checks their
// order: the value must arrive between begin and end, which lets a host treat the write as one
// edit.
TEST_F(EditorTest, SetParameterValueSendsOneGestureOnlyForAChange)
{
    auto& e = openEditor();
    auto& depth = *processor.getValueTreeState().getParameter("depth");
    ParameterWatch watch(depth);

    // Writing the value the parameter already holds must not even open an empty gesture.
    e.setParameterValue("depth", plainValue("depth"));
    EXPECT_TRUE(watch.events.isEmpty());

    e.setParameterValue("depth", 100.0f);
    EXPECT_EQ(watch.events, juce::StringArray({ "begin", "value 100.00", "end" }));

    watch.events.clear();
    e.setParameterValue("depth", 1000.0f); // beyond the range: clamped to the top
    EXPECT_EQ(watch.events, juce::StringArray({ "begin", "value 127.00", "end" }));
    watch.events.clear();
    e.setParameterValue("depth", 500.0f); // still the top after clamping: nothing
    // NaN and infinity must be rejected rather than clamped, and an unknown ID must be ignored
    // without touching depth.
    e.setParameterValue("depth", std::numeric_limits<float>::quiet_NaN());
    e.setParameterValue("depth", std::numeric_limits<float>::infinity());
    e.setParameterValue("noSuchParameter", 3.0f);
    EXPECT_TRUE(watch.events.isEmpty());
}

TEST_F(EditorTest, CoreIndexForComponent)
{
    auto& e = openEditor();
    // A pad, slider, caption or meter of the same control shares one index. For example, the input
    // meter, slider and caption all give 9. Components without a core index give -1, as do the
    // editor itself and a null pointer.
    const std::pair<const juce::Component*, int> rows[] {
        { &e.widthPad, 5 },         { &e.delayPad, 0 },          { &e.delaySlider, 0 },
        { &e.delayCaption, 0 },     { &e.depthPad, 1 },          { &e.depthSlider, 1 },       { &e.depthCaption, 1 },
        { &e.speedPad, 2 },         { &e.speedSlider, 2 },       { &e.speedCaption, 2 },      { &e.mixSlider, 3 },
        { &e.mixCaption, 3 },       { &e.feedbackPad, 4 },       { &e.feedbackSlider, 4 },    { &e.feedbackCaption, 4 },
        { &e.widthSlider, 5 },      { &e.widthCaption, 5 },      { &e.lowpassSlider, 6 },     { &e.lowpassCaption, 6 },
        { &e.highpassSlider, 7 },   { &e.highpassCaption, 7 },   { &e.inputFilterSlider, 8 }, { &e.inputFilterCaption, 8 },
        { &e.inputMeter, 9 },       { &e.inputSlider, 9 },       { &e.inputCaption, 9 },      { &e.inputHighpassSlider, 10 },
        { &e.outputMeter, 11 },     { &e.outputGainSlider, 11 }, { &e.outputCaption, 11 },    { &e.inputFilterModeLabel, 8 },
        { &e.feedbackFilterPlane, -1 }, { &e.inputFilterPlane, -1 }, { &e.spreadSlider, -1 }, { &e.skewSlider, -1 },
        { &e.spreadPad, -1 },       { &e.skewPad, -1 },          { &e.lowpassValueLabel, -1 }, { &e.highpassValueLabel, -1 },
        { &e.spreadCaption, -1 },   { &e.syncButton, -1 },       { &e, -1 },                  { nullptr, -1 },
    };
    for (const auto& [component, index] : rows)
        EXPECT_EQ(e.coreIndexForComponent(component), index) << (component != nullptr ? component->getName() : "null");
}

TEST_F(EditorTest, TheInputHighpassAboveTheInputFilterShowsAtTheFilterEdge)
{
    auto& e = openEditor();
    e.inputFilterSlider.setValue(60.0, juce::sendNotificationSync);
    e.inputHighpassSlider.setValue(90.0, juce::sendNotificationSync);
    // The high-pass edge is limited by the low-pass edge: with the filter at 60 and the high-pass
    // at 90, the plane shows min(90, 60) = 60, so its edges meet but do not cross.
    EXPECT_FLOAT_EQ(e.inputFilterPlane.lowPass, 60.0f);
    EXPECT_FLOAT_EQ(e.inputFilterPlane.highPass, 60.0f);

    // While the plane itself is dragged, the slider pair does not fight it.
    e.inputFilterGestureActive = true;
    // A value of 20 lies below the filter edge and would normally be shown as it is. The plane
    // staying at 60 therefore proves that the update was skipped, not limited.
    e.inputHighpassSlider.setValue(20.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(e.inputFilterPlane.highPass, 60.0f);
}
