#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The text box of every slider. On a knob it sits in the middle of the face:
// its value text shows while the knob is in use and fades out after, giving
// way to the knob's face code where the knob asks for that. It is also a
// second grip: drags, the wheel and right-clicks go to the knob, and a
// double-click opens typed entry. A slider without a face code gets a plain
// label. Message thread only.
namespace jorv::qnt::ui
{
// How visible the value text is: 1 while engaged and for 170 ms after the
// last touch, then fading linearly to 0 at 600 ms.
float rotaryValueVisibility(bool engaged, double msSinceLastTouch) noexcept;

class RotaryValueLabel : public juce::Label, private juce::Timer
{
public:
    using Clock = double (*)();

    explicit RotaryValueLabel(juce::Slider& owner);
    ~RotaryValueLabel() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;

    // The fade's clock (the high-resolution millisecond counter unless replaced).
    void setClock(Clock clock) noexcept { now = clock; }

    // Whether the fade timer runs: only between a touch and the end of the fade.
    bool isFading() const noexcept { return isTimerRunning(); }
    void timerCallback() override;

private:
    bool knobEngaged() const;
    void touch();
    juce::MouseEvent onSlider(const juce::MouseEvent& event) const;

    juce::Slider& ownerSlider;
    double lastInteractionMs = -10000.0; // a new box starts faded out
    Clock now = &juce::Time::getMillisecondCounterHiRes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RotaryValueLabel)
};

// A value box for `slider`, styled for the editor (centred, no border,
// decimal keyboard, font 15, colours from the palettes at this moment).
std::unique_ptr<RotaryValueLabel> createRotaryValueLabel(juce::Slider& slider);
} // namespace jorv::qnt::ui
