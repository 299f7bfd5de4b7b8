#include "plugin/state/PresetFileAccess.h"
#include "plugin/state/ProgramBank.h"

#include <algorithm>

namespace jorv::qnt
{
// Bank select and program change from MIDI. Called on the audio thread for
// every event of the block (processed or bypassed) before the sample loop: no
// lock, no allocation. The index waits in an atomic slot for the timer.
void ProgramBank::processMidiProgramSelectionMessage(const juce::MidiMessage& message) noexcept
{
    if (! midiProgramChangeEnabled.load(std::memory_order_relaxed))
        return;

    // System messages have channel 0 and pass only the "any channel" filter.
    const int channel = message.getChannel();
    const int filter = std::clamp(midiPresetNoteChannel.load(std::memory_order_relaxed), 0, 16);
    if (filter != 0 && filter != channel)
        return;
    if (channel < 1 || channel > 16)
        return;

    const auto bank = (size_t) (channel - 1);
    if (message.isController())
    {
        const int value = std::clamp(message.getControllerValue(), 0, 127);
        if (message.getControllerNumber() == 0)
            midiBankSelectMsb[bank] = value;
        else if (message.getControllerNumber() == 32)
            midiBankSelectLsb[bank] = value;
    }
    else if (message.isProgramChange())
    {
        const long long msb = std::clamp(midiBankSelectMsb[bank], 0, 127);
        const long long lsb = std::clamp(midiBankSelectLsb[bank], 0, 127);
        pendingMidiProgramIndex.store((msb << 14) | (lsb << 7) | std::clamp(message.getProgramChangeNumber(), 0, 127));
    }
}

// Called on the audio thread for every note-on of the sample loop (or of the
// bypassed block): no lock, no allocation.
void ProgramBank::loadPresetFromMidiNote(const juce::MidiMessage& message) noexcept
{
    if (! midiPresetNoteLoadingEnabled.load(std::memory_order_relaxed))
        return;
    const int channel = std::clamp(midiPresetNoteChannel.load(std::memory_order_relaxed), 0, 16);
    if (channel == 0 || channel == message.getChannel())
        pendingMidiProgramIndex.store(std::min(message.getNoteNumber(), 127));
}

bool ProgramBank::loadMidiProgramPresetIndex(long long index)
{
    // A running slide ends at its target whatever this selection finds.
    cancelHostProgramSlide();
    if (index < 0)
        return false;

    juce::MemoryBlock chunk;
    juce::File loadedFile;
    if (index == 0)
    {
        chunk = plugin->getInitialStateBlock();
    }
    else
    {
        const auto files = plugin->presetFilesForProgramChanges();
        if ((long long) files.size() < index)
            return false;
        loadedFile = files[(size_t) (index - 1)];
        if (! presetfiles::readRegularFile(loadedFile, chunk))
            return false;
    }
    if (chunk.isEmpty())
        return false;

    {
        const juce::ScopedLock switchLock(hostProgramSwitchLock);
        // The program being left keeps its edits, as it does on a host
        // program switch; otherwise the next store would file the loaded
        // patch under the wrong program.
        storeCurrentHostProgramSlot();
        if (! applyHostProgramState(chunk))
            return false;
        currentHostProgram.store((int) (index & 127));
    }

    {
        const juce::ScopedLock lock(midiLoadedPresetLock);
        midiLoadedInitialState = index == 0;
        midiLoadedPresetFile = loadedFile;
    }
    midiPresetLoadCount.fetch_add(1);
    return true;
}

ProgramBank::MidiLoadedPreset ProgramBank::getMidiLoadedPreset() const
{
    const juce::ScopedLock lock(midiLoadedPresetLock);
    return { midiLoadedPresetFile, midiLoadedInitialState };
}

void ProgramBank::serveProgramRequests()
{
    // Mailboxes: taken by exchange so each request is applied at most once and
    // the latest request wins; the MIDI request goes first.
    if (const auto midiIndex = pendingMidiProgramIndex.exchange(-1); midiIndex >= 0)
        loadMidiProgramPresetIndex(midiIndex);

    // A request for the program already current (one that took back an
    // earlier request) is met as it stands.
    if (const auto program = pendingHostProgram.exchange(-1); program >= 0 && program != getCurrentProgram())
        loadHostProgramSlot(program);

    advanceHostProgramSlide();
}
} // namespace jorv::qnt
