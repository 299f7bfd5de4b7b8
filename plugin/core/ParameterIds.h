#pragma once

#include "plugin/core/ParameterTable.h"

#include <array>

// Fixed parameter-ID tables. Their positions are used as numbers all over the
// code (core index, LFO column, key-track column, main/side control index), so
// the order of every table is part of its meaning.
namespace jorv::qnt
{
using ParameterIdRow = const char*;

inline constexpr int numCoreParameters = 12;
inline constexpr int numLfos = 6;
inline constexpr int numLfoColumns = 11;
inline constexpr int numLfoClipboardColumns = 13;
inline constexpr int numKeyTrackLanes = 4;
inline constexpr int numKeyTrackColumns = 8;
inline constexpr int numKeyTrackExtendedColumns = 2;
inline constexpr int numMainSideControls = 5;
// Main/side controls in the order of the tables below: delay, depth, speed, feedback, width.
inline constexpr int mainSideWidthControl = 4;
// A main/side scope: 0 linked, 1 left, 2 right.
inline constexpr int clampedMainSideScope(int scope) noexcept { return scope < 0 ? 0 : (scope > 2 ? 2 : scope); }
inline constexpr int numParameters = numParameterRows;

inline constexpr std::array<const char*, numCoreParameters> coreParameterIds {
    "delay", "depth", "speed", "mix", "feedback", "width",
    "lowpass", "highpass", "inputFilter", "input", "inputHighpass", "outputGain"
};

// Column order: Page, Dest, Trig, Wave, Mult, Speed, Interlace, Offset, Slew, Depth, Phase.
inline constexpr std::array<std::array<const char*, numLfoColumns>, numLfos> lfoParameterIds {{
    { "lfo1Page", "lfo1Dest", "lfo1Trig", "lfo1Wave", "lfo1Mult", "lfo1Speed", "lfo1Interlace", "lfo1Offset", "lfo1Slew", "lfo1Depth", "lfo1Phase" },
    { "lfo2Page", "lfo2Dest", "lfo2Trig", "lfo2Wave", "lfo2Mult", "lfo2Speed", "lfo2Interlace", "lfo2Offset", "lfo2Slew", "lfo2Depth", "lfo2Phase" },
    { "lfo3Page", "lfo3Dest", "lfo3Trig", "lfo3Wave", "lfo3Mult", "lfo3Speed", "lfo3Interlace", "lfo3Offset", "lfo3Slew", "lfo3Depth", "lfo3Phase" },
    { "lfo4Page", "lfo4Dest", "lfo4Trig", "lfo4Wave", "lfo4Mult", "lfo4Speed", "lfo4Interlace", "lfo4Offset", "lfo4Slew", "lfo4Depth", "lfo4Phase" },
    { "lfo5Page", "lfo5Dest", "lfo5Trig", "lfo5Wave", "lfo5Mult", "lfo5Speed", "lfo5Interlace", "lfo5Offset", "lfo5Slew", "lfo5Depth", "lfo5Phase" },
    { "lfo6Page", "lfo6Dest", "lfo6Trig", "lfo6Wave", "lfo6Mult", "lfo6Speed", "lfo6Interlace", "lfo6Offset", "lfo6Slew", "lfo6Depth", "lfo6Phase" },
}};

enum LfoColumn { lfoPage, lfoDest, lfoTrig, lfoWave, lfoMult, lfoSpeed, lfoInterlace, lfoOffset, lfoSlew, lfoDepth, lfoPhase };

inline constexpr std::array<const char*, numLfos> lfoSyncIds { "lfo1Sync", "lfo2Sync", "lfo3Sync", "lfo4Sync", "lfo5Sync", "lfo6Sync" };
inline constexpr std::array<const char*, numLfos> lfoPlaybackResetIds { "lfo1PlayReset", "lfo2PlayReset", "lfo3PlayReset", "lfo4PlayReset", "lfo5PlayReset", "lfo6PlayReset" };
inline constexpr std::array<const char*, numLfos> lfoPageIds { "lfo1Page", "lfo2Page", "lfo3Page", "lfo4Page", "lfo5Page", "lfo6Page" };
inline constexpr std::array<const char*, numLfos> lfoDestinationIds { "lfo1Dest", "lfo2Dest", "lfo3Dest", "lfo4Dest", "lfo5Dest", "lfo6Dest" };

// The eleven LFO columns, then Sync and PlayReset.
inline constexpr std::array<std::array<const char*, numLfoClipboardColumns>, numLfos> lfoClipboardParameterIds {{
    { "lfo1Page", "lfo1Dest", "lfo1Trig", "lfo1Wave", "lfo1Mult", "lfo1Speed", "lfo1Interlace", "lfo1Offset", "lfo1Slew", "lfo1Depth", "lfo1Phase", "lfo1Sync", "lfo1PlayReset" },
    { "lfo2Page", "lfo2Dest", "lfo2Trig", "lfo2Wave", "lfo2Mult", "lfo2Speed", "lfo2Interlace", "lfo2Offset", "lfo2Slew", "lfo2Depth", "lfo2Phase", "lfo2Sync", "lfo2PlayReset" },
    { "lfo3Page", "lfo3Dest", "lfo3Trig", "lfo3Wave", "lfo3Mult", "lfo3Speed", "lfo3Interlace", "lfo3Offset", "lfo3Slew", "lfo3Depth", "lfo3Phase", "lfo3Sync", "lfo3PlayReset" },
    { "lfo4Page", "lfo4Dest", "lfo4Trig", "lfo4Wave", "lfo4Mult", "lfo4Speed", "lfo4Interlace", "lfo4Offset", "lfo4Slew", "lfo4Depth", "lfo4Phase", "lfo4Sync", "lfo4PlayReset" },
    { "lfo5Page", "lfo5Dest", "lfo5Trig", "lfo5Wave", "lfo5Mult", "lfo5Speed", "lfo5Interlace", "lfo5Offset", "lfo5Slew", "lfo5Depth", "lfo5Phase", "lfo5Sync", "lfo5PlayReset" },
    { "lfo6Page", "lfo6Dest", "lfo6Trig", "lfo6Wave", "lfo6Mult", "lfo6Speed", "lfo6Interlace", "lfo6Offset", "lfo6Slew", "lfo6Depth", "lfo6Phase", "lfo6Sync", "lfo6PlayReset" },
}};

// Column order: Page, Dest, Low, High, Min, Max, Glide, Mode.
inline constexpr std::array<std::array<const char*, numKeyTrackColumns>, numKeyTrackLanes> keyTrackParameterIds {{
    { "keyTrack1Page", "keyTrack1Dest", "keyTrack1Low", "keyTrack1High", "keyTrack1Min", "keyTrack1Max", "keyTrack1Glide", "keyTrack1Mode" },
    { "keyTrack2Page", "keyTrack2Dest", "keyTrack2Low", "keyTrack2High", "keyTrack2Min", "keyTrack2Max", "keyTrack2Glide", "keyTrack2Mode" },
    { "keyTrack3Page", "keyTrack3Dest", "keyTrack3Low", "keyTrack3High", "keyTrack3Min", "keyTrack3Max", "keyTrack3Glide", "keyTrack3Mode" },
    { "keyTrack4Page", "keyTrack4Dest", "keyTrack4Low", "keyTrack4High", "keyTrack4Min", "keyTrack4Max", "keyTrack4Glide", "keyTrack4Mode" },
}};

inline constexpr std::array<std::array<const char*, numKeyTrackExtendedColumns>, numKeyTrackLanes> keyTrackExtendedParameterIds {{
    { "keyTrack1Channel", "keyTrack1Transpose" },
    { "keyTrack2Channel", "keyTrack2Transpose" },
    { "keyTrack3Channel", "keyTrack3Transpose" },
    { "keyTrack4Channel", "keyTrack4Transpose" },
}};

inline constexpr std::array<const char*, 4> envAmountIds { "envAmount", "envAmount2", "envAmount3", "envAmount4" };
inline constexpr std::array<const char*, 4> envDestinationIds { "envDest", "envDest2", "envDest3", "envDest4" };
inline constexpr std::array<const char*, numLfos> envLfoTriggerIds { "envTriggerLfo1", "envTriggerLfo2", "envTriggerLfo3", "envTriggerLfo4", "envTriggerLfo5", "envTriggerLfo6" };

inline constexpr std::array<const char*, numMainSideControls> mainSideControlParameterIds { "delay", "depth", "speed", "feedback", "width" };
// Core index of each main/side control's shared value.
inline constexpr std::array<int, numMainSideControls> mainSideControlCoreIndex { 0, 1, 2, 4, 5 };
inline constexpr std::array<const char*, numMainSideControls> mainSideLeftParameterIds { "delayLeft", "depthLeft", "speedLeft", "feedbackLeft", "laneLeft" };
inline constexpr std::array<const char*, numMainSideControls> mainSideRightParameterIds { "delayRight", "depthRight", "speedRight", "feedbackRight", "laneRight" };
// Width (control 4) has no enable switch: its entry is null and is skipped by every reader.
inline constexpr std::array<const char*, numMainSideControls> mainSideLeftActiveParameterIds { "delayLeftEnabled", "depthLeftEnabled", "speedLeftEnabled", "feedbackLeftEnabled", nullptr };
inline constexpr std::array<const char*, numMainSideControls> mainSideRightActiveParameterIds { "delayRightEnabled", "depthRightEnabled", "speedRightEnabled", "feedbackRightEnabled", nullptr };

inline constexpr std::array<const char*, 6> motionMorphParameterIds { "morphX", "morphY", "morphDepth", "morphPerlinRate", "morphPerlinDepth", "morphPerlinRoughness" };
inline constexpr std::array<const char*, 8> motionEnvParameterIds { "envAmount", "envAmount2", "envAmount3", "envAmount4", "envThreshold", "envAttack", "envHold", "envRelease" };
// Index = 2 * control + side (side 0 left, 1 right).
inline constexpr std::array<const char*, 10> motionMainSideParameterIds { "delayLeft", "delayRight", "depthLeft", "depthRight", "speedLeft", "speedRight", "feedbackLeft", "feedbackRight", "laneLeft", "laneRight" };

// Default targets of blob axes 0..3 (left X, left Y, right X, right Y).
inline constexpr std::array<const char*, 4> blobControlDefaults { "depth", "speed", "delay", "feedback" };

inline constexpr std::array<float, numLfos> lfoDefaultSpeedValues {
    parameterDefault("lfo1Speed"), parameterDefault("lfo2Speed"),
    parameterDefault("lfo3Speed"), parameterDefault("lfo4Speed"),
    parameterDefault("lfo5Speed"), parameterDefault("lfo6Speed")
};
inline constexpr float defaultRndOrder = parameterDefault("rndOrder");
inline constexpr float defaultRndChaos = parameterDefault("rndChaos");

// The six custom-tap values that motion recording and the blob targets accept;
// they name values of the custom tap map, not host parameters.
inline constexpr std::array<const char*, 6> customTapGlobalIds {
    "customTapSpread", "customTapSpreadLeft", "customTapSpreadRight",
    "customTapSkew", "customTapSkewLeft", "customTapSkewRight"
};
} // namespace jorv::qnt
