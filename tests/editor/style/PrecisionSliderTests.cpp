// The precision sliders: the fixed-feel drag and its direction, cancelling,
// typed entry, double-clicks, suppression, and what a host sees of each mouse
// sequence through a real parameter attachment. Mouse events are synthesised
// on components without a window.
#include <gtest/gtest.h>

#include "editor/style/PrecisionSliders.h"
#include "support/DecimalCommaLocale.h"
#include "support/HostGestureProbe.h"
#include "support/SyntheticMouse.h"
#include "support/ThemePaletteFixture.h"

#include <string>
#include <vector>

using namespace jorv::qnt::ui;
using namespace jorv::qnt::test;
using PrecisionSlider = JorvQNTAudioProcessorEditor::ShiftDoubleClickBypassSlider;
using TouchSlider = JorvQNTAudioProcessorEditor::TouchPrecisionSlider;

namespace
{
// The press lands in the middle of the 100 by 200 slider used for the drag tests. The handlers are
// called directly, so an offset that leaves the bounds, such as 150 pixels up from y = 100, still
// reaches the slider.
const juce::Point<float> pressPoint { 50.0f, 100.0f };

// One step of a mouse sequence on a slider; positions are offsets from the press.
struct Step
{
    enum Kind
    {
        down,
        drag,
        up,
        doubleClick,
        suppress
    } kind;
    // Screen y grows downwards, so a negative dy is an upward drag and raises the value.
    float dx = 0.0f, dy = 0.0f;
    // Steps that name no modifiers hold the left button, and that includes releases. A case that
    // needs a plain double-click has to pass empty ModifierKeys itself.
    juce::ModifierKeys mods = leftButton;
};

// Calls the slider's mouse handlers one after another. All press and drag state lives in the
// slider, not here, so a sequence may be split over several calls: one call can press and drag,
// the test can check the value, and a later call can release.
void play(PrecisionSlider& slider, const std::vector<Step>& steps)
{
    for (const auto& step : steps)
    {
        // Each position is measured from the same press point, not from the previous step: drags
        // of -18 and then -36 mean 36 pixels in total, not 54.
        const auto event = eventOn(slider, pressPoint + juce::Point<float>(step.dx, step.dy), step.mods,
                                   step.kind == Step::doubleClick ? 2 : 1);
        switch (step.kind)
        {
            case Step::down: slider.mouseDown(event); break;
            case Step::drag: slider.mouseDrag(event); break;
            case Step::up: slider.mouseUp(event); break;
            case Step::doubleClick: slider.mouseDoubleClick(event); break;
            case Step::suppress: slider.suppressMouseEditsUntilRelease(); break;
        }
    }
}

// Counts how often the slider reports the start and end of a drag. GoogleTest builds a new fixture
// for each test, so the counters start at zero, but within one test they add up over all gestures
// played.
class PrecisionSliderTest : public ThemePaletteTest
{
protected:
    PrecisionSliderTest()
    {
        // With a range of 127, a drag of 90 pixels, half of 180, is worth 63.5. From the starting
        // value of 20 that gives the 83.5 expected in many cases below.
        slider.setRange(0.0, 127.0);
        slider.setValue(20.0, juce::dontSendNotification);
        slider.setBounds(0, 0, 100, 200);
        slider.onDragStart = [this] { ++dragStarts; };
        slider.onDragEnd = [this] { ++dragEnds; };
    }

    PrecisionSlider slider;
    int dragStarts = 0, dragEnds = 0;
};
} // namespace

