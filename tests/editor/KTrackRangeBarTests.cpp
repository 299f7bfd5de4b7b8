// The key-tracking range bar on its own: which end a press takes, how drags
// move the pair (note bars keep low <= high, value bars may invert), resets
// and learning by double-click, its readouts and its note names.
#include <gtest/gtest.h>

#include "editor/JorvQNTEditor.h"
#include "editor/style/ThemePalette.h"
#include "support/SyntheticMouse.h"

#include <vector>

namespace jorv::qnt::test
{
namespace
{
using Bar = JorvQNTAudioProcessorEditor::KTrackPanel::RangeBar;

// A bar 141 pixels wide: its track is 127 pixels, so value v lies at x = 7 + v.
struct BarProbe
{
    // The callbacks capture this probe's address, so a probe has to stay where it was built; the
    // tests construct one in place for each case.
    explicit BarProbe(Bar::Kind kind, float low, float high, int width = 141) : bar(kind)
    {
        // 7 pixels at each end stay outside the track, so 141 leaves 127: one pixel per step from
        // 0 to 127.
        bar.setSize(width, 34);
        bar.lowValue = low;
        bar.highValue = high;
        bar.onChange = [this](float l, float h) { changes.push_back({ l, h }); };
        bar.onReadout = [this](const juce::String& text, bool sticky) { readouts.push_back({ text, sticky }); };
        bar.onLearnRequest = [this](bool isHigh) { learns.push_back(isHigh); };
    }
    // y 17 is half of the bar's height of 34; the tests vary only x.
    void press(float x) { bar.mouseDown(eventOn(bar, { x, 17.0f }, leftButton)); }
    void drag(float x) { bar.mouseDrag(eventOn(bar, { x, 17.0f }, leftButton)); }
    void release(float x) { bar.mouseUp(eventOn(bar, { x, 17.0f }, {})); }
    // Sends the double-click alone, without the presses and releases that come with a real one, so
    // no drag or press readout mixes into the results.
    void doubleClick(float x) { bar.mouseDoubleClick(eventOn(bar, { x, 17.0f }, {}, 2)); }

