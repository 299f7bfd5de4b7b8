// The value box of every slider: its fade after the last touch, its plain
// label look without a face code, and the way it hands mouse gestures to the
// knob. Mouse events are synthesised on components without a window.
#include <gtest/gtest.h>

#include "editor/style/ComponentProperties.h"
#include "editor/style/JorvLookAndFeel.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/RotaryValueLabel.h"
#include "editor/style/ThemePalette.h"
#include "support/RenderProbes.h"
#include "support/SyntheticMouse.h"
#include "support/ThemePaletteFixture.h"

#include <limits>

using namespace jorv::qnt::ui;
using namespace jorv::qnt::test;

namespace
{
// Milliseconds, moved by hand so that no test has to wait. Tests do not put it back, so a test
// that needs a starting time reads the value first, as the fade timer test does with its touch.
double fakeNowMs = 100000.0;
double fakeClock()
{
    return fakeNowMs;
}

// Records what reaches it instead of acting on it.
struct RecordingParent : juce::Component
{
    void mouseDown(const juce::MouseEvent& event) override
    {
        ++downs;
        lastEventComponent = event.eventComponent;
        lastPosition = event.position;
        lastWasPopup = event.mods.isPopupMenu();
    }
    int downs = 0;
    juce::Component* lastEventComponent = nullptr;
    juce::Point<float> lastPosition;
    bool lastWasPopup = false;
};

// The three mouse overrides count and do not call juce::Slider, so pressing or dragging cannot
// change the value. The wheel is not overridden and still turns the knob.
struct RecordingKnob : juce::Slider
{
    RecordingKnob() : juce::Slider(juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow) {}
    void mouseDown(const juce::MouseEvent&) override { ++downs; }
    void mouseDrag(const juce::MouseEvent&) override { ++drags; }
    void mouseUp(const juce::MouseEvent&) override { ++ups; }
    int downs = 0, drags = 0, ups = 0;
};

class ValueBoxTest : public ThemePaletteTest
{
protected:
    ValueBoxTest()
    {
        // Giving the slider this look and feel makes it rebuild its text box through it, so the
        // search for the box has to come afterwards.
        knob.setLookAndFeel(&lookAndFeel);
        knob.setRange(0.0, 127.0);
        knob.setValue(64.0, juce::dontSendNotification);
        parent.setBounds(0, 0, 300, 300);
        parent.addAndMakeVisible(knob);
        knob.setBounds(50, 60, 100, 100);
        // The slider owns the label; box only points at it. Without a match it stays null, which
        // is why the tests on this fixture begin with ASSERT_NE.
        for (auto* child : knob.getChildren())
            if (auto* label = dynamic_cast<RotaryValueLabel*>(child))
                box = label;
    }

    ~ValueBoxTest() override
    {
        // An editor left open is closed with its text discarded. This has to come before the look
        // and feel is cleared, because that makes the slider build another text box and leaves box
        // pointing at a deleted label.
        if (box != nullptr)
            box->hideEditor(true);
        knob.setLookAndFeel(nullptr);
    }

    JorvQNTAudioProcessorEditor::JorvLookAndFeel lookAndFeel;
    RecordingParent parent;
    RecordingKnob knob;
    RotaryValueLabel* box = nullptr;
};
} // namespace