// Checks the arithmetic without a component: start + range * pixels / 180, divided by four when
// fine, then clamped. For 20 and 90 pixels the step is 63.5, giving 83.5, or 15.875 when fine,
// giving 35.875. From 100 the same 63.5 would reach 163.5 and is held at 127.
TEST(PrecisionDrag, AFullRangePer180PixelsAQuarterWithShift)
{
    struct Case
    {
        double start, pixels;
        bool fine;
        double expected;
    };
    const Case cases[] {
        { 20.0, 90.0, false, 83.5 },   { 20.0, 90.0, true, 35.875 }, { 20.0, -90.0, false, 0.0 },
        { 100.0, 90.0, false, 127.0 }, { 20.0, 0.0, false, 20.0 },   { 20.0, -18.0, true, 16.825 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(precisionDragValue(c.start, 0.0, 127.0, c.pixels, c.fine), c.expected, 1.0e-9)
            << c.start << " + " << c.pixels << (c.fine ? " fine" : "");

    // A range of zero width moves by 0.0001 per 180 pixels and stays clamped.
    EXPECT_DOUBLE_EQ(precisionDragValue(5.0, 5.0, 5.0, 180.0, false), 5.0);
}

// The value is worked out anew from the press value and the whole distance at each drag event, not
// added up between events. That is why letting go of Shift at an unchanged 90 pixels jumps from
// 35.875 to 83.5.
TEST_F(PrecisionSliderTest, VerticalDragsFollowTheTotalDistanceFromThePress)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        double expected;
    };
    const std::vector<Case> cases {
        { "90 up", { { Step::down }, { Step::drag, 0, -90 } }, 83.5 },
        { "90 up with Shift", { { Step::down }, { Step::drag, 0, -90, leftButton.withFlags(shift.getRawFlags()) } }, 35.875 },
        { "Shift let go rescales around the press",
          { { Step::down }, { Step::drag, 0, -90, leftButton.withFlags(shift.getRawFlags()) }, { Step::drag, 0, -90 } },
          83.5 },
        { "90 down clamps at 0", { { Step::down }, { Step::drag, 0, 90 } }, 0.0 },
        { "sideways does nothing", { { Step::down }, { Step::drag, 60, 0 } }, 20.0 },
        { "Ctrl keeps the drag", { { Step::down }, { Step::drag, 0, -90, leftButton.withFlags(ctrl.getRawFlags()) } }, 83.5 },
        { "release keeps the value", { { Step::down }, { Step::drag, 0, -90 }, { Step::up, 0, -90 } }, 83.5 },
        { "a drag without a press does nothing", { { Step::drag, 0, -90 } }, 20.0 },
    };
    for (const auto& c : cases)
    {
        // The cases share one slider, so each must start from 20 again, because the press value is
        // the base of the drag.
        slider.setValue(20.0, juce::dontSendNotification);
        play(slider, c.steps);
        EXPECT_NEAR(slider.getValue(), c.expected, 1.0e-9) << c.name;
        // Ends any drag the case left open. The last case depends on this: it drags without a
        // press and would otherwise continue the gesture of the case before it.
        play(slider, { { Step::up } });
    }
}

// Once the pointer has moved far enough, the larger offset fixes the axis for the rest of the
// gesture, and a tie such as (2, 2) goes to vertical. The distance still counts from the press,
// with no dead zone taken off: (3, 1) gives 20 + 127 * 3 / 180, about 22.12.
TEST_F(PrecisionSliderTest, TheFirstTwoPixelsChooseTheDirectionWhenAllowed)
{
    slider.allowHorizontalDrag = true;
    // The values 0 and 1 match what the slider stores in dragAxis. The -1 belongs to this test and
    // stands for a drag whose axis is still open.
    constexpr int undecided = -1, vertical = 0, horizontal = 1;
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int axis;
        double expected;
    };
    const std::vector<Case> cases {
        { "(3, 1) fixes horizontal", { { Step::down }, { Step::drag, 3, 1 } }, horizontal, 20.0 + 127.0 * 3.0 / 180.0 },
        { "horizontal then follows x only", { { Step::down }, { Step::drag, 3, 1 }, { Step::drag, 90, -40 } }, horizontal, 83.5 },
        { "(1, 1) fixes nothing yet", { { Step::down }, { Step::drag, 1, 1 } }, undecided, 20.0 },
        { "(1, 1) then (2, -5) fixes vertical", { { Step::down }, { Step::drag, 1, 1 }, { Step::drag, 2, -5 }, { Step::drag, 90, -90 } }, vertical, 83.5 },
        { "(2, 2) fixes vertical", { { Step::down }, { Step::drag, 2, 2 } }, vertical, 20.0 - 127.0 * 2.0 / 180.0 },
        { "vertical then follows y only", { { Step::down }, { Step::drag, 2, -2 }, { Step::drag, 90, 0 } }, vertical, 20.0 },
        { "left lowers", { { Step::down }, { Step::drag, -90, 0 } }, horizontal, 0.0 },
    };
    for (const auto& c : cases)
    {
        slider.setValue(20.0, juce::dontSendNotification);
        play(slider, c.steps);
        EXPECT_NEAR(slider.getValue(), c.expected, 1.0e-9) << c.name;
        // dragAxis is compared only once dragAxisDecided is set, and before the release below,
        // while the gesture is still running.
        EXPECT_EQ(slider.dragAxisDecided ? slider.dragAxis : undecided, c.axis) << c.name;
        play(slider, { { Step::up } });
    }

    // Without the option the drag is vertical from the press.
    slider.allowHorizontalDrag = false;
    // One sideways pixel is too little to choose an axis when both are allowed, so a decided axis
    // here shows that the choice no longer depends on movement.
    play(slider, { { Step::down }, { Step::drag, 1, 0 } });
    EXPECT_TRUE(slider.dragAxisDecided);
    EXPECT_EQ(slider.dragAxis, vertical);
    play(slider, { { Step::up } });
}

