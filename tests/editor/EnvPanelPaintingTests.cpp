// What the envelope page paints from real processed blocks, probed in
// offscreen images: the hit on the level display's outline and its lamp, the
// threshold line where the threshold lies, and an LFO's overlay on the knob
// it moves. The PNGs are kept next to the test binary (env-page/) for a person
// to look at.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/EngineTestSupport.h"
#include "support/RenderProbes.h"

#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"

namespace jorv::qnt::test
{
namespace
{
using EnvPage = JorvQNTAudioProcessorEditor::EnvPanel;

juce::Colour envRawColour(ui::ColourSlot slot)
{
    return ui::colourForSlot(ui::currentPalette(), slot);
}

class EnvPanelPaintingTest : public EditorTest
{
public:
    EnvPage& page()
    {
        auto& e = openEditor();
        auto& p = *e.envPanel;
        p.setBounds(0, 0, 700, 359);
        processor.prepareToPlay(48000.0, 512);
        return p;
    }

    void silence(int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            processSilence(processor, 512);
    }

    // 512 samples of a 1 kHz sine at 0.9 in both channels: a hit after silence.
    void loudBurst()
    {
        juce::AudioBuffer<float> buffer(2, 512);
        for (int i = 0; i < 512; ++i)
        {
            const float v = 0.9f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0);
            buffer.setSample(0, i, v);
            buffer.setSample(1, i, v);
        }
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
    }

    juce::Image paintAs(EnvPage& p, bool accessible, const char* name)
    {
        p.visualAccessibilityMode = accessible;
        const auto image = paintWhole(p);
        EXPECT_TRUE(writePng(image, artefactFolder("env-page").getChildFile(juce::String(name) + ".png"))) << name;
        return image;
    }
};
} // namespace

TEST_F(EnvPanelPaintingTest, AHitLightsTheOutlineAndOnlyWithVisualAccessTheLamp)
{
    auto& p = page();
    const auto yellow = envRawColour(ui::ColourSlot::rightBlob);
    const auto edge = ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::editorPanelEdge);

    silence(20);
    ASSERT_TRUE(processor.getEditorConnection().readModulationDisplayBlock().valid);
    ASSERT_FALSE(processor.getEditorConnection().readModulationDisplayBlock().envHit);
    const auto idle = paintAs(p, false, "idle");
    const auto idleAccessible = paintAs(p, true, "idle-visual-access");
    loudBurst();
    ASSERT_TRUE(processor.getEditorConnection().readModulationDisplayBlock().envHit);
    const auto hit = paintAs(p, false, "burst");
    const auto hitAccessible = paintAs(p, true, "burst-visual-access");

    const auto box = p.levelDisplayBounds;
    ASSERT_EQ(box, juce::Rectangle<int>(177, 48, 276, 35));
    // The top edge, midway between the "THR" caption and the lamp.
    const juce::Point<int> outline { box.getX() + 120, box.getY() };
    EXPECT_TRUE(nearerTo(hit.getPixelAt(outline.x, outline.y), yellow, edge));
    EXPECT_TRUE(nearerTo(idle.getPixelAt(outline.x, outline.y), edge, yellow));
    // With visual access a second, inner outline 2.5 px in: yellow while hit, the panel edge while idle.
    const juce::Point<int> inner { outline.x, box.getY() + 2 };
    EXPECT_TRUE(nearerTo(hitAccessible.getPixelAt(inner.x, inner.y), yellow, edge));
    EXPECT_LT(colourDistance(hitAccessible.getPixelAt(inner.x, inner.y), yellow),
              colourDistance(idleAccessible.getPixelAt(inner.x, inner.y), yellow));
    EXPECT_EQ(hit.getPixelAt(inner.x, inner.y), idle.getPixelAt(inner.x, inner.y)) << "no inner outline without visual access";

    // The lamp: w = min(276 - 16, 44), x = 177 + 260 - 44 + 8 = 401, y = 54, 18 high;
    // probed left of the SENS caption and knob that sit over its right part.
    const juce::Point<int> lamp { 404, 66 };
    ASSERT_FALSE(p.sensitivityLabel.getBounds().contains(lamp));
    ASSERT_FALSE(p.sensitivitySlider.getBounds().contains(lamp));
    const auto lit = hitAccessible.getPixelAt(lamp.x, lamp.y), dark = idleAccessible.getPixelAt(lamp.x, lamp.y);
    EXPECT_LT(colourDistance(lit, yellow), colourDistance(dark, yellow)) << "the lamp fills yellow while hit";
    EXPECT_EQ(hit.getPixelAt(lamp.x, lamp.y), idle.getPixelAt(lamp.x, lamp.y)) << "no lamp without visual access";
    EXPECT_NE(idleAccessible.getPixelAt(lamp.x, lamp.y), idle.getPixelAt(lamp.x, lamp.y)) << "the IDLE lamp";
}

