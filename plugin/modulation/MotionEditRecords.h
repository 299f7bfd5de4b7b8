#pragma once

#include "plugin/modulation/MotionTargets.h"

#include <juce_core/juce_core.h>

#include <vector>

// The motion recorder's records as the message thread keeps them
// (modulation/MotionRecorder.h): plain values, guarded by whoever holds them.
namespace jorv::qnt
{
struct MotionEditPoint
{
    float seconds = 0.0f; // since the lane's first recorded change, 0..60
    float beats = 0.0f;   // host beats since that change, 0..1024 (0 when not synced)
    float value = 0.0f;   // offset from the lane's restore value
};

struct MotionEditLane
{
    juce::String parameterId;
    MotionTarget target;
    std::vector<MotionEditPoint> points; // recording order, at most 2048
    double startMs = 0.0;
    double startBeat = 0.0;
    float restoreValue = 0.0f;
    float loopSeconds = 0.0f;
    float loopBeats = 0.0f;
    float syncOffsetBeats = 0.0f;
    bool restoreCustomTapMapActive = false;
    bool restoreSideActive = false;
    int restoreScope = 0;
    float restoreVirtualValue = 0.0f;
    bool hasMotion = false;
    bool recording = false;
    bool moved = false;
    bool syncRecorded = false;
};

// A target's value before a gesture; at most one per ID and target.
struct MotionArmBaseline
{
    juce::String parameterId;
    MotionTarget target;
    float value = 0.0f;
    bool customTapMapActive = false;
    bool sideActive = false;
    int scope = 0;
    float virtualValue = 0.0f;
};

// One change noted while armed, as it stood when it was noted.
struct MotionPointCapture
{
    juce::String parameterId;
    MotionTarget target;
    float value = 0.0f;
    double timeMs = 0.0;        // the millisecond clock
    double beat = 0.0;          // the last block's beat position, 0 when not available
    bool beatAvailable = false; // sync on and the last block had a beat position
    double bpm = 120.0;         // the last block's tempo
};

// What disarming writes back for one closed lane.
struct MotionRestoreValue
{
    MotionTarget target;
    float value = 0.0f;
    bool customTapMapActive = false;
    bool sideActive = false;
    int scope = 0;
    float virtualValue = 0.0f;
};

// What the editor's motion marks show of one parameter's lane; a plain copy.
struct MotionLanePresentation
{
    bool supported = false;    // the ID is a motion target
    bool active = false;       // its lane holds recorded motion
    bool recording = false;    // its lane is being recorded
    bool muted = false;        // motion playback is muted
    bool syncRecorded = false; // the lane plays by beats
    float phase = 0.0f;        // loop position, 0..0.999999
};
} // namespace jorv::qnt
