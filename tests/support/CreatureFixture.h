#pragma once

// A creature panel on a source whose every reading the test sets by hand,
// and a clock it steps. The source starts as a resting default patch with no
// audio block published, no taps heard and both width lanes following WIDTH.
#include <gtest/gtest.h>

#include "editor/creature/CreaturePlayPanel.h"
#include "plugin/core/ParameterIds.h"
#include "support/ThemePaletteFixture.h"

#include <cmath>
#include <map>
#include <memory>

namespace jorv::qnt::test
{
struct FakeCreatureSource final : ui::CreatureInputSource
{
    FakeCreatureSource()
    {
        const float defaults[12] { 54.0f, 42.0f, 38.0f, 100.0f, 22.0f, 88.0f, 112.0f, 0.0f, 127.0f, 85.0f, 0.0f, 85.0f };
        for (size_t i = 0; i < 12; ++i)
            parameters[coreParameterIds[i]] = defaults[i];
        setSideValues(0, 54.0f, 54.0f);
        setSideValues(1, 42.0f, 42.0f);
        setSideValues(2, 38.0f, 38.0f);
        setSideValues(3, 22.0f, 22.0f);
        setLanes(19.5f, 19.5f); // (1 - 88 / 127) x 63.5
    }

    void setSideValues(size_t control, float left, float right)
    {
        mainSide.leftValues[control] = mainSide.leftEffectiveValues[control] = left;
        mainSide.rightValues[control] = mainSide.rightEffectiveValues[control] = right;
    }
    void setLanes(float left, float right) { setSideValues(4, left, right); }

    std::optional<float> parameterPlainValue(juce::StringRef id) const override
    {
        const auto found = parameters.find(juce::String(id));
        if (found == parameters.end())
            return std::nullopt;
        return found->second;
    }
    MainSideControlSnapshot getMainSideControlSnapshot() const override { return mainSide; }
    CustomTapSnapshot getCustomTapSnapshot() const override { return customTaps; }
    ModulationDisplayValues readModulationDisplayBlock() const override { return block; }
    TapDisplaySnapshot getTapDisplaySnapshot() const override
    {
        ++tapReads;
        return taps;
    }
    AudioActivitySnapshot getAudioActivity() const override { return activity; }
    int getAudioBlockCounter() const override { return blockCounter; }
    bool isAudioBypassed() const override { return bypassed; }
    bool isProcessingSuspended() const override { return suspended; }
    bool isStereoMirrorVisualSwapped() const override { return mirrored; }

    std::map<juce::String, float> parameters;
    MainSideControlSnapshot mainSide;
    CustomTapSnapshot customTaps;
    ModulationDisplayValues block;
    TapDisplaySnapshot taps;
    AudioActivitySnapshot activity;
    int blockCounter = 0;
    bool bypassed = false, suspended = false, mirrored = false;
    mutable int tapReads = 0; // one per refresh
};

class CreatureTest : public ::testing::Test
{
protected:
    // The panel, built from what the source holds now.
    CreaturePlayPanel& makePanel()
    {
        auto fresh = std::make_unique<FakeCreatureSource>(*source);
        panel.reset();
        source = fresh.get();
        panel = std::make_unique<CreaturePlayPanel>(std::move(fresh), [this] { return nowMs; });
        panel->stopTimer(); // ticks are called by the test
        return *panel;
    }

    void refreshTimes(int n)
    {
        for (int i = 0; i < n; ++i)
            panel->refreshFromProcessor();
    }

    // Every outline point of both sides is a finite number.
    bool outlinesFinite() const
    {
        for (const auto& side : panel->bodyOutlinePoints)
            for (const auto& p : side)
                if (! std::isfinite(p.x) || ! std::isfinite(p.y))
                    return false;
        return true;
    }

    // Every custom tap heard at full level: the custom map on, twelve taps on.
    void hearAllTaps(float level = 1.0f)
    {
        source->taps.active = true;
        source->taps.twelveTap = 1.0f;
        for (auto& row : source->taps.taps)
        {
            row.customTap.level = level;
            row.builtInWeight = 1.0f;
            row.positionRatio = 1.0f;
            row.delayMs = 20.0f;
            row.minDelayMs = 15.0f;
            row.maxDelayMs = 25.0f;
        }
    }

    // The panel painted whole at 660 x 460, as a person sees it.
    juce::Image renderPanel()
    {
        panel->setSize(660, 460);
        juce::Image image(juce::Image::ARGB, 660, 460, true);
        juce::Graphics g(image);
        panel->paintEntireComponent(g, true);
        return image;
    }

    // The user's palette with these two blob colours (restored after the test).
    static void setBlobColours(juce::Colour left, juce::Colour right)
    {
        auto palette = ui::defaultThemePalette;
        ui::colourForSlot(palette, ui::ColourSlot::leftBlob) = left;
        ui::colourForSlot(palette, ui::ColourSlot::rightBlob) = right;
        ui::setCurrentPalette(palette);
    }

    ThemePaletteRestorer paletteRestorer;
    double nowMs = 50000.0;
    std::unique_ptr<FakeCreatureSource> initialSource { std::make_unique<FakeCreatureSource>() };
    FakeCreatureSource* source = initialSource.get();
    std::unique_ptr<CreaturePlayPanel> panel;
};
} // namespace jorv::qnt::test