// A press that carries the right button during a drag puts back the value held at the press and
// ends the drag at once. The left button is still down at that point, so the later drag and both
// releases must find no drag to continue or to end a second time.
TEST_F(PrecisionSliderTest, ARightClickMidDragRestoresThePressValueAndEndsOnce)
{
    play(slider, { { Step::down }, { Step::drag, 0, -90 } });
    EXPECT_EQ(dragStarts, 1);
    // Both buttons are down here: the left one still holds the drag while the right one is
    // pressed.
    play(slider, { { Step::down, 0, -90, leftButton.withFlags(rightButton.getRawFlags()) } });
    EXPECT_DOUBLE_EQ(slider.getValue(), 20.0);
    EXPECT_EQ(dragEnds, 1);
    EXPECT_FALSE(slider.dragging);

    // The rest of the gesture moves nothing and ends nothing again.
    play(slider, { { Step::drag, 0, -120 }, { Step::up, 0, -120, rightButton }, { Step::up, 0, -120 } });
    EXPECT_DOUBLE_EQ(slider.getValue(), 20.0);
    EXPECT_EQ(dragEnds, 1);

    // A right button held while moving cancels too.
    play(slider, { { Step::down }, { Step::drag, 0, -90 }, { Step::drag, 0, -95, leftButton.withFlags(rightButton.getRawFlags()) } });
    EXPECT_DOUBLE_EQ(slider.getValue(), 20.0);
    // The counters run on from the first gesture, so 2 means one start and one end for each of the
    // two.
    EXPECT_EQ(dragStarts, 2);
    EXPECT_EQ(dragEnds, 2);
}

TEST_F(PrecisionSliderTest, AReleaseAfterADragEndsItOnce)
{
    play(slider, { { Step::down }, { Step::drag, 0, -36 }, { Step::up, 0, -36 }, { Step::up, 0, -36 } });
    // 36 pixels are a fifth of 180, so the value rises by 25.4 from 20.
    EXPECT_NEAR(slider.getValue(), 45.4, 1.0e-9);
    EXPECT_EQ(dragStarts, 1);
    EXPECT_EQ(dragEnds, 1);
}