    Bar bar;
    std::vector<std::pair<float, float>> changes;
    std::vector<std::pair<juce::String, bool>> readouts;
    std::vector<bool> learns;
};
} // namespace

TEST(KTrackRangeBar, APressTakesAnEndOrTheWholeRangeAndDragsMoveItWithinTheScale)
{
    struct Case
    {
        const char* what;
        Bar::Kind kind;
        float low, high;
        float pressX, dragX;
        int handle;
        float newLow, newHigh;
    };
    // Handle 1 is low, 2 is high and 3 the whole range. For 36 and 84 the ends lie at x 43 and 91.
    // Drags are relative: pressing at 48 and moving to 58 adds 10 to low, giving 46, not the 51
    // under the pointer. Moving low by 87 would give 123, which a note bar stops at 84 and a value
    // bar accepts. A whole-range drag keeps its span, so 48 wide ends at 79..127.
    const Case cases[] {
        { "5 px right of low", Bar::note, 36, 84, 48, 58, 1, 46, 84 },
        { "mid-range", Bar::note, 36, 84, 67, 77, 3, 46, 94 },
        { "far right takes high", Bar::note, 36, 84, 130, 120, 2, 36, 74 },
        { "note low past high stops", Bar::note, 36, 84, 43, 130, 1, 84, 84 },
        { "note high below low stops", Bar::note, 36, 84, 91, 10, 2, 36, 36 },
        { "value low past high inverts", Bar::value, 36, 84, 43, 130, 1, 123, 84 },
        { "span 48 fully right", Bar::note, 36, 84, 67, 500, 3, 79, 127 },
        { "span 48 fully left", Bar::note, 36, 84, 67, -500, 3, 0, 48 },
        { "inverted value range right", Bar::value, 100, 40, 67, 500, 3, 127, 67 },
        { "inverted value range left", Bar::value, 100, 40, 67, -500, 3, 60, 0 },
        { "coinciding ends take low", Bar::note, 50, 50, 60, 40, 1, 30, 50 },
        { "beyond 10 px of coinciding ends takes high", Bar::note, 50, 50, 68, 78, 2, 50, 60 },
    };
    for (const auto& c : cases)
    {
        // A new probe for each case starts with empty recordings and no handle taken.
        BarProbe probe(c.kind, c.low, c.high);
        probe.press(c.pressX);
        EXPECT_EQ(probe.bar.dragHandle, c.handle) << c.what;
        EXPECT_FLOAT_EQ(probe.bar.lowValue, c.low) << c.what << ": a press never moves the pair";
        EXPECT_FLOAT_EQ(probe.bar.highValue, c.high) << c.what;
        probe.drag(c.dragX);
        EXPECT_FLOAT_EQ(probe.bar.lowValue, c.newLow) << c.what;
        EXPECT_FLOAT_EQ(probe.bar.highValue, c.newHigh) << c.what;
        // One drag event gives one report, holding both ends even if only one has moved.
        ASSERT_EQ(probe.changes.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(probe.changes[0].first, c.newLow) << c.what;
        EXPECT_FLOAT_EQ(probe.changes[0].second, c.newHigh) << c.what;
        probe.drag(c.dragX);
        EXPECT_EQ(probe.changes.size(), 1u) << c.what << ": an unmoved drag reports nothing";
        probe.release(c.dragX);
        // 0 means no handle is taken, so a later drag has nothing to move.
        EXPECT_EQ(probe.bar.dragHandle, 0) << c.what;
    }
}

TEST(KTrackRangeBar, ABarUnder16PixelsMovesNothing)
{
    // With 7 pixels kept free at each end, 15 leaves a track of one pixel and the smaller widths
    // leave none, so a pointer position cannot be turned into a value.
    for (const int width : { 15, 10, 0 })
    {
        BarProbe probe(Bar::note, 36, 84, width);
        probe.press(2);
        probe.drag(14);
        EXPECT_TRUE(probe.changes.empty()) << width;
        EXPECT_FLOAT_EQ(probe.bar.lowValue, 36.0f);
    }
}

TEST(KTrackRangeBar, DoubleClicksResetOrLearn)
{
    struct Case
    {
        const char* what;
        Bar::Kind kind;
        float low, high, x;
        bool changes;
        float newLow, newHigh;
        int learn; // -1 none, 0 low, 1 high
    };
    // A value bar resets to 0..127 wherever it is hit, even on a handle (90 lies at x 97), and
    // reports the change even if it was already full. A note bar resets to 36..84 in the middle
    // but asks to learn on a handle.
    const Case cases[] {
        { "value bar already full", Bar::value, 0, 127, 70, true, 0, 127, -1 },
        { "value bar on its low end", Bar::value, 90, 20, 97, true, 0, 127, -1 },
        { "note bar middle", Bar::note, 10, 110, 67, true, 36, 84, -1 },
        { "note bar low handle", Bar::note, 10, 110, 17, false, 10, 110, 0 },
        { "note bar high handle", Bar::note, 10, 110, 117, false, 10, 110, 1 },
    };
    for (const auto& c : cases)
    {
        BarProbe probe(c.kind, c.low, c.high);
        probe.doubleClick(c.x);
        EXPECT_EQ(probe.changes.size(), c.changes ? 1u : 0u) << c.what;
        // A learn request leaves the bar's own pair as it was; the new value has to come from
        // whoever handles the request.
        EXPECT_FLOAT_EQ(probe.bar.lowValue, c.newLow) << c.what;
        EXPECT_FLOAT_EQ(probe.bar.highValue, c.newHigh) << c.what;
        ASSERT_EQ(probe.learns.size(), c.learn < 0 ? 0u : 1u) << c.what;
        if (c.learn >= 0)
            EXPECT_EQ(probe.learns[0], c.learn == 1) << c.what;
        // Only a reset produces a readout from the bar itself; a learn request is silent here.
        EXPECT_EQ(probe.readouts.size(), c.changes ? 1u : 0u) << c.what;
    }
}

TEST(KTrackRangeBar, ReadoutsAreStickyWhileHeldAndNameNotesWithMiddleCAsC3)
{
    BarProbe notes(Bar::note, 36, 84);
    notes.press(67);
    notes.release(67);
    // Press and release each give one readout with the same text. The first is sticky for as long
    // as the button is held, and the second lets it go.
    ASSERT_EQ(notes.readouts.size(), 2u);
    EXPECT_EQ(notes.readouts[0].first, "NOTE RANGE C1-C5");
    EXPECT_TRUE(notes.readouts[0].second);
    EXPECT_EQ(notes.readouts[1].first, "NOTE RANGE C1-C5");
    EXPECT_FALSE(notes.readouts[1].second);

    BarProbe values(Bar::value, 0, 127);
    values.doubleClick(40);
    ASSERT_EQ(values.readouts.size(), 1u);
    EXPECT_EQ(values.readouts[0].first, "VALUE RANGE 0-127");
    // A double-click holds nothing down, so its single readout is not sticky.
    EXPECT_FALSE(values.readouts[0].second);

    struct Name
    {
        float note;
        const char* text;
    };
    // The octave is the note divided by 12, less 2: 127 is in the tenth full octave, so G8. Note 0
    // gives C-2, whose minus sign sits beside the dash of the range. 59.5 is rounded up to 60
    // before it is named.
    for (const auto& n : { Name { 0, "C-2-C-2" }, Name { 36, "C1-C1" }, Name { 84, "C5-C5" }, Name { 127, "G8-G8" },
                           Name { 61, "C#3-C#3" }, Name { 59.5f, "C3-C3" } })
    {
        BarProbe probe(Bar::note, n.note, n.note);
        EXPECT_EQ(probe.bar.rangeText(), n.text) << n.note;
    }
}

TEST(KTrackRangeBar, AnInvertedValueRangeIsFilledInCoral)
{
    // Lanes 36..84 and 84..36 on a value bar: a pixel inside the range, clear
    // of the text, the handles and the marker.
    const auto rangePixel = [](float low, float high) {
        // Only the order of the two ends differs between the calls, so any change in colour comes
        // from the inversion.
        BarProbe probe(Bar::value, low, high);
        juce::Image image(juce::Image::ARGB, 141, 34, true);
        juce::Graphics g(image);
        // Paints straight into the image, so the bar needs no window or parent.
        probe.bar.paintEntireComponent(g, true);
        // x 47 is value 40, four pixels inside the end at 43, and y 9 is well above the middle of
        // the bar.
        return image.getPixelAt(7 + 40, 9);
    };
    // How much redder than green a colour is: coral leans red, green the other way.
    const auto redLean = [](juce::Colour c) { return (int) c.getRed() - (int) c.getGreen(); };
    // The measure only works if the two theme colours lean opposite ways, so this is checked first
    // and the test stops if they do not.
    ASSERT_GT(redLean(ui::coral), 0);
    ASSERT_LT(redLean(ui::green), 0);
    const auto ordered = rangePixel(36, 84), inverted = rangePixel(84, 36);
    EXPECT_GT(redLean(inverted), 0) << inverted.toString();
    EXPECT_LT(redLean(ordered), redLean(inverted)) << ordered.toString();
}
} // namespace jorv::qnt::test
