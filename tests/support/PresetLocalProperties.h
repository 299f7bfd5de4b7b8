#pragma once

// The 37 root properties a state keeps only for the host project and the edit
// history, as the state chunk's table marks them: program slot blocks and
// preset files leave them out.
#include <juce_core/juce_core.h>

namespace jorv::qnt::test
{
inline juce::StringArray presetLocalPropertyNames()
{
    juce::StringArray names { "manualTempoBpm", "dryAuditionEnabled", "motionRecordQuantize", "midiControlMode",
                              "midiProgramChangeEnabled", "midiPresetNoteLoadingEnabled", "midiPresetNoteChannel",
                              "randomPrecludeMask", "randomPreclusionsEnabled" };
    for (const char* field : { "Source", "Cc", "Target", "Min", "Max", "Glide", "Channel" })
        for (int lane = 1; lane <= 4; ++lane)
            names.add("midiControlLane" + juce::String(lane) + field);
    return names;
}
} // namespace jorv::qnt::test