// Suppression during a drag acts as a cancel: the value returns to 20 and the drag ends. Input is
// then ignored until a release, and a new press alone does not lift the suppression.
TEST_F(PrecisionSliderTest, SuppressionRestoresAndIgnoresTheRestOfTheGesture)
{
    // 64 differs from both the press value and the dragged value, so a double-click that slipped
    // through the suppression would show in the result.
    slider.setDoubleClickReturnValue(true, 64.0);
    play(slider, { { Step::down }, { Step::drag, 0, -90 }, { Step::suppress } });
    EXPECT_DOUBLE_EQ(slider.getValue(), 20.0);
    EXPECT_EQ(dragEnds, 1);

    play(slider, { { Step::drag, 0, -150 }, { Step::down }, { Step::drag, 0, -40 }, { Step::doubleClick } });
    EXPECT_DOUBLE_EQ(slider.getValue(), 20.0);
    EXPECT_TRUE(slider.mouseEditsSuppressed);

    play(slider, { { Step::up } });
    EXPECT_FALSE(slider.mouseEditsSuppressed);
    // Still one start and one end: the press made while suppressed began nothing, and the release
    // that lifted the suppression ended nothing.
    EXPECT_EQ(dragStarts, 1);
    EXPECT_EQ(dragEnds, 1);

    // The next gesture works again.
    play(slider, { { Step::down }, { Step::drag, 0, -90 }, { Step::up, 0, -90 } });
    EXPECT_DOUBLE_EQ(slider.getValue(), 83.5);
}

TEST_F(PrecisionSliderTest, ATakenPressStartsNoDrag)
{
    int asked = 0;
    // Takes every press, since the count is at least 1 after the increment. The final count of 1
    // also shows that the drag and the release do not ask again.
    slider.mouseDownInterceptor = [&asked](const juce::MouseEvent&) { return ++asked > 0; };
    play(slider, { { Step::down }, { Step::drag, 0, -90 }, { Step::up } });
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(slider.getValue(), 20.0);
    EXPECT_EQ(dragStarts, 0);
}

// The two refused double-clicks come first because they are checked against the untouched value of
// 20. The accepted one moves the slider to 64.
TEST_F(PrecisionSliderTest, DoubleClicksResetButNeverWithShift)
{
    slider.setDoubleClickReturnValue(true, 64.0);
    play(slider, { { Step::doubleClick, 0, 0, shift } });
    EXPECT_DOUBLE_EQ(slider.getValue(), 20.0);
    play(slider, { { Step::doubleClick, 0, 0, rightButton } });
    EXPECT_DOUBLE_EQ(slider.getValue(), 20.0);
    play(slider, { { Step::doubleClick, 0, 0, juce::ModifierKeys() } });
    EXPECT_DOUBLE_EQ(slider.getValue(), 64.0);
}

//==============================================================================
// Typed entry.
class PrecisionSliderTypedEntry : public LocaleIndependentTest
{
protected:
    PrecisionSliderTypedEntry()
    {
        slider.setRange(0.0, 127.0);
        slider.setValue(20.0, juce::dontSendNotification);
        slider.doubleClickOpensInlineEditor = true;
        slider.setBounds(0, 0, 100, 60);
        slider.setVisible(true);
    }

    // Closes an entry that is still open, discarding its text, while the slider exists. This also
    // covers a test that a failed assertion leaves early.
    ~PrecisionSliderTypedEntry() override { slider.inlineEditor.hideEditor(true); }

    // Returns null if the double-click opened no entry, so callers assert on it first. The pointer
    // is good only while the entry is open, so each round fetches a new one.
    juce::TextEditor* openEntry()
    {
        play(slider, { { Step::doubleClick, 0, 0, juce::ModifierKeys() } });
        return slider.inlineEditor.getCurrentTextEditor();
    }

    // Replaces the field's text by typing `text`; the field filters each character.
    void type(juce::TextEditor& editor, const juce::String& text)
    {
        // Selecting everything first makes the insertion replace the old text. With an empty
        // string it simply clears the field.
        editor.selectAll();
        editor.insertTextAtCaret(text);
    }

    PrecisionSlider slider;
};

TEST_P(PrecisionSliderTypedEntry, ADoubleClickShowsTheValueSelectedOverTheSlider)
{
    auto* editor = openEntry();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(slider.inlineEditor.isVisible());
    // The entry is inset by 2 pixels on each side, which leaves 96 by 56 of the 100 by 60 slider.
    EXPECT_EQ(slider.inlineEditor.getBounds(), juce::Rectangle<int>(2, 2, 96, 56));
    EXPECT_EQ(editor->getHighlightedText(), editor->getText());
    // The expected text comes from the slider's own formatting, so this does not pin the number of
    // decimals.
    EXPECT_EQ(editor->getText(), slider.getTextFromValue(20.0).trim());

    slider.inlineEditor.hideEditor(true);
    EXPECT_FALSE(slider.inlineEditor.isVisible());
}

