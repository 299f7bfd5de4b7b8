#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace jorv::qnt
{
// The list MIDI program changes index, with the key it was built for: the two
// preset folders' paths and modification times and the performance set file's
// existence and time. Paths only, never file contents.
struct ProgramChangePresetCache
{
    std::vector<juce::File> files;
    juce::String userPresetDirectoryPath;
    juce::String factoryPresetDirectoryPath;
    juce::int64 userPresetDirectoryModifiedMs = 0;
    juce::int64 factoryPresetDirectoryModifiedMs = 0;
    juce::int64 activeSetModifiedMs = 0;
    bool activeSetExists = false;
    bool valid = false;

    // Whether the record holds a list built for this key.
    bool matches(const ProgramChangePresetCache& key) const
    {
        return valid && userPresetDirectoryPath == key.userPresetDirectoryPath
            && factoryPresetDirectoryPath == key.factoryPresetDirectoryPath
            && userPresetDirectoryModifiedMs == key.userPresetDirectoryModifiedMs
            && factoryPresetDirectoryModifiedMs == key.factoryPresetDirectoryModifiedMs
            && activeSetExists == key.activeSetExists && activeSetModifiedMs == key.activeSetModifiedMs;
    }
};
} // namespace jorv::qnt