TEST_F(EnvPanelPaintingTest, TheThresholdLineStandsWhereTheThresholdIs)
{
    auto& p = page();
    const auto coral = envRawColour(ui::ColourSlot::warning);
    const auto green = envRawColour(ui::ColourSlot::linkedBlob);
    struct Case
    {
        float threshold;
        const char* name;
    };
    for (const auto& c : { Case { 20.0f, "threshold-20" }, Case { 90.0f, "threshold-90" } })
    {
        setPlainParameter(processor, "envThreshold", c.threshold);
        silence(20);
        loudBurst();
        const auto image = paintAs(p, false, c.name);

        // The meter inside the box: 12 in from each side, then narrowed for SENS
        // by min(SENS width + 18, 0.26 of the width); 35 high: top 6, gap 5.
        const auto box = p.levelDisplayBounds.toFloat();
        const float fullWidth = box.getWidth() - 24.0f;
        const float width = fullWidth - std::min((float) p.sensitivitySlider.getWidth() + 18.0f, 0.26f * fullWidth);
        const float x = box.getX() + 12.0f + c.threshold / 127.0f * width;
        const float levelBarMiddle = box.getY() + 6.0f + 0.5f * 0.58f * (box.getHeight() - 12.0f - 5.0f);
        const auto probe = image.getPixelAt(juce::roundToInt(x), juce::roundToInt(levelBarMiddle));
        EXPECT_TRUE(nearerTo(probe, coral, green)) << c.name;
        const auto beside = image.getPixelAt(juce::roundToInt(x) + 6, juce::roundToInt(levelBarMiddle));
        EXPECT_GT(colourDistance(beside, coral), colourDistance(probe, coral)) << c.name;
    }
}

TEST_F(EnvPanelPaintingTest, AnLfoOnTheThresholdDrawsItsOverlayOnThatKnobAlone)
{
    auto& p = page();
    silence(10);
    const auto still = paintAs(p, false, "no-lfo");

    // LFO 1 on the ENV page's THRESHOLD with a square wave at full depth.
    for (const auto& [id, value] : { std::pair { "lfo1Page", 9.0f }, std::pair { "lfo1Dest", 4.0f },
                                     std::pair { "lfo1Wave", 3.0f }, std::pair { "lfo1Depth", 127.0f } })
        setPlainParameter(processor, id, value);
    silence(10);
    const auto block = processor.getEditorConnection().readModulationDisplayBlock();
    ASSERT_GT(std::abs(block.envThresholdEffective - block.envThresholdBase), 5.0f);
    const auto moved = paintAs(p, false, "lfo-on-threshold");

    const auto differsWithin = [&](juce::Rectangle<int> area) {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (still.getPixelAt(x, y) != moved.getPixelAt(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(differsWithin(p.thresholdSlider.getBounds()));
    EXPECT_FALSE(differsWithin(p.holdSlider.getBounds()));
    EXPECT_FALSE(differsWithin(p.attackSlider.getBounds()));
}
} // namespace jorv::qnt::test