// Each row checks the filtered text first and the committed value second. Clamping happens on
// commit: "123456" is cut to "12345" in the field and then becomes 127. The rows build on each
// other, as the empty text must leave the 125 set by the row before it.
TEST_P(PrecisionSliderTypedEntry, TypedTextSetsTheValueWithinLimits)
{
    struct Case
    {
        const char* typed;
        const char* shown;
        double expected;
    };
    const Case cases[] {
        { "+12", "+12", 12.0 },
        { "123456", "12345", 127.0 }, // the sixth character is refused
        { "-40", "-40", 0.0 },
        { "1x2.5", "125", 125.0 }, // characters outside -+0123456789 are refused
        { "", "", 125.0 },         // empty text changes nothing
    };
    for (const auto& c : cases)
    {
        auto* editor = openEntry();
        ASSERT_NE(editor, nullptr);
        type(*editor, c.typed);
        EXPECT_EQ(editor->getText(), juce::String(c.shown)) << c.typed;
        // Passing false keeps the typed text and commits it; passing true would discard it.
        slider.inlineEditor.hideEditor(false);
        EXPECT_DOUBLE_EQ(slider.getValue(), c.expected) << c.typed;
        EXPECT_FALSE(slider.inlineEditor.isVisible());
    }
}

JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(PrecisionSliderTypedEntry);

//==============================================================================
// What the host sees: each mouse sequence on a slider attached to a real parameter.
namespace
{
using Events = std::vector<std::string>;

// Connects a slider to the "depth" parameter and records what a listener on that parameter
// receives. The processor is declared before the attachment, and the attachment last, so the
// attachment goes before the objects it links even without the explicit reset.
class PrecisionSliderHostGestures : public LocaleIndependentTest
{
protected:
    void SetUp() override
    {
        LocaleIndependentTest::SetUp();
        slider.setBounds(0, 0, 100, 200);
        slider.setVisible(true);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.state, "depth", slider);
        // Has to follow the attachment, whose constructor sets the double-click value to the
        // parameter's default and would overwrite the 32.
        slider.setDoubleClickReturnValue(true, 32.0);
        parameter = processor.state.getParameter("depth");
        // Listening starts after the attachment is made, so the set-up itself leaves no events in
        // the record.
        parameter->addListener(&host);
    }

    void TearDown() override
    {
        slider.inlineEditor.hideEditor(true);
        // The listener is a member destroyed before the processor, so it must be taken off while
        // both still exist.
        parameter->removeListener(&host);
        attachment.reset();
        LocaleIndependentTest::TearDown();
    }

    OneParameterProcessor processor;
    PrecisionSlider slider;
    HostView host;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
} // namespace

