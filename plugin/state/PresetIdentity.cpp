#include "plugin/core/JorvQNTProcessor.h"

// The preset identity (file, file it was edited from, label) the processor
// keeps for editors that close and open again.

void JorvQNTAudioProcessor::getRememberedEditorPresetIdentity(juce::File& presetFile, juce::File& editedFromFile,
                                                              juce::String& presetLabel) const
{
    const juce::ScopedLock lock(presetIdentityLock);
    presetFile = rememberedPresetFile;
    editedFromFile = rememberedEditedFromFile;
    presetLabel = rememberedPresetLabel;
}

void JorvQNTAudioProcessor::rememberEditorPresetIdentity(const juce::File& presetFile, const juce::File& editedFromFile,
                                                         const juce::String& presetLabel)
{
    const juce::ScopedLock lock(presetIdentityLock);
    rememberedPresetFile = presetFile;
    rememberedEditedFromFile = editedFromFile;
    rememberedPresetLabel = presetLabel.trim().isEmpty() ? juce::String("INIT") : presetLabel;
}