// Between 170 and 600 ms the value falls in a straight line over 430 ms: at 385 ms, 215 of them
// have passed, which gives 0.5, and at 557 ms 43 remain, which gives 0.1. While engaged, the age
// of the touch does not matter.
TEST(ValueBoxFade, ValueStaysFor170MsThenFadesOutBy600Ms)
{
    const struct
    {
        bool engaged;
        double elapsed;
        float visibility;
    } cases[] = {
        { false, 0.0, 1.0f },   { false, 170.0, 1.0f },  { false, 385.0, 0.5f },  { false, 557.0, 0.1f },
        { false, 600.0, 0.0f }, { false, 9000.0, 0.0f }, { true, 9000.0, 1.0f },  { false, 10000.0, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(rotaryValueVisibility(c.engaged, c.elapsed), c.visibility, 1.0e-6) << c.elapsed;
}

TEST_F(ValueBoxTest, TheFadeTimerRunsFromATouchUntil600MsAfterIt)
{
    ASSERT_NE(box, nullptr);
    box->setClock(&fakeClock);
    EXPECT_FALSE(box->isFading()); // a new box rests

    box->mouseEnter(eventOn(*box, { 5.0f, 5.0f }, {}));
    EXPECT_TRUE(box->isFading());
    const double touched = fakeNowMs;
    // Each step is set from the moment of the touch, so the times do not add up. At 599 ms about
    // 0.002 of the visibility is left and the timer must still run; at exactly 600 ms it must have
    // stopped.
    for (double elapsed : { 33.0, 170.0, 385.0, 599.0 })
    {
        fakeNowMs = touched + elapsed;
        box->timerCallback();
        EXPECT_TRUE(box->isFading()) << elapsed;
    }
    fakeNowMs = touched + 600.0;
    box->timerCallback();
    EXPECT_FALSE(box->isFading());
}

TEST_F(ValueBoxTest, AKnobWithoutFaceCodeGetsAPlainLabel)
{
    ASSERT_NE(box, nullptr);
    juce::Label plain;
    plain.setLookAndFeel(&lookAndFeel);
    // Both labels get the same text, font, colours and size, so a differing pixel can only come
    // from the box's own painting. The font is read from the box, which comes first in the list
    // and keeps its own.
    for (auto* label : { static_cast<juce::Label*>(box), &plain })
    {
        label->setBounds(0, 0, 68, 22);
        label->setText("64.0", juce::dontSendNotification);
        label->setFont(box->getFont());
        label->setJustificationType(juce::Justification::centred);
        label->setBorderSize(juce::BorderSize<int>(0));
        label->setColour(juce::Label::textColourId, cream);
        label->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label->setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    }
    const auto render = [](juce::Label& label) {
        auto image = blankImage(68, 22);
        juce::Graphics g(image);
        label.paintEntireComponent(g, false);
        return image;
    };
    EXPECT_TRUE(sameImage(render(*box), render(plain)));
    plain.setLookAndFeel(nullptr);
}

TEST_F(ValueBoxTest, AtRestABoxShowsTheBackgroundOnlyWhenItShowsTheName)
{
    ASSERT_NE(box, nullptr);
    box->setClock(&fakeClock);
    box->setBounds(0, 0, 68, 22);
    const auto render = [this] {
        auto image = blankImage(68, 22);
        juce::Graphics g(image);
        box->paint(g);
        return image;
    };
    configureRotaryFace(knob, "DELAY", 64.0, false, false);
    auto image = render();
    EXPECT_TRUE(isBlank(image));

    configureRotaryFace(knob, "DELAY", 64.0, true, false);
    image = render();
    // The background at rest: surface at 0.30, probed in its corner away from the name.
    EXPECT_TRUE(hasAlphaNear(image.getPixelAt(5, 4), juce::roundToInt(0.30f * 255.0f), 2));
    EXPECT_FALSE(box->isFading());

    // Just touched: the background strengthens to 0.48 and the fade timer starts.
    box->mouseExit(eventOn(*box, { 5.0f, 5.0f }, {}));
    // The clock has not moved since the pointer left, so the box is painted at an elapsed time of
    // 0, where nothing has faded yet. 0.48 of 255 is about 122, against about 76 at rest.
    image = render();
    EXPECT_TRUE(hasAlphaNear(image.getPixelAt(5, 4), juce::roundToInt(0.48f * 255.0f), 2));
}

TEST_F(ValueBoxTest, ARightClickReachesTheKnobsParentAsARightClickOnTheKnob)
{
    ASSERT_NE(box, nullptr);
    box->setBounds(16, 39, 68, 22);
    // The knob's coordinates are expected, not the parent's: the box sits at (16, 39) in the knob,
    // so (10, 5) becomes (26, 44). In the parent, where the knob is at (50, 60), the same point
    // would be (76, 104).
    box->mouseDown(eventOn(*box, { 10.0f, 5.0f }, rightButton));
    EXPECT_EQ(parent.downs, 1);
    EXPECT_EQ(parent.lastEventComponent, &knob);
    EXPECT_TRUE(parent.lastWasPopup);
    EXPECT_EQ(parent.lastPosition, juce::Point<float>(26.0f, 44.0f));
    EXPECT_EQ(knob.downs, 0);

    // The rest of a right-button gesture is not passed on either.
    box->mouseDrag(eventOn(*box, { 12.0f, 5.0f }, rightButton));
    box->mouseUp(eventOn(*box, { 12.0f, 5.0f }, rightButton));
    EXPECT_EQ(knob.drags, 0);
    EXPECT_EQ(knob.ups, 0);

    // A left click, and a Ctrl-click (an ordinary click here), go to the knob.
    box->mouseDown(eventOn(*box, { 10.0f, 5.0f }, leftButton));
    box->mouseDown(eventOn(*box, { 10.0f, 5.0f }, leftButton.withFlags(juce::ModifierKeys::ctrlModifier)));
    box->mouseDrag(eventOn(*box, { 14.0f, 5.0f }, leftButton));
    box->mouseUp(eventOn(*box, { 14.0f, 5.0f }, {}));
    EXPECT_EQ(knob.downs, 2);
    EXPECT_EQ(knob.drags, 1);
    EXPECT_EQ(knob.ups, 1);
    EXPECT_EQ(parent.downs, 1);
}

TEST_F(ValueBoxTest, ADoubleClickOpensTypedEntryWhereDragsStopAndTheWheelStillTurns)
{
    ASSERT_NE(box, nullptr);
    // With the slider's own text entry switched off, the editor that opens below can only come
    // from the box's handling of the double click.
    knob.setTextBoxIsEditable(false);
    ASSERT_FALSE(box->isEditable());

    box->mouseDoubleClick(eventOn(*box, { 10.0f, 5.0f }, leftButton, 2));
    ASSERT_TRUE(box->isBeingEdited());

    box->mouseDown(eventOn(*box, { 10.0f, 5.0f }, leftButton));
    box->mouseDrag(eventOn(*box, { 10.0f, 25.0f }, leftButton));
    EXPECT_EQ(knob.downs, 0);
    EXPECT_EQ(knob.drags, 0);

    const double before = knob.getValue();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    box->mouseWheelMove(eventOn(*box, { 10.0f, 5.0f }, {}), wheel);
    EXPECT_NE(knob.getValue(), before);

    // A right double-click opens nothing.
    box->hideEditor(true);
    box->mouseDoubleClick(eventOn(*box, { 10.0f, 5.0f }, rightButton, 2));
    EXPECT_FALSE(box->isBeingEdited());
}