// Compares the complete list of events in order, so a missing, extra or misplaced begin or end
// fails. A cancel must send the restored 64 before the end, and a second press without a release
// must close the first gesture before opening the next, so that begins and ends stay paired.
TEST_P(PrecisionSliderHostGestures, EachMouseSequenceGivesOneGesture)
{
    const auto rightToo = leftButton.withFlags(rightButton.getRawFlags());
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        Events expected;
    };
    // The parameter rests at 64; 18 pixels are 12.7.
    const std::vector<Case> cases {
        { "drag and release", { { Step::down }, { Step::drag, 0, -18 }, { Step::drag, 0, -36 }, { Step::up, 0, -36 } },
          { "begin", "value 7670/100", "value 8940/100", "end" } },
        { "press and release", { { Step::down }, { Step::up } }, { "begin", "end" } },
        { "right-click cancels inside the gesture", { { Step::down }, { Step::drag, 0, 18 }, { Step::down, 0, 18, rightToo }, { Step::up, 0, 18, rightToo } },
          { "begin", "value 5130/100", "value 6400/100", "end" } },
        { "suppression restores inside the gesture", { { Step::down }, { Step::drag, 0, -18 }, { Step::suppress }, { Step::drag, 0, -40 }, { Step::up } },
          { "begin", "value 7670/100", "value 6400/100", "end" } },
        { "suppressed input sends nothing", { { Step::suppress }, { Step::down }, { Step::drag, 0, -40 }, { Step::up } }, {} },
        { "a second press restarts the gesture", { { Step::down }, { Step::drag, 0, -18 }, { Step::down, 0, -18 }, { Step::up, 0, -18 } },
          { "begin", "value 7670/100", "end", "begin", "end" } },
        { "right-click alone", { { Step::down, 0, 0, rightButton }, { Step::up, 0, 0, rightButton } }, {} },
        { "double-click reset", { { Step::doubleClick, 0, 0, juce::ModifierKeys() } }, { "begin", "value 3200/100", "end" } },
        { "Shift-double-click", { { Step::doubleClick, 0, 0, shift } }, {} },
    };
    for (const auto& c : cases)
    {
        // The notification carries the 64 through the attachment to the parameter. Without it the
        // parameter would keep the value of the previous case. The events this causes are cleared
        // before the steps are played.
        slider.setValue(64.0, juce::sendNotificationSync);
        host.events.clear();
        play(slider, c.steps);
        EXPECT_EQ(host.events, c.expected) << c.name;
    }
}

// The rows run in order on one slider: the first sets 12, the empty text leaves it, and the last
// types 12 again, so nothing changes and no gesture is sent.
TEST_P(PrecisionSliderHostGestures, TypedEntryIsAGestureOfItsOwnAndEmptyTextSendsNothing)
{
    slider.doubleClickOpensInlineEditor = true;
    const std::pair<const char*, Events> cases[] {
        { "+12", { "begin", "value 1200/100", "end" } },
        { "", {} },
        { "12", {} }, // unchanged
    };
    for (const auto& [typed, expected] : cases)
    {
        play(slider, { { Step::doubleClick, 0, 0, juce::ModifierKeys() } });
        auto* editor = slider.inlineEditor.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->insertTextAtCaret(typed);
        // Cleared after opening and typing, so the comparison covers just what the commit sends.
        host.events.clear();
        slider.inlineEditor.hideEditor(false);
        EXPECT_EQ(host.events, expected) << typed;
    }
}

JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(PrecisionSliderHostGestures);

//==============================================================================
TEST(TouchPrecisionSlider, ATakenPressIsIgnoredUntilReleaseAndTheNextGestureWorks)
{
    TouchSlider slider;
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    // Without a text box the track has the whole width, so a press at x = 150 of 200 lies far from
    // the thumb at 20 of 127.
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange(0.0, 127.0);
    slider.setValue(20.0, juce::dontSendNotification);
    slider.setBounds(0, 0, 200, 30);
    slider.setVisible(true);

    bool takeNextPress = true;
    // Takes the first press only and sets the suppression flag itself, as the slider is expected
    // to ignore the drag that follows and to clear the flag on release.
    slider.mouseDownInterceptor = [&](const juce::MouseEvent&) {
        if (! takeNextPress)
            return false;
        takeNextPress = false;
        slider.suppressUntilMouseUp = true;
        return true;
    };

    slider.mouseDown(eventOn(slider, { 150.0f, 15.0f }, leftButton));
    slider.mouseDrag(eventOn(slider, { 190.0f, 15.0f }, leftButton));
    slider.mouseUp(eventOn(slider, { 190.0f, 15.0f }, juce::ModifierKeys()));
    EXPECT_DOUBLE_EQ(slider.getValue(), 20.0);
    EXPECT_FALSE(slider.suppressUntilMouseUp);

    // The framework's own press handling runs again: a press moves the thumb there.
    slider.mouseDown(eventOn(slider, { 150.0f, 15.0f }, leftButton));
    slider.mouseUp(eventOn(slider, { 150.0f, 15.0f }, juce::ModifierKeys()));
    // Only a change is checked, because the exact value at x = 150 depends on the thumb size in
    // the look-and-feel.
    EXPECT_NE(slider.getValue(), 20.0);
}
