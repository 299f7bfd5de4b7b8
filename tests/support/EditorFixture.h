#pragma once

// An editor on a fresh processor, as the host makes one, with its preferences
// file redirected into a temporary folder, the legacy migration off, and a
// clock and mouse buttons the test sets by hand. Ticks are called directly.
#include <gtest/gtest.h>

#include "editor/JorvQNTEditor.h"
#include "plugin/core/JorvQNTProcessor.h"
#include "support/ScopedEnvironment.h"
#include "support/ThemePaletteFixture.h"
#include "support/SupportFolders.h"

#include <memory>

namespace jorv::qnt::test
{
using Editor = JorvQNTAudioProcessorEditor;

// The whole component and its children painted into an image of its size.
inline juce::Image paintWhole(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

class EditorTest : public ::testing::Test
{
protected:
    EditorTest()
        : preferencesOverride(support::uiPreferencesFileOverrideVariable,
                              folder.child("prefs/JorvQNT-ui.json").getFullPathName().toStdString()),
          presetOverride(support::presetDirectoryOverrideVariable, folder.child("presets").getFullPathName().toStdString()),
          factoryOverride(support::factoryPresetDirectoryOverrideVariable,
                          folder.child("factory").getFullPathName().toStdString()),
          migrationOff(support::disableLegacyMigrationVariable, std::string("1"))
    {
    }

    ~EditorTest() override { editor.reset(); }

    // A new editor on the fixture's processor, on the hand-stepped clock.
    JorvQNTAudioProcessorEditor& openEditor()
    {
        editor.reset();
        editor = std::make_unique<JorvQNTAudioProcessorEditor>(processor, processor.getEditorConnection());
        editor->stopTimer(); // ticks are called by the test
        editor->millisecondClock = [this] { return nowMs; };
        editor->realtimeModifiers = [this] { return heldModifiers; };
        processor.setMillisecondClock([this] { return nowMs; });
        return *editor;
    }

    void closeEditor() { editor.reset(); }

    juce::File preferencesFile() const { return folder.child("prefs/JorvQNT-ui.json"); }

    juce::String preferencesText() const { return preferencesFile().loadFileAsString(); }

    void writePreferences(const juce::String& text) const
    {
        preferencesFile().getParentDirectory().createDirectory();
        preferencesFile().replaceWithText(text, false, false, nullptr);
    }

    void tickAt(double ms)
    {
        nowMs = ms;
        editor->timerCallback();
    }

    float plainValue(const char* parameterId)
    {
        return processor.getValueTreeState().getRawParameterValue(parameterId)->load();
    }

    ScopedTemporaryFolder folder;
    ScopedEnvironmentVariable preferencesOverride, presetOverride, factoryOverride, migrationOff;
    ThemePaletteRestorer paletteRestorer;
    double nowMs = 100000.0;
    juce::ModifierKeys heldModifiers;
    JorvQNTAudioProcessor processor;
    std::unique_ptr<JorvQNTAudioProcessorEditor> editor;
};
} // namespace jorv::qnt::test
