#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace jorv::qnt
{
class AudioEngine;
class CustomTapMap;
class MainSideControlStore;
class MorphCorners;
class MotionRecorder;

// What INIT puts back: the parameters (through the value-tree state's
// processor), the tree's root settings under the state lock, and the models
// that hold sound beside the parameters.
struct SoundModels
{
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::UndoManager& undoManager;
    juce::CriticalSection& stateLock;
    AudioEngine& audioEngine;
    CustomTapMap& customTapMap;
    MainSideControlStore& mainSideStore;
    MorphCorners& morphCorners;
    MotionRecorder& motionRecorder;
};

// INIT, message thread: the sound back to its defaults, parameter by
// parameter with a host gesture each, inside the undo transaction "Init
// preset". Recorded motion stays (muted), and so do the host program slots,
// the random locks and the MIDI program selection. The editor wraps it in its
// history action and sets the identity.
void initialiseSound(const SoundModels& models);
} // namespace jorv::qnt
