#pragma once

#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/ProgramBank.h"
#include "support/EngineTestSupport.h"
#include "support/ScopedEnvironment.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <string>

// Temporary user and factory preset folders for one test, reached by the
// processor through the folder overrides, with helpers that write presets
// (each with its own delay), a manifest and a performance set.
namespace jorv::qnt::test
{
class PresetFolders
{
public:
    PresetFolders()
        : userVariable("JORVQNT_PRESET_DIR_FOR_TESTS", root.child("user").getFullPathName().toStdString()),
          factoryVariable("JORVQNT_FACTORY_PRESET_DIR_FOR_TESTS", root.child("factory").getFullPathName().toStdString()),
          noMigration("JORVQNT_DISABLE_LEGACY_SUPPORT_MIGRATION_FOR_TESTS", std::string("1"))
    {
        user().createDirectory();
        factory().createDirectory();
    }

    juce::File user() const { return root.child("user"); }
    juce::File factory() const { return root.child("factory"); }
    juce::File outside() const { return root.child("elsewhere"); }

    // The names of everything in the user folder, hidden files included, but
    // the given files: what a write left behind.
    juce::StringArray userFolderNamesBesides(std::initializer_list<juce::File> expected) const
    {
        juce::StringArray names;
        for (const auto& file : user().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            if (std::find(expected.begin(), expected.end(), file) == expected.end())
                names.add(file.getFileName());
        return names;
    }

    // The preset chunk of a default patch whose delay is the given plain value.
    static juce::MemoryBlock presetWithDelay(float delay)
    {
        JorvQNTAudioProcessor maker;
        setPlainParameter(maker, "delay", delay);
        juce::MemoryBlock block;
        maker.getStateStore().copyCurrentStateToBlock(block, false, false);
        return block;
    }

    static juce::File write(const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return file;
    }

    juce::File userPreset(const juce::String& fileName, float delay) const { return write(user().getChildFile(fileName), presetWithDelay(delay)); }
    juce::File factoryPreset(const juce::String& fileName, float delay) const
    {
        return write(factory().getChildFile(fileName), presetWithDelay(delay));
    }

    // A file's bytes as they are on disk; empty for anything unreadable.
    static juce::MemoryBlock bytesOf(const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        return bytes;
    }

    // The same as a string, to compare where a file may be missing or a
    // folder (the framework's block comparison is not defined for two empty blocks).
    static std::string contentOf(const juce::File& file)
    {
        const auto bytes = bytesOf(file);
        return bytes.isEmpty() ? std::string() : std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
    }

    static juce::String digestOf(const juce::File& file) { return juce::SHA256(bytesOf(file)).toHexString(); }

    void writeManifest(const juce::String& text) const { factory().getChildFile("Factory Presets.manifest").replaceWithText(text); }

    // A manifest that vouches for each given factory file as it is now.
    void vouchFor(std::initializer_list<juce::File> files) const
    {
        juce::String text;
        for (const auto& file : files)
            text << digestOf(file) << " " << file.getFileName() << "\n";
        writeManifest(text);
    }

    juce::File setFile() const { return user().getChildFile("Active.jorvqntset"); }

private:
    ScopedTemporaryFolder root;
    ScopedEnvironmentVariable userVariable;
    ScopedEnvironmentVariable factoryVariable;
    ScopedEnvironmentVariable noMigration;
};

inline float delayOf(JorvQNTAudioProcessor& processor)
{
    return processor.getValueTreeState().getRawParameterValue("delay")->load();
}

// Starts a one-second host program slide from a delay of 90 on program 3 back
// to the default patch of program 0, timed by the given clock value.
inline void startSlideBackToDefault(JorvQNTAudioProcessor& processor, const double& now)
{
    processor.setMillisecondClock([&now] { return now; });
    processor.setCurrentProgram(3);
    setPlainParameter(processor, "delay", 90.0f);
    processor.getProgramBank().setPresetSlideDurationMs(1000);
    processor.setCurrentProgram(0);
}

inline std::vector<juce::String> namesOf(const std::vector<juce::File>& files)
{
    std::vector<juce::String> names;
    for (const auto& file : files)
        names.push_back(file.getFileName());
    return names;
}
} // namespace jorv::qnt::test
